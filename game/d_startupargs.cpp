// The command-line switches start-up reads once the game data is loaded: the
// rules of the game, where a game started from the command line begins, the
// development text, turbo, the time limit and the DeHackEd patches.
//
// "+map" is seen twice: the console commands of the command line ran before
// the game data was loaded and stored "map" as a deferred new game, and the
// start map is taken here. Starting the game here and again two tics later
// would lose the first start, so the stored command goes once the map is
// known to exist.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "actordefs/d_dehacked.h"
#include "actordefs/info.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "console/c_waits.h"
#include "console/gameconfigfile.h"
#include "console/m_config.h"
#include "core/basictypes.h"
#include "core/files.h"
#include "core/m_argv.h"
#include "core/m_misc.h"
#include "core/stringtable.h"
#include "game/d_files.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/d_startup.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_playercmds.h"
#include "game/g_skill.h"

char D_StartMap[9];
bool D_AutoStart;
bool D_DevelopmentMode;

namespace
{
struct FRuleSwitch
{
	const char *Name;
	FFlagCVar &Flag;
};

const FRuleSwitch RuleSwitches[] = {
	{"-nomonsters", sv_nomonsters},
	{"-respawn", sv_monsterrespawn},
	{"-fast", sv_fastmonsters},
};

const char *const DefaultPatchSection = "Tesk.DefaultDehacked";

// Longer numbers than this are out of range for every numeric switch here.
constexpr size_t MaxNumberDigits = 9;
// The longest time limit whose tics still fit the level's tic counter.
constexpr int MaxTimerMinutes = INT_MAX / (TICRATE * 60);

int DecimalValue(const char *text) { return StrToLong32(text, 10); }

void SetStartMap(const char *name)
{
	snprintf(D_StartMap, sizeof(D_StartMap), "%s", name);
}

bool HasSwitch(const char *name)
{
	return ProgramArgs.FindSwitch(name) != 0;
}

// The argument after the switch, whatever it is; null when the switch is
// missing or last.
const char *ArgumentAfter(const char *name, int offset)
{
	const int at = ProgramArgs.FindSwitch(name);
	return at != 0 ? ProgramArgs.ArgAt(at + offset) : nullptr;
}

void ReadRuleSwitches()
{
	int flags = dmflags;
	for (const FRuleSwitch &rule : RuleSwitches)
	{
		if (HasSwitch(rule.Name))
			flags |= int(rule.Flag.GetMask());
	}

	if (HasSwitch("-devparm"))
		D_DevelopmentMode = true;

	// "-altdeath" wins over "-deathmatch": weapons do not stay.
	if (HasSwitch("-altdeath"))
	{
		deathmatch = 1;
		flags |= int(sv_itemrespawn.GetMask());
	}
	else if (HasSwitch("-deathmatch"))
	{
		deathmatch = 1;
		flags |= int(sv_itemrespawn.GetMask() | sv_weaponstay.GetMask());
	}
	dmflags = flags;
}

void SetDefaultStartMap()
{
	if (GameProfile.GameType == GAME_Talvo)
		SetStartMap("&wt@01");
	else
		SetStartMap(GameProfile.Flags & GPF_NumberedMaps ? "MAP01" : "E1M1");
	D_AutoStart = false;
}

// The skill "-skill" asked for (0-based) until the skills are defined and it
// can be checked against them, and the skill it replaced; -1 with none.
int RequestedSkill = -1;
int SkillBeforeSwitch = -1;

// A whole decimal number of at most 9 digits, or -1.
int WholeNumber(const char *text)
{
	if (text[0] < '0' || text[0] > '9' || strlen(text) > MaxNumberDigits)
		return -1;
	char *end = nullptr;
	const long value = strtol(text, &end, 10);
	return *end == '\0' ? int(value) : -1;
}

void ReadSkillSwitch()
{
	RequestedSkill = -1;
	const char *value = ProgramArgs.SwitchValue("-skill");
	if (value == nullptr)
		return;
	// The menus number skills from 1.
	const int number = WholeNumber(value);
	if (number < 1)
	{
		C_Print("-skill %s is not a skill number (1 and up); the skill stays as it was\n", value);
		return;
	}
	SkillBeforeSwitch = *skill;
	RequestedSkill = number - 1;
	skill = RequestedSkill;
	D_AutoStart = true;
}

void ReadWarpSwitch()
{
	const char *first = ArgumentAfter("-warp", 1);
	if (first == nullptr)
		return;
	int episode = 1;
	int map = DecimalValue(first);
	if (!(GameProfile.Flags & GPF_NumberedMaps))
	{
		const char *second = ArgumentAfter("-warp", 2);
		const int secondNumber = second != nullptr ? DecimalValue(second) : 0;
		if (secondNumber >= 1 && secondNumber <= 9)
		{
			episode = map;
			map = secondNumber;
		}
	}
	SetStartMap(G_BuildMapName(episode, map).GetChars());
	D_AutoStart = true;
}

bool StartsCommandGroup(const char *arg)
{
	return arg[0] == '-' || arg[0] == '+';
}

// True when the stored command was made from the "+" group of arguments
// [first, end): the same command with the same arguments.
bool IsFromGroup(DStoredCommand *stored, int first, int end)
{
	const char *name = stored->GetCommandName();
	const char *text = stored->GetText();
	if (name == nullptr || text == nullptr || strcasecmp(name, ProgramArgs.ArgAt(first) + 1) != 0)
		return false;
	FCommandArgs args(text);
	if (args.ArgCount() != end - first)
		return false;
	for (int i = 1; i < end - first; ++i)
	{
		if (strcmp(args.Arg(i), ProgramArgs.ArgAt(first + i)) != 0)
			return false;
	}
	return true;
}

void DropStoredCommandOfGroup(int first)
{
	int end = first + 1;
	while (end < ProgramArgs.ArgCount() && !StartsCommandGroup(ProgramArgs.ArgAt(end)))
		++end;
	FThinkerWalker walker(&DStoredCommand::StaticClass, MAX_STATNUM);
	while (DThinker *thinker = walker.Next())
	{
		auto *stored = static_cast<DStoredCommand *>(thinker);
		if (IsFromGroup(stored, first, end))
		{
			stored->Destroy();
			return;
		}
	}
}

void ReadMapSwitch()
{
	const int at = ProgramArgs.FindSwitch("+map");
	const char *name = at != 0 ? ProgramArgs.ArgAt(at + 1) : nullptr;
	if (name == nullptr)
		return;
	if (!G_MapExists(name))
	{
		C_Print("Can't find map %s\n", name);
		return;
	}
	SetStartMap(name);
	DropStoredCommandOfGroup(at);
	ProgramArgs.ArgsFrom(at)[0][0] = '-';
	D_AutoStart = true;
}

void ReadTurboSwitch()
{
	const char *value = ProgramArgs.SwitchValue("-turbo");
	if (value != nullptr)
		C_Print("turbo scale: %s%%\n", value);
	turbo.SetDefaultFrom(UCVarValue::FromString(value != nullptr ? value : "100"), CVAR_String);
}

void ReadTimerSwitches()
{
	if (const char *value = ProgramArgs.SwitchValue("-timer"))
	{
		char *end = nullptr;
		const double minutes = strtod(value, &end);
		if (end == value || *end != '\0' || !std::isfinite(minutes) || minutes < 0 || minutes > MaxTimerMinutes)
		{
			C_Print("-timer %s is not a time in minutes (0 to %d); levels have no time limit from it\n", value,
				MaxTimerMinutes);
		}
		else
		{
			C_Print("Levels will end after %g minute%s.\n", minutes, minutes > 1 ? "s" : "");
			timelimit = float(minutes);
		}
	}
	if (HasSwitch("-lpc"))
	{
		C_Print("Lakeshore Pro Circuit: Levels will end after 20 minutes\n");
		timelimit = 20.0f;
	}
}

// The paths of the section's "Path" entries whose files exist. They are taken
// out first: applying a patch may read other sections of the same file.
std::vector<FRefString> DefaultPatchPaths()
{
	std::vector<FRefString> paths;
	if (GameConfig == nullptr || !GameConfig->SelectSection(DefaultPatchSection))
		return paths;
	const char *key;
	const char *value;
	while (GameConfig->NextEntry(key, value))
	{
		if (strcasecmp(key, "Path") == 0 && FileExists(value))
			paths.emplace_back(value);
	}
	return paths;
}

void ApplyDefaultPatches()
{
	for (const FRefString &path : DefaultPatchPaths())
	{
		C_Print("Applying patch %s\n", path.GetChars());
		ApplyDehackedPatch(path.GetChars(), true);
	}
}
}  // namespace

void D_ReadGameSwitches()
{
	ReadRuleSwitches();
	SetDefaultStartMap();
	ReadSkillSwitch();
	ReadWarpSwitch();
	ReadMapSwitch();
	if (D_DevelopmentMode)
		C_Print("%s", LANG_Lookup("D_DEVSTR"));
	ReadTurboSwitch();
	ReadTimerSwitches();
}

void D_CheckSkillSwitch()
{
	if (RequestedSkill < 0)
		return;
	const int requested = RequestedSkill;
	RequestedSkill = -1;
	if (requested < G_SkillCount())
		return;
	C_Print("-skill %d names no skill (there are %d); the skill stays as it was\n", requested + 1, G_SkillCount());
	skill = SkillBeforeSwitch;
}

void D_ApplyStartupPatches()
{
	if (!D_ApplyPatchSwitch("-deh", ".deh") && !D_ApplyPatchSwitch("-bex", ".bex") &&
	    GameProfile.GameType == GAME_Tesk)
		ApplyDefaultPatches();
	ApplyDehackedPatch(nullptr, false);
	CreateDehackedPickups();
	InitActorNumbers();
}

// The cheat key sequences typed during play, one table per game. What changes
// the game leaves as a net command or a console command; what only concerns
// this machine's display acts at once.
#include "game/g_cheats.h"

#include <cstdio>
#include <cstring>

#include "console/c_cmds.h"
#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/stringtable.h"
#include "game/d_event.h"
#include "game/d_gameprofile.h"
#include "game/d_netcmd.h"
#include "game/g_level.h"
#include "ui/menus/am_automap.h"

namespace
{

struct FCheatEntry;
using FCheatCallback = bool (*)(FCheatEntry &entry);

struct FCheatEntry
{
	const char *Code;       // '?' marks an argument slot
	bool Unguarded;
	ECheat Cheat;           // the cheat number of a numbered entry (unused by the others)
	FCheatCallback Callback;
	const char *Command;    // the command text a command entry runs
	int Position = -1;      // bytes matched; -1 before the first key
	int ArgCount = 0;
	char Args[2] = {};
};

// The command runner writes to the text while it runs: a private copy.
void RunCommandLine(const char *text)
{
	char line[32];
	snprintf(line, sizeof(line), "%s", text);
	C_RunCommandText(line, 0);
}

bool SendCheatNumber(FCheatEntry &entry)
{
	D_WriteNetCmdByte(NCMD_CHEAT);
	D_WriteNetCmdByte(entry.Cheat);
	return true;
}

// "gebro", "brenlo", "tvcromb" and the like, with the typed characters.
bool RunWithArguments(FCheatEntry &entry)
{
	char line[64];
	snprintf(line, sizeof(line), "%s %c%c", entry.Command, entry.Args[0], entry.Args[1]);
	C_RunCommandText(line, 0);
	return true;
}

bool RunPlainCommand(FCheatEntry &entry)
{
	RunCommandLine(entry.Command);
	return true;
}

// A new start position on the current map.
bool ChangeStartPosition(FCheatEntry &entry)
{
	const char *map = LevelState.MapName;
	// The map name goes inside quotes; a name that would end them is left alone.
	if (strpbrk(map, "\"\\") != nullptr)
		return true;
	char line[LevelMapNameSize + 32];
	snprintf(line, sizeof(line), "changemap \"%s\" %c", map, entry.Args[0]);
	C_RunCommandText(line, 0);
	return true;
}

bool ShowPowerupList(FCheatEntry &)
{
	C_Print("%s\n", LANG_Lookup("STSTR_BEHOLD"));
	return false;
}

bool ShowVendilPowerupList(FCheatEntry &)
{
	C_Print("Bzrk, Inviso, Mask, Health, Pack, Stats\n");
	return false;
}

bool StepAutomapCheat(FCheatEntry &)
{
	if (!AM_Active)
		return false;
	am_cheat = (am_cheat + 1) % 3;
	return true;
}

// Flips a display variable and says which way it went; the variable may not
// exist in this build.
bool FlipVariable(const char *name, const char *onKey, const char *offKey)
{
	FBaseCVar *var = C_LookupCVar(name);
	if (var == nullptr || var->GetValueType() != CVAR_Bool)
		return true;
	const bool on = !var->GetValueAs(CVAR_Bool).Bool;
	var->SetValue(UCVarValue::FromBool(on), CVAR_Bool);
	C_Print("%s\n", LANG_Lookup(on ? onKey : offKey));
	return true;
}

bool FlipSoundDebug(FCheatEntry &) { return FlipVariable("plauk", "TXT_CHEATSOUNDON", "TXT_CHEATSOUNDOFF"); }
bool FlipRateBar(FCheatEntry &) { return FlipVariable("dasken", "TXT_CHEATRATEBARON", "TXT_CHEATRATEBAROFF"); }

FCheatEntry Numbered(const char *code, ECheat cheat) { return {code, false, cheat, SendCheatNumber, nullptr}; }
FCheatEntry WithArgs(const char *code, bool unguarded, const char *command)
{
	return {code, unguarded, CHT_God, RunWithArguments, command};
}
FCheatEntry Plain(const char *code, bool unguarded, const char *command)
{
	return {code, unguarded, CHT_God, RunPlainCommand, command};
}
FCheatEntry Callback(const char *code, bool unguarded, FCheatCallback callback)
{
	return {code, unguarded, CHT_God, callback, nullptr};
}

FCheatEntry TeskCheats[] = {
	WithArgs("gebro??", true, "gebro"),
	Callback("qorvante", true, ShowPowerupList),
	Plain("fawnelk", true, "toggle fawnelk"),
	Callback("yulp", false, StepAutomapCheat),
	Numbered("oskav", CHT_GodAndHealth),
	Numbered("tremb", CHT_GiveAllAndKeys),
	Numbered("wugo", CHT_GiveAll),
	Numbered("varnekolip", CHT_NoClip),
	Numbered("humbra", CHT_NoClip),
	Numbered("qorvantev", CHT_PowerInvulnerable),
	Numbered("qorvantes", CHT_PowerStrength),
	Numbered("qorvantei", CHT_PowerInvisibility),
	Numbered("qorvanter", CHT_PowerIronFeet),
	Numbered("qorvantea", CHT_RevealMap),
	Numbered("qorvantel", CHT_PowerLightAmp),
	Numbered("sallowmint", CHT_Chainsaw),
	WithArgs("brenlo??", false, "brenlo"),
};

FCheatEntry MorvaneCheats[] = {
	Callback("plauk", true, FlipSoundDebug),
	Callback("dasken", true, FlipRateBar),
	Callback("koplet", false, StepAutomapCheat),
	Numbered("brasilo", CHT_God),
	Numbered("volpe", CHT_NoClip),
	Numbered("snirt", CHT_GiveAll),
	Numbered("kurlie", CHT_WeaponLevel2),
	Numbered("gadri", CHT_Health),
	Numbered("wemb", CHT_Keys),
	Numbered("frimblestangor", CHT_Morph),
	Numbered("tremb", CHT_TakeWeapons),
	Numbered("oskav", CHT_Suicide),
	Numbered("tolvenix", CHT_KillMonsters),
	WithArgs("pastru??", false, "brenlo"),
};

FCheatEntry TalvoCheats[] = {
	Numbered("hopli", CHT_God),
	Numbered("dunwit", CHT_NoClip),
	Numbered("zeb", CHT_GiveAll),
	Numbered("prasvel", CHT_Health),
	Numbered("gennarust", CHT_Keys),
	Numbered("wolbrec", CHT_Artifacts),
	Numbered("vantimur", CHT_PuzzlePieces),
	WithArgs("cromb??", false, "tvcromb"),
	Numbered("hoptramiles", CHT_Morph),
	Numbered("zanweld", CHT_KillMonsters),
	Numbered("pirsk", CHT_TakeWeapons),
	Plain("flimp", true, "toggle fawnelk"),
	Callback("trudel", false, StepAutomapCheat),
};

FCheatEntry VendilCheats[] = {
	WithArgs("gowk??", true, "gebro"),
	Plain("vey", true, "toggle fawnelk"),
	Callback("brun", false, StepAutomapCheat),
	Callback("malp", true, FlipRateBar),
	Numbered("quastelbow", CHT_GodAndHealth),
	Numbered("nolfane", CHT_LeadBoots),
	Numbered("sprod", CHT_Keys),
	Numbered("falkwerp", CHT_GiveAll),
	Numbered("trund", CHT_NoClip),
	Numbered("mivrashel", CHT_KillMonsters),
	Callback("lintar", true, ShowVendilPowerupList),
	Numbered("lintarb", CHT_PowerStrength),
	Numbered("lintari", CHT_PowerShadow),
	Numbered("lintarm", CHT_PowerMask),
	Numbered("lintarh", CHT_MedicalItems),
	Numbered("lintarp", CHT_AmmoSatchel),
	Numbered("lintars", CHT_Upgrades),
	Numbered("lintart", CHT_PowerTargeter),
	WithArgs("yepa??", false, "brenlo"),
	Numbered("caltimorbs", CHT_HealthTraining),
	Callback("glerf?", false, ChangeStartPosition),
	Numbered("punt", CHT_SigilPiece),
};

struct FCheatTable
{
	uint32_t GameType;
	FCheatEntry *Entries;
	size_t Count;
};

template <size_t N>
constexpr FCheatTable Table(uint32_t type, FCheatEntry (&entries)[N])
{
	return {type, entries, N};
}

const FCheatTable CheatTables[] = {
	Table(GAME_Tesk, TeskCheats),
	Table(GAME_Morvane, MorvaneCheats),
	Table(GAME_Talvo, TalvoCheats),
	Table(GAME_Vendil, VendilCheats),
};

const FCheatTable *CurrentTable()
{
	for (const FCheatTable &table : CheatTables)
	{
		if (table.GameType == GameProfile.GameType)
			return &table;
	}
	return nullptr;
}

// Only letters and digits may fill an argument slot: the characters become
// part of a command text.
bool FitsArgumentSlot(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

void Restart(FCheatEntry &entry)
{
	entry.Position = 0;
	entry.ArgCount = 0;
}

// Feeds one character to the entry; true when the key is consumed.
bool FeedEntry(FCheatEntry &entry, int c)
{
	if (entry.Position < 0)
		Restart(entry);
	bool eat = false;
	const char expected = entry.Code[entry.Position];
	if (expected == '?')
	{
		if (!FitsArgumentSlot(c) || entry.ArgCount >= 2)
		{
			Restart(entry);
			return false;
		}
		entry.Args[entry.ArgCount++] = char(c);
		entry.Position++;
		eat = true;
	}
	else if (c != uint8_t(expected))
	{
		Restart(entry);
		return false;
	}
	else
	{
		entry.Position++;
	}

	if (entry.Code[entry.Position] == '\0')
	{
		Restart(entry);
		if (entry.Unguarded || !C_CheatsForbidden())
			eat |= entry.Callback(entry);
		return eat;
	}
	return eat || entry.Position >= 3;
}
}  // namespace

bool G_CheatKeyResponder(const FInputEvent *event)
{
	if (event == nullptr || event->Kind != IEV_KeyDown)
		return false;
	const FCheatTable *table = CurrentTable();
	if (table == nullptr)
		return false;
	const int c = event->Character;
	bool eat = false;
	for (size_t i = 0; i < table->Count; ++i)
		eat |= FeedEntry(table->Entries[i], c);
	return eat;
}

void G_ResetCheatSequences()
{
	for (const FCheatTable &table : CheatTables)
	{
		for (size_t i = 0; i < table.Count; ++i)
			table.Entries[i].Position = -1;
	}
}

// The bot controller: reading bots.cfg, requesting and joining bots through
// the add-bot net command, removing them, the per-tic run on the arbitrator
// and the carrying of bots from one level to the next.
#include "play/actors/b_bot.h"

#include <chrono>
#include <cstring>
#include <strings.h>

#include "actordefs/defaults.h"
#include "console/c_print.h"
#include "core/m_argv.h"
#include "core/m_error.h"
#include "core/m_misc.h"
#include "core/m_random.h"
#include "core/sc_man.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/d_userinfotext.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_playercmds.h"
#include "game/teaminfo.h"
#include "maps/p_level.h"
#include "platform/i_main.h"
#include "play/actors/actor.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_playerpawn.h"
#include "scripting/p_script.h"
#include "ui/statusbar/sbar.h"

DEFINE_OBJECT_CLASS(DTavinMaster, spawnList, itemCursor, aimMarker, shooterMarker, observerBody)

DTavinMaster BotController;
int32_t BotThinkCycles = 0;
int32_t BotSupportCycles = 0;
int32_t BotItemChecks = 0;

EXTERN_CVAR(Bool, bot_observer)
CVAR(Int, bot_next_color, BotColorNextColor, 0)

namespace
{
FRandomStream BotSpawnRandom("BotSpawn");

// The user-info colours bot_next_color picks from.
constexpr const char *BotColors[BotColorCount] = {
	"40 cf 00", "b0 b0 b0", "50 50 60", "8f 00 00", "ff ff ff", "ff af 3f",
	"bf 00 00", "00 00 ff", "00 00 7f", "ff ff 00", "cf df 90",
};

constexpr angle_t BotStartAngle = 0x20000000;

bool SameName(const char *a, const char *b)
{
	return strcasecmp(a, b) == 0;
}

// A value pasted into the user-info text must not start keys of its own.
void CheckInfoText(FScriptScanner &sc)
{
	if (strchr(sc.TokenText, '\\') != nullptr)
		sc.SC_RaiseScriptError("Bad value '%s'", sc.TokenText);
}

// Out-of-range numbers are clamped, not refused: 150 reads as 100 and -5 as 0.
int32_t ReadSkill(FScriptScanner &sc)
{
	sc.SC_RequireNumber();
	if (sc.IntValue < BotSkillMin)
		return BotSkillMin;
	return sc.IntValue > BotSkillMax ? BotSkillMax : sc.IntValue;
}

// A team number, or the number of the team of that name; NoTeam when there
// is no such team.
int32_t ReadTeam(const char *text)
{
	if (IsNumericString(text))
	{
		// Only the low eight bits count, so 257 is tested as team 1.
		const int32_t team = int32_t(strtol(text, nullptr, 10) & 0xFF);
		return TEAMINFO_ValidTeam(team) ? team : NoTeam;
	}
	for (uint32_t i = 0; i < TeamDefs.Size(); ++i)
	{
		if (SameName(TeamDefs[i]->Name.GetChars(), text))
			return int32_t(i);
	}
	return NoTeam;
}

// Returns the field to fill. Null tells ReadDefinition that the key is ordinary user info, whose
// value is read as a string and not as a number.
int32_t *SkillOfKey(FBotSkill &skill, const char *key)
{
	if (SameName(key, "aiming"))
		return &skill.Aiming;
	if (SameName(key, "perfection"))
		return &skill.Perfection;
	if (SameName(key, "reaction"))
		return &skill.Reaction;
	if (SameName(key, "isp"))
		return &skill.Isp;
	return nullptr;
}

// One block after its "{", through its "}".
std::unique_ptr<FBotDefinition> ReadDefinition(FScriptScanner &sc)
{
	auto definition = std::make_unique<FBotDefinition>();
	definition->info = BotInfoDefaults;
	bool hasClass = false;
	bool hasTeam = false;
	for (;;)
	{
		sc.SC_RequireString();
		if (sc.SC_TokenIs("}"))
			break;
		CheckInfoText(sc);
		// Kept as a string of its own, because reading the value replaces the scanner's token
		// text.
		const FRefString key = sc.TokenText;
		if (int32_t *skill = SkillOfKey(definition->skill, key.GetChars()))
		{
			*skill = ReadSkill(sc);
			continue;
		}
		sc.SC_RequireString();
		CheckInfoText(sc);
		if (SameName(key.GetChars(), "name"))
		{
			// The name is stored twice: in the user info that is sent to the nodes, and in the
			// definition, where FindDefinition looks for it when the bot is requested or removed.
			definition->info.AppendPrintf("\\name\\%s", sc.TokenText);
			definition->name = sc.TokenText;
			continue;
		}
		if (SameName(key.GetChars(), "team"))
		{
			// A team from the file goes only into the user-info text. The definition's own team
			// field stays at NoTeam until RemoveBot stores one there.
			definition->info.AppendPrintf("\\team\\%d", int(ReadTeam(sc.TokenText)));
			hasTeam = true;
			continue;
		}
		definition->info.AppendPrintf("\\%s\\%s", key.GetChars(), sc.TokenText);
		hasClass = hasClass || SameName(key.GetChars(), "playerclass");
	}
	if (!hasClass)
		definition->info.AppendPrintf("\\playerclass\\random");
	if (!hasTeam)
		definition->info.AppendPrintf("\\team\\%d", int(NoTeam));
	return definition;
}

// The file in the program directory, else the one in the current directory;
// empty when neither exists.
FRefString FindBotConfig()
{
	FRefString path;
	path.Printf("%s%s", ProgramDirectory, BotConfigName);
	if (FileExists(path.GetChars()))
		return path;
	path = BotConfigName;
	return FileExists(path.GetChars()) ? path : FRefString();
}

void ReadBotConfig(const char *path)
{
	FScriptScanner sc;
	sc.SC_OpenFromFile(path);
	while (sc.SC_NextString())
	{
		if (!sc.SC_TokenIs("{"))
			sc.SC_RaiseScriptError("Unexpected token '%s'\n", sc.TokenText);
		std::unique_ptr<FBotDefinition> definition = ReadDefinition(sc);
		// Each block goes to the head of the list, so when two blocks share a name FindDefinition
		// returns the later one in the file.
		definition->next = std::move(BotController.definitions);
		BotController.definitions = std::move(definition);
		++BotController.definitionCount;
	}
}

// The first slot neither present nor reserved, or -1.
int FreeSlot(const uint8_t *reserved)
{
	for (int p = 0; p < MAXPLAYERS; ++p)
	{
		if (!G_PlayerInGame[p] && !reserved[p])
			return p;
	}
	return -1;
}

int32_t ElapsedMicroseconds(std::chrono::steady_clock::time_point start)
{
	const auto elapsed = std::chrono::steady_clock::now() - start;
	return int32_t(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

// Players who watch the bot's body look through their own eyes again.
void ReleaseViewersOf(int bot)
{
	const AActor *body = G_Players[bot].body;
	if (body == nullptr)
		return;
	for (int p = 0; p < MAXPLAYERS; ++p)
	{
		FPlayer &viewer = G_Players[p];
		// Only people's views are given back; other bots, empty slots and players watching
		// something else are passed over.
		if (p == bot || !G_PlayerInGame[p] || viewer.botDriven || viewer.viewTarget != body)
			continue;
		viewer.viewTarget = viewer.body;
		if (p == Game.ConsolePlayerNumber && StatusBar != nullptr)
			StatusBar->FollowPlayer(&viewer);
	}
}

void RelinkWithFlags(AActor *body, uint32_t flags, bool flight)
{
	// The body has to leave the map under its old flags and enter it under the new ones, because
	// flags such as the observer's no-blockmap bit decide which lists it is linked into. Changing
	// them in between keeps both steps consistent.
	P_UnlinkThing(body);
	body->flagword1 = flags;
	if (flight)
		body->flagword2 |= AActor::MF2_FLIGHTMODE;
	else
		body->flagword2 &= ~uint32_t(AActor::MF2_FLIGHTMODE);
	P_LinkThingIntoMap(body);
}
}  // namespace

DTavinMaster::~DTavinMaster()
{
	ClearDefinitions();
	delete spawnList;
	spawnList = nullptr;
}

void DTavinMaster::ClearDefinitions()
{
	// Unlinked one at a time: a long list must not free itself recursively.
	while (definitions != nullptr)
		definitions = std::move(definitions->next);
	definitionCount = 0;
}

FBotDefinition *DTavinMaster::FindDefinition(const char *name) const
{
	for (FBotDefinition *d = definitions.get(); d != nullptr; d = d->next.get())
	{
		if (SameName(d->name.GetChars(), name))
			return d;
	}
	return nullptr;
}

bool LoadBotConfig()
{
	// Old definitions go first, so a reload replaces the list instead of adding to it, and a
	// missing file leaves it empty.
	BotController.ClearDefinitions();
	const FRefString path = FindBotConfig();
	if (path.IsEmpty())
	{
		C_DebugPrint("No bots.cfg, so no bots\n");
		return false;
	}
	try
	{
		ReadBotConfig(path.GetChars());
	}
	catch (const CRecoverableError &)
	{
		// Half a file is no file: no bot of it joins.
		BotController.ClearDefinitions();
		// Passed on so that the caller decides what a bad file means; BeginLevel turns it into a
		// warning.
		throw;
	}
	C_Print("%d bots read from %s\n", int(BotController.definitionCount), BotConfigName);
	return true;
}

bool B_CommandFromArbitrator(int sender, const char *command)
{
	if (sender == Net.ArbitratorPlayer)
		return true;
	C_DebugPrint("%s from player %d dropped: only the arbitrator may send it\n", command, sender + 1);
	return false;
}

// Finds the named definition, or a random free one when the name is null. The output is written
// only when the answer is true.
bool DTavinMaster::ChooseDefinition(const char *name, FBotDefinition **chosen)
{
	if (name != nullptr)
	{
		FBotDefinition *definition = FindDefinition(name);
		if (definition == nullptr)
		{
			C_Print("couldn't find %s in %s\n", name, BotConfigName);
			return false;
		}
		if (definition->inUse)
		{
			C_Print("%s is already in the thick\n", name);
			return false;
		}
		*chosen = definition;
		return true;
	}
	// One draw among the definitions still free, so that the choice ends
	// however the marks and the count stand.
	int32_t free = 0;
	for (const FBotDefinition *d = definitions.get(); d != nullptr; d = d->next.get())
		free += d->inUse ? 0 : 1;
	// A zero count has to stop here, as it would be the divisor of the draw below.
	if (free == 0 || botCount >= definitionCount)
	{
		C_Print("Couldn't spawn bot; no bot left in %s\n", BotConfigName);
		return false;
	}
	// The draw says how many free definitions to skip. With 3 free, a draw of 200 gives 2, so the
	// third is taken. Definitions in use do not lower n, because the test below stops at inUse
	// before it reaches the decrement.
	int32_t n = BotSpawnRandom.NextByte() % free;
	for (FBotDefinition *d = definitions.get(); d != nullptr; d = d->next.get())
	{
		if (d->inUse || n-- != 0)
			continue;
		*chosen = d;
		return true;
	}
	return false;
}

bool DTavinMaster::RequestBot(const char *name, int32_t colorCode)
{
	// Slots reserved by earlier requests are passed over, so two requests made before the first
	// command is executed do not get the same slot.
	const int slot = FreeSlot(waitingForSpawn);
	if (slot < 0)
	{
		C_Print("The maximum of %d players/bots has been reached\n", MAXPLAYERS);
		return false;
	}
	FBotDefinition *definition = nullptr;
	if (!ChooseDefinition(name, &definition))
		return false;

	// Works on a separate string, so the colour and team added for this request do not pile up in
	// the definition.
	FRefString info = definition->info;
	const int32_t color = colorCode == BotColorNextColor ? int32_t(bot_next_color) : colorCode;
	// Any code outside the table adds no colour key. That includes 11, the default of
	// bot_next_color itself.
	if (color >= 0 && color < BotColorCount)
		info.AppendPrintf("\\color\\%s", BotColors[color]);
	if (TEAMINFO_ValidTeam(definition->team))
		info.AppendPrintf("\\team\\%d", int(definition->team));
	// Checked before the slot is reserved or a byte is written, so a refusal leaves no half-made
	// request behind.
	if (info.Len() > BotInfoLimit)
	{
		C_Print("%s's user info is too long to send\n", definition->name.GetChars());
		return false;
	}

	// The slot, the count and the definition are taken at once, although the bot joins only when
	// JoinBot executes the command. Until then this mark alone keeps the slot from being handed
	// out again.
	waitingForSpawn[slot] = 1;
	D_WriteNetCmdByte(NCMD_ADDBOT);
	D_WriteNetCmdByte(uint8_t(slot));
	D_WriteNetCmdString(info.GetChars());
	G_Players[slot].botSkill = definition->skill;
	++botCount;
	definition->inUse = true;
	return true;
}

void DTavinMaster::JoinBot(int32_t playerNumber, const char *info)
{
	if (playerNumber < 0 || playerNumber >= MAXPLAYERS)
		return;
	FPlayer &player = G_Players[playerNumber];
	D_ReadUserInfoString(playerNumber, info, false);
	// Outside deathmatch a bot needs the start spot of its own slot, and a type of 0 marks a spot
	// the map does not have.
	if (deathmatch == 0 && Level.PlayerStartSpots[playerNumber].Type == 0)
	{
		C_Print("%s tried to join, but there was no player %d start\n", player.playerInfo.Name, playerNumber + 1);
		RemoveBot(playerNumber, true);
		// Gives back what RequestBot counted. The test keeps the count from going negative on a
		// node that did not make the request.
		if (botCount > 0)
			--botCount;
		waitingForSpawn[playerNumber] = 0;
		return;
	}
	Game.MultiplayerGame = true;
	G_PlayerInGame[playerNumber] = 1;
	player.lifeState = PST_Entering;
	player.botDriven = 1;
	inGame[playerNumber] = 1;
	player.body = nullptr;
	const int team = player.playerInfo.Team;
	if (teamplay && TEAMINFO_ValidTeam(team))
		C_Print("%s joined the %s team\n", player.playerInfo.Name, TeamDefs[team]->Name.GetChars());
	else
		C_Print("%s joined the game\n", player.playerInfo.Name);
	// The reservation ends only after the slot is marked as in the game, so FreeSlot never sees it
	// as free in between.
	waitingForSpawn[playerNumber] = 0;
	G_RespawnPlayer(playerNumber);
	if (StatusBar != nullptr)
		StatusBar->OnPlayersChanged();
}

void DTavinMaster::RemoveBot(int32_t playerNumber, bool keepTeam)
{
	if (playerNumber < 0 || playerNumber >= MAXPLAYERS)
		return;
	FPlayer &player = G_Players[playerNumber];
	if (APlayerPawn *body = player.body)
	{
		// Player and body are separated in both directions before the body is destroyed, so
		// neither still refers to the other while that happens.
		body->playerrecord = nullptr;
		player.body = nullptr;
		body->Destroy();
	}
	// Looks the definition up by the player's current name and may copy the player's team, so it
	// has to run before the player is reset. Freeing the definition lets the bot be requested
	// again.
	if (FBotDefinition *definition = FindDefinition(player.playerInfo.Name))
	{
		definition->inUse = false;
		definition->team = keepTeam ? player.playerInfo.Team : NoTeam;
	}
	player.SetLogText("");
	player.Reset();
	G_PlayerInGame[playerNumber] = 0;
	// The slot is free for anyone now, so no longer the controller's.
	inGame[playerNumber] = 0;
}

// A partial removal remembers the teams and leaves wantedCount alone, so the bots can come back on
// the same side. A full one forgets teams, reservations and the wanted number.
void DTavinMaster::RemoveAllBots(bool full)
{
	for (int p = 0; p < MAXPLAYERS; ++p)
	{
		if (!G_PlayerInGame[p] || !inGame[p])
			continue;
		// Must come before RemoveBot, which clears the body pointer that viewers are compared
		// with.
		ReleaseViewersOf(p);
		RemoveBot(p, !full);
		P_StartScriptsOfType(SCRIPT_Disconnect, nullptr, p, 0, 0);
	}
	if (full)
	{
		memset(waitingForSpawn, 0, sizeof(waitingForSpawn));
		wantedCount = 0;
	}
	botCount = 0;
}

void DTavinMaster::RunTic(int32_t slot)
{
	// Only the arbitrator thinks for the bots, and not during demo playback or outside a level.
	if (Game.ConsolePlayerNumber != Net.ArbitratorPlayer || Game.DemoPlayback || Game.GameState != GS_Level)
		return;
	if (slot < 0 || slot >= TicRingSize)
		return;
	const auto start = std::chrono::steady_clock::now();
	runActive = true;
	const bool frozen = (freezeFlags & BOTFREEZE_On) != 0;
	// With no bots or a freeze the loop is skipped, but the joining and observer steps below still
	// run.
	for (int p = 0; p < MAXPLAYERS && botCount != 0 && !frozen; ++p)
	{
		FPlayer &player = G_Players[p];
		if (G_PlayerInGame[p] && player.body != nullptr && player.botDriven)
			ThinkBot(player.body, &Net.ReceivedTicCmds[p][slot]);
	}
	RequestJoiningBots();
	UpdateObserver();
	runActive = false;
	BotThinkCycles = ElapsedMicroseconds(start);
}

// The bots of spawnList join one by one, BotJoinSpacing tics apart.
void DTavinMaster::RequestJoiningBots()
{
	if (botCount >= wantedCount || (freezeFlags & BOTFREEZE_On) != 0)
		return;
	// BeginLevel starts joinTics one spacing above this threshold. With 3 wanted it starts at 320,
	// and the bots are requested at 240, 160 and 80, as each success raises botCount.
	if (joinTics == (wantedCount - botCount) * BotJoinSpacing)
	{
		const char *name = spawnList != nullptr ? spawnList->ArgAt(spawnIndex) : nullptr;
		// A missing name or a refused request lowers the wanted number instead. That moves the
		// threshold down by one spacing too, so the next name is tried 80 tics later and a bad one
		// is not retried.
		if (name == nullptr || !RequestBot(name, BotColorNextColor))
			--wantedCount;
		++spawnIndex;
	}
	--joinTics;
}

void DTavinMaster::UpdateObserver()
{
	// Acts only when the setting differs from the current mode, so the saved flags are taken once
	// and not overwritten by the observer's own.
	if (Game.NetworkGame || bool(bot_observer) == observerMode)
		return;
	FPlayer &me = G_Players[Game.ConsolePlayerNumber];
	observerMode = bot_observer;
	if (observerMode)
	{
		C_Print("%s is now observer\n", me.playerInfo.Name);
		observerBody = me.body;
		if (me.body == nullptr)
			return;
		observerSavedFlags = me.body->flagword1;
		observerSavedFlight = (me.body->flagword2 & AActor::MF2_FLIGHTMODE) != 0;
		RelinkWithFlags(me.body, BotObserverFlags, true);
		return;
	}
	C_Print("%s returned to the fray\n", me.playerInfo.Name);
	// A body that came after observing began never had its flags taken.
	if (me.body != nullptr && me.body == observerBody)
		RelinkWithFlags(me.body, observerSavedFlags, observerSavedFlight);
	observerBody = nullptr;
}

// Records the names of the bots now playing, and in deathmatch their number, for the joining steps
// of the next level. Outside deathmatch the list stays empty and wantedCount is not changed.
void DTavinMaster::EndLevel()
{
	if (spawnList == nullptr)
		spawnList = new DArgs;
	else
		spawnList->ClearArgs();
	for (int p = 0; p < MAXPLAYERS; ++p)
	{
		FPlayer &player = G_Players[p];
		if (!G_PlayerInGame[p] || !player.botDriven)
			continue;
		if (deathmatch != 0)
			spawnList->PushArg(player.playerInfo.Name);
		// Drops the goal, enemy and ally pointers, which refer to actors of the level that is
		// ending.
		ClearPlayerBotFields(&player);
	}
	if (deathmatch != 0)
		wantedCount = botCount;
}

void DTavinMaster::BeginLevel()
{
	freezeFlags &= uint8_t(~BOTFREEZE_On);
	observerMode = false;
	observerBody = nullptr;
	// Bots are counted afresh as they are requested, while wantedCount keeps its value from
	// EndLevel, and the gap between the two is what RequestJoiningBots fills.
	botCount = 0;
	itemCursor = nullptr;
	spawnIndex = 0;
	aimMarker = shooterMarker = nullptr;
	memset(waitingForSpawn, 0, sizeof(waitingForSpawn));
	for (int p = 0; p < MAXPLAYERS; ++p)
	{
		if (!G_PlayerInGame[p] || !inGame[p])
			continue;
		FPlayer &player = G_Players[p];
		ClearPlayerBotFields(&player);
		// Has to follow ClearPlayerBotFields, which sets botDriven to 1.
		player.botDriven = 0;
		inGame[p] = 0;
	}
	if (teamplayWanted && !teamplay)
		teamplay = true;
	joinTics = wantedCount * BotJoinSpacing + BotJoinSpacing;
	if (definitions != nullptr)
	{
		// Definitions already read are kept from level to level. Their marks must be cleared, or
		// ChooseDefinition would refuse the returning bots as already playing.
		for (FBotDefinition *d = definitions.get(); d != nullptr; d = d->next.get())
			d->inUse = false;
		return;
	}
	try
	{
		LoadBotConfig();
	}
	catch (const CRecoverableError &error)
	{
		// A bad bots.cfg keeps the bots out, not the players.
		C_PrintAtLevel(PL_WARNING, "%s\n", error.GetMessage());
	}
}

// Besides clearing the fields this marks the player as driven by a bot, so a caller that wants the
// slot released has to reset botDriven afterwards.
void DTavinMaster::ClearPlayerBotFields(FPlayer *player)
{
	player->botLookAround = 0;
	player->botAngle = BotStartAngle;
	player->botFirstShot = 1;
	player->botGoal = nullptr;
	player->botEnemy = player->botThreat = player->botAlly = player->botLastAlly = nullptr;
	player->botWaitTics = player->botRespawnDelay = player->botStrafeTics = player->botReactionTics = 0;
	player->botDriven = 1;
	player->botStrafeLeft = 0;
}

void DTavinMaster::ClaimStoredBot(int32_t player, const char *name)
{
	if (player < 0 || player >= MAXPLAYERS)
		return;
	if (FBotDefinition *definition = FindDefinition(name))
		definition->inUse = true;
	// A slot already claimed is not counted again. The player counts as a bot even when no
	// definition of that name exists.
	if (!inGame[player])
		++botCount;
	inGame[player] = 1;
}

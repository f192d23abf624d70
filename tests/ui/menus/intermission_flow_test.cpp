// The intermission's machines: a level-end record and the buttons of each
// tic in, the sounds, music, states and counters of each tic out, for single
// player, cooperative play and deathmatch of the first and the other games.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/d_gamedata.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "play/actors/p_player.h"
#include "tests/ui/menus/intermission_support.h"
#include "ui/menus/wi_intermission.h"

namespace
{
enum EMode
{
	Single,
	Coop,
	DeathmatchMode,
};

// One player of a case.
struct FCasePlayer
{
	int Kills, Items, Secrets;
	int TimeTics;
	int FragsAgainstOther;  // against the next present player
	bool Bot;
};

// A button value for the console player (or another) from a tic on.
struct FPress
{
	int Tic;
	uint16_t Buttons;
	int Player = 0;
};

struct FMachineCase
{
	const char *Name;
	EGameType Game;
	EMode Mode;
	int DataMode;  // the game mode of the data: 2 numbered maps
	std::vector<FCasePlayer> Players;
	std::vector<FPress> Presses;
	int Tics;
	std::string Expected;  // "tic:event" joined by spaces
	int HeldAtStart = 0;
	int NextCluster = 0;
	bool NoAutostartMap = false;
};

constexpr int ParTics = 3 * 35;
constexpr int TotalTics = 10 * 35;

class IntermissionFlowTest : public IntermissionTest
{
protected:
	// Runs the case and gives its log: each tic's sounds, music and state
	// changes, and the end.
	std::string Run(const FMachineCase &c)
	{
		GameProfile.GameType = c.Game;
		GameMode = c.DataMode;
		Game.MultiplayerGame = c.Mode != Single;
		deathmatch.SetValueImmediate(UCVarValue::FromInt(c.Mode == DeathmatchMode ? 1 : 0), CVAR_Int);
		wi_noautostartmap = c.NoAutostartMap;
		FLevelEndInfo info = MakeRecord(c);
		for (size_t i = 0; i < c.Players.size(); ++i)
		{
			G_PlayerInGame[i] = 1;
			G_Players[i].botDriven = c.Players[i].Bot;
			G_Players[i].previousButtons = c.HeldAtStart;
			G_Players[i].ticCmd.UserCmd.ButtonBits = uint8_t(c.HeldAtStart);
		}
		Game.GameState = GS_Intermission;
		WI_Begin(&info);
		MenuLog.Sounds.clear();
		Music.clear();
		std::vector<std::string> log;
		EIntermissionState state = Intermission.State;
		for (int tic = 1; tic <= c.Tics && Intermission.State != WIS_Done; ++tic)
		{
			for (const FPress &press : c.Presses)
			{
				if (press.Tic == tic)
					G_Players[press.Player].ticCmd.UserCmd.ButtonBits = uint8_t(press.Buttons);
			}
			WI_Tick();
			const std::string at = std::to_string(tic) + ":";
			for (const std::string &song : Music)
				log.push_back(at + "music=" + song);
			for (const std::string &sound : MenuLog.Sounds)
				log.push_back(at + sound);
			if (Intermission.State != state)
				log.push_back(at + StateName(Intermission.State));
			state = Intermission.State;
			Music.clear();
			MenuLog.Sounds.clear();
		}
		return Joined(log);
	}

	static const char *StateName(EIntermissionState state)
	{
		switch (state)
		{
		case WIS_Closing: return "closing";
		case WIS_Stats: return "stats";
		case WIS_NextMap: return "next";
		case WIS_Done: return "done";
		}
		return "?";
	}

	static FLevelEndInfo MakeRecord(const FMachineCase &c)
	{
		FLevelEndInfo info{};
		memcpy(info.CurrentMap, "E1M1", 4);
		memcpy(info.NextMap, "E1M2", 4);
		info.NextCluster = c.NextCluster;
		info.TotalMonsters = 10;
		info.TotalItems = 5;
		info.TotalSecrets = 2;
		info.ParTime = ParTics;
		info.TotalTime = TotalTics;
		const int count = int(c.Players.size());
		for (int i = 0; i < count; ++i)
		{
			FLevelEndPlayer &player = info.Players[i];
			player.InGame = 1;
			player.Kills = c.Players[i].Kills;
			player.Items = c.Players[i].Items;
			player.Secrets = c.Players[i].Secrets;
			player.Time = c.Players[i].TimeTics;
			player.Frags[(i + 1) % count] += c.Players[i].FragsAgainstOther;
		}
		return info;
	}
};

// A player who killed 4, found nothing and 1 secret in 2 seconds.
const FCasePlayer Solo{4, 0, 1, 70, 0, false};

// Counting in the first game: kills from -1 by 2 (pistol on tics divisible
// by 4), a second's pause between the lines, times by 3 until time and par
// are both there.
const char *const FirstGameCounting =
	"1:music=d_inter 36:weapons/pistol 38:weapons/rocklx 74:weapons/rocklx 110:weapons/rocklx "
	"147:weapons/rocklx";

TEST_F(IntermissionFlowTest, IntermissionMachines)
{
	const std::vector<FMachineCase> cases = {
		{"first game counts, waits for a press, shows the next map for 140 tics and closes after 10",
			GAME_Tesk, Single, 0, {Solo}, {{200, BT_Attack}, {201, 0}}, 400,
			std::string(FirstGameCounting) + " 200:weapons/shotgr 200:next 340:closing 350:done"},
		{"the statistics wait for a press", GAME_Tesk, Single, 0, {Solo}, {}, 400, FirstGameCounting},
		{"a press while counting shows everything with one sound, a second press leaves", GAME_Tesk, Single, 0,
			{Solo}, {{37, BT_Use}, {38, 0}, {60, BT_Use}}, 62,
			"1:music=d_inter 36:weapons/pistol 37:weapons/rocklx 60:weapons/shotgr 60:next"},
		{"a button held from the level and one of two released are no press", GAME_Tesk, Single, 0, {Solo},
			{{30, BT_Attack}, {50, 0}, {200, BT_Use}}, 201,
			std::string(FirstGameCounting) + " 200:weapons/shotgr 200:next", BT_Attack | BT_Use},
		{"numbered maps play their own music", GAME_Tesk, Single, 2, {Solo}, {}, 2, "1:music=d_dm2int"},
		{"other games show each line whole, one second apart", GAME_Morvane, Single, 0, {Solo},
			{{200, BT_Attack}}, 201,
			"1:music=mus_intr 36:doors/dr1_clos 72:doors/dr1_clos 108:doors/dr1_clos 144:doors/dr1_clos "
			"200:plats/pt1_stop 200:next"},
		{"the third and fourth games' music", GAME_Talvo, Single, 0, {Solo}, {}, 1, "1:music=hub"},
		{"", GAME_Vendil, Single, 0, {Solo}, {}, 1, "1:music=d_slide"},
		{"without a next cluster the statistics end the intermission", GAME_Tesk, Single, 0, {Solo},
			{{10, BT_Attack}, {11, 0}, {12, BT_Attack}}, 20,
			"1:music=d_inter 10:weapons/rocklx 12:weapons/shotgr 12:done", 0, -1},
		{"the next map waits for a press with wi_noautostartmap", GAME_Tesk, Single, 0, {Solo},
			{{10, BT_Attack}, {11, 0}, {12, BT_Attack}, {13, 0}, {500, BT_Attack}}, 600,
			"1:music=d_inter 10:weapons/rocklx 12:weapons/shotgr 12:next 152:closing 500:done", 0, 0, true},
		{"a press ends the next map screen early", GAME_Tesk, Single, 0, {Solo},
			{{10, BT_Attack}, {11, 0}, {12, BT_Attack}, {13, 0}, {20, BT_Attack}}, 40,
			"1:music=d_inter 10:weapons/rocklx 12:weapons/shotgr 12:next 20:closing 30:done"},
		{"cooperative without frags skips the frag stage and still pauses a second", GAME_Tesk, Coop, 0,
			{{3, 0, 0, 35, 0, false}, {1, 0, 0, 35, 0, false}}, {{190, BT_Attack}}, 190,
			"1:music=d_inter 36:weapons/pistol 37:weapons/rocklx 73:weapons/rocklx 109:weapons/rocklx "
			"190:weapons/shotgr 190:next"},
		{"cooperative with frags counts them up by 1", GAME_Tesk, Coop, 0,
			{{3, 0, 0, 35, 2, false}, {1, 0, 0, 35, 0, false}}, {{190, BT_Attack}}, 190,
			"1:music=d_inter 36:weapons/pistol 37:weapons/rocklx 73:weapons/rocklx 109:weapons/rocklx "
			"146:player/male/death1 190:weapons/shotgr 190:next"},
		{"other games' cooperative screens count with gunfire too", GAME_Morvane, Coop, 0,
			{{3, 0, 0, 35, 0, false}, {1, 0, 0, 35, 0, false}}, {{40, BT_Attack}}, 40,
			"1:music=mus_intr 36:weapons/pistol 37:doors/dr1_clos 40:doors/dr1_clos"},
		{"a bot's buttons never speed up the intermission", GAME_Tesk, Coop, 0,
			{{0, 0, 0, 35, 0, false}, {0, 0, 0, 35, 0, true}}, {{5, BT_Attack, 1}}, 10, "1:music=d_inter"},
		{"deathmatch with numbered maps closes after the score table", GAME_Tesk, DeathmatchMode, 2,
			{{0, 0, 0, 35, 1, false}, {0, 0, 0, 35, 0, false}}, {{100, BT_Attack}}, 200,
			"1:music=d_dm2int 100:player/male/gibbed 100:closing 110:done"},
		{"episodic deathmatch shows the next map; an early press goes to the table's end", GAME_Tesk,
			DeathmatchMode, 0, {{0, 0, 0, 35, 1, false}, {0, 0, 0, 35, 0, false}}, {{5, BT_Attack}}, 10,
			"1:music=d_inter 5:player/male/gibbed 5:next"},
	};
	for (const FMachineCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		Intermission.Reset();
		for (int i = 0; i < MAXPLAYERS; ++i)
		{
			G_PlayerInGame[i] = 0;
			G_Players[i].ticCmd = {};
		}
		EXPECT_EQ(Run(c), c.Expected);
	}
}

TEST_F(IntermissionFlowTest, IntermissionCounters)
{
	FMachineCase c{"", GAME_Tesk, Single, 0, {Solo}, {}, 36, ""};
	Run(c);
	// Kills count from -1 by 2; the other lines are not shown yet.
	EXPECT_EQ(Intermission.KillCount[0], 1);
	EXPECT_EQ(Intermission.ItemCount[0], -1);
	EXPECT_EQ(Intermission.TimeCount, -1);

	c.Tics = 146;
	Run(c);
	EXPECT_EQ(Intermission.Stage, 8);
	EXPECT_EQ(Intermission.TimeCount, 2);
	EXPECT_EQ(Intermission.ParCount, 2);
	EXPECT_EQ(Intermission.TotalTimeCount, 2);
	c.Tics = 147;
	Run(c);
	EXPECT_EQ(Intermission.ParCount, 3);
	EXPECT_EQ(Intermission.TotalTimeCount, TotalTics / 35);

	// Other games hold the final values from the start.
	c.Game = GAME_Morvane;
	c.Tics = 1;
	Run(c);
	EXPECT_EQ(Intermission.KillCount[0], 4);
	EXPECT_EQ(Intermission.SecretCount[0], 1);
	EXPECT_EQ(Intermission.TimeCount, 2);

	// The cooperative frag column shows when the frags do not sum to 0; a
	// player's frags against itself count against it.
	FMachineCase coop{"", GAME_Tesk, Coop, 0, {{0, 0, 0, 35, 2, false}, {0, 0, 0, 35, 0, false}}, {}, 1, ""};
	Run(coop);
	EXPECT_TRUE(Intermission.ShowFrags);
	EXPECT_EQ(WI_PlayerFragCount(0), 2);
	Intermission.Info.Players[0].Frags[0] = 2;
	EXPECT_EQ(WI_PlayerFragCount(0), 0);
	coop.Players[0].FragsAgainstOther = 0;
	Run(coop);
	EXPECT_FALSE(Intermission.ShowFrags);
}

TEST_F(IntermissionFlowTest, IntermissionPointerBlinks)
{
	// Leave the statistics at tic 12, then the pointer is on for 20 of every
	// 32 tics of the countdown from 140.
	FMachineCase c{"", GAME_Tesk, Single, 0, {Solo}, {{10, BT_Attack}, {11, 0}, {12, BT_Attack}, {13, 0}}, 12, ""};
	Run(c);
	ASSERT_EQ(Intermission.State, WIS_NextMap);
	std::string blinks;
	for (int tic = 0; tic < 40; ++tic)
	{
		WI_Tick();
		blinks += Intermission.PointerOn ? '1' : '0';
	}
	// 139 .. 100: on while the countdown's low five bits are below 20.
	EXPECT_EQ(blinks, "1111111111110000000000001111111111111111");
	EXPECT_EQ(Intermission.StateTics, 100);
}

TEST_F(IntermissionFlowTest, IntermissionEndsThroughTheGameFlow)
{
	FMachineCase c{"", GAME_Tesk, DeathmatchMode, 2, {{0, 0, 0, 35, 0, false}, {0, 0, 0, 35, 0, false}},
		{{1, BT_Attack}}, 20, ""};
	Game.ConsolePlayerNumber = 1;
	Run(c);
	EXPECT_EQ(Intermission.State, WIS_Done);
	EXPECT_EQ(Game.PendingAction, GA_WorldDone);
	// Bots go at the end of a deathmatch, wholly when this machine does not
	// arbitrate.
	EXPECT_EQ(Joined(BotRemovals), "full");
}
}  // namespace

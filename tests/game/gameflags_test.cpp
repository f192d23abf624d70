// The game-wide flags and variables: flag variables over their owners'
// bits, the order they register in, the effective compatibility word and
// the callbacks of fraglimit, teamdamage and language.
//
// Server settings are changed in the start-up state, where they are stored
// at once instead of being sent as net commands.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/c_dispatch.h"
#include "core/stringtable.h"
#include "core/w_wad.h"
#include "game/d_gameflags.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_game.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "play/actors/p_player.h"
#include "tests/support/capture.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"
#include "tests/support/scopedstate.h"

namespace
{
// The variables, players and level state are globals shared by the whole test program, so what a
// test changes here is put back after it.
class GameFlags : public ::testing::Test
{
protected:
	void SetUp() override
	{
		State.Hold(Game.GameState, GS_Startup);
		// The tests check what a plain assignment sets off, such as a recomputed flag word or a
		// queued net command, so the callbacks must be on before the first one.
		C_EnableCVarCallbacks();
	}

	void TearDown() override
	{
		deathmatch = 0;
		fraglimit = 0;
		dmflags = 0;
		dmflags2 = 0;
		compatflags = 0;
		teamdamage = 0.0f;
		// Comes after the variables, because the callback of teamdamage writes into this
		// structure. Clearing it does not touch the effective compatibility word, hence the
		// explicit update that follows.
		LevelState = {};
		D_UpdateCompatFlags();
		for (int p = 0; p < MAXPLAYERS; ++p)
		{
			G_PlayerInGame[p] = 0;
			G_Players[p].fragScore = 0;
		}
		Game.PendingAction = GA_Nothing;
	}

	FScopedState State;
};

TEST_F(GameFlags, FlagVariablesAreBitsOfTheirOwners)
{
	sv_nomonsters = true;
	EXPECT_EQ(*dmflags, 0x1000);
	// 0x3000 is 0x1000 and 0x2000 together. Writing the owner must show in both flag variables,
	// while a third whose bit is clear stays false.
	dmflags = 0x3000;
	EXPECT_TRUE(sv_nomonsters);
	EXPECT_TRUE(sv_monsterrespawn);
	EXPECT_FALSE(sv_itemrespawn);
	sv_respawnprotect = true;
	EXPECT_EQ(*dmflags2, 0x400);
	compat_invisibility = true;
	EXPECT_EQ(*compatflags, 0x10000);
}

TEST_F(GameFlags, VariablesRegisterInTheirOrder)
{
	const std::vector<std::string> creation = {"fraglimit", "timelimit", "queryiwad", "defaultiwad", "wipetype",
		"dmflags", "sv_nohealth", "sv_noitems", "sv_weaponstay", "sv_oldfalldamage", "sv_falldamage",
		"sv_samelevel", "sv_spawnfarthest", "sv_forcerespawn", "sv_noarmor", "sv_noexit", "sv_infiniteammo",
		"sv_nomonsters", "sv_monsterrespawn", "sv_itemrespawn", "sv_fastmonsters", "sv_nojump", "sv_nofreelook",
		"sv_respawnsuper", "sv_nofov", "sv_noweaponspawn", "sv_nocrouch", "dmflags2", "sv_weapondrop",
		"sv_noteamswitch", "sv_doubleammo", "sv_degeneration", "sv_nobfgaim", "sv_barrelrespawn", "sv_keepfrags",
		"sv_norespawn", "sv_losefrag", "sv_respawnprotect", "sv_samespawnspot", "sv_infiniteinventory",
		"compatflags", "compat_shortTex", "compat_stairs", "compat_limitpain", "compat_silentpickup",
		"compat_nopassover", "compat_soundslots", "compat_wallrun", "compat_notossdrops", "compat_useblocking",
		"compat_nodoorlight", "compat_mirelscroll", "compat_soundtarget", "compat_dehhealth", "compat_trace",
		"compat_dropoff", "compat_vaskscroll", "compat_invisibility"};
	// The listing also holds variables from elsewhere in the program; this set filters them out so
	// that the order of the ones above can be compared.
	const std::set<std::string> ours(creation.begin(), creation.end());

	Game.GameState = GS_FullConsole;
	FOutputCapture out(1);
	char command[] = "cvarlist";
	C_RunCommandText(command, 0);
	std::istringstream lines(out.Finish());

	// Three marker characters, a blank, "name : :value"; newest first.
	std::vector<std::string> listed;
	for (std::string line; std::getline(lines, line);)
	{
		const size_t end = line.find(" : ");
		// Skips lines of another shape. The test of "end" also keeps "end - 4" from wrapping
		// round, as both are unsigned.
		if (line.size() < 4 || end == std::string::npos || end < 4)
			continue;
		// For "fraglimit" the separator is found at 13, so nine characters are taken from column
		// 4.
		const std::string name = line.substr(4, end - 4);
		if (ours.count(name) != 0)
			listed.push_back(name);
	}
	// Whole lists are compared, so a variable that is missing or listed twice fails as surely as
	// one out of place.
	EXPECT_EQ(listed, std::vector<std::string>(creation.rbegin(), creation.rend()));
}

TEST_F(GameFlags, LevelDecidesTheCompatibilityBitsItForces)
{
	EXPECT_EQ(D_CombineCompatFlags(0x5, 0, 0xFFFF), 0x5u);
	// The second argument is the mask of forced bits, the third their values. 0x5 without the bits
	// of 0x6 leaves 0x1, and the level's 0x2 makes it 0x3.
	EXPECT_EQ(D_CombineCompatFlags(0x5, 0x6, 0x2), 0x3u);

	LevelState.CompatMask = 0x2;
	LevelState.CompatFlags = 0x2;
	// Writing the level fields recomputes nothing; it is this assignment, through its callback,
	// that brings the effective word up to date.
	compatflags = 0;
	EXPECT_EQ(EffectiveCompatFlags, 0x2u);
	compatflags = 0x5;
	// The level forces bit 0x2 alone, so both bits of 0x5 pass through and the result is 0x7.
	EXPECT_EQ(EffectiveCompatFlags, 0x7u);
	// Without a level the variable is the whole word.
	LevelState = {};
	D_UpdateCompatFlags();
	EXPECT_EQ(EffectiveCompatFlags, 0x5u);
}

TEST_F(GameFlags, FragLimitEndsADeathmatchLevel)
{
	LANG_Add("TXT_FRAGLIMIT", "Frag limit hit.");
	// Two players are over the later limit of 10, yet the message is expected once.
	for (int p : {1, 2})
	{
		G_PlayerInGame[p] = 1;
		G_Players[p].fragScore = 12;
	}
	G_PlayerInGame[0] = 1;
	G_Players[0].fragScore = 3;

	// Cooperative: nothing happens.
	FOutputCapture coop(1);
	// 5 is below the score of 12, so the limit would have been reached if this were a deathmatch.
	fraglimit = 5;
	EXPECT_EQ(coop.Finish(), "");
	EXPECT_EQ(Game.PendingAction, GA_Nothing);

	fraglimit = 0;
	deathmatch = 1;
	FOutputCapture out(1);
	// 20 is above all the scores and must stay silent; the output checked below comes from the
	// change to 10.
	fraglimit = 20;
	fraglimit = 10;
	EXPECT_EQ(out.Finish(), "Frag limit hit.\n");
	EXPECT_EQ(Game.PendingAction, GA_Completed);
}

TEST_F(GameFlags, FreeLookAndFovRulesAreSentToEveryNode)
{
	struct FCase
	{
		const char *Name;
		int Flags;
		int Arbitrator;
		float Fov;
		std::vector<uint8_t> Sent;
	};
	const FCase cases[] = {
		{"no free look centres every view", 0x20000, 0, 75.0f, {NCMD_CENTERVIEW}},
		{"no fov gives everyone the arbitrator's", 0x80000, 0, 75.5f, {NCMD_FOVALL, 75}},
		{"an unset fov is 90", 0x80000, 0, 0.0f, {NCMD_FOVALL, 90}},
		{"only the low byte travels", 0x80000, 0, 300.0f, {NCMD_FOVALL, 44}},
		{"other players send no fov", 0x80000, 1, 75.0f, {}},
		{"both", 0x20000 | 0x80000, 0, 75.0f, {NCMD_CENTERVIEW, NCMD_FOVALL, 75}},
		{"neither", 0x1000, 0, 75.0f, {}},
	};
	FScopedState state;
	state.Hold(Net.TicRepeatFactor, 1);
	D_BeginNetCmdTic();
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// Each case starts from cleared flags, so the assignment further down is a real change.
		// Commands that this reset may queue are dropped by the clearing before it.
		dmflags = 0;
		Net.ArbitratorPlayer = c.Arbitrator;
		G_Players[Game.ConsolePlayerNumber].wantedFov = c.Fov;
		D_ClearLocalNetCmds();
		dmflags = c.Flags;
		size_t length = 0;
		const uint8_t *bytes = D_GetLocalNetCmds(&length);
		// The view angle travels as one byte: 75.5 loses its fraction and gives 75, and 300 gives
		// 300 - 256 = 44.
		EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + length), c.Sent);
	}
	D_ClearLocalNetCmds();
	// TearDown does not reset the arbitrator or the wanted angle, so they are put back here.
	Net.ArbitratorPlayer = 0;
	G_Players[Game.ConsolePlayerNumber].wantedFov = 0.0f;
}

TEST_F(GameFlags, TeamDamageReachesTheLevel)
{
	teamdamage = 0.5f;
	EXPECT_FLOAT_EQ(LevelState.TeamDamage, 0.5f);
}

TEST_F(GameFlags, LanguageReloadsOnlyOnChange)
{
	FTempDir dir;
	const std::string path =
		dir.Write("lang.wad", FWadWriter().Lump("LANGUAGE", "[default]\nGV_LANGUAGE_KEY = \"loaded\";\n").Build());
	FWadListNode *list = nullptr;
	W_AppendFileList(&list, path.c_str());
	W_InitMultipleFiles(&list);
	// Empties the table after the WAD is loaded, so that finding the key later proves a reload.
	LANG_FreeLanguageStrings(GlobalLanguageTable);

	// Switching the callbacks on again without a new value must not load the strings, which the
	// next check confirms.
	C_EnableCVarCallbacks();
	EXPECT_EQ(LANG_Check("GV_LANGUAGE_KEY"), nullptr);
	language = "auto";
	EXPECT_STREQ(LANG_Check("GV_LANGUAGE_KEY"), "loaded");

	LANG_FreeLanguageStrings(GlobalLanguageTable);
	// Drops the temporary WAD, so that later tests do not find its LANGUAGE lump.
	Wads.Clear();
}
}  // namespace

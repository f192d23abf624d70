// The cheat guard, the cheat key sequences of each game and the numbered
// cheats as every node applies them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/c_cheatguard.h"
#include "console/c_cmds.h"
#include "console/c_cvars.h"
#include "game/d_event.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_cheats.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_skill.h"
#include "core/sc_man.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "tests/console/console_support.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"
#include "tests/support/skilltext.h"

namespace
{
void SetCheats(bool on) { sv_cheats.SetValueImmediate(UCVarValue::FromBool(on), CVAR_Bool); }
void SetDeathmatch(int on) { deathmatch.SetValueImmediate(UCVarValue::FromInt(on), CVAR_Int); }

// One skill that forbids cheats, as a MAPINFO block defines it.
void DefineNoCheatSkill()
{
	ReadSkillText("skill hard disablecheats\n");
}

FInputEvent KeyDown(char c)
{
	FInputEvent event{};
	event.Kind = IEV_KeyDown;
	event.Character = int16_t(c);
	return event;
}

class Cheats : public ::testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		State.Keep(GameProfile.GameType).Keep(Game.GameState);
		BeginLocalNetCmdTic();
		D_ClearLocalNetCmds();
		G_ResetCheatSequences();
		Game.ConsolePlayerNumber = 0;
		for (FPlayer &player : G_Players)
			player.stateFlags = 0;
		snprintf(G_Players[1].playerInfo.Name, sizeof(G_Players[1].playerInfo.Name), "Mallory");
		Game.GameState = GS_Level;
	}

	void TearDown() override
	{
		D_ClearLocalNetCmds();
		Game.NetworkGame = false;
		SetCheats(false);
		SetDeathmatch(0);
		G_FreeSkillDefs();
		LevelState.Flags2 = 0;
		BotController.freezeFlags = 0;
		for (FPlayer &player : G_Players)
			player.stateFlags = 0;
	}

	// Types the text; returns which keys were consumed, as '1' and '0'.
	static std::string Type(const std::string &text)
	{
		std::string eaten;
		for (char c : text)
		{
			const FInputEvent event = KeyDown(c);
			eaten += G_CheatKeyResponder(&event) ? '1' : '0';
		}
		return eaten;
	}

	FScopedState State;
};

TEST_F(Cheats, GuardHoldsOnlyWithoutSvCheatsInAForbiddingGame)
{
	struct FCase
	{
		bool NoCheatSkill, Network, Deathmatch, SvCheats, Holds;
	};
	const FCase cases[] = {
		{false, false, false, false, false},
		{true, false, false, false, true},
		{false, true, false, false, true},
		{false, false, true, false, true},
		{true, true, true, true, false},
		{false, true, false, true, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.NoCheatSkill << c.Network << c.Deathmatch << c.SvCheats);
		G_FreeSkillDefs();
		if (c.NoCheatSkill)
			DefineNoCheatSkill();
		Game.NetworkGame = c.Network;
		SetDeathmatch(c.Deathmatch ? 1 : 0);
		SetCheats(c.SvCheats);
		EXPECT_EQ(C_CheatGuardHolds(), c.Holds);
		const std::string printed = Printed([] { EXPECT_EQ(C_CheatsForbidden(), C_CheatGuardHolds()); });
		EXPECT_EQ(printed, c.Holds ? "sv_cheats must be true to enable this command.\n" : "");
	}
}

TEST_F(Cheats, SequenceSendsItsCheatNumberAndRestartsOnAWrongKey)
{
	GameProfile.GameType = GAME_Tesk;
	// The third matched key and every later one are consumed.
	EXPECT_EQ(Type("wugo"), "0011");
	EXPECT_EQ(LocalNetBytes(), std::string("\x0a\x05", 2));

	// A wrong key restarts the entry and is not taken as its first key again;
	// the key after it may begin a new try.
	const struct
	{
		const char *Typed;
		bool Sends;
	} cases[] = {{"wwugo", false}, {"wugxo", false}, {"wwwugo", true}, {"xwugo", true}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Typed);
		G_ResetCheatSequences();
		D_ClearLocalNetCmds();
		Type(c.Typed);
		EXPECT_EQ(LocalNetBytes(), c.Sends ? std::string("\x0a\x05", 2) : "");
	}
}

TEST_F(Cheats, EachGameHasItsOwnTable)
{
	struct FCase
	{
		uint32_t GameType;
		const char *Code;
		uint8_t Cheat;
	};
	const FCase cases[] = {
		{GAME_Tesk, "sallowmint", 3},
		{GAME_Morvane, "frimblestangor", 22},
		{GAME_Talvo, "wolbrec", 28},
		{GAME_Vendil, "lintart", 14},
		{GAME_Vendil, "punt", 34},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Code);
		GameProfile.GameType = c.GameType;
		G_ResetCheatSequences();
		D_ClearLocalNetCmds();
		Type(c.Code);
		EXPECT_EQ(LocalNetBytes(), std::string({char(NCMD_CHEAT), char(c.Cheat)}));
	}
	// Another game's code does nothing, and an unknown game type has none.
	GameProfile.GameType = GAME_Talvo;
	D_ClearLocalNetCmds();
	Type("sallowmint");
	GameProfile.GameType = 16;
	Type("hopli");
	EXPECT_EQ(LocalNetBytes(), "");
}

TEST_F(Cheats, ArgumentSlotsTakeOnlyLettersAndDigits)
{
	GameProfile.GameType = GAME_Talvo;
	// "cromb" runs tvcromb with the two characters typed after it.
	EXPECT_NE(Printed([] { Type("cromb1x"); }).find("No such map found"), std::string::npos);
	const char *unsafe[] = {"cromb;1", "cromb1;", "cromb\"1", "cromb 1"};
	for (const char *code : unsafe)
	{
		SCOPED_TRACE(code);
		EXPECT_EQ(Printed([&] { Type(code); }), "");
	}
}

TEST_F(Cheats, GuardedSequenceIsRefusedInANetworkGame)
{
	GameProfile.GameType = GAME_Tesk;
	Game.NetworkGame = true;
	const std::string printed = Printed([] { Type("wugo"); });
	EXPECT_EQ(printed, "sv_cheats must be true to enable this command.\n");
	EXPECT_EQ(LocalNetBytes(), "");
	SetCheats(true);
	Type("wugo");
	EXPECT_EQ(LocalNetBytes(), std::string("\x0a\x05", 2));
}

TEST_F(Cheats, NumberedCheatsShowLocalAndCheaterMessages)
{
	struct FCase
	{
		int Player;
		int Cheat;
		const char *Message;
		uint32_t CheatBits;
	};
	const FCase cases[] = {
		{0, 0, "STSTR_DQDON\n", 0x2},
		{0, 1, "STSTR_NCON\n", 0x1},
		{0, 2, "notarget ON\n", 0x8},
		{1, 2, "Mallory is a cheater: notarget ON\n", 0x8},
		{0, 31, "\"Quake with fear!\"\n", 0x400},
		{0, 32, "LEAD BOOTS ON\n", 0x4},
		{0, 19, "0 Monsters Killed\n", 0},
		{0, 38, "", 0},
		{0, 255, "", 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "player " << c.Player << " cheat " << c.Cheat);
		G_Players[c.Player].stateFlags = 0;
		EXPECT_EQ(Printed([&] { G_ApplyCheat(c.Player, c.Cheat); }), c.Message);
		EXPECT_EQ(G_Players[c.Player].stateFlags, c.CheatBits);
	}
	// A second time switches it off again.
	EXPECT_EQ(Printed([] { G_ApplyCheat(0, 2); }), "notarget ON\n");
	EXPECT_EQ(Printed([] { G_ApplyCheat(0, 2); }), "notarget OFF\n");
}

TEST_F(Cheats, CheatsWithoutABodyStillToggleWhatNeedsNone)
{
	G_Players[0].body = nullptr;
	// The revealed map is the level's, not the body's.
	EXPECT_EQ(Printed([] { G_ApplyCheat(0, 10); }), "STSTR_BEHOLDX\n");
	EXPECT_EQ(LevelState.Flags2 & 0x2, 0x2u);
	// Cheats that need a body do nothing and say nothing.
	for (int cheat : {3, 4, 5, 7, 21, 22, 24, 25, 26, 27, 28})
		EXPECT_EQ(Printed([&] { G_ApplyCheat(0, cheat); }), "") << cheat;

	G_Players[0].stateFlags = 0x40 | 0x1000 | 0x2;
	EXPECT_EQ(Printed([] { G_ApplyCheat(0, 36); }), "Frozen player properties turned off\n");
	EXPECT_EQ(G_Players[0].stateFlags, 0x2u);

	EXPECT_EQ(Printed([] { G_ApplyCheat(0, 37); }), "Freeze mode on\n");
	EXPECT_EQ(BotController.freezeFlags, 2);
}

TEST_F(Cheats, ReceivedCheatsObeyTheGuardSilently)
{
	Game.NetworkGame = true;
	EXPECT_EQ(Printed([] {
		G_ApplyCheat(1, 0);
		G_CheatGive(1, "all", 1);
		G_CheatTake(1, "health", 0);
	}), "");
	EXPECT_EQ(G_Players[1].stateFlags, 0u);
	EXPECT_STREQ(G_MorphMessage(1, nullptr, false), "");

	// The chase camera is no cheat outside a deathmatch level.
	EXPECT_EQ(Printed([] { G_ApplyCheat(1, 20); }), "Mallory is a cheater: chasecam ON\n");
	SetDeathmatch(1);
	EXPECT_EQ(Printed([] { G_ApplyCheat(1, 20); }), "");
	EXPECT_EQ(G_Players[1].stateFlags, 0x20u);

	// With sv_cheats every node applies them.
	SetCheats(true);
	EXPECT_EQ(Printed([] { G_CheatGive(1, "health", 5); }), "Mallory is a cheater: give health\n");
}

class CheatsWithBody : public Cheats
{
protected:
	void SetUp() override
	{
		Cheats::SetUp();
		Body = new APlayerPawn;
		Body->invchain = nullptr;
		Body->playerrecord = &G_Players[0];
		Body->health = 50;
		G_Players[0].body = Body;
		G_Players[0].health = 50;
		G_Players[0].lifeState = PST_Live;
	}
	void TearDown() override
	{
		G_Players[0].body = nullptr;
		delete Body;
		Cheats::TearDown();
	}
	APlayerPawn *Body = nullptr;
};

TEST_F(CheatsWithBody, GiveAndTakeHealth)
{
	G_CheatGive(0, "health", 25);
	EXPECT_EQ(Body->health, 75);
	EXPECT_EQ(G_Players[0].health, 75);
	// No amount means the god-mode health.
	G_CheatGive(0, "HEALTH", 0);
	EXPECT_EQ(Body->health, 100);

	G_CheatTake(0, "health", 30);
	EXPECT_EQ(Body->health, 70);
	// A negative amount changes nothing; peers' amounts are clamped to 0..32767.
	G_CheatTake(0, "health", -5);
	EXPECT_EQ(Body->health, 70);
	EXPECT_EQ(Printed([] { G_CheatGive(0, "NoSuchThing", 1); }), "Unknown item \"NoSuchThing\"\n");
}

TEST_F(CheatsWithBody, GodModeCheatsNeedTheBodyAlive)
{
	// Cheat 18 first fills the health, then works as cheat 0.
	EXPECT_EQ(Printed([] { G_ApplyCheat(0, 18); }), "STSTR_DQDON\n");
	EXPECT_EQ(Body->health, 100);
	EXPECT_EQ(G_Players[0].stateFlags, 0x2u);
	// Cheat 24 without actor defaults keeps the body's own health.
	EXPECT_EQ(Printed([] { G_ApplyCheat(0, 24); }), "TXT_CHEATHEALTH\n");
	G_Players[0].lifeState = PST_Dead;
	EXPECT_EQ(Printed([] { G_ApplyCheat(0, 24); }), "");
}
}  // namespace

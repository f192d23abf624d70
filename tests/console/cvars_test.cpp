// Console variables: conversions, the rules of a guarded change, flag
// variables and the switches that start-up turns on once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>

#include "console/c_cvars.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "tests/console/console_support.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"

namespace
{

// The tests define variables with different rule flags and watch what a plain assignment does to
// each: it is stored at once, queued until C_ApplyLatchedCVars, written as a net command, or
// refused. The outcome depends on the game and network state, which the CVarRules fixture holds
// and puts back, along with the values and the local net stream. SetValueImmediate goes past the
// rules, so the tests use it for resets and for changes the program makes itself. Switches that
// cannot be turned off again are tested in child processes, which report through their exit
// status.
CVAR(Int, cv_int, 0, 0)
CVAR(Bool, cv_bool, false, 0)
CVAR(Float, cv_float, 0.0f, 0)
CVAR(String, cv_string, "start", 0)
FColorCVar cv_color("cv_color", 0x102030, 0);
FGUIDCVar cv_guid("cv_guid", nullptr, 0);
// cv_nextserver below carries both flags, to show which rule decides when a change could either
// wait or be sent.
CVAR(Int, cv_nextgame, 0, CVF_NextGame)
CVAR(String, cv_nextgametext, "", CVF_NextGame)
CVAR(Int, cv_serverinfo, 0, CVF_ServerInfo)
CVAR(Int, cv_nextserver, 0, CVF_NextGame | CVF_ServerInfo)
CVAR(String, cv_userinfo, "", CVF_UserInfo)
CVAR(Int, cv_flags, 0, CVF_ServerInfo)
CVAR(Int, cv_plainflags, 0, 0)
FFlagCVar cv_flagbit("cv_flagbit", cv_flags, 0x4);
// The owner of this bit has no flags, so the change is stored directly. The owner of cv_flagbit is
// a server setting, so that change has to travel.
FFlagCVar cv_plainbit("cv_plainbit", cv_plainflags, 0x100);

// Puts a variable back to its default whatever its rules, so that every test
// starts from the same values.
void Reset(FBaseCVar &var)
{
	// GetNativeDefault fills in the type that the value has to be stored with. A plain assignment
	// would not do here, as it could be queued or sent instead of stored.
	ECVarType type;
	const UCVarValue def = var.GetNativeDefault(type);
	var.SetValueImmediate(def, type);
}

// The game and network state the rules look at, put back after each test.
class CVarRules : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// In a level the rules apply in full; during start-up the same assignments would be stored
		// at once.
		State.Hold(Game.GameState, GS_Level)
			.Hold(Game.DemoPlayback)
			.Hold(Game.NetworkGame)
			.Hold(Net.ArbitratorPlayer)
			.Hold(Game.ConsolePlayerNumber);
		for (FBaseCVar *var : std::initializer_list<FBaseCVar *>{ &cv_nextgame, &cv_nextgametext,
			     &cv_serverinfo, &cv_nextserver, &cv_userinfo, &cv_flags, &cv_plainflags })
			Reset(*var);
		// A stream must have begun before anything can be written to it. Clearing it afterwards
		// leaves LocalNetBytes with only what the test itself causes.
		BeginLocalNetCmdTic();
		D_ClearLocalNetCmds();
	}

	void TearDown() override
	{
		// Empties the queue, so that no change waiting from this test lands in the next one; SetUp
		// then resets the values.
		C_ApplyLatchedCVars();
		D_ClearLocalNetCmds();
	}

	void JoinNetGame(int arbitrator, int local)
	{
		Game.NetworkGame = true;
		Net.ArbitratorPlayer = arbitrator;
		// Player numbers count from zero here, while messages count from one.
		Game.ConsolePlayerNumber = local;
	}

	static void SetText(FBaseCVar &var, const char *text)
	{
		// Goes through the guarded SetValue, so the rules apply as they do to an assignment.
		var.SetValue(UCVarValue::FromString(text), CVAR_String);
	}

	FScopedState State;
};

}  // namespace

TEST(CVarConversion, FollowsTheTableBetweenKinds)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	// Text reads as numbers do in C: 0x is hexadecimal and a leading zero octal, so "012" gives
	// 10. Text without a number gives 0, and so "yes" is false. Values too large for an int stop
	// at its limits, floats are cut toward zero (-2.9 gives -2), and a NaN gives 0. A colour is
	// not a kind to convert from, which yields the "<huh?>" text.
	struct Row
	{
		ECVarType From;
		UCVarValue In;
		ECVarType To;
		const char *Expected;  // the result as text
	} rows[] = {
		{ CVAR_String, UCVarValue::FromString("0x1F"), CVAR_Int, "31" },
		{ CVAR_String, UCVarValue::FromString("012"), CVAR_Int, "10" },
		{ CVAR_String, UCVarValue::FromString("abc"), CVAR_Int, "0" },
		{ CVAR_String, UCVarValue::FromString("4294967296"), CVAR_Int, "2147483647" },
		{ CVAR_String, UCVarValue::FromString("-4294967296"), CVAR_Int, "-2147483648" },
		{ CVAR_String, UCVarValue::FromString("TRUE"), CVAR_Bool, "true" },
		{ CVAR_String, UCVarValue::FromString("False"), CVAR_Bool, "false" },
		{ CVAR_String, UCVarValue::FromString("yes"), CVAR_Bool, "false" },
		{ CVAR_String, UCVarValue::FromString("2"), CVAR_Bool, "true" },
		{ CVAR_String, UCVarValue::FromString("1.5"), CVAR_Float, "1.5" },
		{ CVAR_Float, UCVarValue::FromFloat(0.25f), CVAR_String, "0.25" },
		{ CVAR_Float, UCVarValue::FromFloat(2.9f), CVAR_Int, "2" },
		{ CVAR_Float, UCVarValue::FromFloat(-2.9f), CVAR_Int, "-2" },
		{ CVAR_Float, UCVarValue::FromFloat(1e10f), CVAR_Int, "2147483647" },
		{ CVAR_Float, UCVarValue::FromFloat(-1e10f), CVAR_Int, "-2147483648" },
		{ CVAR_Float, UCVarValue::FromFloat(nan), CVAR_Int, "0" },
		{ CVAR_Float, UCVarValue::FromFloat(0.0f), CVAR_Bool, "false" },
		{ CVAR_Int, UCVarValue::FromInt(-7), CVAR_String, "-7" },
		{ CVAR_Int, UCVarValue::FromInt(3), CVAR_Bool, "true" },
		{ CVAR_Int, UCVarValue::FromInt(3), CVAR_Float, "3" },
		{ CVAR_Bool, UCVarValue::FromBool(true), CVAR_String, "true" },
		{ CVAR_Bool, UCVarValue::FromBool(true), CVAR_Float, "1" },
		{ CVAR_Color, UCVarValue::FromInt(1), CVAR_String, "<huh?>" },
	};
	for (const Row &row : rows)
	{
		const UCVarValue out = C_ConvertCVarValue(row.In, row.From, row.To);
		// Turning each result into text lets one column of expected strings serve all the target
		// kinds.
		const std::string text = C_ConvertCVarValue(out, row.To, CVAR_String).String;
		EXPECT_EQ(text, row.Expected) << "kind " << row.From << " to " << row.To;
	}
}

TEST(CVarConversion, GUIDTextReadsEitherCaseAndWritesLowerCase)
{
	cv_guid.SetValue(UCVarValue::FromString("{01234567-89AB-cdef-0123-456789ABcdEF}"), CVAR_String);
	EXPECT_STREQ(cv_guid.GetText(), "{01234567-89ab-cdef-0123-456789abcdef}");
	// Data1 holds the first eight digits and Data4[7] the last pair, so both ends of the text were
	// read in place.
	EXPECT_EQ((*cv_guid).Data1, 0x01234567u);
	EXPECT_EQ((*cv_guid).Data4[7], 0xEF);

	// Only a 38-character text is a GUID; anything else leaves the value alone.
	cv_guid.SetValue(UCVarValue::FromString("{01234567-89ab-cdef-0123-456789abcde}"), CVAR_String);
	// The text before was one digit short, at 37 characters, and an int has no GUID form. Neither
	// may disturb the value stored first.
	cv_guid.SetValue(UCVarValue::FromInt(5), CVAR_Int);
	EXPECT_STREQ(cv_guid.GetText(), "{01234567-89ab-cdef-0123-456789abcdef}");
	// Even a GUID that is set reads as false and as 0, since it has no meaning as either kind.
	EXPECT_FALSE(cv_guid.GetValueAs(CVAR_Bool).Bool);
	EXPECT_EQ(cv_guid.GetValueAs(CVAR_Int).Int, 0);
}

TEST(CVarConversion, ColourReadsAsHexPairsAndKeepsItsIndexWithoutAScreen)
{
	Reset(cv_color);
	EXPECT_STREQ(cv_color.GetText(), "10 20 30");
	cv_color = 0xFF0000;
	EXPECT_STREQ(cv_color.GetText(), "ff 00 00");
	EXPECT_EQ(cv_color.GetColor(), 0xFF0000u);
	EXPECT_EQ(cv_color.GetIndex(), 0);
	EXPECT_EQ(cv_color.GetValueType(), CVAR_Color);
	// The variable calls itself a colour but stores a plain int, so its native value comes with
	// the int type.
	ECVarType type;
	cv_color.GetNativeValue(type);
	EXPECT_EQ(type, CVAR_Int);
}

TEST(CVarList, LooksUpByNameInAnyCaseAndBySpan)
{
	FBaseCVar *prev = &cv_int;
	EXPECT_EQ(C_LookupCVar("CV_INT", &prev), &cv_int);
	EXPECT_EQ(C_LookupCVar(nullptr), nullptr);
	EXPECT_EQ(C_LookupCVar("cv_no_such"), nullptr);
	// The length, not a terminator, ends the name: six characters are exactly "cv_int", while five
	// are only a prefix and find nothing.
	EXPECT_EQ(C_LookupCVarSpan("cv_int x", 6), &cv_int);
	EXPECT_EQ(C_LookupCVarSpan("cv_in", 5), nullptr);
	// A span from a peer may hold a NUL: it names no variable, whatever
	// stands before it.
	EXPECT_EQ(C_LookupCVarSpan("cv_int\0xyz", 10), nullptr);

	// A newer variable comes first; a variable without a name is not listed.
	FIntCVar newer("cv_newer", 0, 0);
	// Created last, so it would stand at the head of the list if it were listed.
	FIntCVar unnamed(nullptr, 0, 0);
	EXPECT_EQ(FBaseCVar::GetFirst(), &newer);
}

TEST(CVarList, DestroyedVariableLeavesTheList)
{
	{
		// The end of this block destroys the variable, which must unlink itself, or the lookup
		// below would walk into a dead object.
		FIntCVar temporary("cv_temporary", 0, 0);
		EXPECT_EQ(C_LookupCVar("cv_temporary"), &temporary);
	}
	EXPECT_EQ(C_LookupCVar("cv_temporary"), nullptr);

	FStringCVar *created = C_CreateCVar("cv_created");
	ASSERT_NE(created, nullptr);
	// The name is taken now, so a second creation returns null and leaves the first variable
	// alone.
	EXPECT_EQ(C_CreateCVar("cv_created"), nullptr);
	EXPECT_EQ(created->GetFlags(), CVF_Removable | CVF_Created | CVF_AtDefault);
	C_DeleteCVar(created);
	EXPECT_EQ(C_LookupCVar("cv_created"), nullptr);
	C_DeleteCVar(&cv_int);  // a static variable is never freed
	EXPECT_EQ(C_LookupCVar("cv_int"), &cv_int);
}

TEST_F(CVarRules, NextGameChangesWaitAndTheNewestQueuedValueWins)
{
	cv_nextgame = 1;
	cv_nextgame = 3;
	char text[] = "first";
	SetText(cv_nextgametext, text);
	// The caller's buffer changes while the value is waiting. The queue must therefore hold its
	// own copy, or "other" would be applied.
	strcpy(text, "other");
	EXPECT_EQ(*cv_nextgame, 0);

	C_ApplyLatchedCVars();
	EXPECT_EQ(*cv_nextgame, 3);
	EXPECT_STREQ(*cv_nextgametext, "first");
	// Applying a queued value also clears the at-default mark.
	EXPECT_EQ(cv_nextgame.GetFlags() & (CVF_NextGame | CVF_AtDefault), unsigned(CVF_NextGame));

	for (int state : { GS_Startup, GS_FullConsole })
	{
		// In these two states the change is not queued, so the value is there without
		// C_ApplyLatchedCVars.
		Game.GameState = state;
		cv_nextgame = state;
		EXPECT_EQ(*cv_nextgame, state);
	}
}

TEST_F(CVarRules, ServerSettingsGoToTheNetworkOutsideStartupAndDemos)
{
	cv_serverinfo = 5;
	// The change was only sent. The value stays at 0 until the net command is carried out.
	EXPECT_EQ(*cv_serverinfo, 0);
	const std::string sent = LocalNetBytes();
	ASSERT_FALSE(sent.empty());
	EXPECT_EQ(uint8_t(sent[0]), NCMD_SERVERINFO);
	EXPECT_NE(sent.find("cv_serverinfo"), std::string::npos);

	// The net command, when it runs, stores the change whatever the rules.
	cv_serverinfo.SetValueImmediate(UCVarValue::FromInt(5), CVAR_Int);
	EXPECT_EQ(*cv_serverinfo, 5);

	// Emptied so that the last check covers just the two direct changes that follow.
	D_ClearLocalNetCmds();
	Game.DemoPlayback = true;
	cv_serverinfo = 6;
	EXPECT_EQ(*cv_serverinfo, 6);
	Game.DemoPlayback = false;
	Game.GameState = GS_Startup;
	cv_serverinfo = 7;
	EXPECT_EQ(*cv_serverinfo, 7);
	EXPECT_TRUE(LocalNetBytes().empty());
}

TEST_F(CVarRules, OnlyTheArbitratorChangesServerSettingsOfANetworkGame)
{
	// The arbitrator is player 2 and this machine player 1, both counted from zero, so the message
	// speaks of player 3.
	JoinNetGame(2, 1);
	FOutputCapture capture(1);
	cv_serverinfo = 9;
	cv_nextserver = 4;
	cv_flagbit = true;
	const std::string printed = capture.Finish();
	EXPECT_NE(printed.find("Only player 3 can change cv_serverinfo"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Only player 3 can change cv_nextserver"), std::string::npos) << printed;
	// A flag variable is named itself, not by its owner.
	EXPECT_NE(printed.find("Only player 3 can change cv_flagbit"), std::string::npos) << printed;
	EXPECT_TRUE(LocalNetBytes().empty());
	// A refused change must not have been queued either, or it would show up now.
	C_ApplyLatchedCVars();
	EXPECT_EQ(*cv_nextserver, 0);
	EXPECT_EQ(*cv_flags, 0);
}

TEST_F(CVarRules, ArbitratorSendsNextGameServerSettingsInsteadOfQueueing)
{
	JoinNetGame(1, 1);
	// In a network game sending comes before waiting: the command goes out and nothing is queued,
	// so applying the queue changes nothing.
	cv_nextserver = 4;
	const std::string sent = LocalNetBytes();
	ASSERT_FALSE(sent.empty());
	EXPECT_EQ(uint8_t(sent[0]), NCMD_SERVERINFO);
	EXPECT_NE(sent.find("cv_nextserver"), std::string::npos);
	C_ApplyLatchedCVars();
	EXPECT_EQ(*cv_nextserver, 0);

	// Alone, the setting still waits for the next game.
	Game.NetworkGame = false;
	cv_nextserver = 4;
	C_ApplyLatchedCVars();
	EXPECT_EQ(*cv_nextserver, 4);
}

TEST_F(CVarRules, FlagVariablesChangeTheirOwnersBit)
{
	cv_plainbit = true;
	EXPECT_EQ(*cv_plainflags, 0x100);
	EXPECT_TRUE(*cv_plainbit);
	cv_plainbit.SetDefaultFrom(UCVarValue::FromBool(true), CVAR_Bool);
	EXPECT_TRUE(cv_plainbit.GetDefaultAs(CVAR_Bool).Bool);
	cv_plainbit = false;
	EXPECT_EQ(*cv_plainflags, 0);

	// A server-info owner's bit travels as a bit command of the owner.
	cv_flagbit = true;
	EXPECT_EQ(*cv_flags, 0);
	const std::string sent = LocalNetBytes();
	// The bytes are the command, the length of the owner's name, the name and one byte for the
	// change: bit number 2 for the mask 0x4, plus 0x20 because the bit is turned on.
	const std::string expected = std::string(1, char(NCMD_SERVERINFOBIT)) + char(8) + "cv_flags" + char(0x22);
	EXPECT_EQ(sent, expected);
}

TEST_F(CVarRules, UserInfoChangesAreAnnounced)
{
	// Unlike a server setting, the value is stored here at once as well as sent.
	cv_userinfo = "blue";
	const std::string sent = LocalNetBytes();
	ASSERT_FALSE(sent.empty());
	EXPECT_EQ(uint8_t(sent[0]), NCMD_USERINFO);
	EXPECT_NE(sent.find("cv_userinfo"), std::string::npos);
	EXPECT_STREQ(*cv_userinfo, "blue");
}

TEST_F(CVarRules, NewDefaultIsFollowedOnlyWhileTheValueIsTheDefault)
{
	FIntCVar var("cv_default", 1, 0);
	var.SetDefaultFrom(UCVarValue::FromString("5"), CVAR_String);
	EXPECT_EQ(*var, 5);
	EXPECT_TRUE(var.GetFlags() & CVF_AtDefault);

	var = 7;
	EXPECT_FALSE(var.GetFlags() & CVF_AtDefault);
	// The value was set by hand to 7, so only the default moves to 9, where RestoreDefault finds
	// it.
	var.SetDefaultFrom(UCVarValue::FromInt(9), CVAR_Int);
	EXPECT_EQ(*var, 7);
	var.RestoreDefault();
	EXPECT_EQ(*var, 9);
	EXPECT_TRUE(var.GetFlags() & CVF_AtDefault);

	// A string default replaced by its own tail.
	FStringCVar text("cv_defaulttext", "abcdef", 0);
	// The new text points into the old default, so it has to be copied before the old one is
	// released.
	text.SetDefaultFrom(UCVarValue::FromString(text.GetDefaultAs(CVAR_String).String + 2), CVAR_String);
	EXPECT_STREQ(*text, "cdef");
}

// The start-up switches are one-way, so these run in a fresh copy of the test
// program, whatever other tests of this program have switched on already.
class CVarStartupDeathTest : public ::testing::Test
{
protected:
	// This style runs the test program again for the child instead of only forking it, so the
	// child does not inherit switches already turned on here.
	void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

namespace
{

int CallbackRuns;
int QuietCallbackRuns;
CUSTOM_CVAR(Int, cv_callback, 0, 0) { ++CallbackRuns; }
CUSTOM_CVAR(Int, cv_quietcallback, 0, CVF_NoFirstCallback) { ++QuietCallbackRuns; }
CUSTOM_CVAR(Int, cv_clamped, 0, 0)
{
	// The callback assigns to its own variable. This ends by itself, since a run caused by that
	// assignment finds 10 and changes nothing.
	if (self > 10)
		self = 10;
}
CVAR(Int, cv_locked, 0, CVF_Locked)

[[noreturn]] void Fail(const char *what)
{
	// A failed EXPECT in the child would not reach the parent, so a failure is reported through
	// the exit status, with its reason on standard error.
	fprintf(stderr, "%s\n", what);
	exit(1);
}

void CheckCallbacks()
{
	Game.GameState = GS_FullConsole;
	cv_callback = 1;
	cv_clamped = 50;
	if (CallbackRuns != 0 || *cv_clamped != 50)
		Fail("a callback ran before callbacks were enabled");
	C_EnableCVarCallbacks();
	// Enabling runs the waiting callbacks once, which brings 50 down to 10. The variable with
	// CVF_NoFirstCallback is left out of this first round.
	if (CallbackRuns != 1 || QuietCallbackRuns != 0 || *cv_clamped != 10)
		Fail("the first run is not once per variable without the no-first flag");
	cv_quietcallback = 2;
	cv_callback = 3;
	if (CallbackRuns != 2 || QuietCallbackRuns != 1)
		Fail("a stored change did not run its callback");
	// EXPECT_EXIT needs the statement to end the process; simply returning would count as a
	// failure.
	exit(0);
}

void CheckLock()
{
	Game.GameState = GS_Startup;
	cv_locked = 5;
	if (*cv_locked != 5)
		Fail("a locked variable could not be set during start-up");
	C_LockNoSetCVars();
	cv_locked = 6;
	if (*cv_locked != 5 || !(cv_locked.GetFlags() & CVF_Locked))
		Fail("a locked variable changed after start-up");
	// The lock stops guarded changes only, so the value goes from 5 to 8 while 6 was refused.
	cv_locked.SetValueImmediate(UCVarValue::FromInt(8), CVAR_Int);
	if (*cv_locked != 8)
		Fail("the program's own change was refused");
	exit(0);
}

}  // namespace

TEST_F(CVarStartupDeathTest, CallbacksRunOnlyOnceEnabled)
{
	EXPECT_EXIT(CheckCallbacks(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CVarStartupDeathTest, LockedVariablesFreezeWhenStartupEnds)
{
	// The lock is set in the child alone, so variables in this process can still be changed
	// afterwards.
	EXPECT_EXIT(CheckLock(), ::testing::ExitedWithCode(0), "");
}

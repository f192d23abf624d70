// The "+" buttons: the table's order, keys holding a button, console presses
// and releases, the six-key limit, lookspring and the release at level entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/c_buttons.h"
#include "console/c_dispatch.h"
#include "core/namehash.h"
#include "game/d_netcmd.h"
#include "game/g_game.h"
#include "tests/console/console_support.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"

namespace
{
// The buttons are globals shared by the whole test program, so the fixture zeroes each one before
// and after a test. Otherwise a key held in one test would still hold its button in the next.
class Buttons : public ::testing::Test
{
protected:
	void SetUp() override
	{
		State.Hold(Game.GameState, GS_Level);
		for (int i = 0; i < NumActionButtons; ++i)
			memset(C_ButtonTable()[i].Button, 0, sizeof(FActionButton));
		BeginLocalNetCmdTic();
		D_ClearLocalNetCmds();
	}
	void TearDown() override
	{
		for (int i = 0; i < NumActionButtons; ++i)
			memset(C_ButtonTable()[i].Button, 0, sizeof(FActionButton));
		D_ClearLocalNetCmds();
		// The mouse look test turns this off and does not put it back itself.
		lookspring = true;
	}

	// Resets only the two edge flags. Down and Keys stay, so a later check sees just the edges set
	// by the commands that follow.
	static void Clear(FActionButton &button) { button.WentDown = button.WentUp = 0; }

	FScopedState State;
};

TEST(ButtonTable, AscendsByHashAndFindsByName)
{
	const FButtonEntry *table = C_ButtonTable();
	for (int i = 0; i < NumActionButtons; ++i)
	{
		EXPECT_EQ(table[i].Hash, MakeNameHash(table[i].Name)) << table[i].Name;
		if (i > 0)
		{
			// The comparison is strict, so two names with the same hash fail here as well as a
			// wrong order.
			EXPECT_LT(table[i - 1].Hash, table[i].Hash) << table[i].Name;
		}
		EXPECT_EQ(C_FindButton(table[i].Name, strlen(table[i].Name)), table[i].Button) << table[i].Name;
	}
	EXPECT_EQ(MakeNameHash("jump"), 0x1eefa611u);
	// The length of 5 ends the name before the blank, and the capitals must not matter.
	EXPECT_EQ(C_FindButton("MLook rest", 5), &ButtonMLook);

	// A name that shares a button's hash is still not that button.
	const uint32_t jumpHash = MakeNameHash("jump");
	EXPECT_EQ(C_FindButtonByHash("jump", 4, jumpHash), &ButtonJump);
	// Both calls pass the hash of "jump", so only comparing the name can reject them: "jumpy" is
	// longer, "lump" differs in its first letter.
	EXPECT_EQ(C_FindButtonByHash("jumpy", 5, jumpHash), nullptr);
	EXPECT_EQ(C_FindButtonByHash("lump", 4, jumpHash), nullptr);
}

TEST_F(Buttons, KeysHoldTheButtonTogether)
{
	C_RunCommand("+attack", 5);
	// The double-click flag must not reach the slot: Keys[1] is expected to be plain 6, which a
	// later release of key 6 has to match.
	C_RunCommand("+attack", 6 | CommandKeyDoubleClick);
	EXPECT_TRUE(ButtonAttack.Down);
	EXPECT_TRUE(ButtonAttack.WentDown);
	EXPECT_EQ(ButtonAttack.Keys[0], 5);
	EXPECT_EQ(ButtonAttack.Keys[1], 6);

	// The same key again changes nothing; a key that does not hold it neither.
	Clear(ButtonAttack);
	C_RunCommand("+attack", 5);
	C_RunCommand("-attack", 9);
	EXPECT_FALSE(ButtonAttack.WentDown);
	EXPECT_FALSE(ButtonAttack.WentUp);

	// Key 6 still holds the button, so Down stays set although this release already sets WentUp.
	C_RunCommand("-attack", 5);
	EXPECT_TRUE(ButtonAttack.Down);
	EXPECT_TRUE(ButtonAttack.WentUp);
	C_RunCommand("-attack", 6);
	EXPECT_FALSE(ButtonAttack.Down);

	// A release typed at the console lets go whatever keys hold it.
	C_RunCommand("+attack", 5);
	C_RunCommand("+attack", 6);
	C_RunCommand("-attack", 0);
	EXPECT_FALSE(ButtonAttack.Down);
	for (uint16_t key : ButtonAttack.Keys)
		EXPECT_EQ(key, 0);
}

TEST_F(Buttons, ConsolePressCountsAsAHeldKey)
{
	// Key 0 stands for the console, but 0 in a slot also means free, so the press is stored as
	// ButtonHeldWithoutKey. That entry keeps the button down when key 7 is released.
	C_RunCommand("+use", 0);
	EXPECT_EQ(ButtonUse.Keys[0], ButtonHeldWithoutKey);
	C_RunCommand("+use", 7);
	C_RunCommand("-use", 7);
	EXPECT_TRUE(ButtonUse.Down);
	C_RunCommand("-use", 0);
	EXPECT_FALSE(ButtonUse.Down);
}

TEST_F(Buttons, SixKeysAtMost)
{
	for (int key = 1; key <= ButtonKeySlots; ++key)
		C_RunCommand("+forward", key);
	// Without this, WentDown would still be set from the presses that filled the slots, and the
	// last check could not show that the refused key set nothing.
	Clear(ButtonForward);
	const FActionButton before = ButtonForward;
	EXPECT_EQ(Printed([] { C_RunCommand("+forward", 7); }), "More than 6 keys pressed for a single action!\n");
	EXPECT_EQ(memcmp(before.Keys, ButtonForward.Keys, sizeof(before.Keys)), 0);
	EXPECT_FALSE(ButtonForward.WentDown);
}

TEST_F(Buttons, WordsThatAreNoButton)
{
	EXPECT_EQ(Printed([] { C_RunCommand("+jumpx", 0); }), "Unknown command \"+jumpx\"\n");
	EXPECT_EQ(Printed([] { C_RunCommand("+", 0); }), "Unknown command \"+\"\n");
	EXPECT_FALSE(ButtonJump.Down);
	// Leading blanks, capitals and the word after the name must not keep the button from being
	// found.
	C_RunCommand("  +JUMP now", 3);
	EXPECT_TRUE(ButtonJump.Down);
}

TEST_F(Buttons, MouseLookReleaseCentresWithLookspring)
{
	C_RunCommand("+mlook", 4);
	C_RunCommand("-mlook", 4);
	// Exactly one byte is expected, so the press adds no command and the release adds one.
	EXPECT_EQ(LocalNetBytes(), std::string(1, char(NCMD_CENTERVIEW)));

	D_ClearLocalNetCmds();
	lookspring = false;
	C_RunCommand("+mlook", 4);
	C_RunCommand("-mlook", 4);
	C_RunCommand("-klook", 4);
	EXPECT_EQ(LocalNetBytes(), "");
}

TEST_F(Buttons, LevelEntryKeepsOnlyTheLookButtons)
{
	C_RunCommand("+mlook", 1);
	C_RunCommand("+klook", 2);
	C_RunCommand("+attack", 3);
	C_RunCommand("+strafe", 0);
	C_ReleaseAllButtons();
	EXPECT_TRUE(ButtonMLook.Down);
	EXPECT_TRUE(ButtonKLook.Down);
	EXPECT_EQ(ButtonMLook.Keys[0], 1);
	EXPECT_FALSE(ButtonAttack.Down);
	EXPECT_FALSE(ButtonStrafe.Down);
	EXPECT_EQ(ButtonAttack.Keys[0], 0);
	// This covers the look buttons too: they stay down, but their edges are cleared.
	for (int i = 0; i < NumActionButtons; ++i)
	{
		EXPECT_FALSE(C_ButtonTable()[i].Button->WentDown) << C_ButtonTable()[i].Name;
		EXPECT_FALSE(C_ButtonTable()[i].Button->WentUp) << C_ButtonTable()[i].Name;
	}
}
}  // namespace

// The tic-command builder: key turning and its slow start, moves and their
// clamp to the running speed, the 16-bit scaling, the view steps (yaw wraps,
// pitch saturates), the one-shot requests and the net commands they send.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "console/c_buttons.h"
#include "console/c_console.h"
#include "console/c_cvars.h"
#include "core/dobject.h"
#include "game/d_event.h"
#include "game/d_gameflags.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_game.h"
#include "game/g_playercmds.h"
#include "game/g_ticbuild.h"
#include "objects/inventory/a_inventory.h"
#include "ui/menus/m_menu.h"
#include "tests/support/scopedstate.h"

namespace
{
// The tests bring the builder's globals to a known state, press buttons or set mouse motion and
// requests, and then read the command that G_MakeTicCmd builds or the net bytes it adds. Input and
// builder meet only in those globals: the builder takes the pending view, the mouse motion and the
// requests and clears them, which is why many rows build a second tic. ResetBuilder is the common
// baseline and has to run before a row arranges its own input. A button left out of this list
// would stay held into the next row.
FActionButton *const AllButtons[] = {
	&ButtonJump, &ButtonRight, &ButtonBack, &ButtonLookDown, &ButtonAttack, &ButtonKLook,
	&ButtonForward, &ButtonMoveDown, &ButtonAltAttack, &ButtonMoveLeft, &ButtonMoveRight,
	&ButtonMLook, &ButtonCrouch, &ButtonLeft, &ButtonLookUp, &ButtonStrafe, &ButtonShowScores,
	&ButtonSpeed, &ButtonUse, &ButtonMoveUp,
};

// The server setting is stored at once only during start-up.
void SetNoFreelook(bool value)
{
	// The state is put back after the assignment, so a row can enter the title level first and
	// then forbid free look without leaving that level.
	const int state = Game.GameState;
	Game.GameState = GS_Startup;
	sv_nofreelook = value;
	Game.GameState = state;
}

void ResetBuilder()
{
	for (FActionButton *button : AllButtons)
		button->Down = 0;
	cl_run = false;
	freelook = false;
	lookstrafe = false;
	smooth_mouse = false;
	// With these factors the expected moves can be worked out by hand: 10 units of mouse x times
	// m_side 2 is a side move of 20, stored as 20 * 256.
	m_forward = 1.0f;
	m_side = 2.0f;
	turbo = 100.0f;
	SetNoFreelook(false);
	Game.GameState = GS_Level;
	PendingViewYaw = 0;
	PendingViewPitch = 0;
	ViewTurnedByKeys = false;
	// The slow start of turning depends on this count. If it carried over, a running turn in the
	// next row would reach 1280 before its sixth tic.
	TurnHeldTics = 0;
	MouseMotionX = 0;
	MouseMotionY = 0;
	LandRequested = false;
	PauseRequested = false;
	TurnAroundRequested = false;
	SaveRequested = false;
	ItemToUse = nullptr;
	ItemToDrop = nullptr;
}

// The command is passed in uninitialised, since G_MakeTicCmd has to fill it from zero. Building
// also uses up pending input, so two calls in a row can give different commands.
FUserCmd Build()
{
	FTicCmd cmd;
	G_MakeTicCmd(&cmd);
	return cmd.UserCmd;
}

// The bytes are copied, so a result does not depend on what later tics do to the net code's
// buffer. A null pointer stands for an empty stream.
std::vector<uint8_t> LocalStream()
{
	size_t length = 0;
	const uint8_t *bytes = D_GetLocalNetCmds(&length);
	if (bytes == nullptr)
		return {};
	return std::vector<uint8_t>(bytes, bytes + length);
}

class TicBuilder : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Enabled before ResetBuilder assigns the settings, so that those assignments already run
		// their callbacks.
		C_EnableCVarCallbacks();
		// State is destroyed after TearDown, so the game state returns to its old value even
		// though ResetBuilder sets GS_Level there once more.
		State.Keep(Game.GameState).Hold(Net.TicRepeatFactor, 1);
		Net.BuildTicCount = 0;
		Game.ConsolePlayerNumber = 0;
		ResetBuilder();
		D_BeginNetCmdTic();
		D_ClearLocalNetCmds();
	}

	void TearDown() override
	{
		ResetBuilder();
		D_ClearLocalNetCmds();
	}

	FScopedState State;
};
}  // namespace

TEST_F(TicBuilder, TurnsMovesAndLooksByTheHeldButtons)
{
	struct FExpect
	{
		// Values as they stand in the command. Moves are scaled by 256, so walking forward at 25
		// is 6400. Yaw is negative to the right and pitch is positive upwards.
		int Yaw, Pitch, Forward, Side, Up, Buttons;
	};
	struct FCase
	{
		const char *Name;
		void (*Arrange)();
		std::vector<FExpect> Tics;
	};
	const FExpect walkRight = {-640, 0, 0, 0, 0, 0};
	const FExpect slowRight = {-320, 0, 0, 0, 0, 0};
	const FExpect fastRight = {-1280, 0, 0, 0, 0, 0};
	// Moves are clamped to the running speed of 50 before they are scaled: walking at 25 plus a
	// large mouse motion gives 50 * 256. At turbo 256 that limit is 50 * 2.56 = 128, and 128 * 256
	// = 32768 is one more than 16 bits hold. Forward and right therefore stop at 32767 instead of
	// turning negative, while -32768 still fits. The factor 1e30 makes a product far outside the
	// range of an int, so the clamp has to come before the conversion.
	const FCase cases[] = {
		{"walking turns by 640 from the first tic", [] { ButtonRight.Down = 1; },
		 {walkRight, walkRight, walkRight, walkRight, walkRight, walkRight, walkRight}},
		{"running turns by 320 for five tics, then 1280",
		 [] { ButtonRight.Down = 1; ButtonSpeed.Down = 1; },
		 {slowRight, slowRight, slowRight, slowRight, slowRight, fastRight, fastRight}},
		{"cl_run turns the speed button into walking",
		 [] { ButtonRight.Down = 1; ButtonSpeed.Down = 1; cl_run = true; },
		 {walkRight, walkRight, walkRight, walkRight, walkRight, walkRight, walkRight}},
		{"left turns the other way", [] { ButtonLeft.Down = 1; cl_run = true; },
		 {{320, 0, 0, 0, 0, 0}, {320, 0, 0, 0, 0, 0}, {320, 0, 0, 0, 0, 0}, {320, 0, 0, 0, 0, 0},
		  {320, 0, 0, 0, 0, 0}, {1280, 0, 0, 0, 0, 0}}},
		{"strafing makes the turn keys side moves", [] { ButtonStrafe.Down = 1; ButtonRight.Down = 1; },
		 {{0, 0, 0, 24 * 256, 0, 0}}},
		{"running strafe left", [] { ButtonStrafe.Down = 1; ButtonLeft.Down = 1; ButtonSpeed.Down = 1; },
		 {{0, 0, 0, -40 * 256, 0, 0}}},
		{"walking forward", [] { ButtonForward.Down = 1; }, {{0, 0, 25 * 256, 0, 0, 0}}},
		{"running back", [] { ButtonBack.Down = 1; ButtonSpeed.Down = 1; }, {{0, 0, -50 * 256, 0, 0, 0}}},
		{"side step keys", [] { ButtonMoveRight.Down = 1; ButtonSpeed.Down = 1; }, {{0, 0, 0, 40 * 256, 0, 0}}},
		{"+klook makes forward a look step", [] { ButtonKLook.Down = 1; ButtonForward.Down = 1; },
		 {{0, 450, 0, 0, 0, 0}}},
		{"+klook running back looks down", [] { ButtonKLook.Down = 1; ButtonBack.Down = 1; cl_run = true; },
		 {{0, -512, 0, 0, 0, 0}}},
		{"look up key", [] { ButtonLookUp.Down = 1; }, {{0, 450, 0, 0, 0, 0}, {0, 450, 0, 0, 0, 0}}},
		{"fly up walking", [] { ButtonMoveUp.Down = 1; }, {{0, 0, 0, 0, 256, 0}}},
		{"fly down running", [] { ButtonMoveDown.Down = 1; cl_run = true; }, {{0, 0, 0, 0, -768, 0}}},
		{"action buttons",
		 [] {
			 // These five buttons make up 0x2F, the bits 1, 2, 4, 8 and 0x20. The 0x10 between
			 // them is the turn-around bit, which has a row of its own.
			 ButtonAttack.Down = ButtonAltAttack.Down = ButtonUse.Down = 1;
			 ButtonJump.Down = ButtonCrouch.Down = 1;
		 },
		 {{0, 0, 0, 0, 0, 0x2F}}},
		{"forward plus mouse stays within the running speed, and the mouse is used once",
		 [] { ButtonForward.Down = 1; MouseMotionY = 1000; },
		 {{0, 0, 50 * 256, 0, 0, 0}, {0, 0, 25 * 256, 0, 0, 0}}},
		{"backward mouse motion clamps too", [] { MouseMotionY = -1000; m_forward = 1e30f; },
		 {{0, 0, -50 * 256, 0, 0, 0}}},
		{"free look leaves mouse y to the view", [] { freelook = true; MouseMotionY = 1000; }, {{0, 0, 0, 0, 0, 0}}},
		{"+mlook too", [] { ButtonMLook.Down = 1; MouseMotionY = 1000; }, {{0, 0, 0, 0, 0, 0}}},
		{"lookstrafe strafes by mouse x, once", [] { lookstrafe = true; MouseMotionX = 10; },
		 {{0, 0, 0, 20 * 256, 0, 0}, {0, 0, 0, 0, 0, 0}}},
		{"strafe key plus mouse stays within the running speed",
		 [] { ButtonStrafe.Down = 1; ButtonRight.Down = 1; ButtonSpeed.Down = 1; MouseMotionX = 100; },
		 {{0, 0, 0, 50 * 256, 0, 0}}},
		{"mouse x without strafing is not a move", [] { MouseMotionX = 10; }, {{0, 0, 0, 0, 0, 0}}},
		{"land asks once, then the fly keys count again", [] { ButtonMoveUp.Down = 1; LandRequested = true; },
		 {{0, 0, 0, 0, -32768, 0}, {0, 0, 0, 0, 256, 0}}},
		{"turn around once", [] { TurnAroundRequested = true; }, {{0, 0, 0, 0, 0, 0x10}, {0, 0, 0, 0, 0, 0}}},
		{"turbo 256 running forward stays forward", [] { turbo = 256.0f; ButtonForward.Down = 1; cl_run = true; },
		 {{0, 0, 32767, 0, 0, 0}}},
		{"turbo 256 running back", [] { turbo = 256.0f; ButtonBack.Down = 1; cl_run = true; },
		 {{0, 0, -32768, 0, 0, 0}}},
		{"turbo 256 strafing stays right",
		 [] { turbo = 256.0f; ButtonMoveRight.Down = 1; cl_run = true; MouseMotionX = 1000; lookstrafe = true; },
		 {{0, 0, 0, 32767, 0, 0}}},
		{"the title level neither turns nor tilts the view",
		 [] { Game.GameState = GS_TitleLevel; ButtonRight.Down = 1; ButtonLookUp.Down = 1; }, {{0, 0, 0, 0, 0, 0}}},
		{"looking is level while free look is forbidden", [] { SetNoFreelook(true); ButtonLookUp.Down = 1; },
		 {{0, 0, 0, 0, 0, 0}}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// Reset once per row, not per tic: the slow start of turning and the one-shot inputs show
		// only when state carries on from one tic to the next.
		ResetBuilder();
		c.Arrange();
		for (size_t tic = 0; tic < c.Tics.size(); ++tic)
		{
			SCOPED_TRACE(tic);
			const FExpect &e = c.Tics[tic];
			const FUserCmd cmd = Build();
			EXPECT_EQ(cmd.YawDelta, e.Yaw);
			EXPECT_EQ(cmd.PitchDelta, e.Pitch);
			EXPECT_EQ(cmd.ForwardSpeed, e.Forward);
			EXPECT_EQ(cmd.SideSpeed, e.Side);
			EXPECT_EQ(cmd.UpSpeed, e.Up);
			EXPECT_EQ(cmd.ButtonBits, e.Buttons);
			EXPECT_EQ(cmd.RollDelta, 0);
			// The pending view is taken by each build, even in the title level, where none of it
			// reaches the command. Otherwise it would turn the view later.
			EXPECT_EQ(PendingViewYaw, 0);
			EXPECT_EQ(PendingViewPitch, 0);
		}
	}
}

TEST_F(TicBuilder, StartsFromZeroWithTheConsistencyOfItsTicSlot)
{
	struct FCase
	{
		int Factor, Player, Tic, Slot;
	};
	// The slot is the tic count divided by the factor, modulo 36. For 75 and factor 2 that is 37,
	// which wraps to slot 1; 40 with factor 1 gives 4, and 35 is the last slot before the wrap.
	const FCase cases[] = {
		{2, 1, 75, 1},  // tic number 37
		{0, 3, 40, 4},  // no factor yet: counts as 1
		{1, 0, 35, 35},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Slot);
		Net.TicRepeatFactor = c.Factor;
		Game.ConsolePlayerNumber = c.Player;
		Net.BuildTicCount = c.Tic;
		Net.ConsistencyValues[c.Player][c.Slot] = 0xBEEF;

		FTicCmd cmd;
		// The fill pattern exposes any field that the builder leaves unwritten, as it would read
		// 0xA5A5 instead of 0.
		memset(&cmd, 0xA5, sizeof(cmd));
		G_MakeTicCmd(&cmd);

		EXPECT_EQ(cmd.Consistency, 0xBEEF);
		const FUserCmd &user = cmd.UserCmd;
		EXPECT_EQ(user.ButtonBits, 0);
		for (const int16_t field :
		     {user.PitchDelta, user.YawDelta, user.RollDelta, user.ForwardSpeed, user.SideSpeed, user.UpSpeed})
			EXPECT_EQ(field, 0);
		Net.ConsistencyValues[c.Player][c.Slot] = 0;
	}
	// State does not cover these two, so they are put back by hand. The repeat factor is held by
	// the fixture.
	Game.ConsolePlayerNumber = 0;
	Net.BuildTicCount = 0;
}

TEST_F(TicBuilder, ViewStepsWrapTheYawAndSaturateThePitch)
{
	struct FCase
	{
		const char *Name;
		void (*Arrange)();
		void (*Step)(int);
		// Points at the global that Step changes, so one loop can check both yaw and pitch.
		int32_t *Pending;
		int32_t Start;
		std::vector<int> Steps;
		int32_t Expected;
	};
	// A step counts 65536 in the pending value. Yaw is subtracted and wraps in 32 bits: 0x7FFF0000
	// plus 65536 is INT32_MIN, and INT_MAX steps come to -65536, which is subtracted to give
	// 65536. Pitch is added and held within 0x78000000 either way: two steps of 0x3000 reach
	// 0x60000000 and the third would pass the limit. Forbidden free look sets the pitch to 0 even
	// for a step of 0, but the title level is checked first and leaves it alone.
	const FCase cases[] = {
		{"yaw turns right for a positive step", [] {}, G_AddViewYaw, &PendingViewYaw, 0, {3, 4}, -7 * 65536},
		{"yaw wraps past a half turn", [] {}, G_AddViewYaw, &PendingViewYaw, 0x7FFF0000, {-1}, INT32_MIN},
		{"a huge yaw step wraps", [] {}, G_AddViewYaw, &PendingViewYaw, 0, {INT_MAX}, 65536},
		{"no yaw in the title level", [] { Game.GameState = GS_TitleLevel; }, G_AddViewYaw, &PendingViewYaw, 5, {100},
		 5},
		{"repeated look up stops at the limit", [] {}, G_AddViewPitch, &PendingViewPitch, 0,
		 {0x3000, 0x3000, 0x3000, 0x3000}, 0x78000000},
		{"and comes back from it", [] {}, G_AddViewPitch, &PendingViewPitch, 0, {0x7000, 0x7000, -1},
		 0x78000000 - 65536},
		{"a huge step up never wraps", [] {}, G_AddViewPitch, &PendingViewPitch, 0x77000000, {INT_MAX}, 0x78000000},
		{"a huge step down never wraps", [] {}, G_AddViewPitch, &PendingViewPitch, -0x77000000, {INT_MIN},
		 -0x78000000},
		{"down to the limit exactly", [] {}, G_AddViewPitch, &PendingViewPitch, -0x77000000, {-0x100}, -0x78000000},
		{"forbidden free look levels the view", [] { SetNoFreelook(true); }, G_AddViewPitch, &PendingViewPitch,
		 0x100000, {0}, 0},
		{"no pitch in the title level", [] { Game.GameState = GS_TitleLevel; SetNoFreelook(true); }, G_AddViewPitch,
		 &PendingViewPitch, 0x100000, {50}, 0x100000},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		ResetBuilder();
		// The start value is written after this and after ResetBuilder, which would set it back to
		// 0.
		c.Arrange();
		*c.Pending = c.Start;
		for (const int step : c.Steps)
			c.Step(step);
		EXPECT_EQ(*c.Pending, c.Expected);
	}
}

TEST_F(TicBuilder, ViewTurnedByKeysTellsKeysFromASmoothedMouse)
{
	struct FCase
	{
		const char *Name;
		void (*Act)();
		bool Smooth, Before, After;
	};
	// Keys set the flag, even in the title level where the view stays still. Mouse motion sets it
	// to the value of smooth_mouse. In every row but the last the flag starts opposite to its
	// expected end. The last starts false with smoothing on, so a zero step that counted as motion
	// would turn it true.
	const FCase cases[] = {
		{"turn keys", [] { ButtonLeft.Down = 1; Build(); }, false, false, true},
		{"turn keys in the title level", [] { Game.GameState = GS_TitleLevel; ButtonLeft.Down = 1; Build(); }, false,
		 false, true},
		{"mouse turn, not smoothed", [] { G_AddViewYaw(1); }, false, true, false},
		{"mouse turn, smoothed", [] { G_AddViewYaw(-1); }, true, false, true},
		{"look key, smoothed", [] { ButtonLookDown.Down = 1; Build(); }, true, false, true},
		{"mouse look, not smoothed", [] { G_AddViewPitch(1); }, false, true, false},
		{"no motion leaves it", [] { G_AddViewYaw(0); G_AddViewPitch(0); }, true, false, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		ResetBuilder();
		smooth_mouse = c.Smooth;
		// Set after ResetBuilder, which clears the flag.
		ViewTurnedByKeys = c.Before;
		c.Act();
		EXPECT_EQ(ViewTurnedByKeys, c.After);
	}
}

TEST_F(TicBuilder, MouseStepsFromTheEventQueueAddUpInOneCommand)
{
	FScopedState state;
	state.OnExit([sensitivity = float(mouse_sensitivity)] { mouse_sensitivity = sensitivity; });
	// With the sensitivity and both axis factors at 1, the steps depend on the event values alone.
	mouse_sensitivity = 1.0f;
	m_yaw = 1.0f;
	m_pitch = 1.0f;
	invertmouse = false;
	// Console and menu are closed so that the motion reaches the view, and free look sends mouse y
	// to the pitch instead of to a forward move.
	ConsoleState = CST_Hidden;
	M_MenuOpen = 0;
	freelook = true;

	for (int i = 0; i < 3; ++i)
	{
		FInputEvent event{};
		event.Kind = IEV_MouseMotion;
		event.X = 3;  // 24 a step, to the right
		event.Y = 2;  // 32 a step, up
		D_QueueInputEvent(&event);
	}
	// Queued events change nothing until they are dispatched, so this has to come before the
	// build.
	D_DispatchEvents();

	// Three events of 24 and 32 a step add up to 72 and 96. The pending view holds them times
	// 65536, while the command carries the steps themselves, with yaw negative for a turn to the
	// right.
	const FUserCmd first = Build();
	EXPECT_EQ(first.YawDelta, -72);
	EXPECT_EQ(first.PitchDelta, 96);
	const FUserCmd second = Build();
	EXPECT_EQ(second.YawDelta, 0);
	EXPECT_EQ(second.PitchDelta, 0);
}

TEST_F(TicBuilder, RequestsTravelAsNetCommandsOfTheTicOnce)
{
	AInventory *const used = new AInventory;
	AInventory *const dropped = new AInventory;
	// Four different bytes make the byte order visible: the stream has to carry 1, 2, 3, 4, high
	// byte first. The second id checks that a value with its top bit set is sent unchanged.
	used->inventoryid = 0x01020304;
	dropped->inventoryid = 0xFFFFFFFE;

	struct FCase
	{
		const char *Name;
		// The items come in as parameters because a lambda kept in a plain function pointer cannot
		// capture the test's local variables.
		void (*Arrange)(AInventory *used, AInventory *dropped);
		std::vector<uint8_t> Bytes;
	};
	// The stream follows the builder's own order: pause, save, use, drop. File name and
	// description each end with a 0 byte, and an item is sent as its four-byte id.
	// UseAllItemsMarker is no real item and becomes a command without an id.
	const FCase cases[] = {
		{"nothing asked", [](AInventory *, AInventory *) {}, {}},
		{"every request, in order",
		 [](AInventory *u, AInventory *d) {
			 PauseRequested = true;
			 SaveRequested = true;
			 SaveFileName = "a.zds";
			 strcpy(SaveDescription, "hub");
			 ItemToUse = u;
			 ItemToDrop = d;
		 },
		 {NCMD_PAUSE, NCMD_SAVEGAME, 'a', '.', 'z', 'd', 's', 0, 'h', 'u', 'b', 0, NCMD_USEITEM, 1, 2, 3, 4,
		  NCMD_DROPITEM, 0xFF, 0xFF, 0xFF, 0xFE}},
		{"use every item", [](AInventory *, AInventory *) { ItemToUse = UseAllItemsMarker; }, {NCMD_USEALLITEMS}},
		{"a full description field ends at its size",
		 [](AInventory *, AInventory *) {
			 SaveRequested = true;
			 SaveFileName = "s";
			 // The field is filled to its last byte and has no terminator, so the builder has to
			 // stop at SaveDescriptionSize and write the closing 0 itself.
			 memset(SaveDescription, 'x', SaveDescriptionSize);
		 },
		 [] {
			 std::vector<uint8_t> bytes = {NCMD_SAVEGAME, 's', 0};
			 bytes.insert(bytes.end(), SaveDescriptionSize, 'x');
			 bytes.push_back(0);
			 return bytes;
		 }()},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		ResetBuilder();
		// ResetBuilder touches neither the description nor the net stream, so both are cleared
		// here, or a row would see those of the one before.
		memset(SaveDescription, 0, SaveDescriptionSize);
		D_ClearLocalNetCmds();
		c.Arrange(used, dropped);

		Build();
		EXPECT_EQ(LocalStream(), c.Bytes);
		EXPECT_FALSE(PauseRequested);
		EXPECT_FALSE(SaveRequested);
		EXPECT_TRUE(SaveFileName.IsEmpty());
		EXPECT_EQ(ItemToUse, nullptr);
		EXPECT_EQ(ItemToDrop, nullptr);

		// The second build adds to the same stream, which is not cleared in between. Unchanged
		// bytes therefore prove that no request is sent twice.
		Build();
		EXPECT_EQ(LocalStream(), c.Bytes);
	}
	memset(SaveDescription, 0, SaveDescriptionSize);
	// Destroy leaves the items pending; the last call finishes them off within this test.
	used->Destroy();
	dropped->Destroy();
	DObject::DestroyPendingObjects();
}

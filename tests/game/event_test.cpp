// The event queue: mouse motion used by the view as it is posted, the ring's
// order and overflow, the order of the responders and the hold during a
// video-mode test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/c_buttons.h"
#include "console/c_console.h"
#include "game/d_event.h"
#include "game/g_game.h"
#include "game/g_playercmds.h"
#include "game/g_ticbuild.h"
#include "tests/support/fakeclock.h"
#include "tests/support/inputevents.h"
#include "tests/support/scopedstate.h"
#include "ui/menus/m_menu.h"

namespace
{
// Each test posts input events with D_QueueInputEvent, drains them with D_DispatchEvents and looks
// at what arrived. Three test responders each add a letter to ResponderLog, and the last also
// copies the event into Dispatched. Mouse motion is checked in PendingViewYaw and PendingViewPitch
// too, since the view may use it up before it is queued. The tests share all these globals, so the
// fixture resets them before each test.
std::vector<FInputEvent> Dispatched;
std::string ResponderLog;
bool ConsoleTakes;
bool MenuTakes;

bool ConsoleResponder(const FInputEvent *)
{
	ResponderLog += 'C';
	return ConsoleTakes;
}

bool MenuResponder(const FInputEvent *)
{
	ResponderLog += 'M';
	return MenuTakes;
}

bool GameResponder(const FInputEvent *event)
{
	ResponderLog += 'G';
	Dispatched.push_back(*event);
	return false;
}

class EventQueue : public ::testing::Test
{
protected:
	FScopedState State;

	void SetUp() override
	{
		State.Hold(EventResponders, FEventResponders{ConsoleResponder, MenuResponder, GameResponder});
		// The title level keeps the view still.
		State.Hold(Game.GameState, GS_Level);
		// The settings go first: a non-zero M_ModeTestState would hold the queue, and the dispatch
		// below would drain nothing. The records are cleared afterwards because draining old
		// events fills them.
		ResetSettings();
		D_DispatchEvents();  // whatever an earlier test left
		Dispatched.clear();
		ResponderLog.clear();
		PendingViewYaw = 0;
		PendingViewPitch = 0;
	}

	void TearDown() override
	{
		ResetSettings();
		D_DispatchEvents();
	}

	static void ResetSettings()
	{
		freelook = false;
		lookstrafe = false;
		invertmouse = false;
		m_pitch = 1.0f;
		m_yaw = 1.0f;
		mouse_sensitivity = 1.0f;
		ButtonMLook.Down = 0;
		ButtonStrafe.Down = 0;
		ConsoleState = CST_Hidden;
		Game.Paused = false;
		M_MenuOpen = 0;
		M_ModeTestState = 0;
		ConsoleTakes = false;
		MenuTakes = false;
	}

	static std::vector<int> DispatchedCodes()
	{
		std::vector<int> codes;
		for (const FInputEvent &event : Dispatched)
			codes.push_back(event.Code);
		return codes;
	}
};
}  // namespace

TEST_F(EventQueue, MouseMotionTurnsAndTiltsTheViewBeforeQueuing)
{
	// One step of the view is 65536 of a full turn of 2^32; x steps right
	// (negative yaw), y steps up.
	constexpr int32_t Step = 65536;
	struct FCase
	{
		const char *Name;
		void (*Arrange)();
		int X, Y;
		// At the default scales of 1, a unit of x gives 8 steps of yaw and a unit of y 16 steps of
		// pitch, so 3 and 2 become -24 and 32. With m_yaw 2.5 and sensitivity 0.5, the yaw is 3 *
		// 8 * 1.25 = 30 steps, again negative.
		int32_t Yaw, Pitch;
		// False when the view used up the whole motion. Otherwise the event arrives with what is
		// left: 3, 2 without freelook becomes 0, 2.
		bool Queued;
		int QueuedX, QueuedY;
	};
	const FCase cases[] = {
		{"plain: x turns, y waits", [] {}, 3, 2, -24 * Step, 0, true, 0, 2},
		{"freelook: fully used, not queued", [] { freelook = true; }, 3, 2, -24 * Step, 32 * Step, false, 0, 0},
		{"+mlook looks like freelook", [] { ButtonMLook.Down = 1; }, 3, 2, -24 * Step, 32 * Step, false, 0, 0},
		{"invertmouse", [] { freelook = true; invertmouse = true; }, 0, 2, 0, -32 * Step, false, 0, 0},
		{"+strafe keeps x", [] { ButtonStrafe.Down = 1; }, 3, 2, 0, 0, true, 3, 2},
		{"lookstrafe keeps x", [] { lookstrafe = true; }, 3, 2, 0, 0, true, 3, 2},
		{"scaled in single precision", [] { m_yaw = 2.5f; mouse_sensitivity = 0.5f; }, 3, 0, -30 * Step, 0, false, 0,
		 0},
		// The yaw wraps around; the pitch stops short of straight down.
		{"huge motion: yaw wraps, pitch saturates",
		 [] { freelook = true; invertmouse = true; m_pitch = 1e30f; m_yaw = 1e30f; }, -5, 5, -Step, -0x78000000,
		 false, 0, 0},
		{"menu open", [] { freelook = true; M_MenuOpen = 1; }, 3, 2, 0, 0, true, 3, 2},
		{"console opening", [] { freelook = true; ConsoleState = CST_Opening; }, 3, 2, 0, 0, true, 3, 2},
		{"console down", [] { freelook = true; ConsoleState = CST_Down; }, 3, 2, 0, 0, true, 3, 2},
		{"console closing leaves it to the view", [] { ConsoleState = CST_Closing; }, 3, 2, -24 * Step, 0, true, 0,
		 2},
		{"paused", [] { freelook = true; Game.Paused = true; }, 3, 2, 0, 0, true, 3, 2},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// Rows change global settings without undoing them, so each must start from the defaults.
		ResetSettings();
		PendingViewYaw = 0;
		PendingViewPitch = 0;
		Dispatched.clear();
		c.Arrange();

		const FInputEvent event = InputMotionEvent(c.X, c.Y);
		D_QueueInputEvent(&event);
		D_DispatchEvents();

		EXPECT_EQ(PendingViewYaw, c.Yaw);
		EXPECT_EQ(PendingViewPitch, c.Pitch);
		ASSERT_EQ(Dispatched.size(), c.Queued ? 1u : 0u);
		if (c.Queued)
		{
			EXPECT_EQ(Dispatched[0].X, c.QueuedX);
			EXPECT_EQ(Dispatched[0].Y, c.QueuedY);
		}
	}
}

TEST_F(EventQueue, AFullRingKeepsTheFirstEventsInOrder)
{
	// Three more than the ring holds: codes 0 to 126 are kept and 127 to 129 dropped, so a full
	// ring refuses new events rather than overwriting old ones.
	for (int i = 0; i < 130; ++i)
	{
		const FInputEvent event = InputKeyEvent(IEV_KeyDown, i);
		D_QueueInputEvent(&event);
	}
	D_DispatchEvents();

	std::vector<int> expected;
	for (int i = 0; i < 127; ++i)
		expected.push_back(i);
	EXPECT_EQ(DispatchedCodes(), expected);

	// Once dispatched, the ring takes events again.
	const FInputEvent event = InputKeyEvent(IEV_KeyDown, 500);
	D_QueueInputEvent(&event);
	D_DispatchEvents();
	EXPECT_EQ(DispatchedCodes().back(), 500);
}

TEST_F(EventQueue, TheFirstResponderThatTakesAnEventEndsItsDispatch)
{
	struct FCase
	{
		bool Console, Menu;
		const char *Log;
	};
	const FCase cases[] = {{true, true, "C"}, {false, true, "CM"}, {false, false, "CMG"}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Log);
		ConsoleTakes = c.Console;
		MenuTakes = c.Menu;
		ResponderLog.clear();
		const FInputEvent event = InputKeyEvent(IEV_KeyDown, 30);
		D_QueueInputEvent(&event);
		D_DispatchEvents();
		EXPECT_EQ(ResponderLog, c.Log);
	}
}

TEST_F(EventQueue, AnEventIsTakenOffTheRingBeforeItIsHandedOn)
{
	// Throwing breaks off the dispatch in the middle of an event. If an event left the ring only
	// after its responder returned, the second dispatch would deliver code 1 again and the list
	// would read 1, 1. Both events are gone by the end, so TearDown's dispatch has nothing to hand
	// to this responder.
	EventResponders.Game = [](const FInputEvent *event) -> bool {
		Dispatched.push_back(*event);
		throw 1;
	};
	const FInputEvent first = InputKeyEvent(IEV_KeyDown, 1);
	const FInputEvent second = InputKeyEvent(IEV_KeyDown, 2);
	D_QueueInputEvent(&first);
	D_QueueInputEvent(&second);

	EXPECT_ANY_THROW(D_DispatchEvents());
	EXPECT_ANY_THROW(D_DispatchEvents());
	EXPECT_EQ(DispatchedCodes(), (std::vector<int>{1, 2}));
}

TEST_F(EventQueue, EventsWaitDuringAVideoModeTest)
{
	FFakeClock clock;
	clock.Set(1000);  // tic 35
	const FInputEvent first = InputKeyEvent(IEV_KeyDown, 1);
	const FInputEvent second = InputKeyEvent(IEV_KeyDown, 2);
	D_QueueInputEvent(&first);

	// States below, equal to and above the clock's tic 35 all hold the queue, so the hold does not
	// depend on comparing the two.
	for (const int state : {1, 36, 35, 20})
	{
		SCOPED_TRACE(state);
		M_ModeTestState = state;
		D_DispatchEvents();
		EXPECT_TRUE(Dispatched.empty());
	}
	// Posted during the hold, this event must wait behind the first one.
	D_QueueInputEvent(&second);

	M_ModeTestState = 0;
	D_DispatchEvents();
	EXPECT_EQ(DispatchedCodes(), (std::vector<int>{1, 2}));
}

// The main loop's iteration: the single-tic path, and recovery from a
// recoverable error, after which the loop goes on.
#include <gtest/gtest.h>

#include <string>

#include "console/c_cvars.h"
#include "console/c_print.h"
#include "game/d_event.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/g_game.h"
#include "platform/i_error.h"
#include "platform/i_system.h"
#include "play/actors/p_player.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"
#include "ui/menus/m_menu.h"
#include "video/v_font.h"
#include "video/v_video.h"

// Drives D_RunLoopIteration without a real screen or clock: a frame buffer that counts its
// presents, or raises an error on request, takes the place of the display, and a replaced
// I_WaitForTicTime answers at once with the next tic. The fixture installs these globals for each
// test and zeroes the tic counters before and after it. One test counts what two iterations did;
// the other lets a frame fail and then runs the loop once more.
EXTERN_CVAR(Int, msg)

namespace
{
int EventsSeen;

bool CountEvent(const FInputEvent *)
{
	++EventsSeen;
	return true;
}

bool TakeNothing(const FInputEvent *) { return false; }

class FCountingFrameBuffer : public DFrameBuffer
{
public:
	FCountingFrameBuffer() : DFrameBuffer(320, 200) {}

	bool FailNextFrame = false;
	int Presented = 0;

	bool LockBuffered(bool) override
	{
		if (FailNextFrame)
		{
			// I_RaiseError does not come back here, so the flag is cleared first; otherwise the
			// iteration after the recovery would fail as well.
			FailNextFrame = false;
			I_RaiseError("The frame went wrong");
		}
		return false;
	}
	void Present() override { ++Presented; }
};

class MainLoop : public ::testing::Test
{
protected:
	FCountingFrameBuffer Screen;
	FFont Font;

	FScopedState State;

	void SetUp() override
	{
		State.Hold(ScreenFrameBuffer, &Screen).Hold(SmallFont, &Font).Hold(ConsoleFont, &Font);
		// The first two responders decline, so that a queued event gets as far as the counting
		// one.
		State.Hold(EventResponders, FEventResponders{TakeNothing, TakeNothing, CountEvent});
		State.Hold(I_WaitForTicTime, [](int tics) { return tics + 1; });
		State.Keep(Game.GameState).Keep(Game.PendingAction).Keep(G_PlayerInGame[0]);
		// Empties the queue of events left by earlier tests before the count starts at zero.
		D_DispatchEvents();
		EventsSeen = 0;
		Game.GameState = GS_TitlePages;
		D_WipedGameState = GS_TitlePages;
		Net.GameTicCount = 0;
		Net.BuildTicCount = 0;
	}

	void TearDown() override
	{
		SingleTicMode = false;
		M_MenuOpen = 0;
		Net.GameTicCount = 0;
		Net.BuildTicCount = 0;
	}
};
}  // namespace

TEST_F(MainLoop, SingleTicModeRunsOneTicPerIteration)
{
	SingleTicMode = true;
	FInputEvent event{};
	event.Kind = IEV_KeyDown;
	D_QueueInputEvent(&event);

	D_RunLoopIteration();
	D_RunLoopIteration();

	EXPECT_EQ(EventsSeen, 1);
	EXPECT_EQ(Net.GameTicCount, 2);
	EXPECT_EQ(Net.BuildTicCount, 2);
	EXPECT_EQ(Screen.Presented, 2);
}

TEST_F(MainLoop, ARecoverableErrorIsPrintedAndRecoveredFromAndTheLoopGoesOn)
{
	FScopedState state;
	state.OnExit([level = int(msg)] { msg = level; });
	msg = PL_WARNING - 1;  // only the levels that always pass get through
	SingleTicMode = true;
	M_MenuOpen = 1;
	Screen.FailNextFrame = true;

	FOutputCapture capture(1);
	D_RunLoopIteration();
	const std::string printed = capture.Finish();

	EXPECT_NE(printed.find("\nThe frame went wrong\n"), std::string::npos) << printed;
	EXPECT_EQ(Game.PendingAction, GA_FullConsole);
	EXPECT_FALSE(SingleTicMode);
	EXPECT_EQ(M_MenuOpen, 0);
	// The error came from LockBuffered, before the frame could be presented.
	EXPECT_EQ(Screen.Presented, 0);

	D_RunLoopIteration();
	EXPECT_EQ(Screen.Presented, 1);
}

// The automap on the generated data's first map, opened by its game action
// in a game tic and drawn by the frame display: the colours each kind of line
// gets full screen, with the cheat and over the view, and the toggle's way
// through overlay, full screen and closed.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "console/c_console.h"
#include "game/d_event.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "platform/i_system.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "tests/support/generatedmap.h"
#include "tests/support/inputevents.h"
#include "tests/ui/menus/automap_support.h"
#include "ui/menus/am_automap.h"
#include "ui/menus/am_draw.h"
#include "ui/statusbar/sbar.h"
#include "video/v_font.h"
#include "video/v_video.h"

EXTERN_CVAR(Color, am_ovyourcolor)
EXTERN_CVAR(Color, am_ovwallcolor)
EXTERN_CVAR(Color, am_ovotherwallscolor)
EXTERN_CVAR(Color, am_ovunseencolor)
EXTERN_CVAR(Color, am_ovtelecolor)
EXTERN_CVAR(Color, am_ovthingcolor)

namespace
{

// The key that shows the whole map.
constexpr int AutomapWholeMapKey = 11;

bool TakeNothing(const FInputEvent *)
{
	return false;
}

// The frame buffer of the frame display: it records and draws no view.
class FAutomapFrameBuffer : public FLineScreen
{
public:
	FAutomapFrameBuffer() : FLineScreen(320, 200) {}
	void RenderPlayerView(FPlayer *) override {}
	bool WipeBegin(int) override { return false; }
};

class AutomapOnGeneratedData : public testing::Test
{
protected:
	void SetUp() override
	{
		State.Hold(ScreenFrameBuffer, &Screen).Hold(SmallFont, &Font).Hold(ConsoleFont, &Font);
		State.Hold(EventResponders, FEventResponders{TakeNothing, TakeNothing, TakeNothing});
		State.Hold(I_WaitForTicTime, [](int tics) { return tics + 1; });
		State.Hold(I_GetTimeTics, [](bool) {
			static int now;
			return ++now;
		});
		State.Keep(Net).Keep(D_WipedGameState).Keep(D_NoWipeFrames).Keep(ST_BarTop).Keep(ST_RedrawCount);
		State.Keep(ViewAreaLeft).Keep(ViewAreaTop).Keep(ViewAreaWidth).Keep(ViewAreaHeight);
		State.Hold(AM_Active, false).Hold(G_ViewShown, true).Hold(Automap, FAutomapState{}).Keep(AutomapColors);
		State.OnExit([cheat = *am_cheat, overlay = *am_overlay] {
			AM_Close();
			am_cheat = cheat;
			am_overlay = overlay;
		});
		am_cheat = 0;
		am_overlay = 0;
		FGeneratedMapOptions options;
		options.PlayStartup = true;
		Map = std::make_unique<FGeneratedMap>("MAP01", options);
		// The player enters at the map's start in the first game tic.
		Net.GameTicCount = 1;
		D_WipedGameState = GS_Level;
		D_NoWipeFrames = 0;
		ST_BarTop = 0;
		ViewAreaLeft = 0;
		ViewAreaTop = 0;
		ViewAreaWidth = 320;
		ViewAreaHeight = 200;
		for (FLine &line : Level.Lines)
			line.Flags |= LF_Mapped;
		AM_PrepareLevel();
	}

	void TearDown() override
	{
		AM_Close();
		Map.reset();
	}

	// The toggle as the game performs it: its action in the next game tic.
	static void Toggle()
	{
		Game.PendingAction = GA_ToggleMap;
		G_RunGameTic();
	}

	void Frame()
	{
		Screen.Forget();
		D_RenderFrame();
	}

	int Clears(uint32_t color) const
	{
		int count = 0;
		for (const FRecordedDraw &draw : Screen.Draws)
			count += draw.Kind == FRecordedDraw::Clear && draw.Color == color ? 1 : 0;
		return count;
	}

	int Lines(EAutomapSlot slot) const { return Screen.LinesIn(AutomapColors[slot].Color); }

	FAutomapFrameBuffer Screen;
	FFont Font;
	FScopedState State;
	std::unique_ptr<FGeneratedMap> Map;
};

TEST_F(AutomapOnGeneratedData, FullScreenShowsEachKindOfLineInItsColour)
{
	Toggle();
	ASSERT_TRUE(AM_Active);
	ASSERT_FALSE(G_ViewShown);
	ASSERT_NE(G_Players[0].body, nullptr);

	Frame();
	EXPECT_EQ(Clears(AutomapColors[AMS_Background].Color), 1);
	EXPECT_GT(Lines(AMS_Wall), 0);
	EXPECT_GT(Lines(AMS_FloorChange), 0) << "the lift and the window";
	EXPECT_GT(Lines(AMS_CeilingChange), 0) << "the door";
	EXPECT_EQ(Lines(AMS_YourArrow), 7);
	EXPECT_EQ(Lines(AMS_TwoSided), 0);
	ASSERT_EQ(Screen.Pixels.size(), 1u);
	EXPECT_EQ(Screen.Pixels[0].X1, 160);
	EXPECT_EQ(Screen.Pixels[0].Y1, 100);
	EXPECT_EQ(Screen.Pixels[0].Color, AutomapColors[AMS_Crosshair].Color);

	// The niche lies just above the start's view: the whole map shows it.
	am_cheat = 1;
	const FInputEvent wholeMap = InputKeyEvent(IEV_KeyDown, AutomapWholeMapKey);
	ASSERT_TRUE(AM_HandleKey(&wholeMap));
	Frame();
	EXPECT_GT(Lines(AMS_TwoSided), 0) << "the niche's opening";
	EXPECT_EQ(Lines(AMS_YourArrow), 16);
}

TEST_F(AutomapOnGeneratedData, TheOverlayClearsNothingAndDrawsInTheOverlayColours)
{
	am_overlay = AMO_ThenFullScreen;
	const int states[] = {1, 2, 0};  // overlay, full screen, closed
	for (const int expected : states)
	{
		ST_RedrawCount = 0;
		Toggle();
		EXPECT_EQ(!AM_Active ? 0 : G_ViewShown ? 1 : 2, expected);
		EXPECT_NE(ST_RedrawCount, 0);
		if (expected != 1)
			continue;
		Frame();
		EXPECT_EQ(Clears(AutomapColors[AMS_Background].Color), 0);
		for (const FRecordedDraw &draw : Screen.Draws)
		{
			EXPECT_NE(draw.Kind, FRecordedDraw::Clear);
		}
		EXPECT_TRUE(Screen.Pixels.empty());
		ASSERT_FALSE(Screen.Lines.empty());
		const std::set<uint32_t> overlay = {
			0xFF000000u | am_ovyourcolor.GetColor(),       0xFF000000u | am_ovwallcolor.GetColor(),
			0xFF000000u | am_ovotherwallscolor.GetColor(), 0xFF000000u | am_ovunseencolor.GetColor(),
			0xFF000000u | am_ovtelecolor.GetColor(),       0xFF000000u | am_ovthingcolor.GetColor(),
		};
		for (const FLineScreen::FDrawn &line : Screen.Lines)
		{
			EXPECT_EQ(overlay.count(line.Color), 1u) << std::hex << line.Color;
		}
	}
}

}  // namespace

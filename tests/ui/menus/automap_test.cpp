// The automap's state: its arithmetic, the level set-up's bounds and scales,
// the window's follow, pan and zoom steps, the keys, the toggle through
// overlay and full screen, and the marks' savegame form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/c_cheatguard.h"
#include "console/c_dispatch.h"
#include "core/m_error.h"
#include "core/m_print.h"
#include "game/g_gamestate.h"
#include "maps/p_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "core/w_wad.h"
#include "tests/core/archive_support.h"
#include "tests/support/inputevents.h"
#include "tests/support/picturewriter.h"
#include "tests/support/recordingcanvas.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/testtexture.h"
#include "tests/support/wadwriter.h"
#include "ui/menus/am_automap.h"
#include "video/v_picture.h"
#include "video/v_texture.h"
#include "ui/statusbar/sbar.h"

namespace
{

std::string Printed;

int RecordPrint(int, const char *text)
{
	Printed += text;
	return int(strlen(text));
}

class FPagedScreen : public FRecordingScreen
{
public:
	using FRecordingScreen::FRecordingScreen;
	int NumPages() override { return 3; }
};

template <typename TCVar>
void HoldCVar(FScopedState &state, TCVar &cvar, decltype(*cvar) value)
{
	const auto saved = *cvar;
	state.OnExit([&cvar, saved] { cvar.SetValueImmediate(UCVarValue::FromInt(saved), CVAR_Int); });
	cvar.SetValueImmediate(UCVarValue::FromInt(value), CVAR_Int);
}

class AutomapTest : public testing::Test
{
protected:
	void SetUp() override
	{
		State.Hold(Game, FGameState{}).Hold(Level).Keep(G_Players).Keep(G_PlayerInGame)
			.Keep(ScreenFrameBuffer).Keep(ST_BarTop).Keep(ST_RedrawCount).Keep(ViewBorderRefreshCount)
			.Hold(AM_Active, false).Hold(G_ViewShown, true).Hold(Automap, FAutomapState{});
		State.OnExit([] { AM_Close(); });
		const FPrintSink savedSink = C_CurrentPrintSink();
		State.OnExit([savedSink] { C_SetPrintSink(savedSink); });
		FPrintSink sink;
		sink.Print = RecordPrint;
		C_SetPrintSink(sink);
		Printed.clear();
		HoldCVar(State, am_rotate, 0);
		HoldCVar(State, am_overlay, 0);
		HoldCVar(State, am_cheat, 0);
		Game.GameState = GS_Level;
		Screen = std::make_unique<FPagedScreen>(320, 200);
		ScreenFrameBuffer = Screen.get();
		ST_BarTop = 168;
		for (uint8_t &inGame : G_PlayerInGame)
			inGame = 0;
		G_PlayerInGame[0] = 1;
		G_Players[0].viewTarget = &Camera;
		Camera.X = 0;
		Camera.Y = 0;
		Camera.Angle = ANGLE_90;
	}

	// A level whose vertices are these map points.
	void UseVertices(const std::vector<FVertex> &points)
	{
		Level.Vertices = TLevelArray<FVertex>(points.size());
		for (size_t i = 0; i < points.size(); ++i)
			Level.Vertices[i] = {points[i].X << 16, points[i].Y << 16};
		AM_PrepareLevel();
	}

	void Open()
	{
		UseVertices({{-1024, -512}, {1024, 512}});
		AM_OpenOrClose();
		ASSERT_TRUE(AM_Active);
	}

	static bool Press(int code, int character = 0)
	{
		FInputEvent event = InputKeyEvent(IEV_KeyDown, code);
		event.Character = int16_t(character);
		return AM_HandleKey(&event);
	}

	static bool Release(int code)
	{
		const FInputEvent event = InputKeyEvent(IEV_KeyUp, code);
		return AM_HandleKey(&event);
	}

	// The state puts the screen and the camera out of use before they go.
	std::unique_ptr<FPagedScreen> Screen;
	AActor Camera;
	FScopedState State;
};

TEST(AutomapArithmeticTest, MultipliesAndDividesIn2012WithSaturation)
{
	struct FCase
	{
		int32_t A, B, Product, Quotient;
	};
	const FCase cases[] = {
		{8192, 2048, 4096, 16384},
		{-8192, 2048, -4096, -16384},
		{8192, -2048, -4096, -16384},
		{-8192, -2048, 4096, 16384},
		{4096, 0, 0, INT32_MAX},
		{-4096, 0, 0, INT32_MIN},
		{0, 0, 0, INT32_MAX},
		// |a| >> 19 against |b| on 64-bit magnitudes: -2^31 does not overflow.
		{INT32_MIN, 4096, INT32_MIN, INT32_MIN},
		{INT32_MIN, -4096, int32_t(int64_t(INT32_MIN) * -4096 >> 12), INT32_MAX},
		{INT32_MIN, INT32_MIN, int32_t(int64_t(INT32_MIN) * INT32_MIN >> 12), 4096},
		{1 << 19, 2, 256, int32_t((int64_t(1) << 31) / 2)},
		{1 << 20, 2, 512, INT32_MAX},
		// The product shifts as a signed value: -1 stays -1.
		{-1, 1, -1, -4096},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.A << ", " << c.B);
		EXPECT_EQ(AM_Mul(c.A, c.B), c.Product);
		EXPECT_EQ(AM_Div(c.A, c.B), c.Quotient);
	}
}

TEST_F(AutomapTest, LevelSetUpFindsBoundsAndScales)
{
	struct FCase
	{
		const char *Name;
		std::vector<FVertex> Points;
		int BarTop;
		int32_t MinX, MaxX, MinY, MaxY;
		int32_t MinScale, MaxScale, Scale;
	};
	const int32_t maxScale = AM_Div(200 << 12, 32 * AutomapUnit);
	const FCase cases[] = {
		{"wide", {{0, 0}, {2048, 256}}, 168, 0, 2048 * 4096, 0, 256 * 4096, AM_Div(320 << 12, 2048 * 4096),
			maxScale, AM_Div(AM_Div(320 << 12, 2048 * 4096), 2867)},
		{"tall", {{0, 0}, {256, 2048}}, 168, 0, 256 * 4096, 0, 2048 * 4096, AM_Div(168 << 12, 2048 * 4096),
			maxScale, AM_Div(AM_Div(168 << 12, 2048 * 4096), 2867)},
		// No status bar yet: the full screen height is the bar top.
		{"no bar", {{0, 0}, {256, 2048}}, 0, 0, 256 * 4096, 0, 2048 * 4096, AM_Div(200 << 12, 2048 * 4096),
			maxScale, AM_Div(AM_Div(200 << 12, 2048 * 4096), 2867)},
		// The first vertex has the largest x.
		{"far right first", {{900, 5}, {-100, -5}, {0, 0}}, 168, -100 * 4096, 900 * 4096, -5 * 4096, 5 * 4096,
			AM_Div(320 << 12, 1000 * 4096), maxScale, AM_Div(AM_Div(320 << 12, 1000 * 4096), 2867)},
		// One point: both extents 0 saturate; the start scale would pass the
		// largest, so the smallest is used.
		{"one point", {{64, 64}}, 168, 64 * 4096, 64 * 4096, 64 * 4096, 64 * 4096, INT32_MAX, maxScale,
			INT32_MAX},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		ST_BarTop = c.BarTop;
		Automap.Marks[3] = {5, 5};
		Automap.NextMark = 4;
		UseVertices(c.Points);
		EXPECT_EQ(Automap.MinX, c.MinX);
		EXPECT_EQ(Automap.MaxX, c.MaxX);
		EXPECT_EQ(Automap.MinY, c.MinY);
		EXPECT_EQ(Automap.MaxY, c.MaxY);
		EXPECT_EQ(Automap.MinScale, c.MinScale);
		EXPECT_EQ(Automap.MaxScale, c.MaxScale);
		EXPECT_EQ(Automap.Scale, c.Scale);
		EXPECT_EQ(Automap.InverseScale, AM_Div(AutomapUnit, c.Scale));
		EXPECT_EQ(Automap.Marks[3].X, AutomapEmptyMark);
		EXPECT_EQ(Automap.NextMark, 0);
	}
}

TEST_F(AutomapTest, OpeningSetsTheWindowAroundTheCameraOrTheMapMiddle)
{
	UseVertices({{-1024, -512}, {1024, 512}});
	Camera.X = 100 << 16;
	Camera.Y = -40 << 16;
	AM_OpenOrClose();
	ASSERT_TRUE(AM_Active);
	EXPECT_FALSE(G_ViewShown);
	EXPECT_EQ(Automap.Window.W, 320 * Automap.InverseScale);
	EXPECT_EQ(Automap.Window.H, 200 * Automap.InverseScale);
	fixed_t x, y;
	AM_GetWindowCentre(x, y);
	EXPECT_EQ(x, 100 << 16);
	EXPECT_EQ(y, -40 << 16);
	EXPECT_EQ(Automap.Window.Right, Automap.Window.X + Automap.Window.W);
	EXPECT_EQ(Automap.FrameW, 320);
	EXPECT_EQ(ST_RedrawCount, 3);
	AM_OpenOrClose();
	EXPECT_FALSE(AM_Active);
	EXPECT_EQ(ViewBorderRefreshCount, 3);

	// Nobody in the game: the window looks at the middle and following does
	// nothing.
	G_PlayerInGame[0] = 0;
	UseVertices({{0, 0}, {1000, 600}});
	AM_OpenOrClose();
	ASSERT_TRUE(AM_Active);
	AM_GetWindowCentre(x, y);
	EXPECT_EQ(x, 500 << 16);
	EXPECT_EQ(y, 300 << 16);
	AM_Tick();
	AM_GetWindowCentre(x, y);
	EXPECT_EQ(x, 500 << 16);

	// A map without vertices leaves the automap closed.
	AM_Close();
	Level.Vertices = TLevelArray<FVertex>();
	AM_OpenOrClose();
	EXPECT_FALSE(AM_Active);
}

TEST_F(AutomapTest, ZoomStopsExactlyAtEachLimit)
{
	Open();
	for (const bool in : {true, false})
	{
		SCOPED_TRACE(in ? "in" : "out");
		EXPECT_TRUE(Press(in ? 13 : 12));
		for (int tic = 0; tic < 2000; ++tic)
			AM_Tick();
		const int32_t limit = in ? Automap.MaxScale : Automap.MinScale;
		EXPECT_EQ(Automap.Scale, limit);
		EXPECT_EQ(Automap.InverseScale, AM_Div(AutomapUnit, limit));
		EXPECT_FALSE(Release(in ? 78 : 74));
		EXPECT_EQ(Automap.ZoomScale, AutomapUnit);
		EXPECT_EQ(Automap.ZoomInverse, AutomapUnit);
	}
}

TEST_F(AutomapTest, PanningIsClampedToTheMapWithAndWithoutRotation)
{
	for (const int rotate : {0, 1})
	{
		SCOPED_TRACE(rotate);
		am_rotate = rotate;
		Open();
		EXPECT_TRUE(Press(11));  // whole map, so the window spans little
		Automap.Follow = false;
		for (const int key : {205, 200})
		{
			EXPECT_TRUE(Press(key));
			for (int tic = 0; tic < 5000; ++tic)
				AM_Tick();
			EXPECT_FALSE(Release(key));
		}
		// Rotated by 0 (the camera faces north) the limits are the bounds.
		const FAutomapWindow &window = Automap.Window;
		EXPECT_EQ(window.X + window.W / 2, Automap.MaxX);
		EXPECT_EQ(window.Y + window.H / 2, Automap.MaxY);
		AM_Close();
	}

}

// While the map turns, the limits are the box around the bounds' corners
// turned about the window centre: with the camera facing east the map turns
// by 90 degrees, so a centre 700 units up may stay there but must move right
// until the turned bounds hold it.
TEST_F(AutomapTest, PanningLimitsTurnWithTheMap)
{
	struct FCase
	{
		const char *Name;
		int Rotate;
		angle_t CameraAngle;
		double X, Y;  // the window centre after one tic, map units
	};
	const FCase cases[] = {
		{"not turning", 0, 0, 0, 512},
		{"turning by 0", 1, ANGLE_90, 0, 512},
		{"turning by 90 degrees", 1, 0, 188, 700},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		am_rotate = c.Rotate;
		Camera.Angle = c.CameraAngle;
		Open();
		Automap.Follow = false;
		FAutomapWindow &window = Automap.Window;
		window.X = 0 - window.W / 2;
		window.Y = 700 * AutomapUnit - window.H / 2;
		AM_Tick();
		EXPECT_NEAR(double(int64_t(window.X) + window.W / 2) / AutomapUnit, c.X, 0.01);
		EXPECT_NEAR(double(int64_t(window.Y) + window.H / 2) / AutomapUnit, c.Y, 0.01);
		AM_Close();
	}
}

// The page is made from the lump on opening and freed on closing; the digits
// are looked up again at each opening, so data loaded in between counts.
TEST_F(AutomapTest, OpeningLoadsThePageAndLooksTheDigitsUp)
{
	FTempDir dir;
	State.OnExit([] {
		AM_Close();
		V_ClearTextureRegistry();
		Wads.Clear();
	});
	const auto load = [&dir](bool digits) {
		FWadWriter wad;
		wad.Lump("AUTOPAGE", BuildPictureLump(FPictureImage(64, 32, 5)));
		for (int i = 0; digits && i < AutomapMarkCount; ++i)
			wad.Lump("AMMNUM" + std::to_string(i), BuildPictureLump(FPictureImage(4, 6, 7)));
		AM_Close();
		V_ClearTextureRegistry();
		Wads.Clear();
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, dir.Write(digits ? "digits.wad" : "page.wad", wad.Build()).c_str());
		W_InitMultipleFiles(&list);
	};
	load(false);
	Open();
	ASSERT_NE(Automap.Page, nullptr);
	EXPECT_EQ(Automap.Page->Width, 64);
	EXPECT_EQ(Automap.Page->Height, 32);
	EXPECT_EQ(Automap.Page->UseType, USE_AutoPage);
	EXPECT_EQ(Automap.MarkDigits[0], -1);
	EXPECT_FALSE(Press(50, 'm'));
	AM_Close();
	EXPECT_EQ(Automap.Page, nullptr);

	load(true);
	Open();
	for (int i = 0; i < AutomapMarkCount; ++i)
	{
		const FTexture *digit = R_GetTexture(Automap.MarkDigits[i]);
		ASSERT_NE(digit, nullptr) << i;
		EXPECT_EQ(std::string(digit->Name), "AMMNUM" + std::to_string(i));
	}
	EXPECT_TRUE(Press(50, 'm'));
	EXPECT_NE(Automap.Page, nullptr);
}

TEST_F(AutomapTest, FollowMovesTheWindowAndWrapsTheBackgroundScroll)
{
	Open();
	FTestTexture page(64, 32);
	Automap.Page = &page;
	Camera.X = 300 << 16;
	Camera.Y = 100 << 16;
	AM_Tick();
	fixed_t x, y;
	AM_GetWindowCentre(x, y);
	EXPECT_EQ(x, 300 << 16);
	EXPECT_EQ(y, 100 << 16);
	EXPECT_LE(Automap.ScrollX, 0);
	EXPECT_GT(Automap.ScrollX, -64 * 4096);
	EXPECT_LE(Automap.ScrollY, 0);
	EXPECT_GT(Automap.ScrollY, -32 * 4096);
	// A huge step costs one remainder, not many page steps.
	Camera.X = INT32_MIN;
	AM_Tick();
	EXPECT_GT(Automap.ScrollX, -64 * 4096);
	EXPECT_LE(Automap.ScrollX, 0);
	Automap.Page = nullptr;
}

TEST_F(AutomapTest, WholeMapToggleBeforeAnyDrawRestoresTheWindow)
{
	Open();
	const FAutomapWindow before = Automap.Window;
	const int32_t scale = Automap.Scale;
	EXPECT_TRUE(Press(11));
	EXPECT_EQ(Automap.Scale, Automap.MinScale);
	EXPECT_TRUE(Press(11));
	EXPECT_EQ(Automap.Window.W, before.W);
	EXPECT_EQ(Automap.Window.X, before.X);
	// The frame starts as the whole screen, so the scale comes back.
	EXPECT_NEAR(Automap.Scale, scale, 1);
}

TEST_F(AutomapTest, KeysChangeStateAndPrintTheirTexts)
{
	struct FStep
	{
		bool Down;
		int Code, Character;
		bool Taken;
	};
	struct FCase
	{
		const char *Name;
		bool Digits;
		std::vector<FStep> Steps;
		const char *Printed;
	};
	const FCase cases[] = {
		{"zoom release with the other held", true, {{true, 12, 0, true}, {true, 13, 0, true}, {false, 12, 0, false}}, ""},
		{"arrows while following", true, {{true, 200, 0, false}, {true, 203, 0, false}}, ""},
		{"arrows not following", true, {{true, 'f', 'f', true}, {true, 200, 0, true}, {true, 203, 0, true}},
			"AMSTR_FOLLOWOFF\n"},
		{"grid", true, {{true, 34, 'g', true}, {true, 34, 'g', true}}, "AMSTR_GRIDON\nAMSTR_GRIDOFF\n"},
		{"clear", true, {{true, 46, 'c', true}}, "AMSTR_MARKSCLEARED\n"},
		{"clear without digits", false, {{true, 46, 'c', false}}, ""},
		{"mark without digits", false, {{true, 50, 'm', false}}, ""},
		{"other key", true, {{true, 30, 'a', false}}, ""},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		Open();
		Automap.MarkDigits[0] = c.Digits ? 1 : -1;
		Automap.Marks[2] = {9, 9};
		Printed.clear();
		for (const FStep &step : c.Steps)
			EXPECT_EQ(step.Down ? Press(step.Code, step.Character) : Release(step.Code), step.Taken);
		EXPECT_EQ(Printed, c.Printed);
		AM_Close();
		Automap.Follow = true;
		Automap.Grid = false;
	}
}

TEST_F(AutomapTest, KeyStepsAndTheirEffects)
{
	Open();
	// The zoom release returns both multipliers even with the other held.
	Press(12);
	Press(13);
	Release(12);
	EXPECT_EQ(Automap.ZoomScale, AutomapUnit);
	EXPECT_EQ(Automap.ZoomInverse, AutomapUnit);

	// 'f' with an arrow held: the held step switches following off again.
	Press('f', 'f');
	ASSERT_FALSE(Automap.Follow);
	EXPECT_TRUE(Press(205));
	EXPECT_EQ(Automap.PanX, 4 * Automap.InverseScale);
	Press('f', 'f');
	EXPECT_TRUE(Automap.Follow);
	AM_Tick();
	EXPECT_FALSE(Automap.Follow);
	EXPECT_EQ(Automap.LastX, AutomapNoFollowPosition);
	Release(205);
	EXPECT_EQ(Automap.PanX, 0);

	// Key-up is handled while closed; key-down is not taken.
	AM_Close();
	Automap.ZoomScale = AutomapZoomGrow;
	EXPECT_FALSE(Release(13));
	EXPECT_EQ(Automap.ZoomScale, AutomapUnit);
	EXPECT_FALSE(Press(12));
	EXPECT_EQ(Automap.ZoomScale, AutomapUnit);
}

TEST_F(AutomapTest, ElevenMarksRewriteTheFirstSlot)
{
	Open();
	Automap.MarkDigits[0] = 1;
	for (int i = 0; i < 11; ++i)
	{
		Automap.Window.X = i * 100;
		EXPECT_TRUE(Press(50, 'm'));
	}
	EXPECT_NE(Printed.find("AMSTR_MARKEDSPOT 9\nAMSTR_MARKEDSPOT 0\nAMSTR_MARKEDSPOT 1\n"), std::string::npos);
	EXPECT_EQ(Automap.Marks[0].X, 1000 + Automap.Window.W / 2);
	EXPECT_EQ(Automap.Marks[9].X, 900 + Automap.Window.W / 2);
	EXPECT_EQ(Automap.NextMark, 1);
}

TEST_F(AutomapTest, TogglesGoThroughOverlayAndFullScreen)
{
	UseVertices({{-1024, -512}, {1024, 512}});
	struct FCase
	{
		int Overlay;
		std::vector<int> States;  // 0 closed, 1 overlay, 2 full screen
	};
	const FCase cases[] = {
		{0, {2, 0, 2}},
		{1, {1, 2, 0}},
		{2, {1, 0, 1}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Overlay);
		am_overlay = c.Overlay;
		for (const int expected : c.States)
		{
			ST_RedrawCount = 0;
			AM_OpenOrClose();
			const int state = !AM_Active ? 0 : G_ViewShown ? 1 : 2;
			EXPECT_EQ(state, expected);
			EXPECT_EQ(ST_RedrawCount, 3);
		}
		AM_Close();
	}
	// The command asks for the game action, which the next game tic performs.
	C_RunCommand("togglemap", 0);
	EXPECT_EQ(Game.PendingAction, GA_ToggleMap);
	EXPECT_FALSE(AM_Active);

	// Nothing outside a level.
	Game.GameState = GS_Intermission;
	AM_OpenOrClose();
	EXPECT_FALSE(AM_Active);
}

TEST_F(AutomapTest, CheatIsRefusedAndReadAsZeroInANetworkGameWithoutCheats)
{
	const bool savedCheats = sv_cheats;
	State.OnExit([savedCheats] { sv_cheats.SetValueImmediate(UCVarValue::FromInt(savedCheats), CVAR_Bool); });
	sv_cheats.SetValueImmediate(UCVarValue::FromInt(0), CVAR_Bool);
	am_cheat = 2;
	EXPECT_EQ(AM_CheatLevel(), 2);
	Game.NetworkGame = true;
	EXPECT_EQ(AM_CheatLevel(), AMC_None);
	// The callbacks run once the start-up has turned them on.
	if (!C_AreCVarCallbacksEnabled())
		C_EnableCVarCallbacks();
	am_cheat = 1;
	EXPECT_EQ(*am_cheat, 0);
	sv_cheats.SetValueImmediate(UCVarValue::FromInt(1), CVAR_Bool);
	am_cheat = 1;
	EXPECT_EQ(*am_cheat, 1);
	EXPECT_EQ(AM_CheatLevel(), 1);
}

TEST_F(AutomapTest, MarksRoundTripAndABadIndexIsRefused)
{
	for (int i = 0; i < AutomapMarkCount; ++i)
		Automap.Marks[i] = {i * 1000 - 3, INT32_MIN + i};
	Automap.Marks[4] = FAutomapMark{};
	Automap.NextMark = 7;
	FArchiveWriter writer;
	AM_SerializeMarks(*writer);
	const FBytes bytes = writer.Bytes();
	ASSERT_EQ(bytes.size(), size_t(AutomapMarkWords * 4));
	EXPECT_EQ(bytes[3], 7);  // big-endian
	const FAutomapState saved = Automap;
	Automap = FAutomapState{};
	{
		FArchiveReader reader(bytes);
		AM_SerializeMarks(*reader);
	}
	EXPECT_EQ(Automap.NextMark, 7);
	for (int i = 0; i < AutomapMarkCount; ++i)
	{
		EXPECT_EQ(Automap.Marks[i].X, saved.Marks[i].X);
		EXPECT_EQ(Automap.Marks[i].Y, saved.Marks[i].Y);
	}

	for (const uint8_t bad : {uint8_t(10), uint8_t(0xFF)})
	{
		FBytes broken = bytes;
		broken[0] = broken[1] = broken[2] = bad == 0xFF ? 0xFF : 0;
		broken[3] = bad;
		FArchiveReader reader(broken);
		try
		{
			AM_SerializeMarks(*reader);
			ADD_FAILURE() << "no error";
		}
		catch (const CRecoverableError &error)
		{
			EXPECT_NE(std::string(error.GetMessage()).find("Savegame"), std::string::npos);
		}
		EXPECT_EQ(Automap.NextMark, 7);
	}
}

}  // namespace

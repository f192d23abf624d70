// The automap drawing: the colour sets, the clipping of lines to the frame
// (with lines long enough to overflow 32-bit products) and the colour each
// kind of map line gets.
#include "ui/menus/am_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "console/c_cheatguard.h"
#include "game/d_gameprofile.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_keys.h"
#include "render/r_main.h"
#include "tests/support/recordingcanvas.h"
#include "tests/support/scopedstate.h"
#include "tests/ui/menus/automap_support.h"
#include "ui/menus/am_automap.h"

// Checks the automap's drawing functions on hand-made lines, without loading a map. The tests
// first hold the shared automap and game state through HoldDrawing, then set the view, the console
// variables and a line, and compare what comes back with tables of cases. MakeLine builds the
// lines whose colour is asked for; the last test instead fills the global level and reads what
// AM_DrawMap left on a recording screen. Since the variables are global, a test that changes them
// must call HoldDrawing before it does.
EXTERN_CVAR(Color, am_backcolor)
EXTERN_CVAR(Color, am_ovwallcolor)
EXTERN_CVAR(Color, am_wallcolor)

namespace
{

constexpr int32_t Unit = AutomapUnit;

// Puts the colour slots and the drawing's variables back after a test.
void HoldDrawing(FScopedState &state)
{
	state.Hold(Automap, FAutomapState{}).Hold(Game, FGameState{});
	// The captures copy the values as they are now, so this has to run before a test assigns any
	// of them.
	state.OnExit([colors = std::to_array(AutomapColors), cheat = *am_cheat, custom = *am_usecustomcolors,
	              secrets = *am_map_secrets, back = *am_backcolor, cheats = *sv_cheats] {
		std::copy(colors.begin(), colors.end(), AutomapColors);
		am_cheat = cheat;
		am_usecustomcolors = custom;
		am_map_secrets = secrets;
		am_backcolor = back;
		sv_cheats = cheats;
	});
}

// A window at the map origin showing scale (20.12 pixels per unit) on a
// 320 x 200 frame.
void SetView(int32_t scale)
{
	Automap.Scale = scale;
	Automap.FrameW = 320;
	Automap.FrameH = 200;
	FAutomapWindow &window = Automap.Window;
	window.X = 0;
	window.Y = 0;
	// The product needs 64 bits: 320 * 4096 * 4096 is about 5.4 thousand million. At scale 4096
	// the width is 320 units; at 30720, which is 7.5 pixels per unit, it is 174762, or about 42.7
	// units.
	window.W = int32_t(int64_t(320) * Unit * Unit / scale);
	window.H = int32_t(int64_t(200) * Unit * Unit / scale);
	window.Right = window.W;
	window.Top = window.H;
}

// Each case gives a line in map units and the frame pixels it should end at. In the case across
// two corners the line meets the lower border at x = 5.45 and the upper one at 314.55, expected as
// pixels 5 and 315. A lower border crossing is row 200 by the formula but 199 on the frame, the
// last row there is. In the long line, 10 units up are 75 pixels, so the row is 200 - 75 = 125.
TEST(AutomapDrawTest, ClipsLinesToTheFrame)
{
	FScopedState state;
	HoldDrawing(state);
	struct FCase
	{
		const char *What;
		int32_t Scale;
		FAutomapLine Line;  // map units
		bool Drawn;
		FFrameLine Expected;
	};
	// One pixel per unit: frame x = x, frame y = 200 - y.
	const FCase cases[] = {
		{"inside", Unit, {10, 10, 100, 50}, true, {10, 190, 100, 150}},
		{"through the left border", Unit, {-10, 100, 10, 100}, true, {0, 100, 10, 100}},
		{"through the top border", Unit, {50, 190, 50, 210}, true, {50, 10, 50, 0}},
		{"through the bottom border", Unit, {50, 10, 50, -10}, true, {50, 190, 50, 199}},
		{"through the right border", Unit, {310, 100, 330, 100}, true, {310, 100, 319, 100}},
		{"across two corners", Unit, {-10, -10, 330, 210}, true, {5, 199, 315, 0}},
		{"outside the window", Unit, {-100, -100, -50, -50}, false, {}},
		{"outside beyond one border", Unit, {-100, 10, -50, 500}, false, {}},
		// 7.5 pixels per unit: 32-bit products of these ends would overflow.
		{"long line at the largest scale", 30720, {-4000, 10, 4000, 10}, true, {0, 125, 319, 125}},
		{"long line far off at the largest scale", 30720, {-4000, 4000, 4000, 4001}, false, {}},
	};
	for (const FCase &c : cases) {
		SCOPED_TRACE(c.What);
		SetView(c.Scale);
		const FAutomapLine line{c.Line.X1 * Unit, c.Line.Y1 * Unit, c.Line.X2 * Unit, c.Line.Y2 * Unit};
		FFrameLine out{};
		ASSERT_EQ(AM_ClipToFrame(line, out), c.Drawn);
		// A line outside has no expected ends, so nothing of out is compared for it.
		if (!c.Drawn)
			continue;
		EXPECT_EQ(out.X1, c.Expected.X1);
		EXPECT_EQ(out.Y1, c.Expected.Y1);
		EXPECT_EQ(out.X2, c.Expected.X2);
		EXPECT_EQ(out.Y2, c.Expected.Y2);
	}
}

// Runs AM_SetupColors for the custom, overlay and default sets in turn. The order matters: the
// overlay checks rely on the background left by the custom set before them, and the last check on
// a colour left by the overlay.
TEST(AutomapDrawTest, ColourSetsFillTheirSlots)
{
	FScopedState state;
	HoldDrawing(state);
	am_backcolor = 0x6C5440;
	am_wallcolor = 0x2C1808;
	am_usecustomcolors = true;
	AM_SetupColors(false);
	// The variables hold only red, green and blue; the slots are expected to be opaque, hence the
	// FF on top.
	EXPECT_EQ(AutomapColors[AMS_Background].Color, 0xFF6C5440u);
	EXPECT_EQ(AutomapColors[AMS_Wall].Color, 0xFF2C1808u);
	// Each component moves 16 away from the background, up when below 16.
	EXPECT_EQ(AutomapColors[AMS_AlmostBackground].Color, 0xFF5C4430u);
	am_backcolor = 0x050A20;
	AM_SetupColors(false);
	// 05 and 0A are below 16 and go up to 15 and 1A, while 20 goes down to 10.
	EXPECT_EQ(AutomapColors[AMS_AlmostBackground].Color, 0xFF151A10u);

	// The overlay set replaces the walls but leaves the background and the
	// grid as the last full-screen draw put them.
	AM_SetupColors(true);
	// The test does not set am_ovwallcolor, so the expected colour is read from the variable
	// instead of being written out.
	EXPECT_EQ(AutomapColors[AMS_Wall].Color, 0xFF000000u | am_ovwallcolor.GetColor());
	EXPECT_EQ(AutomapColors[AMS_SecretSector].Color, 0xFF000000u | am_ovwallcolor.GetColor());
	EXPECT_EQ(AutomapColors[AMS_Background].Color, 0xFF050A20u);

	am_usecustomcolors = false;
	AM_SetupColors(false);
	// With custom colours off the wall colour set above must no longer show.
	EXPECT_EQ(AutomapColors[AMS_Wall].Color, 0xFFFC0000u);
	EXPECT_EQ(AutomapColors[AMS_Background].Color, 0xFF000000u);
	EXPECT_EQ(AutomapColors[AMS_FloorChange].Color, 0xFFBC7848u);
	// The default set has no teleporter colours: the overlay's stay.
	EXPECT_EQ(AutomapColors[AMS_IntraTeleport].Color, 0xFFFFFF00u);
}

// Two sectors that differ in what a case asks, and the line between them.
struct FLineFixture
{
	FSector Front{};
	FSector Back{};
	FLine Line{};
};

// Says which plane of the back sector differs from the front one. OneSided changes no plane; the
// test itself then leaves the back sector off the line.
enum EShape
{
	OneSided,
	SameHeights,
	FloorStep,
	CeilingStep,
};

// The line's sector pointers stay null here: the fixture is returned by value, and pointers to its
// own sectors could be left pointing into the local one. The caller sets them on its own copy.
FLineFixture MakeLine(EShape shape, uint32_t flags, int special, std::array<int32_t, 5> args = {})
{
	FLineFixture f;
	f.Front.FloorPlane = {0, 0, FRACUNIT, 0, FRACUNIT};
	f.Front.CeilingPlane = {0, 0, -FRACUNIT, 128 * FRACUNIT, -FRACUNIT};
	// Starting from equal sectors, each shape changes just one plane, so no second height rule can
	// apply by accident.
	f.Back = f.Front;
	if (shape == FloorStep)
		f.Back.FloorPlane.D = -16 * FRACUNIT;
	if (shape == CeilingStep)
		f.Back.CeilingPlane.D = 96 * FRACUNIT;
	f.Line.Flags = flags;
	f.Line.Special = uint8_t(special);
	std::copy(args.begin(), args.end(), f.Line.Args);
	return f;
}

// Several cases satisfy two rules at once to fix which one wins. The exit line also has a floor
// step, yet takes the teleport colour; the door with lock 7 also has a ceiling step, yet shows as
// locked, while the same door with lock 0 falls through to the ceiling colour.
TEST(AutomapDrawTest, LinesTakeTheFirstColourRuleThatApplies)
{
	FScopedState state;
	HoldDrawing(state);
	constexpr uint32_t Seen = LF_Mapped;
	// The activation kind is stored in the line's flags from LF_ActivationShift upward. Special 70
	// is expected to get the teleporter colour for the player's kind and not for the monsters'.
	constexpr uint32_t MonsterCross = 2u << LF_ActivationShift;
	constexpr uint32_t PlayerCross = 1u << LF_ActivationShift;
	struct FCase
	{
		const char *What;
		EShape Shape;
		uint32_t Flags;
		int Special;
		std::array<int32_t, 5> Args;
		int Cheat;
		bool Revealed;
		bool Custom;
		EAutomapSlot Expected;
	};
	const FCase cases[] = {
		{"unseen", OneSided, 0, 0, {}, 0, false, true, AMS_None},
		{"unseen, map revealed", OneSided, 0, 0, {}, 0, true, true, AMS_Unseen},
		{"unseen never-shown, map revealed", OneSided, LF_DontDraw, 0, {}, 0, true, true, AMS_None},
		{"unseen with the cheat", OneSided, 0, 0, {}, 1, false, true, AMS_Wall},
		{"seen never-shown", OneSided, Seen | LF_DontDraw, 0, {}, 0, false, true, AMS_None},
		{"never-shown with the cheat", OneSided, LF_DontDraw, 0, {}, 1, false, true, AMS_Wall},
		{"one-sided", OneSided, Seen, 0, {}, 0, false, true, AMS_Wall},
		{"teleporter", SameHeights, Seen | PlayerCross, 70, {}, 0, false, true, AMS_IntraTeleport},
		{"monster-cross teleporter", SameHeights, Seen | MonsterCross, 70, {}, 0, false, true, AMS_None},
		{"teleporter, no custom colours", SameHeights, Seen | PlayerCross, 70, {}, 0, false, false, AMS_None},
		{"level change", SameHeights, Seen, 74, {}, 0, false, true, AMS_InterTeleport},
		{"exit", FloorStep, Seen, 243, {}, 0, false, true, AMS_InterTeleport},
		{"secret flag", FloorStep, Seen | LF_Secret, 0, {}, 0, false, true, AMS_Wall},
		{"secret flag with the cheat", FloorStep, Seen | LF_Secret, 0, {}, 1, false, true, AMS_SecretWall},
		{"locked door without custom colours", SameHeights, Seen, 13, {0, 0, 0, 5}, 0, false, false, AMS_LockedDoor},
		{"locked door of an undefined lock", SameHeights, Seen, 13, {0, 0, 0, 5}, 0, false, true, AMS_LockedDoor},
		{"generic door without a lock", CeilingStep, Seen, 202, {0, 0, 0, 0, 0}, 0, false, true, AMS_CeilingChange},
		{"generic door with a lock", CeilingStep, Seen, 202, {0, 0, 0, 0, 7}, 0, false, true, AMS_LockedDoor},
		{"floor step", FloorStep, Seen, 0, {}, 0, false, true, AMS_FloorChange},
		{"ceiling step", CeilingStep, Seen, 0, {}, 0, false, true, AMS_CeilingChange},
		{"two-sided", SameHeights, Seen, 0, {}, 0, false, true, AMS_None},
		{"two-sided with the cheat", SameHeights, Seen, 0, {}, 1, false, true, AMS_TwoSided},
	};
	for (const FCase &c : cases) {
		SCOPED_TRACE(c.What);
		FLineFixture f = MakeLine(c.Shape, c.Flags, c.Special, c.Args);
		f.Line.FrontSector = &f.Front;
		// A missing back sector is what makes the line one-sided.
		f.Line.BackSector = c.Shape == OneSided ? nullptr : &f.Back;
		am_cheat = c.Cheat;
		am_usecustomcolors = c.Custom;
		const FLineColor color = AM_LineColor(f.Line, c.Revealed);
		// Even the locked doors must answer with a slot here, since no case expects a lock's own
		// colour.
		EXPECT_FALSE(color.Custom);
		EXPECT_EQ(color.Slot, c.Expected);
	}
}

// Mode 0 keeps secrets looking like plain walls, mode 1 marks them once they are found and mode 2
// marks them from the start.
TEST(AutomapDrawTest, SecretSectorsShowAsAskedBeforeAndAfterTheirDiscovery)
{
	FScopedState state;
	HoldDrawing(state);
	struct FCase
	{
		int MapSecrets;
		bool Found;
		EAutomapSlot Expected;
	};
	const FCase cases[] = {
		{0, false, AMS_Wall},         {0, true, AMS_Wall},
		{1, false, AMS_Wall},         {1, true, AMS_SecretSector},
		{2, false, AMS_SecretSector}, {2, true, AMS_SecretSector},
	};
	for (const FCase &c : cases) {
		SCOPED_TRACE(testing::Message() << "am_map_secrets " << c.MapSecrets << (c.Found ? " found" : ""));
		FLineFixture f = MakeLine(OneSided, LF_Mapped, 0);
		// WasSecret stays set after the discovery while the secret bits leave Special. The two
		// together tell a found secret from a sector that was none.
		f.Front.WasSecret = 1;
		f.Front.Special = c.Found ? 0 : SECRET_MASK;
		f.Line.FrontSector = &f.Front;
		am_map_secrets = c.MapSecrets;
		EXPECT_EQ(AM_LineColor(f.Line, false).Slot, c.Expected);
	}
}

// A lock with a map colour draws its doors in that colour while custom
// colours are on; the lock number is the fourth argument of special 13 and
// the fifth of 83 and 202.
TEST(AutomapDrawTest, LockedDoorsTakeTheirLocksMapColour)
{
	FScopedState state;
	HoldDrawing(state);
	state.Hold(LockDefs());
	state.OnExit([] { LockDefs().Reset(); });
	// The three numbers are red, green and blue in decimal: 10, 200 and 30 are 0A, C8 and 1E in
	// hexadecimal.
	const char *const text = "lock 5 { mapcolor 10 200 30 }";
	LockDefs().ReadText(FLockTable::LumpName, text, strlen(text), GAME_Tesk);
	LockDefs().MarkRead();
	// Stops here if the text was not understood, so that a later failure speaks of the line
	// colours and not of the lock table.
	ASSERT_EQ(P_LockColor(5), 0x0AC81E);
	struct FCase
	{
		int Special;
		std::array<int32_t, 5> Args;
		bool Custom;
		bool LockColour;
	};
	const FCase cases[] = {
		{13, {0, 0, 0, 5}, true, true},
		{83, {0, 0, 0, 0, 5}, true, true},
		{202, {0, 0, 0, 0, 5}, true, true},
		{13, {0, 0, 0, 5}, false, false},
		{13, {0, 0, 0, 0, 5}, true, false},  // lock 0: the locked-door slot
	};
	for (const FCase &c : cases) {
		SCOPED_TRACE(testing::Message() << "special " << c.Special << (c.Custom ? " custom" : ""));
		FLineFixture f = MakeLine(SameHeights, LF_Mapped, c.Special, c.Args);
		f.Line.FrontSector = &f.Front;
		f.Line.BackSector = &f.Back;
		am_usecustomcolors = c.Custom;
		const FLineColor color = AM_LineColor(f.Line, false);
		EXPECT_EQ(color.Custom, c.LockColour);
		// Only one of the two fields is checked: the colour when the lock supplies it, the slot
		// otherwise.
		if (c.LockColour) {
			EXPECT_EQ(color.Color.Color, 0xFF0AC81Eu);
		} else {
			EXPECT_EQ(color.Slot, AMS_LockedDoor);
		}
	}
}

// The cheat set before a network game (or loaded with it) reveals nothing
// there while cheats are refused.
TEST(AutomapDrawTest, NetworkGameWithoutCheatsReadsTheCheatAsOff)
{
	FScopedState state;
	HoldDrawing(state);
	// The line has no flags, so it has not been seen and only the cheat can make it show.
	FLineFixture f = MakeLine(SameHeights, 0, 0);
	f.Line.FrontSector = &f.Front;
	f.Line.BackSector = &f.Back;
	am_cheat = 1;
	Game.NetworkGame = true;
	sv_cheats = false;
	EXPECT_EQ(AM_LineColor(f.Line, false).Slot, AMS_None);
	// am_cheat is not assigned again: its value was kept all along and counts as soon as cheats
	// are allowed.
	sv_cheats = true;
	EXPECT_EQ(AM_LineColor(f.Line, false).Slot, AMS_TwoSided);
}

// One seen one-sided wall from (10, 10) to (100, 10), one pixel per unit.
TEST(AutomapDrawTest, DrawMapPaintsTheFullScreenFrameButOnlyLinesOverTheView)
{
	FScopedState state;
	HoldDrawing(state);
	FLineScreen screen;
	state.Hold(Level)
	    .Hold(LevelState)
	    .Hold(ScreenFrameBuffer, &screen)
	    .Hold(AM_Active, true)
	    .Hold(G_ViewShown, false)
	    .Hold(ViewAreaLeft, 0)
	    .Hold(ViewAreaTop, 0)
	    .Hold(ViewAreaWidth, 320)
	    .Hold(ViewAreaHeight, 200);
	// The level is replaced only after the holds above, which keep the one that was there.
	Level.Vertices = TLevelArray<FVertex>(2);
	Level.Vertices[0] = {10 * FRACUNIT, 10 * FRACUNIT};
	Level.Vertices[1] = {100 * FRACUNIT, 10 * FRACUNIT};
	Level.Sectors = TLevelArray<FSector>(1);
	Level.Lines = TLevelArray<FLine>(1);
	FLine &wall = Level.Lines[0];
	wall.StartVertex = &Level.Vertices[0];
	wall.EndVertex = &Level.Vertices[1];
	wall.Flags = LF_Mapped;
	wall.FrontSector = &Level.Sectors[0];
	SetView(Unit);
	// SetView leaves the inverse alone; at one pixel per unit both are the same number.
	Automap.InverseScale = Unit;

	AM_DrawMap();
	ASSERT_EQ(screen.Draws.size(), 1u);
	EXPECT_EQ(screen.Draws[0].Kind, FRecordedDraw::Clear);
	EXPECT_EQ(screen.Draws[0].Right, 320);
	EXPECT_EQ(screen.Draws[0].Bottom, 200);
	EXPECT_EQ(screen.Draws[0].Color, AutomapColors[AMS_Background].Color);
	ASSERT_EQ(screen.Lines.size(), 1u);
	EXPECT_EQ(screen.Lines[0].X1, 10);
	// Map y grows upward and frame y downward: 200 - 10 = 190.
	EXPECT_EQ(screen.Lines[0].Y1, 190);
	EXPECT_EQ(screen.Lines[0].X2, 100);
	EXPECT_EQ(screen.Lines[0].Color, 0xFF000000u | am_wallcolor.GetColor());
	ASSERT_EQ(screen.Pixels.size(), 1u);
	// The crosshair is a single pixel in the middle of the 320 x 200 frame.
	EXPECT_EQ(screen.Pixels[0].X1, 160);
	EXPECT_EQ(screen.Pixels[0].Y1, 100);
	EXPECT_EQ(screen.Pixels[0].Color, AutomapColors[AMS_Crosshair].Color);

	// Without this the counts below would still include the first drawing.
	screen.Forget();
	G_ViewShown = true;
	AM_DrawMap();
	// Over the view there must be no clear and no crosshair, or the game picture beneath would be
	// painted over.
	EXPECT_TRUE(screen.Draws.empty());
	EXPECT_TRUE(screen.Pixels.empty());
	ASSERT_EQ(screen.Lines.size(), 1u);
	EXPECT_EQ(screen.Lines[0].Color, 0xFF000000u | am_ovwallcolor.GetColor());

	AM_Active = false;
	screen.Forget();
	AM_DrawMap();
	// With the automap closed the call must draw nothing, though the wall is still marked as seen.
	EXPECT_TRUE(screen.Lines.empty());
}

}  // namespace

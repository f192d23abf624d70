// Line of sight between actors: the one-way REJECT bit, the invisibility
// roll and its two streams, deep water, block-everything lines and the sight
// flags that let them pass, a window's sill and lintel, ends off the grid,
// the cell limit, corner steps, the "sight" page and a check made from
// inside another traversal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/m_random.h"
#include "core/refstring.h"
#include "core/stats.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_sight.h"
#include "play/world/p_lnspec.h"
#include "render/r_things.h"
#include "tests/support/levelfixture.h"

namespace
{
// Room A (0,0)-(256,256), sector 0; a window sector 16 deep, sill 40 and
// lintel 100, sector 1; room B (272,0)-(528,256), sector 2; room C
// (528,0)-(600,256) open to B, sector 3; a control sector off to the side
// (700,0)-(764,64), floor 64 and ceiling 100, sector 4.
FMapFixture WindowMap(const std::string &reject = {})
{
	FMapPolygon window = TestRoom(256, 0, 272, 256, 40);
	// TestRoom takes only a floor height, so lowered ceilings are set afterwards.
	window.Sector.CeilingHeight = 100;
	FMapPolygon control = TestRoom(700, 0, 764, 64, 64);
	control.Sector.CeilingHeight = 100;
	// The place in this list is the sector number, which the REJECT bits in the tests below count
	// on. A room put in before the end would shift them.
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 0), window, TestRoom(272, 0, 528, 256, 0),
	                                  TestRoom(528, 0, 600, 256, 0), control};
	FMapFixture map{"window rooms", rooms, MapFromPolygons(rooms, "WALL")};
	// A table replaces the map's own only when a test passes one in.
	if (!reject.empty())
		map.Map.Reject = reject;
	return map;
}

// A row of count rooms 128 units square along x, each its own sector.
FMapFixture RoomRow(int count)
{
	std::vector<FMapPolygon> rooms;
	// Map coordinates are 16 bits wide, so count can be at most 255: the last edge is then 32640,
	// while 256 rooms would need 32768.
	for (int i = 0; i < count; ++i)
		rooms.push_back(TestRoom(int16_t(i * 128), 0, int16_t(i * 128 + 128), 128, 0));
	return {"room row", rooms, MapFromPolygons(rooms, "WALL")};
}

// A missing page gives readable text rather than a null pointer, so the comparison fails with a
// message that says why.
std::string SightPage()
{
	FStat *page = FStat::LookupPage("sight");
	return page != nullptr ? std::string(page->PageText().GetChars()) : std::string("(no page)");
}

// The spawned pair, handed to a case's Setup before the check is made.
struct FSightScene
{
	AActor *Looker;
	AActor *Target;
};

// One look from Looker to Target. The Z values are the heights of the feet, so the eye is 42 above
// LookerZ. A null Setup leaves the map as built.
struct FSightCase
{
	const char *Name;
	double LookerX, LookerY, LookerZ;
	double TargetX, TargetY, TargetZ;
	uint32_t Flags;
	std::function<void(FSightScene &)> Setup;
	bool Seen;
};

void RunSightCases(const FMapFixture &map, const std::vector<FSightCase> &cases)
{
	for (const FSightCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// A new level for each case: the map is const, so flags and height sectors that a Setup
		// puts on the level's lines and sectors do not carry over into the next case.
		FLevelFixture level(map);
		FSightScene scene{level.Spawn<ALevelWalker>(c.LookerX, c.LookerY, Units(c.LookerZ)),
		                  level.Spawn<ALevelWalker>(c.TargetX, c.TargetY, Units(c.TargetZ))};
		// Runs after the level is loaded and the actors are spawned, because the setups look up
		// live lines and sectors.
		if (c.Setup)
			c.Setup(scene);
		EXPECT_EQ(P_HasLineOfSight(scene.Looker, scene.Target, c.Flags), c.Seen);
	}
}

// The line between room A and the window sector. A look from x 128 to x 400 along y 128 crosses
// it, so changing this one line is enough to block or open the view.
FLine &WindowLine()
{
	return FLevelFixture::LineBetween(256, 0, 256, 256);
}

void BlockEverything(FSightScene &)
{
	WindowLine().Flags |= LF_BlockEverything;
}

// Makes the control sector the height sector of the one at this point: its floor, 64, becomes the
// water surface and its ceiling, 100, the fake ceiling. A walker on the floor has its eye at 42
// and is under water; one at 64 stands at the surface. The extra flags go on the control sector,
// not on the flooded one.
void WaterIn(double x, double y, uint16_t moreFlags = 0)
{
	FSector &control = FLevelFixture::SectorAt(732, 32);
	control.MoreFlags = uint16_t(control.MoreFlags | moreFlags);
	FLevelFixture::SectorAt(x, y).HeightSector = &control;
}
}  // namespace

// The edge cases come from the eye at 42 and a walker 56 high. At -10 the eye is at 32 and the
// target's top at 46, yet the line between them is only about 39.4 high at x 272, under the sill
// of 40. At -2 the eye is level with the sill, so a top at 40 is hidden and one at 41 is seen.
TEST(Sight, WindowRejectDeepWaterAndBlockingLines)
{
	// The eye is 42 above the floor for a walker standing on it.
	const std::vector<FSightCase> cases = {
		{"through the window", 128, 128, 0, 400, 128, 0, 0, nullptr, true},
		{"eye line under the sill", 128, 128, -10, 400, 128, -10, 0, nullptr, false},
		{"eye at the sill, target's top at it", 128, 128, -2, 400, 128, -16, 0, nullptr, false},
		{"eye at the sill, target's top above it", 128, 128, -2, 400, 128, -15, 0, nullptr, true},
		{"eye at the lintel, target's foot at it", 128, 128, 58, 400, 128, 100, 0, nullptr, false},
		{"eye at the lintel, target's foot below it", 128, 128, 58, 400, 128, 99, 0, nullptr, true},
		{"whole target above the lintel", 128, 128, 0, 400, 128, 250, 0, nullptr, false},
		{"one-sided wall", 128, 128, 0, 732, 32, 0, 0, nullptr, false},
		{"the same room", 64, 64, 0, 200, 200, 0, 0, nullptr, true},
		{"target off the grid", 128, 128, 0, -30000, 128, 0, 0, nullptr, false},
		{"looker off the grid", -30000, 128, 0, 128, 128, 0, 0, nullptr, false},
		{"block-everything line", 128, 128, 0, 400, 128, 0, 0, BlockEverything, false},
		{"past block-everything", 128, 128, 0, 400, 128, 0, SIGHT_PastBlockEverything, BlockEverything, true},
		{"past block-everything, another level's line", 128, 128, 0, 400, 128, 0, SIGHT_PastBlockEverything,
		 [](FSightScene &s) {
			 BlockEverything(s);
			 // The argument names level 7 while the current one is 3, so the line blocks despite
			 // the flag. The next case sets both to 3 and the look passes.
			 WindowLine().Args[1] = 7;
			 LevelState.LevelNum = 3;
		 },
		 false},
		{"past block-everything, this level's line", 128, 128, 0, 400, 128, 0, SIGHT_PastBlockEverything,
		 [](FSightScene &s) {
			 BlockEverything(s);
			 WindowLine().Args[1] = 3;
			 LevelState.LevelNum = 3;
		 },
		 true},
		{"script lines only, a plain line", 128, 128, 0, 400, 128, 0, SIGHT_OnlyImpactScriptLines, BlockEverything,
		 false},
		{"script lines only, an impact script line", 128, 128, 0, 400, 128, 0, SIGHT_OnlyImpactScriptLines,
		 [](FSightScene &s) {
			 BlockEverything(s);
			 // The kind of activation is kept in the upper part of Flags, hence the shift. The
			 // plain line of the case before has neither a kind nor a special set here, and
			 // blocks.
			 WindowLine().Flags |= uint32_t(ACT_Impact) << LF_ActivationShift;
			 WindowLine().Special = 226;
		 },
		 true},
		{"script lines only, a use script line", 128, 128, 0, 400, 128, 0, SIGHT_OnlyImpactScriptLines,
		 [](FSightScene &s) {
			 BlockEverything(s);
			 // Set up as in the case above but with another kind and special, and the answer turns
			 // to false.
			 WindowLine().Flags |= uint32_t(ACT_Use) << LF_ActivationShift;
			 WindowLine().Special = 80;
		 },
		 false},
		{"under deep water, target above the surface", 128, 128, 0, 200, 128, 64, 0,
		 [](FSightScene &) { WaterIn(128, 128); }, false},
		{"under deep water, target under it too", 128, 128, 0, 200, 128, 0, 0,
		 [](FSightScene &) { WaterIn(128, 128); }, true},
		{"above deep water, target under it", 128, 128, 64, 200, 128, 0, 0,
		 [](FSightScene &) { WaterIn(128, 128); }, false},
		{"above the fake ceiling, target under it", 128, 128, 100, 200, 128, 0, 0,
		 [](FSightScene &) { WaterIn(128, 128); }, false},
		{"looker above the surface in a dry room, target under water", 560, 128, 64, 400, 128, 0, 0,
		 [](FSightScene &) { WaterIn(400, 128); }, false},
		{"looker above the surface in a dry room, target dry", 560, 128, 64, 400, 128, 0, 0, nullptr, true},
		{"an ignored height sector", 128, 128, 0, 200, 128, 64, 0,
		 [](FSightScene &) { WaterIn(128, 128, SECF_IgnoreHeightSec); }, true},
	};
	RunSightCases(WindowMap(), cases);
}

// The bit number is the looker's sector times the sector count plus the target's. A to B is bit 2,
// set by the 0x04 in the first byte; B to A is bit 10, in the second byte, which is 0. The length
// is given because the string would otherwise end at its first zero byte.
TEST(Sight, RejectBitIsOneWay)
{
	// Bit 0 x 5 + 2 (A looking into B) is set; bit 2 x 5 + 0 is not.
	FLevelFixture level(WindowMap(std::string("\x04\x00\x00\x00", 4)));
	AActor *inA = level.Spawn<ALevelWalker>(128, 128);
	AActor *inB = level.Spawn<ALevelWalker>(400, 128);
	P_ResetSightCounters(true);
	EXPECT_FALSE(P_HasLineOfSight(inA, inB, 0));
	EXPECT_TRUE(P_HasLineOfSight(inB, inA, 0));
	// The 2 counts the window's two lines, crossed by the look back from B. The 1 beside it is the
	// look refused by the table, which crossed nothing.
	EXPECT_EQ(SightPage(), "00.0 ms (00.0 max),     2  1   0   1   0   0\n");
}

TEST(Sight, ShortRejectRefusesNothing)
{
	// 25 pairs need four bytes: one byte is no table at all.
	FLevelFixture level(WindowMap(std::string("\xFF", 1)));
	AActor *inA = level.Spawn<ALevelWalker>(128, 128);
	AActor *inB = level.Spawn<ALevelWalker>(400, 128);
	// Bit 2 is set in 0xFF, so this look would be refused if the short table were read.
	EXPECT_TRUE(P_HasLineOfSight(inA, inB, 0));
	EXPECT_TRUE(P_HasLineOfSight(inB, inA, 0));
}

TEST(Sight, InvisibleTargetIsNoticedOnDrawsUpTo50)
{
	FLevelFixture level(WindowMap());
	FRandomStream &sight = *FRandomStream::FindStream("CheckSight");
	FRandomStream &botSight = *FRandomStream::FindStream("BotCheckSight");
	level.State.Keep(BotController.runActive);
	// The seeds are captured now and put back on exit, so later tests draw the numbers they would
	// have drawn anyway.
	for (FRandomStream *stream : {&sight, &botSight})
		level.State.OnExit([stream, seed = stream->GetSeed()] { stream->SetSeed(seed); });
	AActor *looker = level.Spawn<ALevelWalker>(128, 128);
	AActor *target = level.Spawn<ALevelWalker>(200, 128);
	target->drawflags |= RF_Invisible;
	// Off for the loop, so that the draws come from the CheckSight stream seeded below.
	BotController.runActive = false;
	int noticed = 0;
	for (uint32_t draw = 0; draw < 256; ++draw)
	{
		sight.SetSeed(draw << 20);  // the next draw is exactly this
		const bool seen = P_HasLineOfSight(looker, target, 0);
		EXPECT_EQ(seen, draw <= 50) << draw;
		noticed += seen ? 1 : 0;
	}
	// Draws 0 to 50 both included, which makes 51 of the 256.
	EXPECT_EQ(noticed, 51);

	sight.SetSeed(0x12345678);
	EXPECT_TRUE(P_HasLineOfSight(looker, target, SIGHT_SkipVisibility));
	EXPECT_EQ(sight.GetSeed(), 0x12345678u) << "no draw with the visibility test skipped";

	// While the bots think, their own stream decides.
	BotController.runActive = true;
	// The two streams are given opposite answers: 10 is noticed and 200 is not. A true result can
	// therefore only come from the bots' stream, and the seeds below confirm which one moved.
	botSight.SetSeed(10u << 20);
	sight.SetSeed(200u << 20);
	EXPECT_TRUE(P_HasLineOfSight(looker, target, 0));
	EXPECT_EQ(sight.GetSeed(), 200u << 20);
	EXPECT_NE(botSight.GetSeed(), 10u << 20);
}

TEST(Sight, WalkStopsAfter100Cells)
{
	// The blocking line of each case sits at the given room boundary; the
	// walk from the first room reaches 100 cells before it gets to 105.
	struct
	{
		int BlockingBoundary;
		bool Seen;
	} cases[] = {{50, false}, {105, true}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.BlockingBoundary);
		FLevelFixture level(RoomRow(110));
		const int x = c.BlockingBoundary * 128;
		FLevelFixture::LineBetween(x, 0, x, 128).Flags |= LF_BlockEverything;
		AActor *looker = level.Spawn<ALevelWalker>(64, 64);
		// The target stands in room 107, beyond both boundaries, so the row needs at least 108
		// rooms. With the line at 105 the walk gives up before meeting it, and giving up counts as
		// seen.
		AActor *target = level.Spawn<ALevelWalker>(107 * 128 + 64, 64);
		EXPECT_EQ(P_HasLineOfSight(looker, target, 0), c.Seen);
	}
}

TEST(Sight, PageCountsLinesSortsAndCornerSteps)
{
	FLevelFixture level(RoomRow(4));
	AActor *looker = level.Spawn<ALevelWalker>(64, 64);
	AActor *target = level.Spawn<ALevelWalker>(448, 64);
	P_ResetSightCounters(true);
	EXPECT_EQ(SightPage(), "00.0 ms (00.0 max),     0  0   0   0   0   0\n");
	EXPECT_TRUE(P_HasLineOfSight(looker, target, 0));
	// The three lines at x 128, 256 and 384 are counted, and the later 1 is the single look that
	// was worked through to the end.
	EXPECT_EQ(SightPage(), "00.0 ms (00.0 max),     3  0   0   1   0   0\n");
	target->Z = Units(200);  // above the ceilings: the last line closes the window
	// The sight line climbs from 42 to 200 over 384 units: about 68 high at the first line, 121 at
	// the second and 174 at the third, above the ceiling of 128. Three more lines are counted,
	// making 6.
	EXPECT_FALSE(P_HasLineOfSight(looker, target, 0));
	EXPECT_EQ(SightPage(), "00.0 ms (00.0 max),     6  0   0   2   0   0\n");
	FLevelFixture::LineBetween(256, 0, 256, 128).Flags |= LF_BlockEverything;
	EXPECT_FALSE(P_HasLineOfSight(looker, target, 0));
	// Only one more line is counted, 6 to 7. The early stop shows in the third figure, while the
	// fourth stays at 2.
	EXPECT_EQ(SightPage(), "00.0 ms (00.0 max),     7  0   1   2   0   0\n");
	P_ResetSightCounters(false);
	EXPECT_EQ(SightPage(), "00.0 ms (00.0 max),     0  0   0   0   0   0\n");
}

TEST(Sight, DiagonalThroughACellCornerStepsBesideIt)
{
	// A's cells are 128 square from (0, 0): the diagonal passes the corner
	// (128, 128) and visits the two cells beside it.
	FLevelFixture level(WindowMap());
	AActor *looker = level.Spawn<ALevelWalker>(64, 64);
	AActor *target = level.Spawn<ALevelWalker>(192, 192);
	P_ResetSightCounters(true);
	EXPECT_TRUE(P_HasLineOfSight(looker, target, 0));
	// Both actors are in room A, so no line is counted; the last 1 is the corner step.
	EXPECT_EQ(SightPage(), "00.0 ms (00.0 max),     0  0   0   1   1   0\n");
}

TEST(Sight, CheckInsideTraversalLeavesItsInterceptsAndTrace)
{
	FLevelFixture level(RoomRow(4));
	AActor *looker = level.Spawn<ALevelWalker>(64, 64);
	AActor *target = level.Spawn<ALevelWalker>(448, 64);
	std::vector<fixed_t> fractions;
	FTraceLine outer{};
	// Runs inside the outer traversal and starts a second one through P_HasLineOfSight. The
	// globals Trace and Intercepts serve both, so the outer Trace is copied on the first entry and
	// compared after each look.
	auto look = [&](const FIntercept &entry) {
		if (fractions.empty())
			outer = Trace;
		fractions.push_back(entry.fraction);
		EXPECT_TRUE(P_HasLineOfSight(looker, target, 0));
		EXPECT_EQ(Trace.X, outer.X);
		EXPECT_EQ(Trace.Dx, outer.Dx);
		return true;
	};
	const size_t before = Intercepts.size();
	// The path crosses the lines at x 128, 256 and 384, so the callback should run three times.
	// Entries spoiled by the inner looks would show as a wrong count or as fractions that no
	// longer rise.
	EXPECT_TRUE(P_TraceIntercepts(Units(10), Units(10), Units(500), Units(100), PT_AddLines, look));
	EXPECT_EQ(fractions.size(), 3u);
	EXPECT_EQ(Intercepts.size(), before);
	for (size_t i = 1; i < fractions.size(); ++i)
		EXPECT_LT(fractions[i - 1], fractions[i]);
}

// The line trace: a window's tiers from both sides, floors and ceilings met
// before and after a line, sky misses, deep water with and without the
// height sector's ignore mark, a ray dropping into an actor's top, the
// ignored actor, compat_trace, far ends that would wrap round, the line
// triggers, a trace started from a triggered line, the callback that lets
// a trace go on, and the decal the spray command puts on a wall.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/d_bytestream.h"
#include "game/d_gameflags.h"
#include "game/d_netcmd.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "play/actors/p_trace.h"
#include "play/world/p_lnspec.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/levelfixture.h"

namespace
{
// Sky flat number for the tests' sky sectors; any positive texture number.
constexpr int TestSkyFlat = 4321;

// Room A1 (0,0)-(128,256) and room A2 (128,0)-(256,256), sectors 0 and 1; a
// window sector 16 deep, sill 40 and lintel 100, sector 2; room B
// (272,0)-(528,256), sector 3; sky room S1 (528,0)-(656,256), ceiling 128,
// sector 4; sky room S2 (656,0)-(784,256), ceiling 200, sector 5; a control
// sector off to the side (900,0)-(964,64), floor 64 and ceiling 100,
// sector 6.
FMapFixture TraceMap()
{
	FMapPolygon window = TestRoom(256, 0, 272, 256, 40);
	window.Sector.CeilingHeight = 100;
	FMapPolygon tallSky = TestRoom(656, 0, 784, 256, 0);
	tallSky.Sector.CeilingHeight = 200;
	FMapPolygon control = TestRoom(900, 0, 964, 64, 64);
	control.Sector.CeilingHeight = 100;
	// The place in the list is the sector number used by the cases below. The control room must
	// stay at index 6, where WaterIn looks for it.
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 128, 256, 0), TestRoom(128, 0, 256, 256, 0), window,
	                                  TestRoom(272, 0, 528, 256, 0), TestRoom(528, 0, 656, 256, 0), tallSky,
	                                  control};
	return {"trace rooms", rooms, MapFromPolygons(rooms, "WALL")};
}

// A starting point, a direction in degrees and a length measured along the ray, not along the
// floor.
struct FRay
{
	double X, Y, Z;
	double Angle, Pitch;  // degrees; a positive pitch climbs
	double Distance;
};

// Rounds to the nearest fixed-point step. The tiny remainder that sin(180 degrees) leaves in
// floating point becomes 0, so a ray along an axis does not drift sideways.
fixed_t Unit(double v)
{
	return fixed_t(std::lround(v * 65536.0));
}

// Turns the two angles into a direction of length 1: the climb is sin(pitch), and the level part
// shrinks by cos(pitch). Angle 0 with pitch 45 gives 46341, 0, 46341 in fixed point. Because the
// length is 1, Distance means units travelled.
bool TraceRay(const FRay &ray, FTraceResult &result, uint32_t actorMask = 0, uint32_t wallMask = 0,
           AActor *ignore = nullptr, uint32_t flags = 0)
{
	const double a = ray.Angle * M_PI / 180, p = ray.Pitch * M_PI / 180;
	// P_TraceLine is told the starting sector, so it is looked up from the same point the ray
	// starts at.
	FSector &start = FLevelFixture::SectorAt(ray.X, ray.Y);
	return P_TraceLine(Units(ray.X), Units(ray.Y), Units(ray.Z), &start, Unit(std::cos(a) * std::cos(p)),
	                   Unit(std::sin(a) * std::cos(p)), Unit(std::sin(p)), Units(ray.Distance), actorMask, wallMask,
	                   ignore, result, flags);
}

double ToUnits(fixed_t v)
{
	return v / 65536.0;
}

FSector *SectorNumber(int index)
{
	return &Level.Sectors[index];
}

// Gives the ceilings, and the floors when asked, the flat that the test also holds in
// LevelSkyFlat. Without that match they would be ordinary surfaces.
void MakeSky(std::initializer_list<int> sectors, bool floors = false)
{
	for (int index : sectors)
	{
		SectorNumber(index)->CeilingTexture = TestSkyFlat;
		if (floors)
			SectorNumber(index)->FloorTexture = TestSkyFlat;
	}
}

// The surface is the control sector's floor, at 64: a ray at height 50 is under it and one at 80
// above. The flags go on the control sector, not on the one that gets the water.
void WaterIn(int sector, uint16_t moreFlags = 0)
{
	FSector *control = SectorNumber(6);
	control->MoreFlags = uint16_t(control->MoreFlags | moreFlags);
	SectorNumber(sector)->HeightSector = control;
}

// One ray and the result expected of it. On a miss X and Z are where the trace ended, and Tier and
// Side are then compared only for the wall between two skies; in other misses they are fillers.
struct FTraceCase
{
	const char *Name;
	FRay Ray;
	uint32_t WallMask;
	uint32_t Flags;
	std::function<void()> Setup;
	bool Hit;
	ETraceHit Type;
	ETraceTier Tier;
	int Side;
	int Sector;           // the result's sector
	double X, Z;          // the hit point, within a unit
	int CrossedWater;     // sector number, -1 none
};

// Shortens the cases that need no masks, flags, setup or water and must end on a wall.
FTraceCase Wall(const char *name, FRay ray, ETraceTier tier, int side, int sector, double x, double z)
{
	return {name, ray, 0, 0, nullptr, true, TRACE_HitWall, tier, side, sector, x, z, -1};
}
}  // namespace

// The expected points follow from the slopes. At 45 degrees a ray from x 32 climbs the 64 units to
// the ceiling by x 96. At 10 degrees down from height 90 it is about 56 high at x 256, inside the
// window's opening of 40 to 100, and lands near x 574 in sector 4.
TEST(TraceLine, WindowsPlanesSkiesAndWater)
{
	const std::vector<FTraceCase> cases = {
		{"through the window to the end", {64, 128, 64, 0, 0, 300}, 0, 0, nullptr, false, TRACE_HitNone,
		 TIER_Middle, 0, 3, 364, 64, -1},
		Wall("above the lintel: the upper tier", {64, 128, 110, 0, 0, 400}, TIER_Upper, 0, 1, 256, 110),
		Wall("below the sill: the lower tier", {64, 128, 20, 0, 0, 400}, TIER_Lower, 0, 1, 256, 20),
		Wall("at the sill: still the lower tier", {64, 128, 40, 0, 0, 400}, TIER_Lower, 0, 1, 256, 40),
		Wall("from the far side, above the lintel", {400, 128, 110, 180, 0, 400}, TIER_Upper, 1, 3, 272, 110),
		Wall("a one-sided wall", {400, 128, 64, 270, 0, 400}, TIER_Middle, 0, 3, 400, 64),
		{"the ceiling before any line", {32, 128, 64, 0, 45, 400}, 0, 0, nullptr, true, TRACE_HitCeiling,
		 TIER_Middle, 0, 0, 96, 128, -1},
		{"the floor found at the window line", {200, 128, 10, 0, -45, 400}, 0, 0, nullptr, true, TRACE_HitFloor,
		 TIER_Middle, 0, 1, 210, 0, -1},
		{"the floor of a later sector, through the window", {64, 128, 90, 0, -10, 800}, 0, 0, nullptr, true,
		 TRACE_HitFloor, TIER_Middle, 0, 4, 64 + 90 / std::tan(10 * M_PI / 180), 0, -1},
		{"a sky ceiling counts without the flag", {600, 128, 64, 0, 80, 400}, 0, 0, [] { MakeSky({4}); }, true,
		 TRACE_HitCeiling, TIER_Middle, 0, 4, 600 + 64 / std::tan(80 * M_PI / 180), 128, -1},
		{"a sky ceiling is a miss", {600, 128, 64, 0, 80, 400}, 0, TF_SkyIsMiss, [] { MakeSky({4}); }, false,
		 TRACE_HitNone, TIER_Middle, 0, 4, 600 + 64 / std::tan(80 * M_PI / 180), 128, -1},
		{"a sky floor is a miss", {600, 128, 64, 0, -80, 400}, 0, TF_SkyIsMiss, [] { MakeSky({4}, true); },
		 false, TRACE_HitNone, TIER_Middle, 0, 4, 600 + 64 / std::tan(80 * M_PI / 180), 0, -1},
		{"the upper wall between two skies is a miss", {700, 128, 150, 180, 0, 400}, 0, TF_SkyIsMiss,
		 [] { MakeSky({4, 5}); }, false, TRACE_HitNone, TIER_Upper, 1, 5, 656, 150, -1},
		{"the upper wall under one sky is a wall", {700, 128, 150, 180, 0, 400}, 0, TF_SkyIsMiss,
		 [] { MakeSky({5}); }, true, TRACE_HitWall, TIER_Upper, 1, 5, 656, 150, -1},
		{"a wall-mask line stops the ray in its opening", {64, 128, 64, 0, 0, 400}, LF_BlockEverything, 0,
		 [] { FLevelFixture::LineBetween(256, 0, 256, 256).Flags |= LF_BlockEverything; }, true, TRACE_HitWall,
		 TIER_Middle, 0, 1, 256, 64, -1},
		{"under deep water at a line", {300, 128, 50, 0, 0, 300}, 0, 0, [] { WaterIn(3); }, false, TRACE_HitNone,
		 TIER_Middle, 0, 4, 600, 50, 3},
		{"above deep water", {300, 128, 80, 0, 0, 300}, 0, 0, [] { WaterIn(3); }, false, TRACE_HitNone,
		 TIER_Middle, 0, 4, 600, 80, -1},
		{"an ignored height sector at a line", {300, 128, 50, 0, 0, 300}, 0, 0,
		 [] { WaterIn(3, SECF_IgnoreHeightSec); }, false, TRACE_HitNone, TIER_Middle, 0, 4, 600, 50, -1},
		{"deep water found at the floor", {300, 128, 80, 0, -45, 300}, 0, 0, [] { WaterIn(3); }, true,
		 TRACE_HitFloor, TIER_Middle, 0, 3, 380, 0, 3},
		{"the floor test does not heed the ignore mark", {300, 128, 80, 0, -45, 300}, 0, 0,
		 [] { WaterIn(3, SECF_IgnoreHeightSec); }, true, TRACE_HitFloor, TIER_Middle, 0, 3, 380, 0, 3},
	};
	for (const FTraceCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLevelFixture level(TraceMap());
		// Held before Setup runs, so the sectors MakeSky marks count as sky in this case's level.
		level.State.Hold(LevelSkyFlat, TestSkyFlat);
		if (c.Setup)
			c.Setup();
		FTraceResult result{};
		EXPECT_EQ(TraceRay(c.Ray, result, 0, c.WallMask, nullptr, c.Flags), c.Hit);
		EXPECT_EQ(result.hitType, c.Type);
		// A sky miss reports the point where the ray met the sky, about x 611 for the ray from x
		// 600 at 80 degrees. A plain miss reports the far end of the ray.
		EXPECT_NEAR(ToUnits(result.x), c.X, 1.0);
		EXPECT_NEAR(ToUnits(result.z), c.Z, 1.0);
		EXPECT_EQ(result.sector, SectorNumber(c.Sector));
		EXPECT_EQ(result.crossedWater, c.CrossedWater < 0 ? nullptr : SectorNumber(c.CrossedWater));
		// Tier, side and line are compared for wall hits and for the one kind of miss that comes
		// from an upper wall, the sky one.
		if (c.Type == TRACE_HitWall || (!c.Hit && c.Tier == TIER_Upper))
		{
			EXPECT_EQ(result.tier, c.Tier);
			EXPECT_EQ(int(result.side), c.Side);
			EXPECT_NE(result.line, nullptr);
		}
		if (!c.Hit)
			continue;
		// Works the length out again from the hit point, in two steps for the three axes. For the
		// ceiling ray it is the diagonal of 64 by 64, about 90.5 units, so the fraction should be
		// near 90.5 / 400, or 0.23.
		const double travelled = std::hypot(ToUnits(result.x) - c.Ray.X, ToUnits(result.z) - c.Ray.Z);
		const double sideways = ToUnits(result.y) - c.Ray.Y;
		EXPECT_NEAR(ToUnits(result.distance), std::hypot(travelled, sideways), 1.0);
		EXPECT_NEAR(result.fraction / 65536.0, ToUnits(result.distance) / c.Ray.Distance, 0.01);
	}
}

// Exact where the table above allows a unit: 300 units east of x 64 is 364, and the fraction is a
// whole FRACUNIT. The actor and the line must come back null.
TEST(TraceLine, MissReportsTheEndAtTheWholeDistance)
{
	FLevelFixture level(TraceMap());
	FTraceResult result{};
	EXPECT_FALSE(TraceRay({64, 128, 64, 0, 0, 300}, result));
	EXPECT_EQ(result.x, Units(364));
	EXPECT_EQ(result.y, Units(128));
	EXPECT_EQ(result.z, Units(64));
	EXPECT_EQ(result.distance, Units(300));
	EXPECT_EQ(result.fraction, FRACUNIT);
	EXPECT_EQ(result.actor, nullptr);
	EXPECT_EQ(result.line, nullptr);
}

TEST(TraceLine, ActorsByMaskTopAndIgnore)
{
	// The target's box spans x 384..416, z 0..56.
	struct FActorCase
	{
		const char *Name;
		FRay Ray;
		uint32_t Mask;
		bool IgnoreShooter;
		ETraceHit Type;
		double X, Z;
	};
	// Slopes rather than round degrees. At 0.14 a ray from height 70 is still at 58.2 over the
	// box's near edge, x 384, and falls to the top, 56, at x 400. At 0.07 it is at about 61.9 when
	// it leaves the box at x 416, so it passes over.
	const double steep = std::atan(0.14) * 180 / M_PI, shallow = std::atan(0.07) * 180 / M_PI;
	const std::vector<FActorCase> cases = {
		{"straight into its side", {340, 128, 30, 0, 0, 150}, AActor::MF_SHOOTABLE, false, TRACE_HitActor, 384, 30},
		{"no actor mask passes it", {340, 128, 30, 0, 0, 150}, 0, false, TRACE_HitNone, 490, 30},
		{"a mask it lacks passes it", {340, 128, 30, 0, 0, 150}, AActor::MF_PICKUPITEM, false, TRACE_HitNone, 490, 30},
		{"dropping into its top", {300, 128, 70, 0, -steep, 200}, AActor::MF_SHOOTABLE, false, TRACE_HitActor,
		 300 + 14 / 0.14, 56},
		{"dropping, but past it first", {300, 128, 70, 0, -shallow, 150}, AActor::MF_SHOOTABLE, false,
		 TRACE_HitNone, 300 + 150 * std::cos(std::atan(0.07)), 70 - 150 * std::sin(std::atan(0.07))},
		{"level above its top", {300, 128, 60, 0, 0, 200}, AActor::MF_SHOOTABLE, false, TRACE_HitNone, 500, 60},
		{"the shooter's own box is passed when ignored", {300, 128, 30, 0, 0, 150}, AActor::MF_SHOOTABLE, true,
		 TRACE_HitActor, 384, 30},
		{"the shooter's own box is hit otherwise", {300, 128, 30, 0, 0, 150}, AActor::MF_SHOOTABLE, false,
		 TRACE_HitActor, 300, 30},
	};
	for (const FActorCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLevelFixture level(TraceMap());
		AActor *target = level.Spawn<ALevelWalker>(400, 128);
		// Present in each case, its box reaching from x 284 to 316. Rays that must not meet it
		// start at 340, pass over its top, or name it as the actor to ignore.
		AActor *shooter = level.Spawn<ALevelWalker>(300, 128);
		FTraceResult result{};
		EXPECT_EQ(TraceRay(c.Ray, result, c.Mask, 0, c.IgnoreShooter ? shooter : nullptr), c.Type != TRACE_HitNone);
		EXPECT_EQ(result.hitType, c.Type);
		EXPECT_NEAR(ToUnits(result.x), c.X, 1.0);
		EXPECT_NEAR(ToUnits(result.z), c.Z, 1.0);
		if (c.Type == TRACE_HitActor)
		{
			// The two boxes are far apart, so the x of the hit tells which actor was met: 300 is
			// the shooter, 384 or 400 the target.
			EXPECT_EQ(result.actor, ToUnits(result.x) > 350 ? target : shooter);
		}
	}
}

TEST(TraceLine, CallbackDecidesWhichHitEndsTheTrace)
{
	FLevelFixture level(TraceMap());
	AActor *first = level.Spawn<ALevelWalker>(340, 128);
	AActor *second = level.Spawn<ALevelWalker>(440, 128);
	std::vector<ETraceHit> seen;
	std::vector<AActor *> actors;
	FTraceResult result{};
	FSector &start = FLevelFixture::SectorAt(64, 128);
	// Height 50 is chosen to fit: under the actors' tops at 56 and inside the window's opening, so
	// both actors and then the outer wall lie on one level ray.
	const bool hit = P_TraceLine(Units(64), Units(128), Units(50), &start, FRACUNIT, 0, 0, Units(2000),
	                             AActor::MF_SHOOTABLE, 0, nullptr, result, 0, [&](const FTraceResult &r) {
		                             seen.push_back(r.hitType);
		                             actors.push_back(r.actor);
		                             // True lets the trace go on past a hit, false ends it there.
		                             // Actors are passed and the first wall is final, which is why
		                             // the result below holds the wall and not an actor.
		                             return r.hitType == TRACE_HitActor;
	                             });
	EXPECT_TRUE(hit);
	EXPECT_EQ(seen, (std::vector<ETraceHit>{TRACE_HitActor, TRACE_HitActor, TRACE_HitWall}));
	EXPECT_EQ(actors, (std::vector<AActor *>{first, second, nullptr}));
	EXPECT_EQ(result.hitType, TRACE_HitWall);
	// One fraction step of a 2000 unit ray is 2000 / 65536, about 0.03 units, so 0.05 leaves room
	// for a single step.
	EXPECT_NEAR(ToUnits(result.x), 784, 0.05);  // a fraction step of 2000 units
}

TEST(TraceLine, CompatTraceIgnoresLinesInsideOneSector)
{
	for (bool compat : {false, true})
	{
		SCOPED_TRACE(compat ? "compat_trace on" : "compat_trace off");
		FLevelFixture level(TraceMap());
		const bool saved = compat_trace;
		// Registered before the setting is changed, so the old value comes back even if the test
		// stops early.
		level.State.OnExit([saved] { compat_trace = saved; });
		compat_trace = compat;
		FLine &inner = FLevelFixture::LineBetween(128, 0, 128, 256);
		// Both sides now lead to the same sector, which is what compat_trace looks for. The flag
		// below would stop the ray here through the wall mask, so with the setting on, passing to
		// the outer wall at 784 shows that the line was skipped.
		inner.BackSector = inner.FrontSector;
		inner.Flags |= LF_BlockEverything;
		FTraceResult result{};
		EXPECT_TRUE(TraceRay({64, 128, 64, 0, 0, 1000}, result, 0, LF_BlockEverything));
		EXPECT_EQ(result.hitType, TRACE_HitWall);
		EXPECT_EQ(result.line, compat ? &FLevelFixture::LineBetween(784, 0, 784, 256) : &inner);
		EXPECT_NEAR(ToUnits(result.x), compat ? 784 : 128, 1.0);
	}
}

TEST(TraceLine, FarEndsStopAtTheEdgeOfTheRangeInsteadOfWrapping)
{
	struct FFarCase
	{
		const char *Name;
		double Angle;
		double X;  // of the wall hit
	};
	const std::vector<FFarCase> cases = {{"east", 0, 784}, {"west", 180, 0}};
	for (const FFarCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLevelFixture level(TraceMap());
		FTraceResult result{};
		FSector &start = FLevelFixture::SectorAt(400, 128);
		const fixed_t vx = c.Angle == 0 ? FRACUNIT : -FRACUNIT;
		// INT32_MAX is almost 32768 units. Eastward from x 400 the end would be near 33168, beyond
		// what fixed_t can hold; wrapped round, it would lie to the west and the ray would meet
		// the wrong wall.
		EXPECT_TRUE(P_TraceLine(Units(400), Units(128), Units(64), &start, vx, 0, 0, INT32_MAX, 0, 0, nullptr,
		                        result));
		EXPECT_EQ(result.hitType, TRACE_HitWall);
		EXPECT_NEAR(ToUnits(result.x), c.X, 1.0);
	}

	// Straight up from high in a sector with no ceiling in reach: the miss
	// ends at the last point inside the range.
	FLevelFixture level(TraceMap());
	FSector &room = FLevelFixture::SectorAt(400, 128);
	room.CeilingPlane.D = INT32_MIN + 1;
	room.CeilingPlane.C = -FRACUNIT;
	room.CeilingPlane.InvC = -FRACUNIT;
	FTraceResult result{};
	// The end would be at height 40000, while the range stops just under 32768.
	EXPECT_FALSE(P_TraceLine(Units(400), Units(128), Units(30000), &room, 0, 0, FRACUNIT, Units(10000), 0, 0,
	                         nullptr, result));
	EXPECT_EQ(result.z, INT32_MAX);
	EXPECT_EQ(result.x, Units(400));
	// Only about 2768 of the 10000 units fit, so the distance is what was really covered and the
	// fraction is about 0.28 rather than a whole one.
	EXPECT_EQ(result.distance, fixed_t(INT32_MAX - Units(30000)));
	EXPECT_LT(result.fraction, FRACUNIT);
}

TEST(TraceLine, TriggersCrossedAndHitLinesAndMayTraceAgainInside)
{
	struct FTriggerCase
	{
		const char *Name;
		FRay Ray;
		uint32_t Flags;
		std::vector<std::pair<ELineActivation, int>> Triggers;  // kind, side
		double EndX;
	};
	// East from A2 every line is met from its front; west from B every
	// two-sided line from its back, and the outer wall from its front.
	const auto four = [](ELineActivation kind) { return std::vector<std::pair<ELineActivation, int>>(4, {kind, 0}); };
	// East of A2 the two-sided lines are at x 256, 272, 528 and 656. The fifth impact is the outer
	// wall at 784: it is hit but not crossed, so the crossing case expects four.
	std::vector<std::pair<ELineActivation, int>> eastImpacts = four(ACT_Impact);
	eastImpacts.push_back({ACT_Impact, 0});
	const std::vector<FTriggerCase> cases = {
		{"no flags", {200, 128, 64, 0, 0, 1000}, 0, {}, 784},
		{"crossing, east", {200, 128, 64, 0, 0, 1000}, TF_CrossProjectileLines, four(ACT_ProjectileCross), 784},
		{"impact, east", {200, 128, 64, 0, 0, 1000}, TF_HitImpactLines, eastImpacts, 784},
		{"crossing, west", {400, 128, 64, 180, 0, 1000}, TF_CrossProjectileLines,
		 {{ACT_ProjectileCross, 1}, {ACT_ProjectileCross, 1}, {ACT_ProjectileCross, 1}}, 0},
		{"impact, west", {400, 128, 64, 180, 0, 1000}, TF_HitImpactLines,
		 {{ACT_Impact, 1}, {ACT_Impact, 1}, {ACT_Impact, 1}, {ACT_Impact, 0}}, 0},
	};
	for (const FTriggerCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLevelFixture level(TraceMap());
		// Passed to the trace as the actor to ignore, and expected in the log as the one who sets
		// the lines off.
		AActor *shooter = level.Spawn<ALevelWalker>(c.Ray.X, c.Ray.Y);
		const std::string by = std::string(" by ") + shooter->FetchClass()->TypeName.GetText();
		// Made after the level and the shooter, so that calls made while spawning stay out of the
		// log, which is compared whole. The callback has to be set after it, because the scope
		// clears it.
		FRecordingScope recording;
		// Every triggered line traces again, as a line's special may.
		std::vector<double> innerEnds;
		PlayRecorder.OnLineSpecial = [&](FLine *, AActor *, int, int) {
			FTraceResult inner{};
			// Goes north from y 64 for 100 units and ends at 164, inside room A1. It passes no
			// trigger flags, so it sets off no lines and the callback cannot call itself.
			TraceRay({64, 64, 20, 90, 0, 100}, inner);
			innerEnds.push_back(ToUnits(inner.y));
		};
		FTraceResult result{};
		EXPECT_TRUE(TraceRay(c.Ray, result, 0, 0, shooter, c.Flags));
		std::vector<std::string> expected;
		for (const auto &[kind, side] : c.Triggers)
			expected.push_back("line special " + std::to_string(int(kind)) + by + " from side " + std::to_string(side));
		EXPECT_EQ(PlayRecorder.Log, expected);
		// One inner trace for each trigger, and the same end each time: the outer trace must not
		// leak into the inner one. The checks that follow show the reverse, that the outer ray
		// still reaches its wall at height 64.
		EXPECT_EQ(innerEnds, std::vector<double>(c.Triggers.size(), 164.0));
		EXPECT_EQ(result.hitType, TRACE_HitWall);
		EXPECT_NEAR(ToUnits(result.x), c.EndX, 0.01);
		EXPECT_EQ(result.z, Units(64));
	}
}

TEST(TraceLine, SprayCommandPutsTheDecalOnTheWallAhead)
{
	struct FSprayCase
	{
		const char *Name;
		double X, Y;
		angle_t Angle;
		bool Decal;
	};
	// 0xC0000000 is three quarters of a full turn, which is south. East of x 300 the first solid
	// wall is at 784, 484 units off, and no decal is expected there.
	const std::vector<FSprayCase> cases = {
		{"a wall 128 units south", 440, 128, 0xC0000000u, true},
		{"nothing within reach east", 300, 128, 0, false},
	};
	for (const FSprayCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLevelFixture level(TraceMap());
		// Kept so that the player does not go on pointing at this case's body after its level is
		// gone.
		level.State.Keep(G_Players[0].body);
		APlayerPawn *body = level.Spawn<APlayerPawn>(c.X, c.Y);
		body->Angle = c.Angle;
		body->Pitch = 0;
		G_Players[0].body = body;
		// Starts after the body is spawned, with an empty list of decals, so what is found below
		// comes from the command.
		FRecordingScope recording;
		const char payload[] = "SprayTest";
		// sizeof counts the closing zero, so the reader gets the nine letters and the end of the
		// string.
		FByteReader reader(reinterpret_cast<const uint8_t *>(payload), sizeof(payload));
		D_ExecuteNetCommand(NCMD_SPRAY, reader, 0);
		if (!c.Decal)
		{
			EXPECT_TRUE(PlayRecorder.Decals.empty());
			continue;
		}
		// Stops the test here if the count is wrong, since the next line reads the first entry.
		ASSERT_EQ(PlayRecorder.Decals.size(), 1u);
		const FRecordedDecal &decal = PlayRecorder.Decals[0];
		EXPECT_EQ(decal.Name, "SprayTest");
		EXPECT_NEAR(ToUnits(decal.X), c.X, 1.0);
		EXPECT_NEAR(ToUnits(decal.Y), 0, 1.0);
		// Eye level: three quarters of the body's height.
		EXPECT_NEAR(ToUnits(decal.Z), ToUnits(body->height - body->height / 4), 1.0);
		const FLine &wall = FLevelFixture::LineBetween(272, 0, 528, 0);
		// The body stands inside room B, so the decal belongs on the front side of that room's
		// south wall.
		EXPECT_EQ(decal.Side, &Level.Sides[wall.SideFront]);
		EXPECT_EQ(decal.Colour, 0u);
	}
}

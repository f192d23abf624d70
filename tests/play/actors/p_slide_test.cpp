// Wall slides (along the wall, bounced on ice, into a corner, through
// player-blocking lines) and wall bounces of bouncing missiles.
#include "play/actors/p_slide.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/m_fixed.h"
#include "game/g_gamevars.h"
#include "maps/r_defs.h"
#include "play/actors/p_maputl.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "tests/play/actors/movement_support.h"

namespace
{
fixed_t Cosine(angle_t angle)
{
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}
fixed_t Sine(angle_t angle)
{
	return FineSineTable[angle >> AngleToFineShift];
}

// One room whose east wall runs from (256, 256) to (404, 0), 30 degrees off
// the vertical.
FMapFixture SlantedWallMap()
{
	FMapPolygon room;
	room.Corners = {{0, 0}, {0, 256}, {256, 256}, {404, 0}};
	room.Sector = {0, 128, "FLAT", "FLAT", 160, 0, 0};
	std::vector<FMapPolygon> rooms = {room};
	return FMapFixture{"slanted wall", rooms, MapFromPolygons(rooms, "WALL")};
}

int Grunts()
{
	return int(std::count(MoveRecorder.Sounds.begin(), MoveRecorder.Sounds.end(), "*grunt"));
}

void Ice(FSector &sector)
{
	sector.Special |= FRICTION_MASK;
	sector.Friction = 0xF800;
	sector.MoveFactor = 0x800;
}
}  // namespace

// W's west wall (x -256) is 10 units beyond the lead corner of a walker at
// x -230: the walker stops 1/32 of the move short of it, and the rest of
// the move (11/16 of it) goes on along the wall only.
TEST(Slide, AlongAStraightWallKeepsTheParallelPart)
{
	FMoveLevel level;
	AActor *walker = level.Spawn<AMoveWalker>(-230, 128);
	P_SlideAlongWalls(walker, Units(-32), Units(16), 1);
	EXPECT_EQ(SlideState.BestSlideLine, &FLevelFixture::LineBetween(-256, 0, -256, 256));
	EXPECT_EQ(walker->MomX, 0);
	EXPECT_EQ(walker->MomY, Units(11));
	EXPECT_EQ(walker->X, Units(-239));
	EXPECT_EQ(walker->Y, Units(128 + 4.5 + 11));
}

// The clipped move times the step count is taken in 64 bits: past the
// 32-bit range the momentum saturates instead of wrapping round.
TEST(Slide, MomentumSaturatesAtHugeStepCounts)
{
	FMoveLevel level;
	AActor *walker = level.Spawn<AMoveWalker>(-230, 128);
	P_SlideAlongWalls(walker, Units(-32), Units(16), 1 << 20);
	EXPECT_EQ(walker->MomX, 0);
	EXPECT_EQ(walker->MomY, INT32_MAX);
	walker = level.Spawn<AMoveWalker>(-230, 200);
	P_SlideAlongWalls(walker, Units(-32), Units(-16), 1 << 20);
	EXPECT_EQ(walker->MomY, INT32_MIN);
}

// Along a slanted wall the momentum is the move's part along the wall,
// times the steps of the tic.
TEST(Slide, AlongASlantedWallKeepsTheParallelPart)
{
	FMoveLevel level(SlantedWallMap());
	AActor *walker = level.Spawn<AMoveWalker>(315, 100);
	const fixed_t tryx = Units(24), tryy = Units(8);
	P_SlideAlongWalls(walker, tryx, tryy, 2);
	const FLine &wall = FLevelFixture::LineBetween(256, 256, 404, 0);
	ASSERT_EQ(SlideState.BestSlideLine, &wall);
	const double dx = 148, dy = -256, length = std::hypot(dx, dy);
	const double momX = walker->MomX / 65536.0, momY = walker->MomY / 65536.0;
	EXPECT_NEAR(momX * dy - momY * dx, 0, 0.05 * length);  // parallel to the wall
	const double rest = 1 - (SlideState.BestSlideFraction + 0x800) / 65536.0;
	const double along = (24 * dx + 8 * dy) / length * rest * 2;
	EXPECT_NEAR((momX * dx + momY * dy) / length, along, 0.05);
	EXPECT_LT(walker->X + walker->radius, wall.StartVertex->X + (walker->Y - Units(256)) * -148 / 256);
}

TEST(Slide, OnIceAFastSliderBouncesBackWithAGrunt)
{
	struct
	{
		const char *Name;
		bool Icy;
		fixed_t TryY;
		fixed_t MomX, MomY;
		int Grunts;
	} cases[] = {
	    {"on ice", true, Units(8), Units(11), Units(2.75), 1},
	    {"without ice", false, Units(8), 0, Units(5.5), 0},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoveLevel level;
		FMoveRecording recording;
		if (c.Icy)
			Ice(FLevelFixture::SectorAt(-128, 128));
		AActor *body = level.SpawnPlayer(-230, 128);
		P_SlideAlongWalls(body, Units(-32), c.TryY, 1);
		EXPECT_EQ(body->MomX, c.MomX);
		EXPECT_EQ(body->MomY, c.MomY);
		EXPECT_EQ(Grunts(), c.Grunts);
	}
}

// Into W's south-west corner: the first wall turns the move along it, the
// second stops it; the walker stays inside the room.
TEST(Slide, IntoACornerStaysInside)
{
	FMoveLevel level;
	AActor *walker = level.Spawn<AMoveWalker>(-236, 20);
	P_SlideAlongWalls(walker, Units(-16), Units(-16), 1);
	EXPECT_GE(walker->X, Units(-240));
	EXPECT_GE(walker->Y, Units(16));
	EXPECT_TRUE(walker->X < Units(-236) || walker->Y < Units(20));
}

// A line that blocks players is a wall to a player's slide; a monster
// slides past it.
TEST(Slide, PlayerBlockingLinesStopOnlyPlayers)
{
	for (const bool player : {true, false})
	{
		SCOPED_TRACE(player ? "player" : "monster");
		FMoveLevel level;
		FLevelFixture::LineBetween(0, 0, 0, 256).Flags |= LF_BlockPlayers;
		AActor *mover = player ? static_cast<AActor *>(level.SpawnPlayer(30, 128)) : level.Spawn<AMoveWalker>(30, 128);
		P_SlideAlongWalls(mover, Units(-32), Units(8), 1);
		if (player)
		{
			EXPECT_EQ(SlideState.BestSlideLine, &FLevelFixture::LineBetween(0, 0, 0, 256));
			EXPECT_GE(mover->X, Units(16));
			EXPECT_EQ(mover->MomX, 0);
		}
		else
		{
			EXPECT_EQ(SlideState.BestSlideFraction, NoSlideFraction);
		}
	}
}

// Off W's west wall (x -256, running north): the angle mirrors in the wall,
// the speed keeps three quarters of the rough speed; at a horizon line the
// bouncer goes silently.
TEST(Bounce, OffAWall)
{
	for (const uint8_t special : {0, 9})
	{
		SCOPED_TRACE(special);
		FMoveLevel level;
		FLevelFixture::LineBetween(-256, 0, -256, 256).Special = special;
		AActor *bouncer = level.Spawn<AMoveBouncer>(-244, 128, 0);
		bouncer->seesound = 1;
		bouncer->MomX = Units(-8);
		bouncer->MomY = Units(4);
		ASSERT_TRUE(P_BounceOffWall(bouncer));
		if (special == 9)
		{
			EXPECT_NE(bouncer->ObjectFlags & OF_PendingDestroy, 0u);
			EXPECT_EQ(bouncer->seesound, 0);
			continue;
		}
		const angle_t angle = ANGLE_180 - R_VectorAngle(0, 0, Units(-8), Units(4));
		EXPECT_EQ(bouncer->Angle, angle);
		EXPECT_EQ(bouncer->MomX, FixedMul(Units(7.5), Cosine(angle)));
		EXPECT_EQ(bouncer->MomY, FixedMul(Units(7.5), Sine(angle)));
		EXPECT_EQ(bouncer->X, Units(-244));
	}
}

// A bouncer whose box already crosses the slanted wall is first put a
// radius away along its new direction.
TEST(Bounce, OutOfAWallItOverlaps)
{
	FMoveLevel level(SlantedWallMap());
	AActor *bouncer = level.Spawn<AMoveBouncer>(325, 128, 0);
	bouncer->MomX = Units(8);
	bouncer->MomY = 0;
	const fixed_t x = bouncer->X, y = bouncer->Y;
	ASSERT_TRUE(P_BounceOffWall(bouncer));
	EXPECT_EQ(SlideState.BestSlideLine, &FLevelFixture::LineBetween(256, 256, 404, 0));
	EXPECT_EQ(bouncer->X, x + FixedMul(Units(8), Cosine(bouncer->Angle)));
	EXPECT_EQ(bouncer->Y, y + FixedMul(Units(8), Sine(bouncer->Angle)));
	EXPECT_LT(bouncer->MomX, 0);
}

TEST(Bounce, OffThePlaneWhenNoWallIsInTheWay)
{
	FMoveLevel level;
	auto *bouncer = level.Spawn<AMoveBouncer>(-128, 128, Units(20));
	bouncer->MomX = Units(2);
	bouncer->MomZ = -Units(4);
	ASSERT_TRUE(P_BounceOffWall(bouncer));
	EXPECT_EQ(bouncer->LastPlane, &FLevelFixture::SectorAt(-128, 128).FloorPlane);
	bouncer->Z = Units(100);
	ASSERT_TRUE(P_BounceOffWall(bouncer));
	EXPECT_EQ(bouncer->LastPlane, &FLevelFixture::SectorAt(-128, 128).CeilingPlane);
	EXPECT_FALSE(P_BounceOffWall(level.Spawn<ALevelMissile>(-128, 128)));
}

// The world mover replay: a level with a crusher, a crushing floor, a stair
// of each kind with a reset, a donut and a pillar that closes and opens
// again runs twice from a fresh level; every tic's hash over the sectors'
// planes, flats, specials, stair fields and mover links and the actors'
// heights must agree, and the last one is checked in, so a build that
// computes differently (another compiler, the sanitizers) fails.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/objectclass.h"
#include "maps/p_level.h"
#include "play/world/p_ceilings.h"
#include "play/world/p_floors.h"
#include "play/world/p_pillar.h"
#include "play/world/p_stairs.h"
#include "tests/play/world/mover_rooms.h"

namespace
{
constexpr int Tics = 700;
constexpr int PillarOpensAt = 300;
constexpr int PictureAt = 100;
constexpr uint64_t CheckedInHash = 0x578edc39eafa153d;

enum
{
	CrusherTag = 1,
	CrushFloorTag = 2,
	StairLinesTag = 3,
	StairSpecialsTag = 4,
	StairSyncTag = 5,
	DonutTag = 6,
	PillarTag = 7,
};

FMapPolygon Room(int16_t left, int16_t right, int16_t floor, int16_t tag)
{
	FMapPolygon room;
	room.Corners = {{left, 0}, {left, 128}, {right, 128}, {right, 0}};
	room.Sector = {floor, 128, "FLAT", "FLAT", 160, 0, tag};
	return room;
}

// West to east: a donut's pillar, ring and outer room (the ring listed first,
// its first line facing the outer room), the crusher room, the crushing
// floor's room, three stairs of three rooms each (by lines, by specials,
// synchronised) and the pillar room, each room in front of its east line.
FMapFixture ReplayMap()
{
	FMapPolygon ring;
	ring.Corners = {{256, 128}, {256, 0}, {128, 0}, {128, 128}};
	ring.Sector = {-24, 128, "FLAT", "FLAT", 160, 0, 0};
	std::vector<FMapPolygon> rooms = {ring, Room(0, 128, 32, DonutTag), Room(256, 384, 8, 0)};
	rooms.push_back(Room(384, 448, 0, CrusherTag));
	rooms.push_back(Room(448, 512, 0, CrushFloorTag));
	const int16_t stairTags[] = {StairLinesTag, StairSpecialsTag, StairSyncTag};
	for (int stair = 0; stair < 3; ++stair)
	{
		for (int step = 0; step < 3; ++step)
		{
			const int16_t left = int16_t(512 + 192 * stair + 64 * step);
			rooms.push_back(Room(left, int16_t(left + 64), 0, step == 0 ? stairTags[stair] : 0));
		}
	}
	rooms.push_back(Room(1088, 1152, 0, PillarTag));
	return {"mover replay", rooms, MapFromPolygons(rooms, "WALL")};
}

struct FHash
{
	uint64_t Value = 0xcbf29ce484222325ull;

	void Add(int64_t value)
	{
		for (int byte = 0; byte < 8; ++byte)
		{
			Value ^= uint64_t(value) >> (8 * byte) & 0xff;
			Value *= 0x100000001b3ull;
		}
	}
	void Add(const std::string &text)
	{
		for (char c : text)
			Add(int64_t(uint8_t(c)));
	}
};

// A mover link as its class and the sector it moves, the same in every run.
void AddLink(FHash &hash, DSectorEffect *mover)
{
	if (mover == nullptr)
	{
		hash.Add(-1);
		return;
	}
	hash.Add(mover->FetchClass()->TypeName.GetText());
	hash.Add(int64_t(mover->GetSector() - &Level.Sectors[0]));
}

uint64_t WorldHash(const std::vector<AActor *> &actors)
{
	FHash hash;
	for (FSector &sector : Level.Sectors)
	{
		for (int64_t value : {int64_t(sector.FloorPlane.D), int64_t(sector.CeilingPlane.D),
		                      int64_t(sector.FloorTexZ), int64_t(sector.CeilingTexZ), int64_t(sector.FloorTexture),
		                      int64_t(sector.CeilingTexture), int64_t(sector.Special), int64_t(sector.StairLock),
		                      int64_t(sector.PrevStairSector), int64_t(sector.NextStairSector)})
			hash.Add(value);
		AddLink(hash, sector.FloorMover);
		AddLink(hash, sector.CeilingMover);
	}
	for (const AActor *actor : actors)
		hash.Add(actor->Z);
	return hash.Value;
}

// Each room's floor and ceiling in whole units, "*" when its floor moves.
std::string Picture(FMoverLevel &level)
{
	std::string text;
	for (int i = 0; i < int(Level.Sectors.Size()); ++i)
	{
		const FSector &sector = level.Sector(i);
		text += (i == 0 ? "" : " ") + std::to_string(int(FloorAt(sector))) + "/" +
			std::to_string(int(CeilingAt(sector))) + (sector.FloorMover != nullptr ? "*" : "");
	}
	return text;
}

struct FRun
{
	std::vector<uint64_t> Hashes;
	std::string Middle, End;
};

// The hashes after each tic of one run from a fresh level, and what the
// rooms look like on the way and at the end.
FRun Replay()
{
	FMoverLevel level(ReplayMap());
	// Flats of their own per group, so that the stair by lines stops at its
	// third room; the specials the other two stairs step by.
	const int textures[] = {40, 41, 42, 43, 44, 30, 30, 30, 31, 31, 31, 32, 32, 32, 45};
	const uint16_t specials[] = {0, 0, 0, 0, 0, 0, 0, 0, 26, 27, 26, 26, 27, 26, 0};
	for (size_t i = 0; i < std::size(textures); ++i)
	{
		level.Sector(int(i)).FloorTexture = textures[i];
		level.Sector(int(i)).Special = specials[i];
	}
	const std::vector<AActor *> actors = {level.Spawn<ALevelCrate>(416, 64), level.Spawn<ALevelCrate>(480, 64)};

	EXPECT_TRUE(EV_StartCeiling(CEIL_CrushAndRaise, nullptr, CrusherTag, Units(2), Units(1), 0, 10, CEILSOUND_Normal,
		0));
	EXPECT_TRUE(EV_StartFloor(FLOOR_RaiseAndCrush, nullptr, CrushFloorTag, Units(1), 0, 10, 0));
	EXPECT_TRUE(EV_StartStairs(StairLinesTag, STAIRS_Up, nullptr, Units(8), Units(1), 10, 200, false,
		STAIRS_ByLines));
	EXPECT_TRUE(EV_StartStairs(StairSpecialsTag, STAIRS_Down, nullptr, Units(8), Units(1), 5, 150, false,
		STAIRS_AlternateSpecials));
	EXPECT_TRUE(EV_StartStairs(StairSyncTag, STAIRS_Up, nullptr, Units(16), Units(1), 0, 250, false,
		STAIRS_SyncSpecials));
	EXPECT_TRUE(EV_StartDonut(DonutTag, Units(1), Units(1) / 2));
	EXPECT_TRUE(EV_StartPillar(PILLAR_Build, PillarTag, Units(2), 0, 0, -1));
	FRun run;
	run.Hashes.reserve(Tics);
	for (int tic = 0; tic < Tics; ++tic)
	{
		if (tic == PillarOpensAt)
		{
			EXPECT_TRUE(EV_StartPillar(PILLAR_Open, PillarTag, Units(2), Units(32), Units(32), -1));
		}
		RunTic();
		run.Hashes.push_back(WorldHash(actors));
		if (tic == PictureAt)
			run.Middle = Picture(level);
	}
	run.End = Picture(level);
	return run;
}
}  // namespace

TEST(WorldMoverReplay, SameLevelSameMovesEveryTic)
{
	const FRun first = Replay();
	const FRun second = Replay();
	ASSERT_EQ(first.Hashes.size(), size_t(Tics));
	ASSERT_EQ(second.Hashes.size(), size_t(Tics));
	for (int tic = 0; tic < Tics; ++tic)
		ASSERT_EQ(first.Hashes[size_t(tic)], second.Hashes[size_t(tic)]) << "tic " << tic;
	// On the way: the donut done, the crusher going back up, the crushing
	// floor still rising, the stairs waiting for their resets, the pillar
	// closed. At the end the stairs are back and the pillar open.
	EXPECT_EQ(first.Middle, "8/128 8/128 8/128 0/49 101/128* 8/128* 16/128* 24/128* -8/128* -16/128* -24/128* "
	                        "16/128* 32/128* 48/128* 64/64");
	EXPECT_EQ(first.End, "8/128 8/128 8/128 0/108 120/128 0/128 0/128 0/128 0/128 0/128 0/128 0/128 0/128 0/128 "
	                     "32/96");
	EXPECT_EQ(first.Hashes.back(), CheckedInHash) << std::hex << first.Hashes.back();
}

// Scrollers and pushers keep the simulation deterministic: the same level
// and seed run twice give the same things and offsets on every tic, and the
// last tic matches the value recorded when this was written.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/m_fixed.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "play/world/p_pusher.h"
#include "play/world/p_scroll.h"
#include "tests/play/world/scroll_rooms.h"

namespace
{
// Plays the scroll rooms through 700 tics and boils the state after every tic down to one hash.
// RunReplay builds a new level, then on every tic moves the control sector, clears the carry
// amounts, runs the tic and hashes the result. The test compares two runs tic by tic, then the
// final hash with the recorded one, so changing the rooms, the spawns, the tic count or the order
// of hashing calls for a new recorded value.
constexpr int ReplayTics = 700;
// The hash of the last tic.
constexpr uint64_t RecordedLastHash = 10130569381276279969ull;

// FNV-1a over the four bytes of each word, lowest first, so the hash does not depend on the
// machine's byte order.
struct FHash
{
	uint64_t Value = 0xCBF29CE484222325ull;
	void Add(int32_t word)
	{
		for (int shift = 0; shift < 32; shift += 8)
		{
			Value ^= uint8_t(uint32_t(word) >> shift);
			Value *= 0x100000001B3ull;
		}
	}
};

// The control sector goes up and down 4 a tic in a 64-tic cycle.
void MoveControl(int tic)
{
	// Lowering D raises the floor: tics 0 to 31 take it from 0 to 128 and tics 32 to 63 bring it
	// back. The subtraction is unsigned to stay clear of signed overflow.
	FSector &control = Level.Sectors[ScrollControl];
	const fixed_t step = ((tic / 32) % 2 == 0 ? 4 : -4) * FRACUNIT;
	control.FloorPlane.D = fixed_t(uint32_t(control.FloorPlane.D) - uint32_t(step));
}

std::vector<uint64_t> RunReplay()
{
	FScrollLevel level(ScrollRoomsMap());
	std::vector<AActor *> things;
	const double spots[][3] = {{40, 200, 0}, {200, 200, 32}, {100, 100, 0}, {64, 300, 0}, {200, 450, 70}};
	for (const auto &spot : spots)
		things.push_back(level.SpawnWindy(spot[0], spot[1], Units(spot[2])));
	// The water's floor of 64 now serves the pool: the thing at (64, 300) starts below it, the one
	// at (200, 450) starts above it at 70.
	Level.Sectors[ScrollPool].HeightSector = &Level.Sectors[ScrollWater];
	const int32_t west = FLevelFixture::LineBetween(0, 0, 0, 256).SideFront;
	new DScroller(SCROLL_Side, FRACUNIT, FRACUNIT / 3, ScrollNoControl, west, SCROLL_Steady);
	new DScroller(SCROLL_Floor, FRACUNIT / 2, 0, ScrollControl, ScrollRoom, SCROLL_Steady);
	new DScroller(SCROLL_Ceiling, 0, FRACUNIT / 7, ScrollNoControl, ScrollPool, SCROLL_Accelerative);
	new DScroller(SCROLL_Carry, FRACUNIT / 4, -FRACUNIT / 8, ScrollControl, ScrollRoom, SCROLL_Accelerative);
	new DScroller(SCROLL_Carry, FRACUNIT / 2, 0, ScrollNoControl, ScrollPool, SCROLL_Steady);
	new DPusher(PUSH_Wind, nullptr, 24, 40, nullptr, ScrollRoom);
	new DPusher(PUSH_Current, nullptr, 16, 200, nullptr, ScrollPool);
	new DPusher(PUSH_Wind, nullptr, 20, 0, nullptr, ScrollPool);
	new DPusher(PUSH_Point, nullptr, 60, 0, level.Spawn<ATestPushMarker>(128, 160), ScrollRoom);
	new DPusher(PUSH_Point, nullptr, 90, 0, level.Spawn<ATestPullMarker>(128, 400), ScrollPool);

	std::vector<uint64_t> hashes;
	for (int tic = 0; tic < ReplayTics; ++tic)
	{
		MoveControl(tic);
		// The carrying scrollers add to these amounts, so leftovers from the last tic would pile
		// up.
		LevelState.ClearSectorScrolls();
		RunTic();
		FHash hash;
		for (const AActor *thing : things)
			for (fixed_t value : {thing->X, thing->Y, thing->Z, thing->MomX, thing->MomY, thing->MomZ})
				hash.Add(value);
		for (const FSide &side : Level.Sides)
		{
			hash.Add(side.TextureOffset);
			hash.Add(side.RowOffset);
		}
		for (const FSector &sector : Level.Sectors)
			for (fixed_t value : {sector.FloorXOffset, sector.FloorYOffset, sector.CeilingXOffset, sector.CeilingYOffset})
				hash.Add(value);
		hashes.push_back(hash.Value);
	}
	return hashes;
}
}  // namespace

TEST(ScrollReplay, TwoRunsFromOneSeedAgreeOnEveryTic)
{
	const std::vector<uint64_t> first = RunReplay();
	const std::vector<uint64_t> second = RunReplay();
	ASSERT_EQ(first.size(), size_t(ReplayTics));
	EXPECT_EQ(first, second);
	// Two equal runs cannot show a change of behaviour that both share; the recorded hash can.
	EXPECT_EQ(first.back(), RecordedLastHash);
}

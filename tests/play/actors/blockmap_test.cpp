// The blockmap links, the touching-sector lists, the cell walks, the
// traversal of a segment and the line opening, on maps loaded as a game
// loads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/dobject.h"
#include "core/m_fixed.h"
#include "maps/p_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "render/r_main.h"
#include "tests/support/levelfixture.h"

namespace
{
// What the level's cells hold for one thing, found without the links: every
// cell its box touches, rows bottom to top, columns left to right.
std::vector<int32_t> CellsOfBox(const AActor *thing)
{
	std::vector<int32_t> cells;
	if ((thing->flagword1 & AActor::MF_NOBLOCKMAP) != 0)
		return cells;
	const FLevelBlockmap &blockmap = Level.Blockmap;
	const int64_t cell = int64_t(128) << FRACBITS;
	const int64_t left = int64_t(thing->X) - thing->radius, right = int64_t(thing->X) + thing->radius;
	const int64_t bottom = int64_t(thing->Y) - thing->radius, top = int64_t(thing->Y) + thing->radius;
	for (int32_t row = 0; row < blockmap.Rows; ++row)
	{
		const int64_t y0 = blockmap.OriginY + row * cell;
		for (int32_t column = 0; column < blockmap.Columns; ++column)
		{
			const int64_t x0 = blockmap.OriginX + column * cell;
			if (left < x0 + cell && right >= x0 && bottom < y0 + cell && top >= y0)
				cells.push_back(column + row * blockmap.Columns);
		}
	}
	return cells;
}

// The thing's links in chain order, each checked to sit in its cell's chain.
std::vector<int32_t> LinkedCells(const AActor *thing)
{
	std::vector<int32_t> cells;
	FBlockLink *const *slot = &thing->blocklinks;
	for (const FBlockLink *link = thing->blocklinks; link != nullptr; link = link->thingNext)
	{
		EXPECT_EQ(link->thing, thing);
		EXPECT_EQ(*link->thingPrevLink, link);
		EXPECT_EQ(link->thingPrevLink, slot);
		EXPECT_EQ(*link->cellPrevLink, link);
		bool inCell = false;
		for (const FBlockLink *other = Level.Blockmap.ThingLinks[size_t(link->cellIndex)]; other != nullptr;
		     other = other->cellNext)
			inCell |= other == link;
		EXPECT_TRUE(inCell) << "cell " << link->cellIndex;
		cells.push_back(link->cellIndex);
		slot = &link->thingNext;
	}
	return cells;
}

// Every sector the box crosses a line of, found over all lines of the level,
// and the thing's own.
std::set<const FSector *> SectorsTouched(const AActor *thing)
{
	std::set<const FSector *> sectors;
	if ((thing->flagword1 & AActor::MF_NOSECTOR) != 0 || thing->cursector == nullptr)
		return sectors;
	sectors.insert(thing->cursector);
	const fixed_t box[4] = {thing->Y + thing->radius, thing->Y - thing->radius, thing->X - thing->radius,
	                        thing->X + thing->radius};
	for (const FLine &line : Level.Lines)
	{
		if (box[BOXRIGHT] <= line.BboxLeft || box[BOXLEFT] >= line.BboxRight || box[BOXTOP] <= line.BboxBottom ||
		    box[BOXBOTTOM] >= line.BboxTop || P_BoxSideOfLine(box, &line) != -1)
			continue;
		sectors.insert(line.FrontSector);
		if (line.BackSector != nullptr)
			sectors.insert(line.BackSector);
	}
	return sectors;
}

std::set<const FSector *> TouchList(const AActor *thing)
{
	std::set<const FSector *> sectors;
	const FSecnode *previous = nullptr;
	for (const FSecnode *node = thing->touchlist; node != nullptr; node = node->thingNext)
	{
		EXPECT_EQ(node->thing, thing);
		EXPECT_EQ(node->thingPrev, previous);
		EXPECT_TRUE(sectors.insert(node->sector).second) << "one node per sector";
		bool inSector = false;
		for (const FSecnode *other = node->sector->TouchingThings; other != nullptr; other = other->sectorNext)
			inSector |= other == node;
		EXPECT_TRUE(inSector);
		previous = node;
	}
	return sectors;
}

int TimesInSectorList(const FSector &sector, const AActor *thing)
{
	int count = 0;
	for (const AActor *other = sector.ThingList; other != nullptr; other = other->sectornext)
		count += other == thing;
	return count;
}

size_t PoolBlocks()
{
	return FreeBlockLinks.BlockCount() + FreeSecnodes.BlockCount();
}

// Links and nodes in the whole level, counted from the cells and sectors.
void ExpectLevelHolds(size_t links, size_t nodes)
{
	size_t cellLinks = 0, sectorNodes = 0;
	for (const FBlockLink *head : Level.Blockmap.ThingLinks)
		for (const FBlockLink *link = head; link != nullptr; link = link->cellNext)
			++cellLinks;
	for (const FSector &sector : Level.Sectors)
		for (const FSecnode *node = sector.TouchingThings; node != nullptr; node = node->sectorNext)
			++sectorNodes;
	EXPECT_EQ(cellLinks, links);
	EXPECT_EQ(sectorNodes, nodes);
}
}  // namespace

// Many moves of things of every size, in and partly or wholly outside the
// grid, each compared with what the level's geometry says it must touch.
TEST(BlockmapLinks, EveryMoveMatchesTheGeometry)
{
	FLevelFixture level(LargeGridMap(6));
	std::mt19937 random(20260101);
	const double radii[] = {0, 4, 16.5, 20, 63.75, 64, 100, 128};
	const uint32_t flagSets[] = {0, AActor::MF_NOSECTOR, AActor::MF_NOBLOCKMAP,
	                             AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP};
	std::vector<AActor *> things;
	for (int i = 0; i < 16; ++i)
	{
		AActor *thing = level.Spawn<ALevelWalker>(64, 64);
		// Linked by the old flags: the first move unlinks by what it holds.
		thing->flagword1 |= flagSets[i % 4];
		things.push_back(thing);
	}
	auto coordinate = [&](int step) -> fixed_t {
		// Now and then a spot at the edge of the 16.16 range, where the box
		// reaches beyond 32 bits.
		if (step % 97 == 0)
			return (random() & 1) != 0 ? INT32_MAX - Units(10) : INT32_MIN + Units(10);
		return Units(-400) + fixed_t(random() % uint32_t(Units(1600)));
	};

	constexpr int Moves = 10000, WarmUp = 1000;
	size_t blocksAfterWarmUp = 0;
	for (int step = 0; step < Moves; ++step)
	{
		AActor *thing = things[size_t(step) % things.size()];
		thing->radius = Units(radii[random() % std::size(radii)]);
		std::set<const FSector *> before;
		for (FSecnode *node = thing->touchlist; node != nullptr; node = node->thingNext)
		{
			node->processed = 1;
			before.insert(node->sector);
		}
		const fixed_t x = coordinate(step), y = coordinate(step + 1);
		P_MoveThingTo(thing, x, y, 0);
		SCOPED_TRACE("move " + std::to_string(step) + " to " + std::to_string(x / 65536.0) + "," +
		             std::to_string(y / 65536.0) + " radius " + std::to_string(thing->radius / 65536.0));

		ASSERT_EQ(LinkedCells(thing), CellsOfBox(thing));
		ASSERT_EQ(thing->cursector, R_SubsectorAtPoint(x, y)->Sector);
		const bool inSector = (thing->flagword1 & AActor::MF_NOSECTOR) == 0;
		ASSERT_EQ(TimesInSectorList(*thing->cursector, thing), inSector ? 1 : 0);
		ASSERT_EQ(TouchList(thing), SectorsTouched(thing));
		for (FSecnode *node = thing->touchlist; node != nullptr; node = node->thingNext)
			ASSERT_EQ(node->processed, before.count(node->sector) != 0 ? 1 : 0) << "a reused node keeps its mark";

		if (step == WarmUp)
			blocksAfterWarmUp = PoolBlocks();
		if (step % 1000 == 999)
		{
			size_t links = 0, nodes = 0;
			for (const AActor *other : things)
			{
				links += CellsOfBox(other).size();
				nodes += SectorsTouched(other).size();
			}
			ExpectLevelHolds(links, nodes);
		}
	}
	EXPECT_EQ(PoolBlocks(), blocksAfterWarmUp) << "the moves took records the pools had not handed back";
}

// A flag that decides linking changes while the thing is linked; the thing
// is then destroyed and freed. Nothing of the level may still point at it.
TEST(BlockmapLinks, AFlagChangedWhileLinkedLeavesNoLinkBehind)
{
	struct FCase
	{
		const char *Name;
		uint32_t Flag;
		bool LinkedWithFlag;
	} cases[] = {
		{"sector flag set while in a sector", AActor::MF_NOSECTOR, false},
		{"blockmap flag set while in cells", AActor::MF_NOBLOCKMAP, false},
		{"sector flag cleared while in no sector", AActor::MF_NOSECTOR, true},
		{"blockmap flag cleared while in no cell", AActor::MF_NOBLOCKMAP, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLevelFixture level(LargeGridMap(3));
		AActor *neighbour = level.Spawn<ALevelWalker>(128, 128);
		AActor *thing = level.Spawn<ALevelWalker>(128, 128);
		if (c.LinkedWithFlag)
		{
			P_UnlinkThing(thing);
			thing->flagword1 |= c.Flag;
			P_LinkThingIntoMap(thing);
			thing->flagword1 &= ~c.Flag;
		}
		else
		{
			thing->flagword1 |= c.Flag;
		}
		const AActor *gone = thing;
		thing->Destroy();
		DObject::DestroyPendingObjects();

		for (const FSector &sector : Level.Sectors)
		{
			for (const AActor *other = sector.ThingList; other != nullptr; other = other->sectornext)
				ASSERT_NE(other, gone);
			for (const FSecnode *node = sector.TouchingThings; node != nullptr; node = node->sectorNext)
				ASSERT_NE(node->thing, gone);
		}
		for (const FBlockLink *head : Level.Blockmap.ThingLinks)
			for (const FBlockLink *link = head; link != nullptr; link = link->cellNext)
				ASSERT_NE(link->thing, gone);
		EXPECT_EQ(LinkedCells(neighbour), CellsOfBox(neighbour));
		EXPECT_EQ(TimesInSectorList(*neighbour->cursector, neighbour), 1);
	}
}

TEST(BlockmapLinks, RoughDistanceTakesHalfTheSmallerLeg)
{
	struct FCase
	{
		fixed_t Dx, Dy, Distance;
	} cases[] = {
		{Units(3), Units(4), Units(5.5)},
		{Units(-4), Units(3), Units(5.5)},
		{Units(10), 0, Units(10)},
		{0, 0, 0},
		{INT32_MIN, INT32_MIN, fixed_t(0xC0000000u)},  // 2^31 + 2^31 - 2^30, wrapped to 32 bits
	};
	for (const FCase &c : cases)
		EXPECT_EQ(P_RoughDistance(c.Dx, c.Dy), c.Distance) << c.Dx << "," << c.Dy;
}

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
#include "game/g_gamevars.h"
#include "render/r_main.h"
#include "play/actors/p_player.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/capture.h"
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
	// The box wraps to 32 bits as the engine's does.
	auto wrapped = [](int64_t value) { return fixed_t(uint32_t(value)); };
	const fixed_t box[4] = {wrapped(int64_t(thing->Y) + thing->radius), wrapped(int64_t(thing->Y) - thing->radius),
	                        wrapped(int64_t(thing->X) - thing->radius), wrapped(int64_t(thing->X) + thing->radius)};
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

// A map thing that keeps off lines, placed on one, is moved off it along
// the line's normal into the sector its centre is in, and the developer is
// told.
TEST(BlockmapLinks, AMapThingOnALineIsMovedOffIt)
{
	struct FCase
	{
		const char *Name;
		double X, Y;
		bool MapSpawning;
		double NewX, NewY;
		const char *Message;
	} cases[] = {
		{"on the line to the step", 250, 128, true, 236, 128, "lies on vertical line"},
		{"on the far side of the same line", 262, 128, true, 276, 128, "lies on vertical line"},
		{"on the outer wall", 505, 128, true, 492, 128, "lies on vertical line"},
		{"on a line between two like sectors", 128, 380, true, 128, 380, nullptr},
		{"clear of the line", 230, 128, true, 230, 128, nullptr},
		{"spawned during play", 250, 128, false, 250, 128, nullptr},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLevelFixture level(PositionTestMap());
		level.State.Keep(P_MapSpawning);
		const bool wasDeveloper = developer;
		level.State.OnExit([wasDeveloper] { developer = wasDeveloper; });
		developer = true;
		P_MapSpawning = c.MapSpawning;
		FOutputCapture output(1);
		AActor *decoration = level.Spawn<ALevelDecoration>(c.X, c.Y);
		const std::string text = output.Finish();
		P_MapSpawning = false;
		EXPECT_EQ(decoration->X, Units(c.NewX));
		EXPECT_EQ(decoration->Y, Units(c.NewY));
		EXPECT_EQ(decoration->cursector, R_SubsectorAtPoint(decoration->X, decoration->Y)->Sector);
		EXPECT_EQ(LinkedCells(decoration), CellsOfBox(decoration));
		if (c.Message == nullptr)
		{
			EXPECT_EQ(text.find("lies on"), std::string::npos) << text;
			continue;
		}
		const std::string expected = std::string("LevelDecoration at (") + std::to_string(int(c.X)) + "," +
		                             std::to_string(int(c.Y)) + ") " + c.Message;
		EXPECT_NE(text.find(expected), std::string::npos) << text;
		EXPECT_NE(text.find("distance = "), std::string::npos) << text;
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

namespace
{
struct FCell
{
	int32_t Column, Row;
	friend bool operator==(const FCell &, const FCell &) = default;
};

std::ostream &operator<<(std::ostream &out, const FCell &cell)
{
	return out << "(" << cell.Column << "," << cell.Row << ")";
}

// The cells a traversal collects, in order: a marker linked into each cell
// alone is moved, without relinking, onto the segment's start, so every
// collected cell hands over its marker at fraction 0, and entries of equal
// fraction come in collection order.
std::vector<FCell> CellsWalked(FLevelFixture &level, double x1, double y1, double x2, double y2)
{
	const FLevelBlockmap &blockmap = Level.Blockmap;
	std::vector<AActor *> markers;
	for (int32_t row = 0; row < blockmap.Rows; ++row)
	{
		for (int32_t column = 0; column < blockmap.Columns; ++column)
		{
			AActor *marker = level.Spawn<ALevelItem>(column * 128 + 64, row * 128 + 64);
			marker->radius = Units(8);
			P_MoveThingTo(marker, marker->X, marker->Y, 0);
			marker->X = Units(x1);
			marker->Y = Units(y1);
			markers.push_back(marker);
		}
	}
	std::vector<FCell> cells;
	P_TraceIntercepts(Units(x1), Units(y1), Units(x2), Units(y2), PT_AddThings, [&](const FIntercept &entry) {
		const size_t index = size_t(std::find(markers.begin(), markers.end(), entry.target.thing) - markers.begin());
		EXPECT_EQ(entry.fraction, 0);
		cells.push_back({int32_t(index) % blockmap.Columns, int32_t(index) / blockmap.Columns});
		return true;
	});
	for (AActor *marker : markers)
		marker->Destroy();
	return cells;
}

struct FDelivery
{
	bool IsLine;
	int32_t Index;  // line number, or the thing's place in the test's list
	fixed_t Fraction;
	friend bool operator==(const FDelivery &, const FDelivery &) = default;
};

std::ostream &operator<<(std::ostream &out, const FDelivery &entry)
{
	return out << (entry.IsLine ? "line " : "thing ") << entry.Index << " at " << entry.Fraction;
}

FDelivery Delivered(const FIntercept &entry, const std::vector<AActor *> &things)
{
	if (entry.isLine)
		return {true, int32_t(entry.target.line - Level.Lines.data()), entry.fraction};
	return {false, int32_t(std::find(things.begin(), things.end(), entry.target.thing) - things.begin()),
	        entry.fraction};
}

int32_t LineIndex(int x1, int y1, int x2, int y2)
{
	return int32_t(&FLevelFixture::LineBetween(x1, y1, x2, y2) - Level.Lines.data());
}

// fraction = numerator / denominator of the trace, as the traversal's 16.16
// quotient truncates it.
fixed_t Fraction(int64_t numerator, int64_t denominator)
{
	return fixed_t((numerator << FRACBITS) / denominator);
}
}  // namespace

TEST(TraverseCells, SegmentsCollectTheCellsTheyCross)
{
	FLevelFixture level(LargeGridMap(4));
	ASSERT_EQ(Level.Blockmap.OriginX, 0);
	ASSERT_EQ(Level.Blockmap.OriginY, 0);
	struct FCase
	{
		const char *Name;
		double X1, Y1, X2, Y2;
		std::vector<FCell> Cells;
	} cases[] = {
		{"along a row", 16, 64, 460, 64, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
		{"down a column", 64, 460, 64, 16, {{0, 3}, {0, 2}, {0, 1}, {0, 0}}},
		{"within one cell", 10, 10, 100, 100, {{0, 0}}},
		{"a shallow diagonal", 20, 40, 300, 200, {{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
		{"a 45-degree diagonal through corners: both cells beside each corner",
		 32, 32, 352, 352, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}},
		{"a 45-degree diagonal down to the left", 352, 352, 32, 32,
		 {{2, 2}, {1, 2}, {2, 1}, {1, 1}, {0, 1}, {1, 0}, {0, 0}}},
		{"from a cell edge: walked from a unit further right", 128, 64, 16, 64, {{1, 0}, {0, 0}}},
		{"from beyond the grid", -300, 64, 100, 64, {{0, 0}}},
		{"wholly outside the grid", -300, -300, -100, -100, {}},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(CellsWalked(level, c.X1, c.Y1, c.X2, c.Y2), c.Cells) << c.Name;
}

TEST(TraverseCells, AWalkEndsAfterAHundredCells)
{
	FLevelFixture level(CorridorMap(103));
	const std::vector<FCell> cells = CellsWalked(level, 64, 64, 103 * 128 - 64, 64);
	ASSERT_EQ(cells.size(), size_t(MaxTraversalCells));
	EXPECT_EQ(cells.back(), (FCell{MaxTraversalCells - 1, 0}));
}

// What a traversal hands over, in order, with each entry's fraction.
TEST(TraverseDelivery, EntriesComeInOrderAlongTheSegment)
{
	FLevelFixture level(PositionTestMap());
	AActor *four = level.Spawn<ALevelItem>(256, 128);  // its box spans four cells
	AActor *atLine = level.Spawn<ALevelItem>(420, 64);
	atLine->radius = Units(36);  // its left edge on the line x = 384
	P_MoveThingTo(atLine, atLine->X, atLine->Y, 0);
	const std::vector<AActor *> things = {four, atLine};
	Level.WalkStamp = INT32_MAX;  // the walks' stamp wraps round on the way
	const int32_t step24 = LineIndex(256, 0, 256, 256), step25 = LineIndex(384, 0, 384, 256);
	const int32_t pillarWest = LineIndex(96, 96, 96, 160), pillarEast = LineIndex(160, 96, 160, 160);
	const int32_t eastWall = LineIndex(512, 0, 512, 256);
	struct FCase
	{
		const char *Name;
		double X1, Y1, X2, Y2;
		uint32_t Flags;
		bool Result;
		std::vector<FDelivery> Entries;
	} cases[] = {
		{"lines from the moved start: 128 is a cell edge, the walk starts at 129", 128, 64, 384, 64, PT_AddLines,
		 true, {{true, step24, Fraction(127, 255)}, {true, step25, FRACUNIT}}},
		{"a thing and a line at one fraction, in collection order", 32, 64, 500, 64, PT_AddLines | PT_AddThings,
		 true, {{true, step24, Fraction(224, 468)}, {true, step25, Fraction(352, 468)},
		        {false, 1, Fraction(352, 468)}}},
		{"a thing linked into four cells comes once", 200, 100, 300, 200, PT_AddThings, true,
		 {{false, 0, Fraction(36, 100)}}},
		{"through the pillar", 32, 128, 230, 128, PT_AddLines, true,
		 {{true, pillarWest, Fraction(64, 198)}, {true, pillarEast, Fraction(128, 198)}}},
		{"stopped by the first one-sided line", 32, 128, 230, 128, PT_AddLines | PT_EarlyOut, false, {}},
		{"a one-sided line beyond the end does not stop it", 32, 128, 90, 128, PT_AddLines | PT_EarlyOut, true, {}},
		{"two-sided lines do not stop it", 300, 32, 500, 32, PT_AddLines | PT_EarlyOut, true,
		 {{true, step25, Fraction(84, 200)}}},
		{"the end on a one-sided line", 300, 32, 512, 32, PT_AddLines | PT_EarlyOut, true,
		 {{true, step25, Fraction(84, 212)}, {true, eastWall, FRACUNIT}}},
	};
	for (const FCase &c : cases)
	{
		std::vector<FDelivery> entries;
		const bool result = P_TraceIntercepts(Units(c.X1), Units(c.Y1), Units(c.X2), Units(c.Y2), c.Flags,
		                                      [&](const FIntercept &entry) {
			                                      entries.push_back(Delivered(entry, things));
			                                      return true;
		                                      });
		EXPECT_EQ(result, c.Result) << c.Name;
		EXPECT_EQ(entries, c.Entries) << c.Name;
	}
}

// A delivery callback that runs a traversal of its own, as a hitscan's
// damage may: the outer traversal goes on with its own entries.
TEST(TraverseDelivery, ACallbackMayRunAnotherTraversal)
{
	FLevelFixture level(LargeGridMap(4));
	const std::vector<AActor *> none;
	auto walk = [&](double x1, double y1, double x2, double y2, auto &&inside) {
		std::vector<FDelivery> entries;
		P_TraceIntercepts(Units(x1), Units(y1), Units(x2), Units(y2), PT_AddLines, [&](const FIntercept &entry) {
			entries.push_back(Delivered(entry, none));
			inside();
			return true;
		});
		return entries;
	};
	auto nothing = [] {};
	const std::vector<FDelivery> outerAlone = walk(16, 64, 460, 64, nothing);
	const std::vector<FDelivery> innerAlone = walk(64, 16, 64, 460, nothing);
	ASSERT_EQ(outerAlone.size(), 3u);
	ASSERT_EQ(innerAlone.size(), 3u);

	std::vector<std::vector<FDelivery>> inner;
	const std::vector<FDelivery> outer = walk(16, 64, 460, 64, [&] { inner.push_back(walk(64, 16, 64, 460, nothing)); });
	EXPECT_EQ(outer, outerAlone);
	ASSERT_EQ(inner.size(), outerAlone.size());
	for (const std::vector<FDelivery> &entries : inner)
		EXPECT_EQ(entries, innerAlone);
	EXPECT_TRUE(Intercepts.empty()) << "each traversal takes its entries away";
}

namespace
{
// An item whose touch takes it out of the map and leaves two new items in
// another cell, as a pickup that splits or replaces itself does.
class ATestSplittingItem : public ALevelItem
{
	DECLARE_OBJECT_CLASS(ATestSplittingItem, ALevelItem)
public:
	void Touch(AActor *) override
	{
		Destroy();
		for (int i = 0; i < 2; ++i)
			P_CreateActor(&ALevelItem::StaticClass, Units(320), Units(320), FloorSpawnZ, false);
	}
};
DEFINE_OBJECT_CLASS(ATestSplittingItem)
FActorClassInfo SplittingItemInfo = {&ATestSplittingItem::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any,
                                     0, -1, nullptr, nullptr, nullptr, nullptr};

bool InCell(const AActor *thing, int32_t cell)
{
	for (const FBlockLink *link = thing->blocklinks; link != nullptr; link = link->thingNext)
		if (link->cellIndex == cell)
			return true;
	return false;
}
}  // namespace

// The touch frees the item's link and the new items take it at once for
// their own cell: the walk must go on with the things of the cell it walks.
TEST(TraverseCellWalk, ATouchThatReplacesTheItemKeepsTheWalkInItsCell)
{
	FLevelFixture level(LargeGridMap(4));
	level.UseClass(SplittingItemInfo);
	AActor *walker = level.Spawn<ALevelWalker>(64, 64);
	for (int i = 0; i < 2; ++i)
		level.Spawn<ALevelItem>(320, 320);  // the other cell has things of its own
	AActor *first = level.Spawn<ALevelItem>(40, 40);
	AActor *second = level.Spawn<ALevelItem>(90, 40);
	AActor *splitting = level.Spawn<ATestSplittingItem>(64, 90);  // at the head of the chain
	const int32_t cell = 0;
	ASSERT_TRUE(InCell(first, cell) && InCell(second, cell) && InCell(splitting, cell));

	FSeenThings seen;
	FSeenWalk walk(seen);
	std::vector<AActor *> handed;
	P_ForEachThingInBlock(0, 0, [&](AActor *thing) {
		EXPECT_TRUE(InCell(thing, cell)) << "handed a thing of another cell";
		handed.push_back(thing);
		if (thing != walker)
			thing->Touch(walker);
		return true;
	}, seen);
	EXPECT_EQ(handed, (std::vector<AActor *>{splitting, second, first, walker}));
}

TEST(TraverseRingSearch, RingsGrowFromTheActorsCell)
{
	FLevelFixture level(LargeGridMap(4));
	struct FCase
	{
		const char *Name;
		double X, Y;
		int32_t Distance;
		std::vector<FCell> Cells;
	} cases[] = {
		{"distance 0: the start cell alone", 192, 192, 0, {{1, 1}}},
		{"one ring: the corners where two runs meet come twice", 192, 192, 1,
		 {{1, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 2}, {1, 2}, {0, 2}, {0, 2}, {0, 1}}},
		{"a ring clamped at the grid's corner", 64, 64, 1,
		 {{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 1}}},
	};
	for (const FCase &c : cases)
	{
		AActor *searcher = level.Spawn<ALevelWalker>(c.X, c.Y);
		std::vector<FCell> cells;
		const intptr_t found = P_BlockmapRingSearch(searcher, c.Distance, [&](AActor *actor, int32_t index) -> intptr_t {
			EXPECT_EQ(actor, searcher);
			cells.push_back({index % Level.Blockmap.Columns, index / Level.Blockmap.Columns});
			return 0;
		});
		EXPECT_EQ(found, 0) << c.Name;
		EXPECT_EQ(cells, c.Cells) << c.Name;
		searcher->Destroy();
	}
	// The first cell whose answer is not 0 ends the search with it.
	AActor *searcher = level.Spawn<ALevelWalker>(192, 192);
	int calls = 0;
	EXPECT_EQ(P_BlockmapRingSearch(searcher, 3, [&](AActor *, int32_t) -> intptr_t { return ++calls == 4 ? 7 : 0; }), 7);
	EXPECT_EQ(calls, 4);
}

// The nearest ring with a thing the searcher accepts gives the target; the
// searcher itself is never one.
TEST(TraverseRingSearch, TheNearestAcceptedThingIsFound)
{
	FLevelFixture level(LargeGridMap(4));
	AActor *searcher = level.Spawn<ALevelWalker>(192, 192);
	searcher->playerrecord = &G_Players[0];
	AActor *far = level.Spawn<ALevelWalker>(448, 448);
	level.Spawn<ALevelItem>(192, 220);  // no monster: not accepted
	FRecordingScope recording;
	PlayRecorder.SightAnswer = true;
	EXPECT_EQ(P_FindTargetNearby(searcher, 0), nullptr);
	EXPECT_EQ(P_FindTargetNearby(searcher, 1), nullptr);
	EXPECT_EQ(P_FindTargetNearby(searcher, 2), far);
	AActor *near = level.Spawn<ALevelWalker>(320, 192);
	EXPECT_EQ(P_FindTargetNearby(searcher, 2), near);
}

// What the level derives from its lines once they are read: each sector's
// line list, box and sound origin; the tag and id chains that find sectors
// and lines by number; the neighbours of each wall side, which decals spread
// across; and the sound zones. All of it is walked in index order, so every
// machine derives the same data.
#include "maps/p_loadmap.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "maps/p_nodebuild.h"
#include "sound/s_environment.h"

void P_GroupLines()
{
	std::vector<uint16_t> counts(size_t(Level.Sectors.Size()), 0);
	auto eachSector = [](const FLine &line, auto visit) {
		visit(line.FrontSector);
		if (line.BackSector != nullptr && line.BackSector != line.FrontSector)
			visit(line.BackSector);
	};
	for (int32_t i = 0; i < Level.Lines.Size(); ++i)
		eachSector(Level.Lines[i], [&](FSector *sector) { ++counts[size_t(sector - Level.Sectors.data())]; });
	size_t total = 0;
	for (uint16_t count : counts)
		total += count;
	Level.SectorLines = TLevelArray<FLine *>(total);
	size_t next = 0;
	for (int32_t s = 0; s < Level.Sectors.Size(); ++s)
	{
		FSector &sector = Level.Sectors[s];
		sector.Lines = counts[size_t(s)] > 0 ? &Level.SectorLines[next] : nullptr;
		next += counts[size_t(s)];
		sector.LineCount = 0;
		sector.Bbox[BOXTOP] = sector.Bbox[BOXRIGHT] = INT32_MIN;
		sector.Bbox[BOXBOTTOM] = sector.Bbox[BOXLEFT] = INT32_MAX;
	}
	for (int32_t i = 0; i < Level.Lines.Size(); ++i)
	{
		FLine &line = Level.Lines[i];
		eachSector(line, [&](FSector *sector) {
			sector->Lines[sector->LineCount++] = &line;
			for (const FVertex *vertex : {line.StartVertex, line.EndVertex})
			{
				if (vertex->Y > sector->Bbox[BOXTOP])
					sector->Bbox[BOXTOP] = vertex->Y;
				if (vertex->Y < sector->Bbox[BOXBOTTOM])
					sector->Bbox[BOXBOTTOM] = vertex->Y;
				if (vertex->X < sector->Bbox[BOXLEFT])
					sector->Bbox[BOXLEFT] = vertex->X;
				if (vertex->X > sector->Bbox[BOXRIGHT])
					sector->Bbox[BOXRIGHT] = vertex->X;
			}
		});
	}
	for (int32_t s = 0; s < Level.Sectors.Size(); ++s)
	{
		FSector &sector = Level.Sectors[s];
		if (sector.LineCount == 0)
		{
			// No line gives it a place; it keeps an empty box at the origin.
			sector.Bbox[BOXTOP] = sector.Bbox[BOXBOTTOM] = sector.Bbox[BOXLEFT] = sector.Bbox[BOXRIGHT] = 0;
		}
		sector.SoundOriginX = fixed_t((int64_t(sector.Bbox[BOXLEFT]) + sector.Bbox[BOXRIGHT]) / 2);
		sector.SoundOriginY = fixed_t((int64_t(sector.Bbox[BOXTOP]) + sector.Bbox[BOXBOTTOM]) / 2);
		sector.SoundOriginZ = sector.FloorTexZ;
	}
}

namespace
{
// Heads in the element whose index is the bucket, chains in index order.
template <class Element, class Key, class Head, class Next>
void BuildChains(Element *elements, int32_t count, Key key, Head head, Next next)
{
	if (count <= 0)
		return;
	for (int32_t i = 0; i < count; ++i)
		head(elements[i]) = next(elements[i]) = -1;
	for (int32_t i = count - 1; i >= 0; --i)
	{
		const uint32_t bucket = P_TagChainBucket(int32_t(key(elements[i])), count);
		next(elements[i]) = head(elements[bucket]);
		head(elements[bucket]) = i;
	}
}
}  // namespace

void P_BuildTagChains()
{
	BuildChains(
		Level.Sectors.data(), Level.Sectors.Size(), [](const FSector &s) { return s.Tag; },
		[](FSector &s) -> int32_t & { return s.TagHashHead; }, [](FSector &s) -> int32_t & { return s.TagHashNext; });
	BuildChains(
		Level.Lines.data(), Level.Lines.Size(), [](const FLine &l) { return l.Id; },
		[](FLine &l) -> int32_t & { return l.IdHashHead; }, [](FLine &l) -> int32_t & { return l.IdHashNext; });
}

namespace
{
struct FSideEnds
{
	const FVertex *Start, *End;
};

// A side runs along its line on the front and against it on the back.
FSideEnds SideEnds(int32_t side)
{
	const FLine &line = Level.Lines[Level.Sides[side].LineIndex];
	if (line.SideFront == side)
		return {line.StartVertex, line.EndVertex};
	return {line.EndVertex, line.StartVertex};
}

angle_t SideAngle(int32_t side)
{
	const FSideEnds ends = SideEnds(side);
	return P_VectorAngle(int64_t(ends.End->X) - ends.Start->X, int64_t(ends.End->Y) - ends.Start->Y);
}

using FPointKey = std::pair<fixed_t, fixed_t>;

FPointKey KeyOf(const FVertex *vertex) { return {vertex->X, vertex->Y}; }

// The size of the turn between two directions, either way round.
uint32_t TurnSize(angle_t from, angle_t to)
{
	const uint32_t turn = to - from;
	return turn > 0x80000000u ? 0u - turn : turn;
}

// A side by one of its end points; a table of these sorted by point, then by
// side, finds every side that starts or ends at a point by one binary search.
struct FSideAtPoint
{
	FPointKey Point;
	int32_t Side;

	bool operator<(const FSideAtPoint &other) const
	{
		return Point != other.Point ? Point < other.Point : Side < other.Side;
	}
};

using FSideTable = std::vector<FSideAtPoint>;

std::pair<FSideTable::const_iterator, FSideTable::const_iterator> SidesAt(const FSideTable &table,
	const FVertex *vertex)
{
	const FPointKey point = KeyOf(vertex);
	const auto first = std::lower_bound(table.begin(), table.end(), FSideAtPoint{point, INT32_MIN});
	auto last = first;
	while (last != table.end() && last->Point == point)
		++last;
	return {first, last};
}

// Of the candidate sides of the same sector, the one that turns least from
// this side, then the lowest index.
int32_t PickNeighbour(int32_t side, const FSideTable &table, const FVertex *at, bool before)
{
	const angle_t own = SideAngle(side);
	int32_t best = -1;
	uint32_t bestTurn = 0;
	const auto [first, last] = SidesAt(table, at);
	for (auto candidate = first; candidate != last; ++candidate)
	{
		const int32_t other = candidate->Side;
		if (other == side || Level.Sides[other].Sector != Level.Sides[side].Sector)
			continue;
		const angle_t theirs = SideAngle(other);
		const uint32_t turn = before ? TurnSize(theirs, own) : TurnSize(own, theirs);
		if (best < 0 || turn < bestTurn || (turn == bestTurn && other < best))
		{
			best = other;
			bestTurn = turn;
		}
	}
	return best;
}
}  // namespace

void P_FindSideNeighbours()
{
	FSideTable starting, ending;
	starting.reserve(size_t(Level.Sides.Size()));
	ending.reserve(size_t(Level.Sides.Size()));
	for (int32_t s = 0; s < Level.Sides.Size(); ++s)
	{
		const FSideEnds ends = SideEnds(s);
		starting.push_back({KeyOf(ends.Start), s});
		ending.push_back({KeyOf(ends.End), s});
	}
	std::sort(starting.begin(), starting.end());
	std::sort(ending.begin(), ending.end());
	for (int32_t s = 0; s < Level.Sides.Size(); ++s)
	{
		const FSideEnds ends = SideEnds(s);
		Level.Sides[s].LeftNeighbour = PickNeighbour(s, ending, ends.Start, true);
		Level.Sides[s].RightNeighbour = PickNeighbour(s, starting, ends.End, false);
	}
}

void P_BuildSoundZones()
{
	for (int32_t s = 0; s < Level.Sectors.Size(); ++s)
		Level.Sectors[s].SoundZone = -1;
	int16_t zones = 0;
	std::vector<int32_t> pending;
	for (int32_t first = 0; first < Level.Sectors.Size(); ++first)
	{
		if (Level.Sectors[first].SoundZone >= 0)
			continue;
		Level.Sectors[first].SoundZone = zones;
		pending.assign(1, first);
		while (!pending.empty())
		{
			FSector &sector = Level.Sectors[pending.back()];
			pending.pop_back();
			for (uint16_t l = 0; l < sector.LineCount; ++l)
			{
				const FLine &line = *sector.Lines[l];
				if (line.BackSector == nullptr)
					continue;
				FSector *other = line.FrontSector == &sector ? line.BackSector : line.FrontSector;
				if (other->SoundZone >= 0)
					continue;
				other->SoundZone = zones;
				pending.push_back(int32_t(other - Level.Sectors.data()));
			}
		}
		++zones;
	}
	Level.ZoneEnvironments = TLevelArray<FReverbEnvironment *>(size_t(zones));
	for (FReverbEnvironment *&environment : Level.ZoneEnvironments)
		environment = S_PresetEnvironment(0);
}

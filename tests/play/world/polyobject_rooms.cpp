// The polyobject test maps: slabs as outlines that face outwards (their
// corners anticlockwise, like a pillar's hole), drawn away from the rooms.
#include "tests/play/world/polyobject_rooms.h"

#include <algorithm>

#include "play/actors/p_mobj.h"
#include "tests/support/mapwriter.h"

namespace
{
constexpr int16_t AllSkills = 7;

// The corners start at the south-west and go anticlockwise, so the west face is the last edge and
// runs from top to bottom. DropWestFace finds it by that direction, so the two must change
// together.
FMapPolygon SlabOutline(const FSlab &slab)
{
	FMapPolygon outline;
	const int16_t left = int16_t(slab.X - slab.HalfWidth), right = int16_t(slab.X + slab.HalfWidth);
	const int16_t bottom = int16_t(slab.Y - slab.HalfHeight), top = int16_t(slab.Y + slab.HalfHeight);
	outline.Corners = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
	outline.SectorOf = slab.Room;
	outline.Edges.resize(4);
	for (size_t i = 0; i < 4; ++i)
		outline.Edges[i].Middle = "WALL";
	if (slab.Orders.empty())
	{
		FMapEdge &start = outline.Edges[0];
		start.Special = PolyStartLineSpecial;
		start.Args[0] = uint8_t(slab.Tag);
		start.Args[1] = slab.Mirror;
		start.Args[2] = slab.Sequence;
		return outline;
	}
	// An explicit line has its order in the second argument, which moves mirror and sequence one
	// place on from the start line's layout. Faces beyond a short Orders list stay plain walls,
	// and orders past the fourth are ignored.
	for (size_t i = 0; i < 4 && i < slab.Orders.size(); ++i)
	{
		FMapEdge &edge = outline.Edges[i];
		edge.Special = PolyExplicitLineSpecial;
		edge.Args[0] = uint8_t(slab.Tag);
		edge.Args[1] = slab.Orders[i];
		edge.Args[2] = slab.Mirror;
		edge.Args[3] = slab.Sequence;
	}
	return outline;
}

// The angle field carries the tag, which is what ties an anchor and a start spot to their slab.
FMapThing SpotThing(int16_t x, int16_t y, int16_t type, int16_t tag)
{
	FMapThing thing;
	thing.X = x;
	thing.Y = y;
	thing.Angle = tag;
	thing.Type = type;
	thing.Flags = AllSkills;
	return thing;
}

void DropWestFace(FClassicMap &map, const FSlab &slab)
{
	const int16_t left = int16_t(slab.X - slab.HalfWidth);
	const int16_t bottom = int16_t(slab.Y - slab.HalfHeight), top = int16_t(slab.Y + slab.HalfHeight);
	// Both ends and the direction must match, so the other three faces and any line running north
	// at the same X are kept.
	std::erase_if(map.Linedefs, [&](const FMapLinedef &line) {
		const FMapVertex &a = map.Vertexes[line.Start], &b = map.Vertexes[line.End];
		return a.X == left && b.X == left && a.Y == top && b.Y == bottom;
	});
}
}  // namespace

FMapFixture PolyobjectMap(const std::vector<FMapPolygon> &rooms, const std::vector<FSlab> &slabs)
{
	// Rooms go in first and slabs after them, so that a slab's Room still indexes the room it was
	// given for.
	std::vector<FMapPolygon> all = rooms;
	for (const FSlab &slab : slabs)
		all.push_back(SlabOutline(slab));
	FMapFixture fixture{"polyobjects", all, MapFromPolygons(all, "WALL")};
	fixture.Map.Extended = true;
	for (const FSlab &slab : slabs)
	{
		if (slab.Open)
			DropWestFace(fixture.Map, slab);
		if (slab.Anchor)
			fixture.Map.Things.push_back(SpotThing(slab.X, slab.Y, int16_t(PolyAnchorType), slab.Tag));
		if (slab.StartSpot)
			fixture.Map.Things.push_back(SpotThing(slab.SpotX, slab.SpotY, slab.Kind, slab.Tag));
	}
	return fixture;
}

FMapFixture SlabRoomMap(const std::vector<FSlab> &slabs)
{
	return PolyobjectMap({TestRoom(-256, -256, 256, 256, 0)}, slabs);
}

void PlaceSlabSpots(const std::vector<FSlab> &slabs)
{
	for (const FSlab &slab : slabs)
	{
		FThingRecord anchor{slab.X, slab.Y, 0, slab.Tag, int16_t(PolyAnchorType), 0, AllSkills, 0, {}};
		FThingRecord spot{slab.SpotX, slab.SpotY, 0, slab.Tag, slab.Kind, 0, AllSkills, 0, {}};
		if (slab.Anchor)
			P_PlaceMapThing(&anchor, 0);
		if (slab.StartSpot)
			P_PlaceMapThing(&spot, 0);
	}
}

// Values are listed in SegList order, eleven for each seg and three for the polyobject, so a slab
// of four segs gives 47. Two shapes compare equal only when their segs come in the same order.
// Blockmap links are not part of it.
FPolyShape ShapeOf(const FPolyobject &poly)
{
	FPolyShape shape;
	for (const FSeg *seg : poly.SegList)
	{
		const FLine &line = *seg->Linedef;
		for (fixed_t value : {seg->StartVertex->X, seg->StartVertex->Y, seg->EndVertex->X, seg->EndVertex->Y,
		                      line.BboxLeft, line.BboxRight, line.BboxBottom, line.BboxTop, line.Dx, line.Dy,
		                      fixed_t(line.SlopeType)})
			shape.Values.push_back(value);
	}
	for (fixed_t value : {poly.SpotX, poly.SpotY, fixed_t(poly.Angle)})
		shape.Values.push_back(value);
	return shape;
}

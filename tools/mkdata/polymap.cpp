// MAP44, in the extended form: a south room and a north room joined by a
// doorway, which a sliding polyobject door closes. The door is drawn as a
// 128 x 16 slab in open space away from the rooms, its lines facing the
// doorway sector, and moved onto the doorway by its start spot when the
// level starts. Using its south face opens it eastwards into the wall, where
// it waits and closes again; player 1 stands south of it, facing it.
#include "tools/mkdata/mkdata.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace
{
constexpr int16_t DoorWidth = 128, DoorDepth = 16;
// Where the slab is drawn (its anchor) and where it stands in play.
constexpr int16_t DrawnX = 1024, DrawnY = 1024;
constexpr int16_t DoorwayX = 0, DoorwayY = 32;
constexpr int16_t DoorTag = 1;
// The start line and the sliding door special with its arguments: the
// polyobject, speed in eighths of a unit per tic, byte angle (east),
// distance, delay in tics.
constexpr uint8_t StartLineSpecial = 1, SlideSpecial = 8;
constexpr uint8_t SlideSpeed = 16, SlideAngle = 0, SlideDistance = 128, SlideDelay = 105;
// Extended line flags: repeatable, used.
constexpr int16_t RepeatableUse = 0x0200 | 0x0400;
constexpr int16_t AnchorThing = 9300, StartSpotThing = 9301;
constexpr int16_t FacingNorth = 90;
constexpr int16_t RoomLight = 192;

FMapPolygon Room(std::vector<FMapVertex> corners)
{
	FMapPolygon room;
	room.Corners = std::move(corners);
	room.Sector = {0, 128, FloorFlatName, CeilingFlatName, RoomLight, 0, 0};
	return room;
}

// Corners anticlockwise, so each face looks outwards; edge 0 is the south
// face, 3 the west one.
FMapPolygon DoorSlab(int sector)
{
	constexpr int16_t left = DrawnX - DoorWidth / 2, right = DrawnX + DoorWidth / 2;
	constexpr int16_t bottom = DrawnY - DoorDepth / 2, top = DrawnY + DoorDepth / 2;
	FMapPolygon slab;
	slab.Corners = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
	slab.SectorOf = sector;
	slab.Edges.resize(slab.Corners.size());
	for (FMapEdge &edge : slab.Edges)
		edge.Middle = PolyDoorPictureName;
	FMapEdge &south = slab.Edges[0];
	south.Special = SlideSpecial;
	south.Flags = RepeatableUse;
	const uint8_t slide[] = {uint8_t(DoorTag), SlideSpeed, SlideAngle, SlideDistance, SlideDelay};
	std::copy(std::begin(slide), std::end(slide), south.Args);
	FMapEdge &west = slab.Edges[3];
	west.Special = StartLineSpecial;
	west.Args[0] = uint8_t(DoorTag);
	return slab;
}
}  // namespace

FClassicMap BuildPolyobjectDoorMap()
{
	const FMapPolygon south = Room({{-256, -256}, {-256, 0}, {-64, 0}, {64, 0}, {256, 0}, {256, -256}});
	const FMapPolygon doorway = Room({{-64, 0}, {-64, 64}, {64, 64}, {64, 0}});
	const FMapPolygon north = Room({{-256, 64}, {-256, 320}, {256, 320}, {256, 64}, {64, 64}, {-64, 64}});
	constexpr int DoorwaySector = 1;
	FClassicMap map = MapFromPolygons({south, doorway, north, DoorSlab(DoorwaySector)}, WallPictureName);
	map.Extended = true;
	map.Things = {ExtendedThing(0, -24, FacingNorth, 1), ExtendedThing(-48, -24, FacingNorth, 2), ExtendedThing(48, -24, FacingNorth, 3),
		ExtendedThing(0, -72, FacingNorth, 4), ExtendedThing(DrawnX, DrawnY, DoorTag, AnchorThing),
		ExtendedThing(DoorwayX, DoorwayY, DoorTag, StartSpotThing)};
	return map;
}

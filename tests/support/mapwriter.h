// Writes maps in the classic binary form: a marker lump named after the map,
// then THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SEGS, SSECTORS, NODES and SECTORS,
// each an array of fixed-size little-endian records (10, 14, 30, 4, 12, 4, 28
// and 26 bytes), and the optional REJECT, BLOCKMAP and BEHAVIOR. The extended
// form has 20-byte things and 16-byte lines with five argument bytes and is
// marked by its BEHAVIOR lump, by default the smallest valid script module,
// so that a map without scripts still passes the module check. A map whose lumps are all empty is still
// written, so tests can make broken maps as easily as whole ones; a damage
// hook can change any lump's bytes before it is written.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scriptwriter.h"

class FWadWriter;

struct FMapThing
{
	int16_t X = 0, Y = 0;
	int16_t Angle = 0;  // degrees
	int16_t Type = 0;
	int16_t Flags = 0;
	// Extended form only.
	uint16_t TID = 0;
	int16_t Height = 0;
	uint8_t Special = 0;
	uint8_t Args[5] = {};
};

struct FMapVertex
{
	int16_t X = 0, Y = 0;
};

struct FMapLinedef
{
	static constexpr uint16_t NoSide = 0xFFFF;

	uint16_t Start = 0, End = 0;  // vertex numbers
	int16_t Flags = 0;
	int16_t Special = 0;
	int16_t Tag = 0;
	uint16_t Front = 0, Back = NoSide;  // sidedef numbers
	uint8_t Args[5] = {};  // extended form only; Special keeps its low byte there
};

struct FMapSidedef
{
	int16_t XOffset = 0, YOffset = 0;
	std::string Upper = "-", Lower = "-", Middle = "-";  // texture names, at most 8 characters kept
	uint16_t Sector = 0;
};

struct FMapSector
{
	int16_t FloorHeight = 0, CeilingHeight = 0;
	std::string FloorFlat, CeilingFlat;  // at most 8 characters kept
	int16_t Light = 0;
	int16_t Special = 0;
	int16_t Tag = 0;
};

struct FMapSeg
{
	uint16_t Start = 0, End = 0;  // vertex numbers
	uint16_t Angle = 0;           // the binary angle's top 16 bits; 0x4000 is 90 degrees
	uint16_t Linedef = 0;
	int16_t Side = 0;             // 0 front, 1 back
	int16_t Offset = 0;           // distance along the linedef to the seg's start
};

struct FMapSubsector
{
	uint16_t SegCount = 0, FirstSeg = 0;
};

struct FMapNode
{
	static constexpr uint16_t SubsectorBit = 0x8000;

	int16_t X = 0, Y = 0, DX = 0, DY = 0;  // the partition line
	int16_t Box[2][4] = {};                // right, left child: top, bottom, left, right
	uint16_t Child[2] = {};                // right, left; SubsectorBit marks a subsector
};

struct FClassicMap
{
	std::vector<FMapThing> Things;
	std::vector<FMapLinedef> Linedefs;
	std::vector<FMapSidedef> Sidedefs;
	std::vector<FMapVertex> Vertexes;
	std::vector<FMapSeg> Segs;
	std::vector<FMapSubsector> Subsectors;
	std::vector<FMapNode> Nodes;
	std::vector<FMapSector> Sectors;

	bool Extended = false;          // writes the extended records and BEHAVIOR
	std::string Behavior = EmptyScriptModule();  // the BEHAVIOR lump of an extended map
	bool NodeLumps = true;          // SEGS, SSECTORS and NODES
	std::optional<std::string> Reject;
	std::optional<std::string> Blockmap;
	// Called with each lump's name and bytes before they are written.
	std::function<void(const std::string &lump, std::string &data)> Damage;
};

// Appends the map's marker lump (empty) and its record lumps.
void AddClassicMap(FWadWriter &wad, const std::string &name, const FClassicMap &map);
// A PWAD holding just that map.
std::string BuildMapWad(const std::string &name, const FClassicMap &map);

// One line of a polygon's outline: what the line made from it carries.
struct FMapEdge
{
	int16_t Special = 0;
	int16_t Tag = 0;
	int16_t Flags = 0;      // added to the blocking or two-sided flag
	std::string Middle;     // a middle texture on a two-sided line
	uint8_t Args[5] = {};
};

// A room: its corners clockwise (the room on the right of every edge), its
// sector, and optionally one FMapEdge per edge (edge i runs from corner i to
// corner i + 1).
struct FMapPolygon
{
	std::vector<FMapVertex> Corners;
	FMapSector Sector;
	std::vector<FMapEdge> Edges;
	// An outline of an earlier room's sector (a pillar's hole, its corners
	// anticlockwise) instead of a sector of its own; -1 for a new sector.
	int SectorOf = -1;
};

// Makes a map of rooms without nodes: vertices shared by position, an edge
// that runs back along an earlier room's edge becomes that line's back side,
// one-sided lines block and carry the wall texture, two-sided lines carry it
// above and below.
FClassicMap MapFromPolygons(const std::vector<FMapPolygon> &rooms, const std::string &wallTexture);

// Small maps for the tests, with the room outlines they were made from.
struct FMapFixture
{
	std::string Name;
	std::vector<FMapPolygon> Rooms;
	FClassicMap Map;
};

FMapFixture SquareRoomMap();
// Two rooms joined by a door sector whose two faces carry the classic door.
FMapFixture TwoRoomsWithDoorMap();
// One sector round a square pillar.
FMapFixture RingRoundPillarMap();
// A square room whose four walls all use side 0.
FMapFixture SharedSidesMap();
// cells x cells square sectors of 128 units, each with its own height.
FMapFixture LargeGridMap(int cells);

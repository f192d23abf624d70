// Writes maps in the classic binary form: a marker lump named after the map,
// then THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SEGS, SSECTORS, NODES and SECTORS,
// each an array of fixed-size little-endian records (10, 14, 30, 4, 12, 4, 28
// and 26 bytes). A map whose lumps are all empty is still written, so tests can
// make broken maps as easily as whole ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FWadWriter;

struct FMapThing
{
	int16_t X = 0, Y = 0;
	int16_t Angle = 0;  // degrees
	int16_t Type = 0;
	int16_t Flags = 0;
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
};

// Appends the map's marker lump (empty) and its eight record lumps.
void AddClassicMap(FWadWriter &wad, const std::string &name, const FClassicMap &map);

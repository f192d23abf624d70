// Classic binary maps.
#include "tests/support/mapwriter.h"

#include "tests/support/bytewriter.h"
#include "tests/support/wadwriter.h"

namespace
{
void Put(std::string &out, int16_t value) { AppendLE16(out, uint16_t(value)); }
void Put(std::string &out, uint16_t value) { AppendLE16(out, value); }

template <class T, class F>
std::string Records(const std::vector<T> &records, F write)
{
	std::string out;
	for (const T &record : records)
		write(out, record);
	return out;
}
}  // namespace

void AddClassicMap(FWadWriter &wad, const std::string &name, const FClassicMap &map)
{
	wad.Lump(name);
	wad.Lump("THINGS", Records(map.Things, [](std::string &out, const FMapThing &thing) {
		Put(out, thing.X);
		Put(out, thing.Y);
		Put(out, thing.Angle);
		Put(out, thing.Type);
		Put(out, thing.Flags);
	}));
	wad.Lump("LINEDEFS", Records(map.Linedefs, [](std::string &out, const FMapLinedef &line) {
		Put(out, line.Start);
		Put(out, line.End);
		Put(out, line.Flags);
		Put(out, line.Special);
		Put(out, line.Tag);
		Put(out, line.Front);
		Put(out, line.Back);
	}));
	wad.Lump("SIDEDEFS", Records(map.Sidedefs, [](std::string &out, const FMapSidedef &side) {
		Put(out, side.XOffset);
		Put(out, side.YOffset);
		out += FixedField(side.Upper, 8);
		out += FixedField(side.Lower, 8);
		out += FixedField(side.Middle, 8);
		Put(out, side.Sector);
	}));
	wad.Lump("VERTEXES", Records(map.Vertexes, [](std::string &out, const FMapVertex &vertex) {
		Put(out, vertex.X);
		Put(out, vertex.Y);
	}));
	wad.Lump("SEGS", Records(map.Segs, [](std::string &out, const FMapSeg &seg) {
		Put(out, seg.Start);
		Put(out, seg.End);
		Put(out, seg.Angle);
		Put(out, seg.Linedef);
		Put(out, seg.Side);
		Put(out, seg.Offset);
	}));
	wad.Lump("SSECTORS", Records(map.Subsectors, [](std::string &out, const FMapSubsector &subsector) {
		Put(out, subsector.SegCount);
		Put(out, subsector.FirstSeg);
	}));
	wad.Lump("NODES", Records(map.Nodes, [](std::string &out, const FMapNode &node) {
		Put(out, node.X);
		Put(out, node.Y);
		Put(out, node.DX);
		Put(out, node.DY);
		for (const auto &box : node.Box)
			for (int16_t edge : box)
				Put(out, edge);
		Put(out, node.Child[0]);
		Put(out, node.Child[1]);
	}));
	wad.Lump("SECTORS", Records(map.Sectors, [](std::string &out, const FMapSector &sector) {
		Put(out, sector.FloorHeight);
		Put(out, sector.CeilingHeight);
		out += FixedField(sector.FloorFlat, 8);
		out += FixedField(sector.CeilingFlat, 8);
		Put(out, sector.Light);
		Put(out, sector.Special);
		Put(out, sector.Tag);
	}));
}

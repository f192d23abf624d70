// Reading maps: the fields a two-room map gives in both formats, classic
// types and thing options through the first game's table, and damaged lumps,
// each giving its error or its fallback.
#include <gtest/gtest.h>

#include <cstring>

#include "render/r_main.h"
#include "video/v_texture.h"
#include "tests/maps/maps_support.h"
#include "tests/support/bytewriter.h"
#include "tests/support/capture.h"
#include "tests/support/outputtext.h"

namespace
{
// Loading looks textures up, which fills the registry: empty it once the
// program's tests are done.
class FTextureRegistryEnvironment : public ::testing::Environment
{
public:
	void TearDown() override { R_ShutdownTextureManager(); }
};
// The variable exists for its initializer, which registers the environment before main runs the
// tests. GoogleTest takes ownership of the object, so nothing here may delete it.
[[maybe_unused]] ::testing::Environment *const TextureRegistryEnvironment =
	::testing::AddGlobalTestEnvironment(new FTextureRegistryEnvironment);

// The map with the segs, subsectors and nodes the engine built for it
// written back as lumps.
FClassicMap WithNodeLumps(const FTempDir &dir, FClassicMap map)
{
	// The map is first loaded so that the engine's own tree can be copied. The level must stay
	// loaded until the last record is converted, as the loops below read its arrays.
	LoadMapWad(dir, "MAP01", map);
	EXPECT_EQ(LoadLevel("MAP01"), "");
	for (int32_t i = 0; i < Level.Segs.Size(); ++i)
	{
		const FSeg &seg = Level.Segs[i];
		FMapSeg out;
		// The level holds pointers where the lump holds indices; subtracting the start of the
		// array turns one into the other.
		out.Start = uint16_t(seg.StartVertex - Level.Vertices.data());
		out.End = uint16_t(seg.EndVertex - Level.Vertices.data());
		// The lump keeps the upper 16 bits of the 32-bit angle: 0x40000000 becomes 0x4000.
		out.Angle = uint16_t(seg.Angle >> 16);
		out.Linedef = uint16_t(seg.Linedef - Level.Lines.data());
		// Side 0 means the seg runs along the line's front side; a seg with any other sidedef is
		// written as side 1.
		out.Side = seg.Sidedef == &Level.Sides[seg.Linedef->SideFront] ? 0 : 1;
		out.Offset = int16_t(seg.Offset >> FRACBITS);
		map.Segs.push_back(out);
	}
	for (int32_t i = 0; i < Level.Subsectors.Size(); ++i)
		map.Subsectors.push_back({uint16_t(Level.Subsectors[i].SegCount), uint16_t(Level.Subsectors[i].FirstSeg)});
	for (int32_t i = 0; i < Level.Nodes.Size(); ++i)
	{
		const FNode &node = Level.Nodes[i];
		FMapNode out;
		// Shifting by FRACBITS drops the fraction, since the lump's fields hold whole units in 16
		// bits.
		out.X = int16_t(node.X >> FRACBITS);
		out.Y = int16_t(node.Y >> FRACBITS);
		out.DX = int16_t(node.Dx >> FRACBITS);
		out.DY = int16_t(node.Dy >> FRACBITS);
		for (int c = 0; c < 2; ++c)
		{
			for (int e = 0; e < 4; ++e)
				out.Box[c][e] = int16_t(node.Bbox[c][e] >> FRACBITS);
			const uint32_t child = node.Children[c];
			// In memory the child's index sits above the lowest bit, so the shift recovers it for
			// nodes and subsectors alike. The subsector mark is then set again as the lump's own
			// bit, without which the child would read as a node.
			out.Child[c] = uint16_t(child & NODECHILD_Subsector ? (child >> 1) | FMapNode::SubsectorBit : child >> 1);
		}
		map.Nodes.push_back(out);
	}
	map.NodeLumps = true;
	// Everything has been copied into the map by now, so the level can go before the caller loads
	// a changed map.
	P_FreeMapGeometry();
	return map;
}

void SetLE16(std::string &data, size_t at, uint16_t value)
{
	// Overwrites two bytes in place, low byte first, and does not check the range: the caller must
	// keep at + 1 inside the data.
	data[at] = char(value & 0xFF);
	data[at + 1] = char(value >> 8);
}

struct FDamageCase
{
	const char *Name;
	const char *Lump;
	// May be empty, which leaves the lump as it was written.
	std::function<void(std::string &)> Change;
	const char *Error;  // the start of the error text, or null when the map loads
	// This and the two flags below are compared only for maps that load; a case with an error
	// stops before them.
	bool NodesBuilt;
	bool BlockmapBuilt;
	bool RejectLoaded;
};

TEST(MapsLumps, DamagedLumpsGiveTheirErrorOrFallBack)
{
	FTempDir dir;
	FClassicMap map = WithNodeLumps(dir, TwoRoomsWithDoorMap().Map);
	// Nine bits round up to two bytes. The short reject case cuts this to one byte, which covers
	// only eight of the nine sector pairs.
	map.Reject = std::string(2, '\0');  // 3 sectors: 9 bits
	// Offsets are bytes into the lump's first record. In LINEDEFS 2 is the end vertex, 10 the
	// front side and 12 the back side; in NODES 4 and 6 are the partition's direction and 24 and
	// 26 the children. Child 0 without the subsector bit makes node 0 its own child, hence the
	// cycle. The seven bytes appended to LINEDEFS are half of a 14-byte record and must be
	// ignored. Bad geometry gives an error, while bad nodes are only built again.
	const FDamageCase cases[] = {
		{"whole map", "", nullptr, nullptr, false, true, true},
		{"no vertices", "VERTEXES", [](std::string &d) { d.clear(); }, "Map MAP01: VERTEXES lump: no vertices", false, false, false},
		{"no sectors", "SECTORS", [](std::string &d) { d.clear(); }, "Map MAP01: SECTORS lump: no sectors", false, false, false},
		{"side's sector", "SIDEDEFS", [](std::string &d) { SetLE16(d, 28, 3); }, "Map MAP01: SIDEDEFS lump: side 0 names sector 3", false, false, false},
		{"no lines", "LINEDEFS", [](std::string &d) { d.clear(); }, "Map MAP01: LINEDEFS lump: no lines", false, false, false},
		{"line's vertex", "LINEDEFS", [](std::string &d) { SetLE16(d, 2, 999); }, "Map MAP01: LINEDEFS lump: line 0 names vertex 999", false, false, false},
		{"side past the end", "LINEDEFS", [](std::string &d) { SetLE16(d, 12, 500); }, "Map MAP01: LINEDEFS lump: line 0 names side 500", false, false, false},
		{"no front side", "LINEDEFS", [](std::string &d) { SetLE16(d, 10, 0xFFFF); }, "Map MAP01: LINEDEFS lump: line 0 has no front side", false, false, false},
		{"ends too far apart", "VERTEXES", [](std::string &d) { SetLE16(d, 0, 0x8000); SetLE16(d, 2, 0x8000); }, "Map MAP01: LINEDEFS lump: line 0: its ends are more than 32767 units apart", false, false, false},
		{"lowest floor", "SECTORS", [](std::string &d) { SetLE16(d, 0, 0x8000); }, nullptr, false, true, true},
		{"partial record", "LINEDEFS", [](std::string &d) { d.append(7, '\x7F'); }, nullptr, false, true, true},
		{"seg's vertex", "SEGS", [](std::string &d) { SetLE16(d, 0, 999); }, nullptr, true, true, true},
		{"seg's line", "SEGS", [](std::string &d) { SetLE16(d, 6, 999); }, nullptr, true, true, true},
		{"empty subsector", "SSECTORS", [](std::string &d) { SetLE16(d, 0, 0); }, nullptr, true, true, true},
		{"subsector past the segs", "SSECTORS", [](std::string &d) { SetLE16(d, 2, 60000); }, nullptr, true, true, true},
		{"node cycle", "NODES", [](std::string &d) { SetLE16(d, 24, 0); }, nullptr, true, true, true},
		{"zero partition", "NODES", [](std::string &d) { SetLE16(d, 4, 0); SetLE16(d, 6, 0); }, nullptr, true, true, true},
		{"child subsector", "NODES", [](std::string &d) { SetLE16(d, 26, 0xFFFF); }, nullptr, true, true, true},
		{"no segs", "SEGS", [](std::string &d) { d.clear(); }, nullptr, true, true, true},
		{"short reject", "REJECT", [](std::string &d) { d.resize(1); }, nullptr, false, true, false},
	};
	for (const FDamageCase &c : cases)
	{
		// Each case starts from a fresh copy, so damage never adds up from one case to the next.
		FClassicMap damaged = map;
		const std::string lump = c.Lump;
		const auto change = c.Change;
		// The hook is given lumps by name and changes only the one the case is about. The name and
		// the change are captured by value, and the change is tested first because calling an
		// empty std::function throws.
		damaged.Damage = [lump, change](const std::string &name, std::string &data) {
			if (name == lump && change)
				change(data);
		};
		LoadMapWad(dir, "MAP01", damaged);
		FMapLoadResult result;
		const std::string error = LoadLevel("MAP01", &result);
		if (c.Error != nullptr)
		{
			// Searching backwards from position 0 can match only at the start, so this is a prefix
			// test: the error may go on after the expected text.
			EXPECT_EQ(error.rfind(c.Error, 0), 0u) << c.Name << ": " << error;
			// A refused map must leave no sectors behind, so the checks below, which read
			// Level.Sectors, are skipped for it.
			EXPECT_EQ(Level.Sectors.data(), nullptr) << c.Name;
			continue;
		}
		EXPECT_EQ(error, "") << c.Name;
		EXPECT_EQ(result.NodesBuilt, c.NodesBuilt) << c.Name;
		EXPECT_EQ(result.BlockmapBuilt, c.BlockmapBuilt) << c.Name;
		EXPECT_EQ(result.RejectLoaded, c.RejectLoaded) << c.Name;
		EXPECT_EQ(Level.RejectMatrix.data() != nullptr, c.RejectLoaded) << c.Name;
		// This matters most for the lowest floor: -32768 units is the smallest 32-bit fixed-point
		// value, and its negation, which the plane would store, does not fit in 32 bits.
		EXPECT_EQ(Level.Sectors[0].FloorPlane.HeightAt(0, 0), Level.Sectors[0].FloorTexZ) << c.Name;
		// Walking the tree to one point in each room shows that the nodes lead to the right
		// sector, whether they were read from the lumps or built again.
		EXPECT_EQ(R_SubsectorAtPoint(100 * FRACUNIT, 100 * FRACUNIT)->Sector, &Level.Sectors[0]) << c.Name;
		EXPECT_EQ(R_SubsectorAtPoint(400 * FRACUNIT, 100 * FRACUNIT)->Sector, &Level.Sectors[1]) << c.Name;
		P_FreeMapGeometry();
	}
}

// The warning before the tree is built again names the first fault of the
// node lumps, word for word.
TEST(MapsLumps, BadNodeLumpsAreNamedInTheWarning)
{
	FTempDir dir;
	const FClassicMap map = WithNodeLumps(dir, TwoRoomsWithDoorMap().Map);
	// The SEGS offset 12 + 2 is the end vertex of the second 12-byte record, and SSECTORS offset 4
	// is the seg count of the second 4-byte one. Resizing to 0x8000 * 4 bytes gives 32768
	// subsectors, one more than the 15 bits beside a child's subsector bit can number.
	struct FCase
	{
		const char *Lump;
		std::function<void(std::string &)> Change;
		// The text expected between the brackets of the warning.
		const char *Reason;
	} cases[] = {
		{"SEGS", [](std::string &d) { d.clear(); }, "SSECTORS or SEGS lump empty"},
		{"SSECTORS", [](std::string &d) { d.clear(); }, "SSECTORS or SEGS lump empty"},
		{"NODES", [](std::string &d) { d.clear(); }, "NODES lump empty"},
		{"SSECTORS", [](std::string &d) { d.resize(0x8000 * 4); }, "too many subsectors or nodes"},
		{"SEGS", [](std::string &d) { SetLE16(d, 12 + 2, 999); }, "SEGS lump: seg 1 names a vertex out of range"},
		{"SEGS", [](std::string &d) { SetLE16(d, 6, 999); }, "SEGS lump: seg 0 names line 999 side 0"},
		{"SEGS", [](std::string &d) { SetLE16(d, 8, 2); }, "SEGS lump: seg 0 names line 0 side 2"},
		{"SSECTORS", [](std::string &d) { SetLE16(d, 4, 0); }, "SSECTORS lump: subsector 1 is empty or runs past the segs"},
		{"SSECTORS", [](std::string &d) { SetLE16(d, 2, 60000); }, "SSECTORS lump: subsector 0 is empty or runs past the segs"},
		{"NODES", [](std::string &d) { SetLE16(d, 4, 0); SetLE16(d, 6, 0); }, "NODES lump: node 0 has a zero-length partition"},
		{"NODES", [](std::string &d) { SetLE16(d, 24, 0); }, "NODES lump: node 0 has a bad child 0"},
		{"NODES", [](std::string &d) { SetLE16(d, 26, 0xFFFF); }, "NODES lump: node 0 has a bad child 65535"},
	};
	for (const FCase &c : cases)
	{
		FClassicMap damaged = map;
		const std::string lump = c.Lump;
		const auto change = c.Change;
		damaged.Damage = [lump, change](const std::string &name, std::string &data) {
			if (name == lump)
				change(data);
		};
		LoadMapWad(dir, "MAP01", damaged);
		FMapLoadResult result;
		FOutputCapture out(1);
		const std::string error = LoadLevel("MAP01", &result);
		const std::string printed = out.Finish();
		EXPECT_EQ(error, "") << c.Reason;
		// Bad node lumps never refuse the map: the load succeeds without an error and reports that
		// it built the nodes itself.
		EXPECT_TRUE(result.NodesBuilt) << c.Reason;
		const std::string warning = std::string("MAP01: node lumps are bad (") + c.Reason + "); building nodes.\n";
		// The whole sentence must appear exactly once, so a changed word or a repeated warning
		// fails.
		EXPECT_EQ(CountOf(printed, warning), 1) << printed;
		P_FreeMapGeometry();
	}
}

// A BLOCKMAP lump of the given words.
std::string BlockmapLump(std::initializer_list<uint16_t> words)
{
	std::string out;
	for (uint16_t word : words)
		AppendLE16(out, word);
	return out;
}

TEST(MapsLumps, ABadBlockmapLumpIsBuiltAgain)
{
	FTempDir dir;
	struct FCase
	{
		const char *Name;
		std::string Lump;
		bool Built;
	} cases[] = {
		// One cell at (0, 0) listing every line of the square room.
		{"good", BlockmapLump({0, 0, 1, 1, 5, 0, 0, 1, 2, 3, 0xFFFF}), false},
		{"list off the end", BlockmapLump({0, 0, 1, 1, 5, 0, 0, 1}), true},
		{"cell offset off the end", BlockmapLump({0, 0, 1, 1, 900, 0, 0xFFFF}), true},
		{"huge grid", BlockmapLump({0, 0, 0xFFFF, 0xFFFF, 5, 0, 0xFFFF}), true},
		{"line past the end", BlockmapLump({0, 0, 1, 1, 5, 0, 9, 0xFFFF}), true},
	};
	for (const FCase &c : cases)
	{
		FClassicMap map = SquareRoomMap().Map;
		map.Blockmap = c.Lump;
		LoadMapWad(dir, "MAP01", map);
		FMapLoadResult result;
		ASSERT_EQ(LoadLevel("MAP01", &result), "") << c.Name;
		EXPECT_EQ(result.BlockmapBuilt, c.Built) << c.Name;
		// Whether the lump was used or replaced, the level must end up with a grid.
		EXPECT_GE(Level.Blockmap.Columns, 1) << c.Name;
		P_FreeMapGeometry();
	}
}

// Every field a level record takes from the map, for one line, side and
// sector each, read the same from both formats.
TEST(MapsLumps, TheTwoRoomMapGivesTheSameLevelInBothFormats)
{
	FTempDir dir;
	FClassicMap classic = TwoRoomsWithDoorMap().Map;
	FClassicMap extended = classic;
	extended.Extended = true;
	// The extended map has to state directly the values that the classic types are translated to,
	// or the two levels could not match. Here that is the secret bit, checked below as
	// SECRET_MASK.
	extended.Sectors[1].Special = 0x400;
	for (FMapLinedef &line : extended.Linedefs)
	{
		// Only the door lines, classic type 1, are rewritten. Special 12, flags 0x2600 and these
		// arguments are what the translation test below expects for type 1.
		if (line.Special != 1)
			continue;
		line.Special = 12;
		line.Flags = int16_t(line.Flags | 0x2600);
		const uint8_t args[5] = {0, 16, 150, 0, 0};
		memcpy(line.Args, args, 5);
	}
	// The records are copied because each level is freed before the next one loads. Pointers
	// inside the copies, such as FrontSector, are stale after that, so the comparisons at the end
	// must keep to plain values.
	struct FSnapshot
	{
		std::vector<FSector> Sectors;
		std::vector<FLine> Lines;
		std::vector<FSide> Sides;
	} loaded[2];
	const FClassicMap *maps[2] = {&classic, &extended};
	for (int f = 0; f < 2; ++f)
	{
		LoadMapWad(dir, "MAP01", *maps[f]);
		ASSERT_EQ(LoadLevel("MAP01"), "");
		loaded[f].Sectors.assign(Level.Sectors.data(), Level.Sectors.data() + Level.Sectors.Size());
		loaded[f].Lines.assign(Level.Lines.data(), Level.Lines.data() + Level.Lines.Size());
		loaded[f].Sides.assign(Level.Sides.data(), Level.Sides.data() + Level.Sides.Size());

		const FSector &west = Level.Sectors[0];
		// A height z lies on a plane when C * z + D is 0. The ceiling has C = -1 and D = 128,
		// giving z = 128; the floor of sector 1 has D = -16 and so lies at 16.
		EXPECT_EQ(west.FloorPlane.C, FRACUNIT);
		EXPECT_EQ(west.FloorPlane.D, 0);
		EXPECT_EQ(west.CeilingPlane.C, -FRACUNIT);
		EXPECT_EQ(west.CeilingPlane.D, 128 * FRACUNIT);
		EXPECT_EQ(west.CeilingPlane.InvC, -FRACUNIT);
		EXPECT_EQ(Level.Sectors[1].FloorPlane.D, -16 * FRACUNIT);
		EXPECT_EQ(Level.Sectors[1].FloorTexZ, 16 * FRACUNIT);
		EXPECT_EQ(west.LightLevel, 200);
		EXPECT_EQ(west.Tag, 3);
		EXPECT_EQ(west.Friction, 0xE800);
		EXPECT_EQ(west.MoveFactor, 0x800);
		EXPECT_EQ(west.GravityFactor, 1.0f);
		EXPECT_EQ(west.SoundSequence, -1);
		EXPECT_EQ(Level.Sectors[1].Special, SECRET_MASK);
		EXPECT_EQ(Level.Sectors[1].WasSecret, SECRET_MASK);
		EXPECT_EQ(west.LineCount, 6);

		const FLine &wall = Level.Lines[0];
		EXPECT_EQ(wall.Flags, LF_Blocking);
		EXPECT_EQ(wall.StartVertex->X, 0);
		EXPECT_EQ(wall.Dy, 256 * FRACUNIT);
		EXPECT_EQ(wall.SlopeType, ST_Vertical);
		EXPECT_EQ(wall.BboxTop, 256 * FRACUNIT);
		// A line without a back side is marked twice, by index -1 and by a null sector.
		EXPECT_EQ(wall.SideBack, -1);
		EXPECT_EQ(wall.BackSector, nullptr);
		EXPECT_EQ(wall.Alpha, 255);
		const FLine &door = Level.Lines[3];
		EXPECT_EQ(door.Special, 12);
		// The activation is a number stored in its own bits, not a single flag, so the expected
		// value 1 is shifted into place.
		EXPECT_EQ(door.Flags, LF_TwoSided | LF_Repeatable | (1u << LF_ActivationShift) | LF_MonstersActivate);
		EXPECT_EQ(door.Args[1], 16);
		EXPECT_EQ(door.Args[2], 150);
		EXPECT_EQ(door.FrontSector, &Level.Sectors[0]);
		EXPECT_EQ(door.BackSector, &Level.Sectors[2]);
		// A classic line takes its id from its tag, which is 0 for this door, while the extended
		// one is left at -1.
		EXPECT_EQ(door.Id, f == 0 ? 0 : -1);
		EXPECT_EQ(Level.Sides[door.SideBack].LineIndex, 3);
		EXPECT_EQ(Level.Sides[door.SideBack].Sector, &Level.Sectors[2]);
		P_FreeMapGeometry();
	}
	// The loop indexes both copies by the first one's size, so differing line counts must stop the
	// test here.
	ASSERT_EQ(loaded[0].Lines.size(), loaded[1].Lines.size());
	for (size_t i = 0; i < loaded[0].Lines.size(); ++i)
	{
		EXPECT_EQ(loaded[0].Lines[i].Flags, loaded[1].Lines[i].Flags) << i;
		EXPECT_EQ(loaded[0].Lines[i].Special, loaded[1].Lines[i].Special) << i;
		EXPECT_EQ(memcmp(loaded[0].Lines[i].Args, loaded[1].Lines[i].Args, sizeof(FLine::Args)), 0) << i;
		EXPECT_EQ(loaded[0].Lines[i].SideFront, loaded[1].Lines[i].SideFront) << i;
		EXPECT_EQ(loaded[0].Lines[i].SideBack, loaded[1].Lines[i].SideBack) << i;
	}
	for (size_t i = 0; i < loaded[0].Sides.size(); ++i)
	{
		EXPECT_EQ(loaded[0].Sides[i].MidTexture, loaded[1].Sides[i].MidTexture) << i;
		EXPECT_EQ(loaded[0].Sides[i].LineIndex, loaded[1].Sides[i].LineIndex) << i;
	}
	for (size_t i = 0; i < loaded[0].Sectors.size(); ++i)
		EXPECT_EQ(loaded[0].Sectors[i].Special, loaded[1].Sectors[i].Special) << i;
}

TEST(MapsLumps, SharedSidesAreCopiedForEachLine)
{
	FTempDir dir;
	LoadMapWad(dir, "MAP01", SharedSidesMap().Map);
	ASSERT_EQ(LoadLevel("MAP01"), "");
	ASSERT_EQ(Level.Sides.Size(), 4);
	for (int32_t i = 0; i < Level.Lines.Size(); ++i)
	{
		// A side record has room for one line index, so this can hold for every line only if no
		// two lines still share a record.
		EXPECT_EQ(Level.Sides[Level.Lines[i].SideFront].LineIndex, i);
		EXPECT_EQ(Level.Sides[Level.Lines[i].SideFront].Sector, &Level.Sectors[0]);
	}
	P_FreeMapGeometry();
}

TEST(MapsTranslation, ClassicTypesAndThingOptionsComeFromTheTable)
{
	FTempDir dir;
	FClassicMap map = LargeGridMap(3).Map;
	struct FLineCase
	{
		const char *Name;
		int16_t Type, Tag;
		uint8_t Special;
		// The bits expected above the low nine; the low nine come from the map and are masked out
		// of the comparison.
		uint32_t Flags;
		// The tag goes where the special wants it: the lift has its 5 in the first argument, the
		// teleport its 7 in the second.
		int32_t Args[5];
	} lines[] = {
		{"door", 1, 0, 12, 0x2600, {0, 16, 150, 0, 0}},
		{"locked door", 26, 0, 13, 0x0600, {0, 16, 150, 130, 0}},
		{"lift", 62, 5, 206, 0x0600, {5, 32, 105, 0, 0}},
		{"exit", 11, 0, 243, 0x0400, {0, 0, 0, 0, 0}},
		{"teleport", 97, 7, 70, 0x2200, {0, 7, 0, 0, 0}},
		{"scroller", 48, 0, 100, 0, {64, 0, 0, 0, 0}},
		{"unknown", 999, 4, 0, 0, {0, 0, 0, 0, 0}},
	};
	for (size_t i = 0; i < std::size(lines); ++i)
	{
		map.Linedefs[i].Special = lines[i].Type;
		map.Linedefs[i].Tag = lines[i].Tag;
		// Setting every high bit beforehand shows that the flags found later come from the table
		// and not from the map.
		map.Linedefs[i].Flags = int16_t(map.Linedefs[i].Flags | 0xFE00);  // bits above the low 9 go
	}
	// Light type 1 becomes 65 and damage type 5 becomes 69, each 64 higher; secret becomes a bit
	// of its own, and an unknown type becomes 0.
	const struct
	{
		const char *Name;
		int16_t Type;
		uint16_t Special;
	} sectors[] = {{"secret", 9, 0x400}, {"damage", 5, 69}, {"light", 1, 65}, {"unknown", 99, 0}};
	for (size_t i = 0; i < std::size(sectors); ++i)
		map.Sectors[i].Special = sectors[i].Type;
	// The low four bits are kept and added to 0x7E0; bit 0x10 is not kept but takes 0x100 away,
	// and 0x20 has no effect. So 0x17 gives 0x7E0 + 7 - 0x100 = 0x6E7.
	const struct
	{
		int16_t Classic;
		uint16_t Options;
	} things[] = {{0x07, 0x7E7}, {0x08, 0x7E8}, {0x10, 0x6E0}, {0x17, 0x6E7}, {0x20, 0x7E0}};
	map.Things.clear();
	for (const auto &thing : things)
	{
		FMapThing record;
		record.X = 64;
		record.Y = 64;
		record.Type = 3004;
		record.Flags = thing.Classic;
		map.Things.push_back(record);
	}
	LoadMapWad(dir, "MAP01", map);
	FMapLoadResult result;
	ASSERT_EQ(LoadLevel("MAP01", &result), "");
	for (size_t i = 0; i < std::size(lines); ++i)
	{
		const FLine &line = Level.Lines[i];
		EXPECT_EQ(line.Special, lines[i].Special) << lines[i].Name;
		EXPECT_EQ(line.Flags & ~uint32_t(0x1FF), lines[i].Flags) << lines[i].Name;
		// The id is the tag even when the type is unknown: type 999 loses its special but keeps id
		// 4.
		EXPECT_EQ(line.Id, lines[i].Tag) << lines[i].Name;
		for (int a = 0; a < 5; ++a)
			EXPECT_EQ(line.Args[a], lines[i].Args[a]) << lines[i].Name << " arg " << a;
	}
	for (size_t i = 0; i < std::size(sectors); ++i)
		EXPECT_EQ(Level.Sectors[i].Special, sectors[i].Special) << sectors[i].Name;
	// The sizes must match before the loop indexes the loaded things.
	ASSERT_EQ(result.Things.size(), std::size(things));
	for (size_t i = 0; i < std::size(things); ++i)
	{
		EXPECT_EQ(result.Things[i].Options, things[i].Options) << i;
		EXPECT_EQ(result.Things[i].TID, 0);
		EXPECT_EQ(result.Things[i].Type, 3004);
	}
	P_FreeMapGeometry();
}

TEST(MapsTranslation, TheTableFormReadsTagArgumentsAndRefusesUnknownWords)
{
	FMapTranslation table;
	// The text covers a tag used twice, a trailing comment that must be skipped, and a sector
	// given by word as well as by number.
	const char text[] = "line 7 = 217 use repeat (tag, 2, 8, 0, tag) // stairs\nsector 9 = secret\nsector 4 = 68\n";
	// The length leaves out the terminating zero, which is not part of the table.
	P_ParseMapTranslation(table, "t", text, sizeof(text) - 1);
	// The entry has to be proved present first, since indexing a map with a missing key would
	// insert a default one.
	ASSERT_EQ(table.Lines.count(7), 1u);
	EXPECT_EQ(table.Lines[7].Special, 217);
	// One bit for each argument that takes the tag: the first and the fifth give 1 + 16 = 0x11.
	EXPECT_EQ(table.Lines[7].TagArgs, 0x11);
	EXPECT_EQ(table.Lines[7].Flags, 0x600u);
	EXPECT_EQ(table.Sectors[9], SECRET_MASK);
	EXPECT_EQ(table.Sectors[4], 68);
	// In turn: an unknown activation word, a special above 255, an unknown sector word and a
	// statement that is neither line nor sector.
	for (const char *bad : {"line 1 = 12 sideways (0, 0, 0, 0, 0)", "line 1 = 300 (0, 0, 0, 0, 0)", "sector 1 = bright",
	                        "thing 1 = 2"})
	{
		// Each bad text gets a table of its own, so nothing read before an exception reaches the
		// next.
		FMapTranslation other;
		EXPECT_THROW(P_ParseMapTranslation(other, "t", bad, strlen(bad)), CRecoverableError) << bad;
	}
}
}  // namespace

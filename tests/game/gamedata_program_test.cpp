// The generated game data and package as the build leaves them: the lumps and
// records of tesk2.wad, the file read back through the engine's own loader
// (lumpdump) with the package's texts, and the generator's determinism and
// refusals when packing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{

uint32_t Read16(const std::string &data, size_t at)
{
	return uint8_t(data[at]) | uint32_t(uint8_t(data[at + 1])) << 8;
}

uint32_t Read32(const std::string &data, size_t at)
{
	return Read16(data, at) | Read16(data, at + 2) << 16;
}

struct FLump
{
	std::string Name;
	std::string Data;
};

// The lumps of a WAD file, in directory order; empty when the directory does
// not fit the file.
std::vector<FLump> ReadWad(const std::string &file)
{
	std::vector<FLump> lumps;
	if (file.size() < 12)
		return lumps;
	const uint32_t count = Read32(file, 4), directory = Read32(file, 8);
	if (directory > file.size() || count > (file.size() - directory) / 16)
		return lumps;
	for (uint32_t i = 0; i < count; ++i)
	{
		const size_t entry = directory + size_t(i) * 16;
		const uint32_t position = Read32(file, entry), size = Read32(file, entry + 4);
		if (position > file.size() || size > file.size() - position)
			return {};
		lumps.push_back({file.substr(entry + 8, 8).c_str(), file.substr(position, size)});
	}
	return lumps;
}

// The member names of a zip package without a comment, in directory order.
std::vector<std::string> ZipMembers(const std::string &file)
{
	std::vector<std::string> names;
	if (file.size() < 22 || file.compare(file.size() - 22, 4, "PK\x05\x06") != 0)
		return names;
	const uint32_t count = Read16(file, file.size() - 12);
	size_t entry = Read32(file, file.size() - 6);
	for (uint32_t i = 0; i < count && entry + 46 <= file.size(); ++i)
	{
		const uint32_t nameLength = Read16(file, entry + 28);
		names.push_back(file.substr(entry + 46, nameLength));
		entry += 46 + nameLength + Read16(file, entry + 30) + Read16(file, entry + 32);
	}
	return names;
}

// True when a picture lump has the given size and every column's posts lie
// inside the lump and the picture and end with 0xFF.
bool IsPicture(const std::string &lump, uint32_t width, uint32_t height)
{
	if (lump.size() < 8 || Read16(lump, 0) != width || Read16(lump, 2) != height ||
	    lump.size() < 8 + 4 * size_t(width))
		return false;
	for (uint32_t x = 0; x < width; ++x)
	{
		size_t at = Read32(lump, 8 + 4 * size_t(x));
		for (;;)
		{
			if (at >= lump.size())
				return false;
			if (uint8_t(lump[at]) == 0xFF)
				break;
			if (at + 2 > lump.size())
				return false;
			const uint32_t top = uint8_t(lump[at]), length = uint8_t(lump[at + 1]);
			if (length == 0 || top + length > height)
				return false;
			at += length + 4;
		}
	}
	return true;
}

const FLump *FindLump(const std::vector<FLump> &lumps, const std::string &name)
{
	const auto it = std::find_if(lumps.begin(), lumps.end(), [&](const FLump &lump) { return lump.Name == name; });
	return it != lumps.end() ? &*it : nullptr;
}

TEST(GeneratedGameData, HoldsTheGameLumpsInTheirFormats)
{
	const std::string file = ReadFileText(QUORL_GAMEDATA_PATH);
	ASSERT_EQ(file.substr(0, 4), "IWAD");
	const std::vector<FLump> lumps = ReadWad(file);
	ASSERT_FALSE(lumps.empty());

	// Start-up classes the file by these names; MAP01 alone must be there, or
	// the file stops being the numbered-map game it is meant to be.
	const char *const markers[] = {"E1M1", "E4M1", "MAP60", "TITLE", "REDTNT2", "CAMO1", "EXTENDED",
		"ENDVNDL", "MAP33", "INVCURS", "DPHOOF", "BFGGA0", "HEADA1", "CYBRA1", "SPIDA1D1"};
	for (const char *marker : markers)
		EXPECT_EQ(FindLump(lumps, marker), nullptr) << marker;
	for (int episode = 2; episode <= 3; ++episode)
		for (int map = 1; map <= 9; ++map)
			EXPECT_EQ(FindLump(lumps, "E" + std::to_string(episode) + "M" + std::to_string(map)), nullptr);

	const std::map<std::string, size_t> sizes = {{"PLAYPAL", 14 * 768}, {"COLORMAP", 34 * 256},
		{"F_SKY1", 4096}, {"GRNROCK", 4096}, {"SLIME16", 4096}};
	for (const auto &[name, size] : sizes)
	{
		const FLump *lump = FindLump(lumps, name);
		ASSERT_NE(lump, nullptr) << name;
		EXPECT_EQ(lump->Data.size(), size) << name;
	}

	// Full light maps every colour to itself, the darkest level and the last
	// table to black; the inverse map turns black to the palette's white.
	const std::string colormap = FindLump(lumps, "COLORMAP")->Data;
	const std::string palette = FindLump(lumps, "PLAYPAL")->Data;
	for (int index = 0; index < 256; ++index)
	{
		EXPECT_EQ(uint8_t(colormap[size_t(index)]), index);
		EXPECT_EQ(colormap[31 * 256 + size_t(index)], 0);
		EXPECT_EQ(colormap[33 * 256 + size_t(index)], 0);
	}
	EXPECT_EQ(palette.substr(0, 3), std::string(3, '\0'));
	EXPECT_EQ(palette.substr(size_t(uint8_t(colormap[32 * 256])) * 3, 3), "\xFF\xFF\xFF");

	struct FPictureCase
	{
		std::string Name;
		uint32_t Width, Height;
	};
	std::vector<FPictureCase> pictures = {{"TITLEPIC", 320, 200}, {"CREDIT", 320, 200}, {"HELP", 320, 200},
		{"BRDR_TL", 8, 8}, {"BRDR_T", 8, 8}, {"BRDR_TR", 8, 8}, {"BRDR_L", 8, 8}, {"BRDR_R", 8, 8},
		{"BRDR_BL", 8, 8}, {"BRDR_B", 8, 8}, {"BRDR_BR", 8, 8}};
	for (int code = 33; code <= 95; ++code)
	{
		char name[16];
		snprintf(name, sizeof(name), "STCFN%03d", code);
		pictures.push_back({name, 8, 8});
	}
	for (const FPictureCase &picture : pictures)
	{
		const FLump *lump = FindLump(lumps, picture.Name);
		ASSERT_NE(lump, nullptr) << picture.Name;
		EXPECT_TRUE(IsPicture(lump->Data, picture.Width, picture.Height)) << picture.Name;
	}
	const FLump *pause = FindLump(lumps, "M_PAUSE");
	ASSERT_NE(pause, nullptr);
	EXPECT_TRUE(IsPicture(pause->Data, Read16(pause->Data, 0), Read16(pause->Data, 2)));
}

namespace
{
// Each line with a type: its ends, type, tag and the sector of its front.
std::vector<std::string> SpecialLines(std::map<std::string, std::string> &data)
{
	const std::string &lines = data["LINEDEFS"];
	const std::string &vertexes = data["VERTEXES"];
	auto corner = [&](size_t vertex) {
		return std::to_string(int16_t(Read16(vertexes, vertex * 4))) + "," +
		       std::to_string(int16_t(Read16(vertexes, vertex * 4 + 2)));
	};
	std::vector<std::string> found;
	for (size_t at = 0; at + 14 <= lines.size(); at += 14)
	{
		if (Read16(lines, at + 6) == 0)
			continue;
		const size_t front = Read16(lines, at + 10);
		found.push_back(corner(Read16(lines, at)) + "-" + corner(Read16(lines, at + 2)) + " type " +
		                std::to_string(Read16(lines, at + 6)) + " tag " + std::to_string(Read16(lines, at + 8)) +
		                " front in sector " + std::to_string(Read16(data["SIDEDEFS"], front * 30 + 28)));
	}
	return found;
}
}  // namespace

TEST(GeneratedGameData, MapsAreWholeClassicMaps)
{
	const std::vector<FLump> lumps = ReadWad(ReadFileText(QUORL_GAMEDATA_PATH));
	struct FRecordLump
	{
		const char *Name;
		size_t RecordSize;
	};
	// MAP01, MAP03, MAP06, MAP43, MAP45 and MAP46 leave their nodes, blockmap
	// and reject to the engine; MAP02 and MAP41 are one room whose single
	// subsector holds every seg.
	const FRecordLump firstMap[] = {{"THINGS", 10}, {"LINEDEFS", 14}, {"SIDEDEFS", 30}, {"VERTEXES", 4},
		{"SECTORS", 26}};
	const FRecordLump oneRoom[] = {{"THINGS", 10}, {"LINEDEFS", 14}, {"SIDEDEFS", 30}, {"VERTEXES", 4},
		{"SEGS", 12}, {"SSECTORS", 4}, {"NODES", 28}, {"SECTORS", 26}};
	struct FMapCase
	{
		const char *Map;
		const FRecordLump *Records;
		size_t Count;
	} maps[] = {{"MAP01", firstMap, std::size(firstMap)}, {"MAP02", oneRoom, std::size(oneRoom)},
		{"MAP03", firstMap, std::size(firstMap)}, {"MAP06", firstMap, std::size(firstMap)},
		{"MAP41", oneRoom, std::size(oneRoom)}, {"MAP43", firstMap, std::size(firstMap)},
		{"MAP45", firstMap, std::size(firstMap)},
		{"MAP46", firstMap, std::size(firstMap)}};
	for (const FMapCase &map : maps)
	{
		SCOPED_TRACE(map.Map);
		const auto start = std::find_if(lumps.begin(), lumps.end(), [&](const FLump &lump) { return lump.Name == map.Map; });
		ASSERT_GE(size_t(lumps.end() - start), map.Count + 1);
		std::map<std::string, std::string> data;
		for (size_t i = 0; i < map.Count; ++i)
		{
			const FLump &lump = start[ptrdiff_t(i) + 1];
			EXPECT_EQ(lump.Name, map.Records[i].Name);
			EXPECT_EQ(lump.Data.size() % map.Records[i].RecordSize, 0u) << lump.Name;
			data[lump.Name] = lump.Data;
		}
		// No further map lump follows.
		if (start + ptrdiff_t(map.Count) + 1 != lumps.end())
		{
			const std::string next = start[ptrdiff_t(map.Count) + 1].Name;
			for (const char *name : {"SEGS", "SSECTORS", "NODES", "REJECT", "BLOCKMAP", "BEHAVIOR"})
				EXPECT_NE(next, name);
		}

		std::vector<uint32_t> types;
		for (size_t at = 0; at + 10 <= data["THINGS"].size(); at += 10)
			types.push_back(Read16(data["THINGS"], at + 6));
		if (std::string(map.Map) == "MAP45")
		{
			// The exit line: classic type 52 between room A (its front) and
			// room A'; player 1 and the deathmatch start share (0, -192),
			// facing north.
			EXPECT_EQ(types, (std::vector<uint32_t>{1, 2, 3, 4, 11}));
			const std::string &things = data["THINGS"];
			for (size_t thing : {size_t(0), size_t(4)})
			{
				EXPECT_EQ(int16_t(Read16(things, thing * 10)), 0);
				EXPECT_EQ(int16_t(Read16(things, thing * 10 + 2)), -192);
				EXPECT_EQ(Read16(things, thing * 10 + 4), 90u);
			}
			EXPECT_EQ(SpecialLines(data), (std::vector<std::string>{"-256,-128-256,-128 type 52 tag 0 front in sector 0"}));
			EXPECT_EQ(data["SECTORS"].size(), 2u * 26u);
			continue;
		}
		if (std::string(map.Map) == "MAP43")
		{
			// The teleporter: one classic type-97 line of tag 1 between room A
			// (its front) and the room beyond, and room B, tagged 1, holding
			// the destination at (1088, 0) facing east.
			EXPECT_EQ(types, (std::vector<uint32_t>{1, 2, 3, 4, 14}));
			const std::string &things = data["THINGS"];
			EXPECT_EQ(int16_t(Read16(things, 40)), 1088);
			EXPECT_EQ(int16_t(Read16(things, 42)), 0);
			EXPECT_EQ(Read16(things, 44), 0u);
			EXPECT_EQ(SpecialLines(data), (std::vector<std::string>{"-256,-96-256,-96 type 97 tag 1 front in sector 0"}));
			ASSERT_EQ(data["SECTORS"].size(), 3u * 26u);
			EXPECT_EQ(Read16(data["SECTORS"], 2 * 26 + 24), 1u) << "room B's tag";
			EXPECT_EQ(Read16(data["SECTORS"], 0 * 26 + 24), 0u);
			continue;
		}
		if (std::string(map.Map) == "MAP06")
		{
			// The pickups map: its starts first, and in its walls the first
			// game's six locked doors, each once.
			ASSERT_GE(types.size(), 4u);
			EXPECT_EQ(std::vector<uint32_t>(types.begin(), types.begin() + 4), (std::vector<uint32_t>{1, 2, 3, 4}));
			std::vector<uint32_t> lineTypes;
			const std::string &lines = data["LINEDEFS"];
			for (size_t at = 0; at + 14 <= lines.size(); at += 14)
				if (Read16(lines, at + 6) != 0)
					lineTypes.push_back(Read16(lines, at + 6));
			std::sort(lineTypes.begin(), lineTypes.end());
			EXPECT_EQ(lineTypes, (std::vector<uint32_t>{26, 27, 28, 32, 33, 34}));
			continue;
		}
		if (map.Count < std::size(oneRoom))
		{
			EXPECT_EQ(types, (std::vector<uint32_t>{1, 2, 3, 4}));
			if (std::string(map.Map) != "MAP01")
				continue;
			// Two use lines lower the lift of tag 1: its own edge and the
			// switch on the yard's east wall, which shows the switch picture.
			std::vector<std::string> liftLines;
			const std::string &lines = data["LINEDEFS"];
			for (size_t at = 0; at + 14 <= lines.size(); at += 14)
			{
				if (Read16(lines, at + 6) != 62)
					continue;
				const std::string &vertexes = data["VERTEXES"];
				auto corner = [&](size_t vertex) {
					return std::to_string(int16_t(Read16(vertexes, vertex * 4))) + "," +
					       std::to_string(int16_t(Read16(vertexes, vertex * 4 + 2)));
				};
				const size_t front = Read16(lines, at + 10);
				const std::string middle = data["SIDEDEFS"].substr(front * 30 + 20, 8);
				liftLines.push_back(corner(Read16(lines, at)) + "-" + corner(Read16(lines, at + 2)) + " tag " +
				                    std::to_string(Read16(lines, at + 8)) + " " + middle.substr(0, middle.find('\0')));
			}
			EXPECT_EQ(liftLines, (std::vector<std::string>{"736,512-864,512 tag 1 -",
				"1056,320-1056,192 tag 1 QSWTCH0"}));
			continue;
		}
		EXPECT_EQ(data["SECTORS"].size(), 26u);
		if (std::string(map.Map) == "MAP41")
		{
			// The one room's floor is the exit floor (classic type 11).
			EXPECT_EQ(types, (std::vector<uint32_t>{1, 2, 3, 4}));
			EXPECT_EQ(Read16(data["SECTORS"], 22), 11u);
			EXPECT_EQ(data["SECTORS"].substr(4, 7), "QFLOOR1");
			continue;
		}
		EXPECT_EQ(types, (std::vector<uint32_t>{1, 2, 3, 4, 5001, 5002, 11, 30000, 30001, 30002}));
		EXPECT_EQ(data["NODES"].size(), 0u);
		ASSERT_EQ(data["SSECTORS"].size(), 4u);
		EXPECT_EQ(Read16(data["SSECTORS"], 0) * 12, data["SEGS"].size());
		EXPECT_EQ(data["LINEDEFS"].size() / 14, data["SEGS"].size() / 12);
	}
	const std::vector<FLump>::const_iterator map02 =
		std::find_if(lumps.begin(), lumps.end(), [](const FLump &lump) { return lump.Name == "MAP02"; });
	ASSERT_GE(lumps.end() - map02, 9);
	EXPECT_EQ(map02[8].Data.substr(12, 8), std::string("F_SKY1\0\0", 8));
}

// MAP46's door: the line at x = 48 opens by use onto a closed sector, and
// player 1 faces it from the start room with the others behind.
TEST(GeneratedGameData, TheDoorMapFacesItsPlayerAtAClosedDoor)
{
	const std::vector<FLump> lumps = ReadWad(ReadFileText(QUORL_GAMEDATA_PATH));
	const auto map = std::find_if(lumps.begin(), lumps.end(), [](const FLump &lump) { return lump.Name == "MAP46"; });
	ASSERT_GE(lumps.end() - map, 6);
	const std::string &things = map[1].Data, &lines = map[2].Data, &vertexes = map[4].Data, &sectors = map[5].Data;
	auto vertexX = [&](uint32_t index) { return int16_t(Read16(vertexes, size_t(index) * 4)); };

	std::vector<int> thingRows;
	for (size_t at = 0; at + 10 <= things.size(); at += 10)
		for (size_t field = 0; field < 5; ++field)
			thingRows.push_back(int16_t(Read16(things, at + 2 * field)));
	EXPECT_EQ(thingRows, (std::vector<int>{0, 0, 0, 1, 7, -32, 0, 0, 2, 7, -64, 0, 0, 3, 7, -96, 0, 0, 4, 7}));

	int doors = 0;
	for (size_t at = 0; at + 14 <= lines.size(); at += 14)
	{
		if (Read16(lines, at + 6) == 0)
			continue;
		++doors;
		EXPECT_EQ(Read16(lines, at + 6), 1u);
		EXPECT_EQ(vertexX(Read16(lines, at)), 48);
		EXPECT_EQ(vertexX(Read16(lines, at + 2)), 48);
		EXPECT_NE(Read16(lines, at + 12), 0xFFFFu) << "two-sided";
	}
	EXPECT_EQ(doors, 1);

	std::vector<int> heights;
	for (size_t at = 0; at + 26 <= sectors.size(); at += 26)
		heights.insert(heights.end(), {int16_t(Read16(sectors, at)), int16_t(Read16(sectors, at + 2))});
	EXPECT_EQ(heights, (std::vector<int>{0, 128, 0, 0, 0, 128}));
}

// The route maps: MAP03's classic types and MAP04's extended specials on the
// same four lines, west to east (door, lift, pit, switch); MAP04's records
// in the extended sizes, its sliding door's picture above the door's face,
// the door's ANIMDEFS block and a 32-byte script module without scripts.
TEST(GeneratedGameData, TheRouteMapsCarryTheirGatesInBothForms)
{
	const std::vector<FLump> lumps = ReadWad(ReadFileText(QUORL_GAMEDATA_PATH));
	struct FRouteCase
	{
		const char *Map;
		size_t LineSize;
		std::vector<std::string> Gates;
	} const cases[] = {
		{"MAP03", 14, {"256 type 1 tag 0 QWALL1", "448 type 88 tag 1 QWALL1", "736 type 119 tag 2 QWALL1",
			"1344 type 138 tag 3 -"}},
		{"MAP04", 16, {"256 special 14 (0 3 150 0 0) flags 0x404 QSLDOOR",
			"448 special 62 (1 32 105 0 0) flags 0x4 QWALL1",
			"736 special 25 (2 8 0 0 0) flags 0x4 QWALL1", "1344 special 112 (3 255 0 0 0) flags 0x401 -"}},
	};
	for (const FRouteCase &c : cases)
	{
		SCOPED_TRACE(c.Map);
		const auto map =
			std::find_if(lumps.begin(), lumps.end(), [&](const FLump &lump) { return lump.Name == c.Map; });
		ASSERT_GE(lumps.end() - map, 6);
		const bool extended = c.LineSize == 16;
		EXPECT_EQ(map[1].Data.size() % (extended ? 20 : 10), 0u);
		const std::string &lines = map[2].Data, &sides = map[3].Data, &vertexes = map[4].Data;
		EXPECT_EQ(lines.size() % c.LineSize, 0u);
		std::vector<std::string> gates;
		for (size_t at = 0; at + c.LineSize <= lines.size(); at += c.LineSize)
		{
			const uint32_t special = extended ? uint8_t(lines[at + 6]) : Read16(lines, at + 6);
			if (special == 0)
				continue;
			std::string gate = std::to_string(int16_t(Read16(vertexes, size_t(Read16(lines, at)) * 4))) + " ";
			if (extended)
			{
				char flags[16];
				snprintf(flags, sizeof(flags), "0x%x", Read16(lines, at + 4));
				gate += "special " + std::to_string(special) + " (";
				for (size_t arg = 0; arg < 5; ++arg)
					gate += std::to_string(uint8_t(lines[at + 7 + arg])) + (arg < 4 ? " " : ") flags ");
				gate += flags;
			}
			else
				gate += "type " + std::to_string(special) + " tag " + std::to_string(Read16(lines, at + 8));
			const size_t front = Read16(lines, at + c.LineSize - 4);
			const std::string upper = sides.substr(front * 30 + 4, 8);
			gates.push_back(gate + " " + upper.substr(0, upper.find('\0')));
		}
		EXPECT_EQ(gates, c.Gates);
		if (!extended)
			continue;
		ASSERT_GE(lumps.end() - map, 7);
		EXPECT_EQ(map[6].Name, "BEHAVIOR");
		EXPECT_EQ(map[6].Data.size(), 32u);
		EXPECT_EQ(map[6].Data.substr(0, 4), std::string("ACS\0", 4));
		EXPECT_EQ(Read32(map[6].Data, 4), 8u);
	}
	const FLump *animdefs = FindLump(lumps, "ANIMDEFS");
	ASSERT_NE(animdefs, nullptr);
	EXPECT_EQ(animdefs->Data, "animatedDoor QSLDOOR\n\tpic QSLDR0\n\tpic QSLDR1\n\tpic QSLDR2\n\tpic QSLDR3\n");
}

// MAP42 in the extended form: one room of sector type 79 and tag 1 whose
// north wall carries the carrying floor scroller (223, args 1 0 1 144 128),
// four starts, and the empty script module.
TEST(GeneratedGameData, TheConveyorMapCarriesItsRoomEast)
{
	const std::vector<FLump> lumps = ReadWad(ReadFileText(QUORL_GAMEDATA_PATH));
	const auto map = std::find_if(lumps.begin(), lumps.end(), [](const FLump &lump) { return lump.Name == "MAP42"; });
	ASSERT_GE(lumps.end() - map, 10);
	const char *const names[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS", "NODES", "SECTORS",
		"BEHAVIOR"};
	for (size_t i = 0; i < std::size(names); ++i)
		EXPECT_EQ(map[ptrdiff_t(i) + 1].Name, names[i]);
	const std::string &things = map[1].Data, &lines = map[2].Data, &vertexes = map[4].Data, &sectors = map[8].Data;
	ASSERT_EQ(things.size(), 4u * 20);
	for (size_t at = 0; at < things.size(); at += 20)
		EXPECT_EQ(Read16(things, at + 8), 90u) << "facing north";
	std::vector<std::string> specials;
	for (size_t at = 0; at + 16 <= lines.size(); at += 16)
	{
		const uint32_t special = uint8_t(lines[at + 6]);
		if (special == 0)
			continue;
		std::string line = std::to_string(int16_t(Read16(vertexes, size_t(Read16(lines, at)) * 4 + 2))) + " special " +
		                   std::to_string(special) + " (";
		for (size_t arg = 0; arg < 5; ++arg)
			line += std::to_string(uint8_t(lines[at + 7 + arg])) + (arg < 4 ? " " : ")");
		specials.push_back(line);
	}
	EXPECT_EQ(specials, (std::vector<std::string>{"256 special 223 (1 0 1 144 128)"}));
	ASSERT_EQ(sectors.size(), 26u);
	EXPECT_EQ(sectors.substr(4, 7), "QFLOOR1");
	EXPECT_EQ(Read16(sectors, 22), 79u);
	EXPECT_EQ(Read16(sectors, 24), 1u);
	EXPECT_EQ(map[9].Data.size(), 32u);
}

// The sounds the package's first-game definitions name, as short tones in the
// headed 8-bit form (the engine package's own test loads every one of them).
TEST(GeneratedGameData, CarriesATonePerSoundLumpThePackageNames)
{
	const std::vector<FLump> lumps = ReadWad(ReadFileText(QUORL_GAMEDATA_PATH));
	std::vector<std::string> sounds;
	for (const FLump &lump : lumps)
	{
		if (lump.Name.compare(0, 2, "DS") != 0)
			continue;
		sounds.push_back(lump.Name);
		SCOPED_TRACE(lump.Name);
		ASSERT_GE(lump.Data.size(), 8u);
		EXPECT_EQ(lump.Data.substr(0, 2), std::string("\x03\x00", 2));
		EXPECT_EQ(Read16(lump.Data, 2), 11025u);
		EXPECT_EQ(Read32(lump.Data, 4), lump.Data.size() - 8);
		EXPECT_GT(lump.Data.size(), 8u + 1000u) << "long enough to hear";
	}
	for (const char *name : {"DSPISTOL", "DSDOROPN", "DSSWTCHN", "DSPSTART", "DSPLDETH", "DSOOF"})
		EXPECT_NE(std::find(sounds.begin(), sounds.end(), name), sounds.end()) << name;
	EXPECT_EQ(std::find(sounds.begin(), sounds.end(), "DSEMPTY"), sounds.end()) << "the package's own";
}

std::vector<std::string> Lines(const std::string &text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

TEST(GeneratedGameData, LoadsWithThePackageAsStartUpLoadsThem)
{
	FTempDir dir;
	FProgramRun run;
	run.PassConfig = false;
	run.Args = {QUORL_PACKAGE_PATH, QUORL_GAMEDATA_PATH, "-lang", "TXT_FRAGLIMIT", "-lang", "D_DEVSTR"};
	const FProgramResult result = RunProgram(QUORL_LUMPDUMP_PATH, dir, run);
	ASSERT_EQ(result.ExitStatus, 0) << result.Err;

	// index|short name|namespace|file index|size|full name
	std::map<std::string, std::vector<std::string>> byName;
	for (const std::string &line : Lines(result.Out))
	{
		std::vector<std::string> fields;
		std::istringstream in(line);
		for (std::string field; std::getline(in, field, '|');)
			fields.push_back(field);
		if (fields.size() >= 5)
			byName[fields[1]] = fields;
	}
	struct FWhere
	{
		const char *Name;
		const char *Namespace;
		const char *File;
	};
	const FWhere expected[] = {{"LANGUAGE", "0", "0"}, {"PLAYPAL", "0", "1"}, {"MAP01", "0", "1"},
		{"TITLEPIC", "0", "1"}, {"STCFN065", "0", "1"}, {"F_SKY1", "2", "1"}, {"GRNROCK", "2", "1"},
		{"SLIME16", "2", "1"}, {"QFLOOR1", "2", "1"}, {"QCEIL1", "2", "1"}, {"QWALL1", "0", "1"}, {"TEXTURE1", "0", "1"}};
	for (const FWhere &where : expected)
	{
		ASSERT_TRUE(byName.count(where.Name)) << where.Name << "\n" << result.Out;
		EXPECT_EQ(byName[where.Name][2], where.Namespace) << where.Name;
		EXPECT_EQ(byName[where.Name][3], where.File) << where.Name;
	}

	for (const char *key : {"TXT_FRAGLIMIT", "D_DEVSTR"})
	{
		const std::string prefix = std::string("lang ") + key + " = ";
		const auto line = result.Out.find(prefix);
		ASSERT_NE(line, std::string::npos) << result.Out;
		EXPECT_NE(result.Out.compare(line + prefix.size(), strlen(key), key), 0) << key << " has no text";
	}
}

// Runs the generator in its own temporary directory.
FProgramResult RunGenerator(const FTempDir &dir, std::vector<std::string> args)
{
	FProgramRun run;
	run.PassConfig = false;
	run.Args = std::move(args);
	return RunProgram(QUORL_MKDATA_PATH, dir, run);
}

// The members the generator adds to every package itself (the palette, the
// glyph sheets), found by packing a tree of one file.
std::vector<std::string> GeneratedMembers()
{
	FTempDir dir;
	dir.Write("pkg/only.txt", "x");
	EXPECT_EQ(RunGenerator(dir, {"package", dir.File("pkg"), dir.File("only.pk3")}).ExitStatus, 0);
	std::vector<std::string> members = ZipMembers(ReadFileText(dir.File("only.pk3")));
	members.erase(std::remove(members.begin(), members.end(), "only.txt"), members.end());
	return members;
}

// The sorted members of a package of these files.
std::vector<std::string> WithGeneratedMembers(std::vector<std::string> members)
{
	for (const std::string &generated : GeneratedMembers())
		members.push_back(generated);
	std::sort(members.begin(), members.end());
	return members;
}

TEST(GameDataTool, GivesTheSameBytesOnEveryRun)
{
	FTempDir first, second;
	const std::string sndinfo = std::string(QUORL_SOURCE_DIR) + "/package/sndinfo.txt";
	ASSERT_EQ(RunGenerator(first, {"wad", first.File("a.wad"), sndinfo}).ExitStatus, 0);
	ASSERT_EQ(RunGenerator(second, {"wad", second.File("b.wad"), sndinfo}).ExitStatus, 0);
	const std::string wad = ReadFileText(first.File("a.wad"));
	EXPECT_EQ(wad, ReadFileText(second.File("b.wad")));
	EXPECT_EQ(wad, ReadFileText(QUORL_GAMEDATA_PATH));

	// The same tree written in two orders packs to the same bytes, members in
	// lower case and sorted.
	const std::vector<std::pair<std::string, std::string>> files = {
		{"b.txt", "bee"}, {"A.TXT", "ay"}, {"Sub/Deep/Z.Txt", "zed"}, {"sub2/a", ""}, {"maps/extra.wad", "PWAD"}};
	for (size_t i = 0; i < files.size(); ++i)
	{
		first.Write("pkg/" + files[i].first, files[i].second);
		second.Write("pkg/" + files[files.size() - 1 - i].first, files[files.size() - 1 - i].second);
	}
	ASSERT_EQ(RunGenerator(first, {"package", first.File("pkg"), first.File("a.pk3")}).ExitStatus, 0);
	ASSERT_EQ(RunGenerator(second, {"package", second.File("pkg"), second.File("b.pk3")}).ExitStatus, 0);
	const std::string package = ReadFileText(first.File("a.pk3"));
	EXPECT_EQ(package, ReadFileText(second.File("b.pk3")));
	EXPECT_EQ(ZipMembers(package),
		WithGeneratedMembers({"a.txt", "b.txt", "maps/extra.wad", "sub/deep/z.txt", "sub2/a"}));
}

TEST(GameDataTool, PackageHoldsEveryFileOfThePackageSources)
{
	std::vector<std::string> expected;
	const std::filesystem::path root = std::string(QUORL_SOURCE_DIR) + "/package";
	for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
	{
		if (!entry.is_regular_file())
			continue;
		std::string name = entry.path().lexically_relative(root).generic_string();
		std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(tolower(c)); });
		expected.push_back(name);
	}
	EXPECT_NE(std::find(expected.begin(), expected.end(), "language.txt"), expected.end());
	EXPECT_EQ(ZipMembers(ReadFileText(QUORL_PACKAGE_PATH)), WithGeneratedMembers(expected));
}

TEST(GameDataTool, RefusesTreesThePackageCannotHold)
{
	struct FCase
	{
		const char *What;
		std::vector<std::string> Files;
		const char *Message;  // a part of the error
	};
	const FCase cases[] = {
		{"a WAD in the root would load as file 1", {"language.txt", "Extra.WAD"}, "Extra.WAD"},
		{"two names that are one member", {"Read.me", "READ.ME"}, "read.me"},
		{"nothing to pack", {}, "no files"},
	};
	for (const FCase &test : cases)
	{
		SCOPED_TRACE(test.What);
		FTempDir dir;
		dir.MakeDir("pkg");
		for (const std::string &name : test.Files)
			dir.Write("pkg/" + name, "x");
		const FProgramResult result = RunGenerator(dir, {"package", dir.File("pkg"), dir.File("out.pk3")});
		EXPECT_EQ(result.ExitStatus, 1);
		EXPECT_NE(result.Err.find(test.Message), std::string::npos) << result.Err;
		EXPECT_FALSE(std::filesystem::exists(dir.File("out.pk3")));
		EXPECT_FALSE(std::filesystem::exists(dir.File("out.pk3.tmp")));
	}
}

TEST(GameDataTool, RefusesSoundDefinitionsItCannotRead)
{
	const struct
	{
		const char *What;
		const char *Text;
		const char *Message;  // a part of the error
	} cases[] = {
		{"no first-game section", "a dsone\n", "no $iftesk section"},
		{"a section never closed", "$iftesk\na dsone\n", "no $endif"},
		{"a command the tool would miss lumps of", "$iftesk\n$limit a 2\n$endif\n", "$limit"},
		{"a definition cut short", "$iftesk\na\n$endif\n", "ends inside a definition"},
	};
	for (const auto &test : cases)
	{
		SCOPED_TRACE(test.What);
		FTempDir dir;
		const std::string sndinfo = dir.Write("sndinfo.txt", test.Text);
		const FProgramResult result = RunGenerator(dir, {"wad", dir.File("out.wad"), sndinfo});
		EXPECT_EQ(result.ExitStatus, 1);
		EXPECT_NE(result.Err.find(test.Message), std::string::npos) << result.Err;
		EXPECT_FALSE(std::filesystem::exists(dir.File("out.wad")));
	}
}

}  // namespace

// MAP44's polyobject door: the slab drawn round (1024, 1024) with a used,
// repeatable slide on its south face and the start line on its west face,
// both faces in QDOOR1; the anchor on the drawing and the start spot in the
// doorway, both for polyobject 1.
TEST(GeneratedGameData, ThePolyobjectMapDrawsItsDoorWithItsSpots)
{
	const std::vector<FLump> lumps = ReadWad(ReadFileText(QUORL_GAMEDATA_PATH));
	const auto map = std::find_if(lumps.begin(), lumps.end(), [](const FLump &lump) { return lump.Name == "MAP44"; });
	ASSERT_GE(lumps.end() - map, 7);
	const std::string &things = map[1].Data, &lines = map[2].Data, &sides = map[3].Data;
	std::vector<std::string> spots;
	for (size_t at = 0; at + 20 <= things.size(); at += 20)
	{
		const int type = int16_t(Read16(things, at + 10));
		if (type < 9300 || type > 9303)
			continue;
		spots.push_back(std::to_string(type) + " at (" + std::to_string(int16_t(Read16(things, at + 2))) + ", " +
			std::to_string(int16_t(Read16(things, at + 4))) + ") angle " +
			std::to_string(int16_t(Read16(things, at + 8))));
	}
	EXPECT_EQ(spots, (std::vector<std::string>{"9300 at (1024, 1024) angle 1", "9301 at (0, 32) angle 1"}));
	std::vector<std::string> specials;
	for (size_t at = 0; at + 16 <= lines.size(); at += 16)
	{
		if (lines[at + 6] == 0)
			continue;
		char flags[16];
		snprintf(flags, sizeof(flags), "0x%x", Read16(lines, at + 4));
		std::string text = "special " + std::to_string(uint8_t(lines[at + 6])) + " (";
		for (size_t arg = 0; arg < 5; ++arg)
			text += std::to_string(uint8_t(lines[at + 7 + arg])) + (arg < 4 ? " " : ") flags ");
		const std::string middle = sides.substr(size_t(Read16(lines, at + 12)) * 30 + 20, 8);
		specials.push_back(text + flags + " " + middle.substr(0, middle.find('\0')));
	}
	EXPECT_EQ(specials, (std::vector<std::string>{"special 8 (1 16 0 128 105) flags 0x601 QDOOR1",
		"special 1 (1 0 0 0 0) flags 0x1 QDOOR1"}));
}

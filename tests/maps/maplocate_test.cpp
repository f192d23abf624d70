// Finding maps: after a marker in the lump directory, as a map WAD in a
// package, as a registered file; a later file's map wins and names that only
// look like maps are not found.
#include <gtest/gtest.h>

#include "tests/maps/maps_support.h"

namespace
{
struct FLocateCase
{
	const char *Name;
	const char *Map;
	bool Found;
	int32_t VertexCount;  // of the map found, 0 when none
};

TEST(MapsLocate, FindsMapsWhereverTheyMayLie)
{
	FTempDir dir;
	const FClassicMap square = SquareRoomMap().Map;
	const FClassicMap grid = LargeGridMap(2).Map;
	FWadWriter early;
	AddClassicMap(early, "MAP01", square);
	AddClassicMap(early, "MAP02", square);
	early.Lump("MAP09");  // a marker with nothing after it
	FWadWriter late;
	AddClassicMap(late, "MAP02", grid);
	FClassicMap broken = square;
	broken.Damage = [](const std::string &lump, std::string &data) {
		if (lump == "VERTEXES")
			data.clear();
	};
	FZipWriter package;
	package.Add("maps/map03.wad", BuildMapWad("ANYNAME", grid));
	package.Add("maps/map04.map", "build-engine map");
	const std::string registered = dir.Write("open.wad", BuildMapWad("MAP01", grid));
	const std::string unregistered = dir.Write("other.wad", BuildMapWad("MAP01", grid));
	LoadMapFiles(dir, {dir.Write("early.wad", early.Build()), dir.Write("late.wad", late.Build()),
	                   dir.Write("maps.pk3", package.Build())});
	P_ForgetMapFiles();
	P_RegisterMapFile(registered.c_str());

	const std::string openName = "file:" + registered;
	const std::string otherName = "file:" + unregistered;
	const FLocateCase cases[] = {
		{"lump", "MAP01", true, 4},
		{"later file wins", "MAP02", true, 9},
		{"marker alone", "MAP09", false, 0},
		{"wad in a zip", "MAP03", true, 9},
		{"registered file", openName.c_str(), true, 9},
		{"file nobody opened", otherName.c_str(), false, 0},
		{"missing", "MAP05", false, 0},
	};
	for (const FLocateCase &c : cases)
	{
		FMapRecord *record = P_LocateMap(c.Map);
		EXPECT_EQ(record != nullptr, c.Found) << c.Name;
		if (record == nullptr)
			continue;
		FMapLoadResult result;
		EXPECT_EQ(LoadLevelFromRecord(*record, result), "") << c.Name;
		EXPECT_EQ(Level.Vertices.Size() >= c.VertexCount, true) << c.Name;
		EXPECT_EQ(int32_t(P_ReadMapLump(*record, ML_VERTEXES).size() / 4), c.VertexCount) << c.Name;
		P_CloseMapRecord(record);
	}
	// A ".map" map is found, so the existence checks pass, but it never loads.
	FMapRecord *buildMap = P_LocateMap("MAP04");
	ASSERT_NE(buildMap, nullptr);
	EXPECT_TRUE(buildMap->BuildEngineMap);
	P_CloseMapRecord(buildMap);
	try
	{
		P_PrepareLevel("MAP04", 0);
		ADD_FAILURE() << "a .map map loaded";
	}
	catch (const CRecoverableError &e)
	{
		EXPECT_STREQ(e.GetMessage(), "Unable to open map 'MAP04'\n");
	}
	P_ForgetMapFiles();
	P_ReleaseLevelData();
}

TEST(MapsLocate, AMapWadWhoseDirectoryRunsPastTheFileIsNoMap)
{
	FTempDir dir;
	FWadWriter wad;
	AddClassicMap(wad, "MAP01", SquareRoomMap().Map);
	wad.Entries[2].Size = 1u << 30;
	const std::string bad = dir.Write("bad.wad", wad.Build());
	FWadWriter count;
	AddClassicMap(count, "MAP01", SquareRoomMap().Map);
	count.Count = 0x7FFFFFF0u;
	const std::string huge = dir.Write("huge.wad", count.Build());
	LoadMapFiles(dir, {});
	for (const std::string &path : {bad, huge})
	{
		P_RegisterMapFile(path.c_str());
		EXPECT_EQ(P_LocateMap(("file:" + path).c_str()), nullptr) << path;
	}
	P_ForgetMapFiles();
}
}  // namespace

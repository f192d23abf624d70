// Level set-up, release and the level archive: a level loads and releases
// (twice, harmlessly), the release empties the whole level so that the next
// load owes nothing to the one before, and what play changes in sectors, lines and sides comes
// back from an archive into a fresh load of the same map, while an archive of
// another map or with a bad index is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "maps/p_saveg.h"
#include "play/actors/p_player.h"
#include "play/world/po_man.h"
#include "tests/core/archive_support.h"
#include "tests/maps/maps_support.h"
#include "tests/support/playerclasses.h"
#include "tests/support/scopedstate.h"

namespace
{
// Every part of the level, after its one reset.
void ExpectEmptyLevel()
{
	const int32_t sizes[] = {
		Level.Vertices.Size(), Level.Sectors.Size(), Level.Sides.Size(), Level.Lines.Size(),
		Level.Segs.Size(), Level.Subsectors.Size(), Level.Nodes.Size(), Level.SectorLines.Size(),
		Level.Blockmap.CellStarts.Size(), Level.Blockmap.LineLists.Size(), Level.Blockmap.ThingLinks.Size(),
		Level.Blockmap.PolyLinks.Size(), Level.RejectMatrix.Size(), Level.DeathmatchSpots.Size(),
		Level.ZoneEnvironments.Size(),
	};
	for (size_t i = 0; i < std::size(sizes); ++i)
		EXPECT_EQ(sizes[i], 0) << "array " << i;
	EXPECT_EQ(Level.Sectors.data(), nullptr);
	EXPECT_EQ(Level.Blockmap.LineLists.data(), nullptr);
	EXPECT_EQ(Level.RejectMatrix.data(), nullptr);
	EXPECT_EQ(Level.Blockmap.OriginX | Level.Blockmap.OriginY | Level.Blockmap.Columns | Level.Blockmap.Rows, 0);
	EXPECT_EQ(Level.WalkStamp, 0);
	const FThingRecord none[MAXPLAYERS] = {};
	EXPECT_EQ(memcmp(Level.PlayerStartSpots, none, sizeof(none)), 0);
}

// What a load leaves in the level, with pointers as indices, so that two
// loads of one map compare equal.
std::vector<int64_t> LevelSummary()
{
	std::vector<int64_t> summary = {Level.Vertices.Size(), Level.Sectors.Size(), Level.Sides.Size(),
	                                Level.Lines.Size(), Level.Segs.Size(), Level.Subsectors.Size(),
	                                Level.Nodes.Size(), Level.ZoneEnvironments.Size(), Level.RejectMatrix.Size(),
	                                Level.Blockmap.OriginX, Level.Blockmap.OriginY, Level.Blockmap.Columns,
	                                Level.Blockmap.Rows};
	summary.insert(summary.end(), Level.Blockmap.CellStarts.begin(), Level.Blockmap.CellStarts.end());
	summary.insert(summary.end(), Level.Blockmap.LineLists.begin(), Level.Blockmap.LineLists.end());
	for (const FSector &sector : Level.Sectors)
	{
		summary.insert(summary.end(), {sector.LightLevel, sector.FloorPlane.D, sector.CeilingPlane.D, sector.Tag,
		                               sector.TagHashHead, sector.SoundZone, sector.LineCount});
		for (uint16_t l = 0; l < sector.LineCount; ++l)
			summary.push_back(sector.Lines[l] - Level.Lines.data());
	}
	for (const FLine &line : Level.Lines)
		summary.insert(summary.end(), {line.StartVertex - Level.Vertices.data(), line.EndVertex - Level.Vertices.data(),
		                               line.FrontSector - Level.Sectors.data(), line.Special, int64_t(line.Flags)});
	for (const FSide &side : Level.Sides)
		summary.insert(summary.end(), {side.Sector - Level.Sectors.data(), side.TextureOffset, side.LeftNeighbour});
	for (const FSubsector &subsector : Level.Subsectors)
		summary.insert(summary.end(), {subsector.Sector - Level.Sectors.data(), subsector.FirstSeg, subsector.SegCount});
	return summary;
}

TEST(MapsSetup, ALevelLoadedAfterAnotherIsTheSameAsOneLoadedAlone)
{
	FScopedState state;
	state.Hold(Level);
	FTempDir dir;
	FWadWriter wad;
	AddClassicMap(wad, "MAP01", TwoRoomsWithDoorMap().Map);
	AddClassicMap(wad, "MAP02", LargeGridMap(2).Map);
	LoadMapFiles(dir, {dir.Write("maps.wad", wad.Build())});
	P_PrepareLevel("MAP02", 0);
	const std::vector<int64_t> alone = LevelSummary();
	P_ReleaseLevelData();

	// A bigger level, changed by play, then released: nothing of it stays.
	P_PrepareLevel("MAP01", 0);
	ASSERT_GT(Level.Sectors.Size(), 0);
	for (FSector &sector : Level.Sectors)
		sector.LightLevel = 7;
	Level.WalkStamp = 5;
	P_ReleaseLevelData();
	ExpectEmptyLevel();
	P_PrepareLevel("MAP02", 0);
	EXPECT_EQ(LevelSummary(), alone);
	P_ReleaseLevelData();
}

TEST(MapsSetup, ALevelLoadsAndReleasesTwice)
{
	FTempDir dir;
	LoadMapWad(dir, "MAP01", TwoRoomsWithDoorMap().Map);
	P_PrepareLevel("MAP01", 0);
	EXPECT_EQ(Level.Sectors.Size(), 3);
	EXPECT_NE(Level.Subsectors.data(), nullptr);
	P_ReleaseLevelData();
	P_ReleaseLevelData();
	ExpectEmptyLevel();
	try
	{
		P_PrepareLevel("MAP07", 0);
		ADD_FAILURE() << "a missing map loaded";
	}
	catch (const CRecoverableError &e)
	{
		EXPECT_STREQ(e.GetMessage(), "Unable to open map 'MAP07'\n");
	}
}

FBytes ArchiveChangedLevel(int16_t stairSector)
{
	Level.Sectors[0].LightLevel = 99;
	Level.Sectors[0].FloorPlane.D = -40 * FRACUNIT;
	Level.Sectors[1].PrevStairSector = stairSector;
	Level.Sectors[2].HeightSector = &Level.Sectors[1];
	Level.Lines[3].Special = 80;
	Level.Lines[3].Args[4] = 12345;
	Level.Lines[3].Flags |= LF_Mapped;
	Level.Sides[2].TextureOffset = 7 * FRACUNIT;
	Level.Sides[2].Light = -5;
	FArchiveWriter out;
	P_ArchiveMapState(*out);
	UnarchivePolyobjs(*out);
	return out.Bytes();
}

TEST(MapsSetup, TheArchiveRestoresWhatPlayChanged)
{
	FTempDir dir;
	FWadWriter wad;
	AddClassicMap(wad, "MAP01", TwoRoomsWithDoorMap().Map);
	AddClassicMap(wad, "MAP02", LargeGridMap(2).Map);
	LoadMapFiles(dir, {dir.Write("maps.wad", wad.Build())});
	P_PrepareLevel("MAP01", 0);
	const FBytes bytes = ArchiveChangedLevel(0);

	P_PrepareLevel("MAP01", 0);
	ASSERT_EQ(Level.Sectors[0].LightLevel, 160 + 40);
	{
		FArchiveReader in(bytes);
		P_ArchiveMapState(*in);
		UnarchivePolyobjs(*in);
	}
	EXPECT_EQ(Level.Sectors[0].LightLevel, 99);
	EXPECT_EQ(Level.Sectors[0].FloorPlane.D, -40 * FRACUNIT);
	EXPECT_EQ(Level.Sectors[1].PrevStairSector, 0);
	EXPECT_EQ(Level.Sectors[2].HeightSector, &Level.Sectors[1]);
	EXPECT_EQ(Level.Lines[3].Special, 80);
	EXPECT_EQ(Level.Lines[3].Args[4], 12345);
	EXPECT_TRUE(Level.Lines[3].Flags & LF_Mapped);
	EXPECT_EQ(Level.Sides[2].TextureOffset, 7 * FRACUNIT);
	EXPECT_EQ(Level.Sides[2].Light, -5);

	// Another map's counts, and an index past the sectors, are refused.
	const FBytes badIndex = ArchiveChangedLevel(3);
	P_PrepareLevel("MAP02", 0);
	{
		FArchiveReader in(bytes);
		EXPECT_THROW(P_ArchiveMapState(*in), CRecoverableError);
	}
	P_PrepareLevel("MAP01", 0);
	{
		FArchiveReader in(badIndex);
		EXPECT_THROW(P_ArchiveMapState(*in), CRecoverableError);
	}
	// The polyobject part starts with its marker.
	{
		FArchiveReader in(FBytes{0, 0, 0, 99, 0, 0, 0, 0});
		EXPECT_THROW(UnarchivePolyobjs(*in), CRecoverableError);
	}
	P_ReleaseLevelData();
}
TEST(MapsSetup, PlayerSlotsStoreEachPresentPlayerByName)
{
	FScopedState state;
	state.Hold(G_PlayerInGame).Hold(G_Players);
	HoldOnePlayerClass(state);
	G_PlayerInGame[0] = G_PlayerInGame[3] = 1;
	strcpy(G_Players[0].playerInfo.Name, "Ann");
	strcpy(G_Players[3].playerInfo.Name, "Bo");
	G_Players[0].health = 10;
	G_Players[3].health = 30;
	FArchiveWriter out;
	P_SerializePlayerSlots(*out);
	const FBytes bytes = out.Bytes();
	// Each present player's record follows its name.
	FArchiveWriter first;
	G_Players[0].Serialize(*first);
	const FBytes prefix = Concat({{1}, ArchivedString("Ann"), first.Bytes(), {0, 0, 1}, ArchivedString("Bo")});
	ASSERT_GT(bytes.size(), prefix.size());
	EXPECT_EQ(FBytes(bytes.begin(), bytes.begin() + ptrdiff_t(prefix.size())), prefix);
	EXPECT_EQ(FBytes(bytes.end() - 4, bytes.end()), FBytes({0, 0, 0, 0}));
	// More stored players than present ones: the surplus is dropped.
	G_PlayerInGame[3] = 0;
	G_Players[0].health = G_Players[3].health = 0;
	FArchiveReader in(bytes);
	P_SerializePlayerSlots(*in);
	EXPECT_EQ(in->BytesLeft(), 0u);
	EXPECT_EQ(G_Players[0].health, 10);
	EXPECT_EQ(G_Players[3].health, 0);
}
}  // namespace

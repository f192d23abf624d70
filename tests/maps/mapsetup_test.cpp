// Level set-up, release and the level archive: a level loads and releases
// (twice, harmlessly), and what play changes in sectors, lines and sides comes
// back from an archive into a fresh load of the same map, while an archive of
// another map or with a bad index is refused.
#include <gtest/gtest.h>

#include <cstring>

#include "maps/p_saveg.h"
#include "play/actors/p_player.h"
#include "play/world/po_man.h"
#include "tests/core/archive_support.h"
#include "tests/maps/maps_support.h"

namespace
{
TEST(MapsSetup, ALevelLoadsAndReleasesTwice)
{
	FTempDir dir;
	LoadMapWad(dir, "MAP01", TwoRoomsWithDoorMap().Map);
	P_PrepareLevel("MAP01", 0);
	EXPECT_EQ(Level.Sectors.Size(), 3);
	EXPECT_NE(Level.Subsectors.data(), nullptr);
	P_ReleaseLevelData();
	P_ReleaseLevelData();
	EXPECT_EQ(Level.Sectors.data(), nullptr);
	EXPECT_EQ(Level.Sectors.Size() + Level.Lines.Size() + Level.Sides.Size() + Level.Vertices.Size() + Level.Segs.Size(), 0);
	EXPECT_EQ(Level.Blockmap.LineLists.data(), nullptr);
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
	uint8_t savedInGame[MAXPLAYERS];
	memcpy(savedInGame, G_PlayerInGame, sizeof(savedInGame));
	char savedNames[2][16];
	memcpy(savedNames[0], G_Players[0].UserInfo.Name, 16);
	memcpy(savedNames[1], G_Players[3].UserInfo.Name, 16);
	memset(G_PlayerInGame, 0, sizeof(G_PlayerInGame));
	G_PlayerInGame[0] = G_PlayerInGame[3] = 1;
	strcpy(G_Players[0].UserInfo.Name, "Ann");
	strcpy(G_Players[3].UserInfo.Name, "Bo");
	FArchiveWriter out;
	P_SerializePlayerSlots(*out);
	const FBytes bytes = out.Bytes();
	EXPECT_EQ(bytes, Concat({{1}, ArchivedString("Ann"), {0, 0, 1}, ArchivedString("Bo"), {0, 0, 0, 0}}));
	// More stored players than present ones: the surplus is dropped.
	G_PlayerInGame[3] = 0;
	FArchiveReader in(bytes);
	P_SerializePlayerSlots(*in);
	EXPECT_EQ(in->BytesLeft(), 0u);
	memcpy(G_PlayerInGame, savedInGame, sizeof(savedInGame));
	memcpy(G_Players[0].UserInfo.Name, savedNames[0], 16);
	memcpy(G_Players[3].UserInfo.Name, savedNames[1], 16);
}
}  // namespace

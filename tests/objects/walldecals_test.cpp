// Wall decals on a loaded level: where a hit lands (tier, relative height,
// texture, fraction), walls and textures that refuse decals, the spread onto
// neighbouring walls and its bounds, the cap on impact decals, and decal
// lists through a savegame.
#include "objects/decals.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "maps/p_level.h"
#include "maps/p_saveg.h"
#include "tests/core/archive_support.h"
#include "tests/objects/decal_support.h"
#include "tests/support/levelfixture.h"
#include "tests/support/testtexture.h"

namespace
{
// One room whose north wall is a zigzag of 100 lines 4 units long.
FMapFixture MazeWallMap()
{
	FMapPolygon room = TestRoom(0, 0, 400, 256, 0);
	room.Corners = {{0, 0}, {0, 256}};
	for (int16_t i = 1; i < 100; ++i)
		room.Corners.push_back({int16_t(4 * i), int16_t(256 + (i % 2) * 4)});
	room.Corners.push_back({400, 256});
	room.Corners.push_back({400, 0});
	std::vector<FMapPolygon> rooms = {room};
	return {"maze wall", rooms, MapFromPolygons(rooms, "WALL")};
}

// Sets the cap as the console does, its change rule included.
void SetMaxDecals(int value)
{
	cl_maxdecals = value;
	cl_maxdecals.GetCallback()(cl_maxdecals);
}

bool IsGone(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

TEST(WallDecals, WhereAHitLands)
{
	FDecalWorld world;
	enum EFace
	{
		WestWall,    // (0,0)-(0,256), one-sided and vertical
		SouthWall,   // (256,0)-(0,0)
		OpenLineA,   // x = 256 from room A, room B behind it
	};
	enum ETexture
	{
		MidTexture,
		TopTexture,
		BottomTexture,
	};
	const struct
	{
		const char *What;
		EFace Face;
		double X, Y, Z;
		uint32_t LineFlags;
		uint32_t Tier;
		double RelativeZ;
		ETexture Texture;
	} cases[] = {
		{"one-sided", WestWall, 0, 64, 40, 0, DECALF_RelMiddle, 40 - 128, MidTexture},
		{"one-sided, lower unpegged", WestWall, 0, 64, 40, LF_DontPegBottom, DECALF_RelMiddle, 40, MidTexture},
		{"one-sided, upper unpegged", WestWall, 0, 64, 40, LF_DontPegTop, DECALF_RelMiddle, 40 - 128, MidTexture},
		{"horizontal", SouthWall, 64, 0, 8, 0, DECALF_RelMiddle, 8 - 128, MidTexture},
		// Above the back floor is the upper tier, though the back ceiling
		// is higher than the hit.
		{"above the back floor", OpenLineA, 256, 128, 64, 0, DECALF_RelUpper | DECALF_ClipUpper, 64 - 128, TopTexture},
		{"upper, unpegged", OpenLineA, 256, 128, 64, LF_DontPegTop, DECALF_RelUpper | DECALF_ClipUpper, 64 - 128,
			TopTexture},
		{"exactly at the back floor", OpenLineA, 256, 128, BackFloor, 0, DECALF_RelLower | DECALF_ClipLower, 0,
			BottomTexture},
		{"lower, unpegged", OpenLineA, 256, 128, 16, LF_DontPegBottom, DECALF_RelLower | DECALF_ClipLower, 16 - 128,
			BottomTexture},
	};
	for (const auto &c : cases)
	{
		FLine *line = nullptr;
		FSide *side = nullptr;
		switch (c.Face)
		{
		case WestWall: line = &FLevelFixture::LineBetween(0, 0, 0, 256); side = FDecalWorld::FrontOf(0, 0, 0, 256); break;
		case SouthWall: line = &FLevelFixture::LineBetween(0, 0, 256, 0); side = FDecalWorld::FrontOf(0, 0, 256, 0); break;
		case OpenLineA:
			line = &FLevelFixture::LineBetween(256, 0, 256, 256);
			side = &Level.Sides[size_t(line->FrontSector == &FLevelFixture::SectorAt(128, 128) ? line->SideFront
			                                                                                   : line->SideBack)];
			break;
		}
		const uint32_t savedFlags = line->Flags;
		line->Flags |= c.LineFlags;
		DBaseDecal *decal = new DBaseDecal(Units(c.Z));
		const int texture = decal->AttachToWall(side, Units(c.X), Units(c.Y));
		EXPECT_EQ(decal->RenderFlags & DECALF_PlacementMask, c.Tier) << c.What;
		EXPECT_EQ(decal->Z, Units(c.RelativeZ)) << c.What;
		const int expected[] = {side->MidTexture, side->TopTexture, side->BottomTexture};
		EXPECT_EQ(texture, expected[c.Texture]) << c.What;
		// The stored placement gives the hit point back.
		fixed_t x, y;
		decal->WallPoint(side, x, y);
		EXPECT_NEAR(x, Units(c.X), 2) << c.What;
		EXPECT_NEAR(y, Units(c.Y), 2) << c.What;
		EXPECT_EQ(decal->AbsoluteHeight(side), Units(c.Z)) << c.What;
		decal->Destroy();
		line->Flags = savedFlags;
	}
}

TEST(WallDecals, WallFractions)
{
	FDecalWorld world;
	// The west wall runs (0,0) to (0,256) from its front: dx is 0, so the
	// fraction comes from y.
	FSide *west = FDecalWorld::FrontOf(0, 0, 0, 256);
	const FLine &line = Level.Lines[west->LineIndex];
	const bool fromBottom = line.StartVertex->Y == 0;
	const struct
	{
		double Y;
		int32_t Fraction;
	} cases[] = {{128, 0x20000000}, {fromBottom ? 64.0 : 192.0, 0x10000000}, {fromBottom ? 0.0 : 256.0, 0}};
	for (const auto &c : cases)
	{
		DBaseDecal *decal = new DBaseDecal(0);
		decal->AttachToWall(west, 0, Units(c.Y));
		EXPECT_EQ(decal->LeftDistance, c.Fraction) << c.Y;
		decal->Destroy();
	}
	// Far past the end the fraction saturates instead of wrapping.
	DBaseDecal *far = new DBaseDecal(0);
	far->AttachToWall(west, 0, fromBottom ? Units(4096) : Units(-4096));
	EXPECT_EQ(far->LeftDistance, INT32_MAX);
	far->Destroy();
	// A line of no length puts its decals at its start.
	FLine &flat = FLevelFixture::LineBetween(0, 0, 256, 0);
	flat.Dx = flat.Dy = 0;
	DBaseDecal *none = new DBaseDecal(0);
	none->AttachToWall(&Level.Sides[size_t(flat.SideFront)], Units(64), 0);
	EXPECT_EQ(none->LeftDistance, 0);
	none->Destroy();
}

TEST(WallDecals, WallsAndTexturesThatRefuseDecals)
{
	FDecalWorld world;
	FSide *west = FDecalWorld::FrontOf(0, 0, 0, 256);
	west->Flags |= WALLF_NoDecals;
	EXPECT_EQ(world.Hit(west, 0, 64, 40), nullptr);
	west->Flags &= uint8_t(~WALLF_NoDecals);

	FTexture *wall = TextureRegistry[west->MidTexture];
	ASSERT_NE(wall, nullptr);
	const uint8_t savedFlags = wall->Flags;
	wall->Flags |= TEXF_NoDecals;
	EXPECT_EQ(world.Hit(west, 0, 64, 40), nullptr);
	wall->Flags = savedFlags;
	EXPECT_EQ(ImpactDecalCount, 0);
	EXPECT_EQ(west->DecalHead, nullptr);

	DBaseDecal *placed = world.Hit(west, 0, 64, 40);
	ASSERT_NE(placed, nullptr);
	EXPECT_EQ(west->DecalHead, placed);
	EXPECT_EQ(placed->PicNum, uint16_t(world.Chip.PicNum));
	EXPECT_EQ(ImpactDecalCount, 1);
	placed->Destroy();
	EXPECT_EQ(west->DecalHead, nullptr);
	EXPECT_EQ(ImpactDecalCount, 0);
}

TEST(WallDecals, ADecalNearACornerContinuesOnTheNextWall)
{
	FDecalWorld world;
	cl_spreaddecals = true;
	FSide *north = FDecalWorld::FrontOf(0, 256, 256, 256);
	FSide *west = FDecalWorld::FrontOf(0, 0, 0, 256);
	ASSERT_NE(world.Hit(north, 10, 256, 64), nullptr);
	EXPECT_EQ(FDecalWorld::DecalsOn(north), 1);
	ASSERT_EQ(FDecalWorld::DecalsOn(west), 1);
	EXPECT_EQ(FDecalWorld::AllDecals(), 2);
	EXPECT_EQ(ImpactDecalCount, 2);
	// The copy's anchor lies 10 units past the corner, so that 22 of its 64
	// units show on the west wall.
	fixed_t x, y;
	west->DecalHead->WallPoint(west, x, y);
	EXPECT_NEAR(x, 0, 2);
	EXPECT_NEAR(y, Units(266), 4);
	EXPECT_EQ(west->DecalHead->AbsoluteHeight(west), Units(64));
}

TEST(WallDecals, AHugeDecalCoversEachWallOnceAndMakesAtMost64Copies)
{
	{
		// The corner at (256,256) joins three walls: room A's north wall,
		// room B's and the open line between them.
		FDecalWorld world;
		cl_spreaddecals = true;
		world.Chip.ScaleX = MaxDecalScale;
		ASSERT_NE(world.Hit(FDecalWorld::FrontOf(0, 256, 256, 256), 250, 256, 64), nullptr);
		for (int32_t i = 0; i < Level.Sides.Size(); ++i)
			EXPECT_LE(FDecalWorld::DecalsOn(&Level.Sides[size_t(i)]), 2) << "side " << i;
		EXPECT_EQ(ImpactDecalCount, FDecalWorld::AllDecals());
	}
	{
		FDecalWorld world(MazeWallMap());
		cl_spreaddecals = true;
		world.Chip.ScaleX = MaxDecalScale;
		ASSERT_NE(world.Hit(FDecalWorld::FrontOf(0, 0, 0, 256), 0, 128, 64), nullptr);
		EXPECT_EQ(FDecalWorld::AllDecals(), 1 + MaxSpreadCopies);
		EXPECT_EQ(ImpactDecalCount, 1 + MaxSpreadCopies);
	}
}

TEST(WallDecals, TheCapOnImpactDecals)
{
	FDecalWorld world;
	FSide *west = FDecalWorld::FrontOf(0, 0, 0, 256);
	cl_maxdecals = 3;
	std::vector<DBaseDecal *> made;
	for (int i = 0; i < 4; ++i)
		made.push_back(world.Hit(west, 0, 32 + 32 * i, 40));
	EXPECT_TRUE(IsGone(made[0]));
	for (int i = 1; i < 4; ++i)
		EXPECT_FALSE(IsGone(made[size_t(i)])) << i;
	EXPECT_EQ(ImpactDecalCount, 3);
	EXPECT_EQ(FDecalWorld::DecalsOn(west), 3);

	SetMaxDecals(-5);
	EXPECT_EQ(int(cl_maxdecals), 0);
	EXPECT_EQ(ImpactDecalCount, 0);
	EXPECT_EQ(west->DecalHead, nullptr);
	EXPECT_EQ(world.Hit(west, 0, 64, 40), nullptr);
	DECAL_SpawnImpactByName("TestChip", 0, Units(64), Units(40), west, 0);
	EXPECT_EQ(west->DecalHead, nullptr);
}

TEST(WallDecals, DecalListsThroughASavegame)
{
	FDecalWorld world;
	FSide *west = FDecalWorld::FrontOf(0, 0, 0, 256);
	FSide *south = FDecalWorld::FrontOf(0, 0, 256, 0);
	for (int i = 0; i < 6; ++i)
		world.Hit(west, 0, 16 + 32 * i, 40);
	for (int i = 0; i < 4; ++i)
		world.Hit(south, 16 + 32 * i, 0, 20);
	DBaseDecal *mapDecal = new DBaseDecal(Units(90));
	mapDecal->AttachToWall(south, Units(200), 0);
	ASSERT_EQ(ImpactDecalCount, 10);
	std::map<int, std::vector<fixed_t>> heights;
	for (FSide *side : {west, south})
		for (DBaseDecal *d = side->DecalHead; d != nullptr; d = d->WallNext)
			heights[int(side - &Level.Sides[0])].push_back(d->AbsoluteHeight(side));

	FArchiveWriter out;
	P_SerializeThinkersAndDecals(*out, false);
	P_ArchiveMapState(*out);
	DThinker::ClearAllThinkers();
	ASSERT_EQ(ImpactDecalCount, 0);
	ASSERT_EQ(west->DecalHead, nullptr);

	FArchiveReader in(out.Bytes());
	P_SerializeThinkersAndDecals(*in, false);
	P_ArchiveMapState(*in);
	// Loaded decals are counted, so the cap and their going keep the count.
	EXPECT_EQ(ImpactDecalCount, 10);
	std::map<int, std::vector<fixed_t>> loaded;
	for (FSide *side : {west, south})
		for (DBaseDecal *d = side->DecalHead; d != nullptr; d = d->WallNext)
			loaded[int(side - &Level.Sides[0])].push_back(d->AbsoluteHeight(side));
	EXPECT_EQ(loaded, heights);
	SetMaxDecals(4);
	EXPECT_EQ(ImpactDecalCount, 4);
	EXPECT_EQ(FDecalWorld::AllDecals(), 5);  // the map decal is not capped
}

TEST(WallDecals, ADamagedDecalListIsAnErrorNotACrash)
{
	FDecalWorld world;
	// A count of 100 decals with two bytes after it.
	FArchiveReader in(FBytes{100, 0, 0});
	DBaseDecal *head = nullptr;
	try
	{
		ArchiveWallDecals(*in, head);
		ADD_FAILURE() << "no error";
	}
	catch (const CRecoverableError &error)
	{
		EXPECT_NE(std::string(error.GetMessage()).find("decals"), std::string::npos) << error.GetMessage();
	}
	EXPECT_EQ(head, nullptr);
}
}  // namespace

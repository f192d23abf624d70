// Data derived after loading: the tag and id chains, each wall side's
// neighbours, the sound zones and each sector's lines.
#include <gtest/gtest.h>

#include "tests/maps/maps_support.h"

namespace
{
// The sectors with the tag, found the way the specials walk the chains.
std::vector<int32_t> SectorsWithTag(int tag)
{
	std::vector<int32_t> found;
	int32_t at = Level.Sectors[uint32_t(tag) % uint32_t(Level.Sectors.Size())].TagHashHead;
	for (; at >= 0; at = Level.Sectors[at].TagHashNext)
	{
		if (Level.Sectors[at].Tag == tag)
			found.push_back(at);
	}
	return found;
}

TEST(MapsDerived, TagAndIdChainsFindEveryElementOnce)
{
	FTempDir dir;
	FClassicMap map = LargeGridMap(2).Map;
	// Buckets modulo 4: 0, 1, 1, 3; tag 5 and tag 1 share bucket 1.
	const int16_t tags[] = {0, 5, 1, -1};
	for (int i = 0; i < 4; ++i)
		map.Sectors[size_t(i)].Tag = tags[i];
	for (size_t i = 0; i < map.Linedefs.size(); ++i)
		map.Linedefs[i].Tag = int16_t(i % 3 == 0 ? 7 : 0);
	LoadMapWad(dir, "MAP01", map);
	ASSERT_EQ(LoadLevel("MAP01"), "");
	EXPECT_EQ(Level.Sectors[0].TagHashHead, 0);
	EXPECT_EQ(Level.Sectors[1].TagHashHead, 1);
	EXPECT_EQ(Level.Sectors[1].TagHashNext, 2);
	EXPECT_EQ(Level.Sectors[2].TagHashHead, -1);
	EXPECT_EQ(Level.Sectors[3].TagHashHead, 3);
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(SectorsWithTag(tags[i]), std::vector<int32_t>{i}) << tags[i];
	EXPECT_TRUE(SectorsWithTag(9).empty());

	std::vector<int32_t> expected, found;
	for (int32_t i = 0; i < Level.Lines.Size(); ++i)
	{
		if (Level.Lines[i].Id == 7)
			expected.push_back(i);
	}
	for (int32_t at = Level.Lines[7 % Level.Lines.Size()].IdHashHead; at >= 0; at = Level.Lines[at].IdHashNext)
	{
		if (Level.Lines[at].Id == 7)
			found.push_back(at);
	}
	EXPECT_EQ(found, expected);
	EXPECT_FALSE(found.empty());

	// Every line is in the list of each sector it faces, once.
	for (int32_t s = 0; s < Level.Sectors.Size(); ++s)
	{
		const FSector &sector = Level.Sectors[s];
		std::vector<const FLine *> lines(sector.Lines, sector.Lines + sector.LineCount);
		EXPECT_EQ(lines.size(), 4u);
		for (const FLine *line : lines)
			EXPECT_TRUE(line->FrontSector == &sector || line->BackSector == &sector);
		EXPECT_EQ(sector.Bbox[BOXRIGHT] - sector.Bbox[BOXLEFT], 128 * FRACUNIT);
		EXPECT_EQ(sector.SoundOriginX, sector.Bbox[BOXLEFT] + 64 * FRACUNIT);
	}
	P_FreeMapGeometry();
}

TEST(MapsDerived, SidesRoundAPillarFindTheirNeighbours)
{
	FTempDir dir;
	LoadMapWad(dir, "MAP01", RingRoundPillarMap().Map);
	ASSERT_EQ(LoadLevel("MAP01"), "");
	ASSERT_EQ(Level.Sides.Size(), 8);
	// Outer walls 0-3 and pillar walls 4-7, each ring in order.
	for (int32_t s = 0; s < 8; ++s)
	{
		const int32_t first = s < 4 ? 0 : 4;
		EXPECT_EQ(Level.Sides[s].RightNeighbour, first + (s - first + 1) % 4) << s;
		EXPECT_EQ(Level.Sides[s].LeftNeighbour, first + (s - first + 3) % 4) << s;
	}
	P_FreeMapGeometry();
}

TEST(MapsDerived, SoundZonesJoinSectorsAcrossTwoSidedLines)
{
	FTempDir dir;
	auto box = [](int16_t left, int16_t right) {
		FMapPolygon room;
		room.Corners = {{left, 0}, {left, 128}, {right, 128}, {right, 0}};
		room.Sector = {0, 128, "FLAT", "FLAT", 160, 0, 0};
		return room;
	};
	// Two joined rooms, then a room on its own.
	LoadMapWad(dir, "MAP01", MapFromPolygons({box(0, 128), box(128, 256), box(512, 640)}, "WALL"));
	ASSERT_EQ(LoadLevel("MAP01"), "");
	EXPECT_EQ(Level.Sectors[0].SoundZone, 0);
	EXPECT_EQ(Level.Sectors[1].SoundZone, 0);
	EXPECT_EQ(Level.Sectors[2].SoundZone, 1);
	EXPECT_EQ(Level.ZoneEnvironments.Size(), 2);
	P_FreeMapGeometry();
}
}  // namespace

// The plane records of a frame: one record per look, found again however many
// records the frame holds, a pool that grows with use and keeps its records
// in place, nested views that neither see nor keep the outer view's records.
#include "render/r_planes.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "maps/r_defs.h"
#include "render/r_view.h"
#include "tests/support/scopedstate.h"

namespace
{
constexpr int Width = 320;
constexpr int Height = 200;

class PlanesTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		state.Hold(RenderFrame);
		RenderFrame.Width = Width;
		RenderFrame.Height = Height;
		// A window of another width starts the pool afresh.
		R_SizePlanes(Width / 2, Height);
		R_SizePlanes(Width, Height);
		R_ClearPlanes();
	}

	// A floor of its own look for each n.
	static FSector Floor(int n)
	{
		FSector sector{};
		sector.FloorPlane = {0, 0, FRACUNIT, -n * FRACUNIT, FRACUNIT};
		sector.FloorTexZ = n * FRACUNIT;
		sector.FloorTexture = 1;
		sector.FloorXScale = sector.FloorYScale = FRACUNIT;
		sector.LightLevel = 160;
		return sector;
	}

	FScopedState state;
};

TEST_F(PlanesTest, EachLookHasOneRecordAmongMany)
{
	// Far more records than hash buckets, so every bucket holds several.
	constexpr int Looks = 3000;
	std::vector<FSector> sectors;
	for (int n = 0; n < Looks; ++n)
		sectors.push_back(Floor(n));
	std::vector<FVisPlane *> first;
	for (const FSector &sector : sectors)
		first.push_back(R_FindPlane(&sector, false));
	EXPECT_EQ(std::set<FVisPlane *>(first.begin(), first.end()).size(), size_t(Looks));
	for (int n = Looks - 1; n >= 0; --n)
		ASSERT_EQ(R_FindPlane(&sectors[size_t(n)], false), first[size_t(n)]) << n;
	// Records stayed where they were while the pool grew.
	EXPECT_EQ(first[0]->Height, 0);
	EXPECT_EQ(first[Looks - 1]->Height, (Looks - 1) * FRACUNIT);
}

TEST_F(PlanesTest, EveryFieldOfTheLookCounts)
{
	const FSector base = Floor(8);
	FVisPlane *const record = R_FindPlane(&base, false);
	struct FChange
	{
		const char *Name;
		void (*Apply)(FSector &);
	};
	const FChange changes[] = {
		{"height", [](FSector &s) { s.FloorPlane.D -= FRACUNIT; }},
		{"picture", [](FSector &s) { s.FloorTexture = 2; }},
		{"light", [](FSector &s) { s.LightLevel = 200; }},
		{"x offset", [](FSector &s) { s.FloorXOffset = FRACUNIT; }},
		{"y offset", [](FSector &s) { s.FloorYOffset = FRACUNIT; }},
		{"x scale", [](FSector &s) { s.FloorXScale = 2 * FRACUNIT; }},
		{"y scale", [](FSector &s) { s.FloorYScale = 2 * FRACUNIT; }},
		{"rotation", [](FSector &s) { s.FloorAngle = 0x20000000; }},
	};
	for (const FChange &change : changes)
	{
		FSector other = base;
		change.Apply(other);
		FVisPlane *found = R_FindPlane(&other, false);
		EXPECT_NE(found, nullptr) << change.Name;
		EXPECT_NE(found, record) << change.Name;
		EXPECT_EQ(R_FindPlane(&other, false), found) << change.Name;
	}
	EXPECT_EQ(R_FindPlane(&base, false), record);
}

TEST_F(PlanesTest, PoolGrowsWithUseAndHoldsItsRecordsInPlace)
{
	const unsigned before = R_PlanePoolSize();
	const FSector sector = Floor(0);
	FVisPlane *plane = R_FindPlane(&sector, false);
	plane = R_CheckPlane(plane, 0, Width - 1);
	R_MarkPlane(plane, 5, 10, 20);
	// Copies for overlapping columns each take a record; none of them moves
	// the first one.
	constexpr int Copies = 200;
	for (int i = 0; i < Copies; ++i)
		ASSERT_NE(R_CheckPlane(plane, 5, 5), nullptr) << i;
	EXPECT_EQ(plane->Top[5], 10);
	EXPECT_EQ(plane->Bottom[5], 20);
	EXPECT_GE(R_PlanePoolSize(), unsigned(Copies + 1));
	EXPECT_LT(R_PlanePoolSize(), unsigned(2 * (Copies + 1)));
	EXPECT_EQ(before, 0u);
	// A copy starts with no column marked.
	FVisPlane *copy = R_CheckPlane(plane, 5, 5);
	EXPECT_EQ(copy->Top[5], PlaneRowUnused);
	EXPECT_EQ(R_FindPlane(&sector, false), plane);
}

TEST_F(PlanesTest, NestedViewKeepsItsRecordsApart)
{
	const FSector a = Floor(1), b = Floor(2);
	FVisPlane *const outer = R_FindPlane(&a, false);
	const int saved = R_BeginNestedPlanes();
	FVisPlane *const inner = R_FindPlane(&a, false);
	EXPECT_NE(inner, outer);
	FVisPlane *const innerOnly = R_FindPlane(&b, false);
	EXPECT_EQ(R_FindPlane(&a, false), inner);
	R_EndNestedPlanes(saved);
	EXPECT_EQ(R_FindPlane(&a, false), outer);
	// The nested view's record went with it; its place is taken afresh.
	FVisPlane *const again = R_FindPlane(&b, false);
	EXPECT_EQ(again, inner);
	EXPECT_NE(again, innerOnly);
	EXPECT_EQ(R_FindPlane(&b, false), again);
}

TEST_F(PlanesTest, FrameBeyondTheLimitDropsRecordsAndSaysSo)
{
	std::vector<FSector> sectors;
	for (unsigned n = 0; n <= MaxPlanes; ++n)
		sectors.push_back(Floor(int(n)));
	for (unsigned n = 0; n < MaxPlanes; ++n)
		ASSERT_NE(R_FindPlane(&sectors[n], false), nullptr) << n;
	EXPECT_FALSE(R_PlanesOverflowed());
	EXPECT_EQ(R_FindPlane(&sectors[MaxPlanes], false), nullptr);
	EXPECT_TRUE(R_PlanesOverflowed());
	EXPECT_NE(R_FindPlane(&sectors[0], false), nullptr);
	R_SizePlanes(Width, Height);
	EXPECT_FALSE(R_PlanesOverflowed());
}
}  // namespace

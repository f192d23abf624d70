// The generated data's MAP91 as a game sets it up: its sky viewpoint has no
// TID, so it is the sky box of every sector's floor and ceiling.
#include <gtest/gtest.h>

#include <string>

#include "maps/p_level.h"
#include "objects/a_skyviewpoint.h"
#include "tests/support/generatedmap.h"

namespace
{
TEST(SkyViewpointGeneratedMap, TheTidLessViewpointServesEverySector)
{
	FGeneratedMap map("MAP91");
	EXPECT_EQ(map.Loading.find("Unknown type"), std::string::npos) << map.Loading;
	ASSERT_GT(Level.Sectors.Size(), 0);
	ASkyViewpoint *viewpoint = Level.Sectors[0].CeilingSkyBox;
	ASSERT_NE(viewpoint, nullptr);
	EXPECT_EQ(viewpoint->TID, 0);
	for (const FSector &sector : Level.Sectors)
	{
		EXPECT_EQ(sector.FloorSkyBox, viewpoint);
		EXPECT_EQ(sector.CeilingSkyBox, viewpoint);
	}
}
}  // namespace

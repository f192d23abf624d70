// Smoothing between tics: a frame sees values part of the way from the tic's
// start, the simulation always sees its own, also when drawing fails; and
// the view follows its camera from one tic to the next.
#include <gtest/gtest.h>

#include <stdexcept>

#include "maps/r_defs.h"
#include "render/r_interpolate.h"
#include "render/r_main.h"

namespace
{
class RenderInterpolation : public ::testing::Test
{
protected:
	void SetUp() override { R_ClearInterpolations(); }
	void TearDown() override { R_ClearInterpolations(); }
};
}  // namespace

TEST_F(RenderInterpolation, FramesSeeInBetweenValuesAndTheSimulationItsOwn)
{
	FSector sector{};
	FSide side{};
	sector.FloorPlane.D = 0;
	side.TextureOffset = 10 * FRACUNIT;
	R_AddInterpolation(INTERP_FloorHeight, &sector);
	R_AddInterpolation(INTERP_FloorHeight, &sector);  // kept once
	R_AddInterpolation(INTERP_SideOffsets, &side);
	EXPECT_EQ(R_InterpolationCount(), 2);

	R_UpdateInterpolations();
	sector.FloorPlane.D = -64 * FRACUNIT;
	side.TextureOffset = 20 * FRACUNIT;
	{
		FInterpolationScope frame(FRACUNIT / 4);
		EXPECT_EQ(sector.FloorPlane.D, -16 * FRACUNIT);
		EXPECT_EQ(side.TextureOffset, 12 * FRACUNIT + FRACUNIT / 2);
		// A nested scope (a sky box inside the view) changes nothing more.
		FInterpolationScope inner(FRACUNIT / 2);
		EXPECT_EQ(sector.FloorPlane.D, -16 * FRACUNIT);
	}
	EXPECT_EQ(sector.FloorPlane.D, -64 * FRACUNIT);
	EXPECT_EQ(side.TextureOffset, 20 * FRACUNIT);

	// An error out of the frame still puts the values back.
	EXPECT_THROW(
		{
			FInterpolationScope frame(FRACUNIT / 2);
			throw std::runtime_error("drawing failed");
		},
		std::runtime_error);
	EXPECT_EQ(sector.FloorPlane.D, -64 * FRACUNIT);

	// A record removed during a frame leaves the simulation's value behind.
	{
		FInterpolationScope frame(FRACUNIT / 2);
		R_RemoveInterpolation(INTERP_FloorHeight, &sector);
		EXPECT_EQ(sector.FloorPlane.D, -64 * FRACUNIT);
	}
	EXPECT_EQ(sector.FloorPlane.D, -64 * FRACUNIT);
	R_RemoveInterpolation(INTERP_Vertex, &sector);  // never added: nothing
	EXPECT_EQ(R_InterpolationCount(), 1);

	// The full range of heights does not overflow on the way.
	R_UpdateInterpolations();
	side.TextureOffset = -0x7FFFFFFF;
	R_UpdateInterpolations();
	side.TextureOffset = 0x7FFFFFFF;
	{
		FInterpolationScope frame(FRACUNIT / 2);
		EXPECT_EQ(side.TextureOffset, 0);
	}
}

TEST(RenderViewInterpolation, TheViewFollowsItsCameraBetweenTics)
{
	const AActor *camera = reinterpret_cast<const AActor *>(0x1000);
	R_ResetViewInterpolation();
	const FViewPosition first{0, 0, 0, 0xF0000000u, 0};
	const FViewPosition moved{64 * FRACUNIT, 0, 8 * FRACUNIT, 0x10000000u, 0};

	FViewPosition drawn = R_InterpolateView(camera, first, 10, FRACUNIT / 2);
	EXPECT_EQ(drawn.X, 0);
	drawn = R_InterpolateView(camera, moved, 11, FRACUNIT / 2);
	EXPECT_EQ(drawn.X, 32 * FRACUNIT);
	EXPECT_EQ(drawn.Z, 4 * FRACUNIT);
	// Angles take the short way round through 0.
	EXPECT_EQ(drawn.Angle, 0u);

	// A teleport (reset for the camera) jumps straight to the new place.
	R_ResetViewInterpolation(const_cast<AActor *>(camera));
	const FViewPosition far{1024 * FRACUNIT, 0, 0, 0, 0};
	drawn = R_InterpolateView(camera, far, 12, FRACUNIT / 2);
	EXPECT_EQ(drawn.X, 1024 * FRACUNIT);
	// So does a gap of more than one tic.
	drawn = R_InterpolateView(camera, first, 20, FRACUNIT / 2);
	EXPECT_EQ(drawn.X, 0);
	R_RemovePastViewer(const_cast<AActor *>(camera));
}

// The trigonometry tables and the vector angle: exact axes and diagonals,
// the edges between octants, and angles that only grow as a vector turns.
#include <gtest/gtest.h>

#include <cmath>

#include "maps/p_level.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "tests/support/scopedstate.h"

namespace
{
// Angles are compared as signed differences, so that 0 and 0xFFFFFFFF are close.
int32_t AngleDiff(angle_t a, angle_t b) { return int32_t(a - b); }

// A slope index is truncated, which costs at most one table step; near slope
// 0 a step is 2^32 / (2 pi) / 2048, about 334000.
constexpr int32_t SlopeStep = 340000;
}  // namespace

TEST(RenderTables, SineAndCosineStayOnTheUnitCircle)
{
	for (int i = 0; i < FineAngles; ++i)
	{
		const double s = double(FineSineTable[i]) / FRACUNIT;
		const double c = double(FineSineTable[i + FineAngles / 4]) / FRACUNIT;
		ASSERT_NEAR(s * s + c * c, 1.0, 1e-4) << "step " << i;
	}
	EXPECT_EQ(FineSineTable[0], 0);
	EXPECT_EQ(FineSineTable[FineAngles / 4], FRACUNIT);
	EXPECT_EQ(FineSineTable[FineAngles / 2], 0);
	EXPECT_EQ(FineSineTable[FineAngles * 3 / 4], -FRACUNIT);
}

TEST(RenderTables, TangentsAndTheirAnglesAgree)
{
	for (int i = 1; i < FineAngles / 2; ++i)
		ASSERT_GT(FineTangentTable[i], FineTangentTable[i - 1]) << "step " << i;
	for (int i = 1; i <= SlopeRange; ++i)
		ASSERT_GT(TanToAngleTable[i], TanToAngleTable[i - 1]) << "slope " << i;
	EXPECT_EQ(TanToAngleTable[0], 0u);
	EXPECT_EQ(TanToAngleTable[SlopeRange], ANGLE_45);
	// A quarter turn less the angle whose tangent is 1 reads a tangent near 1.
	const int fine45 = int((ANGLE_45 + ANGLE_90) >> AngleToFineShift);
	EXPECT_NEAR(double(FineTangentTable[fine45]) / FRACUNIT, 1.0, 1e-3);
}

TEST(RenderTables, VectorAngleOnAxesDiagonalsAndOctantEdges)
{
	constexpr fixed_t U = FRACUNIT;
	struct Case
	{
		fixed_t dx, dy;
		angle_t angle;
	};
	const Case cases[] = {
		{0, 0, 0},
		{U, 0, 0},
		{0, U, ANGLE_90},
		{-U, 0, ANGLE_180},
		{0, -U, ANGLE_270},
		{U, U, ANGLE_45},
		{-U, U, ANGLE_90 + ANGLE_45},
		{-U, -U, ANGLE_180 + ANGLE_45},
		{U, -U, ANGLE_270 + ANGLE_45},
		{1, 0, 0},
		{0x7FFFFFFF, 0, 0},
	};
	for (const Case &c : cases)
		EXPECT_EQ(R_VectorAngle(0, 0, c.dx, c.dy), c.angle) << c.dx << "," << c.dy;

	// Just either side of each octant edge the angle stays within a slope step.
	for (int octant = 0; octant < 8; ++octant)
	{
		const double edge = octant * 3.14159265358979323846 / 4;
		for (double delta : {-1e-4, 1e-4})
		{
			const fixed_t dx = fixed_t(std::lround(std::cos(edge + delta) * 1000 * U));
			const fixed_t dy = fixed_t(std::lround(std::sin(edge + delta) * 1000 * U));
			const angle_t want = angle_t(uint32_t(octant) * ANGLE_45);
			EXPECT_LE(std::abs(AngleDiff(R_VectorAngle(0, 0, dx, dy), want)), SlopeStep)
				<< "octant " << octant << " delta " << delta;
		}
	}
}

TEST(RenderTables, VectorAngleGrowsAroundTheTurnAndIgnoresTheOrigin)
{
	constexpr double Pi = 3.14159265358979323846;
	angle_t previous = 0;
	const int steps = 4096;
	for (int i = 1; i < steps; ++i)
	{
		const double a = 2 * Pi * i / steps;
		const fixed_t dx = fixed_t(std::lround(std::cos(a) * 4096 * FRACUNIT));
		const fixed_t dy = fixed_t(std::lround(std::sin(a) * 4096 * FRACUNIT));
		const angle_t angle = R_VectorAngle(0, 0, dx, dy);
		ASSERT_GE(angle, previous) << "step " << i;
		const angle_t exact = angle_t(std::llround(double(i) / steps * 4294967296.0));
		ASSERT_LE(std::abs(AngleDiff(angle, exact)), SlopeStep) << "step " << i;
		previous = angle;
	}
	// Far-apart points: the difference does not overflow 32 bits.
	EXPECT_EQ(R_VectorAngle(-0x7FFFFFFF, 0, 0x7FFFFFFF, 0), 0u);
	EXPECT_EQ(R_VectorAngle(0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF), ANGLE_180 + ANGLE_45);
}

TEST(RenderTables, AlignFlatTurnsTheFlatToTheLineAndStartsItAtTheFirstVertex)
{
	FScopedState state;
	state.Hold(Level);
	FVertex vertices[2] = {{64 * FRACUNIT, 32 * FRACUNIT}, {64 * FRACUNIT, 96 * FRACUNIT}};
	FSector sector{};
	Level.Lines = TLevelArray<FLine>(1);
	FLine &line = Level.Lines[0];
	line.StartVertex = &vertices[0];
	line.EndVertex = &vertices[1];
	line.FrontSector = &sector;

	EXPECT_EQ(R_AlignFlat(0, 0, 0), 1);
	EXPECT_EQ(sector.FloorAngle, ANGLE_90);
	// The first vertex, turned back by the angle, lands on the picture's origin.
	const int fine = int(sector.FloorAngle >> AngleToFineShift);
	const int64_t sine = FineSineTable[fine];
	const int64_t cosine = FineSineTable[fine + FineAngles / 4];
	const int64_t x = vertices[0].X;
	const int64_t y = vertices[0].Y;
	EXPECT_EQ(((x * cosine + y * sine) >> FRACBITS) + sector.FloorXOffset, 0);
	EXPECT_EQ(((y * cosine - x * sine) >> FRACBITS) + sector.FloorYOffset, 0);

	EXPECT_EQ(R_AlignFlat(0, 0, 1), 1);
	EXPECT_EQ(sector.CeilingAngle, ANGLE_90);
	EXPECT_EQ(R_AlignFlat(0, 1, 0), 0);  // no back sector
	EXPECT_EQ(R_AlignFlat(1, 0, 0), 0);  // no such line
	EXPECT_EQ(R_AlignFlat(-1, 0, 0), 0);
}

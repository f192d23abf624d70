// The drawers walk their runs several pixels a turn, with a tail for what is
// left: a run of any length must draw exactly what the same pixels drawn one
// at a time draw, for every drawer, every source step and every span shape.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "render/r_draw.h"
#include "render/r_segs.h"
#include "tests/render/render_support.h"

namespace
{
constexpr int MaxRun = 11;
constexpr int SourceSize = 256;

// Destination bytes that differ from pixel to pixel, so a blend that reads
// the wrong pixel shows.
std::vector<uint8_t> StartingCanvas(size_t size)
{
	std::vector<uint8_t> canvas(size);
	for (size_t i = 0; i < size; ++i)
		canvas[i] = uint8_t(i * 37 + 11);
	return canvas;
}

std::array<uint8_t, SourceSize> Source()
{
	std::array<uint8_t, SourceSize> source;
	for (int i = 0; i < SourceSize; ++i)
		source[size_t(i)] = uint8_t(i * 73 + 5);
	return source;
}

std::array<uint8_t, 256> Remap()
{
	std::array<uint8_t, 256> remap;
	for (int i = 0; i < 256; ++i)
		remap[size_t(i)] = uint8_t(255 - i);
	return remap;
}

struct FColumnDrawerCase
{
	const char *Name;
	FColumnDrawer Drawer;
};

const FColumnDrawerCase ColumnDrawers[] = {
	{"copy", R_DrawColumn},
	{"translated", R_DrawColumnTranslated},
	{"blend", R_DrawColumnBlend},
	{"add", R_DrawColumnAdd},
	{"fill", R_DrawColumnFill},
	{"fill blend", R_DrawColumnFillBlend},
	{"fill add", R_DrawColumnFillAdd},
	{"shaded", R_DrawColumnShaded},
};

struct FSpanDrawerCase
{
	const char *Name;
	FSpanDrawer Drawer;
};

const FSpanDrawerCase SpanDrawers[] = {
	{"copy", R_DrawSpan},
	{"translated", R_DrawSpanTranslated},
	{"blend", R_DrawSpanBlend},
	{"add", R_DrawSpanAdd},
};

using FDrawerRuns = FRenderTest;
}  // namespace

TEST_F(FDrawerRuns, AColumnRunDrawsWhatItsRowsDrawOneByOne)
{
	const std::array<uint8_t, SourceSize> source = Source();
	const std::array<uint8_t, 256> remap = Remap();
	struct FStep
	{
		fixed_t Frac, Step;
	};
	// Every reached row lies inside the source, walking down or up it.
	const FStep steps[] = {
		{0, FRACUNIT},
		{3 * FRACUNIT + 0x8000, FRACUNIT / 3},
		{FRACUNIT / 7, 5 * FRACUNIT + 0x1234},
		{200 * FRACUNIT + 0x4321, -(3 * FRACUNIT / 4)},
	};
	const int pitches[] = {1, 3, -2};
	for (const FColumnDrawerCase &drawer : ColumnDrawers)
		for (const FStep &step : steps)
			for (int pitch : pitches)
				for (int count = 0; count <= MaxRun; ++count)
				{
					SCOPED_TRACE(std::string(drawer.Name) + ", step " + std::to_string(step.Step) + ", pitch " +
						std::to_string(pitch) + ", " + std::to_string(count) + " rows");
					// The first row is in the middle, so rows may run either way.
					const ptrdiff_t first = ptrdiff_t(MaxRun) * 3;
					const size_t size = size_t(2 * first + 1);
					FColumnDrawArgs args;
					args.Pitch = pitch;
					args.Source = source.data();
					args.Frac = step.Frac;
					args.Step = step.Step;
					args.Colormap = remap.data();
					// Weights that add up to 64, as blending asks.
					args.SrcTable = GamePalette.BlendTables[40];
					args.DestTable = GamePalette.BlendTables[24];
					args.Color = 77;
					args.Weight = 48;

					std::vector<uint8_t> run = StartingCanvas(size);
					args.Dest = run.data() + first;
					args.Count = count;
					drawer.Drawer(args);

					std::vector<uint8_t> rows = StartingCanvas(size);
					args.Count = 1;
					for (int i = 0; i < count; ++i)
					{
						args.Dest = rows.data() + first + ptrdiff_t(i) * pitch;
						args.Frac = fixed_t(uint32_t(step.Frac) + uint32_t(i) * uint32_t(step.Step));
						drawer.Drawer(args);
					}
					EXPECT_EQ(run, rows);
				}
}

TEST_F(FDrawerRuns, ASpanRunDrawsWhatItsPixelsDrawOneByOneAndAnImpossibleShapeDrawsNothing)
{
	const std::array<uint8_t, SourceSize> source = Source();
	const std::array<uint8_t, 256> remap = Remap();
	struct FShape
	{
		int XBits, YBits;
		bool Drawn;
	};
	// A source side is a 16-bit count: more than 16 bits is no source.
	// The 64 x 64 flat's shape gets a loop of its own.
	const FShape shapes[] = {
		{6, 6, true}, {6, 2, true}, {2, 6, true}, {4, 4, true}, {3, 5, true}, {0, 8, true}, {8, 0, true}, {0, 0, true},
		{2, 17, false}, {17, 0, false}, {-1, 2, false},
	};
	struct FStep
	{
		fixed_t XFrac, YFrac, XStep, YStep;
	};
	// Steps either way, and starts far off the source, which wraps.
	const FStep steps[] = {
		{0, 0, FRACUNIT, 0},
		{5 * FRACUNIT + 0x1000, -3 * FRACUNIT, FRACUNIT / 3, 2 * FRACUNIT + 0x777},
		{-100 * FRACUNIT, 30000 * FRACUNIT + 0x9ABC, -(5 * FRACUNIT / 4), -FRACUNIT / 5},
	};
	const std::vector<uint8_t> flat = [] {
		std::vector<uint8_t> pixels(64 * 64);
		for (size_t i = 0; i < pixels.size(); ++i)
			pixels[i] = uint8_t(i * 29 + i / 64);
		return pixels;
	}();
	for (const FSpanDrawerCase &drawer : SpanDrawers)
		for (const FShape &shape : shapes)
			for (const FStep &step : steps)
				for (int count = 0; count <= MaxRun; ++count)
				{
					SCOPED_TRACE(std::string(drawer.Name) + ", " + std::to_string(shape.XBits) + " x " +
						std::to_string(shape.YBits) + " bits, steps " + std::to_string(step.XStep) + ", " +
						std::to_string(step.YStep) + ", " + std::to_string(count) + " pixels");
					FSpanDrawArgs args;
					args.Source = shape.XBits == 6 && shape.YBits == 6 ? flat.data() : source.data();
					args.XBits = shape.XBits;
					args.YBits = shape.YBits;
					args.XStep = step.XStep;
					args.YStep = step.YStep;
					args.Colormap = remap.data();
					// Weights that add up to 64, as blending asks.
					args.SrcTable = GamePalette.BlendTables[40];
					args.DestTable = GamePalette.BlendTables[24];

					std::vector<uint8_t> run = StartingCanvas(MaxRun);
					args.Dest = run.data();
					args.XFrac = step.XFrac;
					args.YFrac = step.YFrac;
					args.Count = count;
					drawer.Drawer(args);
					if (!shape.Drawn)
					{
						EXPECT_EQ(run, StartingCanvas(MaxRun));
						continue;
					}

					std::vector<uint8_t> pixels = StartingCanvas(MaxRun);
					args.Count = 1;
					for (int i = 0; i < count; ++i)
					{
						args.Dest = pixels.data() + i;
						args.XFrac = fixed_t(uint32_t(step.XFrac) + uint32_t(i) * uint32_t(step.XStep));
						args.YFrac = fixed_t(uint32_t(step.YFrac) + uint32_t(i) * uint32_t(step.YStep));
						drawer.Drawer(args);
					}
					EXPECT_EQ(run, pixels);
				}
}

// A wall run over a power-of-two source that passes the source's end is
// drawn in one call by the wrapping drawer: it must draw what the drawer
// called once per pass through the source draws, including runs whose
// source position passes 32 bits.
TEST_F(FDrawerRuns, AWrappedColumnRunDrawsWhatOneCallPerPassDraws)
{
	const std::array<uint8_t, SourceSize> source = Source();
	const std::array<uint8_t, 256> remap = Remap();
	struct FCase
	{
		int Height;
		fixed_t Frac, Step;
		int Count;
	};
	const FCase cases[] = {
		{1, 0, FRACUNIT, 7},
		{16, 15 * FRACUNIT + 0xC000, FRACUNIT / 3, 40},
		{64, 3 * FRACUNIT, 5 * FRACUNIT + 0x1234, 30},
		{128, 127 * FRACUNIT, FRACUNIT, 9},
		{256, 0x12345, INT32_MAX, 23},  // past 2^32 within the run
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE("height " + std::to_string(c.Height) + ", step " + std::to_string(c.Step));
		const uint32_t rowMask = (uint32_t(c.Height) << FRACBITS) - 1;
		FColumnDrawArgs args;
		args.Pitch = 1;
		args.Source = source.data();
		args.Step = c.Step;
		args.Colormap = remap.data();

		std::vector<uint8_t> once = StartingCanvas(size_t(c.Count));
		args.Dest = once.data();
		args.Frac = c.Frac;
		args.Count = c.Count;
		R_DrawColumnTranslatedWrapped(args, rowMask);

		std::vector<uint8_t> passes = StartingCanvas(size_t(c.Count));
		args.Dest = passes.data();
		args.Count = c.Count;
		R_DrawWrappedColumn(R_DrawColumnTranslated, args, c.Frac, source.data(), c.Height);
		EXPECT_EQ(once, passes);
	}
}

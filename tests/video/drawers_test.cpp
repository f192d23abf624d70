// The shared column and span drawers on a few pixels of the test palette's
// colour cube, the style decoder's table, and the translation table's archive
// form.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

#include "core/farchive.h"
#include "platform/i_error.h"
#include "render/r_draw.h"
#include "render/r_translate.h"
#include "tests/core/archive_support.h"
#include "tests/video/video_support.h"

namespace
{
using FColumn = std::array<uint8_t, 4>;

// Colours are given as cube levels from 0 to 5, 51 apart in each channel, so Red1 is 51, Red3 is
// 153 and Red5 is 255. The blend results below are chosen to fall on such levels.
const int Red1 = TestCubeIndex(1, 0, 0);
const int Red3 = TestCubeIndex(3, 0, 0);
const int Red4 = TestCubeIndex(4, 0, 0);
const int Red5 = TestCubeIndex(5, 0, 0);
const int Blue5 = TestCubeIndex(0, 0, 5);
const int Purple = TestCubeIndex(5, 0, 5);

// A test fills Dest with a background where the drawer reads it, builds the arguments with Args,
// runs a drawer and reads the pixels back with Column. The palette is loaded for each test because
// the blending drawers take their tables from it.
class FDrawerTest : public ::testing::Test
{
protected:
	void SetUp() override { LoadTestPalette(); }

	// A column of four pixels, one every other byte, so a wrong pitch shows.
	uint8_t Dest[8] = {};

	void FillDest(int index)
	{
		for (uint8_t &d : Dest)
			d = uint8_t(index);
	}
	FColumn Column() const { return {Dest[0], Dest[2], Dest[4], Dest[6]}; }
	// Blend tables, fill colour and weight are left for the caller to set. The result points into
	// this fixture and at the caller's source, so both have to outlive the draw.
	FColumnDrawArgs Args(const uint8_t *source, fixed_t step = FRACUNIT)
	{
		FColumnDrawArgs args;
		args.Dest = Dest;
		args.Pitch = 2;
		args.Count = 4;
		args.Source = source;
		args.Step = step;
		args.Colormap = R_IdentityMap;
		return args;
	}
};

TEST_F(FDrawerTest, ColumnsCopyRemapAndStep)
{
	const uint8_t source[4] = {10, 11, 12, 13};
	R_DrawColumn(Args(source));
	EXPECT_EQ(Column(), (FColumn{10, 11, 12, 13}));
	EXPECT_EQ(Dest[1], 0) << "the pitch skips the bytes between rows";

	// Source positions are 0, 0.5, 1 and 1.5, and the fraction is dropped, so rows 0, 0, 1, 1 are
	// read.
	FColumnDrawArgs half = Args(source, FRACUNIT / 2);
	R_DrawColumn(half);
	EXPECT_EQ(Column(), (FColumn{10, 10, 11, 11})) << "a half step doubles each source row";

	// The reversed table makes a skipped or doubled lookup visible: 10 becomes 245, and a second
	// lookup would turn it back into 10.
	uint8_t remap[256];
	for (int i = 0; i < 256; ++i)
		remap[i] = uint8_t(255 - i);
	FColumnDrawArgs translated = Args(source);
	translated.Colormap = remap;
	R_DrawColumnTranslated(translated);
	EXPECT_EQ(Column(), (FColumn{245, 244, 243, 242}));
}

TEST_F(FDrawerTest, BlendsFollowTheTablesAndClampWhenAdding)
{
	auto column = [](int a, int b, int c, int d) { return FColumn{uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d)}; };
	const FColumn reds = column(Red5, Red3, Red1, Red5);
	const FColumn mixed = column(Red5, Blue5, Red4, Purple);
	struct FCase
	{
		FColumnDrawer Drawer;
		FColumn Source;
		int SrcWeight, DestWeight;
		int Background;
		FColumn Expected;
		const char *Why;
	};
	// The mixing cases use weights that add up to 64, so a sum cannot pass full. The adding cases
	// use 64 and 64 and depend on the clamp: level 4 plus level 3 red stops at 5, while blue over
	// red 3 keeps both channels.
	const FCase cases[] = {
		{R_DrawColumnBlend, reds, 32, 32, Red1, column(Red3, TestCubeIndex(2, 0, 0), Red1, Red3),
			"half and half: (255 + 51) / 2 is level 3, (153 + 51) / 2 level 2"},
		{R_DrawColumnBlend, reds, 64, 0, Red1, reds, "full source weight gives the source"},
		{R_DrawColumnBlend, reds, 0, 64, Red1, column(Red1, Red1, Red1, Red1), "full destination weight keeps it"},
		{R_DrawColumnAdd, mixed, 64, 64, Red3, column(Red5, TestCubeIndex(3, 0, 5), Red5, Purple),
			"adding clamps each channel at full"},
		{R_DrawColumnAdd, mixed, 64, 64, Blue5, column(Purple, Blue5, TestCubeIndex(4, 0, 5), Purple),
			"adding keeps the channels apart"},
	};
	for (const FCase &c : cases)
	{
		// These drawers read the destination, so the last case's result has to be painted over
		// first.
		FillDest(c.Background);
		FColumnDrawArgs args = Args(c.Source.data());
		// Weights run from 0 to 64 and select a table, 64 being full strength.
		args.SrcTable = GamePalette.BlendTables[c.SrcWeight];
		args.DestTable = GamePalette.BlendTables[c.DestWeight];
		c.Drawer(args);
		EXPECT_EQ(Column(), c.Expected) << c.Why;
	}
}

TEST_F(FDrawerTest, FillAndShadedColumns)
{
	// For the plain fill these values do not matter, and even the 0 is painted; for the shaded
	// drawer they are alphas.
	const uint8_t alphas[4] = {0, 127, 255, 255};
	FillDest(Red1);
	FColumnDrawArgs args = Args(alphas);
	args.Color = uint8_t(Red5);
	R_DrawColumnFill(args);
	EXPECT_EQ(Column(), (FColumn{uint8_t(Red5), uint8_t(Red5), uint8_t(Red5), uint8_t(Red5)}));

	FillDest(Red1);
	args.Weight = 64;
	// Alpha 127 is about half, so red goes from 51 halfway to 255, near 153, which is Red3. Alpha
	// 0 leaves Red1.
	R_DrawColumnShaded(args);
	EXPECT_EQ(Column(), (FColumn{uint8_t(Red1), uint8_t(Red3), uint8_t(Red5), uint8_t(Red5)}))
		<< "each pixel value is the alpha of the fill colour";

	FillDest(Red1);
	args.Weight = 32;
	R_DrawColumnShaded(args);
	// Dest[4] is the third pixel, whose alpha of 255 is halved by a weight of 32 and gives Red3
	// instead of Red5.
	EXPECT_EQ(Dest[4], Red3) << "the draw's weight scales every pixel's alpha";

	FillDest(Red1);
	args.SrcTable = GamePalette.BlendTables[32];
	args.DestTable = GamePalette.BlendTables[32];
	// The fill colour takes the place of the source pixel in the blend, so all four rows give (255
	// + 51) / 2 = 153.
	R_DrawColumnFillBlend(args);
	EXPECT_EQ(Column(), (FColumn{uint8_t(Red3), uint8_t(Red3), uint8_t(Red3), uint8_t(Red3)}));
}

TEST_F(FDrawerTest, SpansWalkAColumnMajorSourceAndWrap)
{
	// 4 x 4 source, column-major: pixel (x, y) = 16 * x + y.
	uint8_t source[16];
	for (int x = 0; x < 4; ++x)
		for (int y = 0; y < 4; ++y)
			source[x * 4 + y] = uint8_t(16 * x + y);
	uint8_t row[4] = {};
	FSpanDrawArgs args;
	args.Dest = row;
	args.Count = 4;
	args.Source = source;
	args.XBits = 2;
	args.YBits = 2;
	// The walk starts at (2, 1) and steps diagonally through (3, 2), (0, 3) and (1, 0). With 16 *
	// x + y that reads 33, 50, 3 and 16.
	args.XFrac = 2 * FRACUNIT;
	args.YFrac = 1 * FRACUNIT;
	args.XStep = FRACUNIT;
	args.YStep = FRACUNIT;
	args.Colormap = R_IdentityMap;
	R_DrawSpan(args);
	EXPECT_EQ((FColumn{row[0], row[1], row[2], row[3]}), (FColumn{33, 50, 3, 16})) << "x and y wrap at 4";

	uint8_t remap[256];
	for (int i = 0; i < 256; ++i)
		remap[i] = uint8_t(i + 1);
	args.Colormap = remap;
	// The arguments are used again without resetting the start, so 34, which is 33 + 1, also shows
	// that the first draw did not move it.
	R_DrawSpanTranslated(args);
	EXPECT_EQ(row[0], 34);

	// With one colour throughout, the position read no longer matters and only the blending is
	// tested.
	const uint8_t red[16] = {uint8_t(Red5), uint8_t(Red5), uint8_t(Red5), uint8_t(Red5), uint8_t(Red5),
		uint8_t(Red5), uint8_t(Red5), uint8_t(Red5), uint8_t(Red5), uint8_t(Red5), uint8_t(Red5), uint8_t(Red5),
		uint8_t(Red5), uint8_t(Red5), uint8_t(Red5), uint8_t(Red5)};
	args.Source = red;
	args.Colormap = R_IdentityMap;
	args.SrcTable = GamePalette.BlendTables[32];
	args.DestTable = GamePalette.BlendTables[32];
	for (uint8_t &d : row)
		d = uint8_t(Red1);
	R_DrawSpanBlend(args);
	EXPECT_EQ(row[3], Red3);
	args.SrcTable = GamePalette.BlendTables[64];
	args.DestTable = GamePalette.BlendTables[64];
	// The row still holds Red3 from the blend before, and adding Red5 at full weight clamps to
	// Red5.
	R_DrawSpanAdd(args);
	EXPECT_EQ(row[0], Red5);
}

TEST(BlendStyle, DecodesTheBytes)
{
	struct FCase
	{
		uint32_t Packed;
		fixed_t Alpha;
		bool Fuzz;
		EBlendKind Kind;
		int Src, Dest;
		const char *Why;
	};
	constexpr fixed_t Half = FRACUNIT / 2;
	// The low byte is the operation, the next two are the source and destination factors, and the
	// top byte holds flags. Weights are in 64ths: half alpha gives 32 and 32.
	const FCase cases[] = {
		{STYLE_Normal, Half, false, BLEND_Opaque, 64, 0, "the opaque flag wins over the alpha"},
		{STYLE_Translucent, Half, false, BLEND_Mix, 32, 32, "alpha and one minus alpha"},
		{STYLE_Translucent, FRACUNIT, false, BLEND_Opaque, 64, 0, "full alpha is opaque"},
		{STYLE_Translucent, 0, false, BLEND_Invisible, 0, 0, "no alpha draws nothing"},
		{STYLE_OptFuzzy, Half, false, BLEND_Mix, 32, 32, "fuzz off: translucent"},
		{STYLE_OptFuzzy, Half, true, BLEND_Fuzz, 32, 32, "fuzz on"},
		{0x00010204, Half, false, BLEND_Fuzz, 32, 32, "operation 4 is always fuzz"},
		{STYLE_Add, Half, false, BLEND_Add, 32, 64, "alpha plus one adds"},
		{0x00030200, Half, false, BLEND_Invisible, 0, 0, "operation 0 draws nothing"},
		{0x00030206, Half, false, BLEND_Invisible, 0, 0, "an unknown operation draws nothing"},
		{0x00090201, Half, false, BLEND_Invisible, 0, 0, "an unknown factor draws nothing"},
		{0x01030201, FRACUNIT, false, BLEND_Mix, 16, 48, "flag 1: the soul alpha stands in"},
	};
	for (const FCase &c : cases)
	{
		// The third argument is the soul alpha. With flag 1 its quarter replaces even a full
		// alpha, giving 16 and 48.
		const FBlendMode mode = R_DecodeBlendStyle(FBlendStyle::FromPacked(c.Packed), c.Alpha, FRACUNIT / 4, c.Fuzz);
		EXPECT_EQ(mode.Kind, c.Kind) << c.Why;
		// An invisible result draws nothing, so its weights are left unchecked and the zeros in
		// those rows are only fillers.
		if (mode.Kind != BLEND_Invisible)
		{
			EXPECT_EQ(mode.SrcWeight, c.Src) << c.Why;
			EXPECT_EQ(mode.DestWeight, c.Dest) << c.Why;
		}
	}
	// Flag bits 4 and 8 have to survive unpacking and packing; the next two lines check what each
	// one switches on.
	EXPECT_EQ(FBlendStyle::FromPacked(0x0C030201).Packed(), 0x0C030201u);
	EXPECT_TRUE(R_DecodeBlendStyle(FBlendStyle::FromPacked(0x04030201), FRACUNIT, 0, false).AlphaFromPixel);
	EXPECT_TRUE(R_DecodeBlendStyle(FBlendStyle::FromPacked(0x08030201), FRACUNIT, 0, false).FillColor);
}

TEST(TranslationTable, ArchiveRoundTripAndBadCount)
{
	std::unique_ptr<FTranslationTable> table(FTranslationTable::Alloc(256));
	EXPECT_TRUE(table->IsIdentity());
	table->Remap[7] = 200;
	EXPECT_FALSE(table->IsIdentity());

	FArchiveWriter writer;
	table->Serialize(*writer);
	const FBytes bytes = writer.Bytes();
	// The archive form is a four-byte count followed by one byte per entry. The size has to hold
	// before the count bytes are changed below.
	ASSERT_EQ(bytes.size(), 4u + 256u);

	FTranslationTable read;
	{
		FArchiveReader reader(bytes);
		read.Serialize(*reader);
	}
	ASSERT_EQ(read.NumEntries, 256);
	EXPECT_EQ(read.Remap[7], 200);
	// The neighbour of the changed entry is still itself, so the entries were not shifted by the
	// count.
	EXPECT_EQ(read.Remap[8], 8);

	FBytes bad = bytes;
	// 256 is stored as 00 00 01 00, so clearing the third byte is what makes the count 0.
	bad[3] = 0x00;  // big-endian count 256 becomes 0
	bad[2] = 0x00;
	FTranslationTable damaged;
	FArchiveReader reader(bad);
	EXPECT_THROW(damaged.Serialize(*reader), CRecoverableError);
	// A refused count has to leave the table empty, not partly filled.
	EXPECT_EQ(damaged.NumEntries, 0);
}
}  // namespace

// Light and colour: the table a light level and a distance pick, the light
// rules of sectors and sides, and the bytes a style, an alpha, a
// translation, a light table and a fixed map put on a 4-pixel column and
// span.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "game/g_level.h"
#include "maps/p_level.h"
#include "render/r_draw.h"
#include "render/r_light.h"
#include "render/r_main.h"
#include "render/r_translate.h"
#include "tests/render/render_support.h"
#include "tests/support/scopedstate.h"

namespace
{
constexpr int White = TestCubeIndex(5, 5, 5);
constexpr int Black = TestCubeIndex(0, 0, 0);
constexpr int Red = TestCubeIndex(5, 0, 0);
constexpr int Blue = TestCubeIndex(0, 0, 5);

class RenderColour : public FRenderTest
{
protected:
	void SetUp() override
	{
		FRenderTest::SetUp();
		R_InitColormaps();
		R_InitTranslationTables();
		R_SetViewLight(0, 0);
		R_SetLightVisibility(8.0f);
		R_SetLightProjection(160 * FRACUNIT);
	}
	void TearDown() override
	{
		R_SetViewLight(0, 0);
		for (unsigned i = 0; i < R_ScriptTranslations.Size(); ++i)
			FTranslationTable::Free(R_ScriptTranslations[i]);
		R_ScriptTranslations.Clear();
		R_DeinitTranslationTables();
		FRenderTest::TearDown();
	}

	const uint8_t *Rgb(int index) const
	{
		return GamePalette.BaseColors + index * 4;
	}

	// Draws the four source pixels over the four destination pixels as a
	// column, then as a span, and returns both results.
	struct FDrawn
	{
		uint8_t Column[4];
		uint8_t Span[4];
		bool Drawn;
	};
	FDrawn Draw(uint32_t style, fixed_t alpha, uint32_t translation, const uint8_t *light, const uint8_t source[4],
		const uint8_t dest[4])
	{
		FDrawn out{};
		memcpy(out.Column, dest, 4);
		memcpy(out.Span, dest, 4);
		FColumnDrawArgs args;
		const FColumnDrawer drawer = R_ApplyPatchStyle(style, alpha, translation, 0, light, args);
		out.Drawn = drawer != nullptr;
		if (drawer == nullptr)
			return out;
		args.Dest = out.Column;
		args.Pitch = 1;
		args.Count = 4;
		args.Source = source;
		args.Frac = 0;
		args.Step = FRACUNIT;
		drawer(args);

		// A 4 x 1 flat read along x, with the style's tables.
		FSpanDrawArgs span;
		span.Dest = out.Span;
		span.Count = 4;
		span.Source = source;
		span.XStep = FRACUNIT;
		span.XBits = 2;
		span.YBits = 0;
		span.Colormap = args.Colormap;
		span.SrcTable = args.SrcTable;
		span.DestTable = args.DestTable;
		if (drawer == R_DrawColumn || drawer == R_DrawColumnTranslated)
			R_DrawSpanTranslated(span);
		else if (drawer == R_DrawColumnAdd)
			R_DrawSpanAdd(span);
		else
			R_DrawSpanBlend(span);
		return out;
	}
};
}  // namespace

TEST_F(RenderColour, StyleTranslationLightAndFixedMapGiveTheBytes)
{
	const uint8_t source[4] = {uint8_t(White), uint8_t(Red), uint8_t(Blue), uint8_t(Black)};
	const uint8_t dest[4] = {uint8_t(Black), uint8_t(Black), uint8_t(White), uint8_t(White)};

	// A script translation that turns red into blue.
	FTranslationTable *swap = FTranslationTable::Alloc();
	swap->Remap[Red] = uint8_t(Blue);
	R_ScriptTranslations.Push(swap);
	const uint32_t swapId = PackTranslationId(TRANSLATION_LevelScripted, 0);
	const uint8_t *darkest = R_LightTable(nullptr, 31);
	// A fixed map replaces every light level.
	R_SetViewLight(0, InverseFixedColormap);
	const uint8_t *inverse = R_LightTable(nullptr, 5);
	R_SetViewLight(0, 0);
	ASSERT_EQ(inverse, SpecialColormaps[0]);

	struct Case
	{
		const char *What;
		uint32_t Style;
		fixed_t Alpha;
		uint32_t Translation;
		const uint8_t *Light;
		int Want[4];
	} const cases[] = {
		{"normal", STYLE_Normal, FRACUNIT, 0, nullptr, {White, Red, Blue, Black}},
		{"translated", STYLE_Normal, FRACUNIT, swapId, nullptr, {White, Blue, Blue, Black}},
		{"missing translation", STYLE_Normal, FRACUNIT, PackTranslationId(TRANSLATION_LevelScripted, 9), nullptr,
			{White, Red, Blue, Black}},
		{"darkest light", STYLE_Normal, FRACUNIT, 0, darkest,
			{darkest[White], darkest[Red], darkest[Blue], darkest[Black]}},
		{"translated and lit", STYLE_Normal, FRACUNIT, swapId, darkest,
			{darkest[White], darkest[Blue], darkest[Blue], darkest[Black]}},
		{"inverse map", STYLE_Normal, FRACUNIT, 0, inverse, {inverse[White], inverse[Red], inverse[Blue], inverse[Black]}},
	};
	for (const Case &c : cases)
	{
		const FDrawn drawn = Draw(c.Style, c.Alpha, c.Translation, c.Light, source, dest);
		ASSERT_TRUE(drawn.Drawn) << c.What;
		for (int i = 0; i < 4; ++i)
		{
			EXPECT_EQ(drawn.Column[i], c.Want[i]) << c.What << " column pixel " << i;
			EXPECT_EQ(drawn.Span[i], c.Want[i]) << c.What << " span pixel " << i;
		}
	}
	// Full light leaves white white; the darkest table takes it near black.
	EXPECT_EQ(R_ColormapTables(nullptr)[White], White);
	EXPECT_LT(Rgb(darkest[White])[2], 64);
	// The inverse map turns white dark and black bright.
	EXPECT_LT(Rgb(SpecialColormaps[0][White])[1], 32);
	EXPECT_GT(Rgb(SpecialColormaps[0][Black])[1], 223);
}

TEST_F(RenderColour, TranslucentAndAdditiveBlendsAndInvisibleAlpha)
{
	const uint8_t source[4] = {uint8_t(White), uint8_t(White), uint8_t(Red), uint8_t(Red)};
	const uint8_t dest[4] = {uint8_t(Black), uint8_t(White), uint8_t(Black), uint8_t(Red)};

	// Half white over black is a middle grey; over white it stays white.
	const FDrawn half = Draw(STYLE_Translucent, FRACUNIT / 2, 0, nullptr, source, dest);
	ASSERT_TRUE(half.Drawn);
	for (const uint8_t *pixels : {half.Column, half.Span})
	{
		const uint8_t *grey = Rgb(pixels[0]);
		EXPECT_EQ(grey[0], grey[1]);
		EXPECT_EQ(grey[1], grey[2]);
		EXPECT_GT(grey[2], 100);
		EXPECT_LT(grey[2], 155);
		EXPECT_EQ(pixels[1], White);
	}

	// Additive, both weights one: channels clamp instead of wrapping.
	const uint32_t additive = 0x00010101;
	const FDrawn added = Draw(additive, FRACUNIT, 0, nullptr, source, dest);
	ASSERT_TRUE(added.Drawn);
	for (const uint8_t *pixels : {added.Column, added.Span})
	{
		EXPECT_EQ(pixels[0], White);
		EXPECT_EQ(pixels[1], White);
		EXPECT_EQ(pixels[2], Red);
		EXPECT_EQ(pixels[3], Red);
	}

	const FDrawn none = Draw(STYLE_Translucent, 0, 0, nullptr, source, dest);
	EXPECT_FALSE(none.Drawn);
}

TEST_F(RenderColour, WallLightSetUpOnceGivesEachColumnsTable)
{
	// The same table as the level found column by column, with and without
	// a fixed map, whatever the light, scale or visibility.
	struct FView
	{
		int32_t Fixed;
		float Visibility;
	} const views[] = {{0, 8.0f}, {0, 0.0f}, {0, 200.0f}, {5, 8.0f}, {InverseFixedColormap, 8.0f}};
	const fixed_t scales[] = {-FRACUNIT, 0, 1, FRACUNIT / 64, FRACUNIT / 2, FRACUNIT, 3 * FRACUNIT, 64 * FRACUNIT,
		INT32_MAX};
	for (const FView &view : views)
	{
		R_SetViewLight(0, view.Fixed);
		R_SetLightVisibility(view.Visibility);
		for (int light : {0, 100, 128, 200, 255})
		{
			const FWallLight wall = R_WallLight(nullptr, light);
			for (fixed_t scale : scales)
				EXPECT_EQ(wall.At(scale), R_LightTable(nullptr, R_WallLightLevel(light, scale)))
					<< "fixed " << view.Fixed << ", visibility " << view.Visibility << ", light " << light
					<< ", scale " << scale;
		}
	}
	R_SetLightVisibility(8.0f);
}

TEST(RenderStyles, StyleIsVisible)
{
	struct Case
	{
		uint32_t Style;
		fixed_t Alpha;
		bool Visible;
	} const cases[] = {
		{STYLE_Normal, 0, true},  // opaque whatever the alpha
		{STYLE_Translucent, FRACUNIT / 2, true},
		{STYLE_Translucent, 0, false},
		{STYLE_OptFuzzy, FRACUNIT, true},
		{0x00030200, FRACUNIT, false},  // operation 0: nothing
		{0x00030209, FRACUNIT, false},  // an operation that does not exist
		{0x01030201, 0, true},          // soul alpha stands in for the actor's
		{0x00010101, 0, true},          // additive by one and one: the alpha plays no part
	};
	for (const Case &c : cases)
		EXPECT_EQ(R_StyleIsVisible(c.Style, c.Alpha), c.Visible) << std::hex << c.Style << " " << c.Alpha;
}

TEST(RenderLight, FalloffWithDistanceAndVisibility)
{
	R_SetLightProjection(160 * FRACUNIT);
	R_SetLightVisibility(8.0f);
	// Full light up close keeps the first table; farther walls get darker.
	EXPECT_EQ(R_WallLightLevel(255, 4 * FRACUNIT), 0);
	int previous = 0;
	for (fixed_t scale = 4 * FRACUNIT; scale > FRACUNIT / 64; scale /= 2)
	{
		const int level = R_WallLightLevel(160, scale);
		EXPECT_GE(level, previous) << scale;
		previous = level;
	}
	EXPECT_EQ(R_WallLightLevel(0, FRACUNIT), NUMCOLORMAPS - 1);
	// A wall at scale 1 is 160 units away: a plane row there gets the same.
	for (int light : {96, 160, 224})
		EXPECT_EQ(R_PlaneLightLevel(light, 160 * FRACUNIT), R_WallLightLevel(light, FRACUNIT)) << light;

	// Without visibility the distance plays no part.
	R_SetLightVisibility(0.0f);
	EXPECT_EQ(R_WallLightLevel(160, FRACUNIT / 32), R_WallLightLevel(160, 8 * FRACUNIT));
	R_SetLightVisibility(-3.0f);
	EXPECT_EQ(R_GetLightVisibility(), 0.0f);
	R_SetLightVisibility(8.0f);
}

TEST(RenderLight, LightLevelsStartAtTheClassicTables)
{
	// Steps of 16 light, four tables each; 0..15 and 16..31 both give more
	// than the darkest table and are clamped to it.
	struct Case
	{
		int Light;
		int Table;
	} const cases[] = {
		{0, 31}, {15, 31}, {16, 31}, {64, 31}, {96, 31}, {112, 31}, {127, 31}, {128, 28}, {144, 24}, {160, 20},
		{175, 20}, {176, 16}, {192, 12}, {208, 8}, {224, 4}, {239, 4}, {240, 0}, {255, 0},
	};
	R_SetLightProjection(160 * FRACUNIT);
	R_SetLightVisibility(0.0f);
	for (const Case &c : cases)
	{
		const int classic = std::min((15 - c.Light / 16) * 4, NUMCOLORMAPS - 1);
		ASSERT_EQ(classic, c.Table) << c.Light;
		EXPECT_EQ(R_WallLightLevel(c.Light, FRACUNIT), c.Table) << "wall at light " << c.Light;
		EXPECT_EQ(R_PlaneLightLevel(c.Light, 160 * FRACUNIT), c.Table) << "plane at light " << c.Light;
	}
	// With the usual visibility a wall at scale 1 (160 units off) is eight
	// tables brighter than far away, and a plane row at 160 units alike.
	R_SetLightVisibility(8.0f);
	for (const Case &c : cases)
	{
		const int want = std::clamp((15 - c.Light / 16) * 4 - 8, 0, NUMCOLORMAPS - 1);
		EXPECT_EQ(R_WallLightLevel(c.Light, FRACUNIT), want) << "wall at light " << c.Light;
		EXPECT_EQ(R_PlaneLightLevel(c.Light, 160 * FRACUNIT), want) << "plane at light " << c.Light;
	}
}

TEST(RenderLight, PlaneRowsLoseTablesExactlyAtTheirDistances)
{
	// Under the usual visibility a row loses 8 x 160 / distance tables,
	// rounded down: k tables at exactly 1280 / k units, one fewer a 16.16
	// step beyond.
	R_SetLightProjection(160 * FRACUNIT);
	R_SetLightVisibility(8.0f);
	struct Case
	{
		int Light;
		fixed_t Distance;
		int Table;
	} const cases[] = {
		{128, 320 * FRACUNIT, 24},      // starts at 28, loses 4
		{128, 320 * FRACUNIT + 1, 25},
		{128, 64 * FRACUNIT, 8},        // loses 20
		{128, 64 * FRACUNIT + 1, 9},
		{128, 1280 * FRACUNIT, 27},     // loses 1
		{128, 1280 * FRACUNIT + 1, 28},
		{0, 40 * FRACUNIT, 28},         // starts past the darkest, loses 32
		{0, 40 * FRACUNIT + 1, 29},
		{128, 16 * FRACUNIT, 0},        // loses more than it has
		{128, 0, 0},                    // no distance counts as the least
		{128, -FRACUNIT, 0},
		{240, 0x7FFFFFFF, 0},
		{0, 0x7FFFFFFF, 31},
	};
	for (const Case &c : cases)
		EXPECT_EQ(R_PlaneLightLevel(c.Light, c.Distance), c.Table) << c.Light << " at " << c.Distance;
}

TEST(RenderLight, SectorAndSideLightRules)
{
	FSector sector{};
	sector.LightLevel = 128;
	FVertex a{0, 0}, b{0, 64 * FRACUNIT}, c{64 * FRACUNIT, 0};
	FLine vertical{};
	vertical.StartVertex = &a;
	vertical.EndVertex = &b;
	vertical.Dy = 64 * FRACUNIT;
	FLine horizontal{};
	horizontal.StartVertex = &a;
	horizontal.EndVertex = &c;
	horizontal.Dx = 64 * FRACUNIT;
	FScopedState state;
	state.Hold(LevelState.VertWallShade, int8_t(8)).Hold(LevelState.HorizWallShade, int8_t(-8));

	struct Case
	{
		const char *What;
		int8_t Light;
		uint8_t Flags;
		const FLine *Line;
		int Extra;
		int Want;
	} const cases[] = {
		{"relative on a vertical line", 10, 0, &vertical, 0, 128 + 10 + 8},
		{"relative on a horizontal line", 10, 0, &horizontal, 0, 128 + 10 - 8},
		{"absolute", 100, WALLF_AbsLighting, &vertical, 0, 100},
		{"absolute with shading", 100, WALLF_AbsLighting | WALLF_AutoContrast, &vertical, 0, 108},
		{"extra light", 0, 0, &horizontal, 2, 128 - 8 + 32},
		{"clamped high", 127, 0, &vertical, 4, 255},
		{"clamped low", -128, WALLF_AbsLighting, &vertical, 0, 128},  // absolute reads the byte unsigned
	};
	for (const Case &c : cases)
	{
		FSide side{};
		side.Light = c.Light;
		side.Flags = c.Flags;
		R_SetViewLight(c.Extra, 0);
		EXPECT_EQ(R_SideLight(&side, c.Line, sector.LightLevel), c.Want) << c.What;
	}

	R_SetViewLight(0, 0);
	sector.FloorLight = 20;
	sector.CeilingLight = 50;
	sector.CeilingLightFlags = 0x01;
	EXPECT_EQ(R_FloorLight(&sector), 148);
	EXPECT_EQ(R_CeilingLight(&sector), 50);

	// The lowest extra light asks for the inverse map and adds nothing.
	R_SetViewLight(INT32_MIN, 0);
	EXPECT_EQ(R_ExtraLight(), 0);
	EXPECT_EQ(R_FixedColormap(nullptr), SpecialColormaps[0]);
	R_SetViewLight(0, 35);
	EXPECT_EQ(R_FixedColormap(nullptr), SpecialColormaps[3]);
	R_SetViewLight(0, 36);
	EXPECT_EQ(R_FixedColormap(nullptr), nullptr);
	R_SetViewLight(0, 0);
}

// The game palette and its derived tables, the blend rule that wipes and
// dimming use, gamma tables, palette blends, the screen blend and HSV.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "console/c_cvars.h"
#include "core/palettematcher.h"
#include "platform/i_error.h"
#include "tests/support/scopedstate.h"
#include "tests/video/video_support.h"
#include "video/v_palette.h"
#include "video/v_video.h"

namespace
{
const FPaletteColors TestPalette = BuildCubeGreyPalette();

// Blends two palette indexes the way every 8-bit blend here does, returning
// the cube index before the cube is read.
int BlendedCubeIndex(int front, int back, int weight)
{
	// The two weights add up to 64, so equal colours blend back to about themselves.
	uint32_t sum = GamePalette.BlendTables[weight][front] + GamePalette.BlendTables[64 - weight][back];
	// The mask sets bits 0-4, 10-14 and 20-24, the gaps between the channels. ANDing with the sum
	// shifted right by 15 then lets each gap pick up one channel: blue from bits 15-19 lands in
	// 0-4, green stays in 5-9 because bits 20-24 are ones, and red from bits 25-29 lands in 10-14.
	// The result is red, green, blue at five bits each.
	sum |= 0x01F07C1F;
	return int(sum & (sum >> 15));
}

class FFlashRecorder : public DFrameBuffer
{
public:
	FFlashRecorder() : DFrameBuffer(4, 4) {}
	bool SetGamma(float gamma) override
	{
		LastGamma = gamma;
		++GammaCalls;
		return true;
	}
	bool SetFlashBlend(uint32_t color, int amount) override
	{
		LastColor = color;
		LastAmount = amount;
		++FlashCalls;
		return true;
	}
	float LastGamma = 0.0f;
	int GammaCalls = 0;
	uint32_t LastColor = 0;
	// Starts at -1 so that a sent amount of 0 can be told from nothing sent.
	int LastAmount = -1;
	int FlashCalls = 0;
};

// Puts a recorder in as the screen for the test's duration.
class FScreenSwap
{
public:
	// The swap keeps a bare pointer and owns nothing. Declare the recorder before the swap: locals
	// die in reverse order, so the old screen is back before the recorder is gone.
	explicit FScreenSwap(DFrameBuffer *screen) : Saved(ScreenFrameBuffer) { ScreenFrameBuffer = screen; }
	~FScreenSwap() { ScreenFrameBuffer = Saved; }

private:
	DFrameBuffer *Saved;
};
}  // namespace

TEST(GamePalette, DerivedIndexesTreatTheEndIndexesApart)
{
	LoadTestPalette();
	EXPECT_EQ(GamePalette.BlackIndex, TestCubeIndex(0, 0, 0));
	// Index 0's dark red is nearest to the darkest grey among 1..255.
	EXPECT_EQ(GamePalette.Remap[0], 217);
	EXPECT_EQ(GamePalette.Remap[100], 100);
	EXPECT_EQ(GamePalette.Remap[255], 255);
	// 255's near-magenta goes to the cube's magenta, never to itself.
	EXPECT_EQ(GamePalette.Substitute255, TestCubeIndex(5, 0, 5));
	// The cube never picks either end index, even for their own colours.
	EXPECT_EQ(GamePalette.ColorCube[V_ColorCubeIndex(250, 10, 245)], TestCubeIndex(5, 0, 5));
	// The cell of index 0's colour widens to (8, 0, 0): index 0 is nearest of
	// all, black of the rest.
	EXPECT_EQ(GamePalette.ColorCube[V_ColorCubeIndex(12, 4, 4)], TestCubeIndex(0, 0, 0));
	// Entries are four bytes in the order blue, green, red, unused here. Cube levels are 51 apart,
	// so levels 5, 2, 1 give 255, 102, 51.
	const uint8_t *entry = GamePalette.BaseColors + 4 * TestCubeIndex(5, 2, 1);
	EXPECT_EQ(entry[0], 51);   // blue
	EXPECT_EQ(entry[1], 102);  // green
	EXPECT_EQ(entry[2], 255);  // red
}

// Palettes that stress the cube's pruned search: the test palette, scattered
// colours, runs of duplicates (ties go to the lower index), one colour
// everywhere, and a grey ramp with nothing near the saturated corners.
std::vector<FPaletteColors> CubeTestPalettes()
{
	std::vector<FPaletteColors> palettes = {BuildCubeGreyPalette()};
	FPaletteColors scattered{}, duplicated{}, single{}, ramp{};
	uint32_t seed = 12345;
	auto next = [&seed]() {
		// A fixed seed and unsigned wraparound give the same scattered palette in every run, so a
		// failing cell can be found again.
		seed = seed * 1103515245u + 12345u;
		return uint8_t(seed >> 16);
	};
	for (int i = 0; i < 256; ++i)
	{
		scattered[size_t(i)] = {next(), next(), next()};
		// Red changes every 16 entries, green every 32 and blue every 64, so each colour fills a
		// run of 16 equal entries. Entry 40, for example, is (34, 36, 0), as are 32 to 47.
		duplicated[size_t(i)] = {uint8_t(i / 16 * 17), uint8_t(i / 32 * 36), uint8_t(i / 64 * 85)};
		single[size_t(i)] = {90, 60, 30};
		ramp[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i)};
	}
	palettes.insert(palettes.end(), {scattered, duplicated, single, ramp});
	return palettes;
}

TEST(GamePalette, CubeHoldsTheFullSearchResultOfEveryCell)
{
	FScopedState state;
	// V_SetGamePalette below overwrites the shared GamePalette once per palette, so it is
	// registered here first.
	state.Keep(GamePalette);
	// Widens 5 bits to 8 by repeating the top bits, so the ends map to the ends: 0 gives 0, 1
	// gives 8 and 31 gives 248 | 7 = 255.
	auto widen = [](int value) { return (value << 3) | (value >> 2); };
	for (const FPaletteColors &colors : CubeTestPalettes())
	{
		const std::string lump = BuildPlaypalLump({colors});
		V_SetGamePalette(reinterpret_cast<const uint8_t *>(lump.data()));
		int wrong = 0;
		for (int cell = 0; cell < 32 * 32 * 32; ++cell)
		{
			// The expected value comes from a search over the whole pickable range, so any
			// shortcut taken in building the cube must still end at the same index, ties included.
			const int expected = V_NearestColorIndex(GamePalette.BaseColors, widen(cell >> 10), widen(cell >> 5 & 31),
				widen(cell & 31), FPaletteMatcher::FirstPickable, FPaletteMatcher::EndPickable);
			wrong += GamePalette.ColorCube[cell] != expected;
			EXPECT_EQ(GamePalette.ColorCube[cell], expected) << "cell " << cell;
			// Leaves only this palette's loop, after its fourth wrong cell, so a broken cube does
			// not print 32768 failures and the other palettes still run.
			if (wrong > 3)
				break;
		}
	}
}

TEST(GamePalette, BlendStaysWithinOneStepOfTheExactMix)
{
	LoadTestPalette();
	const int samples[] = {0, TestCubeIndex(5, 0, 0), TestCubeIndex(0, 5, 0), TestCubeIndex(0, 0, 5),
		TestCubeIndex(5, 5, 5), TestCubeIndex(1, 4, 2), TestCubeIndex(3, 0, 5), 230, 255};
	for (int front : samples)
		for (int back : samples)
			for (int weight : {0, 1, 16, 31, 32, 48, 63, 64})
			{
				const int index = BlendedCubeIndex(front, back, weight);
				const int got[3] = {index >> 10, (index >> 5) & 31, index & 31};
				const FPaletteColor &f = TestPalette[size_t(front)];
				const FPaletteColor &b = TestPalette[size_t(back)];
				const int fc[3] = {f.Red, f.Green, f.Blue};
				const int bc[3] = {b.Red, b.Green, b.Blue};
				for (int c = 0; c < 3; ++c)
				{
					// The exact mix is cut to the cube's five bits. For 255 over 0 at weight 32
					// that is 255 * 32 / 64 = 127, then 127 / 8 = 15.
					const int exact = (fc[c] * weight + bc[c] * (64 - weight)) / 64 / 8;
					EXPECT_LE(std::abs(got[c] - exact), 1)
						<< "front " << front << " back " << back << " weight " << weight << " channel " << c;
				}
				// The cube has 32 * 32 * 32 = 32768 cells, so a larger index would read past its
				// end.
				EXPECT_LT(index, 32768);
			}
	// A full-weight pure colour lands on its own corner of the cube.
	EXPECT_EQ(GamePalette.ColorCube[BlendedCubeIndex(TestCubeIndex(0, 5, 0), 0, 64)], TestCubeIndex(0, 5, 0));
}

TEST(GamePalette, ShortOrMissingPlaypalIsARecoverableErrorNamingTheLump)
{
	// One byte short of a palette, which takes 256 * 3 = 768 bytes.
	const std::string shortLump(767, '\0');
	for (const auto &lumps : {std::vector<std::pair<std::string, std::string>>{{"PLAYPAL", shortLump}},
		     std::vector<std::pair<std::string, std::string>>{{"OTHER", shortLump}}})
	{
		FTestLumps wad(lumps);
		try
		{
			V_InitPaletteData();
			// Records the failure without leaving the loop, so the lump list with no PLAYPAL is
			// tried as well.
			ADD_FAILURE() << "no error";
		}
		catch (const CRecoverableError &error)
		{
			EXPECT_NE(std::string(error.GetMessage()).find("PLAYPAL"), std::string::npos) << error.GetMessage();
		}
	}
}

TEST(GamePalette, LoadsTheFirstPaletteOfAPlaypalLump)
{
	FPaletteColors second = TestPalette;
	// Pure red is black in the second palette only, so a red byte of 255 below proves that the
	// first one was read.
	second[TestCubeIndex(5, 0, 0)] = {0, 0, 0};
	FTestLumps wad{{"PLAYPAL", BuildPlaypalLump({TestPalette, second})}};
	V_InitPaletteData();
	EXPECT_EQ(GamePalette.BaseColors[4 * TestCubeIndex(5, 0, 0) + 2], 255);
	EXPECT_EQ(GamePalette.BlackIndex, TestCubeIndex(0, 0, 0));
}

TEST(GammaTable, FollowsThePowerRuleWithClampedGamma)
{
	struct FCase
	{
		float Gamma;
		int Index;
		int Expected;
	};
	// The rule is 255 * (index / 255) ^ (1 / gamma), rounded to nearest. Index 64 at gamma 2 gives
	// 127.75, so 128; index 200 at the clamped gamma 0.1 gives 22.46, so 22. NaN and infinity act
	// as gamma 1 and are not clamped to 10, and the end indexes 0 and 255 do not move.
	const FCase cases[] = {
		{1.0f, 77, 77},
		{2.0f, 64, 128},
		{0.5f, 128, 64},
		{0.01f, 200, 22},  // clamped to 0.1
		{100.0f, 1, 147},  // clamped to 10
		{std::numeric_limits<float>::quiet_NaN(), 90, 90},
		{std::numeric_limits<float>::infinity(), 90, 90},
		{2.0f, 0, 0},
		{0.1f, 255, 255},
	};
	for (const FCase &c : cases)
	{
		uint8_t table[256];
		V_FillGammaTable(nullptr, c.Gamma, table);
		EXPECT_EQ(table[c.Index], c.Expected) << "gamma " << c.Gamma << " index " << c.Index;
	}
}

TEST(GammaVariable, EveryChangeReachesTheScreen)
{
	C_EnableCVarCallbacks();
	FFlashRecorder screen;
	FScreenSwap swap(&screen);
	C_SetCVarByName("Gamma", "1.5");
	EXPECT_EQ(screen.GammaCalls, 1);
	EXPECT_FLOAT_EQ(screen.LastGamma, 1.5f);
	// With no screen the change must go through without a call. The swap's destructor still
	// restores the earlier screen, since it saved that pointer itself.
	ScreenFrameBuffer = nullptr;
	C_SetCVarByName("Gamma", "1");
	EXPECT_EQ(screen.GammaCalls, 1);
}

TEST(BlendPalette, MixesByAmountAndKeepsTheFourthByte)
{
	const uint8_t source[8] = {0, 100, 200, 7, 255, 255, 255, 9};
	struct FCase
	{
		int Amount;
		uint8_t Expected[8];
	};
	// The blend colour is passed as red, green, blue but stored blue first, hence 40, 20, 10.
	// Halves round down: at amount 128, 255 toward 40 is 255 - 107.5, stored as 147.
	const FCase cases[] = {
		{0, {0, 100, 200, 7, 255, 255, 255, 9}},
		{256, {40, 20, 10, 7, 40, 20, 10, 9}},
		{128, {20, 60, 105, 7, 147, 137, 132, 9}},
		{1000, {40, 20, 10, 7, 40, 20, 10, 9}},  // past full counts as full
	};
	for (const FCase &c : cases)
	{
		uint8_t dest[8];
		V_BlendPalette(dest, source, 2, 10, 20, 40, c.Amount);
		for (int i = 0; i < 8; ++i)
			EXPECT_EQ(dest[i], c.Expected[i]) << "amount " << c.Amount << " byte " << i;
	}
}

TEST(ScreenBlend, SendsOnlyChangesUnlessForced)
{
	FFlashRecorder screen;
	FScreenSwap swap(&screen);
	// The last blend sent is remembered between calls, so an earlier test could have left one
	// behind. Forcing "no blend" gives a known start, and the counter is cleared after it.
	V_ForceScreenBlend(0, 0, 0, 0);
	screen.FlashCalls = 0;

	// The colour differs from the last call, but at amount 0 it cannot be seen, so it does not
	// count as a change.
	V_SetScreenBlend(10, 20, 30, 0);  // still no blend
	EXPECT_EQ(screen.FlashCalls, 0);
	V_SetScreenBlend(255, 128, 0, 100);
	EXPECT_EQ(screen.FlashCalls, 1);
	EXPECT_EQ(screen.LastColor, 0xFF8000u);
	EXPECT_EQ(screen.LastAmount, 100);
	V_SetScreenBlend(255, 128, 0, 100);
	EXPECT_EQ(screen.FlashCalls, 1);
	V_ForceScreenBlend(255, 128, 0, 100);
	EXPECT_EQ(screen.FlashCalls, 2);
	// Going back to amount 0 must be sent, or the last tint would stay on the screen.
	V_SetScreenBlend(0, 0, 0, 0);
	EXPECT_EQ(screen.FlashCalls, 3);
	EXPECT_EQ(screen.LastAmount, 0);
}

TEST(ColorSpaces, HsvBothWays)
{
	struct FCase
	{
		float R, G, B;
		float H, S, V;
	};
	// Greys and black have no hue of their own and must give hue 0 and saturation 0. For (0.5,
	// 0.25, 0.25) the value is 0.5 and the saturation (0.5 - 0.25) / 0.5 = 0.5.
	const FCase cases[] = {
		{1, 0, 0, 0, 1, 1},
		{0, 1, 0, 120, 1, 1},
		{0, 0, 1, 240, 1, 1},
		{1, 0, 1, 300, 1, 1},
		{0.5f, 0.25f, 0.25f, 0, 0.5f, 0.5f},
		{0.4f, 0.4f, 0.4f, 0, 0, 0.4f},
		{0, 0, 0, 0, 0, 0},
	};
	for (const FCase &c : cases)
	{
		float h, s, v;
		V_RGBtoHSV(c.R, c.G, c.B, &h, &s, &v);
		EXPECT_NEAR(h, c.H, 1e-4) << c.R << " " << c.G << " " << c.B;
		EXPECT_NEAR(s, c.S, 1e-4);
		EXPECT_NEAR(v, c.V, 1e-4);
		float r, g, b;
		// Converts back from the table's values and not from h, s and v, so that two opposite
		// errors cannot cancel out.
		V_HSVtoRGB(&r, &g, &b, c.H, c.S, c.V);
		EXPECT_NEAR(r, c.R, 1e-4) << "hue " << c.H;
		EXPECT_NEAR(g, c.G, 1e-4);
		EXPECT_NEAR(b, c.B, 1e-4);
	}
}

TEST(SpecialLights, RecordsAreSharedAndFadeTowardTheFadeColour)
{
	LoadTestPalette();
	FColormap *plain = GetSpecialLights(0xFFFFFF, 0, 0);
	ASSERT_NE(plain, nullptr);
	// Equal arguments must return the same record, which lets callers compare colormaps by
	// pointer.
	EXPECT_EQ(GetSpecialLights(0xFFFFFF, 0, 0), plain);
	FColormap *red = GetSpecialLights(0xFF0000, 0, 0);
	EXPECT_NE(red, plain);
	const int white = TestCubeIndex(5, 5, 5);
	EXPECT_EQ(plain->Maps()[white], white);
	EXPECT_EQ(red->Maps()[white], TestCubeIndex(5, 0, 0));
	// The maps are rows of 256 bytes, one per light level, so this is white in row 31.
	EXPECT_EQ(plain->Maps()[31 * 256 + white], 217);  // nearly black: the darkest grey
	FColormap *grey = GetSpecialLights(0xFFFFFF, 0, 255);
	EXPECT_EQ(grey->Maps()[TestCubeIndex(5, 5, 5)], white);
	const uint8_t *entry = GamePalette.BaseColors + 4 * grey->Maps()[TestCubeIndex(0, 0, 5)];
	EXPECT_EQ(entry[0], entry[1]) << "a fully desaturated colour is grey";
	EXPECT_EQ(entry[1], entry[2]);

	FColormap *base = nullptr;
	// Starting from null, the fade call fills in white light and no desaturation. The colour call
	// after it must keep the fade 0x000080.
	V_SetBaseColormapFade(base, 0x000080);
	EXPECT_EQ(base, GetSpecialLights(0xFFFFFF, 0x000080, 0));
	V_SetBaseColormapColors(base, 0x00FF00, 10);
	EXPECT_EQ(base, GetSpecialLights(0x00FF00, 0x000080, 10));
}

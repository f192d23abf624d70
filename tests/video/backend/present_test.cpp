// Presentation read back from SDL's surface: the copied pixels, the colours
// after gamma and flash, and when a change becomes visible.
#include "tests/video/backend/videobackend_fixture.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/stats.h"
#include "video/v_palette.h"

namespace
{
using FColors = std::array<uint8_t, 256 * 4>;  // blue, green, red, fourth

// Gives each test a palette with known colours and helpers that compare SDL's surface with values
// computed here. Tests lock, paint and present, then read the surface back.
class Presentation : public VideoBackendTest
{
protected:
	void SetUp() override
	{
		VideoBackendTest::SetUp();
		// The channels run differently so that a swap shows up: entry 100 has blue 100, green 155
		// and red 300 - 256 = 44.
		for (int i = 0; i < 256; ++i)
		{
			GamePalette.BaseColors[i * 4 + 0] = uint8_t(i);
			GamePalette.BaseColors[i * 4 + 1] = uint8_t(255 - i);
			GamePalette.BaseColors[i * 4 + 2] = uint8_t(i * 3);
			GamePalette.BaseColors[i * 4 + 3] = 0;
		}
	}

	void TearDown() override
	{
		// The gamma setting and the game palette are global and would otherwise carry over into
		// the next test.
		C_RunCommand("rgamma 1", 0);
		memset(GamePalette.BaseColors, 0, sizeof(GamePalette.BaseColors));
		VideoBackendTest::TearDown();
	}

	// Wraps at 256: x 10, y 20, seed 1 gives 331 - 256 = 75. A shift by one pixel or one row
	// changes the value, and seeds 1 and 2 differ at every pixel, so an old frame can't pass for a
	// new one.
	static uint8_t Pattern(int x, int y, int seed) { return uint8_t(x * 7 + y * 13 + seed); }

	// Draws the pattern into the locked canvas; the caller presents.
	static void Paint(SDLFB *screen, int seed)
	{
		// A failed ASSERT returns from Paint only; the calling test goes on.
		ASSERT_NE(screen->Buffer, nullptr);
		for (int y = 0; y < screen->Height; ++y)
		{
			for (int x = 0; x < screen->Width; ++x)
				screen->Buffer[y * screen->Pitch + x] = Pattern(x, y, seed);
		}
	}

	// The first pixel that differs from the pattern, as "x,y", or "".
	static std::string SurfaceMismatch(SDLFB *screen, int seed)
	{
		// Reads one byte per pixel, so it suits 8-bit surfaces only. Rows are stepped by the
		// surface's own pitch, which need not equal the canvas pitch.
		SDL_Surface *surface = screen->GetSurface();
		SDL_LockSurface(surface);
		std::string mismatch;
		const auto *pixels = static_cast<const uint8_t *>(surface->pixels);
		for (int y = 0; y < screen->Height && mismatch.empty(); ++y)
		{
			for (int x = 0; x < screen->Width; ++x)
			{
				if (pixels[y * surface->pitch + x] != Pattern(x, y, seed))
				{
					mismatch = std::to_string(x) + "," + std::to_string(y);
					// Leaves the inner loop only; the outer one stops because mismatch is no
					// longer empty, so the unlock below is still reached.
					break;
				}
			}
		}
		SDL_UnlockSurface(surface);
		return mismatch;
	}

	// Needs a surface with a palette. The fourth bytes stay zero, as in Corrected, so whole arrays
	// can be compared.
	static FColors SurfaceColors(SDLFB *screen)
	{
		FColors colors{};
		const SDL_Palette *palette = screen->GetSurface()->format->palette;
		for (int i = 0; i < 256; ++i)
		{
			colors[i * 4 + 0] = palette->colors[i].b;
			colors[i * 4 + 1] = palette->colors[i].g;
			colors[i * 4 + 2] = palette->colors[i].r;
		}
		return colors;
	}

	// The game palette through per-channel tables, fourth bytes cleared.
	static FColors Corrected(const uint8_t red[256], const uint8_t green[256], const uint8_t blue[256])
	{
		// The tables are passed red first, but the entries are stored blue first: entry 100, with
		// red 44, puts red[44] at index 402.
		FColors colors{};
		for (int i = 0; i < 256; ++i)
		{
			colors[i * 4 + 0] = blue[GamePalette.BaseColors[i * 4 + 0]];
			colors[i * 4 + 1] = green[GamePalette.BaseColors[i * 4 + 1]];
			colors[i * 4 + 2] = red[GamePalette.BaseColors[i * 4 + 2]];
		}
		return colors;
	}

	static void ClearFourthBytes(FColors &colors)
	{
		for (int i = 0; i < 256; ++i)
			colors[i * 4 + 3] = 0;
	}
};

TEST_F(Presentation, PalettedCopyIsByteExact)
{
	// 322 and 333 are not multiples of four, so rows may carry padding. The width is also the
	// seed, which gives each round its own picture.
	for (const int width : {320, 322, 333})
	{
		SDLFB *screen = MakeScreen(width, 200);
		ASSERT_TRUE(screen->HasBuffer());
		SCOPED_TRACE(testing::Message() << "width " << width << " canvas pitch " << screen->Pitch
										<< " surface pitch " << screen->GetSurface()->pitch);
		screen->Lock();
		Paint(screen, width);
		screen->Present();
		EXPECT_EQ(screen->LockCount, 0);
		EXPECT_EQ(screen->Buffer, nullptr);
		EXPECT_EQ(SurfaceMismatch(screen, width), "");
		EXPECT_GT(I_BlitCycles(), 0u) << "the blit is measured";
		EXPECT_NE(FStat::LookupPage("blit"), nullptr);
	}
}

TEST_F(Presentation, PresentInsideADoubleLockShowsAtTheMatchingUnlock)
{
	SDLFB *screen = MakeScreen(320, 200);
	screen->Lock();
	Paint(screen, 1);
	screen->Present();

	// Two locks bring the count to 2, Present takes it to 1, and the last Unlock to 0. The frame
	// with seed 1 gives the surface known content to keep until then.
	screen->Lock();
	screen->Lock();
	Paint(screen, 2);
	screen->Present();
	EXPECT_EQ(screen->LockCount, 1);
	EXPECT_EQ(SurfaceMismatch(screen, 1), "") << "nothing is shown inside the outer lock";
	screen->Unlock();
	EXPECT_EQ(screen->LockCount, 0);
	EXPECT_EQ(SurfaceMismatch(screen, 2), "");
}

TEST_F(Presentation, GammaChangeShowsFromTheNextPresent)
{
	SDLFB *screen = MakeScreen(320, 200);
	uint8_t identity[256], doubled[256];
	for (int i = 0; i < 256; ++i)
		identity[i] = uint8_t(i);
	V_FillGammaTable(screen, 2.0f, doubled);
	// If both tables were equal, the last check would pass even when the gamma change never
	// arrived.
	ASSERT_NE(memcmp(identity, doubled, 256), 0);

	EXPECT_EQ(SurfaceColors(screen), Corrected(identity, identity, identity));
	C_RunCommand("rgamma 2", 0);
	EXPECT_EQ(SurfaceColors(screen), Corrected(identity, identity, identity)) << "not at once";
	screen->Lock();
	screen->Present();
	EXPECT_EQ(SurfaceColors(screen), Corrected(doubled, identity, identity));
}

TEST_F(Presentation, FlashIsShownGammaCorrectedButReadBackRaw)
{
	SDLFB *screen = MakeScreen(320, 200);
	C_RunCommand("rgamma 2", 0);
	uint8_t identity[256], doubled[256];
	for (int i = 0; i < 256; ++i)
		identity[i] = uint8_t(i);
	V_FillGammaTable(screen, 2.0f, doubled);

	// Splits into red 0x40, green 0xC0 and blue 0x20, the order in which V_BlendPalette is given
	// them below.
	constexpr uint32_t FlashColor = 0x40C020;
	constexpr int FlashAmount = 100;
	screen->SetFlashBlend(FlashColor, FlashAmount);
	screen->Lock();
	screen->Present();

	const FColors corrected = Corrected(doubled, identity, identity);
	FColors shown{};
	// Palette and flash colour are both corrected before the blend. Only red goes through the
	// table, since only rgamma was changed.
	V_BlendPalette(shown.data(), corrected.data(), 256, doubled[0x40], 0xC0, 0x20, FlashAmount);
	ClearFourthBytes(shown);
	EXPECT_EQ(SurfaceColors(screen), shown);

	FColors raw{}, blended{};
	V_BlendPalette(raw.data(), GamePalette.BaseColors, 256, 0x40, 0xC0, 0x20, FlashAmount);
	screen->GetBlendedPalette(blended.data());
	ClearFourthBytes(raw);
	ClearFourthBytes(blended);
	EXPECT_EQ(blended, raw);
}

TEST_F(Presentation, ConvertedOutputShowsThePaletteAfterGamma)
{
	// Set before the screen is made, so that its surface has 32 bits and no palette; the check
	// must then look at pixels.
	C_RunCommand("vid_displaybits 32", 0);
	SDLFB *screen = MakeScreen(320, 200);
	SDL_Surface *surface = screen->GetSurface();
	ASSERT_EQ(surface->format->BitsPerPixel, 32);
	ASSERT_EQ(surface->format->palette, nullptr);

	C_RunCommand("rgamma 2", 0);
	screen->Lock();
	screen->Present();  // the new gamma is sent after this frame
	uint8_t doubled[256];
	V_FillGammaTable(screen, 2.0f, doubled);

	screen->Lock();
	Paint(screen, 0);
	screen->Present();
	SDL_LockSurface(surface);
	const SDL_PixelFormat *format = surface->format;
	int wrong = 0;
	for (int y = 0; y < 200; ++y)
	{
		for (int x = 0; x < 320; ++x)
		{
			const uint8_t *entry = &GamePalette.BaseColors[Pattern(x, y, 0) * 4];
			const Uint32 expected = SDL_MapRGB(format, doubled[entry[2]], entry[1], entry[0]);
			// The pitch counts bytes, so it is divided by 4 to index 32-bit pixels.
			const Uint32 pixel = static_cast<const Uint32 *>(surface->pixels)[y * surface->pitch / 4 + x];
			// Compares the low 24 bits only and counts the misses, so a bad frame gives one
			// failure instead of up to 64000.
			wrong += (pixel & 0xFFFFFF) != (expected & 0xFFFFFF);
		}
	}
	SDL_UnlockSurface(surface);
	EXPECT_EQ(wrong, 0);
}
}  // namespace

namespace
{
// Padded rows: a copy must bring every pixel of every row, and write nothing
// past the last pixel of the last row.
TEST(PalettedCopy, PaddedRowsArriveWhole)
{
	constexpr int Width = 5, Height = 3, Guard = 16;
	// Covers equal pitches, two different paddings, and a source without padding.
	for (const auto &[sourcePitch, destPitch] : {std::pair{8, 8}, std::pair{8, 6}, std::pair{5, 8}})
	{
		// The filler 0xEE and the zeroed target both lie outside the pixel values 1 to 15, so
		// copied padding or a missed pixel can't look right.
		std::vector<uint8_t> source(size_t(sourcePitch * Height), 0xEE);
		for (int y = 0; y < Height; ++y)
		{
			for (int x = 0; x < Width; ++x)
				source[size_t(y * sourcePitch + x)] = uint8_t(1 + y * Width + x);
		}
		// The last row ends without padding: with pitch 8 this is 8 * 2 + 5 = 21. Copying three
		// full pitches, 24 bytes, would hit the guard bytes from 21 on.
		const size_t destEnd = size_t(destPitch * (Height - 1) + Width);
		std::vector<uint8_t> dest(destEnd + Guard, 0);
		I_CopyPalettedRows(source.data(), sourcePitch, dest.data(), destPitch, Width, Height);
		SCOPED_TRACE(testing::Message() << "pitches " << sourcePitch << " and " << destPitch);
		for (int y = 0; y < Height; ++y)
		{
			for (int x = 0; x < Width; ++x)
				EXPECT_EQ(dest[size_t(y * destPitch + x)], 1 + y * Width + x) << x << "," << y;
		}
		for (size_t i = destEnd; i < dest.size(); ++i)
			EXPECT_EQ(dest[i], 0) << "written past the last row at " << i;
	}
}
}  // namespace

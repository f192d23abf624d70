// Shared by the texture tests: a small game palette with a colour cube built
// over it, loading resource files as start-up does, and reading a texture back
// as one index per pixel (-1 transparent), row by row.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/w_wad.h"
#include "tests/support/capture.h"
#include "tests/support/imagewriters.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "video/v_palette.h"
#include "video/v_texture.h"

// Palette entries the pictures use; every other entry is green, far from all.
constexpr int RedIndex = 40;
constexpr int BlueIndex = 80;
constexpr int PurpleIndex = 120;
constexpr int SubstituteIndex = 7;

inline FTestPixel PaletteColor(int index)
{
	switch (index)
	{
	case RedIndex:
		return {255, 0, 0, 255};
	case BlueIndex:
		return {0, 0, 255, 255};
	case PurpleIndex:
		return {128, 0, 128, 255};
	default:
		return {0, 255, 0, 255};
	}
}

// 256 red, green, blue triples.
inline std::vector<uint8_t> PaletteRgb()
{
	std::vector<uint8_t> rgb;
	for (int i = 0; i < 256; ++i)
	{
		const FTestPixel c = PaletteColor(i);
		rgb.insert(rgb.end(), {c.R, c.G, c.B});
	}
	return rgb;
}

class FTextureTest : public ::testing::Test
{
protected:
	FTempDir Dir;

	void SetUp() override
	{
		State.Keep(GamePalette);
		for (int i = 0; i < 256; ++i)
		{
			const FTestPixel c = PaletteColor(i);
			uint8_t *entry = GamePalette.BaseColors + i * 4;
			entry[0] = c.B;
			entry[1] = c.G;
			entry[2] = c.R;
			entry[3] = 255;
		}
		for (int cell = 0; cell < 32768; ++cell)
		{
			const auto channel = [](int five) { return five << 3 | five >> 2; };
			GamePalette.ColorCube[cell] = uint8_t(V_NearestColorIndex(GamePalette.BaseColors, channel(cell >> 10),
				channel(cell >> 5 & 31), channel(cell & 31), 0, 256));
		}
		GamePalette.Substitute255 = SubstituteIndex;
		Wads.Clear();
	}

	void TearDown() override
	{
		R_ShutdownTextureManager();
		Wads.Clear();
	}

	// Builds the collection from the files and returns what loading printed.
	static std::string Load(const std::vector<std::string> &paths)
	{
		FOutputCapture capture(1);
		FWadListNode *list = nullptr;
		for (const std::string &path : paths)
			W_AppendFileList(&list, path.c_str());
		W_InitMultipleFiles(&list);
		return capture.Finish();
	}

	// Row by row, the index of each pixel or -1 where no span covers it.
	static std::vector<int> Indexes(FTexture *texture)
	{
		std::vector<int> out(size_t(texture->Width) * texture->Height, -1);
		for (int x = 0; x < texture->Width; ++x)
		{
			const FTextureSpan *span;
			const uint8_t *column = texture->ColumnData(unsigned(x), &span);
			for (; span->Length != 0; ++span)
				for (int y = span->TopOffset; y < span->TopOffset + span->Length; ++y)
					out[size_t(y) * texture->Width + size_t(x)] = column[y];
		}
		return out;
	}

private:
	// Put back after TearDown, when the fixture goes.
	FScopedState State;
};

// Shared set-up of the video tests: the test palette loaded as the game
// palette, and a lump directory made of a few lumps in a temporary WAD.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/w_wad.h"
#include "tests/support/capture.h"
#include "tests/support/palettewriter.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"
#include "video/v_palette.h"

inline void LoadTestPalette()
{
	const std::string lump = BuildPlaypalLump({BuildCubeGreyPalette()});
	V_SetGamePalette(reinterpret_cast<const uint8_t *>(lump.data()));
}

// Loads one WAD of the given lumps as the whole lump directory; the
// directory is emptied again when the object goes.
class FTestLumps
{
public:
	FTestLumps(std::initializer_list<std::pair<std::string, std::string>> lumps)
		: FTestLumps(std::vector<std::pair<std::string, std::string>>(lumps))
	{
	}
	explicit FTestLumps(const std::vector<std::pair<std::string, std::string>> &lumps)
	{
		FWadWriter wad;
		for (const auto &[name, data] : lumps)
			wad.Lump(name, data);
		const std::string path = Dir.Write("test.wad", wad.Build());
		FOutputCapture quiet(1);
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, path.c_str());
		W_InitMultipleFiles(&list);
	}
	~FTestLumps() { Wads.Clear(); }
	FTestLumps(const FTestLumps &) = delete;
	FTestLumps &operator=(const FTestLumps &) = delete;

private:
	FTempDir Dir;
};

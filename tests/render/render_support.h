// Shared set-up of the renderer's tests: the test palette as the game
// palette, and a lump directory made from one WAD in a temporary directory;
// textures and lumps are dropped again after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/w_wad.h"
#include "tests/support/capture.h"
#include "tests/support/palettewriter.h"
#include "tests/support/tempdir.h"
#include "video/v_palette.h"
#include "video/v_texture.h"

class FRenderTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const std::string lump = BuildPlaypalLump({BuildCubeGreyPalette()});
		V_SetGamePalette(reinterpret_cast<const uint8_t *>(lump.data()));
	}
	void TearDown() override
	{
		R_ShutdownTextureManager();
		Wads.Clear();
	}

	// Loads the WAD's bytes as the whole lump directory.
	void LoadWad(const std::string &bytes)
	{
		const std::string path = Dir.Write("test.wad", bytes);
		FOutputCapture quiet(1);
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, path.c_str());
		W_InitMultipleFiles(&list);
	}

	FTempDir Dir;
};

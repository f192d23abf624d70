// The savegame picture: the player's view drawn at 216 x 162 into a canvas
// of its own and written as a paletted PNG that the reader takes back.
#include <gtest/gtest.h>

#include <vector>

#include "core/dthinker.h"
#include "core/fcompressedfile.h"
#include "core/files.h"
#include "core/m_png.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_light.h"
#include "tests/support/fileholders.h"
#include "tests/render/view_support.h"

TEST(RenderViewSavePicture, PlayerViewReadsBackAt216By162)
{
	LoadRenderTestPalette();
	R_InitColormaps();
	R_SetViewLight(0, 0);
	const uint8_t wallColor = TestCubeIndex(5, 0, 0);
	FTestLevel level;
	const int sector = level.AddSector(0, 128, 255, AddSolidTexture(TestCubeIndex(0, 5, 0)),
		AddSolidTexture(TestCubeIndex(0, 0, 5)));
	AddSquareRoom(level, sector, 256, AddSolidTexture(wallColor));
	level.Publish();

	// A thinker like every actor: the clean-up at the end deletes it.
	AActor *camera = new AActor;
	camera->X = camera->Y = 0;
	camera->Z = 41 * FRACUNIT;
	camera->Angle = 0;
	camera->Pitch = 0;
	camera->height = 0;
	camera->playerrecord = nullptr;
	G_Players[0].viewTarget = camera;

	DFrameBuffer screen(32, 20);
	FFilePtr file(tmpfile());
	ASSERT_NE(file, nullptr);
	screen.WriteSavePicture(0, file.get(), 216, 162);
	G_Players[0].viewTarget = nullptr;
	ASSERT_TRUE(M_FinishPNG(file.get()));
	rewind(file.get());

	FPngPtr png(M_PngOpenAndList(file.get()));
	ASSERT_NE(png, nullptr);
	ASSERT_EQ(M_PngSeekChunk(png.get(), MakeChunkId('I', 'H', 'D', 'R')), 13u);
	uint8_t header[13];
	ASSERT_EQ(png->File->Read(header, 13), 13);
	EXPECT_EQ(header[0] << 24 | header[1] << 16 | header[2] << 8 | header[3], 216);
	EXPECT_EQ(header[4] << 24 | header[5] << 16 | header[6] << 8 | header[7], 162);
	const uint32_t idat = M_PngSeekChunk(png.get(), MakeChunkId('I', 'D', 'A', 'T'));
	ASSERT_GT(idat, 0u);
	std::vector<uint8_t> pixels(216 * 162, 0);
	ASSERT_TRUE(M_PngInflateImage(png->File, pixels.data(), 216, 162, 216, 8, 3, 0, idat));
	png.reset();
	// The middle of the picture is the wall ahead.
	EXPECT_EQ(pixels[81 * 216 + 108], wallColor);
	V_ClearTextureRegistry();
	DThinker::ClearAllThinkers();
}

// The first game's animations as the build's package gives them: runs of
// flats and wall textures step every 8 tics, a run whose first or last
// picture the data lacks is left out without a word, the switch blocks pass
// quietly, a game data's own animation lumps win, and MAP01 of the generated
// data shows its animated floor changing and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/objectclass.h"
#include "core/w_wad.h"
#include "maps/p_setup.h"
#include "render/r_anim.h"
#include "render/r_light.h"
#include "render/r_tables.h"
#include "render/r_view.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/palettewriter.h"
#include "tests/support/picturewriter.h"
#include "tests/support/tempdir.h"
#include "tests/support/texturewriter.h"
#include "tests/support/wadwriter.h"
#include "video/v_palette.h"
#include "video/v_texture.h"
#include "video/v_video.h"

namespace
{
class PackageAnimations : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const std::string lump = BuildPlaypalLump({BuildCubeGreyPalette()});
		V_SetGamePalette(reinterpret_cast<const uint8_t *>(lump.data()));
	}

	void TearDown() override
	{
		P_ReleaseLevelData();
		R_ClearAnimations();
		R_ShutdownTextureManager();
		Wads.Clear();
	}

	// The package and the files after it as the lump directory, its pictures
	// in the registry and the animations read; returns what the reader printed.
	std::string Load(const std::vector<std::string> &files)
	{
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, QUORL_PACKAGE_PATH);
		for (const std::string &file : files)
			W_AppendFileList(&list, file.c_str());
		{
			FOutputCapture quiet(1);
			W_InitMultipleFiles(&list);
		}
		R_InitTextureManager();
		FOutputCapture capture(1);
		P_InitAnimDefs();
		return capture.Finish();
	}

	int Flat(const char *name) { return R_LookupTexture(name, USE_Flat); }
	int Wall(const char *name) { return R_LookupTexture(name, USE_Wall); }
	int Shown(int texture) { return TextureRegistry.Translation[unsigned(texture)]; }

	FTempDir Dir;
};

// Flats of the names, in order, between the flat markers.
void AddFlats(FWadWriter &wad, const std::vector<const char *> &names)
{
	wad.Lump("F_START");
	for (const char *name : names)
		wad.Flat(name);
	wad.Lump("F_END");
}

// Wall textures of the names, each drawn from a patch of its own.
void AddWalls(FWadWriter &wad, const std::vector<std::string> &names)
{
	std::vector<FWallDef> walls;
	for (size_t i = 0; i < names.size(); ++i)
		walls.push_back({names[i], 8, 8, {{0, 0, int(i)}}});
	wad.Lump("PNAMES", BuildPnamesLump(names));
	wad.Lump("TEXTURE1", BuildTextureLump(walls));
	for (size_t i = 0; i < names.size(); ++i)
		wad.Lump(names[i], BuildPictureLump(FPictureImage(8, 8, int16_t(1 + i))));
}
}  // namespace

TEST_F(PackageAnimations, RunsStepEveryEightTicsAndRunsWithoutTheirEndsAreLeftOut)
{
	FWadWriter wad;
	// Every frame of the nukage and of the blood; the lava without its first
	// frame and the water without its last, as an earlier edition might lack.
	AddFlats(wad, {"NUKAGE1", "NUKAGE2", "NUKAGE3", "LAVA2", "LAVA3", "LAVA4", "FWATER1", "FWATER2", "FWATER3",
		"BLOOD1", "BLOOD2", "BLOOD3"});
	AddWalls(wad, {"BFALL1", "BFALL2", "BFALL3", "BFALL4", "SW1BRCOM", "SW2BRCOM"});
	const std::string printed = Load({Dir.Write("data.wad", wad.Build())});
	EXPECT_EQ(printed, "");
	EXPECT_EQ(R_AnimationCount(), 3);

	struct FCase
	{
		int Time;
		const char *Nukage1, *Blood3;
		int Bfall1;  // frame number
	};
	const FCase cases[] = {
		{0, "NUKAGE1", "BLOOD3", 1},
		{7, "NUKAGE1", "BLOOD3", 1},
		{8, "NUKAGE2", "BLOOD1", 2},
		{16, "NUKAGE3", "BLOOD2", 3},
		{24, "NUKAGE1", "BLOOD3", 4},
		{32, "NUKAGE2", "BLOOD1", 1},
	};
	const std::string bfall[] = {"", "BFALL1", "BFALL2", "BFALL3", "BFALL4"};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Time);
		R_UpdateAnimations(c.Time);
		EXPECT_EQ(Shown(Flat("NUKAGE1")), Flat(c.Nukage1));
		EXPECT_EQ(Shown(Flat("BLOOD3")), Flat(c.Blood3));
		EXPECT_EQ(Shown(Wall("BFALL1")), Wall(bfall[c.Bfall1].c_str()));
		for (const char *still : {"LAVA2", "LAVA4", "FWATER1", "FWATER3"})
			EXPECT_EQ(Shown(Flat(still)), Flat(still)) << still;
		EXPECT_EQ(Shown(Wall("SW1BRCOM")), Wall("SW1BRCOM"));
	}
}

TEST_F(PackageAnimations, TheGameDatasOwnListsWin)
{
	// An ANIMATED record: type 0 (flat), last and first name, tics.
	std::string animated(23, '\0');
	animated.replace(1, 6, "BLOOD3");
	animated.replace(10, 6, "BLOOD1");
	animated[19] = 2;
	animated += char(255);

	FWadWriter wad;
	AddFlats(wad, {"NUKAGE1", "NUKAGE2", "NUKAGE3", "BLOOD1", "BLOOD2", "BLOOD3", "OWN1", "OWN2"});
	wad.Lump("ANIMATED", animated);
	wad.Lump("ANIMDEFS", "flat NUKAGE1 range NUKAGE3 tics 3\nflat OWN1 range OWN2 tics 5\n");
	EXPECT_EQ(Load({Dir.Write("data.wad", wad.Build())}), "");

	struct FCase
	{
		int Time;
		const char *Nukage1, *Blood1, *Own1;
	};
	const FCase cases[] = {
		{0, "NUKAGE1", "BLOOD1", "OWN1"},
		{2, "NUKAGE1", "BLOOD2", "OWN1"},
		{3, "NUKAGE2", "BLOOD2", "OWN1"},
		{5, "NUKAGE2", "BLOOD3", "OWN2"},
		{6, "NUKAGE3", "BLOOD1", "OWN2"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Time);
		R_UpdateAnimations(c.Time);
		EXPECT_EQ(Shown(Flat("NUKAGE1")), Flat(c.Nukage1));
		EXPECT_EQ(Shown(Flat("BLOOD1")), Flat(c.Blood1));
		EXPECT_EQ(Shown(Flat("OWN1")), Flat(c.Own1));
	}
}

TEST_F(PackageAnimations, TheGeneratedFirstMapShowsItsFloorMoving)
{
	RegisterClassesOnce();
	EXPECT_EQ(Load({QUORL_GAMEDATA_PATH}), "");
	V_InitPaletteData();
	R_InitColormaps();
	{
		FOutputCapture quiet(1);
		P_PrepareLevel("MAP01", 0);
	}

	// From the first player's start, looking north into the niche.
	FViewPoint view;
	view.X = 192 * FRACUNIT;
	view.Y = 192 * FRACUNIT;
	view.Z = 41 * FRACUNIT;
	view.Angle = ANGLE_90;
	constexpr int Width = 320, Height = 200;
	auto draw = [&](int time) {
		R_UpdateAnimations(time);
		DSimpleCanvas canvas(Width, Height);
		canvas.Lock();
		canvas.ClearRect(0, 0, Width, Height, 0, 0);
		R_RenderViewToCanvas(&canvas, 0, 0, Width, Height, view);
		std::vector<uint8_t> pixels;
		for (int y = 0; y < Height; ++y)
			pixels.insert(pixels.end(), canvas.Buffer + ptrdiff_t(y) * canvas.Pitch,
				canvas.Buffer + ptrdiff_t(y) * canvas.Pitch + Width);
		canvas.Unlock();
		return pixels;
	};
	const std::vector<uint8_t> first = draw(0);
	const std::vector<uint8_t> later = draw(16);

	// The niche's floor lies 320 to 384 units ahead and 64 to either side,
	// 41 units below the eye: with the focal length of half the width, rows
	// 17 to 21 below the horizon and the middle 64 columns.
	const int horizon = Height / 2, middle = Width / 2;
	int changed = 0;
	for (int y = 0; y < Height; ++y)
		for (int x = 0; x < Width; ++x)
		{
			if (first[size_t(y) * Width + x] == later[size_t(y) * Width + x])
				continue;
			++changed;
			EXPECT_TRUE(y >= horizon + 16 && y <= horizon + 22 && x >= middle - 34 && x <= middle + 34)
				<< x << ", " << y;
		}
	EXPECT_GT(changed, 100);
	// Three frames of 8 tics: after 24 tics the floor looks as it began.
	EXPECT_EQ(draw(24), first);
}

// Pictures that must not change: a fixed set of views of the generated data's
// benchmark map (MAP31), each drawn at 320x240 and reduced to a checksum that
// was recorded from the renderer once and is checked in below. A change meant
// to make the renderer faster without changing what it draws keeps every
// checksum; one that changes a picture on purpose shows which views it moved
// and prints their new rows, to be looked at before they are taken.
//
// The map is a grid of 192-unit cells (38 columns, 32 rows, cell 0,0 in the
// south-west corner at -3648,-3072). Every third cell holds a 64-unit pillar
// in its middle: a full-height column, or a platform whose faces carry a
// masked middle texture. Plain cells are the map's largest sectors, platform
// tops its smallest; blocks of cells are open to the sky, and the others
// vary their light from 96 to 240.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "core/w_wad.h"
#include "game/d_gamedata.h"
#include "game/d_gameprofile.h"
#include "game/g_level.h"
#include "maps/p_setup.h"
#include "render/r_light.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "render/r_translate.h"
#include "render/r_view.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"
#include "video/v_palette.h"
#include "video/v_texture.h"
#include "video/v_video.h"

namespace
{
constexpr int Width = 320, Height = 240;
constexpr int CellSize = 192;
constexpr int MapLeft = -3648, MapBottom = -3072;
// The eye stands this high over the floor, and needs this much room.
constexpr int EyeHeight = 41;
constexpr int EyeRoom = EyeHeight + 8;

struct FSurveyView
{
	const char *What;
	int Column, Row;  // the cell
	int X, Y;         // map units from the cell's south-west corner
	int Angle;        // degrees anticlockwise from east
	int Pitch;        // degrees, positive looks down
	uint64_t Checksum;
};

// clang-format off
const FSurveyView SurveyViews[] = {
	// What                         Column Row   X    Y  Angle Pitch  Checksum
	{"plain cell, light 96",            18, 16,  96,  96,    0,   0, 0xC6C401231E6D37E7ull},
	{"plain cell, light 96",            18, 16,  96,  96,   90,   0, 0xAC2967508027157Full},
	{"plain cell, light 96",            18, 16,  96,  96,  180,   0, 0xD907681C6F5DE0E0ull},
	{"plain cell, light 96",            18, 16,  96,  96,  270,   0, 0x2EE3B6C4DBADB751ull},
	{"platform top, light 192",         17, 16,  96,  96,    0,   0, 0xE41A51161DB8181Dull},
	{"platform top, light 192",         17, 16,  96,  96,   90,   0, 0xC3049A6183C9294Dull},
	{"platform top, light 192",         17, 16,  96,  96,  180,  20, 0xBDD321D70E692EBAull},
	{"platform top, light 192",         17, 16,  96,  96,  270, -20, 0xE8D297FBC0FC627Full},
	{"masked middle, face on",          17, 16,  24,  96,    0,   0, 0x30DB54567500600Dull},
	{"masked middle, from the north",   17, 16,  96, 176,  270,  10, 0xABA3E27B923F11E1ull},
	{"masked middle, corner on",        17, 16,  20,  20,   45,   0, 0x72CAF73AA6E7B1D3ull},
	{"masked middle, from a sky cell",  16, 16,  96,  40,    0,   0, 0x7520C6EB611C34F5ull},
	{"sky, looking up",                 13, 16,  96,  96,    0, -30, 0x5BD488354CDD4233ull},
	{"sky over cells of two heights",   12, 16,  96,  40,   90, -10, 0x4FBD4F7690C192CAull},
	{"sky block from outside",          19, 16,  40,  96,  180, -10, 0x3B28189E8208C68Eull},
	{"light 112",                       10, 13,  40,  40,   30,  10, 0x0797BBA44B9E2AD6ull},
	{"light 144",                       12, 13,  96,  96,  120,  15, 0x50A7EBF9B2A99CA1ull},
	{"light 208",                       13, 12,  96,  96,  210,  15, 0x91EFE331BF286179ull},
	{"light 240",                       25, 12,  96,  96,  300,  15, 0xE194E1D64F38CA41ull},
	{"floor, looking down",             20, 17,  96,  96,   60,  45, 0x0657033320138630ull},
	{"ceiling, looking up",             20, 17,  96,  96,  240, -45, 0xB323D94429B2C5A4ull},
	{"stairs, looking east",            10, 12,  20, 160,    0,   0, 0x6C2A038DC3F434D2ull},
	{"stairs, looking west",            25, 12, 170, 160,  180,   5, 0x05B3B41A495219D9ull},
	{"across the map",                   0,  0,  32,  32,   37,   0, 0xBC0CF7CB8C0C0C39ull},
	{"across the map, back",            37, 31, 160, 160,  217,   0, 0x267B437D9E9FD4A6ull},
	{"grid",                             3,  2,  40,  40,    0,   0, 0x7A4FB3FE36372154ull},
	{"grid",                            13,  2,  40,  40,   97,   0, 0x64DD9D92EEC39CC4ull},
	{"grid",                            23,  2,  40,  40,  194,   0, 0xA96FD8916F59D3FCull},
	{"grid",                            33,  2,  40,  40,  291,   0, 0x95ECA321FA563238ull},
	{"grid",                             3, 10,  40,  40,   28,   0, 0x0715BDAD210F406Dull},
	{"grid",                            13, 10,  40,  40,  125,   0, 0x043EC241A56D57B1ull},
	{"grid",                            23, 10,  40,  40,  222,   0, 0x0D1FF9DF7353AAADull},
	{"grid",                            33, 10,  40,  40,  319,   0, 0xA4ED13F5E194F4B3ull},
	{"grid",                             3, 18,  40,  40,   56,   0, 0xA7581AEC08B7DA3Bull},
	{"grid",                            13, 18,  40,  40,  153,   0, 0xBFF9B90C0F05A9EEull},
	{"grid",                            23, 18,  40,  40,  250,   0, 0x0E746B03DE360015ull},
	{"grid",                            33, 18,  40,  40,  347,   0, 0x5506F88670C0874Eull},
	{"grid",                             3, 26,  40,  40,   84,   0, 0xB0364D1CEFE334F7ull},
	{"grid",                            13, 26,  40,  40,  181,   0, 0x96EE37415B25DFB2ull},
	{"grid",                            23, 26,  40,  40,  278,   0, 0xC9781B19C638E4C6ull},
	{"grid",                            33, 26,  40,  40,   15,   0, 0x65B83513EFFF1A18ull},
};
// clang-format on

angle_t Degrees(int degrees)
{
	return angle_t(uint64_t(uint32_t(((degrees % 360) + 360) % 360)) * 0x100000000ull / 360);
}

// 64-bit FNV-1a over the window's rows.
uint64_t Checksum(const DCanvas &canvas)
{
	uint64_t hash = 0xCBF29CE484222325ull;
	for (int y = 0; y < canvas.Height; ++y)
	{
		const uint8_t *row = canvas.Buffer + ptrdiff_t(y) * canvas.Pitch;
		for (int x = 0; x < canvas.Width; ++x)
			hash = (hash ^ row[x]) * 0x100000001B3ull;
	}
	return hash;
}

// The view's row of the table with the checksum it has now.
std::string RowWith(const FSurveyView &view, uint64_t checksum)
{
	char row[160];
	snprintf(row, sizeof(row), "{\"%s\", %d, %d, %d, %d, %d, %d, 0x%016" PRIX64 "ull},", view.What, view.Column,
		view.Row, view.X, view.Y, view.Angle, view.Pitch, checksum);
	return row;
}

class SurveyChecksums : public ::testing::Test
{
protected:
	void SetUp() override
	{
		State.Keep(GameProfile).Keep(MapDefinitionSet).Keep(GameMode).Keep(LevelSkyFlat).Keep(LevelSky1Texture);
		RegisterClassesOnce();
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, QUORL_PACKAGE_PATH);
		W_AppendFileList(&list, QUORL_GAMEDATA_PATH);
		FOutputCapture quiet(1);
		W_InitMultipleFiles(&list);
		D_ApplyDataSet(D_ClassifyDataFile(QUORL_GAMEDATA_PATH));
		V_InitPaletteData();
		R_InitTextureManager();
		R_InitColormaps();
		R_InitTranslationTables();
		P_PrepareLevel("MAP31", 0);
		LevelSkyFlat = R_LookupTexture("F_SKY1", USE_Flat);
		LevelSky1Texture = R_LookupTexture("SKY1", USE_Wall, LOOKUP_AnyUseType);
		R_PrepareSky();
	}

	void TearDown() override
	{
		P_ReleaseLevelData();
		R_Shutdown();
		Wads.Clear();
		LevelSky1Texture = 0;
		R_PrepareSky();
	}

	FScopedState State;
};
}  // namespace

TEST_F(SurveyChecksums, EveryViewDrawsTheRecordedPicture)
{
	DSimpleCanvas canvas(Width, Height);
	canvas.Lock();
	for (const FSurveyView &survey : SurveyViews)
	{
		FViewPoint view;
		view.X = (MapLeft + survey.Column * CellSize + survey.X) * FRACUNIT;
		view.Y = (MapBottom + survey.Row * CellSize + survey.Y) * FRACUNIT;
		view.Angle = Degrees(survey.Angle);
		view.Pitch = int32_t(int64_t(ANGLE_90) * survey.Pitch / 90);
		const FSubsector *where = R_SubsectorAtPoint(view.X, view.Y);
		ASSERT_TRUE(where != nullptr && where->Sector != nullptr) << survey.What;
		const FSector &sector = *where->Sector;
		// A view without room for the eye would show the inside of a wall.
		ASSERT_GE(sector.CeilingTexZ - sector.FloorTexZ, EyeRoom * FRACUNIT) << RowWith(survey, 0);
		view.Z = sector.FloorTexZ + EyeHeight * FRACUNIT;
		canvas.ClearRect(0, 0, Width, Height, 0, 0);
		R_RenderViewToCanvas(&canvas, 0, 0, Width, Height, view);
		const uint64_t checksum = Checksum(canvas);
		EXPECT_EQ(checksum, survey.Checksum) << "now " << RowWith(survey, checksum);
	}
	canvas.Unlock();
}

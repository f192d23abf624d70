// The texture registry and its start-up: walls composed from PNAMES and
// TEXTURE1/TEXTURE2 (both record layouts), flats, overrides, hi-res
// replacements, the look-up flags, ids outside the registry, graphics made
// on demand by namespace, and texture references through an archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/farchive.h"
#include "core/fcompressedfile.h"
#include "tests/support/picturewriter.h"
#include "tests/support/pngwriter.h"
#include "tests/support/wadwriter.h"
#include "tests/support/zipwriter.h"
#include "tests/video/texture_support.h"

namespace
{
constexpr int T = -1;

std::string SolidPatch(int width, int height, int index)
{
	return BuildPictureLump(FPictureImage(width, height, int16_t(index)));
}

std::string SolidPng(int width, int height)
{
	FPngTestImage image;
	image.Width = width;
	image.Height = height;
	image.ColorType = 2;
	for (int i = 0; i < width * height; ++i)
		image.Samples.insert(image.Samples.end(), {255, 0, 0});
	return PngFile(image);
}

class TextureManager : public FTextureTest
{
protected:
	// Walls WALLA (two patches over each other), SHARED, OVR and the broken
	// WALLB in TEXTURE1; WALLC in a compact TEXTURE2; flats SHARED, FLATONLY
	// HIFLAT and a lump of no flat size; the override OVR; a hi-res WALLA and
	// a HIRESTEX with good and bad lines.
	std::string LoadStandardData()
	{
		FWadWriter wad;
		wad.Lump("PNAMES", BuildPnamesLump({"P1", "P2", "PMISSING"}));
		wad.Lump("TEXTURE1", BuildTextureLump({
			{"WALLA", 4, 4, {{0, 0, 0}, {1, 1, 1}}},
			{"WALLB", 4, 4, {{0, 0, 0}, {0, 0, 9}}},
			{"SHARED", 8, 8, {{0, 0, 0}}},
			{"OVR", 8, 8, {{0, 0, 1}, {0, 0, 2}}},
		}));
		wad.Lump("TEXTURE2", BuildTextureLump({{"WALLC", 3, 3, {{1, -1, 0}}}}, true));
		wad.Lump("P1", SolidPatch(2, 2, RedIndex));
		wad.Lump("P2", SolidPatch(2, 2, BlueIndex));
		wad.Lump("HIPIC", SolidPng(8, 8));
		wad.Lump("HIRESTEX", "// replacements\nHIFLAT HIPIC 32 16\n\nJUNK\nNOSUCH HIPIC\nSHARED NOPIC\n");
		wad.Lump("F_START");
		std::vector<uint8_t> flat(4096, 3);
		flat[1] = 9;  // x 1, y 0
		wad.Lump("SHARED", BuildFlatLump(flat));
		wad.Lump("FLATONLY", std::string(16384, char(5)));
		wad.Lump("ODDFLAT", std::string(1000, char(5)));
		wad.Flat("HIFLAT");
		wad.Lump("F_END");
		wad.Lump("TX_START");
		wad.Lump("OVR", SolidPatch(4, 4, PurpleIndex));
		wad.Lump("TX_END");
		wad.Lump("HI_START");
		wad.Lump("WALLA", SolidPng(8, 8));
		wad.Lump("HI_END");
		Load({Dir.Write("textures.wad", wad.Build())});
		FOutputCapture capture(1);
		R_InitTextureManager();
		return capture.Finish();
	}
};
}  // namespace

TEST_F(TextureManager, WallsAreComposedFromPatchesInBothRecordLayouts)
{
	// Without the hi-res namespace, so the composed walls stay as they are.
	FWadWriter wad;
	wad.Lump("PNAMES", BuildPnamesLump({"P1", "P2"}));
	wad.Lump("TEXTURE1", BuildTextureLump({{"WALLA", 4, 4, {{0, 0, 0}, {1, 1, 1}}}}));
	wad.Lump("TEXTURE2", BuildTextureLump({{"WALLC", 3, 3, {{1, -1, 0}}}, {"WALLD", 2, 1, {{-1, 0, 1}}}}, true));
	wad.Lump("P1", SolidPatch(2, 2, RedIndex));
	wad.Lump("P2", SolidPatch(2, 2, BlueIndex));
	Load({Dir.Write("walls.wad", wad.Build())});
	R_InitTextureManager();

	const int R = RedIndex, B = BlueIndex;
	FTexture *wallA = R_FindTexture("WALLA", USE_Wall);
	ASSERT_NE(wallA, nullptr);
	EXPECT_EQ(Indexes(wallA), (std::vector<int>{R, R, T, T, R, B, B, T, T, B, B, T, T, T, T, T}));
	FTexture *wallC = R_FindTexture("WALLC", USE_Wall);
	ASSERT_NE(wallC, nullptr);
	EXPECT_EQ(Indexes(wallC), (std::vector<int>{T, R, R, T, T, T, T, T, T}));
	FTexture *wallD = R_FindTexture("WALLD", USE_Wall);
	ASSERT_NE(wallD, nullptr);
	EXPECT_EQ(Indexes(wallD), (std::vector<int>{B, T}));

	// Copying into a block clips and remaps.
	uint8_t remap[256];
	for (int i = 0; i < 256; ++i)
		remap[i] = uint8_t(i + 1);
	std::vector<uint8_t> block(3 * 3, 0);
	wallA->CopyToBlock(block.data(), 3, 3, -1, 1, remap);
	// Column-major: block column 0 is wall column 1.
	EXPECT_EQ(block, (std::vector<uint8_t>{0, R + 1, B + 1, 0, 0, B + 1, 0, 0, 0}));
}

// A PNAMES name is found outside the patch markers too, as the games' own
// data needs (it names sprite frames as wall patches); only a name that no
// lump has is reported.
TEST_F(TextureManager, PatchNamesFindLumpsOutsideThePatchMarkers)
{
	FWadWriter wad;
	wad.Lump("PNAMES", BuildPnamesLump({"P1", "SPRTA0", "NOWHERE"}));
	wad.Lump("TEXTURE1", BuildTextureLump({
		{"MIXED", 4, 2, {{0, 0, 0}, {2, 0, 1}}},
		{"HALFGONE", 4, 2, {{0, 0, 0}, {2, 0, 2}}},
	}));
	wad.Lump("P1", SolidPatch(2, 2, RedIndex));
	wad.Lump("S_START");
	wad.Lump("SPRTA0", SolidPatch(2, 2, BlueIndex));
	wad.Lump("S_END");
	Load({Dir.Write("sprites.wad", wad.Build())});
	FOutputCapture capture(1);
	R_InitTextureManager();
	const std::string printed = capture.Finish();

	const int R = RedIndex, B = BlueIndex;
	FTexture *mixed = R_FindTexture("MIXED", USE_Wall);
	ASSERT_NE(mixed, nullptr);
	EXPECT_EQ(Indexes(mixed), (std::vector<int>{R, R, B, B, R, R, B, B}));
	EXPECT_EQ(printed.find("texture MIXED"), std::string::npos) << printed;
	// The sprite is still a sprite frame as well.
	EXPECT_GE(W_FindLumpNum("SPRTA0", NSP_SPRITES), 0);

	FTexture *halfGone = R_FindTexture("HALFGONE", USE_Wall);
	ASSERT_NE(halfGone, nullptr);
	EXPECT_EQ(Indexes(halfGone), (std::vector<int>{R, R, T, T, R, R, T, T}));
	EXPECT_NE(printed.find("TEXTURE1: texture HALFGONE: patch 2 has no lump"), std::string::npos) << printed;
}

TEST_F(TextureManager, StartUpRegistersEverySourceAndReportsBadData)
{
	const std::string printed = LoadStandardData();

	// The broken wall names its lump and the bad index and is left out.
	EXPECT_NE(printed.find("TEXTURE1: texture WALLB uses patch 9, but PNAMES has 3"), std::string::npos) << printed;
	EXPECT_EQ(R_LookupTexture("WALLB", USE_Wall), -1);
	// Each bad HIRESTEX line is a script error of its own line.
	for (const char *line : {"line 4:", "line 5:", "line 6:"})
		EXPECT_NE(printed.find(std::string("Script error, \"HIRESTEX\" ") + line), std::string::npos) << line;
	EXPECT_EQ(printed.find("line 2:"), std::string::npos) << printed;

	FTexture *flat = R_FindTexture("SHARED", USE_Flat);
	ASSERT_NE(flat, nullptr);
	EXPECT_EQ(flat->Width, 64);
	EXPECT_EQ(Indexes(flat)[1], 9);
	EXPECT_EQ(Indexes(flat)[64], 3);
	ASSERT_NE(R_FindTexture("FLATONLY", USE_Flat), nullptr);
	EXPECT_EQ(R_FindTexture("FLATONLY", USE_Flat)->Width, 128);
	EXPECT_EQ(R_LookupTexture("ODDFLAT", USE_Flat), -1);

	// Hi-res pictures keep the drawn size of what they replace (or the one
	// HIRESTEX gives) through their scales, under the same id.
	FTexture *wallA = R_FindTexture("WALLA", USE_Wall);
	ASSERT_NE(wallA, nullptr);
	EXPECT_EQ(wallA->Width, 8);
	EXPECT_EQ(wallA->ScaleX, 2 * FRACUNIT);
	EXPECT_EQ(wallA->ScaleY, 2 * FRACUNIT);
	EXPECT_TRUE(wallA->TrueColorMode());
	FTexture *hiFlat = R_FindTexture("HIFLAT", USE_Flat);
	ASSERT_NE(hiFlat, nullptr);
	EXPECT_EQ(hiFlat->Width, 8);
	EXPECT_EQ(hiFlat->ScaleX, FRACUNIT / 4);
	EXPECT_EQ(hiFlat->ScaleY, FRACUNIT / 2);
	EXPECT_EQ(R_FindTexture("SHARED", USE_Wall)->ScaleX, FRACUNIT);
}

// The counts at the head of PNAMES and TEXTURE1 are cut to what the lump
// holds (a negative one to none), with one warning that gives what would fit;
// a lump too short for its count is skipped.
TEST_F(TextureManager, DirectoryCountsAreCutToTheLump)
{
	const auto withCount = [](std::string lump, int32_t count) {
		for (int i = 0; i < 4; ++i)
			lump[size_t(i)] = char(uint32_t(count) >> (8 * i));
		return lump;
	};
	const std::string names = BuildPnamesLump({"P1", "P2"});
	const std::string walls = BuildTextureLump({{"WALLA", 2, 2, {{0, 0, 1}}}});
	const long long offsetsFit = (long long)(walls.size() - 4) / 4;
	const struct
	{
		std::string Pnames;
		std::string Texture1;
		std::string Warning;
		bool WallMade;
	} cases[] = {
		{names, walls, "", true},
		{withCount(names, 5), walls, "PNAMES: 5 names do not fit the lump; 2 read", true},
		{withCount(names, -1), walls, "PNAMES: -1 names do not fit the lump; 2 read", false},
		{"ab", walls, "PNAMES: the lump is too short for its count", false},
		{names, "xyz", "TEXTURE1: the lump is too short for its count", false},
		{names, withCount(walls, -3), "TEXTURE1: -3 offsets do not fit the lump; " + std::to_string(offsetsFit) + " read",
			false},
		{names, withCount(walls, 1 << 30),
			"TEXTURE1: 1073741824 offsets do not fit the lump; " + std::to_string(offsetsFit) + " read", true},
	};
	for (const auto &c : cases)
	{
		FWadWriter wad;
		wad.Lump("PNAMES", c.Pnames);
		wad.Lump("TEXTURE1", c.Texture1);
		wad.Lump("P1", SolidPatch(2, 2, RedIndex));
		wad.Lump("P2", SolidPatch(2, 2, BlueIndex));
		Load({Dir.Write("counts.wad", wad.Build())});
		FOutputCapture capture(1);
		R_InitTextureManager();
		const std::string printed = capture.Finish();
		if (c.Warning.empty())
			EXPECT_EQ(printed.find("do not fit"), std::string::npos) << printed;
		else
			EXPECT_NE(printed.find(c.Warning + "\n"), std::string::npos) << c.Warning << "\n" << printed;
		EXPECT_EQ(R_LookupTexture("WALLA", USE_Wall) >= 0, c.WallMade) << c.Warning << "\n" << printed;
		R_ShutdownTextureManager();
	}
}

TEST_F(TextureManager, LookupFlagsChooseAmongUseTypes)
{
	LoadStandardData();
	const struct
	{
		const char *Name;
		ETextureUse UseType;
		ETextureLookup Flags;
		int Found;  // the use type found, or -1 for none
	} cases[] = {
		{"WALLA", USE_Wall, LOOKUP_Exact, USE_Wall},
		{"walla", USE_Wall, LOOKUP_Exact, USE_Wall},
		{"WALLA", USE_Flat, LOOKUP_Exact, -1},
		{"WALLA", USE_Flat, LOOKUP_AnyUseType, USE_Wall},
		{"SHARED", USE_Flat, LOOKUP_Exact, USE_Flat},
		{"SHARED", USE_Wall, LOOKUP_Exact, USE_Wall},
		{"SHARED", USE_Any, LOOKUP_Exact, USE_Flat},
		{"OVR", USE_Wall, LOOKUP_Exact, USE_Wall},
		{"OVR", USE_Wall, LOOKUP_Overrides, USE_Override},
		{"OVR", USE_Flat, LOOKUP_Exact, -1},
		{"OVR", USE_Flat, LOOKUP_AnyUseType, USE_Wall},
		{"OVR", USE_Flat, LOOKUP_Overrides, USE_Override},
		{"OVR", USE_Flat, LOOKUP_AnyUseType | LOOKUP_Overrides, USE_Override},
		{"FLATONLY", USE_Wall, LOOKUP_Overrides, -1},
		{"NOSUCH", USE_Wall, LOOKUP_AnyUseType | LOOKUP_Overrides, -1},
		{"", USE_Wall, LOOKUP_AnyUseType | LOOKUP_Overrides, -1},
	};
	for (const auto &c : cases)
	{
		const int id = R_LookupTexture(c.Name, c.UseType, c.Flags);
		const FTexture *texture = R_GetTexture(id);
		EXPECT_EQ(texture != nullptr ? int(texture->UseType) : -1, c.Found)
			<< c.Name << " use " << int(c.UseType) << " flags " << int(c.Flags);
		EXPECT_EQ(id < 0, c.Found < 0) << c.Name;
	}
}

TEST_F(TextureManager, SpecialNamesAndIdsOutsideTheRegistry)
{
	LoadStandardData();
	const int count = TextureRegistry.Count();
	EXPECT_EQ(R_LookupTexture("-", USE_Wall), 0);
	ASSERT_NE(R_GetTexture(0), nullptr);
	EXPECT_EQ(R_GetTexture(0)->UseType, USE_Null);
	FTexture *checker = R_GetTexture(1);
	ASSERT_NE(checker, nullptr);
	EXPECT_EQ(checker->Name[0], '\0');
	EXPECT_EQ(checker->Width, 64);
	EXPECT_EQ(checker->Height, 64);
	for (int id : {-1, -100, count, count + 5})
	{
		EXPECT_EQ(R_GetTexture(id), nullptr) << id;
		EXPECT_EQ(TextureRegistry.Translated(id), nullptr) << id;
	}

	for (const char *name : {static_cast<const char *>(nullptr), "", "-"})
		EXPECT_EQ(R_LookupTextureWarn(name, USE_Wall), 0);
	FOutputCapture capture(1);
	EXPECT_EQ(R_LookupTextureWarn("NOSUCH", USE_Wall), 1);
	EXPECT_NE(capture.Finish().find("Unknown texture"), std::string::npos);

	// The animation translation draws one id as another.
	const int wallA = R_LookupTexture("WALLA", USE_Wall);
	const int wallC = R_LookupTexture("WALLC", USE_Wall);
	EXPECT_EQ(TextureRegistry.Translated(wallA), R_GetTexture(wallA));
	TextureRegistry.Translation[unsigned(wallA)] = wallC;
	EXPECT_EQ(TextureRegistry.Translated(wallA), R_GetTexture(wallC));
	TextureRegistry.Translation[unsigned(wallA)] = count + 3;
	EXPECT_EQ(TextureRegistry.Translated(wallA), nullptr);

	FImageSet set;
	const char *names[] = {"WALLA", "NOSUCH", nullptr, "OVR"};
	set.Init(names, 4, USE_Wall);
	EXPECT_EQ(set[0], R_GetTexture(wallA));
	EXPECT_EQ(set[1], nullptr);
	EXPECT_EQ(set[2], nullptr);
	EXPECT_EQ(set[3]->UseType, USE_Override);
	EXPECT_EQ(set[4], nullptr);
	EXPECT_EQ(set[-1], nullptr);
	set.Uninit();
	EXPECT_EQ(set[0], nullptr);
}

TEST_F(TextureManager, GraphicsAreMadeOnDemandFromTheirNamespace)
{
	FZipWriter zip;
	zip.Add("graphics/zippic.lmp", SolidPatch(3, 2, BlueIndex));
	zip.Add("sprites/sprta0.lmp", SolidPatch(2, 2, RedIndex));
	FWadWriter wad;
	wad.Lump("WADPIC", SolidPatch(2, 5, RedIndex));
	wad.Lump("NOTAPIC", "plain text");
	Load({Dir.Write("data.wad", wad.Build()), Dir.Write("extra.pk3", zip.Build())});
	R_InitTextureManager();

	EXPECT_EQ(R_AddPatchByName("ZIPPIC", NSP_GLOBAL), -1);
	const int zipPic = R_AddPatchByName("ZIPPIC", NSP_GRAPHICS);
	ASSERT_GE(zipPic, 2);
	EXPECT_EQ(R_AddPatchByName("zippic", NSP_GRAPHICS), zipPic);
	EXPECT_EQ(R_GetTexture(zipPic)->UseType, USE_Graphic);
	EXPECT_EQ(R_GetTexture(zipPic)->Width, 3);
	const int sprite = R_AddPatchByName("SPRTA0", NSP_SPRITES);
	ASSERT_GE(sprite, 2);
	EXPECT_EQ(R_GetTexture(sprite)->UseType, USE_Sprite);

	// Looking a graphic up makes it when it is not there yet; a WAD's global
	// lump is found from both namespaces.
	const int before = TextureRegistry.Count();
	FTexture *made = R_FindTexture("WADPIC", USE_Graphic);
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->Height, 5);
	EXPECT_EQ(TextureRegistry.Count(), before + 1);
	const int wadPic = R_LookupTexture("WADPIC", USE_Graphic);
	EXPECT_EQ(R_AddPatchByName("WADPIC", NSP_GRAPHICS), wadPic);
	EXPECT_EQ(R_AddPatchByName("WADPIC", NSP_GLOBAL), wadPic);

	// A lump that is no picture is reported the first time only.
	for (int pass = 0; pass < 2; ++pass)
	{
		FOutputCapture capture(1);
		EXPECT_EQ(R_LookupTexture("NOTAPIC", USE_Graphic), -1);
		EXPECT_EQ(capture.Finish().find("NOTAPIC") != std::string::npos, pass == 0) << pass;
	}
	EXPECT_EQ(R_AddPatchByName("NOSUCH", NSP_GRAPHICS), -1);
}

TEST_F(TextureManager, TextureReferencesSurviveAnArchive)
{
	LoadStandardData();
	const std::vector<int> ids = {R_LookupTexture("SHARED", USE_Wall), R_LookupTexture("SHARED", USE_Flat),
		R_LookupTexture("OVR", USE_Override), 0, 1};
	FCompressedMemFile file;
	file.Open(nullptr, FFile::EWriting);
	{
		FArchive arc(file);
		for (int id : ids)
			R_SaveTextureRef(arc, id);
		arc.Close();
	}
	ASSERT_TRUE(file.ReopenToRead());
	std::vector<int> back;
	{
		FArchive arc(file);
		for (size_t i = 0; i < ids.size(); ++i)
			back.push_back(R_LoadTextureRef(arc));
	}
	EXPECT_EQ(back, ids);
}

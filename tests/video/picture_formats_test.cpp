// Picture formats: one small picture written in every format reads back as
// the same palette indexes and transparency; screenshots read back; damaged
// lumps give no picture and one warning that names them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/m_screenshot.h"
#include "core/m_png.h"
#include "tests/support/picturewriter.h"
#include "tests/support/pngwriter.h"
#include "tests/support/wadwriter.h"
#include "tests/video/texture_support.h"

namespace
{
// Lies outside 0 to 255, so it cannot be mistaken for a palette index.
constexpr int T = -1;  // transparent
// Four is the width of a DXT block, and Dxt1 depends on it: pixel i of the picture is also pixel i
// of the block.
constexpr int W = 4;
constexpr int H = 3;
// The picture of every format; formats without transparency get red there.
const std::vector<int> Masked = {
	RedIndex,    BlueIndex,   PurpleIndex, T,
	BlueIndex,   PurpleIndex, RedIndex,    BlueIndex,
	PurpleIndex, RedIndex,    BlueIndex,   PurpleIndex,
};

std::vector<int> Opaque()
{
	std::vector<int> out = Masked;
	for (int &index : out)
		if (index == T)
			index = RedIndex;
	return out;
}

FRgbaPicture Rgba(const std::vector<int> &indexes)
{
	FRgbaPicture picture{W, H, {}};
	for (int index : indexes)
		picture.Pixels.push_back(index == T ? FTestPixel{0, 0, 0, 0} : PaletteColor(index));
	return picture;
}

// Transparent pixels become the given byte. IMGZ uses 255 for them; for lists from Opaque() the
// byte is never used.
std::vector<uint8_t> Bytes(const std::vector<int> &indexes, uint8_t transparent)
{
	std::vector<uint8_t> out;
	for (int index : indexes)
		out.push_back(index == T ? transparent : uint8_t(index));
	return out;
}

std::string Patch()
{
	// T goes into the image as -1, which is why the cells are int16_t: a byte could not hold it
	// beside all 256 indexes.
	FPictureImage image(W, H);
	for (int y = 0; y < H; ++y)
		for (int x = 0; x < W; ++x)
			image.At(x, y) = int16_t(Masked[size_t(y) * W + size_t(x)]);
	return BuildPictureLump(image);
}

// Colour type 3 writes palette slots and anything else writes four samples per pixel, as type 6
// needs. ownPalette matters only for type 3.
std::string Png(int colorType, bool ownPalette)
{
	FPngTestImage image;
	image.Width = W;
	image.Height = H;
	image.ColorType = colorType;
	FPngTestOptions options;
	if (colorType == 3)
	{
		// A file palette of its own, in another order than the game's.
		const int order[] = {BlueIndex, PurpleIndex, RedIndex, 0};
		std::string plte;
		for (int index : order)
		{
			const FTestPixel c = PaletteColor(index);
			plte += {char(c.R), char(c.G), char(c.B)};
		}
		if (!ownPalette)
		{
			const std::vector<uint8_t> rgb = PaletteRgb();
			plte.assign(rgb.begin(), rgb.end());
		}
		options.ChunksBefore.push_back(PngChunk("PLTE", plte));
		// The length 4 is needed: the last alpha is a zero byte, where a plain C string would end.
		// It makes slot 3 transparent and leaves 0 to 2 opaque. With the game's palette the chunk
		// is empty, so no entry is transparent.
		options.ChunksBefore.push_back(PngChunk("tRNS", ownPalette ? std::string("\xff\xff\xff\x00", 4) : std::string()));
		for (int index : Masked)
		{
			// The slots must stay in step with the order array above: blue 0, purple 1, red 2, and
			// 3 for transparent.
			const int slot = index == BlueIndex ? 0 : index == PurpleIndex ? 1 : index == RedIndex ? 2 : 3;
			// With the game's palette, transparent pixels are written as red, which is why PNGGAME
			// is listed without alpha and compared with Opaque().
			image.Samples.push_back(uint8_t(ownPalette ? slot : index == T ? RedIndex : index));
		}
		return PngFile(image, options);
	}
	for (const FTestPixel &p : Rgba(Masked).Pixels)
		image.Samples.insert(image.Samples.end(), {p.R, p.G, p.B, p.A});
	return PngFile(image, options);
}

std::string Dxt1()
{
	// Blue below red selects the three-colour form: blue, red, their middle
	// (purple) and transparent.
	int indexes[16] = {};
	// Only 12 of the block's 16 pixels belong to the picture. The fourth row keeps index 0, blue,
	// and lies below the picture's height.
	for (int i = 0; i < W * H; ++i)
		indexes[i] = Masked[size_t(i)] == BlueIndex ? 0 : Masked[size_t(i)] == RedIndex ? 1
			: Masked[size_t(i)] == PurpleIndex ? 2 : 3;
	return BuildDdsHeader(W, H, "DXT1") + Dxt1Block(0x001F, 0xF800, indexes);
}

struct FFormatCase
{
	const char *Lump;
	std::string Data;
	bool HasAlpha;
};

// HasAlpha chooses what a case must read back as: Masked when true, Opaque() when false. In TGA
// the image types are 1 for colour-mapped and 2 for true colour, plus 8 when run-length packed, so
// 9 and 10 are the packed forms.
std::vector<FFormatCase> FormatCases()
{
	const std::vector<uint8_t> rgb = PaletteRgb();
	const FRgbaPicture masked = Rgba(Masked);
	const FRgbaPicture opaque = Rgba(Opaque());
	return {
		{"PATCH", Patch(), true},
		{"IMGZRAW", BuildImgz(W, H, 0, 0, Bytes(Masked, 255)), true},
		{"IMGZZIP", BuildImgz(W, H, 0, 0, Bytes(Masked, 255), true), true},
		{"PNGRGBA", Png(6, false), true},
		{"PNGPAL", Png(3, true), true},
		{"PNGGAME", Png(3, false), false},
		{"JPEG", BuildJpeg(opaque), false},
		{"DDSARGB", BuildDdsArgb(masked), true},
		{"DDSDXT1", Dxt1(), true},
		{"PCX8", BuildPcx(opaque, Bytes(Opaque(), 0), rgb), false},
		{"PCX24", BuildPcx(opaque, {}, {}), false},
		{"TGA32", BuildTga(masked, {2, 32, false, 8}), true},
		{"TGA32RLE", BuildTga(masked, {10, 32, true, 8}), true},
		{"TGA16", BuildTga(masked, {2, 16, false, 1}), true},
		{"TGA24RLE", BuildTga(opaque, {10, 24, false, 0}), false},
		{"TGAMAP", BuildTga(opaque, {1, 8, false, 0}, Bytes(Opaque(), 0), rgb), false},
		{"TGAMAPRL", BuildTga(opaque, {9, 8, true, 0}, Bytes(Opaque(), 0), rgb), false},
	};
}

class PictureFormats : public FTextureTest
{
protected:
	// One WAD of the lumps; returns what loading printed.
	std::string LoadLumps(const std::vector<std::pair<std::string, std::string>> &lumps)
	{
		FWadWriter wad;
		for (const auto &[name, data] : lumps)
			wad.Lump(name, data);
		return Load({Dir.Write("pictures.wad", wad.Build())});
	}
};
}  // namespace

TEST_F(PictureFormats, OnePictureInEveryFormatGivesTheSameIndexesAndTransparency)
{
	const std::vector<FFormatCase> cases = FormatCases();
	std::vector<std::pair<std::string, std::string>> lumps;
	for (const FFormatCase &c : cases)
		lumps.push_back({c.Lump, c.Data});
	LoadLumps(lumps);

	for (const FFormatCase &c : cases)
	{
		// The capture spans both creating the texture and reading its pixels, so a warning from
		// late decoding also fails the case.
		FOutputCapture capture(1);
		FTexture *texture = R_CreateTextureFromLump(W_FindLumpNum(c.Lump), USE_Graphic);
		// Stays empty when no texture is made, so the comparison below fails for that format and
		// the loop still goes on to the rest.
		std::vector<int> pixels;
		if (texture != nullptr)
		{
			EXPECT_EQ(texture->Width, W) << c.Lump;
			EXPECT_EQ(texture->Height, H) << c.Lump;
			EXPECT_STREQ(texture->Name, c.Lump);
			pixels = Indexes(texture);
		}
		EXPECT_EQ(capture.Finish(), "") << c.Lump;
		EXPECT_EQ(pixels, c.HasAlpha ? Masked : Opaque()) << c.Lump;
		delete texture;
	}
}

TEST_F(PictureFormats, PaletteValue255AndOffsetsOfIndexedSources)
{
	// Every pixel is 255. In a patch that is a colour like any other, because gaps are not stored
	// as pixels, so it must read back as the substitute index. In the IMGZ lump below the same
	// byte means transparent.
	FPictureImage image(2, 2, 255);
	image.LeftOffset = -3;
	image.TopOffset = 7;
	const std::vector<uint8_t> imgz = {255, 1, 2, 255};
	LoadLumps({{"PATCH255", BuildPictureLump(image)}, {"IMGZOFS", BuildImgz(2, 2, 5, -6, imgz)},
		{"RAWPAGE", std::string(64000, char(255))}});

	FTexture *patch = R_CreateTextureFromLump(W_FindLumpNum("PATCH255"), USE_Graphic);
	ASSERT_NE(patch, nullptr);
	EXPECT_EQ(Indexes(patch), std::vector<int>(4, SubstituteIndex));
	EXPECT_EQ(patch->LeftOffset, -3);
	EXPECT_EQ(patch->TopOffset, 7);
	FTexture *imgzTexture = R_CreateTextureFromLump(W_FindLumpNum("IMGZOFS"), USE_Graphic);
	ASSERT_NE(imgzTexture, nullptr);
	EXPECT_EQ(Indexes(imgzTexture), (std::vector<int>{T, 1, 2, T}));
	EXPECT_EQ(imgzTexture->LeftOffset, 5);
	EXPECT_EQ(imgzTexture->TopOffset, -6);
	// A raw page has no header to give its size; its 64000 bytes are exactly 320 * 200.
	FTexture *page = R_CreateTextureFromLump(W_FindLumpNum("RAWPAGE"), USE_AutoPage);
	ASSERT_NE(page, nullptr);
	EXPECT_EQ(page->Width, 320);
	EXPECT_EQ(page->Height, 200);
	EXPECT_EQ(page->PixelData()[12345], SubstituteIndex);
	delete patch;
	delete imgzTexture;
	delete page;
}

TEST_F(PictureFormats, ScreenshotsReadBackAsTheScreensPixels)
{
	// An odd width makes the encoder pad every plane.
	const int width = 5;
	const int height = 3;
	std::vector<uint8_t> screen(size_t(width) * height);
	// The modulus keeps the values below 250, so the pixel set to 255 afterwards is the only one
	// with the reserved index.
	for (size_t i = 0; i < screen.size(); ++i)
		screen[i] = uint8_t(i * 37 % 250);
	screen[4] = 255;
	std::vector<uint8_t> rgb;
	for (uint8_t index : screen)
	{
		const FTestPixel c = PaletteColor(index);
		rgb.insert(rgb.end(), {c.R, c.G, c.B});
	}
	TArray<uint8_t> paletted, trueColor;
	// The fifth argument is the length of a row in bytes: one byte per pixel here, three for the
	// RGB picture, which needs no palette.
	ASSERT_TRUE(M_EncodePCX(paletted, screen.data(), width, height, width, SSP_Paletted, GamePalette.BaseColors));
	ASSERT_TRUE(M_EncodePCX(trueColor, rgb.data(), width, height, width * 3, SSP_RGB, nullptr));
	LoadLumps({{"SHOT8", std::string(paletted.begin(), paletted.end())},
		{"SHOT24", std::string(trueColor.begin(), trueColor.end())}});

	std::vector<int> expected(screen.begin(), screen.end());
	// The file stores 255 as an opaque colour, so it comes back as its substitute and not as
	// transparent.
	expected[4] = SubstituteIndex;
	FTexture *shot8 = R_CreateTextureFromLump(W_FindLumpNum("SHOT8"), USE_Graphic);
	ASSERT_NE(shot8, nullptr);
	EXPECT_EQ(Indexes(shot8), expected);
	// Through the colour cube every green entry becomes the first green one.
	for (size_t i = 0; i < screen.size(); ++i)
		expected[i] = PaletteColor(screen[i]).G == 255 ? 0 : screen[i];
	FTexture *shot24 = R_CreateTextureFromLump(W_FindLumpNum("SHOT24"), USE_Graphic);
	ASSERT_NE(shot24, nullptr);
	EXPECT_EQ(Indexes(shot24), expected);
	delete shot8;
	delete shot24;
}

namespace
{
// Takes the data by value, so the caller's string stays intact for other cases. The bytes at and
// at + 1 must exist.
std::string WithBigEndian16(std::string data, size_t at, uint16_t value)
{
	data[at] = char(value >> 8);
	data[at + 1] = char(value & 0xFF);
	return data;
}

std::string WithLE32(std::string data, size_t at, uint32_t value)
{
	for (int i = 0; i < 4; ++i)
		data[at + size_t(i)] = char(value >> (8 * i));
	return data;
}

// The JPEG with its frame's width replaced.
std::string JpegWidth(uint16_t width)
{
	std::string jpeg = BuildJpeg(Rgba(Opaque()));
	// Searches for the two-byte marker of a baseline frame. Its width follows 7 bytes in: marker
	// 2, length 2, precision 1, height 2. The marker must be present, since the result is used
	// unchecked.
	const size_t frame = jpeg.find("\xff\xc0", 0, 2);
	return WithBigEndian16(jpeg, frame + 7, width);
}
}  // namespace

TEST_F(PictureFormats, DamagedLumpsGiveNoPictureAndOneWarningNamingThem)
{
	// The cut and patched lumps below start from pictures like those the format test reads back,
	// so the one damage is the reason for each refusal.
	const std::string patch = Patch();
	const std::string png = Png(6, false);
	const std::string dds = Dxt1();
	const std::string pcx = BuildPcx(Rgba(Opaque()), Bytes(Opaque(), 0), PaletteRgb());
	// The offsets follow the formats. A patch has 8 header bytes and then 4 bytes per column, so 8
	// + 4 * 2 is the third column's offset, here pointed at the end of the lump. In a PNG, 8
	// signature bytes, a 4-byte length and a 4-byte type put the width at 16 and the height at 20;
	// bytes 0x13 0x88 make a width of 5000. A DDS header takes 128 bytes, so 100 stops inside it.
	const struct
	{
		const char *Lump;
		std::string Data;
	} cases[] = {
		{"CUTPATCH", patch.substr(0, patch.size() - 3)},
		{"COLPAST", WithLE32(patch, 8 + 4 * 2, uint32_t(patch.size()))},
		{"NOEND", patch.substr(0, patch.size() - 1)},
		{"PNGWIDE", std::string(png).replace(16, 4, std::string("\0\0\x13\x88", 4))},
		{"PNGZERO", std::string(png).replace(20, 4, std::string(4, '\0'))},
		{"PNGCUT", png.substr(0, 40)},
		{"JPEGWIDE", JpegWidth(5000)},
		{"JPEGJUNK", std::string("\xff\xd8\xff\xe0junk", 8)},
		{"DDSSHORT", dds.substr(0, dds.size() - 2)},
		{"DDSHEAD", dds.substr(0, 100)},
		{"IMGZCUT", BuildImgz(W, H, 0, 0, Bytes(Masked, 255)).substr(0, 20)},
		{"IMGZODD", WithLE32(BuildImgz(W, H, 0, 0, Bytes(Masked, 255)), 12, 0x01000000)},
		// Eight more header bytes before the pixels: another layout.
		{"IMGZLONG", BuildImgz(W, H, 0, 0, Bytes(Masked, 255)).insert(16, 8, '\0')},
		{"IMGZNOZ", BuildImgz(W, H, 0, 0, Bytes(Masked, 255), true).insert(16, 8, '\0')},
		{"PCXNOPAL", pcx.substr(0, pcx.size() - 1)},
		{"TEXT", "This is no picture at all.\n"},
	};
	std::vector<std::pair<std::string, std::string>> lumps;
	for (const auto &c : cases)
		lumps.push_back({c.Lump, c.Data});
	// Loading happens before any capture starts, so its messages are not counted as warnings about
	// a picture.
	LoadLumps(lumps);

	for (const auto &c : cases)
	{
		FOutputCapture capture(1);
		FTexture *texture = R_CreateTextureFromLump(W_FindLumpNum(c.Lump), USE_Graphic);
		const std::string printed = capture.Finish();
		EXPECT_EQ(texture, nullptr) << c.Lump;
		// One newline means one line of output: a second warning for the same lump fails just as
		// silence does.
		EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.Lump << ": " << printed;
		EXPECT_NE(printed.find(c.Lump), std::string::npos) << c.Lump << ": " << printed;
		delete texture;
	}
}

TEST_F(PictureFormats, DataDamagedPastTheHeaderDrawsEmptyWithAWarning)
{
	// The header promises more run-length packets than the file holds.
	const std::string tga = BuildTga(Rgba(Masked), {10, 32, false, 8});
	const std::string png = Png(6, false);
	std::string badZlib = png;
	// Four bytes past the start of the chunk name lies the first byte of the zlib stream. Its low
	// nibble is 8 for deflate, and 8 ^ 5 = 13, which is no valid method, so inflating fails at
	// once.
	badZlib[png.find("IDAT") + 4] ^= 0x55;
	LoadLumps({{"TGACUT", tga.substr(0, tga.size() - 5)}, {"PNGZLIB", badZlib}});

	for (const char *lump : {"TGACUT", "PNGZLIB"})
	{
		// The headers are whole, so a texture is made. The pixels are first read in Indexes below,
		// inside the capture, and that is where the warning must come.
		FTexture *texture = R_CreateTextureFromLump(W_FindLumpNum(lump), USE_Graphic);
		ASSERT_NE(texture, nullptr) << lump;
		FOutputCapture capture(1);
		const std::vector<int> pixels = Indexes(texture);
		const std::string printed = capture.Finish();
		EXPECT_EQ(pixels, std::vector<int>(size_t(W) * H, T)) << lump;
		EXPECT_NE(printed.find(lump), std::string::npos) << lump << ": " << printed;
		delete texture;
	}
}

TEST_F(PictureFormats, AnOpenPngFileDecodesAtOnceAndOutlivesTheFile)
{
	const struct
	{
		std::string Data;
		bool Made;
	} files[] = {{Png(6, false), true}, {Png(3, true), true}, {std::string(Png(6, false)).replace(16, 4, std::string("\0\0\x13\x88", 4)), false}};
	for (const auto &f : files)
	{
		// Each round writes the same file name again, so the stream is closed below before any
		// check can end the round.
		FILE *stream = fopen(Dir.Write("picture.png", f.Data).c_str(), "rb");
		ASSERT_NE(stream, nullptr);
		FPNGHandle *png = M_PngOpenAndList(stream);
		ASSERT_NE(png, nullptr);
		FOutputCapture capture(1);
		FTexture *texture = PNGTexture_TryCreate(png, "picture.png");
		const std::string printed = capture.Finish();
		// The handle and the file are gone before the pixels are first read, so the texture must
		// already hold all it needs.
		M_FreePNGHandle(png);
		fclose(stream);
		ASSERT_EQ(texture != nullptr, f.Made) << printed;
		if (texture == nullptr)
		{
			EXPECT_NE(printed.find("picture.png"), std::string::npos) << printed;
			continue;
		}
		EXPECT_EQ(Indexes(texture), Masked);
		// Unload must not drop pixels that can no longer be read again: the second read has to
		// match the first.
		texture->Unload();
		EXPECT_EQ(Indexes(texture), Masked);
		delete texture;
	}
}

TEST_F(PictureFormats, BlockFormatsCarryTheirAlpha)
{
	const int zeros[16] = {};
	// Index 0 picks the first colour, so every pixel is red, and the alpha blocks put in front of
	// it alone decide what shows.
	const std::string red = Dxt1Block(0xF800, 0x001F, zeros);
	// DXT3: four bits of alpha per pixel, low nibble first: every other pixel.
	const std::string dxt3 = BuildDdsHeader(4, 4, "DXT3") + std::string(8, '\x0f') + red;
	// DXT5: two alpha end points and 3-bit indexes: the lower two rows take
	// the second end point, 0.
	uint64_t bits = 0;
	// Index 1 stands for the second end point. Pixels 8 to 15 set bits 24 to 45, all within the 48
	// bits that the six bytes below hold.
	for (int i = 8; i < 16; ++i)
		bits |= uint64_t(1) << (3 * i);
	std::string dxt5 = BuildDdsHeader(4, 4, "DXT5") + "\xff";
	// Appended on its own because a zero byte inside the literal would end the string there.
	dxt5 += '\0';
	// The indexes are stored lowest byte first.
	for (int i = 0; i < 6; ++i)
		dxt5 += char(bits >> (8 * i));
	dxt5 += red;
	// DXT1 with the first colour above the second has four colours and no
	// transparency: index 3, two thirds of the way from red to blue, is
	// nearest to purple.
	const int threes[16] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
	// The two-thirds mix is (85, 0, 170). In Dxt1 above, where the colours are in the other order,
	// the same index 3 means transparent.
	const std::string dxt1 = BuildDdsHeader(4, 4, "DXT1") + Dxt1Block(0xF800, 0x001F, threes);
	LoadLumps({{"DXT3", dxt3}, {"DXT5", dxt5}, {"DXT1FOUR", dxt1}});

	std::vector<int> alternate, topHalf;
	for (int i = 0; i < 16; ++i)
	{
		// Each alpha byte 0x0F has 15 in its low nibble and 0 in its high one, so even pixels are
		// opaque and odd ones are not.
		alternate.push_back(i % 2 == 0 ? RedIndex : T);
		topHalf.push_back(i < 8 ? RedIndex : T);
	}
	const struct
	{
		const char *Lump;
		std::vector<int> Expected;
	} cases[] = {{"DXT3", alternate}, {"DXT5", topHalf}, {"DXT1FOUR", std::vector<int>(16, PurpleIndex)}};
	for (const auto &c : cases)
	{
		FTexture *texture = R_CreateTextureFromLump(W_FindLumpNum(c.Lump), USE_Graphic);
		ASSERT_NE(texture, nullptr) << c.Lump;
		EXPECT_EQ(Indexes(texture), c.Expected) << c.Lump;
		delete texture;
	}
}

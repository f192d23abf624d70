// Picture formats without a library behind them: the classic column-and-post
// patch, IMGZ, PCX, TGA, the raw 320 x 200 page and flats, and the one place
// that decides which format a lump is.
//
// The patch, PCX and TGA have no real signature, so each is only taken when
// its whole structure checks out against the lump; otherwise the next format
// is tried, and a lump nothing fits is reported once.
#include "video/v_picture.h"

#include <cstring>

#include <zlib.h>

#include "console/c_print.h"
#include "video/v_palette.h"

// V_DecodePicture calls this before the decoder runs. Decoders that read a size from the lump
// compare it with Width and Height and fail when they differ.
void FDecodedPicture::Allocate(int width, int height)
{
	Width = width;
	Height = height;
	Indexes.Clear();
	Opaque.Clear();
	Indexes.Resize(unsigned(width) * unsigned(height));
	Opaque.Resize(unsigned(width) * unsigned(height));
}

void FDecodedPicture::SetColor(int x, int y, int red, int green, int blue, int alpha)
{
	// Alpha is reduced to shown or not shown: 128 and up is drawn, while 127 and below leaves the
	// pixel untouched.
	if (alpha < 128)
		return;
	SetIndex(x, y, GamePalette.ColorCube[V_ColorCubeIndex(red, green, blue)]);
}

void V_PictureWarning(const char *lumpName, const char *reason)
{
	C_PrintAtLevel(PL_WARNING, "Picture %s: %s\n", lumpName, reason);
}

bool V_PictureSizeOk(int width, int height)
{
	return width > 0 && height > 0 && width <= MaxPictureSide && height <= MaxPictureSide;
}

// Patches, raw pages, flats and file palettes equal to the game's pass through here. IMGZ pixels
// do not, because 255 means transparent there.
uint8_t V_PaletteIndex(uint8_t value)
{
	return value == 255 ? GamePalette.Substitute255 : value;
}

// Builds a table from file index to game index. A full palette identical to the game's keeps its
// indexes, so no colour shifts through the colour cube; any difference, or a count other than 256,
// sends each colour through the cube.
void V_MapFilePalette(const uint8_t *rgb, int count, uint8_t map[256])
{
	bool same = count == 256;
	for (int i = 0; i < count && same; ++i)
	{
		const uint8_t *game = GamePalette.BaseColors + i * 4;
		// Game colours take four bytes each with blue first, while the file's take three with red
		// first.
		same = rgb[i * 3] == game[2] && rgb[i * 3 + 1] == game[1] && rgb[i * 3 + 2] == game[0];
	}
	for (int i = 0; i < 256; ++i)
	{
		if (same)
		{
			map[i] = V_PaletteIndex(uint8_t(i));
			continue;
		}
		// Entries past the file's palette get the cube's first entry, so all 256 slots are defined
		// and any pixel byte can be looked up.
		const uint8_t *c = i < count ? rgb + i * 3 : nullptr;
		map[i] = c != nullptr ? GamePalette.ColorCube[V_ColorCubeIndex(c[0], c[1], c[2])]
		                      : GamePalette.ColorCube[0];
	}
}

namespace
{
// ---------------------------------------------------------------------------
// Classic patch: width, height, left, top (16-bit), a 32-bit offset per
// column, and per column posts {top, length, pad, pixels, pad} ended by 0xFF.

constexpr size_t PatchHeaderSize = 8;

// Walks one column's posts; false when a post or the end byte lies outside
// the lump. Each post is handed to the visitor.
template <typename Visit> bool WalkPatchColumn(const FBoundedReader &lump, size_t at, Visit visit)
{
	for (;;)
	{
		if (!lump.Has(at, 1))
			return false;
		const int top = lump.U8At(at);
		if (top == 0xFF)
			return true;
		// The length is checked separately from the top byte because an end byte stands alone and
		// may be the very last byte of the lump.
		if (!lump.Has(at, 2))
			return false;
		const int length = lump.U8At(at + 1);
		// A post takes its pixels plus four bytes, so one with 5 pixels moves the position on by
		// 9. Each step moves forward by at least 4, so the walk must end.
		if (!lump.Has(at, size_t(length) + 4))
			return false;
		visit(top, length, lump.Data() + at + 3);
		at += size_t(length) + 4;
	}
}

bool IsValidPatch(const FBoundedReader &lump, FPictureInfo &info)
{
	if (!lump.Has(0, PatchHeaderSize))
		return false;
	// Read as signed, so values from 0x8000 up turn negative and fail the size check.
	const int width = int16_t(lump.LE16At(0));
	const int height = int16_t(lump.LE16At(2));
	if (!V_PictureSizeOk(width, height))
		return false;
	// Columns must start after the offset table: at width 64 it ends at 8 + 4 * 64 = 264, and a
	// smaller offset would read the header or table as posts.
	const size_t tableEnd = PatchHeaderSize + 4 * size_t(width);
	if (!lump.Has(0, tableEnd))
		return false;
	for (int x = 0; x < width; ++x)
	{
		const uint32_t offset = lump.LE32At(PatchHeaderSize + 4 * size_t(x));
		if (offset < tableEnd || offset >= lump.Size())
			return false;
		// The empty visitor makes this a pure check of the column's structure. Info is written
		// only once every column has passed.
		if (!WalkPatchColumn(lump, offset, [](int, int, const uint8_t *) {}))
			return false;
	}
	info = {.Format = PIC_Patch, .Width = width, .Height = height, .LeftOffset = int16_t(lump.LE16At(4)), .TopOffset = int16_t(lump.LE16At(6))};
	return true;
}

bool DecodePatch(const FBoundedReader &lump, FDecodedPicture &out)
{
	FPictureInfo info;
	// The full check is repeated here, which is why the result of the column walk below can be
	// ignored.
	if (!IsValidPatch(lump, info) || info.Width != out.Width || info.Height != out.Height)
		return false;
	for (int x = 0; x < out.Width; ++x)
	{
		const uint32_t offset = lump.LE32At(PatchHeaderSize + 4 * size_t(x));
		WalkPatchColumn(lump, offset, [&](int top, int length, const uint8_t *pixels) {
			// IsValidPatch does not compare posts with the picture's height, so pixels below the
			// bottom edge are cut off here.
			for (int i = 0; i < length && top + i < out.Height; ++i)
				out.SetIndex(x, top + i, V_PaletteIndex(pixels[i]));
		});
	}
	return true;
}

// ---------------------------------------------------------------------------
// IMGZ: "IMGZ", u16 width, u16 height, s16 left, s16 top, u8 method (0 raw,
// 1 zlib), three zero bytes, then the pixels row by row with 255 transparent.

constexpr size_t ImgzHeaderSize = 16;

// Uses the same results as the other signature formats: 0 for no match, -1 for a match that is
// unusable and has been reported, 1 for success.
int IdentifyIMGZ(const FBoundedReader &lump, const char *name, FPictureInfo &info)
{
	if (!lump.Has(0, 4) || memcmp(lump.Data(), "IMGZ", 4) != 0)
		return 0;
	if (!lump.Has(0, ImgzHeaderSize))
	{
		V_PictureWarning(name, "IMGZ header is cut short");
		return -1;
	}
	const int method = lump.U8At(12);
	if (method > 1 || lump.U8At(13) != 0 || lump.U8At(14) != 0 || lump.U8At(15) != 0)
	{
		V_PictureWarning(name, "IMGZ layout is not one this engine writes");
		return -1;
	}
	const int width = lump.LE16At(4);
	const int height = lump.LE16At(6);
	if (!V_PictureSizeOk(width, height))
	{
		V_PictureWarning(name, "picture size is out of range");
		return -1;
	}
	// The pixels must fill the lump exactly, or start with a zlib header, so
	// a file laid out another way is refused rather than read askew.
	const size_t pixels = size_t(width) * size_t(height);
	if (method == 0 && lump.Size() != ImgzHeaderSize + pixels)
	{
		V_PictureWarning(name, "IMGZ pixels do not match the picture's size");
		return -1;
	}
	// A zlib stream has 8 (deflate) in the low half of its first byte, and its first two bytes
	// read as a big-endian number are a multiple of 31: 0x78 0x9C is 30876 = 31 * 996.
	const bool zlibHeader = lump.Has(ImgzHeaderSize, 2) && (lump.U8At(ImgzHeaderSize) & 0x0F) == 8 &&
		(lump.U8At(ImgzHeaderSize) << 8 | lump.U8At(ImgzHeaderSize + 1)) % 31 == 0;
	if (method == 1 && !zlibHeader)
	{
		V_PictureWarning(name, "IMGZ pixels are not a zlib stream");
		return -1;
	}
	info = {.Format = PIC_IMGZ, .Width = width, .Height = height, .LeftOffset = int16_t(lump.LE16At(8)), .TopOffset = int16_t(lump.LE16At(10))};
	return 1;
}

bool DecodeIMGZ(const FBoundedReader &lump, const char *name, FDecodedPicture &out)
{
	FPictureInfo info;
	if (IdentifyIMGZ(lump, name, info) <= 0 || info.Width != out.Width || info.Height != out.Height)
		return false;
	const size_t count = size_t(out.Width) * size_t(out.Height);
	TArray<uint8_t> inflated;
	const uint8_t *pixels = lump.Data() + ImgzHeaderSize;
	if (lump.U8At(12) == 1)
	{
		inflated.Resize(unsigned(count));
		// Goes in as the room available and comes back as the bytes written. A stream that is too
		// long makes uncompress fail; one that is too short is caught by the comparison with
		// count.
		uLongf length = uLongf(count);
		const int result = uncompress(inflated.Data(), &length, pixels, uLong(lump.Size() - ImgzHeaderSize));
		if (result != Z_OK || length != count)
		{
			V_PictureWarning(name, "IMGZ pixels do not inflate to the picture's size");
			return false;
		}
		pixels = inflated.Data();
	}
	for (int y = 0; y < out.Height; ++y)
		for (int x = 0; x < out.Width; ++x)
		{
			const uint8_t value = pixels[size_t(y) * size_t(out.Width) + size_t(x)];
			// Transparent pixels are skipped rather than written; the rest are game palette
			// indexes already and need no mapping.
			if (value != 255)
				out.SetIndex(x, y, value);
		}
	return true;
}

// ---------------------------------------------------------------------------
// PCX: run-length encoded, 8 bits per plane; one plane with a 256-colour
// palette after a 0x0C byte at the end, or three planes of red, green, blue.

constexpr size_t PCXHeaderSize = 128;
// The 0x0C marker byte and 256 colours of three bytes: 1 + 768.
constexpr size_t PCXPaletteSize = 769;

struct FPCXLayout
{
	int Planes;
	int BytesPerLine;
	size_t DataEnd;
};

// Gives no warning on failure, since the lump may simply be another format; info is written only
// on success.
bool ReadPCXLayout(const FBoundedReader &lump, FPictureInfo &info, FPCXLayout &layout)
{
	if (!lump.Has(0, PCXHeaderSize))
		return false;
	const uint8_t *h = lump.Data();
	if (h[0] != 10 || h[1] > 5 || h[2] != 1 || h[3] != 8)
		return false;
	// The header stores inclusive edges, so 0 to 319 is 320 pixels wide. Edges in the wrong order
	// give zero or less and fail the size check.
	const int width = int(lump.LE16At(8)) - int(lump.LE16At(4)) + 1;
	const int height = int(lump.LE16At(10)) - int(lump.LE16At(6)) + 1;
	layout.Planes = h[65];
	layout.BytesPerLine = lump.LE16At(66);
	// Lines may be padded beyond the width, but a shorter line would make DecodePCX read pixels
	// from the next plane or past the buffer.
	if (!V_PictureSizeOk(width, height) || (layout.Planes != 1 && layout.Planes != 3) ||
		layout.BytesPerLine < width)
		return false;
	layout.DataEnd = lump.Size();
	if (layout.Planes == 1)
	{
		// Requires at least 128 + 769 bytes, so the palette cannot overlap the header and the
		// subtraction from the lump's size cannot wrap.
		if (!lump.Has(PCXHeaderSize, PCXPaletteSize) || lump.U8At(lump.Size() - PCXPaletteSize) != 0x0C)
			return false;
		layout.DataEnd = lump.Size() - PCXPaletteSize;
	}
	info = {.Format = PIC_PCX, .Width = width, .Height = height, .TrueColor = layout.Planes == 3};
	return true;
}

bool DecodePCX(const FBoundedReader &lump, const char *name, FDecodedPicture &out)
{
	FPictureInfo info;
	FPCXLayout layout;
	if (!ReadPCXLayout(lump, info, layout) || info.Width != out.Width || info.Height != out.Height)
		return false;
	const size_t lineBytes = size_t(layout.Planes) * size_t(layout.BytesPerLine);
	TArray<uint8_t> lines;
	lines.Resize(unsigned(lineBytes * size_t(out.Height)));
	// Runs may cross plane and line ends, so the whole image is one stream.
	size_t at = PCXHeaderSize;
	size_t filled = 0;
	// A byte of 0xC0 or more is a run: 0xC5 0x07 gives five 7s, and 0xC0 consumes its value byte
	// but adds nothing. Any lower byte stands for itself.
	while (filled < lines.Size())
	{
		if (at >= layout.DataEnd)
		{
			V_PictureWarning(name, "PCX pixels are cut short");
			return false;
		}
		uint8_t value = lump.U8At(at++);
		size_t run = 1;
		if (value >= 0xC0)
		{
			run = value - 0xC0u;
			if (at >= layout.DataEnd)
			{
				V_PictureWarning(name, "PCX pixels are cut short");
				return false;
			}
			value = lump.U8At(at++);
		}
		// A run longer than the space left is cut at the end of the buffer.
		for (; run > 0 && filled < lines.Size(); --run)
			lines[unsigned(filled++)] = value;
	}

	uint8_t map[256];
	if (layout.Planes == 1)
		V_MapFilePalette(lump.Data() + lump.Size() - PCXPaletteSize + 1, 256, map);
	for (int y = 0; y < out.Height; ++y)
	{
		const uint8_t *line = lines.Data() + size_t(y) * lineBytes;
		const size_t plane = size_t(layout.BytesPerLine);
		for (int x = 0; x < out.Width; ++x)
		{
			if (layout.Planes == 1)
			{
				out.SetIndex(x, y, map[line[x]]);
				continue;
			}
			// Each line holds its red, green and blue planes one after another: with 100 bytes per
			// line, green starts at 100 and blue at 200.
			out.SetColor(x, y, line[x], line[plane + size_t(x)], line[2 * plane + size_t(x)], 255);
		}
	}
	return true;
}

// ---------------------------------------------------------------------------
// TGA: image types 1-3 (colour-mapped, true-colour, grey) and their
// run-length forms 9-11; bit 5 of the descriptor puts row 0 at the top.

constexpr size_t TGAHeaderSize = 18;

// Type keeps the raw header value: the low three bits give the kind of image and bit 3 marks
// run-length data. The two offsets count from the start of the lump.
struct FTGALayout
{
	int Type;
	int Depth;
	int MapFirst;
	int MapLength;
	int MapEntryBits;
	size_t MapOffset;
	size_t DataOffset;
	bool TopDown;
	bool UseAlpha;
};

// Rounds up, so 15-bit colours take two bytes.
int BytesOfBits(int bits)
{
	return (bits + 7) / 8;
}

bool ReadTGALayout(const FBoundedReader &lump, FPictureInfo &info, FTGALayout &t)
{
	if (!lump.Has(0, TGAHeaderSize))
		return false;
	const uint8_t *h = lump.Data();
	const int mapType = h[1];
	t.Type = h[2];
	t.MapFirst = lump.LE16At(3);
	t.MapLength = lump.LE16At(5);
	t.MapEntryBits = h[7];
	const int width = lump.LE16At(12);
	const int height = lump.LE16At(14);
	t.Depth = h[16];
	t.TopDown = (h[17] & 0x20) != 0;
	// The low four descriptor bits count the alpha bits per pixel; when they are zero, TGAColor
	// treats every colour as opaque.
	t.UseAlpha = (h[17] & 0x0F) != 0;
	if (mapType > 1 || !V_PictureSizeOk(width, height))
		return false;
	const int base = t.Type & 7;
	const bool depthOk = base == 1 ? t.Depth == 8
		: base == 2 ? t.Depth == 15 || t.Depth == 16 || t.Depth == 24 || t.Depth == 32
		: base == 3 ? t.Depth == 8
		: false;
	// Clearing only bit 3 leaves higher bits in place, so a type such as 18 is refused although
	// its low three bits look like true colour.
	if ((t.Type & ~8) < 1 || (t.Type & ~8) > 3 || !depthOk)
		return false;
	if (base == 1 && (mapType != 1 || t.MapLength == 0))
		return false;
	const bool mapEntryOk = t.MapEntryBits == 15 || t.MapEntryBits == 16 || t.MapEntryBits == 24 ||
		t.MapEntryBits == 32;
	if (mapType == 1 && !mapEntryOk)
		return false;
	// The header's first byte is the length of an optional identification field that lies before
	// the colour map.
	t.MapOffset = TGAHeaderSize + h[0];
	// A true-colour or grey file may carry a map too; it is unused, but its bytes must be skipped
	// to reach the pixels.
	const size_t mapBytes = mapType == 1 ? size_t(t.MapLength) * size_t(BytesOfBits(t.MapEntryBits)) : 0;
	if (!lump.Has(t.MapOffset, mapBytes))
		return false;
	t.DataOffset = t.MapOffset + mapBytes;
	const size_t pixelBytes = size_t(width) * size_t(height) * size_t(BytesOfBits(t.Depth));
	if ((t.Type & 8) == 0 && !lump.Has(t.DataOffset, pixelBytes))
		return false;
	// The packed size is unknown until unpacking, so only a minimum is asked for here, and
	// DecodeTGA checks each packet as it goes.
	if ((t.Type & 8) != 0 && !lump.Has(t.DataOffset, 2))
		return false;
	info = {.Format = PIC_TGA, .Width = width, .Height = height, .TrueColor = base != 1};
	return true;
}

struct FRGBA
{
	int R, G, B, A;
};

// One stored colour of 15, 16, 24 or 32 bits (blue first).
FRGBA TGAColor(const uint8_t *p, int bits, bool useAlpha)
{
	if (bits == 15 || bits == 16)
	{
		const int v = p[0] | p[1] << 8;
		// Repeats the top bits in the low ones, so 31 becomes 255 and 16 becomes 132.
		const auto expand = [](int five) { return five << 3 | five >> 2; };
		// The top bit counts as alpha only in 16-bit colours of files that declare alpha bits;
		// otherwise the colour is opaque.
		const int alpha = bits == 16 && useAlpha && (v & 0x8000) == 0 ? 0 : 255;
		return {.R = expand(v >> 10 & 31), .G = expand(v >> 5 & 31), .B = expand(v & 31), .A = alpha};
	}
	const int alpha = bits == 32 && useAlpha ? p[3] : 255;
	return {.R = p[2], .G = p[1], .B = p[0], .A = alpha};
}

bool DecodeTGA(const FBoundedReader &lump, const char *name, FDecodedPicture &out)
{
	FPictureInfo info;
	FTGALayout t;
	if (!ReadTGALayout(lump, info, t) || info.Width != out.Width || info.Height != out.Height)
		return false;
	const size_t pixelSize = size_t(BytesOfBits(t.Depth));
	const size_t count = size_t(out.Width) * size_t(out.Height);
	TArray<uint8_t> unpacked;
	const uint8_t *pixels = lump.Data() + t.DataOffset;
	if ((t.Type & 8) != 0)
	{
		unpacked.Resize(unsigned(count * pixelSize));
		size_t at = t.DataOffset;
		size_t done = 0;
		while (done < count)
		{
			if (!lump.Has(at, 1))
			{
				V_PictureWarning(name, "TGA pixels are cut short");
				return false;
			}
			const int packet = lump.U8At(at++);
			// The low seven bits hold the run less one: 0x83 repeats the next pixel four times,
			// while 0x03 is followed by four separate pixels.
			size_t run = size_t(packet & 0x7F) + 1;
			// A packet reaching past the last pixel is shortened, which keeps the copy inside the
			// buffer.
			if (run > count - done)
				run = count - done;
			const bool repeat = (packet & 0x80) != 0;
			const size_t stored = repeat ? pixelSize : run * pixelSize;
			if (!lump.Has(at, stored))
			{
				V_PictureWarning(name, "TGA pixels are cut short");
				return false;
			}
			for (size_t i = 0; i < run; ++i)
				memcpy(unpacked.Data() + (done + i) * pixelSize, lump.Data() + at + (repeat ? 0 : i * pixelSize),
					pixelSize);
			at += stored;
			done += run;
		}
		pixels = unpacked.Data();
	}

	const int base = t.Type & 7;
	const size_t mapEntry = size_t(BytesOfBits(t.MapEntryBits));
	for (int row = 0; row < out.Height; ++row)
	{
		// Rows are stored bottom first unless the descriptor says otherwise, so in a picture 200
		// high, stored row 0 lands at y = 199.
		const int y = t.TopDown ? row : out.Height - 1 - row;
		for (int x = 0; x < out.Width; ++x)
		{
			const uint8_t *p = pixels + (size_t(row) * size_t(out.Width) + size_t(x)) * pixelSize;
			if (base == 3)
			{
				out.SetColor(x, y, p[0], p[0], p[0], 255);
				continue;
			}
			if (base == 2)
			{
				const FRGBA c = TGAColor(p, t.Depth, t.UseAlpha);
				out.SetColor(x, y, c.R, c.G, c.B, c.A);
				continue;
			}
			// Pixel values count from MapFirst: with a first entry of 16 and a length of 32,
			// values 16 to 47 are valid.
			const int entry = int(p[0]) - t.MapFirst;
			if (entry < 0 || entry >= t.MapLength)
			{
				V_PictureWarning(name, "TGA pixel outside its colour map");
				return false;
			}
			const FRGBA c = TGAColor(lump.Data() + t.MapOffset + size_t(entry) * mapEntry, t.MapEntryBits, t.UseAlpha);
			out.SetColor(x, y, c.R, c.G, c.B, c.A);
		}
	}
	return true;
}

// ---------------------------------------------------------------------------
// Row-by-row indexes: the raw 320 x 200 page and flats.

constexpr int RawPageWidth = 320;
constexpr int RawPageHeight = 200;

// Nothing in the data describes its size, so out's dimensions decide the layout; extra bytes at
// the end are ignored.
bool DecodeRows(const FBoundedReader &lump, FDecodedPicture &out)
{
	if (!lump.Has(0, size_t(out.Width) * size_t(out.Height)))
		return false;
	for (int y = 0; y < out.Height; ++y)
		for (int x = 0; x < out.Width; ++x)
			out.SetIndex(x, y, V_PaletteIndex(lump.Data()[size_t(y) * size_t(out.Width) + size_t(x)]));
	return true;
}

using FSignatureIdentify = int (*)(const FBoundedReader &, const char *, FPictureInfo &);
constexpr FSignatureIdentify SignatureFormats[] = {V_IdentifyPNG, V_IdentifyJPEG, V_IdentifyDDS, IdentifyIMGZ};
}  // namespace

bool V_IdentifyPicture(const FBoundedReader &lump, const char *lumpName, FPictureInfo &info)
{
	info = {};
	for (FSignatureIdentify identify : SignatureFormats)
	{
		const int found = identify(lump, lumpName, info);
		// A negative result also ends the search: the signature matched and the fault was already
		// reported, so trying other formats would only add a misleading second message.
		if (found != 0)
			return found > 0;
	}
	FPCXLayout pcx;
	FTGALayout tga;
	if (IsValidPatch(lump, info) || ReadPCXLayout(lump, info, pcx) || ReadTGALayout(lump, info, tga))
		return true;
	// The raw page has no structure to check, so it is tried last and needs exactly 320 * 200 =
	// 64000 bytes.
	if (lump.Size() == size_t(RawPageWidth) * RawPageHeight)
	{
		info = {.Format = PIC_RawPage, .Width = RawPageWidth, .Height = RawPageHeight};
		return true;
	}
	info = {};
	V_PictureWarning(lumpName, "not a picture in any known format");
	return false;
}

// PIC_Flat never comes from V_IdentifyPicture; a caller that knows the lump is a flat has to set
// the format and size itself. On failure, out may hold a partly written picture.
bool V_DecodePicture(const FBoundedReader &lump, const char *lumpName, const FPictureInfo &info, FDecodedPicture &out)
{
	out.Allocate(info.Width, info.Height);
	switch (info.Format)
	{
	case PIC_PNG:
		return V_DecodePNG(lump, lumpName, out);
	case PIC_JPEG:
		return V_DecodeJPEG(lump, lumpName, out);
	case PIC_DDS:
		return V_DecodeDDS(lump, lumpName, out);
	case PIC_IMGZ:
		return DecodeIMGZ(lump, lumpName, out);
	case PIC_Patch:
		return DecodePatch(lump, out);
	case PIC_PCX:
		return DecodePCX(lump, lumpName, out);
	case PIC_TGA:
		return DecodeTGA(lump, lumpName, out);
	case PIC_RawPage:
	case PIC_Flat:
		return DecodeRows(lump, out);
	case PIC_None:
		break;
	}
	return false;
}

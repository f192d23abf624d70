// DDS picture lumps: uncompressed 24- and 32-bit pixels described by channel
// masks, and the DXT1, DXT3 and DXT5 block formats. Only the first mip level
// is read; the data it needs must all be in the lump.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "video/v_picture.h"

namespace
{
constexpr size_t DDSHeaderEnd = 128;  // "DDS " and the 124-byte header
// The pixel format's fields are read relative to this offset: its size at +0, flags at +4, the
// four-character code at +8, the bit count at +12 and the masks from +16 to +28.
constexpr size_t PixelFormatAt = 76;
constexpr uint32_t DDSD_PITCH = 0x8;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;

enum EDDSKind
{
	DDS_Masks,
	DDS_DXT1,
	DDS_DXT3,
	DDS_DXT5,
};

// Filled by ReadDDSLayout. Pitch, PixelBytes and Masks are set only when Kind is DDS_Masks, so
// look at Kind before reading them.
struct FDDSLayout
{
	EDDSKind Kind;
	int Width;
	int Height;
	size_t Pitch;  // bytes per row of an uncompressed picture
	int PixelBytes;
	uint32_t Masks[4];  // red, green, blue, alpha
};

// Null when the header is usable.
const char *ReadDDSLayout(const FBoundedReader &lump, FDDSLayout &dds)
{
	if (!lump.Has(0, DDSHeaderEnd) || lump.LE32At(4) != 124 || lump.LE32At(PixelFormatAt) != 32)
		return "DDS header is cut short or damaged";
	const uint32_t flags = lump.LE32At(8);
	const uint32_t height = lump.LE32At(12);
	const uint32_t width = lump.LE32At(16);
	// The sizes are compared while still unsigned, so a huge header value is refused before the
	// casts to int could make it negative.
	if (width == 0 || height == 0 || width > uint32_t(MaxPictureSide) || height > uint32_t(MaxPictureSide))
		return "picture size is out of range";
	dds.Width = int(width);
	dds.Height = int(height);
	const uint32_t formatFlags = lump.LE32At(PixelFormatAt + 4);
	size_t needed;
	if ((formatFlags & DDPF_FOURCC) != 0)
	{
		static const struct
		{
			char FourCC[5];
			EDDSKind Kind;
		} blockKinds[] = {{"DXT1", DDS_DXT1}, {"DXT3", DDS_DXT3}, {"DXT5", DDS_DXT5}};
		const uint8_t *fourCC = lump.Data() + PixelFormatAt + 8;
		const auto *found = std::find_if(std::begin(blockKinds), std::end(blockKinds),
			[&](const auto &k) { return memcmp(k.FourCC, fourCC, 4) == 0; });
		if (found == std::end(blockKinds))
			return "DDS block format is not supported";
		dds.Kind = found->Kind;
		const size_t blockBytes = dds.Kind == DDS_DXT1 ? 8 : 16;
		// Edge blocks are stored whole, so the counts round up: a 5 x 3 picture has 2 x 1 blocks,
		// 16 bytes in DXT1 and 32 in the other two.
		needed = size_t((width + 3) / 4) * size_t((height + 3) / 4) * blockBytes;
	}
	else
	{
		const uint32_t bits = lump.LE32At(PixelFormatAt + 12);
		if ((formatFlags & DDPF_RGB) == 0 || (bits != 24 && bits != 32))
			return "DDS pixel format is not supported";
		dds.Kind = DDS_Masks;
		dds.PixelBytes = int(bits / 8);
		for (int i = 0; i < 3; ++i)
			dds.Masks[i] = lump.LE32At(PixelFormatAt + 16 + 4 * size_t(i));
		dds.Masks[3] = (formatFlags & DDPF_ALPHAPIXELS) != 0 ? lump.LE32At(PixelFormatAt + 28) : 0;
		dds.Pitch = size_t(width) * size_t(dds.PixelBytes);
		const uint32_t pitch = lump.LE32At(20);
		// A stated pitch shorter than one row of pixels is ignored, and the rows are then taken as
		// tightly packed.
		if ((flags & DDSD_PITCH) != 0 && pitch >= dds.Pitch)
			dds.Pitch = pitch;
		// The last row may lack its padding: four rows of ten 24-bit pixels at a pitch of 32 need
		// 32 * 3 + 30 = 126 bytes.
		needed = dds.Pitch * (size_t(height) - 1) + size_t(width) * size_t(dds.PixelBytes);
	}
	if (!lump.Has(DDSHeaderEnd, needed))
		return "DDS pixels are cut short";
	return nullptr;
}

// A channel of a masked pixel scaled to 0..255; a channel without a mask is 0.
int MaskedChannel(uint32_t pixel, uint32_t mask)
{
	// The loop below looks for the lowest set bit and would never find one in an empty mask.
	if (mask == 0)
		return 0;
	int shift = 0;
	while (((mask >> shift) & 1) == 0)
		++shift;
	const uint32_t top = mask >> shift;
	// Held in 64 bits because a mask wider than 24 bits would overflow 32 bits when multiplied by
	// 255. With mask 0x7C00 the shift is 10 and top is 31, so a field of 16 becomes 16 * 255 / 31
	// = 131.
	const uint64_t value = (pixel & mask) >> shift;
	return int(value * 255 / top);
}

// The high bits are repeated in the low ones so the full range is reached: a 5-bit 31 becomes 248
// | 7 = 255, and 0 stays 0.
void Expand565(uint16_t c, int rgb[3])
{
	const int r = c >> 11 & 31;
	const int g = c >> 5 & 63;
	const int b = c & 31;
	rgb[0] = r << 3 | r >> 2;
	rgb[1] = g << 2 | g >> 4;
	rgb[2] = b << 3 | b >> 2;
}

// The colour part of a block: two 5-6-5 colours and 2-bit indexes. Only
// DXT1 uses the three-colour form with a transparent fourth entry.
void DecodeColorBlock(const uint8_t *block, bool allowTransparent, int colors[4][4])
{
	const uint16_t c0 = uint16_t(block[0] | block[1] << 8);
	const uint16_t c1 = uint16_t(block[2] | block[3] << 8);
	int a[3], b[3];
	Expand565(c0, a);
	Expand565(c1, b);
	// The order of the two stored colours selects the form. With channel values 255 and 0, the
	// four-colour form adds 170 and 85, while the other adds 127 and a transparent black.
	const bool four = c0 > c1 || !allowTransparent;
	for (int i = 0; i < 3; ++i)
	{
		colors[0][i] = a[i];
		colors[1][i] = b[i];
		colors[2][i] = four ? (2 * a[i] + b[i]) / 3 : (a[i] + b[i]) / 2;
		colors[3][i] = four ? (a[i] + 2 * b[i]) / 3 : 0;
	}
	colors[0][3] = colors[1][3] = colors[2][3] = 255;
	colors[3][3] = four ? 255 : 0;
}

// Sixteen alpha values of a DXT3 or DXT5 block's first eight bytes.
void DecodeAlphaBlock(const uint8_t *block, EDDSKind kind, int alpha[16])
{
	if (kind == DDS_DXT3)
	{
		// Four bits per pixel, low half of each byte first; times 17 stretches 0..15 to 0..255, so
		// 8 becomes 136.
		for (int i = 0; i < 16; ++i)
			alpha[i] = (block[i / 2] >> (4 * (i & 1)) & 15) * 17;
		return;
	}
	const int a0 = block[0];
	const int a1 = block[1];
	int table[8] = {a0, a1};
	// With a0 = 210 and a1 = 0 the entries run 180, 150, 120, 90, 60, 30. With a0 = 0 and a1 = 100
	// they are 20, 40, 60, 80, and the last two become 0 and 255.
	for (int i = 2; i < 8; ++i)
		table[i] = a0 > a1 ? ((8 - i) * a0 + (i - 1) * a1) / 7 : i < 6 ? ((6 - i) * a0 + (i - 1) * a1) / 5 : 0;
	if (a0 <= a1)
		table[7] = 255;
	// The sixteen 3-bit indexes do not line up with bytes (index 5 takes bits 15 to 17), so all
	// six bytes are joined into one number first.
	uint64_t bits = 0;
	for (int i = 0; i < 6; ++i)
		bits |= uint64_t(block[2 + i]) << (8 * i);
	for (int i = 0; i < 16; ++i)
		alpha[i] = table[bits >> (3 * i) & 7];
}

// Reads without bounds checks of its own: the layout must come from a successful ReadDDSLayout on
// the same lump, which checked that all blocks are present.
void DecodeBlocks(const FBoundedReader &lump, const FDDSLayout &dds, FDecodedPicture &out)
{
	const size_t blockBytes = dds.Kind == DDS_DXT1 ? 8 : 16;
	const int blocksWide = (dds.Width + 3) / 4;
	for (int by = 0; by < (dds.Height + 3) / 4; ++by)
		for (int bx = 0; bx < blocksWide; ++bx)
		{
			const uint8_t *block = lump.Data() + DDSHeaderEnd + (size_t(by) * size_t(blocksWide) + size_t(bx)) * blockBytes;
			// Stays unset for DXT1, whose alpha comes from the colour table instead.
			int alpha[16];
			const uint8_t *colorPart = block;
			if (dds.Kind != DDS_DXT1)
			{
				DecodeAlphaBlock(block, dds.Kind, alpha);
				colorPart = block + 8;
			}
			int colors[4][4];
			DecodeColorBlock(colorPart, dds.Kind == DDS_DXT1, colors);
			const uint32_t indexes = uint32_t(colorPart[4]) | uint32_t(colorPart[5]) << 8 |
				uint32_t(colorPart[6]) << 16 | uint32_t(colorPart[7]) << 24;
			for (int i = 0; i < 16; ++i)
			{
				const int x = bx * 4 + (i & 3);
				const int y = by * 4 + i / 4;
				// Blocks on the right and bottom edges can reach beyond the picture, and those
				// pixels are dropped.
				if (x >= dds.Width || y >= dds.Height)
					continue;
				const int *c = colors[indexes >> (2 * i) & 3];
				out.SetColor(x, y, c[0], c[1], c[2], dds.Kind == DDS_DXT1 ? c[3] : alpha[i]);
			}
		}
}
}  // namespace

// Returns 0 when the signature is absent, so another format may be tried, -1 for a DDS lump that
// cannot be used, after a warning, and 1 when info is filled.
int V_IdentifyDDS(const FBoundedReader &lump, const char *lumpName, FPictureInfo &info)
{
	if (!lump.Has(0, 4) || memcmp(lump.Data(), "DDS ", 4) != 0)
		return 0;
	FDDSLayout dds;
	const char *reason = ReadDDSLayout(lump, dds);
	if (reason != nullptr)
	{
		V_PictureWarning(lumpName, reason);
		return -1;
	}
	info = {.Format = PIC_DDS, .Width = dds.Width, .Height = dds.Height, .TrueColor = true};
	return 1;
}

// Parses the header again rather than relying on the earlier identification; out must already be
// allocated at the size the header gives.
bool V_DecodeDDS(const FBoundedReader &lump, const char *, FDecodedPicture &out)
{
	FDDSLayout dds;
	if (ReadDDSLayout(lump, dds) != nullptr || dds.Width != out.Width || dds.Height != out.Height)
		return false;
	if (dds.Kind != DDS_Masks)
	{
		DecodeBlocks(lump, dds, out);
		return true;
	}
	for (int y = 0; y < dds.Height; ++y)
		for (int x = 0; x < dds.Width; ++x)
		{
			const uint8_t *p = lump.Data() + DDSHeaderEnd + size_t(y) * dds.Pitch + size_t(x) * size_t(dds.PixelBytes);
			const uint32_t pixel = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
				(dds.PixelBytes == 4 ? uint32_t(p[3]) << 24 : 0);
			// Without an alpha mask 255 has to be passed explicitly, since MaskedChannel gives 0
			// for an empty mask and SetColor would skip every pixel.
			out.SetColor(x, y, MaskedChannel(pixel, dds.Masks[0]), MaskedChannel(pixel, dds.Masks[1]),
				MaskedChannel(pixel, dds.Masks[2]), dds.Masks[3] != 0 ? MaskedChannel(pixel, dds.Masks[3]) : 255);
		}
	return true;
}

// PNG pictures, from lumps (a chunk walk over the lump's bytes) and from open
// PNG files such as savegames, decoded through the engine's own inflater
// with "tRNS" transparency.
//
// The inflater takes 1, 2, 4 and 8-bit samples, so 16-bit files are
// refused. Chunk lengths are checked against the lump before anything is
// read by them; chunk checksums are not, as a damaged chunk still decodes
// into a bounded buffer.
#include "video/v_picture.h"

#include <cstring>

#include "core/fcompressedfile.h"
#include "core/files.h"
#include "core/m_png.h"

namespace
{
constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct FPngLayout
{
	int Width = 0;
	int Height = 0;
	int BitDepth = 0;
	int ColorType = 0;
	int Interlace = 0;
	const uint8_t *Palette = nullptr;
	size_t PaletteSize = 0;
	const uint8_t *Trans = nullptr;
	size_t TransSize = 0;
	size_t IdatAt = 0;
	uint32_t IdatSize = 0;
};

bool DepthAllowed(int colorType, int depth)
{
	if (colorType == 0 || colorType == 3)
		return depth == 1 || depth == 2 || depth == 4 || depth == 8;
	return (colorType == 2 || colorType == 4 || colorType == 6) && depth == 8;
}

uint32_t Big32(const uint8_t *p)
{
	return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The 13 bytes of "IHDR"; null reason when they are usable.
const char *ReadPngHeader(const uint8_t *ihdr, FPngLayout &png)
{
	const uint32_t width = Big32(ihdr);
	const uint32_t height = Big32(ihdr + 4);
	if (width == 0 || height == 0 || width > uint32_t(MaxPictureSide) || height > uint32_t(MaxPictureSide))
		return "picture size is out of range";
	png.Width = int(width);
	png.Height = int(height);
	png.BitDepth = ihdr[8];
	png.ColorType = ihdr[9];
	png.Interlace = ihdr[12];
	if (!DepthAllowed(png.ColorType, png.BitDepth) || png.Interlace > 1)
		return "PNG colour type or depth is not supported";
	return nullptr;
}

const char *CheckPalette(const FPngLayout &png)
{
	if (png.ColorType == 3 && (png.PaletteSize == 0 || png.PaletteSize % 3 != 0 || png.PaletteSize > 768))
		return "PNG palette is missing or damaged";
	return nullptr;
}

// Null reason when the layout is usable.
const char *ReadPngLayout(const FBoundedReader &lump, FPngLayout &png)
{
	if (!lump.Has(8, 25) || lump.BE32At(8) != 13 || memcmp(lump.Data() + 12, "IHDR", 4) != 0)
		return "PNG header is missing";
	const char *reason = ReadPngHeader(lump.Data() + 16, png);
	if (reason != nullptr)
		return reason;

	size_t at = 33;
	while (lump.Has(at, 8))
	{
		const uint32_t length = lump.BE32At(at);
		const uint8_t *type = lump.Data() + at + 4;
		if (!lump.Has(at + 8, length))
			return "PNG chunk runs past the end";
		const size_t data = at + 8;
		if (memcmp(type, "IEND", 4) == 0)
			break;
		if (memcmp(type, "PLTE", 4) == 0 && png.PaletteSize == 0)
		{
			png.Palette = lump.Data() + data;
			png.PaletteSize = length;
		}
		else if (memcmp(type, "tRNS", 4) == 0 && png.TransSize == 0)
		{
			png.Trans = lump.Data() + data;
			png.TransSize = length;
		}
		else if (memcmp(type, "IDAT", 4) == 0 && png.IdatSize == 0)
		{
			png.IdatAt = data;
			png.IdatSize = length;
		}
		at = data + length + 4;
	}
	if (png.IdatSize == 0)
		return "PNG has no image data";
	return CheckPalette(png);
}

// The 0..255 value of a sample of the file's depth.
int ScaleSample(int sample, int depth)
{
	// Masked: a row the image data ends inside keeps its packed bytes.
	return depth == 8 ? sample : (sample & ((1 << depth) - 1)) * 255 / ((1 << depth) - 1);
}
}  // namespace

int V_IdentifyPNG(const FBoundedReader &lump, const char *lumpName, FPictureInfo &info)
{
	if (!lump.Has(0, 8) || memcmp(lump.Data(), PngSignature, 8) != 0)
		return 0;
	FPngLayout png;
	const char *reason = ReadPngLayout(lump, png);
	if (reason != nullptr)
	{
		V_PictureWarning(lumpName, reason);
		return -1;
	}
	info = {.Format = PIC_PNG, .Width = png.Width, .Height = png.Height, .TrueColor = png.ColorType != 3};
	return 1;
}

namespace
{
// Inflates the image data at the reader's position and turns the samples
// into indexes.
bool ConvertPng(const FPngLayout &png, FileReader &reader, const char *name, FDecodedPicture &out)
{
	const int channels = png.ColorType == 2 ? 3 : png.ColorType == 4 ? 2 : png.ColorType == 6 ? 4 : 1;
	const size_t pitch = size_t(png.Width) * size_t(channels);
	TArray<uint8_t> samples;
	samples.Resize(unsigned(pitch * size_t(png.Height)));
	// Rows the image data never reaches stay black.
	memset(samples.Data(), 0, pitch * size_t(png.Height));
	if (!M_PngInflateImage(&reader, samples.Data(), png.Width, png.Height, int(pitch), png.BitDepth,
			png.ColorType, png.Interlace, png.IdatSize))
	{
		V_PictureWarning(name, "PNG image data does not inflate");
		return false;
	}

	// Index map and alpha per palette entry for paletted files.
	uint8_t map[256];
	uint8_t alpha[256];
	memset(alpha, 255, sizeof(alpha));
	if (png.ColorType == 3)
	{
		V_MapFilePalette(png.Palette, int(png.PaletteSize / 3), map);
		for (size_t i = 0; i < png.TransSize && i < 256; ++i)
			alpha[i] = png.Trans[i];
	}
	// The one transparent grey or colour of a file without alpha.
	const bool keyed = (png.ColorType == 0 && png.TransSize >= 2) || (png.ColorType == 2 && png.TransSize >= 6);
	const auto key = [&](int i) { return int(png.Trans[2 * i] << 8 | png.Trans[2 * i + 1]); };

	for (int y = 0; y < png.Height; ++y)
	{
		const uint8_t *row = samples.Data() + size_t(y) * pitch;
		for (int x = 0; x < png.Width; ++x)
		{
			const uint8_t *p = row + size_t(x) * size_t(channels);
			switch (png.ColorType)
			{
			case 3:
				if (alpha[p[0]] >= 128)
					out.SetIndex(x, y, map[p[0]]);
				break;
			case 0:
			{
				const int grey = ScaleSample(p[0], png.BitDepth);
				out.SetColor(x, y, grey, grey, grey, keyed && p[0] == key(0) ? 0 : 255);
				break;
			}
			case 2:
			{
				const bool clear = keyed && p[0] == key(0) && p[1] == key(1) && p[2] == key(2);
				out.SetColor(x, y, p[0], p[1], p[2], clear ? 0 : 255);
				break;
			}
			case 4:
				out.SetColor(x, y, p[0], p[0], p[0], p[1]);
				break;
			default:
				out.SetColor(x, y, p[0], p[1], p[2], p[3]);
				break;
			}
		}
	}
	return true;
}

// A picture decoded once and kept: an open PNG file is not there to decode
// again.
class FDecodedTexture : public FPixelTexture
{
public:
	explicit FDecodedTexture(const FDecodedPicture &picture)
	{
		Width = uint16_t(picture.Width);
		Height = uint16_t(picture.Height);
		CalcBitSize();
		KeptPixels.Resize(unsigned(Width) * Height);
		KeptMask.Resize(unsigned(Width) * Height);
		for (unsigned y = 0; y < Height; ++y)
			for (unsigned x = 0; x < Width; ++x)
			{
				KeptPixels[x * Height + y] = picture.Indexes[y * Width + x];
				KeptMask[x * Height + y] = picture.Opaque[y * Width + x];
			}
	}

protected:
	void MakePixels(TArray<uint8_t> &pixels, TArray<uint8_t> &mask) override
	{
		memcpy(pixels.Data(), KeptPixels.Data(), KeptPixels.Size());
		memcpy(mask.Data(), KeptMask.Data(), KeptMask.Size());
	}

private:
	TArray<uint8_t> KeptPixels;
	TArray<uint8_t> KeptMask;
};

// Reads a whole chunk of at most `most` bytes; false when it is larger or
// cut short.
bool ReadChunk(FPNGHandle *png, uint32_t id, uint8_t *buffer, size_t most, size_t &length)
{
	length = M_PngSeekChunk(png, id);
	if (length == 0)
		return true;
	return length <= most && png->File->Read(buffer, int32_t(length)) == int32_t(length);
}
}  // namespace

bool V_DecodePNG(const FBoundedReader &lump, const char *lumpName, FDecodedPicture &out)
{
	FPngLayout png;
	const char *reason = ReadPngLayout(lump, png);
	if (reason != nullptr || png.Width != out.Width || png.Height != out.Height)
		return false;
	MemoryReader reader(lump.Data(), int32_t(lump.Size()));
	reader.Seek(int32_t(png.IdatAt), SEEK_SET);
	return ConvertPng(png, reader, lumpName, out);
}

FTexture *PNGTexture_TryCreate(FPNGHandle *file, const char *fileName)
{
	if (file == nullptr || file->File == nullptr)
		return nullptr;
	const char *name = fileName != nullptr ? fileName : "(PNG file)";
	uint8_t header[13];
	uint8_t palette[768];
	uint8_t trans[256];
	size_t headerLength = 0;
	FPngLayout png;
	if (!ReadChunk(file, MakeChunkId('I', 'H', 'D', 'R'), header, sizeof(header), headerLength) ||
		headerLength != sizeof(header))
	{
		V_PictureWarning(name, "PNG header is missing");
		return nullptr;
	}
	const char *reason = ReadPngHeader(header, png);
	if (reason == nullptr && !ReadChunk(file, MakeChunkId('P', 'L', 'T', 'E'), palette, sizeof(palette), png.PaletteSize))
		reason = "PNG palette is missing or damaged";
	if (reason == nullptr && !ReadChunk(file, MakeChunkId('t', 'R', 'N', 'S'), trans, sizeof(trans), png.TransSize))
		reason = "PNG transparency is damaged";
	png.Palette = palette;
	png.Trans = trans;
	if (reason == nullptr)
		reason = CheckPalette(png);
	if (reason == nullptr)
	{
		png.IdatSize = M_PngSeekChunk(file, MakeChunkId('I', 'D', 'A', 'T'));
		if (png.IdatSize == 0)
			reason = "PNG has no image data";
	}
	if (reason != nullptr)
	{
		V_PictureWarning(name, reason);
		return nullptr;
	}
	FDecodedPicture picture;
	picture.Allocate(png.Width, png.Height);
	if (!ConvertPng(png, *file->File, name, picture))
		return nullptr;
	return new FDecodedTexture(picture);
}

// Picture lumps inside the video module: recognising a lump's format,
// decoding it to palette indexes, and the texture kinds built on that (a
// picture lump, a wall composed of patches, the built-in textures).
//
// A picture is recognised once, from its header, when its texture is made;
// its pixels are decoded only when something first draws it, and may be
// dropped and decoded again. Every size, offset and count in a lump is
// checked against the lump before it is used, and no side may be 0 or above
// MaxPictureSide, so a damaged lump costs a warning, never a wild read or a
// huge allocation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/m_bytereader.h"
#include "core/tarray.h"
#include "video/v_texture.h"

constexpr int MaxPictureSide = 4096;

enum EPictureFormat : uint8_t
{
	PIC_None,
	PIC_PNG,
	PIC_JPEG,
	PIC_DDS,
	PIC_IMGZ,
	PIC_Patch,
	PIC_PCX,
	PIC_TGA,
	PIC_RawPage,  // 320 x 200 indexes, row by row
	PIC_Flat,     // a square of indexes, row by row; only the texture manager names this
};

struct FPictureInfo
{
	EPictureFormat Format = PIC_None;
	int Width = 0;
	int Height = 0;
	int LeftOffset = 0;
	int TopOffset = 0;
	bool TrueColor = false;
};

// Decoder output, row by row: a palette index and an opacity byte per pixel.
struct FDecodedPicture
{
	int Width = 0;
	int Height = 0;
	TArray<uint8_t> Indexes;
	TArray<uint8_t> Opaque;

	// Sizes both arrays and makes every pixel transparent index 0.
	void Allocate(int width, int height);
	void SetIndex(int x, int y, uint8_t index)
	{
		const unsigned at = unsigned(y) * unsigned(Width) + unsigned(x);
		Indexes[at] = index;
		Opaque[at] = 1;
	}
	// A true-colour pixel goes through the colour cube; alpha below 128 is
	// transparent.
	void SetColor(int x, int y, int red, int green, int blue, int alpha);
};

// Prints the one warning of a lump that holds no usable picture.
void V_PictureWarning(const char *lumpName, const char *reason);
bool V_PictureSizeOk(int width, int height);
// A paletted source's pixel value: 255 becomes the palette's substitute.
uint8_t V_PaletteIndex(uint8_t value);
// Index map of a file's own palette (count red, green, blue triples, the rest
// black): the file's indexes as they are when the palette is the game's,
// else each colour's nearest game colour.
void V_MapFilePalette(const uint8_t *rgb, int count, uint8_t map[256]);

// Recognises the format from the bytes, in the fixed order of signatures,
// patch, PCX, TGA, raw page. False with one warning naming the lump when
// nothing fits or a recognised header is unusable.
bool V_IdentifyPicture(const FBoundedReader &lump, const char *lumpName, FPictureInfo &info);
// Decodes a lump identified before. False with a warning on bad data.
bool V_DecodePicture(const FBoundedReader &lump, const char *lumpName, const FPictureInfo &info, FDecodedPicture &out);

// The formats with headers of their own. Identify: 1 recognised, 0 not this
// format, -1 recognised but unusable (the warning is printed).
int V_IdentifyPNG(const FBoundedReader &lump, const char *lumpName, FPictureInfo &info);
bool V_DecodePNG(const FBoundedReader &lump, const char *lumpName, FDecodedPicture &out);
int V_IdentifyJPEG(const FBoundedReader &lump, const char *lumpName, FPictureInfo &info);
bool V_DecodeJPEG(const FBoundedReader &lump, const char *lumpName, FDecodedPicture &out);
int V_IdentifyDDS(const FBoundedReader &lump, const char *lumpName, FPictureInfo &info);
bool V_DecodeDDS(const FBoundedReader &lump, const char *lumpName, FDecodedPicture &out);

// A texture that holds its pixels column by column with a span list per
// column, made by MakePixels when first asked for.
class FPixelTexture : public FTexture
{
public:
	const uint8_t *ColumnData(unsigned int column, const FTextureSpan **spans) override;
	const uint8_t *PixelData() override;
	void Unload() override;

protected:
	// Fills Pixels (Width x Height, column-major) and Mask (1 opaque) for the
	// current size; a failure leaves them transparent.
	virtual void MakePixels(TArray<uint8_t> &pixels, TArray<uint8_t> &mask) = 0;
	void FillColumnTable(FTextureColumn *table) override;

private:
	void EnsurePixels();

	TArray<uint8_t> Pixels;
	TArray<FTextureSpan> Spans;
	TArray<uint32_t> ColumnSpans;  // per column, its first span
};

// A texture decoded from one picture lump (or a flat).
class FPictureTexture : public FPixelTexture
{
public:
	FPictureTexture(int lump, const FPictureInfo &info);
	bool TrueColorMode() override { return Info.TrueColor; }
	int SourceLump() const { return Lump; }

protected:
	void MakePixels(TArray<uint8_t> &pixels, TArray<uint8_t> &mask) override;

private:
	int Lump;
	FPictureInfo Info;
};

// The texture of a lump when it holds a picture (the lump's name, offsets and
// size), else null with the warning printed.
FPictureTexture *V_MakePictureTexture(int lump, ETextureUse useType);
// A flat of side x side indexes.
FPictureTexture *V_MakeFlatTexture(int lump, int side);

// The registry's start: the null and default textures when it is empty.
void V_EnsureTextureRegistry();
// Deletes every registered texture and empties the registry.
void V_ClearTextureRegistry();

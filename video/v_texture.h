// Textures: the picture class every wall, flat, sprite frame, graphic and
// glyph is, the one registry of them addressed by texture id, and the
// look-ups by name.
//
// Pixels are 8-bit palette indexes stored column by column. Each column comes
// with a span list, the runs of opaque rows, ended by {0, 0}; the drawers
// walk spans, so transparent rows cost nothing. A column loop takes every
// column of a texture at once, from a table the texture keeps, and makes no
// virtual call per column.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "core/tarray.h"

class FArchive;
struct FPNGHandle;
enum ELumpNamespace : int32_t;  // core/w_wad.h

enum ETextureUse : uint8_t
{
	USE_Any = 0,
	USE_Wall = 1,
	USE_Flat = 2,
	USE_Override = 3,     // from the texture namespace; replaces any use
	USE_Sprite = 4,       // a sprite frame
	USE_Decal = 7,
	USE_Graphic = 8,
	USE_FontGlyph = 9,
	USE_AutoPage = 11,
	USE_Null = 12,        // texture id 0
};

// A run of opaque rows of one column.
struct FTextureSpan
{
	uint16_t TopOffset;
	uint16_t Length;  // 0 ends the list
};

// The span lists of column-major pixels from their mask (non-zero = opaque):
// each column's list, ended by {0, 0}, starts at its entry of columnStarts.
void V_BuildColumnSpans(const uint8_t *mask, int width, int height, TArray<FTextureSpan> &spans,
	TArray<uint32_t> &columnStarts);

// One column of a texture as the column table holds it: its Height pixels
// and its span list.
struct FTextureColumn
{
	const uint8_t *Pixels;
	const FTextureSpan *Spans;
};

enum ETextureFlags : uint8_t
{
	TEXF_NoDecals = 0x01,
};

class FTexture
{
public:
	FTexture();  // empty name, scales 1.0, no rotation set
	virtual ~FTexture();

	// The pixels of column (column & WidthMask, or clamped where a texture
	// says so), height bytes, and its span list when spans is not null.
	// Makes the pixels first when they are not there.
	virtual const uint8_t *ColumnData(unsigned int column, const FTextureSpan **spans) = 0;
	// All pixels, column-major, Width x Height bytes.
	virtual const uint8_t *PixelData() = 0;
	// Releases the picture's pixels until they are needed again. Overrides
	// call this one, which drops the column table.
	virtual void Unload();
	// True when the pixels changed since they were last drawn (moving
	// pictures); the 2D drawing then fetches them again, and so does
	// FreshColumns.
	virtual bool HasChanged();
	// True when the source is a true-colour picture.
	virtual bool TrueColorMode();
	// Drops a platform copy of the picture; nothing here.
	virtual void KillNative();
	// Copies the picture's opaque pixels, through the remap when given, into a
	// column-major block of width x height at (x, y), clipped to the block.
	virtual void CopyToBlock(uint8_t *dest, int destWidth, int destHeight, int x, int y,
		const uint8_t *remap = nullptr);

	// After Width and Height are set: WidthBits = log2 width rounded down,
	// WidthMask = 2^WidthBits - 1, HeightBits = log2 height rounded up, at
	// least 1.
	void CalcBitSize();

	// Every column at once: entry x is column x, for x below Width. The table
	// is made on first use by one virtual call and kept until Unload() or a
	// change of size; the pointers stay good as long as the table does.
	// Columns() checks no more, so it may be used once per drawn column.
	const FTextureColumn *Columns()
	{
		if (ColumnTable.Size() == Width && ColumnTableHeight == Height)
			return ColumnTable.Data();
		return MakeColumnTable();
	}
	// As Columns(), after asking HasChanged() whether the table is stale;
	// once per picture drawn, before its column loop.
	const FTextureColumn *FreshColumns();

	char Name[9];
	ETextureUse UseType;
	uint8_t Flags;
	uint8_t WidthBits;
	uint8_t HeightBits;
	int16_t LeftOffset;
	int16_t TopOffset;
	uint16_t Width;
	uint16_t Height;
	uint16_t WidthMask;
	// 0xFFFF when the texture is not a sprite frame.
	uint16_t Rotations;
	// Drawn size = pixel size / scale; 16.16.
	fixed_t ScaleX;
	fixed_t ScaleY;

protected:
	// Fills Width entries, one per column; by default through ColumnData.
	virtual void FillColumnTable(FTextureColumn *table);
	// Forgets the column table; for a texture whose pixels move.
	void DropColumnTable();

private:
	const FTextureColumn *MakeColumnTable();

	TArray<FTextureColumn> ColumnTable;
	uint16_t ColumnTableHeight = 0;
};

// The one registry of pictures. Id 0 is the null texture; the default texture
// follows. Ids are never reused while the registry lives.
class FTextureRegistry
{
public:
	FTextureRegistry() = default;
	// The registry owns its textures; what is left at program end goes with it.
	~FTextureRegistry();
	FTextureRegistry(const FTextureRegistry &) = delete;
	FTextureRegistry &operator=(const FTextureRegistry &) = delete;

	int Count() const { return int(Textures.Size()); }
	// The texture of an id; null for a negative id or one at or above the count.
	FTexture *operator[](int id) const;
	// The texture to draw for an id: through the animation translation.
	FTexture *Translated(int id) const;
	// Registers a texture and returns its id; the registry owns it.
	int Add(FTexture *texture);

	TArray<FTexture *> Textures;
	// Animation translation: id to the id to draw; rewritten by animations and
	// switches every frame.
	TArray<int> Translation;
};

extern FTextureRegistry TextureRegistry;

// Registers the walls, flats, overrides and hi-res replacements of the loaded
// resource files after what is registered already (the fonts' glyphs); the
// renderer's start-up calls it, and it runs once until the shutdown, which
// deletes every texture.
void R_InitTextureManager();
void R_ShutdownTextureManager();

// How a look-up by name may widen past the asked use type; flags combine.
enum ETextureLookup : uint8_t
{
	LOOKUP_Exact = 0,
	// Takes a texture of another use type when none of the asked one exists
	// (a map naming a flat on a wall).
	LOOKUP_AnyUseType = 0x01,
	// Lets an override texture (from the texture namespace) match any use
	// type, ahead of the asked one.
	LOOKUP_Overrides = 0x02,
};
constexpr ETextureLookup operator|(ETextureLookup a, ETextureLookup b)
{
	return ETextureLookup(uint8_t(a) | uint8_t(b));
}

// Texture id by name and use type; -1 when missing, 0 for "-".
int R_LookupTexture(const char *name, ETextureUse useType, ETextureLookup flags = LOOKUP_Exact);
// As above, but null, "" and "-" give 0 and an unknown name prints
// "Unknown texture" and gives the default texture.
int R_LookupTextureWarn(const char *name, ETextureUse useType, ETextureLookup flags = LOOKUP_Exact);
// The texture object by name, or null.
FTexture *R_FindTexture(const char *name, ETextureUse useType, ETextureLookup flags = LOOKUP_Exact);
// The texture of a texture id; null for an id with no texture.
FTexture *R_GetTexture(int id);
// The id of a graphic made from the lump of that name in the lump namespace
// (NSP_GRAPHICS graphics, NSP_SPRITES sprite frames), created on first use;
// -1 when there is none.
int R_AddPatchByName(const char *name, ELumpNamespace nameSpace);
// Makes and registers a texture from a lump; -1 when the lump holds no picture.
int R_AddTextureFromLump(int lump, ETextureUse useType);
// A new texture made from a lump, owned by the caller; null when it holds none.
FTexture *R_CreateTextureFromLump(int lump, ETextureUse useType);

// A texture decoded at once from an open PNG file (bit depths 1, 2, 4, 8;
// colour types 0, 2, 3, 4, 6), owned by the caller; null with a warning naming
// the file when it holds no such picture.
FTexture *PNGTexture_TryCreate(FPNGHandle *png, const char *fileName);

// A texture reference in an archive: the use type byte, then the name.
void R_SaveTextureRef(FArchive &arc, int id);
int R_LoadTextureRef(FArchive &arc);

// A list of texture ids looked up once by name.
class FImageSet
{
public:
	// Looks each name up with override textures allowed.
	void Init(const char *const *names, int count, ETextureUse useType);
	void Uninit();
	// The texture, or null for a bad index or a missing one.
	FTexture *operator[](int index) const;

private:
	TArray<int> Ids;
};

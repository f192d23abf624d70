// The picture class, the one registry of textures and every look-up by name:
// the null and default textures, textures made from lumps, graphics made on
// first use, texture references in archives and image sets.
//
// Names are kept upper case in one hash of chains, newest first, so a later
// resource file's texture of the same name and use type wins; the use type is
// checked while walking a chain. Pixels are made only when first drawn; so
// is a texture's column table, dropped with its pixels.
#include "video/v_texture.h"

#include <cstring>
#include <utility>

#include "console/c_print.h"
#include "core/farchive.h"
#include "core/namehash.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "video/v_palette.h"
#include "video/v_picture.h"

// A texture's id is its index in Textures. Translation and HashNext are indexed by the same id, so
// PushTexture grows all three together.
FTextureRegistry TextureRegistry;

// ---------------------------------------------------------------------------
// FTexture

FTexture::FTexture()
	: Name{}, UseType(USE_Any), Flags(0), WidthBits(0), HeightBits(0), LeftOffset(0), TopOffset(0), Width(0),
	  Height(0), WidthMask(0), Rotations(0xFFFF), ScaleX(FRACUNIT), ScaleY(FRACUNIT)
{
}

FTexture::~FTexture() = default;

void FTexture::Unload()
{
	// The table's entries point into the texture's pixels and spans, so it must not outlive them.
	DropColumnTable();
}

bool FTexture::HasChanged()
{
	return false;
}

bool FTexture::TrueColorMode()
{
	return false;
}

void FTexture::KillNative() {}

// Copies the opaque spans into a column-major block, clipped on all four sides. Pixels outside the
// spans leave the destination as it was, so pictures can be laid over each other.
void FTexture::CopyToBlock(uint8_t *dest, int destWidth, int destHeight, int x, int y, const uint8_t *remap)
{
	if (dest == nullptr || destWidth <= 0 || destHeight <= 0)
		return;
	for (int column = 0; column < Width; ++column)
	{
		const int dx = x + column;
		if (dx < 0 || dx >= destWidth)
			continue;
		const FTextureSpan *span;
		const uint8_t *pixels = ColumnData(unsigned(column), &span);
		// Each destination column takes destHeight bytes, so column dx starts at dx * destHeight.
		uint8_t *out = dest + size_t(dx) * size_t(destHeight);
		for (; span->Length != 0; ++span)
			for (int row = span->TopOffset; row < span->TopOffset + span->Length; ++row)
			{
				const int dy = y + row;
				if (dy >= 0 && dy < destHeight)
					out[dy] = remap != nullptr ? remap[pixels[row]] : pixels[row];
			}
	}
}

const FTextureColumn *FTexture::FreshColumns()
{
	// An empty table holds nothing stale, so HasChanged is not asked then.
	if (ColumnTable.Size() != 0 && HasChanged())
		DropColumnTable();
	return Columns();
}

// The general way, one virtual ColumnData call per column; FPixelTexture overrides it to prepare
// its pixels once for the whole table.
void FTexture::FillColumnTable(FTextureColumn *table)
{
	for (unsigned column = 0; column < Width; ++column)
		table[column].Pixels = ColumnData(column, &table[column].Spans);
}

void FTexture::DropColumnTable()
{
	ColumnTable.Clear();
	ColumnTable.ShrinkToFit();
	ColumnTableHeight = 0;
}

const FTextureColumn *FTexture::MakeColumnTable()
{
	// Filled aside: making the pixels may drop the table being made.
	TArray<FTextureColumn> table;
	table.Resize(Width);
	if (Width != 0)
		FillColumnTable(table.Data());
	ColumnTable = std::move(table);
	ColumnTableHeight = Height;
	return ColumnTable.Data();
}

// WidthBits rounds down and HeightBits rounds up, to at least 1. A 100 x 100 texture gets
// WidthBits 6 (64, so WidthMask 63) and HeightBits 7 (128).
void FTexture::CalcBitSize()
{
	int widthBits = 0;
	while (widthBits < 15 && (2 << widthBits) <= Width)
		++widthBits;
	WidthBits = uint8_t(widthBits);
	WidthMask = uint16_t((1u << widthBits) - 1);
	int heightBits = 1;
	while (heightBits < 16 && (1 << heightBits) < Height)
		++heightBits;
	HeightBits = uint8_t(heightBits);
}

// ---------------------------------------------------------------------------
// Textures with their own pixels

void V_BuildColumnSpans(const uint8_t *mask, int width, int height, TArray<FTextureSpan> &spans,
	TArray<uint32_t> &columnStarts)
{
	// Turns each mask column into runs of opaque rows. A column of 0, 1, 1, 0, 1 gives the spans
	// {1, 2}, {4, 1} and the closing {0, 0}.
	spans.Clear();
	columnStarts.Clear();
	for (int x = 0; x < width; ++x)
	{
		// An index is kept rather than a pointer, because later pushes may move the span array.
		columnStarts.Push(spans.Size());
		const uint8_t *column = mask + size_t(x) * size_t(height);
		for (int y = 0; y < height;)
		{
			if (column[y] == 0)
			{
				++y;
				continue;
			}
			const int top = y;
			while (y < height && column[y] != 0)
				++y;
			spans.Push({uint16_t(top), uint16_t(y - top)});
		}
		// Length 0 ends the list for readers. A fully transparent column gets this record too, so
		// its start index still names a real span.
		spans.Push({0, 0});
	}
}

// Makes the pixels when the array sizes do not fit the current Width and Height. The sizes are the
// only mark of being made, so emptying the arrays in Unload is enough to have them made again.
void FPixelTexture::EnsurePixels()
{
	const unsigned count = unsigned(Width) * unsigned(Height);
	if (ColumnSpans.Size() == Width && Pixels.Size() == count)
		return;
	// The table points into the arrays about to be refilled.
	DropColumnTable();
	TArray<uint8_t> mask;
	// Clearing first keeps old pixels from surviving the resize when MakePixels returns without
	// writing.
	Pixels.Clear();
	Pixels.Resize(count);
	mask.Resize(count);
	MakePixels(Pixels, mask);

	// This gives ColumnSpans one entry per column even after a failed decode, so a bad lump is not
	// decoded and reported again until the texture is unloaded or resized.
	V_BuildColumnSpans(mask.Data(), Width, Height, Spans, ColumnSpans);
}

const uint8_t *FPixelTexture::ColumnData(unsigned int column, const FTextureSpan **spans)
{
	// An empty picture still hands out a closed span list and a readable byte, so callers need no
	// special case.
	static const FTextureSpan noSpans[1] = {{0, 0}};
	static const uint8_t noPixels[1] = {0};
	EnsurePixels();
	if (Width == 0 || Height == 0)
	{
		if (spans != nullptr)
			*spans = noSpans;
		return noPixels;
	}
	// Power-of-two widths tile through the mask; others wrap all the same,
	// so no column index ever leaves the picture.
	const unsigned x = (Width & (Width - 1)) == 0 ? column & WidthMask : column % Width;
	if (spans != nullptr)
		*spans = &Spans[ColumnSpans[x]];
	return Pixels.Data() + size_t(x) * Height;
}

void FPixelTexture::FillColumnTable(FTextureColumn *table)
{
	EnsurePixels();
	// Here x stays below Width, so ColumnData's wrapping is not needed.
	for (unsigned x = 0; x < Width; ++x)
		table[x] = {Pixels.Data() + size_t(x) * Height, &Spans[ColumnSpans[x]]};
}

const uint8_t *FPixelTexture::PixelData()
{
	static const uint8_t noPixels[1] = {0};
	EnsurePixels();
	return Pixels.Size() != 0 ? Pixels.Data() : noPixels;
}

// Pointers handed out earlier by ColumnData, PixelData or the column table are dead after this;
// callers must ask again.
void FPixelTexture::Unload()
{
	FTexture::Unload();
	Pixels.Clear();
	Pixels.ShrinkToFit();
	Spans.Clear();
	Spans.ShrinkToFit();
	ColumnSpans.Clear();
	ColumnSpans.ShrinkToFit();
}

// ---------------------------------------------------------------------------
// Pictures from lumps

namespace
{
// The lump's bytes, or false when it cannot be read.
bool ReadWholeLump(int lump, TArray<uint8_t> &bytes)
{
	const int32_t length = W_LumpLength(lump);
	if (length < 0 || lump < 0 || lump >= W_LumpCount())
		return false;
	bytes.Resize(unsigned(length));
	// A lump of length 0 still counts as read and gives an empty array.
	if (length > 0)
		W_ReadLump(lump, bytes.Data());
	return true;
}

const char *LumpDisplayName(int lump)
{
	const char *name = W_LumpFullName(lump);
	return name != nullptr ? name : "(no lump)";
}
}  // namespace

FPictureTexture::FPictureTexture(int lump, const FPictureInfo &info) : Lump(lump), Info(info)
{
	char name[8] = {};
	W_LumpName(name, lump);
	// The bytes are copied without changing case, while FindNamed compares exactly with an
	// upper-case key, so a look-up finds only textures whose lump name is upper case.
	W_CopyName8(Name, name, ENameCopy::Bytes);
	// The sides of an identified picture are at most MaxPictureSide, so they fit in 16 bits.
	Width = uint16_t(info.Width);
	Height = uint16_t(info.Height);
	LeftOffset = int16_t(info.LeftOffset);
	TopOffset = int16_t(info.TopOffset);
	// Reads Width and Height, so it has to follow them.
	CalcBitSize();
}

// The lump is read afresh each time, since only its number and header facts are kept. Any early
// return leaves the picture transparent.
void FPictureTexture::MakePixels(TArray<uint8_t> &pixels, TArray<uint8_t> &mask)
{
	TArray<uint8_t> bytes;
	if (!ReadWholeLump(Lump, bytes))
		return;
	FDecodedPicture decoded;
	const char *name = LumpDisplayName(Lump);
	// A decoder that fails has said why; the picture stays transparent.
	if (!V_DecodePicture({bytes.Data(), bytes.Size()}, name, Info, decoded))
		return;
	// Turns the decoder's rows into columns. In a picture 4 wide and 3 high, pixel (2, 1) moves
	// from 1 * 4 + 2 = 6 to 2 * 3 + 1 = 7.
	for (unsigned y = 0; y < Height; ++y)
		for (unsigned x = 0; x < Width; ++x)
		{
			const unsigned from = y * Width + x;
			const unsigned to = x * Height + y;
			pixels[to] = decoded.Indexes[from];
			mask[to] = decoded.Opaque[from];
		}
}

FPictureTexture *V_MakePictureTexture(int lump, ETextureUse useType)
{
	TArray<uint8_t> bytes;
	if (!ReadWholeLump(lump, bytes))
		return nullptr;
	FPictureInfo info;
	if (!V_IdentifyPicture({bytes.Data(), bytes.Size()}, LumpDisplayName(lump), info))
		return nullptr;
	// The new texture is not registered yet; it belongs to the caller until TextureRegistry.Add
	// takes it over.
	FPictureTexture *texture = new FPictureTexture(lump, info);
	texture->UseType = useType;
	return texture;
}

// The side is taken on the caller's word: the lump is not read until the pixels are first asked
// for.
FPictureTexture *V_MakeFlatTexture(int lump, int side)
{
	FPictureTexture *texture = new FPictureTexture(lump, {.Format = PIC_Flat, .Width = side, .Height = side});
	texture->UseType = USE_Flat;
	return texture;
}

// ---------------------------------------------------------------------------
// The null texture and the default texture

namespace
{
// Must match the order of the pushes in EnsureBuiltins.
constexpr int DefaultTextureId = 1;
constexpr int CheckerSide = 64;
constexpr int CheckerCell = 8;

// Both built-in textures keep an empty name, so LinkName leaves them out of the hash and they are
// reached by id alone.
class FBuiltinTexture : public FPixelTexture
{
public:
	explicit FBuiltinTexture(bool checker) : Checker(checker)
	{
		Width = Height = uint16_t(checker ? CheckerSide : 1);
		UseType = checker ? USE_Any : USE_Null;
		CalcBitSize();
	}

protected:
	void MakePixels(TArray<uint8_t> &pixels, TArray<uint8_t> &mask) override
	{
		// The null texture writes nothing, so its single pixel stays transparent.
		if (!Checker)
			return;
		// The palette is read when the pixels are made, not in the constructor, so the registry
		// can start without one.
		const uint8_t dark = GamePalette.BlackIndex;
		const uint8_t light = GamePalette.ColorCube[V_ColorCubeIndex(255, 255, 255)];
		for (unsigned x = 0; x < Width; ++x)
			for (unsigned y = 0; y < Height; ++y)
			{
				// Cells alternate by the parity of their sum: (8, 0) gives 1 + 0, light; (8, 8)
				// gives 1 + 1, dark.
				pixels[x * Height + y] = ((x / CheckerCell + y / CheckerCell) & 1) != 0 ? light : dark;
				mask[x * Height + y] = 1;
			}
	}

private:
	bool Checker;
};

// Lumps asked for as graphics that hold no picture.
TArray<int> RefusedGraphicLumps;

// Chains of ids by name hash, newest first; -1 ends a chain.
constexpr unsigned HashBuckets = 1024;
// Indexed by bucket: the newest id in each chain. It is empty until EnsureBuiltins has run.
TArray<int> HashHeads;
// Indexed by texture id: the next older id in the same bucket.
TArray<int> HashNext;

unsigned BucketOf(const char *name8)
{
	// The mask works as a remainder because HashBuckets is a power of two. An 8-character name may
	// have no closing zero, hence strnlen.
	return MakeNameHashLen(name8, strnlen(name8, 8)) & (HashBuckets - 1);
}

void LinkName(int id)
{
	FTexture *texture = TextureRegistry.Textures[unsigned(id)];
	// Pushed even for a texture that is not linked, or later ids would no longer match their
	// places in HashNext.
	HashNext.Push(-1);
	if (texture == nullptr || texture->Name[0] == '\0')
		return;
	const unsigned bucket = BucketOf(texture->Name);
	// With 5 at the head, linking 9 sets HashNext[9] to 5 and the head to 9, so the newer texture
	// is met first.
	HashNext[unsigned(id)] = HashHeads[bucket];
	HashHeads[bucket] = id;
}

// A new id translates to itself. EnsureBuiltins must have run before, since LinkName indexes
// HashHeads.
int PushTexture(FTexture *texture)
{
	const int id = int(TextureRegistry.Textures.Push(texture));
	TextureRegistry.Translation.Push(id);
	LinkName(id);
	return id;
}

void EnsureBuiltins()
{
	// An empty registry is the sign to start, both the first time and after
	// V_ClearTextureRegistry.
	if (TextureRegistry.Textures.Size() != 0)
		return;
	HashHeads.Clear();
	HashHeads.Resize(HashBuckets);
	for (int &head : HashHeads)
		head = -1;
	HashNext.Clear();
	TextureRegistry.Translation.Clear();
	// The order fixes the ids: the null texture gets 0 and the checkerboard 1, which look-ups and
	// archives rely on.
	PushTexture(new FBuiltinTexture(false));
	PushTexture(new FBuiltinTexture(true));
}

// The upper-cased first 8 characters, NUL-padded.
void NameKey(const char *name, char key[9])
{
	W_CopyName8(key, name, ENameCopy::Upper);
}

// The newest texture of that name whose use type passes the test; -1 when none.
template <typename Accept> int FindNamed(const char *key, Accept accept)
{
	// A chain mixes different names that share a bucket, so the name is compared in full, and a
	// match of the wrong use type does not stop the walk. The registry must have been started.
	for (int id = HashHeads[BucketOf(key)]; id >= 0; id = HashNext[unsigned(id)])
	{
		const FTexture *texture = TextureRegistry.Textures[unsigned(id)];
		if (texture != nullptr && memcmp(texture->Name, key, 8) == 0 && accept(texture->UseType))
			return id;
	}
	return -1;
}

ETextureUse UseTypeOfNamespace(ELumpNamespace nameSpace)
{
	return nameSpace == NSP_SPRITES ? USE_Sprite : USE_Graphic;
}
}  // namespace

void V_ClearTextureRegistry()
{
	// Texture pointers and ids held elsewhere mean nothing after this. The hash stays without
	// buckets until EnsureBuiltins runs again, and refused lumps get a new try.
	for (FTexture *texture : TextureRegistry.Textures)
		delete texture;
	TextureRegistry.Textures.Clear();
	TextureRegistry.Translation.Clear();
	HashNext.Clear();
	HashHeads.Clear();
	RefusedGraphicLumps.Clear();
}

void V_EnsureTextureRegistry()
{
	EnsureBuiltins();
}

// ---------------------------------------------------------------------------
// The registry

FTextureRegistry::~FTextureRegistry()
{
	// At exit the hash arrays, defined after TextureRegistry, are already destroyed, so this must
	// touch only the textures.
	for (FTexture *texture : Textures)
		delete texture;
}

FTexture *FTextureRegistry::operator[](int id) const
{
	// The negative test lets the -1 of a failed look-up pass straight in and come out as null.
	if (id < 0 || unsigned(id) >= Textures.Size())
		return nullptr;
	return Textures[unsigned(id)];
}

FTexture *FTextureRegistry::Translated(int id) const
{
	if (id < 0 || unsigned(id) >= Textures.Size() || unsigned(id) >= Translation.Size())
		return nullptr;
	// The translated id goes through the checked operator, so a bad translation gives null too.
	return (*this)[Translation[unsigned(id)]];
}

// Takes ownership of the texture. Starting the registry first keeps ids 0 and 1 for the built-in
// textures, so the first added one gets 2.
int FTextureRegistry::Add(FTexture *texture)
{
	if (texture == nullptr)
		return -1;
	EnsureBuiltins();
	return PushTexture(texture);
}

// ---------------------------------------------------------------------------
// Look-ups

int R_LookupTexture(const char *name, ETextureUse useType, ETextureLookup flags)
{
	if (name == nullptr || name[0] == '\0')
		return -1;
	// The name "-" stands for no texture, which is a valid answer and not a failure.
	if (strcmp(name, "-") == 0)
		return 0;
	EnsureBuiltins();
	char key[9];
	NameKey(name, key);
	const auto isPicture = [](int use) { return use != USE_Null; };
	// Here the flags are ignored and no lump is loaded; the newest match of any type but USE_Null
	// wins, overrides included.
	if (useType == USE_Any)
		return FindNamed(key, isPicture);

	if ((flags & LOOKUP_Overrides) != 0)
	{
		// An override is tried before the exact type, so it hides a normal texture of the same
		// name.
		const int id = FindNamed(key, [](int use) { return use == USE_Override; });
		if (id >= 0)
			return id;
	}
	const int exact = FindNamed(key, [useType](int use) { return use == useType; });
	if (exact >= 0)
		return exact;
	// Graphics are made from their lumps the first time they are asked for.
	if (useType == USE_Graphic)
	{
		const int id = R_AddPatchByName(name, NSP_GRAPHICS);
		if (id >= 0)
			return id;
	}
	if ((flags & LOOKUP_AnyUseType) == 0)
		return -1;
	// Overrides stay excluded: a caller that wants them has tried them above, and one that did not
	// ask must not get one.
	return FindNamed(key, [](int use) { return use != USE_Null && use != USE_Override; });
}

int R_LookupTextureWarn(const char *name, ETextureUse useType, ETextureLookup flags)
{
	// Both spellings of no texture give the null texture without a warning, where R_LookupTexture
	// gives -1 for an empty name.
	if (name == nullptr || name[0] == '\0' || strcmp(name, "-") == 0)
		return 0;
	const int id = R_LookupTexture(name, useType, flags);
	if (id >= 0)
		return id;
	C_Print("Unknown texture: \"%s\"\n", name);
	// The checkerboard makes the missing texture visible, and the caller never receives a negative
	// id.
	return DefaultTextureId;
}

FTexture *R_FindTexture(const char *name, ETextureUse useType, ETextureLookup flags)
{
	return R_GetTexture(R_LookupTexture(name, useType, flags));
}

FTexture *R_GetTexture(int id)
{
	return TextureRegistry[id];
}

int R_AddPatchByName(const char *name, ELumpNamespace nameSpace)
{
	if (name == nullptr || name[0] == '\0')
		return -1;
	EnsureBuiltins();
	const ETextureUse useType = UseTypeOfNamespace(nameSpace);
	char key[9];
	NameKey(name, key);
	// Keeps a graphic that is asked for repeatedly from being registered twice.
	const int existing = FindNamed(key, [useType](int use) { return use == useType; });
	if (existing >= 0)
		return existing;
	const int lump = W_FindLumpNum(name, nameSpace);
	if (lump < 0)
		return -1;
	// A lump that held no picture was reported once; asking again (a status
	// bar asks every frame) stays quiet.
	for (int failed : RefusedGraphicLumps)
		if (failed == lump)
			return -1;
	const int id = R_AddTextureFromLump(lump, useType);
	// Remembered by lump number until V_ClearTextureRegistry empties the list.
	if (id < 0)
		RefusedGraphicLumps.Push(lump);
	return id;
}

int R_AddTextureFromLump(int lump, ETextureUse useType)
{
	FTexture *texture = R_CreateTextureFromLump(lump, useType);
	return texture != nullptr ? TextureRegistry.Add(texture) : -1;
}

FTexture *R_CreateTextureFromLump(int lump, ETextureUse useType)
{
	return V_MakePictureTexture(lump, useType);
}

// ---------------------------------------------------------------------------
// Texture references in archives: the use type byte, then the name. The two
// unnamed textures go out without a name and come back by use type.

void R_SaveTextureRef(FArchive &arc, int id)
{
	// Ids depend on the order of registration, so name and use type are written instead. An id out
	// of range is saved like the null texture.
	const FTexture *texture = TextureRegistry[id];
	uint8_t useType = texture != nullptr ? uint8_t(texture->UseType) : uint8_t(USE_Null);
	arc.SerializeByte(useType);
	arc.WriteNameRef(texture != nullptr && texture->Name[0] != '\0' ? texture->Name : nullptr);
}

int R_LoadTextureRef(FArchive &arc)
{
	uint8_t useType = 0;
	arc.SerializeByte(useType);
	const char *name = arc.ReadNameRef();
	// Without a name only the use type is left to go by: USE_Null gives 0, and everything else
	// gives the checkerboard.
	if (name == nullptr)
		return useType == USE_Null ? 0 : DefaultTextureId;
	const int id = R_LookupTexture(name, ETextureUse(useType));
	if (id >= 0)
		return id;
	C_Print("Unknown texture: \"%s\"\n", name);
	return DefaultTextureId;
}

// ---------------------------------------------------------------------------
// Image sets

void FImageSet::Init(const char *const *names, int count, ETextureUse useType)
{
	// A second Init replaces the set instead of appending to it.
	Uninit();
	// A missing name still takes a place, as -1, so index i keeps matching names[i] and yields
	// null.
	for (int i = 0; i < count && names != nullptr; ++i)
		Ids.Push(names[i] != nullptr ? R_LookupTexture(names[i], useType, LOOKUP_Overrides) : -1);
}

void FImageSet::Uninit()
{
	// Only the ids are dropped; the textures still belong to the registry.
	Ids.Clear();
}

FTexture *FImageSet::operator[](int index) const
{
	if (index < 0 || unsigned(index) >= Ids.Size())
		return nullptr;
	// Looked up by id at each use, so the set holds no texture pointers that could go stale.
	return TextureRegistry[Ids[unsigned(index)]];
}

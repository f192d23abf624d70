// The texture manager's start-up: walls composed of patches (PNAMES with
// TEXTURE1 and TEXTURE2), flats, override pictures from the texture
// namespace, and high-resolution replacements (the hi-res namespace and
// HIRESTEX), which keep the size of what they replace through their scales.
//
// Graphics are not gathered here: the look-ups make them from their lumps
// the first time they are asked for. Patch pictures are shared by every wall
// that uses them and are decoded when the first such wall is drawn.
#include "video/v_texture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/c_print.h"
#include "core/refstring.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "video/v_picture.h"

namespace
{
// One PNAMES entry: its lump and, once a wall needed it, its picture.
struct FPatchEntry
{
	int Lump = -1;
	bool Tried = false;  // the picture was asked for once (and made or refused)
	FPictureTexture *Picture = nullptr;
};

TArray<FPatchEntry> PatchTable;
// Textures a hi-res picture took the place of. Fonts made before start-up
// may still hold them, so they live until the registry goes.
TArray<FTexture *> ReplacedTextures;
bool ManagerReady;

// The pictures above belong to the manager; what is left at program end goes
// with it (declared after the arrays, so it runs before they are destroyed).
struct FManagerPictures
{
	~FManagerPictures()
	{
		for (FTexture *texture : ReplacedTextures)
			delete texture;
		for (FPatchEntry &entry : PatchTable)
			delete entry.Picture;
	}
} ManagerPictures;

FPictureTexture *PatchPicture(unsigned index)
{
	if (index >= PatchTable.Size())
		return nullptr;
	FPatchEntry &entry = PatchTable[index];
	if (!entry.Tried)
	{
		entry.Tried = true;
		entry.Picture = entry.Lump >= 0 ? V_MakePictureTexture(entry.Lump, USE_Wall) : nullptr;
	}
	return entry.Picture;
}

struct FWallPatch
{
	int16_t OriginX;
	int16_t OriginY;
	uint16_t Patch;  // PNAMES index
};

// A wall drawn from patches placed on it, later ones over earlier ones.
class FCompositeTexture : public FPixelTexture
{
public:
	TArray<FWallPatch> Patches;

protected:
	void MakePixels(TArray<uint8_t> &pixels, TArray<uint8_t> &mask) override
	{
		for (const FWallPatch &placed : Patches)
		{
			FPictureTexture *patch = PatchPicture(placed.Patch);
			if (patch != nullptr)
				Compose(*patch, placed.OriginX, placed.OriginY, pixels, mask);
		}
	}

private:
	void Compose(FPictureTexture &patch, int originX, int originY, TArray<uint8_t> &pixels, TArray<uint8_t> &mask)
	{
		for (int column = 0; column < patch.Width; ++column)
		{
			const int x = originX + column;
			if (x < 0 || x >= Width)
				continue;
			const FTextureSpan *span;
			const uint8_t *source = patch.ColumnData(unsigned(column), &span);
			for (; span->Length != 0; ++span)
				for (int row = span->TopOffset; row < span->TopOffset + span->Length; ++row)
				{
					const int y = originY + row;
					if (y < 0 || y >= Height)
						continue;
					const unsigned at = unsigned(x) * Height + unsigned(y);
					pixels[at] = source[row];
					mask[at] = 1;
				}
		}
	}
};

struct FLumpBytes
{
	int Lump = -1;
	TArray<uint8_t> Bytes;

	FBoundedReader Reader() const { return {Bytes.Data(), Bytes.Size()}; }
	const char *Name() const { return W_LumpFullName(Lump); }
};

bool LoadLump(int lump, FLumpBytes &out)
{
	const int32_t length = lump >= 0 ? W_LumpLength(lump) : -1;
	if (length < 0)
		return false;
	out.Lump = lump;
	out.Bytes.Resize(unsigned(length));
	if (length > 0)
		W_ReadLump(lump, out.Bytes.Data());
	return true;
}

constexpr size_t PatchNameSize = 8;

// A count read from a lump, cut to the records of recordSize bytes that fit
// after it (none for a negative count), with a warning when it had to be.
int64_t ClampedCount(int64_t count, size_t recordSize, const FBoundedReader &lump, const char *lumpName,
	const char *what)
{
	if (count >= 0 && FBoundedReader::TableFits(uint64_t(count), recordSize, lump.Remaining()))
		return count;
	const int64_t fits = int64_t(lump.RecordsLeft(recordSize));
	C_PrintAtLevel(PL_WARNING, "%s: %lld %s do not fit the lump; %lld read\n", lumpName, static_cast<long long>(count),
		what, static_cast<long long>(fits));
	return count < 0 ? 0 : fits;
}

// A PNAMES name is looked for as the games' own data expects: in the patch
// namespace (where plain lumps of a WAD count too), then as any lump of that
// name, the latest one winning; real data names sprite frames as patches.
// Zip members outside the known folders answer to their full names only.
int FindPatchLump(const char *name)
{
	const int patch = W_FindLumpNum(name, NSP_PATCHES);
	if (patch >= 0)
		return patch;
	int found = -1;
	int cursor = 0;
	for (int lump = W_NextMatch(name, &cursor, true); lump >= 0; lump = W_NextMatch(name, &cursor, true))
		if (W_LumpNamespace(lump) != NSP_HIDDEN)
			found = lump;
	return found;
}

void LoadPatchNames()
{
	FLumpBytes pnames;
	if (!LoadLump(W_FindLumpNum("PNAMES"), pnames))
		return;
	FBoundedReader lump = pnames.Reader();
	uint32_t storedCount = 0;
	if (!lump.ReadU32(storedCount))
	{
		C_PrintAtLevel(PL_WARNING, "%s: the lump is too short for its count\n", pnames.Name());
		return;
	}
	const int64_t count = ClampedCount(int32_t(storedCount), PatchNameSize, lump, pnames.Name(), "names");
	FBoundedReader names;
	lump.Table(uint64_t(count), PatchNameSize, names);
	for (int64_t i = 0; i < count; ++i)
	{
		char name[9];
		names.NameAt(size_t(i) * PatchNameSize, name);
		PatchTable.Push({.Lump = FindPatchLump(name)});
	}
}

// The two record layouts of TEXTURE1/TEXTURE2: the common one, and a compact
// one without the 4 unused bytes and with 6-byte patch entries.
struct FRecordLayout
{
	size_t CountAt;    // patch count within the record
	size_t Header;     // bytes before the first patch entry
	size_t PatchSize;  // bytes per patch entry
};

constexpr FRecordLayout CommonLayout = {.CountAt = 20, .Header = 22, .PatchSize = 10};
constexpr FRecordLayout CompactLayout = {.CountAt = 16, .Header = 18, .PatchSize = 6};

// The record's size in a layout, or 0 when it does not fit the lump.
size_t RecordSize(const FBoundedReader &lump, uint32_t offset, const FRecordLayout &layout)
{
	if (!lump.Has(offset, layout.Header))
		return 0;
	const size_t size = layout.Header + size_t(lump.LE16At(offset + layout.CountAt)) * layout.PatchSize;
	return lump.Has(offset, size) ? size : 0;
}

// The layout under which more records end exactly where the next one (or the
// lump) begins; the common one when that does not tell.
const FRecordLayout &DetectLayout(const FBoundedReader &lump, const TArray<uint32_t> &offsets)
{
	TArray<uint32_t> sorted(offsets);
	std::sort(sorted.begin(), sorted.end());
	int common = 0;
	int compact = 0;
	for (unsigned i = 0; i < sorted.Size(); ++i)
	{
		unsigned next = i + 1;
		while (next < sorted.Size() && sorted[next] == sorted[i])
			++next;
		const size_t end = next < sorted.Size() ? sorted[next] : lump.Size();
		const size_t commonSize = RecordSize(lump, sorted[i], CommonLayout);
		const size_t compactSize = RecordSize(lump, sorted[i], CompactLayout);
		common += commonSize != 0 && sorted[i] + commonSize == end;
		compact += compactSize != 0 && sorted[i] + compactSize == end;
	}
	return compact > common ? CompactLayout : CommonLayout;
}

void LoadWallRecord(const FLumpBytes &source, uint32_t offset, const FRecordLayout &layout)
{
	const FBoundedReader lump = source.Reader();
	if (RecordSize(lump, offset, layout) == 0)
	{
		C_PrintAtLevel(PL_WARNING, "%s: a texture record at %u runs past the end\n", source.Name(), offset);
		return;
	}
	char name[9];
	lump.NameAt(offset, name);
	const int width = int16_t(lump.LE16At(offset + 12));
	const int height = int16_t(lump.LE16At(offset + 14));
	if (!V_PictureSizeOk(width, height))
	{
		C_PrintAtLevel(PL_WARNING, "%s: texture %s has the size %d x %d\n", source.Name(), name, width, height);
		return;
	}
	FCompositeTexture *wall = new FCompositeTexture;
	W_CopyName8(wall->Name, name, ENameCopy::Upper);
	wall->UseType = USE_Wall;
	wall->Width = uint16_t(width);
	wall->Height = uint16_t(height);
	wall->CalcBitSize();
	const unsigned count = lump.LE16At(offset + layout.CountAt);
	for (unsigned i = 0; i < count; ++i)
	{
		const size_t at = offset + layout.Header + i * layout.PatchSize;
		const FWallPatch placed = {
			.OriginX = int16_t(lump.LE16At(at)), .OriginY = int16_t(lump.LE16At(at + 2)), .Patch = lump.LE16At(at + 4)};
		if (placed.Patch >= PatchTable.Size())
		{
			C_PrintAtLevel(PL_WARNING, "%s: texture %s uses patch %u, but PNAMES has %u\n", source.Name(), name,
				unsigned(placed.Patch), PatchTable.Size());
			delete wall;
			return;
		}
		if (PatchTable[placed.Patch].Lump < 0)
		{
			C_PrintAtLevel(PL_WARNING, "%s: texture %s: patch %u has no lump\n", source.Name(), name,
				unsigned(placed.Patch));
			continue;
		}
		wall->Patches.Push(placed);
	}
	TextureRegistry.Add(wall);
}

void LoadWalls(const char *lumpName)
{
	FLumpBytes source;
	if (!LoadLump(W_FindLumpNum(lumpName), source))
		return;
	FBoundedReader lump = source.Reader();
	uint32_t storedCount = 0;
	if (!lump.ReadU32(storedCount))
	{
		C_PrintAtLevel(PL_WARNING, "%s: the lump is too short for its count\n", source.Name());
		return;
	}
	const int64_t count = ClampedCount(int32_t(storedCount), sizeof(uint32_t), lump, source.Name(), "offsets");
	FBoundedReader table;
	lump.Table(uint64_t(count), sizeof(uint32_t), table);
	TArray<uint32_t> offsets;
	for (int64_t i = 0; i < count; ++i)
		offsets.Push(table.LE32At(size_t(i) * sizeof(uint32_t)));
	const FRecordLayout &layout = DetectLayout(lump, offsets);
	for (uint32_t offset : offsets)
		LoadWallRecord(source, offset, layout);
}

void LoadFlats()
{
	for (int lump = 0; lump < W_LumpCount(); ++lump)
	{
		if (W_LumpNamespace(lump) != NSP_FLATS)
			continue;
		const int32_t length = W_LumpLength(lump);
		const int side = length == 4096 ? 64 : length == 16384 ? 128 : length == 65536 ? 256 : 0;
		if (side != 0)
			TextureRegistry.Add(V_MakeFlatTexture(lump, side));
	}
}

void LoadOverrides()
{
	for (int lump = 0; lump < W_LumpCount(); ++lump)
		if (W_LumpNamespace(lump) == NSP_TEXTURES && W_LumpLength(lump) > 0)
			TextureRegistry.Add(V_MakePictureTexture(lump, USE_Override));
}

// Puts the picture of a lump in the place of the texture of that name, drawn
// at the given size (0: the replaced texture's size). False when there is no
// such texture or the lump holds no picture.
bool ReplaceWithHires(const char *textureName, int lump, int drawnWidth, int drawnHeight)
{
	int id = R_LookupTexture(textureName, USE_Any);
	if (id < 0)
		id = R_AddPatchByName(textureName, NSP_GRAPHICS);
	FTexture *old = TextureRegistry[id];
	if (old == nullptr || id <= 1)
		return false;
	FPictureTexture *hires = V_MakePictureTexture(lump, old->UseType);
	if (hires == nullptr)
		return false;
	const int oldWidth = int((int64_t(old->Width) << FRACBITS) / old->ScaleX);
	const int oldHeight = int((int64_t(old->Height) << FRACBITS) / old->ScaleY);
	const int width = drawnWidth > 0 ? drawnWidth : oldWidth;
	const int height = drawnHeight > 0 ? drawnHeight : oldHeight;
	const fixed_t scaleX = width > 0 ? fixed_t((int64_t(hires->Width) << FRACBITS) / width) : 0;
	const fixed_t scaleY = height > 0 ? fixed_t((int64_t(hires->Height) << FRACBITS) / height) : 0;
	// Drawers divide by the scales.
	if (scaleX <= 0 || scaleY <= 0)
	{
		delete hires;
		return false;
	}
	memcpy(hires->Name, old->Name, sizeof(hires->Name));
	hires->Flags = old->Flags;
	hires->Rotations = old->Rotations;
	hires->ScaleX = scaleX;
	hires->ScaleY = scaleY;
	hires->LeftOffset = int16_t(int64_t(old->LeftOffset) * hires->ScaleX / old->ScaleX);
	hires->TopOffset = int16_t(int64_t(old->TopOffset) * hires->ScaleY / old->ScaleY);
	TextureRegistry.Textures[unsigned(id)] = hires;
	ReplacedTextures.Push(old);
	return true;
}

void LoadHiresNamespace()
{
	for (int lump = 0; lump < W_LumpCount(); ++lump)
	{
		if (W_LumpNamespace(lump) != NSP_HIRES)
			continue;
		char name[9] = {};
		W_LumpName(name, lump);
		ReplaceWithHires(name, lump, 0, 0);
	}
}

void HirestexError(int lump, int line, const char *message, const char *detail)
{
	C_PrintAtLevel(PL_WARNING, "Script error, \"%s\" line %d:\n%s%s\n", W_LumpFullName(lump), line, message, detail);
}

int FindHiresPicture(const char *name)
{
	const int full = W_FindFullName(name);
	if (full >= 0)
		return full;
	const int hires = W_FindLumpNum(name, NSP_HIRES);
	return hires >= 0 ? hires : W_FindLumpNum(name, NSP_GLOBAL);
}

// A drawn size: a positive integer token up to 65536, so that no scale of a
// picture at least one pixel wide rounds to 0; else 0.
int DrawnSize(const char *text)
{
	char *end;
	const long value = strtol(text, &end, 10);
	return *end == '\0' && value > 0 && value <= 65536 ? int(value) : 0;
}

// One line: <texture> <picture> [<width> <height>].
void ParseHirestexLine(int lump, int lineNumber, char *line)
{
	char *tokens[5];
	int count = 0;
	for (char *token = strtok(line, " \t\r"); token != nullptr; token = strtok(nullptr, " \t\r"))
	{
		if (count == 5)
			break;
		tokens[count++] = token;
	}
	if (count == 0 || strncmp(tokens[0], "//", 2) == 0)
		return;
	if (count != 2 && count != 4)
	{
		HirestexError(lump, lineNumber, "Expected <texture> <picture> [<width> <height>]", "");
		return;
	}
	const int width = count == 4 ? DrawnSize(tokens[2]) : 0;
	const int height = count == 4 ? DrawnSize(tokens[3]) : 0;
	if (count == 4 && (width == 0 || height == 0))
	{
		HirestexError(lump, lineNumber, "Bad size ", tokens[2]);
		return;
	}
	const int picture = FindHiresPicture(tokens[1]);
	if (picture < 0)
	{
		HirestexError(lump, lineNumber, "Unknown picture ", tokens[1]);
		return;
	}
	if (!ReplaceWithHires(tokens[0], picture, width, height))
		HirestexError(lump, lineNumber, "Cannot replace texture ", tokens[0]);
}

void LoadHirestex()
{
	int cursor = 0;
	for (int lump = W_NextMatch("HIRESTEX", &cursor, false); lump >= 0; lump = W_NextMatch("HIRESTEX", &cursor, false))
	{
		const FRefString text = ConstructStringFromLump(lump);
		const std::string all(text.GetChars(), text.Len());
		size_t start = 0;
		for (int lineNumber = 1; start <= all.size(); ++lineNumber)
		{
			size_t end = all.find('\n', start);
			if (end == std::string::npos)
				end = all.size();
			std::string line = all.substr(start, end - start);
			ParseHirestexLine(lump, lineNumber, line.data());
			start = end + 1;
		}
	}
}
}  // namespace

// Adds to what the registry already holds (the fonts' glyphs come first) and
// runs once until the shutdown.
void R_InitTextureManager()
{
	if (ManagerReady)
		return;
	ManagerReady = true;
	V_EnsureTextureRegistry();
	LoadPatchNames();
	LoadWalls("TEXTURE1");
	LoadWalls("TEXTURE2");
	LoadFlats();
	LoadOverrides();
	LoadHiresNamespace();
	LoadHirestex();
}

void R_ShutdownTextureManager()
{
	V_ClearTextureRegistry();
	for (FTexture *texture : ReplacedTextures)
		delete texture;
	ReplacedTextures.Clear();
	for (FPatchEntry &entry : PatchTable)
		delete entry.Picture;
	PatchTable.Clear();
	ManagerReady = false;
}

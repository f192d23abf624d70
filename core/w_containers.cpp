// Attaching one resource file: opening it, telling its kind from its first
// bytes and handing it to the reader of that kind; plain files become one
// lump. The per-kind readers live in w_container_*.cpp.
//
// A file is added to the collection only once its reader accepted it, so a
// refused file leaves no record, no file index and no open stream behind.

#include "core/w_containers.h"

#include <cerrno>
#include <cstring>

#include "core/m_misc.h"
#include "core/m_print.h"
#include "core/w_containerparts.h"
#include "core/w_lumpname.h"
#include "core/w_markers.h"

namespace
{

enum class EResourceKind
{
	Wad,
	Zip,
	Grp,
	Rff,
	Single,
};

struct FKindSignature
{
	const char *Bytes;
	size_t Length;
	EResourceKind Kind;
};

// A GRP file needs its whole 12-byte signature; a file that only starts like
// one is an ordinary file.
const FKindSignature KindSignatures[] = {
	{"IWAD", 4, EResourceKind::Wad},
	{"PWAD", 4, EResourceKind::Wad},
	{"RFF\x1a", 4, EResourceKind::Rff},
	{"Quandrilbeck", 12, EResourceKind::Grp},
	{"PK\x03\x04", 4, EResourceKind::Zip},
};

EResourceKind ClassifyHeader(const uint8_t *header)
{
	for (const FKindSignature &signature : KindSignatures)
	{
		if (memcmp(header, signature.Bytes, signature.Length) == 0)
			return signature.Kind;
	}
	return EResourceKind::Single;
}

FResourceFile *OpenResourceFile(const char *path, uint8_t *image, int32_t length)
{
	if (length >= 0)
		return new FResourceFile(image, length);

	FILE *stream = fopen(path, "rb");
	if (stream == nullptr)
	{
		const int error = errno;
		C_Print("\x1cG couldn't open %s\n", path);
		C_Print("\x1cG  %s\n", strerror(error));
		return nullptr;
	}
	return new FResourceFile(stream);
}

bool ReadSingleFile(FResourceFile &file)
{
	const FRefString base = PathBaseName(file.Path);
	W_AppendLump(W_MakeLump(base.GetChars(), int32_t(Wads.Files.Size()), 0, file.GetLength()));
	return true;
}

}  // namespace

void W_AppendLump(const FLumpRecord &lump)
{
	Wads.Lumps.Push(lump);
	Wads.NumLumps = Wads.Lumps.Size();
}

FLumpRecord W_MakeLump(const char *name, int32_t fileIndex, int32_t position, int32_t size)
{
	FLumpRecord lump = {};
	lump.FullName = nullptr;
	W_CopyName8(lump.ShortName, name, ENameCopy::Upper);
	lump.FileIndex = fileIndex;
	lump.Flags = 0;
	lump.Position = position;
	lump.Size = size;
	lump.Namespace = NSP_GLOBAL;
	lump.PackedSize = -1;
	return lump;
}

bool W_ReadDirectoryBytes(FResourceFile &file, uint32_t offset, uint32_t count, uint32_t entrySize,
	TArray<uint8_t> &bytes)
{
	const uint64_t size = uint64_t(count) * entrySize;
	if (!W_SpanFits(offset, size, file.GetLength()))
		return false;
	bytes.Resize(unsigned(size));
	if (size == 0)
		return true;
	return file.Seek(int32_t(offset), SEEK_SET) == 0 && file.Read(bytes.Data(), int32_t(size)) == int32_t(size);
}

void W_RefuseArchive(const char *path, const char *lumpName)
{
	if (lumpName == nullptr)
	{
		C_Print("\n\x1cG%s: its directory does not fit in the file; not loaded\n", path);
		return;
	}
	C_Print("\n\x1cG%s: lump %s lies outside the file; not loaded\n", path, lumpName);
}

void W_AttachFile(const char *path, uint8_t *image, int32_t length)
{
	FResourceFile *file = OpenResourceFile(path, image, length);
	if (file == nullptr)
		return;

	C_Print(" adding %s", path);
	const uint32_t firstLump = Wads.NumLumps;

	uint8_t header[W_HeaderSize] = {};
	errno = 0;
	if (file->Seek(0, SEEK_SET) != 0 || file->Read(header, sizeof header) <= 0)
	{
		const int error = errno;
		C_Print("\x1cG couldn't read %s\n", path);
		C_Print("\x1cG  %s\n", error != 0 ? strerror(error) : "the file is empty");
		delete file;
		return;
	}
	file->Path = CopyString(path);

	const EResourceKind kind = ClassifyHeader(header);
	TArray<FZipRootWad> rootWads;
	bool accepted = false;
	switch (kind)
	{
	case EResourceKind::Wad:
		accepted = W_ReadWadDirectory(*file, header);
		break;
	case EResourceKind::Zip:
		accepted = W_ReadZipDirectory(*file, rootWads);
		break;
	case EResourceKind::Grp:
		accepted = W_ReadGrpDirectory(*file, header);
		break;
	case EResourceKind::Rff:
		accepted = W_ReadRffDirectory(*file, header);
		break;
	case EResourceKind::Single:
		accepted = ReadSingleFile(*file);
		break;
	}
	if (!accepted)
	{
		delete file;
		return;
	}
	C_Print("\n");

	if (kind == EResourceKind::Wad || kind == EResourceKind::Single)
		W_RepairFlatMarkers(int(firstLump));
	file->FirstLump = int32_t(firstLump);
	file->LastLump = int32_t(Wads.NumLumps) - 1;
	const int fileIndex = int(Wads.Files.Push(file));
	W_MarkVoiceLumps(fileIndex);

	// A package held in memory is itself a root WAD of another package; its
	// own root WADs stay closed, or a package holding itself would never end.
	if (length < 0)
		W_AttachZipRootWads(*file, rootWads);
}

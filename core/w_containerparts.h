// What the container readers share: the header size, checks of offsets and
// sizes, appending records and the refusal message. Fields are read with the
// bounded reader. Only the w_container*.cpp files include this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/m_bytereader.h"
#include "core/tarray.h"
#include "core/w_wad.h"

using FResourceFile = FWadCollection::WadFileRecord;

// The bytes of a file's start that every reader gets as its header.
constexpr size_t W_HeaderSize = 16;

// Fields are signed on the device: anything from 2^31 on is damage.
constexpr uint32_t W_MaxFileField = 0x7FFFFFFFu;

// True when `count` bytes from `offset` lie inside a file of `length` bytes.
inline bool W_SpanFits(uint64_t offset, uint64_t count, int32_t length)
{
	return offset <= W_MaxFileField && count <= W_MaxFileField && offset + count <= uint64_t(length);
}

// True for a directory entry whose data can be read: offset and size below
// 2^31 and, unless the entry is empty, its bytes inside the file.
inline bool W_EntryFits(uint64_t offset, uint64_t size, int32_t length)
{
	if (offset > W_MaxFileField || size > W_MaxFileField)
		return false;
	return size == 0 || offset + size <= uint64_t(length);
}

// Appends a record and keeps NumLumps in step.
void W_AppendLump(const FLumpRecord &lump);

// A record with no full name, namespace 0, no flags and no packed size, its
// short name upper-cased from at most 8 characters of name.
FLumpRecord W_MakeLump(const char *name, int32_t fileIndex, int32_t position, int32_t size);

// Reads count entries of entrySize bytes from offset; false when they do not
// lie inside the file or cannot be read.
bool W_ReadDirectoryBytes(FResourceFile &file, uint32_t offset, uint32_t count, uint32_t entrySize,
	TArray<uint8_t> &bytes);

// Reports a WAD, GRP or RFF file that is refused whole; lumpName is the entry
// at fault, or null when the directory itself does not fit.
void W_RefuseArchive(const char *path, const char *lumpName);

// Each reader appends the file's records and returns true, or prints why the
// file is refused and returns false having appended nothing. The header is the
// file's first W_HeaderSize bytes (zero-filled when the file is shorter).
bool W_ReadWadDirectory(FResourceFile &file, const uint8_t *header);
bool W_ReadGrpDirectory(FResourceFile &file, const uint8_t *header);
bool W_ReadRffDirectory(FResourceFile &file, const uint8_t *header);

// A WAD file in a package's root, opened after the package is in the
// collection.
struct FZipRootWad
{
	uint32_t LocalHeader;
	uint32_t PackedSize;
	uint32_t Size;
	uint16_t Method;
	char Name[256];
};

bool W_ReadZipDirectory(FResourceFile &file, TArray<FZipRootWad> &rootWads);
void W_AttachZipRootWads(FResourceFile &file, const TArray<FZipRootWad> &rootWads);

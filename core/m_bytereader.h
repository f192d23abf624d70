// The one bounded little-endian reader that every lump, picture and archive
// format is read with.
//
// A reader is a span of bytes with a cursor. Every read says whether the bytes
// were there: a read that would cross the end fails, returns false (or 0 for
// the value-returning forms) and leaves the cursor where it was, so a damaged
// file costs a clear error from the caller, never a read outside the span.
// Counted tables (a count read from the file, then count records) are checked
// as count x record size against the bytes left, in 64 bits, before anything
// is sized from the count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/w_lumpname.h"

class FBoundedReader
{
public:
	FBoundedReader() = default;
	FBoundedReader(const void *data, size_t size) : Bytes(static_cast<const uint8_t *>(data)), Length(size) {}

	const uint8_t *Data() const { return Bytes; }
	size_t Size() const { return Length; }
	size_t Position() const { return Cursor; }
	size_t Remaining() const { return Length - Cursor; }
	// The bytes from the cursor on.
	const uint8_t *Here() const { return Bytes + Cursor; }

	// True when count bytes lie inside the span from offset (any offset, any
	// count: nothing overflows).
	bool Has(size_t offset, size_t count) const { return offset <= Length && count <= Length - offset; }
	// True when count bytes remain after the cursor.
	bool HasLeft(size_t count) const { return count <= Remaining(); }

	bool Seek(size_t offset)
	{
		if (offset > Length)
			return false;
		Cursor = offset;
		return true;
	}
	bool Skip(size_t count)
	{
		if (!HasLeft(count))
			return false;
		Cursor += count;
		return true;
	}

	bool ReadU8(uint8_t &out) { return Take(1, [&](const uint8_t *p) { out = p[0]; }); }
	bool ReadU16(uint16_t &out) { return Take(2, [&](const uint8_t *p) { out = LoadLE16(p); }); }
	bool ReadU32(uint32_t &out) { return Take(4, [&](const uint8_t *p) { out = LoadLE32(p); }); }
	bool ReadS16(int16_t &out) { return Take(2, [&](const uint8_t *p) { out = int16_t(LoadLE16(p)); }); }
	bool ReadS32(int32_t &out) { return Take(4, [&](const uint8_t *p) { out = int32_t(LoadLE32(p)); }); }
	bool ReadU16BE(uint16_t &out) { return Take(2, [&](const uint8_t *p) { out = LoadBE16(p); }); }
	bool ReadU32BE(uint32_t &out) { return Take(4, [&](const uint8_t *p) { out = LoadBE32(p); }); }
	bool ReadBytes(void *out, size_t count)
	{
		return Take(count, [&](const uint8_t *p) {
			if (count != 0)
				memcpy(out, p, count);
		});
	}

	// Reads at an absolute offset without moving the cursor; 0 when the bytes
	// are not all inside the span (callers that must tell check Has first).
	uint8_t U8At(size_t at) const { return Has(at, 1) ? Bytes[at] : 0; }
	uint16_t LE16At(size_t at) const { return Has(at, 2) ? LoadLE16(Bytes + at) : 0; }
	uint32_t LE32At(size_t at) const { return Has(at, 4) ? LoadLE32(Bytes + at) : 0; }
	int16_t S16At(size_t at) const { return int16_t(LE16At(at)); }
	int32_t S32At(size_t at) const { return int32_t(LE32At(at)); }
	uint16_t BE16At(size_t at) const { return Has(at, 2) ? LoadBE16(Bytes + at) : 0; }
	uint32_t BE32At(size_t at) const { return Has(at, 4) ? LoadBE32(Bytes + at) : 0; }

	// An 8-character name field at an absolute offset, NUL-terminated into out;
	// false (and out empty) when the field is not inside the span.
	bool NameAt(size_t at, char (&out)[9]) const
	{
		out[0] = '\0';
		if (!Has(at, 8))
			return false;
		W_CopyName8(out, reinterpret_cast<const char *>(Bytes + at), ENameCopy::Bytes);
		return true;
	}

	// A sub-reader over count records of recordSize bytes from the cursor; the
	// cursor moves past them. False, with the cursor unmoved, when the table
	// does not fit in the bytes left (count x recordSize computed without
	// overflow).
	bool Table(uint64_t count, uint64_t recordSize, FBoundedReader &table)
	{
		if (!TableFits(count, recordSize, Remaining()))
			return false;
		const size_t bytes = size_t(count * recordSize);
		table = FBoundedReader(Here(), bytes);
		Cursor += bytes;
		return true;
	}
	// The whole records of recordSize bytes that fit in the bytes left.
	size_t RecordsLeft(size_t recordSize) const { return recordSize == 0 ? 0 : Remaining() / recordSize; }

	// True when count records of recordSize bytes fit in bytesLeft.
	static bool TableFits(uint64_t count, uint64_t recordSize, uint64_t bytesLeft)
	{
		if (recordSize == 0)
			return true;
		return count <= bytesLeft / recordSize;
	}

	static uint16_t LoadLE16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
	static uint32_t LoadLE32(const uint8_t *p)
	{
		return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
	}
	static uint16_t LoadBE16(const uint8_t *p) { return uint16_t(p[0] << 8 | p[1]); }
	static uint32_t LoadBE32(const uint8_t *p)
	{
		return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
	}

private:
	template <typename Store>
	bool Take(size_t count, Store store)
	{
		if (!HasLeft(count))
			return false;
		store(Bytes + Cursor);
		Cursor += count;
		return true;
	}

	const uint8_t *Bytes = nullptr;
	size_t Length = 0;
	size_t Cursor = 0;
};

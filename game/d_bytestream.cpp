// Big-endian primitives over bounded cursors. Each read checks the whole
// value against the end before touching the buffer, so a short buffer never
// yields half a value and the cursor stays where it was.
#include "game/d_bytestream.h"

#include <bit>
#include <cstring>

#include "platform/i_error.h"

void D_RequireBytes(const FByteReader &stream, size_t count)
{
	// Comparing counts, rather than forming Pos + count, keeps a huge count from making a pointer
	// beyond the buffer; a count equal to what remains passes.
	if (count <= stream.Remaining())
		return;
	I_RaiseError("Stream read of %zu bytes with only %zu left", count, stream.Remaining());
}

void D_RequireRoom(const FByteWriter &stream, size_t count)
{
	if (count <= stream.Remaining())
		return;
	I_RaiseError("Stream write of %zu bytes with only %zu bytes of room", count, stream.Remaining());
}

static uint32_t ReadBigEndian(FByteReader &stream, size_t count)
{
	D_RequireBytes(stream, count);
	uint32_t value = 0;
	// The first byte ends up highest: 01 02 gives 0x01, then 0x0102 (258). Callers pass at most 4,
	// which just fills the 32 bits.
	for (size_t i = 0; i < count; ++i)
		value = (value << 8) | stream.Pos[i];
	stream.Pos += count;
	return value;
}

static void WriteBigEndian(FByteWriter &stream, uint32_t value, size_t count)
{
	D_RequireRoom(stream, count);
	// For two bytes the shifts are 8, then 0, so 0x0102 goes out as 01 02, the order ReadBigEndian
	// expects.
	for (size_t i = 0; i < count; ++i)
		stream.Pos[i] = uint8_t(value >> (8 * (count - 1 - i)));
	stream.Pos += count;
}

uint8_t D_ReadByte(FByteReader &stream)
{
	return uint8_t(ReadBigEndian(stream, 1));
}

int16_t D_ReadWord(FByteReader &stream)
{
	// Narrowing to 16 bits restores the sign: FF FE is read as 65534 and returned as -2.
	return int16_t(uint16_t(ReadBigEndian(stream, 2)));
}

int32_t D_ReadLong(FByteReader &stream)
{
	return int32_t(ReadBigEndian(stream, 4));
}

float D_ReadFloat(FByteReader &stream)
{
	return std::bit_cast<float>(ReadBigEndian(stream, 4));
}

char *D_ReadString(FByteReader &stream)
{
	// An empty reader may hold a null pointer, which memchr must not be given even for zero bytes.
	const void *nul = stream.Remaining() == 0 ? nullptr : memchr(stream.Pos, 0, stream.Remaining());
	if (nul == nullptr)
		I_RaiseError("Unterminated string in a stream of %zu bytes", stream.Remaining());
	const size_t size = size_t(static_cast<const uint8_t *>(nul) - stream.Pos) + 1;
	// Allocated only once the NUL is found, so an unterminated string raises its error with
	// nothing to release.
	char *copy = new char[size];
	memcpy(copy, stream.Pos, size);
	stream.Pos += size;
	return copy;
}

void D_WriteByte(FByteWriter &stream, uint8_t value)
{
	WriteBigEndian(stream, value, 1);
}

void D_WriteWord(FByteWriter &stream, int16_t value)
{
	WriteBigEndian(stream, uint16_t(value), 2);
}

void D_WriteLong(FByteWriter &stream, int32_t value)
{
	WriteBigEndian(stream, uint32_t(value), 4);
}

void D_WriteFloat(FByteWriter &stream, float value)
{
	WriteBigEndian(stream, std::bit_cast<uint32_t>(value), 4);
}

void D_WriteString(FByteWriter &stream, const char *text)
{
	if (text == nullptr)
		text = "";
	const size_t size = strlen(text) + 1;
	// Text and NUL are checked together, so a string that does not fit is refused whole, never cut
	// short.
	D_RequireRoom(stream, size);
	memcpy(stream.Pos, text, size);
	stream.Pos += size;
}

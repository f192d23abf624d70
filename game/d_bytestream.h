// Bounded byte cursors and the big-endian primitives that packets, net
// commands, demo chunks and packed tic commands are written and read with.
//
// Everything read here may come from a peer or a file, so a cursor always
// knows where its buffer ends: a read or write that would cross the end raises
// a recoverable error and leaves the cursor and the buffer untouched.
#pragma once

#include <cstddef>
#include <cstdint>

struct FByteReader
{
	const uint8_t *Pos;
	const uint8_t *End;

	FByteReader(const uint8_t *buffer, size_t length) : Pos(buffer), End(buffer + length) {}
	size_t Remaining() const { return size_t(End - Pos); }
};

struct FByteWriter
{
	uint8_t *Pos;
	uint8_t *End;

	FByteWriter(uint8_t *buffer, size_t length) : Pos(buffer), End(buffer + length) {}
	size_t Remaining() const { return size_t(End - Pos); }
};

// Raises the error for a read of count bytes unless that many remain.
void D_RequireBytes(const FByteReader &stream, size_t count);
void D_RequireRoom(const FByteWriter &stream, size_t count);

uint8_t D_ReadByte(FByteReader &stream);
int16_t D_ReadWord(FByteReader &stream);
int32_t D_ReadLong(FByteReader &stream);
// The 32 bits of a single-precision float, read as a long.
float D_ReadFloat(FByteReader &stream);
// Up to and including the NUL; the copy is allocated with new[] and the caller
// releases it with delete[]. A string with no NUL before the end is an error.
char *D_ReadString(FByteReader &stream);

void D_WriteByte(FByteWriter &stream, uint8_t value);
void D_WriteWord(FByteWriter &stream, int16_t value);
void D_WriteLong(FByteWriter &stream, int32_t value);
void D_WriteFloat(FByteWriter &stream, float value);
// The text and its NUL; null writes an empty string.
void D_WriteString(FByteWriter &stream, const char *text);

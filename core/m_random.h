// Named random streams: each purpose draws from its own stream, so that new
// draws for one purpose leave the sequences of the others alone and the game
// stays deterministic for demos and network games. One global seed seeds
// every stream at once.
//
// Streams are global objects of the files that own them; a draw touches only
// the stream itself. All streams also hang in one list ordered by the CRC-32
// of their names, which seeding, lookup by name and the saved state walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct FPNGHandle;

// The seed every stream is seeded from; start-up sets it from the clock,
// demos and savegames carry it.
extern uint32_t RandomGlobalSeed;

// zlib's CRC-32 (started from 0) of length bytes. Usable in constant
// expressions so that fixed names can be hashed at compile time.
constexpr uint32_t RandomNameHash(const char *bytes, size_t length)
{
	uint32_t crc = 0xFFFFFFFFu;
	for (size_t i = 0; i < length; ++i)
	{
		crc ^= static_cast<unsigned char>(bytes[i]);
		for (int bit = 0; bit < 8; ++bit)
			crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
	}
	return ~crc;
}

// The same over a terminated text; no text hashes as the empty one, to 0.
constexpr uint32_t RandomNameHash(const char *text)
{
	if (text == nullptr)
		return 0;
	size_t length = 0;
	while (text[length] != '\0')
		++length;
	return RandomNameHash(text, length);
}

class FRandomStream
{
public:
	// An unnamed stream: hash 0, at the head of the list.
	FRandomStream();
	// A named stream, placed before the first stream whose hash is equal or
	// greater.
	explicit FRandomStream(const char *name);
	~FRandomStream();

	// A stream's place in the list is its identity: it is never copied.
	FRandomStream(const FRandomStream &) = delete;
	FRandomStream &operator=(const FRandomStream &) = delete;

	// One draw, 0 to 255.
	int NextByte()
	{
		const uint32_t before = Seed;
		Seed = before * 1664525u + 221297u;
		return static_cast<int>((before >> 20) & 0xFF);
	}

	// count x (1 + (draw & 7)).
	int RollDice(int count) { return count * (1 + (NextByte() & 7)); }

	// One draw minus the next, -255 to 255.
	int SignedSpread()
	{
		const int first = NextByte();
		return first - NextByte();
	}

	// The same with each draw masked by the low 8 bits of mask.
	int SignedSpreadMask(int mask)
	{
		const int low = mask & 0xFF;
		const int first = NextByte() & low;
		return first - (NextByte() & low);
	}

	// A draw from 0 to modulus - 1: one byte up to 256, else four bytes
	// joined into 31 bits. A modulus below 1 draws as 1 does: one byte, 0.
	int NextMod(int modulus);

	uint32_t GetSeed() const { return Seed; }
	void SetSeed(uint32_t seed) { Seed = seed; }
	uint32_t GetNameHash() const { return NameHash; }
	FRandomStream *GetNext() const { return Next; }

	// The list's first stream (unnamed ones come first, then ascending hash).
	static FRandomStream *GetFirst();

	// Seeds every stream from the global seed: (seed x 2 + 1) x name hash,
	// so unnamed streams get 0.
	static void SeedAll();

	// The stream of that name, made (seed 0) and kept until exit when none
	// has it yet. The empty name stands for "EX_Random".
	static FRandomStream *FindStream(const char *name);

	// The sum of the seeds of the streams the network check follows; a
	// stream that does not exist adds nothing.
	static uint32_t ConsistencyMix();

	// Writes the global seed and every stream that SeedAll would not give
	// its present seed as the savegame chunk "raNd" at the stream's position.
	// A failed write is a recoverable error.
	static void WriteState(FILE *file);
	// Reseeds from the savegame's "raNd" chunk; without one nothing changes.
	// Pairs naming no stream are skipped.
	static void ReadState(FPNGHandle *png);

private:
	explicit FRandomStream(uint32_t nameHash);
	void Link();

	uint32_t Seed = 0;
	FRandomStream *Next = nullptr;
	uint32_t NameHash = 0;
};

// Downloadable Sounds (DLS level 1 and 2) collections: the RIFF chunk tree of
// a collection file, the instruments, regions, articulations and waves read
// from it, and their conversion into synthesizer instruments with one sample
// per region. The tree owns the file's bytes; everything else points into
// them or copies out of them, and every count, size and index the file states
// is checked against the bytes of the chunk that holds it before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "sound/synth/stream.h"

// A collection file may not claim more than this: the device has 64 MB.
constexpr uint32_t DlsMaxFileBytes = 64u << 20;
// Lists nested deeper than this keep their list type but are not opened, so
// that neither parsing nor printing recurses without bound.
constexpr int DlsMaxDepth = 126;
// A file of more chunks than this is refused: each chunk costs a record
// several times the size of its head, and no real collection comes near.
constexpr size_t DlsMaxChunks = size_t(1) << 18;
constexpr size_t DlsChunkHeadSize = 8;
constexpr size_t DlsListTypeSize = 4;

constexpr uint32_t Dls_FourCC(const char (&code)[5])
{
	return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
	       uint32_t(uint8_t(code[3])) << 24;
}

// A RIFF chunk as read. Data is the chunk's body after its 8-byte head (for
// lists starting with the list type), Length the body's bytes as stated but
// cut to what the parent holds.
struct FDlsChunk
{
	uint32_t Code = 0;
	uint32_t Length = 0;
	// For "RIFF" and "LIST" chunks of at least four bytes.
	uint32_t ListType = 0;
	const uint8_t *Data = nullptr;
	FDlsChunk *FirstChild = nullptr;
	FDlsChunk *Next = nullptr;

	bool IsList() const;
};

// The file's bytes and every chunk in them; the root is the first chunk.
struct FDlsChunkTree
{
	std::vector<uint8_t> Bytes;
	std::deque<FDlsChunk> Chunks;
	// Set when parsing stopped at DlsMaxChunks.
	bool TooManyChunks = false;

	FDlsChunk *Root() { return Chunks.empty() ? nullptr : &Chunks.front(); }
	const FDlsChunk *Root() const { return Chunks.empty() ? nullptr : &Chunks.front(); }
};

struct FDlsConnection
{
	uint16_t Source = 0;
	uint16_t Control = 0;
	uint16_t Destination = 0;
	uint16_t Transform = 0;
	int32_t Scale = 0;
};

// An "art1" or "art2" chunk.
struct FDlsArticulation
{
	uint32_t HeaderSize = 0;
	std::vector<FDlsConnection> Connections;
};

struct FDlsLoop
{
	uint32_t Size = 0;
	uint32_t Type = 0;
	// In samples.
	uint32_t Start = 0;
	uint32_t Length = 0;
};

// A "wsmp" chunk.
struct FDlsSampleHeader
{
	uint32_t HeaderSize = 0;
	uint16_t UnityNote = 0;
	int16_t FineTune = 0;
	int32_t Attenuation = 0;
	uint32_t Options = 0;
	std::vector<FDlsLoop> Loops;
};

// A "rgnh" chunk.
struct FDlsRegionHeader
{
	uint16_t KeyLow = 0;
	uint16_t KeyHigh = 0;
	uint16_t VelocityLow = 0;
	uint16_t VelocityHigh = 0;
	uint16_t Options = 0;
	uint16_t KeyGroup = 0;
};

// A "wlnk" chunk.
struct FDlsWaveLink
{
	uint16_t Options = 0;
	uint16_t PhaseGroup = 0;
	uint32_t Channel = 0;
	uint32_t PoolIndex = 0;
};

struct FDlsRegion
{
	std::optional<FDlsRegionHeader> Header;
	std::optional<FDlsWaveLink> Link;
	std::optional<FDlsSampleHeader> Sample;
	std::optional<FDlsArticulation> Articulation;
};

// Bit 31 of the bank marks a drum instrument; bits 8-15 are the bank number.
constexpr uint32_t DlsDrumBank = 0x80000000u;
constexpr int DlsBankShift = 8;
constexpr uint32_t DlsBankMask = 0xFF;

// An "insh" chunk.
struct FDlsInstrumentHeader
{
	uint32_t Regions = 0;
	uint32_t Bank = 0;
	uint32_t Program = 0;
};

struct FDlsInstrument
{
	std::string_view Name;
	std::optional<FDlsInstrumentHeader> Header;
	std::vector<FDlsRegion> Regions;
	std::optional<FDlsArticulation> Articulation;
};

// A "fmt " chunk of a wave.
struct FDlsWaveFormat
{
	uint16_t FormatTag = 0;
	uint16_t Channels = 0;
	uint32_t SamplesPerSec = 0;
	uint32_t AvgBytesPerSec = 0;
	uint16_t BlockAlign = 0;
	uint16_t BitsPerSample = 0;
};

constexpr uint16_t DlsFormatPcm = 1;

struct FDlsWave
{
	std::optional<FDlsWaveFormat> Format;
	// Into the tree's bytes; null without a "data" chunk.
	const uint8_t *Data = nullptr;
	uint32_t DataLength = 0;
	std::optional<FDlsSampleHeader> Sample;
};

// A "ptbl" chunk.
struct FDlsPoolTable
{
	uint32_t HeaderSize = 0;
	std::vector<uint32_t> Cues;
};

struct FDlsCollection
{
	std::unique_ptr<FDlsChunkTree> Tree;
	uint32_t InstrumentCount = 0;
	std::vector<FDlsInstrument> Instruments;
	std::optional<FDlsPoolTable> PoolTable;
	std::vector<FDlsWave> Waves;
	// Bounded by their chunks (and by a NUL inside them).
	std::string_view Name;
	std::string_view Artist;
	std::string_view Copyright;
	std::string_view Comments;
};

// The RIFF file the stream reads, or null: not "RIFF", shorter than it
// claims, claiming more than DlsMaxFileBytes or holding more than
// DlsMaxChunks chunks. The stream stays open.
std::unique_ptr<FDlsChunkTree> Dls_ReadChunkTree(FSynthStream *stream);
// Appends the chunks in length bytes at bytes (inside tree's bytes) as the
// children of parent, opening lists down to DlsMaxDepth levels and stopping
// at DlsMaxChunks chunks in the tree.
void Dls_ParseChunkList(FDlsChunkTree &tree, FDlsChunk &parent, const uint8_t *bytes, size_t length, int depth = 1);

// The collection the stream reads, or null: no RIFF tree, or a count, size
// or offset that does not fit the chunk holding it.
std::unique_ptr<FDlsCollection> Dls_LoadCollection(FSynthStream *stream);


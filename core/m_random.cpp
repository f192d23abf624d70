// The list of random streams and the operations over all of them: seeding,
// lookup by name, the network consistency mix and the streams' saved state.
//
// Streams are static objects of many files, constructed in whatever order the
// linker picks, so the list head is constant-initialised and every stream links
// itself in from its constructor and out from its destructor.
#include "core/m_random.h"

#include "core/farchive.h"
#include "core/files.h"
#include "core/m_png.h"
#include <memory>
#include <vector>

uint32_t RandomGlobalSeed;

namespace
{
constinit FRandomStream *StreamList = nullptr;

// Streams made by name on demand; owning them here deletes them at exit, and
// each one's destructor takes it out of the list.
std::vector<std::unique_ptr<FRandomStream>> &CreatedStreams()
{
	static std::vector<std::unique_ptr<FRandomStream>> streams;
	return streams;
}

FRandomStream *LookupStream(uint32_t nameHash)
{
	for (FRandomStream *stream = StreamList; stream != nullptr; stream = stream->GetNext())
	{
		if (stream->GetNameHash() == nameHash)
			return stream;
		if (stream->GetNameHash() > nameHash)
			return nullptr;
	}
	return nullptr;
}

constexpr uint32_t StateChunk = MakeChunkId('r', 'a', 'N', 'd');
constexpr uint32_t StateHeaderSize = 4;  // the global seed
constexpr uint32_t StatePairSize = 8;    // name hash and seed

uint32_t SeedFor(uint32_t globalSeed, uint32_t nameHash)
{
	return (globalSeed * 2u + 1u) * nameHash;
}

// The chunk archive reads the stream under the handle's reader, so the reader
// must take its position from the stream afterwards, on every way out.
struct FReaderResync
{
	FileReader *Reader;
	~FReaderResync() { Reader->RestoreFilePosition(); }
};

constexpr uint32_t EmptyNameStream = RandomNameHash("EX_Random");

// The streams whose seeds the consistency check follows.
constexpr uint32_t ConsistencyStreams[] = {
	RandomNameHash("Chase"),
	RandomNameHash("LostMissileRange"),
	RandomNameHash("SpawnActor"),
	RandomNameHash("ACS"),
	RandomNameHash("SkullSlam"),
};
}  // namespace

FRandomStream::FRandomStream() : FRandomStream(uint32_t(0)) {}

FRandomStream::FRandomStream(const char *name) : FRandomStream(RandomNameHash(name)) {}

FRandomStream::FRandomStream(uint32_t nameHash) : NameHash(nameHash)
{
	Link();
}

void FRandomStream::Link()
{
	FRandomStream **link = &StreamList;
	while (*link != nullptr && (*link)->NameHash < NameHash)
		link = &(*link)->Next;
	Next = *link;
	*link = this;
}

FRandomStream::~FRandomStream()
{
	for (FRandomStream **link = &StreamList; *link != nullptr; link = &(*link)->Next)
	{
		if (*link == this)
		{
			*link = Next;
			return;
		}
	}
}

int FRandomStream::NextMod(int modulus)
{
	if (modulus < 1)
		modulus = 1;
	if (modulus <= 256)
		return NextByte() % modulus;

	uint32_t joined = 0;
	for (int i = 0; i < 4; ++i)
		joined = (joined << 8) | static_cast<uint32_t>(NextByte());
	return static_cast<int>((joined & 0x7FFFFFFFu) % static_cast<uint32_t>(modulus));
}

FRandomStream *FRandomStream::GetFirst()
{
	return StreamList;
}

void FRandomStream::SeedAll()
{
	for (FRandomStream *stream = StreamList; stream != nullptr; stream = stream->Next)
		stream->Seed = SeedFor(RandomGlobalSeed, stream->NameHash);
}

FRandomStream *FRandomStream::FindStream(const char *name)
{
	uint32_t nameHash = RandomNameHash(name);
	if (nameHash == 0)
		nameHash = EmptyNameStream;

	if (FRandomStream *found = LookupStream(nameHash))
		return found;

	// The constructor that takes a hash is private, so make_unique cannot reach it.
	CreatedStreams().push_back(std::unique_ptr<FRandomStream>(new FRandomStream(nameHash)));
	return CreatedStreams().back().get();
}

uint32_t FRandomStream::ConsistencyMix()
{
	uint32_t mix = 0;
	for (uint32_t nameHash : ConsistencyStreams)
	{
		if (const FRandomStream *stream = LookupStream(nameHash))
			mix += stream->Seed;
	}
	return mix;
}

void FRandomStream::WriteState(FILE *file)
{
	FPNGChunkArchive arc(file, StateChunk);
	uint32_t globalSeed = RandomGlobalSeed;
	arc.SerializeInt32(globalSeed);
	for (FRandomStream *stream = StreamList; stream != nullptr; stream = stream->Next)
	{
		if (stream->NameHash == 0 || stream->Seed == SeedFor(globalSeed, stream->NameHash))
			continue;
		uint32_t nameHash = stream->NameHash;
		uint32_t seed = stream->Seed;
		arc.SerializeInt32(nameHash).SerializeInt32(seed);
	}
	arc.Close();
}

void FRandomStream::ReadState(FPNGHandle *png)
{
	const uint32_t length = M_PngSeekChunk(png, StateChunk);
	if (length == 0)
		return;

	FReaderResync resync{png->File};
	FPNGChunkArchive arc(png->File->GetFile(), StateChunk, length);
	uint32_t globalSeed = 0;
	arc.SerializeInt32(globalSeed);
	RandomGlobalSeed = globalSeed;
	SeedAll();

	const uint32_t pairs = length >= StateHeaderSize ? (length - StateHeaderSize) / StatePairSize : 0;
	for (uint32_t i = 0; i < pairs; ++i)
	{
		uint32_t nameHash = 0;
		uint32_t seed = 0;
		arc.SerializeInt32(nameHash).SerializeInt32(seed);
		if (FRandomStream *stream = LookupStream(nameHash))
			stream->Seed = seed;
	}
}

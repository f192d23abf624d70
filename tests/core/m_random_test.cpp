// Random streams: the generator's exact sequence (demos and network games
// depend on it), the list order, lookup by name, seeding from the global seed,
// the draw forms, the consistency mix and the state kept in savegames.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/files.h"
#include "core/m_png.h"
#include "core/m_random.h"
#include "platform/i_error.h"
#include "tests/support/fileholders.h"
#include "tests/support/pngwriter.h"

namespace
{
// A savegame-like file: the stub picture, the streams' chunk, the end.
FFilePtr SavedState()
{
	FFilePtr file(tmpfile());
	M_PngWriteStub(file.get());
	// The state has to be written between the picture and M_FinishPNG, which ends the file. The
	// rewind lets a reader start at the first byte.
	FRandomStream::WriteState(file.get());
	M_FinishPNG(file.get());
	rewind(file.get());
	return file;
}

FFilePtr StreamOf(const std::string &bytes)
{
	FFilePtr file(tmpfile());
	fwrite(bytes.data(), 1, bytes.size(), file.get());
	rewind(file.get());
	return file;
}

// Writes each word with its highest byte first, the order used in the chunk: 0xCAFEF00D becomes CA
// FE F0 0D.
std::string StateData(std::initializer_list<uint32_t> words)
{
	std::string out;
	for (uint32_t word : words)
	{
		for (int shift = 24; shift >= 0; shift -= 8)
			out += char((word >> shift) & 0xFF);
	}
	return out;
}

// Gives the data of the first chunk of this type. "absent" tells a missing chunk from an empty
// one. The file is rewound before and after the read, so it can still be opened as a PNG.
std::string ChunkData(FILE *file, const char *type)
{
	std::string bytes;
	rewind(file);
	char buffer[4096];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
		bytes.append(buffer, got);
	rewind(file);
	for (const FPngChunkView &chunk : PngListChunks(bytes))
	{
		if (chunk.Type == type)
			return chunk.Data;
	}
	return "absent";
}

uint32_t ZlibCrc(const char *name)
{
	return uint32_t(crc32(0, reinterpret_cast<const Bytef *>(name), uInt(strlen(name))));
}

// Compares addresses only and never looks into wanted, so it can also be asked about a stream that
// has been destroyed.
bool InList(const FRandomStream *wanted)
{
	for (const FRandomStream *s = FRandomStream::GetFirst(); s != nullptr; s = s->GetNext())
	{
		if (s == wanted)
			return true;
	}
	return false;
}

// This moves the stream on by count draws, so a second call gives the numbers that follow.
std::vector<int> Draws(FRandomStream &stream, int count)
{
	std::vector<int> draws;
	for (int i = 0; i < count; ++i)
		draws.push_back(stream.NextByte());
	return draws;
}
}  // namespace

TEST(RandomStreamGenerator, FollowsTheFixedSequenceFromSeedZero)
{
	FRandomStream stream("RandomTestSequence");
	EXPECT_EQ(stream.GetSeed(), 0u);

	const struct
	{
		int Draw;
		uint32_t SeedAfter;
	} steps[] = {{0, 221297u}, {0, 3282390062u}, {58, 1010864839u}, {196, 523574924u}};
	for (const auto &step : steps)
	{
		EXPECT_EQ(stream.NextByte(), step.Draw);
		EXPECT_EQ(stream.GetSeed(), step.SeedAfter);
	}
}

TEST(RandomStreamNames, HashIsZlibCrcOfTheName)
{
	// "Chase" and "chase" are both here because case counts in the hash.
	for (const char *name : {"Chase", "SpawnActor", "EX_Random", "a", "chase"})
	{
		FRandomStream stream(name);
		EXPECT_EQ(stream.GetNameHash(), ZlibCrc(name)) << name;
	}
	EXPECT_EQ(RandomNameHash("Chase"), 1463555229u);
	EXPECT_EQ(RandomNameHash(""), 0u);
	EXPECT_EQ(RandomNameHash(nullptr), 0u);
}

TEST(RandomStreamList, KeepsUnnamedFirstThenAscendingHashAndUnlinksOnDestruction)
{
	auto a = std::make_unique<FRandomStream>("RandomTestListA");
	auto b = std::make_unique<FRandomStream>("RandomTestListB");
	auto unnamed = std::make_unique<FRandomStream>();
	auto twin = std::make_unique<FRandomStream>("RandomTestListA");

	// The list is shared by the whole program and may hold other streams, so the test checks the
	// order and its own streams, never the length.
	EXPECT_EQ(FRandomStream::GetFirst(), unnamed.get());
	uint32_t previous = 0;
	for (const FRandomStream *s = FRandomStream::GetFirst(); s != nullptr; s = s->GetNext())
	{
		// Equal hashes are allowed, since two streams may share a name, as a and twin do.
		EXPECT_GE(s->GetNameHash(), previous);
		previous = s->GetNameHash();
	}
	// A newer stream of an existing name goes in front of the older one.
	EXPECT_EQ(twin->GetNext(), a.get());

	const FRandomStream *goneNamed = a.get();
	const FRandomStream *goneUnnamed = unnamed.get();
	a.reset();
	unnamed.reset();
	EXPECT_FALSE(InList(goneNamed));
	EXPECT_FALSE(InList(goneUnnamed));
	EXPECT_TRUE(InList(b.get()));
	EXPECT_TRUE(InList(twin.get()));
}

TEST(RandomStreamFind, ReturnsExistingOrMadeStreamsAndMapsTheEmptyName)
{
	FRandomStream owned("RandomTestFindOwned");
	EXPECT_EQ(FRandomStream::FindStream("RandomTestFindOwned"), &owned);

	// An unknown name makes a stream with seed 0 and links it into the list. The second call finds
	// that same stream, and the test does not delete it.
	FRandomStream *made = FRandomStream::FindStream("RandomTestFindMade");
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->GetSeed(), 0u);
	EXPECT_EQ(made->GetNameHash(), ZlibCrc("RandomTestFindMade"));
	EXPECT_TRUE(InList(made));
	EXPECT_EQ(FRandomStream::FindStream("RandomTestFindMade"), made);

	// The empty name stands for "EX_Random", not for an unnamed stream with hash 0.
	FRandomStream *general = FRandomStream::FindStream("");
	EXPECT_EQ(general, FRandomStream::FindStream("EX_Random"));
	EXPECT_EQ(general->GetNameHash(), ZlibCrc("EX_Random"));
}

TEST(RandomStreamSeedAll, SeedsFromTheGlobalSeedReproducibly)
{
	FRandomStream chase("Chase");
	FRandomStream other("RandomTestSeedOther");
	FRandomStream unnamed;
	// A seed other than 0 shows that SeedAll sets unnamed streams as well, and does not just leave
	// them at their first value.
	unnamed.SetSeed(99);

	RandomGlobalSeed = 0x12345678u;
	FRandomStream::SeedAll();
	// The product wraps at 32 bits. Its first factor is odd, so two different name hashes cannot
	// end up with the same seed.
	EXPECT_EQ(chase.GetSeed(), (0x12345678u * 2u + 1u) * ZlibCrc("Chase"));
	EXPECT_EQ(unnamed.GetSeed(), 0u);

	const std::vector<int> chaseFirst = Draws(chase, 16);
	const std::vector<int> otherFirst = Draws(other, 16);
	EXPECT_NE(chaseFirst, otherFirst);

	FRandomStream::SeedAll();
	EXPECT_EQ(Draws(chase, 16), chaseFirst);
	EXPECT_EQ(Draws(other, 16), otherFirst);

	RandomGlobalSeed = 0x12345679u;
	FRandomStream::SeedAll();
	EXPECT_NE(Draws(chase, 16), chaseFirst);
}

TEST(RandomStreamDraws, StayInRangeAndUseDrawsInOrder)
{
	FRandomStream stream("RandomTestDraws");
	FRandomStream twin("RandomTestDrawsTwin");
	RandomGlobalSeed = 7;
	FRandomStream::SeedAll();

	for (int i = 0; i < 2000; ++i)
	{
		const int byte = stream.NextByte();
		EXPECT_TRUE(byte >= 0 && byte <= 255) << byte;

		const int dice = stream.RollDice(3);
		// A multiple of 3 from 3 to 24 means one value from 1 to 8 times the count, not the sum of
		// three separate rolls.
		EXPECT_TRUE(dice >= 3 && dice <= 24 && dice % 3 == 0) << dice;

		const int spread = stream.SignedSpread();
		EXPECT_TRUE(spread >= -255 && spread <= 255) << spread;

		// Only the mask's low 8 bits count.
		const int masked = stream.SignedSpreadMask(0x10F);
		EXPECT_TRUE(masked >= -15 && masked <= 15) << masked;

		const int mod = stream.NextMod(1000);
		EXPECT_TRUE(mod >= 0 && mod < 1000) << mod;
	}

	// Each form against the same draws taken one at a time from a twin.
	twin.SetSeed(stream.GetSeed());
	// A modulus up to 256 takes one draw, and 256 itself returns the byte unchanged. The copied
	// seed is all the twin needs to follow, whatever its name.
	EXPECT_EQ(stream.NextMod(256), twin.NextByte());
	EXPECT_EQ(stream.NextMod(7), twin.NextByte() % 7);

	// The first draw is stored because C++ does not fix which side of a minus is evaluated first,
	// and swapped draws would turn the sign round.
	const int first = twin.NextByte();
	EXPECT_EQ(stream.SignedSpread(), first - twin.NextByte());

	const int maskedFirst = twin.NextByte() & 0x0F;
	EXPECT_EQ(stream.SignedSpreadMask(0x0F), maskedFirst - (twin.NextByte() & 0x0F));

	// A modulus of 1000 is more than one byte can cover, so four draws are joined, the first in
	// the highest byte. The top bit is cleared to keep the value from going negative before the
	// remainder is taken.
	uint32_t joined = 0;
	for (int i = 0; i < 4; ++i)
		joined = (joined << 8) | uint32_t(twin.NextByte());
	EXPECT_EQ(stream.NextMod(1000), int((joined & 0x7FFFFFFFu) % 1000u));
	// Equal seeds also prove that both streams made the same number of draws.
	EXPECT_EQ(stream.GetSeed(), twin.GetSeed());

	// No modulus draws as modulus 1 does.
	for (const int modulus : {0, -5})
	{
		// One draw is used up although the result is 0; without this the twin would fall a step
		// behind.
		twin.NextByte();
		EXPECT_EQ(stream.NextMod(modulus), 0);
		EXPECT_EQ(stream.GetSeed(), twin.GetSeed());
	}
}

TEST(RandomStreamConsistencyMix, SumsTheFollowedStreamsSeeds)
{
	const char *followed[] = {"Chase", "LostMissileRange", "SpawnActor", "ACS", "SkullSlam"};
	// The streams are held by pointer because the list links to them, and a growing vector would
	// otherwise move them.
	std::vector<std::unique_ptr<FRandomStream>> streams;
	for (const char *name : followed)
		streams.push_back(std::make_unique<FRandomStream>(name));
	FRandomStream ignored("RandomTestMixIgnored");

	const uint32_t seeds[] = {1u, 20u, 300u, 4000u, 0xFFFFFFFFu};
	for (size_t i = 0; i < streams.size(); ++i)
		streams[i]->SetSeed(seeds[i]);
	ignored.SetSeed(123456u);

	// The sum wraps at 32 bits, so 0xFFFFFFFF counts as -1 and the result is 4320. The seed of
	// ignored is not part of it.
	EXPECT_EQ(FRandomStream::ConsistencyMix(), 1u + 20u + 300u + 4000u - 1u);
	streams[3]->NextByte();
	EXPECT_NE(FRandomStream::ConsistencyMix(), 4320u);
}

TEST(RandomStreamState, KeepsOnlyWhatSeedingWouldNotRestore)
{
	FRandomStream drawn("RandomTestStateDrawn");
	FRandomStream untouched("RandomTestStateUntouched");
	RandomGlobalSeed = 0xCAFEF00Du;
	FRandomStream::SeedAll();

	// Right after SeedAll each stream holds the seed that the global seed gives it, so the chunk
	// needs that one word and no more.
	FFilePtr seeded = SavedState();
	EXPECT_EQ(ChunkData(seeded.get(), "raNd"), StateData({0xCAFEF00Du}));

	drawn.NextByte();
	drawn.NextByte();
	const uint32_t drawnSeed = drawn.GetSeed();
	FFilePtr file = SavedState();
	// After the global seed comes a pair, name hash and seed, for the one stream that has drawn.
	EXPECT_EQ(ChunkData(file.get(), "raNd"), StateData({0xCAFEF00Du, drawn.GetNameHash(), drawnSeed}));

	// Reseeding from another value makes sure that what is checked below can only come from the
	// chunk.
	RandomGlobalSeed = 1;
	FRandomStream::SeedAll();
	FPngPtr png(M_PngOpenAndList(file.get()));
	ASSERT_NE(png, nullptr);
	FRandomStream::ReadState(png.get());
	EXPECT_EQ(RandomGlobalSeed, 0xCAFEF00Du);
	EXPECT_EQ(drawn.GetSeed(), drawnSeed);
	// This stream has no pair in the chunk. It gets its seed back because reading also reseeds the
	// streams from the stored global seed; the stored pairs must win over that, or drawn would
	// lose its seed.
	EXPECT_EQ(untouched.GetSeed(), (0xCAFEF00Du * 2u + 1u) * untouched.GetNameHash());
	// The reader follows the stream the chunk was read from.
	EXPECT_EQ(long(png->File->Tell()), ftell(png->File->GetFile()));
	// A chunk that lies before the state can still be sought after the state has been read.
	EXPECT_EQ(M_PngSeekChunk(png.get(), MakeChunkId('I', 'D', 'A', 'T')), 10u);
}

TEST(RandomStreamState, UnknownStreamsAreSkippedAndMissingChunksChangeNothing)
{
	FRandomStream known("RandomTestStateKnown");
	FPngTestImage image;
	image.Samples = {0};
	FPngTestOptions options;
	// The words are the global seed 77, a pair for a name that no stream has, and the pair for
	// known. The unknown pair must be passed over as two whole words, or 5 would be taken for a
	// name hash.
	options.ChunksAfter = {PngChunk("raNd", StateData({77u, RandomNameHash("RandomTestStateNobody"), 5u,
		known.GetNameHash(), 123456u}))};
	FFilePtr file = StreamOf(PngFile(image, options));
	FPngPtr png(M_PngOpenAndList(file.get()));
	ASSERT_NE(png, nullptr);
	FRandomStream::ReadState(png.get());
	EXPECT_EQ(RandomGlobalSeed, 77u);
	EXPECT_EQ(known.GetSeed(), 123456u);

	// No chunk, or an empty one: the streams stay as they are.
	for (const std::string &extra : {std::string(), PngChunk("raNd", "")})
	{
		// The empty string adds no chunk at all, while the other adds one without data.
		options.ChunksAfter = {extra};
		FFilePtr other = StreamOf(PngFile(image, options));
		FPngPtr otherPng(M_PngOpenAndList(other.get()));
		ASSERT_NE(otherPng, nullptr);
		FRandomStream::ReadState(otherPng.get());
		EXPECT_EQ(RandomGlobalSeed, 77u);
		EXPECT_EQ(known.GetSeed(), 123456u);
	}

	// Too short for the global seed: the load fails, nothing is read past it.
	options.ChunksAfter = {PngChunk("raNd", "ab")};
	FFilePtr shortFile = StreamOf(PngFile(image, options));
	FPngPtr shortPng(M_PngOpenAndList(shortFile.get()));
	ASSERT_NE(shortPng, nullptr);
	EXPECT_THROW(FRandomStream::ReadState(shortPng.get()), CRecoverableError);
}

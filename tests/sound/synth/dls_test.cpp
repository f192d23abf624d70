// DLS collections as the reader and the converter see them: the RIFF chunk
// tree (lists, cut lengths, pad bytes, deep nesting), the collection picked
// out of it and refused when a stated count or size does not fit, the
// instruments it builds for the synthesizer, and the text dumps.
#include "sound/synth/dls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "sound/synth/dlsinstrument.h"
#include "sound/synth/dlsprint.h"
#include "tests/support/capture.h"
#include "tests/support/dlswriter.h"

namespace
{

// StageRate() reads the same rate and control ratio, so the envelope rates it expects follow any
// change made here.
constexpr FSynthOutput TestOutput{44100, 44};
// Time cents and levels of connections carry 16 fraction bits.
constexpr int32_t ScaleOne = 65536;

// Lets a unique_ptr close the stream, so a test that returns early on a failed ASSERT still
// releases it.
struct FStreamCloser
{
	void operator()(FSynthStream *stream) const { Synth_CloseStream(stream); }
};
using FStreamHolder = std::unique_ptr<FSynthStream, FStreamCloser>;

FStreamHolder MemoryStream(const std::string &bytes)
{
	return FStreamHolder(Synth_OpenMemoryStream(bytes.data(), bytes.size(), false));
}

std::unique_ptr<FDlsChunkTree> ReadTree(const std::string &bytes)
{
	// The temporary holder closes the stream at the end of this statement, so the tree that a test
	// receives has to stand without its stream.
	return Dls_ReadChunkTree(MemoryStream(bytes).get());
}

std::unique_ptr<FDlsCollection> Load(const std::string &bytes)
{
	// As with ReadTree(), the stream is closed before the caller sees the result. A null result is
	// how the tests recognize a refused file.
	return Dls_LoadCollection(MemoryStream(bytes).get());
}

std::unique_ptr<FDlsCollection> Load(const FDlsCollectionSpec &spec)
{
	return Load(WriteDlsCollection(spec));
}

// Turns a chunk code back into its four characters, lowest byte first, the order in which they
// stand in the file: 0x46464952 gives "RIFF".
std::string CodeText(uint32_t code)
{
	std::string text;
	for (int shift = 0; shift < 32; shift += 8)
		text += char(code >> shift);
	return text;
}

// "code[length]" for a chunk, "code type[length]{children}" for a list.
std::string Describe(const FDlsChunk &chunk)
{
	std::string text = CodeText(chunk.Code);
	if (chunk.IsList())
		text += " " + CodeText(chunk.ListType);
	// The length is the one the reader kept, after any cut. For a list it includes the 4 bytes of
	// the list type, so a list without children still shows [4].
	text += "[" + std::to_string(chunk.Length) + "]";
	// A list without children gets no braces, which makes an empty or unopened list differ from
	// one that holds chunks.
	if (chunk.FirstChild == nullptr)
		return text;
	text += "{";
	for (const FDlsChunk *child = chunk.FirstChild; child != nullptr; child = child->Next)
		text += Describe(*child) + (child->Next ? " " : "");
	return text + "}";
}

// Wraps the children in a RIFF chunk of type "test". A stated length replaces the real one in the
// head only, which is how the cases make a file that promises more bytes than it has.
std::string Riff(const std::string &children, std::optional<uint32_t> stated = {})
{
	return DlsChunkBytes("RIFF", "test" + children, stated);
}

// Builds a sample header with the given note and loops. The stated counts and sizes keep their
// defaults, so a case that wants a false one sets it afterwards.
FDlsSampleSpec SampleSpec(uint16_t unityNote, std::vector<FDlsLoopSpec> loops = {})
{
	FDlsSampleSpec spec;
	spec.UnityNote = unityNote;
	spec.Loops = std::move(loops);
	return spec;
}

FDlsArticulationSpec ArticulationSpec(std::vector<FDlsConnection> connections)
{
	FDlsArticulationSpec spec;
	spec.Connections = std::move(connections);
	return spec;
}

struct FTreeCase
{
	const char *Name;
	std::string File;
	const char *Tree;  // null: no tree
};

TEST(DlsChunkTree, ReadsListsAndCutsLengths)
{
	// This leaf takes 12 bytes: 8 of head, 3 of data and 1 pad byte. Its stated length stays 3, as
	// the pad is not counted.
	const std::string leaf = DlsChunkBytes("abcd", "xyz");
	// The lengths in the expected trees can be added up by hand. Two leaves make 4 + 12 + 12 = 28,
	// and the list inside makes 4 + 8 + 16 = 28, where 16 is its type and one leaf. A RIFF chunk
	// longer than the file refuses the whole file, while an inner chunk that is too long is cut to
	// what its parent has left.
	const std::vector<FTreeCase> cases = {
		{"an empty file", "", nullptr},
		{"a head only", std::string("RIFF", 4), nullptr},
		{"not RIFF", DlsChunkBytes("LIST", "test"), nullptr},
		{"no list type", DlsChunkBytes("RIFF", "abc"), nullptr},
		{"shorter than stated", Riff(leaf, 100), nullptr},
		{"stating more than 64 MiB", Riff(leaf, DlsMaxFileBytes + 1), nullptr},
		{"an empty collection", Riff(""), "RIFF test[4]"},
		{"an odd chunk and its pad byte", Riff(leaf + leaf), "RIFF test[28]{abcd[3] abcd[3]}"},
		{"a list inside", Riff(DlsListBytes("sub ", leaf)), "RIFF test[28]{LIST sub [16]{abcd[3]}}"},
		{"a list of fewer than 4 bytes is no list", Riff(DlsChunkBytes("LIST", "ab")), "RIFF test[14]{LIST[2]}"},
		{"a child longer than its parent is cut", Riff(DlsChunkBytes("long", "12345678", 1000)),
			"RIFF test[20]{long[8]}"},
		{"7 bytes left are no chunk", Riff(leaf + "1234567"), "RIFF test[23]{abcd[3]}"},
		{"8 bytes left are an empty chunk", Riff(leaf + DlsChunkBytes("last", "")), "RIFF test[24]{abcd[3] last[0]}"},
		{"9 bytes left are a chunk cut to 1", Riff(leaf + std::string("abcd\x10\0\0\0" "9", 9)),
			"RIFF test[25]{abcd[3] abcd[1]}"},
	};
	for (const FTreeCase &test : cases)
	{
		SCOPED_TRACE(test.Name);
		const std::unique_ptr<FDlsChunkTree> tree = ReadTree(test.File);
		// The refused files must give no tree at all, not an empty or partial one.
		if (test.Tree == nullptr)
		{
			EXPECT_EQ(tree, nullptr);
			continue;
		}
		ASSERT_NE(tree, nullptr);
		EXPECT_EQ(Describe(*tree->Root()), test.Tree);
	}
}

TEST(DlsChunkTree, RefusesMoreChunksThanTheLimit)
{
	std::string chunks;
	// The loop makes one chunk less than the limit because the RIFF chunk counts as well. This
	// file therefore holds exactly DlsMaxChunks chunks and is read, and one more chunk refuses it.
	for (size_t i = 0; i + 1 < DlsMaxChunks; i++)
		chunks += DlsChunkBytes("tiny", "");
	EXPECT_NE(ReadTree(Riff(chunks)), nullptr);
	EXPECT_EQ(ReadTree(Riff(chunks + DlsChunkBytes("tiny", ""))), nullptr);
}

TEST(DlsChunkTree, DeepNestingStopsOpeningLists)
{
	std::string nested = DlsChunkBytes("leaf", "");
	// Three times the allowed depth, so the reader has to stop well before it reaches the leaf.
	for (int level = 0; level < 3 * DlsMaxDepth; level++)
		nested = DlsListBytes("nest", nested);
	const std::unique_ptr<FDlsChunkTree> tree = ReadTree(Riff(nested));
	ASSERT_NE(tree, nullptr);
	int depth = 0;
	// Follows the first children and counts the chunks that were opened, the root included. The
	// last list reached is still in the tree as a chunk, but without children, so too deep a file
	// is read in part and not refused.
	for (const FDlsChunk *chunk = tree->Root(); chunk->FirstChild != nullptr; chunk = chunk->FirstChild)
		depth++;
	EXPECT_EQ(depth, DlsMaxDepth);

	FOutputCapture capture(1);
	Dls_PrintChunkTree(*tree->Root());
	const std::string out = capture.Finish();
	EXPECT_NE(out.find(std::string(2 * (DlsMaxDepth - 1), ' ') + "Chunk: LIST"), std::string::npos);
	// The deepest chunk lies DlsMaxDepth levels below the root and is indented by two spaces a
	// level, so a longer run of spaces would mean that a list beyond the limit was printed.
	EXPECT_EQ(out.find(std::string(2 * DlsMaxDepth + 1, ' ')), std::string::npos);
}

// The collection that most tests of loading, refusing and printing start from: one instrument
// split at key 60. The low region has its own sample header and uses wave 0, the high one has none
// and uses wave 1, so the two ways to find a root note and loops are both covered.
FDlsCollectionSpec TwoRegionCollection()
{
	FDlsCollectionSpec spec;
	FDlsInstrumentSpec &instrument = spec.Instruments[0];
	instrument.Name = "Organ";
	// The file keeps the bank shifted by DlsBankShift, while Dls_BuildInstrument() takes the plain
	// number, so the tests look this instrument up as bank 1, program 19.
	instrument.Bank = 1 << DlsBankShift;
	instrument.Program = 19;
	FDlsRegionSpec low;
	low.KeyHigh = 59;
	low.VelocityLow = 10;
	// A loop is a start and a length in samples: this one starts at 1 and ends at 1 + 2 = 3.
	low.Sample = SampleSpec(48, {{1, 2}});
	FDlsRegionSpec high;
	high.KeyLow = 60;
	high.PoolIndex = 1;
	instrument.Regions = {low, high};
	FDlsWaveSpec second;
	second.Rate = 11025;
	second.Samples = {5, 6, 7, 8, 9, 10};
	second.Sample = SampleSpec(72);
	spec.Waves.push_back(second);
	spec.Name = "Test set";
	spec.Artist = "Quorl";
	spec.Copyright = "None";
	spec.Comments = "Two regions";
	return spec;
}

TEST(DlsCollection, LoadsInstrumentsRegionsAndWaves)
{
	const std::unique_ptr<FDlsCollection> collection = Load(TwoRegionCollection());
	ASSERT_NE(collection, nullptr);
	EXPECT_EQ(collection->InstrumentCount, 1u);
	ASSERT_EQ(collection->Instruments.size(), 1u);
	const FDlsInstrument &instrument = collection->Instruments[0];
	EXPECT_EQ(instrument.Name, "Organ");
	ASSERT_TRUE(instrument.Header.has_value());
	EXPECT_EQ(instrument.Header->Bank, 1u << DlsBankShift);
	EXPECT_EQ(instrument.Header->Program, 19u);
	ASSERT_EQ(instrument.Regions.size(), 2u);
	const FDlsRegion &low = instrument.Regions[0];
	// The parts of a region are optional, so they are checked with ASSERT before the lines below
	// read through them.
	ASSERT_TRUE(low.Header && low.Link && low.Sample);
	EXPECT_EQ(low.Header->KeyHigh, 59);
	EXPECT_EQ(low.Header->VelocityLow, 10);
	EXPECT_EQ(low.Link->PoolIndex, 0u);
	EXPECT_EQ(low.Sample->UnityNote, 48);
	ASSERT_EQ(low.Sample->Loops.size(), 1u);
	EXPECT_EQ(low.Sample->Loops[0].Start, 1u);
	EXPECT_EQ(low.Sample->Loops[0].Length, 2u);
	EXPECT_FALSE(low.Articulation.has_value());
	const FDlsRegion &high = instrument.Regions[1];
	ASSERT_TRUE(high.Header && high.Link);
	EXPECT_EQ(high.Header->KeyLow, 60);
	EXPECT_EQ(high.Link->PoolIndex, 1u);
	// The loader leaves the missing header empty. Falling back to the header of the wave is left
	// to Dls_BuildInstrument().
	EXPECT_FALSE(high.Sample.has_value());

	ASSERT_TRUE(collection->PoolTable.has_value());
	EXPECT_EQ(collection->PoolTable->Cues.size(), 2u);
	ASSERT_EQ(collection->Waves.size(), 2u);
	const FDlsWave &wave = collection->Waves[1];
	ASSERT_TRUE(wave.Format && wave.Sample);
	EXPECT_EQ(wave.Format->SamplesPerSec, 11025u);
	EXPECT_EQ(wave.Format->BitsPerSample, 16);
	// The length is in bytes: 6 samples of 16 bits make 12.
	EXPECT_EQ(wave.DataLength, 12u);
	EXPECT_EQ(wave.Sample->UnityNote, 72);
	EXPECT_EQ(collection->Name, "Test set");
	EXPECT_EQ(collection->Artist, "Quorl");
	EXPECT_EQ(collection->Copyright, "None");
	EXPECT_EQ(collection->Comments, "Two regions");
}

TEST(DlsCollection, FillsNoMoreThanItsCounts)
{
	FDlsCollectionSpec spec = TwoRegionCollection();
	spec.Instruments.push_back(spec.Instruments[0]);
	// The lists now hold two instruments, two regions and two waves, but the counts say one of
	// each, and the counts win.
	spec.StatedInstruments = 1;
	spec.StatedCues = 1;
	// This changes the first instrument alone. The copy was made before and keeps its two regions,
	// which the lookup at the end of the test relies on.
	spec.Instruments[0].StatedRegions = 1;
	const std::unique_ptr<FDlsCollection> collection = Load(spec);
	ASSERT_NE(collection, nullptr);
	ASSERT_EQ(collection->Instruments.size(), 1u);
	EXPECT_EQ(collection->Instruments[0].Regions.size(), 1u);
	EXPECT_EQ(collection->Waves.size(), 1u);

	// A count above what the lists hold leaves empty entries behind.
	spec.StatedInstruments = 3;
	// Without a stated count the writer's own cue count applies again, so the instrument count is
	// the one thing in the file that is too high in this part.
	spec.StatedCues.reset();
	const std::unique_ptr<FDlsCollection> more = Load(spec);
	ASSERT_NE(more, nullptr);
	ASSERT_EQ(more->Instruments.size(), 3u);
	EXPECT_TRUE(more->Instruments[1].Header.has_value());
	EXPECT_FALSE(more->Instruments[2].Header.has_value());
	// Both filled instruments are bank 1, program 19. One sample shows that the first match is
	// taken, since its region count was stated as 1, while the copy would give two. The empty
	// third entry does no harm to the lookup.
	EXPECT_EQ(Dls_BuildInstrument(more.get(), TestOutput, false, 1, 19)->Samples.size(), 1u);
}

struct FRefusalCase
{
	const char *Name;
	// Edits a valid collection in one respect, so that a refusal can be put down to that edit.
	std::function<void(FDlsCollectionSpec &)> Change;
};

TEST(DlsCollection, RefusesCountsAndSizesBeyondTheirChunks)
{
	const FDlsConnection attack{0, 0, DLSDST_AttackTime, 0, 0};
	const std::vector<FRefusalCase> cases = {
		{"an instrument count past the file", [](FDlsCollectionSpec &s) { s.StatedInstruments = 0x10000000; }},
		{"a region count past the file", [](FDlsCollectionSpec &s) { s.Instruments[0].StatedRegions = 0xFFFFFFFF; }},
		{"a cue count past the pool table", [](FDlsCollectionSpec &s) { s.StatedCues = 3; }},
		{"a loop count past the sample header",
			[](FDlsCollectionSpec &s) { s.Instruments[0].Regions[0].Sample = SampleSpec(60, {{0, 1}});
			// A loop record takes 16 bytes in the DLS format, and 0x10000000 of them come to 2^32,
			// which is 0 in 32 bits. A size check done in 32 bits would let this count through.
			s.Instruments[0].Regions[0].Sample->StatedLoops = 0x10000000; }},
		{"a sample header size past its chunk",
			[](FDlsCollectionSpec &s) { s.Waves[0].Sample = SampleSpec(60); s.Waves[0].Sample->StatedHeaderSize = 0x7FFFFFFF; }},
		{"a sample header size inside the fixed fields",
			[](FDlsCollectionSpec &s) { s.Waves[0].Sample = SampleSpec(60); s.Waves[0].Sample->StatedHeaderSize = 4; }},
		{"a connection count past the articulation",
			[=](FDlsCollectionSpec &s) { s.Instruments[0].Articulation = ArticulationSpec({attack});
			// One connection is there and two are stated, the smallest excess possible.
			s.Instruments[0].Articulation->StatedConnections = 2; }},
		{"an articulation header size past its chunk",
			[=](FDlsCollectionSpec &s) { s.Instruments[0].Articulation = ArticulationSpec({attack});
			s.Instruments[0].Articulation->StatedHeaderSize = 0x100; }},
		{"a RIFF length past the file", [](FDlsCollectionSpec &s) { s.StatedRiffLength = 0x7FFFFFF0; }},
	};
	for (const FRefusalCase &test : cases)
	{
		SCOPED_TRACE(test.Name);
		// Built anew for each case, so that no edit carries over into the next one.
		FDlsCollectionSpec spec = TwoRegionCollection();
		// Only one wave, so that a cue count of 3 has too few cues behind it.
		spec.Waves.resize(1);
		test.Change(spec);
		// With one wave left, the high region's pool index of 1 points past the waves. That does
		// not refuse a collection by itself, so the result still depends on the edit.
		EXPECT_EQ(Load(spec), nullptr);
	}
	// The cue count lies only when the cues are not there: 3 cues are.
	FDlsCollectionSpec spec = TwoRegionCollection();
	// The third wave is a default one. It brings the third cue that the same stated count lacked
	// above.
	spec.Waves.resize(3);
	spec.StatedCues = 3;
	EXPECT_NE(Load(spec), nullptr);
}

TEST(DlsCollection, FilesCutAnywhereLoadOrFailCleanly)
{
	FDlsCollectionSpec spec = TwoRegionCollection();
	spec.Instruments[0].Articulation = ArticulationSpec({{0, 0, DLSDST_AttackTime, 0, ScaleOne}});
	const std::string whole = WriteDlsCollection(spec);
	size_t loaded = 0;
	for (size_t cut = 0; cut < whole.size(); cut++)
	{
		// As stated: refused. Restated to fit: every inner chunk may be cut.
		std::string file = whole.substr(0, cut);
		// The RIFF head still states the length of the whole file, so any cut leaves it too long.
		EXPECT_EQ(Load(file), nullptr) << cut;
		// Below 12 bytes there is no room for the head and the list type, and the length computed
		// next would wrap for a cut under 8.
		if (cut < DlsChunkHeadSize + DlsListTypeSize)
			continue;
		const uint32_t length = uint32_t(cut - DlsChunkHeadSize);
		// Writes the new length over bytes 4 to 7, lowest byte first. A cut at 12 gives a length
		// of 4, which is a RIFF list without children.
		for (int shift = 0; shift < 32; shift += 8)
			file[4 + shift / 8] = char(length >> shift);
		const std::unique_ptr<FDlsCollection> collection = Load(file);
		if (collection == nullptr)
			continue;
		loaded++;
		// The result may be null and is not checked. Building and printing run here to show that
		// whatever a cut file loads as can be used without a crash.
		std::unique_ptr<FSynthInstrument> instrument = Dls_BuildInstrument(collection.get(), TestOutput, false, 1, 19);
		FOutputCapture capture(1);
		Dls_PrintCollection(*collection);
		capture.Finish();
	}
	// Without this check the loop would also pass if every restated file were refused and the
	// converter and the printer never ran.
	EXPECT_GT(loaded, 0u);
}

// Makes an instrument of default regions. Lookup tests give each instrument another number of
// regions, so the sample count tells which one was found.
FDlsInstrumentSpec Instrument(const char *name, uint32_t bank, uint32_t program, size_t regions)
{
	FDlsInstrumentSpec instrument;
	instrument.Name = name;
	instrument.Bank = bank;
	instrument.Program = program;
	instrument.Regions.assign(regions, FDlsRegionSpec{});
	return instrument;
}

struct FLookupCase
{
	bool Drum;
	int Bank;
	int Program;
	int Samples;  // -1: no instrument
};

TEST(DlsBuildInstrument, FindsByDrumBitBankAndProgram)
{
	FDlsCollectionSpec spec;
	spec.Instruments = {
		Instrument("Piano", 0, 5, 1),
		Instrument("Strings", 2 << DlsBankShift, 7, 2),
		Instrument("Kit", DlsDrumBank, 0, 3),
		Instrument("Other kit", DlsDrumBank | 4 << DlsBankShift, 1, 4),
	};
	const std::unique_ptr<FDlsCollection> collection = Load(spec);
	ASSERT_NE(collection, nullptr);
	// The drum flag has to match in every case, and so does the program. Bank 0 is the one that
	// may be served from elsewhere: drum bank 0, program 1 finds the kit in bank 4, while melodic
	// bank 3, program 7 does not find the strings in bank 2.
	const std::vector<FLookupCase> cases = {
		{false, 0, 5, 1},
		{false, 2, 7, 2},
		{false, 0, 7, 2},   // bank 0 falls back to any bank
		{false, 3, 7, -1},  // another bank does not
		{false, 2, 5, -1},
		{true, 0, 0, 3},
		{false, 0, 0, -1},  // a melodic lookup never gets a drum kit
		{true, 0, 5, -1},
		{true, 0, 1, 4},
		{true, 4, 1, 4},
	};
	for (const FLookupCase &test : cases)
	{
		SCOPED_TRACE(testing::Message() << test.Drum << " " << test.Bank << " " << test.Program);
		const std::unique_ptr<FSynthInstrument> instrument =
			Dls_BuildInstrument(collection.get(), TestOutput, test.Drum, test.Bank, test.Program);
		if (test.Samples < 0)
		{
			EXPECT_EQ(instrument, nullptr);
			continue;
		}
		ASSERT_NE(instrument, nullptr);
		EXPECT_EQ(instrument->Samples.size(), size_t(test.Samples));
	}
	// A missing collection counts as one without the instrument, so a caller needs no check of its
	// own.
	EXPECT_EQ(Dls_BuildInstrument(nullptr, TestOutput, false, 0, 5), nullptr);
}

TEST(DlsBuildInstrument, MakesOneSamplePerRegion)
{
	const std::unique_ptr<FDlsCollection> collection = Load(TwoRegionCollection());
	ASSERT_NE(collection, nullptr);
	const std::unique_ptr<FSynthInstrument> instrument = Dls_BuildInstrument(collection.get(), TestOutput, false, 1, 19);
	ASSERT_NE(instrument, nullptr);
	ASSERT_EQ(instrument->Samples.size(), 2u);

	const FSynthSample &low = instrument->Samples[0];
	// The key range is turned into frequencies. The low region sets no KeyLow, so its lower end is
	// the default note 0.
	EXPECT_EQ(low.LowFrequency, Synth_NoteFrequency(0));
	EXPECT_EQ(low.HighFrequency, Synth_NoteFrequency(59));
	EXPECT_EQ(low.RootFrequency, Synth_NoteFrequency(48));
	EXPECT_EQ(low.LowVelocity, 10);
	EXPECT_EQ(low.HighVelocity, 127);
	EXPECT_EQ(low.SampleRate, 22050);
	EXPECT_EQ(low.Data, (std::vector<int16_t>{0, 1000, 0, -1000}));
	// Lengths and loop points are fixed-point numbers with SynthFractionBits fraction bits, hence
	// the shift of the plain sample counts.
	EXPECT_EQ(low.DataLength, 4 << SynthFractionBits);
	EXPECT_EQ(low.LoopStart, 1 << SynthFractionBits);
	// The end is start plus length, 1 + 2 = 3, and not the length from the file.
	EXPECT_EQ(low.LoopEnd, 3 << SynthFractionBits);
	// The loop is what brings the sustain and envelope modes along. The high region has no loop
	// and gets the 16-bit mode alone, with its envelope rates left at 0.
	EXPECT_EQ(low.Modes, SYNTHMODE_16Bit | SYNTHMODE_Looping | SYNTHMODE_Sustain | SYNTHMODE_Envelope);
	EXPECT_FLOAT_EQ(low.Volume, 1.0f);

	// Without a sample header of its own the region takes its wave's.
	const FSynthSample &high = instrument->Samples[1];
	EXPECT_EQ(high.LowFrequency, Synth_NoteFrequency(60));
	EXPECT_EQ(high.HighFrequency, Synth_NoteFrequency(127));
	EXPECT_EQ(high.RootFrequency, Synth_NoteFrequency(72));
	EXPECT_EQ(high.SampleRate, 11025);
	EXPECT_EQ(high.DataLength, 6 << SynthFractionBits);
	EXPECT_EQ(high.Modes, SYNTHMODE_16Bit);
	EXPECT_EQ(high.EnvelopeRate[0], 0);
}

struct FRegionCase
{
	const char *Name;
	std::function<void(FDlsCollectionSpec &)> Change;
	// False means that the instrument is built without the sample, not that the build or the load
	// fails.
	bool HasSample;
};

TEST(DlsBuildInstrument, RegionsWithoutAUsableWaveAddNoSample)
{
	const std::vector<FRegionCase> cases = {
		{"a good region", [](FDlsCollectionSpec &) {}, true},
		{"a pool index past the waves", [](FDlsCollectionSpec &s) { s.Instruments[0].Regions[0].PoolIndex = 1; }, false},
		{"a huge pool index", [](FDlsCollectionSpec &s) { s.Instruments[0].Regions[0].PoolIndex = 0xFFFFFFFF; }, false},
		{"no wave link", [](FDlsCollectionSpec &s) { s.Instruments[0].Regions[0].PoolIndex.reset(); }, false},
		{"no data", [](FDlsCollectionSpec &s) { s.Waves[0].Samples.clear(); }, false},
		{"one odd byte of data", [](FDlsCollectionSpec &s) { s.Waves[0].RawData = "x"; }, false},
		{"not PCM", [](FDlsCollectionSpec &s) { s.Waves[0].FormatTag = 2; }, false},
		{"12-bit data", [](FDlsCollectionSpec &s) { s.Waves[0].Bits = 12; }, false},
		{"a rate of 0", [](FDlsCollectionSpec &s) { s.Waves[0].Rate = 0; }, false},
		{"a wave left out by the cue count", [](FDlsCollectionSpec &s) { s.Waves.push_back({}); s.StatedCues = 1;
			s.Instruments[0].Regions[0].PoolIndex = 1; }, false},
	};
	for (const FRegionCase &test : cases)
	{
		SCOPED_TRACE(test.Name);
		FDlsCollectionSpec spec;
		test.Change(spec);
		const std::unique_ptr<FDlsCollection> collection = Load(spec);
		ASSERT_NE(collection, nullptr);
		const std::unique_ptr<FSynthInstrument> instrument = Dls_BuildInstrument(collection.get(), TestOutput, false, 0, 0);
		// A bad region must not take the instrument with it, so an instrument with no samples at
		// all is still a result and not null.
		ASSERT_NE(instrument, nullptr);
		EXPECT_EQ(instrument->Samples.size(), test.HasSample ? 1u : 0u);
	}
}

TEST(DlsBuildInstrument, KeepsLoopsInsideTheDataAndWidensByteData)
{
	FDlsCollectionSpec spec;
	spec.Waves[0].Bits = 8;
	// The explicit length of 4 is needed because the third byte is a NUL. Bytes are unsigned with
	// 128 as silence and widen to (b - 128) * 256, so 0x80 gives 0 and 0x40 gives -64 * 256.
	spec.Waves[0].RawData = std::string("\x80\xFF\x00\x40", 4);
	// Start plus length is 2 when taken in 32 bits, which would put the end before the start. The
	// end has to be held at the 4 samples of data instead.
	spec.Instruments[0].Regions[0].Sample = SampleSpec(60, {{3, 0xFFFFFFFF}});
	const std::unique_ptr<FDlsCollection> collection = Load(spec);
	ASSERT_NE(collection, nullptr);
	const std::unique_ptr<FSynthInstrument> instrument = Dls_BuildInstrument(collection.get(), TestOutput, false, 0, 0);
	ASSERT_TRUE(instrument && instrument->Samples.size() == 1);
	const FSynthSample &sample = instrument->Samples[0];
	EXPECT_EQ(sample.Data, (std::vector<int16_t>{0, 127 * 256, -128 * 256, -64 * 256}));
	EXPECT_EQ(sample.LoopStart, 3 << SynthFractionBits);
	EXPECT_EQ(sample.LoopEnd, 4 << SynthFractionBits);

	// Here the start is already past the data, and the sum wraps to 0x10. Both points are held at
	// 4, which leaves an empty loop at the end of the data.
	spec.Instruments[0].Regions[0].Sample = SampleSpec(60, {{0xFFFFFFF0, 0x20}});
	const std::unique_ptr<FDlsCollection> past = Load(spec);
	ASSERT_NE(past, nullptr);
	const std::unique_ptr<FSynthInstrument> pastInstrument = Dls_BuildInstrument(past.get(), TestOutput, false, 0, 0);
	ASSERT_TRUE(pastInstrument && pastInstrument->Samples.size() == 1);
	EXPECT_EQ(pastInstrument->Samples[0].LoopStart, 4 << SynthFractionBits);
	EXPECT_EQ(pastInstrument->Samples[0].LoopEnd, 4 << SynthFractionBits);
}

// The rate of an envelope stage as the converter states it: a numerator k
// over a time m.
int32_t StageRate(int32_t numerator, double ms)
{
	// A time below 6 ms counts as 6, so a stage with no time does not divide by 0. StageRate(255,
	// 2000) is 255 * 2^22 / 44100 * 44 * 1000 / 2000, cut to 533561. The tests compare exactly, so
	// the value is worked out in double and cut once, at the end.
	return int32_t(double(int64_t(numerator) << 22) / TestOutput.Rate * TestOutput.ControlRatio * 1000.0 /
		std::max(ms, 6.0));
}

// A connection without source, control or transform, the kind that the converter adds into the
// envelope and the pan.
FDlsConnection Plain(uint16_t destination, int32_t scale)
{
	return FDlsConnection{0, 0, destination, 0, scale};
}

struct FEnvelopeCase
{
	const char *Name;
	std::optional<FDlsArticulationSpec> InstrumentArticulation;
	std::optional<FDlsArticulationSpec> RegionArticulation;
	// Rates of the first four stages. The two after them have a fixed rate, which the test checks
	// apart from the table.
	int32_t Rates[4];
	int32_t SustainLevel;
	uint8_t Pan;
};

TEST(DlsBuildInstrument, EnvelopeFromTheConnections)
{
	// 1200 time cents double a time and 0 cents stand for one second, so an octave up is 2000 ms
	// and an octave down 500 ms.
	const int32_t octave = 1200 * ScaleOne;
	const FDlsArticulationSpec timed = ArticulationSpec({
		Plain(DLSDST_AttackTime, octave),        // 2000 ms
		Plain(DLSDST_HoldTime, -octave),         // 500 ms
		Plain(DLSDST_DecayTime, INT32_MIN),      // no time
		Plain(DLSDST_ReleaseTime, 0x7FFFFFFF),   // limited to 20 s
		Plain(DLSDST_SustainLevel, 500 * ScaleOne),
		Plain(DLSDST_Pan, -250 * ScaleOne),
		// Not plain: a source or a transform keeps a connection out of the sums.
		FDlsConnection{1, 0, DLSDST_AttackTime, 0, octave},
		FDlsConnection{0, 0, DLSDST_AttackTime, 1, octave},
	});
	// Sustain connections lower the level from 250: 500 gives 125, and 1000 gives 0.
	const FDlsArticulationSpec other = ArticulationSpec({Plain(DLSDST_SustainLevel, 1000 * ScaleOne)});
	const FDlsArticulationSpec unrelated = ArticulationSpec({Plain(0x0003, 100)});
	// With S as the sustain level, the numerators are 255 for attack, 5 for hold, 255 - S for
	// decay and S + 5 for release. For S = 125 both last ones are 130, and for S = 0 they are 255
	// and 5. Without any articulation the release uses 260, not the 255 that S = 250 gives once an
	// articulation is there. The fourth case shows that the region's connections are not merged
	// in: its attack time stays unset.
	const std::vector<FEnvelopeCase> cases = {
		{"no articulation", {}, {}, {StageRate(255, 0), StageRate(5, 0), StageRate(5, 0), StageRate(260, 0)},
			250 << 22, 63},
		{"the instrument's connections", timed, {},
			{StageRate(255, 2000), StageRate(5, 500), StageRate(130, 0), StageRate(130, 20000)}, 125 << 22, 31},
		{"the region's when the instrument has none", {}, timed,
			{StageRate(255, 2000), StageRate(5, 500), StageRate(130, 0), StageRate(130, 20000)}, 125 << 22, 31},
		{"the instrument's before the region's", other, timed,
			{StageRate(255, 0), StageRate(5, 0), StageRate(255, 0), StageRate(5, 0)}, 0, 63},
		{"connections of other destinations", unrelated, {},
			{StageRate(255, 0), StageRate(5, 0), StageRate(5, 0), StageRate(255, 0)}, 250 << 22, 63},
	};
	for (const FEnvelopeCase &test : cases)
	{
		SCOPED_TRACE(test.Name);
		FDlsCollectionSpec spec;
		spec.Instruments[0].Articulation = test.InstrumentArticulation;
		spec.Instruments[0].Regions[0].Articulation = test.RegionArticulation;
		// The loop is needed: a sample without one gets no envelope, and there would be no rates
		// to compare.
		spec.Instruments[0].Regions[0].Sample = SampleSpec(60, {{0, 4}});
		const std::unique_ptr<FDlsCollection> collection = Load(spec);
		ASSERT_NE(collection, nullptr);
		const std::unique_ptr<FSynthInstrument> instrument =
			Dls_BuildInstrument(collection.get(), TestOutput, false, 0, 0);
		ASSERT_TRUE(instrument && instrument->Samples.size() == 1);
		const FSynthSample &sample = instrument->Samples[0];
		EXPECT_NE(sample.Modes & SYNTHMODE_Envelope, 0);
		// Levels carry 22 fraction bits, as the numerators in StageRate() do. The sustain level is
		// the one entry that changes between the cases.
		const int32_t levels[SynthEnvelopeStages] = {255 << 22, 250 << 22, test.SustainLevel, 0, 0, 0};
		for (int stage = 0; stage < SynthEnvelopeStages; stage++)
		{
			SCOPED_TRACE(stage);
			EXPECT_EQ(sample.EnvelopeLevel[stage], levels[stage]);
			EXPECT_EQ(sample.EnvelopeRate[stage], stage < 4 ? test.Rates[stage] : 1 << 22);
		}
		EXPECT_EQ(sample.Pan, test.Pan);
	}
}

TEST(DlsBuildInstrument, EnvelopeTimesStayInRange)
{
	const struct
	{
		// Wider than one connection's scale, because several connections to the same destination
		// are added up and the sum can leave the 32-bit range.
		int64_t Sum;
		double Ms;
	} cases[] = {
		{0, 0.0},
		{INT32_MIN, 0.0},
		{1200 * ScaleOne, 2000.0},
		{-1200 * ScaleOne, 500.0},
		{int64_t(1200) * 4 * ScaleOne, 16000.0},
		{int64_t(1200) * 5 * ScaleOne, 20000.0},
		{INT32_MAX, 20000.0},
		{int64_t(INT32_MAX) * 8, 20000.0},
		{int64_t(INT32_MIN) * 8, 0.0},
	};
	// A sum of 0 means no time, not the 1000 ms that 0 cents would give. Four octaves up are 16000
	// ms, and five would be 32000, so they stop at the limit of 20000.
	for (const auto &test : cases)
		EXPECT_NEAR(Dls_EnvelopeMs(test.Sum), test.Ms, 1e-6) << test.Sum;
}

TEST(DlsPrint, ChunkTreeLines)
{
	const std::unique_ptr<FDlsChunkTree> tree =
		ReadTree(Riff(DlsListBytes("sub ", DlsChunkBytes("ab\x01\x1b", "xyz")) + DlsChunkBytes("leaf", "")));
	ASSERT_NE(tree, nullptr);
	FOutputCapture capture(1);
	Dls_PrintChunkTree(*tree->Root());
	// The sizes add up as 4 + (8 + 16) + 8 = 36. Bytes of a code that cannot be printed come out
	// as question marks, and a chunk without children gets no braces.
	EXPECT_EQ(capture.Finish(),
		"Chunk: RIFF (36 bytes) subtype: test\n"
		"{\n"
		"  Chunk: LIST (16 bytes) subtype: sub \n"
		"  {\n"
		"    Chunk: ab?? (3 bytes)\n"
		"  }\n"
		"  Chunk: leaf (0 bytes)\n"
		"}\n");
}

TEST(DlsPrint, CollectionNamesCodesAndBoundsTexts)
{
	FDlsCollectionSpec spec = TwoRegionCollection();
	// The second connection mixes codes without a name with a control that has one, so the printer
	// has to look up each field by itself.
	spec.Instruments[0].Articulation = ArticulationSpec({
		Plain(DLSDST_AttackTime, -5),
		FDlsConnection{0x4444, 0x0080, 0x7777, 0x0009, 1},
	});
	// The texts then fill their chunks to the last byte, so the reader has to stop at the chunk
	// length and cannot rely on a terminator.
	spec.TextsWithoutNul = true;
	// The escape character must not reach the terminal. It is replaced when printed, and the
	// characters after it stay as they are.
	spec.Comments = "Ends\x1b[2J here";
	const std::unique_ptr<FDlsCollection> collection = Load(spec);
	ASSERT_NE(collection, nullptr);
	EXPECT_EQ(collection->Artist, "Quorl");
	FOutputCapture capture(1);
	Dls_PrintCollection(*collection);
	const std::string out = capture.Finish();
	for (const char *line : {
		     "DLS Data:\n",
		     "Instruments: 1\n",
		     "Instrument 0: Organ\n",
		     "    Keys: 0-59, Velocities: 10-127, Options: 0x0, Key group: 0\n",
		     "    Wave link: Options: 0x0, Phase group: 0, Channel: 1, Pool index: 1\n",
		     "Source: CONN_SRC_NONE, Control: CONN_SRC_NONE, Destination: CONN_DST_EG1_ATTACKTIME, "
		     "Transform: CONN_TRN_NONE, Scale: -5\n",
		     "Source: UNKNOWN, Control: CONN_SRC_CC1, Destination: UNKNOWN, Transform: UNKNOWN, Scale: 1\n",
		     "  Wave 0: Format: 1, 1 channels, 22050 Hz, 16 bits (length = 8)\n",
		     "  Wave 1: Format: 1, 1 channels, 11025 Hz, 16 bits (length = 12)\n",
		     "Name: Test set\n",
		     "Artist: Quorl\n",
		     "Copyright: None\n",
		     "Comments: Ends?[2J here\n",
	     })
		EXPECT_NE(out.find(line), std::string::npos) << line << "\nin\n" << out;
}

}  // namespace

// Sound lumps to samples: each recognised form, the damaged RIFF files that
// must be refused or clamped, and the "dsempty" stand-in for what does not
// load (including a missing or unloadable one).
#include <gtest/gtest.h>

#include <string>

#include "core/m_error.h"
#include "core/w_wad.h"
#include "sound/music/i_sampledata.h"
#include "sound/music/i_sdlsound.h"
#include "sound/s_audiolock.h"
#include "sound/s_soundtable.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
// Low byte first, so 11025 (0x2B11) becomes 11 2B. Bits above the low sixteen are dropped.
std::string U16(uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

// Builds the headed form: a two-byte 3, the rate, the sample count and then the samples, eight
// bytes ahead of the sound. The count always matches here, so the case with a false count writes
// its header by hand.
std::string Headed(uint16_t rate, const std::string &samples)
{
	return std::string("\x03\x00", 2) + U16(rate) + U32(uint32_t(samples.size())) + samples;
}

// Builds a 16-byte format chunk whose derived fields agree with the rest: 16-bit stereo has an
// alignment of 4, and 44100 Hz then gives 176400 bytes a second. The refused cases are thus wrong
// in the one field they name.
std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
	const uint16_t align = uint16_t(channels * (bits / 8));
	return "fmt " + U32(16) + U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
}

// The RIFF size covers the four letters WAVE as well as the chunks, hence the 4. A sizeAdjust of
// 100 makes the header claim 100 bytes more than the lump has.
std::string Riff(const std::string &chunks, int sizeAdjust = 0)
{
	return "RIFF" + U32(uint32_t(int(chunks.size()) + 4 + sizeAdjust)) + "WAVE" + chunks;
}

// The default of all ones means the true length. Another value is written as it stands while the
// bytes stay the same, so 1000 with two bytes claims far more than follows.
std::string Data(const std::string &bytes, uint32_t claimed = ~0u)
{
	return "data" + U32(claimed == ~0u ? uint32_t(bytes.size()) : claimed) + bytes;
}

// One lump and what decoding it must give. With Loads false the test stops after the refusal, so
// the fields below it are not compared.
struct FDecodeCase
{
	const char *Name;
	std::string Lump;
	uint8_t Flags;
	bool Loads;
	uint32_t Samples, Rate;
	bool Bits16;
	std::vector<int> First;  // leading samples after conversion
};

TEST(SampleLoadTest, RecognisesEachFormAndRefusesDamagedOnes)
{
	// Four mono samples, or two stereo frames whose sides are averaged: (1000 - 2000) / 2 is -500
	// and (300 + 500) / 2 is 400. In the 8-bit stereo case FF and 01 become 127 and -127 and
	// cancel to 0.
	const std::string s16 = U16(1000) + U16(uint16_t(-2000)) + U16(300) + U16(500);
	const std::vector<FDecodeCase> cases = {
		{"raw unsigned", std::string("\x80\xFF\x00", 3), SNDF_RawUnsigned, true, 3, 11025, false, {0, 127, -128}},
		{"raw at 22050", "\x80\x81", SNDF_RawUnsigned | SNDF_Raw22050, true, 2, 22050, false, {0, 1}},
		{"headed", Headed(8000, "\x80\x90"), 0, true, 2, 8000, false, {0, 16}},
		{"headed rate 0", Headed(0, "\x80"), 0, true, 1, 11025, false, {0}},
		{"headed count past end", std::string("\x03\x00\x11\x2b", 4) + U32(9) + "ab", 0, false, 0, 0, false, {}},
		{"wave 16-bit mono", Riff(Fmt(1, 1, 22050, 16) + Data(s16)), 0, true, 4, 22050, true, {1000, -2000}},
		{"wave 16-bit stereo", Riff(Fmt(1, 2, 44100, 16) + Data(s16)), 0, true, 2, 44100, true, {-500, 400}},
		{"wave 8-bit stereo", Riff(Fmt(1, 2, 11025, 8) + Data("\x80\x80\xFF\x01")), 0, true, 2, 11025, false, {0, 0}},
		{"odd chunk with pad byte", Riff("junk" + U32(3) + "abc" + std::string(1, '\0') + Fmt(1, 1, 8000, 8) +
			Data("\x81")), 0, true, 1, 8000, false, {1}},
		{"data clamped to the lump", Riff(Fmt(1, 1, 8000, 8) + Data("\x82\x83", 1000)), 0, true, 2, 8000, false, {2, 3}},
		{"not PCM", Riff(Fmt(3, 1, 8000, 16) + Data(s16)), 0, false, 0, 0, false, {}},
		{"rate 0", Riff(Fmt(1, 1, 0, 8) + Data("\x80")), 0, false, 0, 0, false, {}},
		{"three channels", Riff(Fmt(1, 3, 8000, 8) + Data("\x80\x80\x80")), 0, false, 0, 0, false, {}},
		{"24-bit", Riff(Fmt(1, 1, 8000, 24) + Data("\x80\x80\x80")), 0, false, 0, 0, false, {}},
		{"chunk size wraps", Riff("junk" + U32(0xFFFFFFF8u) + Fmt(1, 1, 8000, 8) + Data("\x80")), 0, false, 0, 0, false, {}},
		{"riff size past the lump", Riff(Fmt(1, 1, 8000, 8) + Data("\x80"), 100), 0, false, 0, 0, false, {}},
		{"empty data", Riff(Fmt(1, 1, 8000, 8) + Data("")), 0, false, 0, 0, false, {}},
		{"flac", "fLaC....", 0, false, 0, 0, false, {}},
		{"unknown", "hello", 0, false, 0, 0, false, {}},
	};
	for (const FDecodeCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FSoundInfo entry;
		entry.Flags = c.Flags;
		FDecodedSound out;
		ASSERT_EQ(I_DecodeSound(entry, reinterpret_cast<const uint8_t *>(c.Lump.data()), c.Lump.size(), out), c.Loads);
		if (!c.Loads)
			continue;
		EXPECT_EQ(out.Samples, c.Samples);
		EXPECT_EQ(out.Rate, c.Rate);
		EXPECT_EQ(out.Bits16, c.Bits16);
		// The buffer runs GuardSamples past the sound, and these are not counted in Samples. The
		// size is in bytes, so 16-bit data doubles it.
		EXPECT_EQ(out.Data.size(), (c.Samples + GuardSamples) * (c.Bits16 ? 2 : 1));
		for (size_t k = 0; k < c.First.size(); ++k)
		{
			// Decoded 8-bit data is signed whatever the lump held: an unsigned 0x80 reads as 0 and
			// 0xFF as 127.
			const int v = c.Bits16 ? reinterpret_cast<const int16_t *>(out.Data.data())[k]
								   : reinterpret_cast<const int8_t *>(out.Data.data())[k];
			EXPECT_EQ(v, c.First[k]) << "sample " << k;
		}
	}
}

class SampleLoadWadTest : public ::testing::Test
{
protected:
	void SetUp() override { State.Hold(SoundTable); }
	void Load(const FWadWriter &wad)
	{
		const std::string path = Dir.Write("sounds.wad", wad.Build());
		FOutputCapture loading(1);
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, path.c_str());
		W_InitMultipleFiles(&list);
		loading.Finish();
		State.OnExit([] { Wads.Clear(); });
	}
	// Every call hands out record 1, so a second call in a test repoints the entry that the first
	// one returned. A null name gives lump -1, an entry without a lump.
	FSoundInfo &Entry(const char *lump)
	{
		SoundTable.Records.resize(2);
		SoundTable.Records[1].Lump = lump == nullptr ? -1 : W_FindLumpNum(lump);
		return SoundTable.Records[1];
	}
	// Declared before State and so destroyed after it: the wads are let go while the directory
	// that holds them still exists.
	FTempDir Dir;
	FScopedState State;
};

TEST_F(SampleLoadWadTest, StoresTheSampleAndSubstitutesDsemptyForWhatDoesNotLoad)
{
	Load(FWadWriter().Lump("DSTONE", Headed(11025, std::string(11025, '\x90'))).Lump("DSBAD", "nothing")
		.Lump("DSEMPTY", Headed(11025, "\x80\x80")));
	SdlSoundRenderer renderer(false, 44100);
	FSoundInfo &tone = Entry("DSTONE");
	renderer.LoadSample(tone);
	ASSERT_NE(tone.Sample, nullptr);
	EXPECT_EQ(tone.Samples, 11025u);
	EXPECT_EQ(tone.Rate, 11025u);
	// Length is in milliseconds: 11025 samples at 11025 Hz last 1000.
	EXPECT_EQ(tone.Length, 1000u);
	EXPECT_EQ(tone.Flags & SNDF_16Bit, 0);
	renderer.FreeSample(tone);

	// Two ways to fail: bytes of no known form, and no lump at all.
	for (const char *lump : {"DSBAD", static_cast<const char *>(nullptr)})
	{
		FSoundInfo &bad = Entry(lump);
		// This is the record that tone used, so the pointer is cleared to start the load from an
		// empty entry.
		bad.Sample = nullptr;
		renderer.LoadSample(bad);
		EXPECT_EQ(bad.Lump, W_FindLumpNum("DSEMPTY", NSP_SOUNDS));
		EXPECT_EQ(bad.Samples, 2u);
		renderer.FreeSample(bad);
	}
	EXPECT_EQ(FAudioLock::Depth(), 0);
}

TEST_F(SampleLoadWadTest, MissingDsemptyRaisesWithTheLockLetGo)
{
	Load(FWadWriter().Lump("DSBAD", "nothing"));
	SdlSoundRenderer renderer(false, 44100);
	FSoundInfo &bad = Entry("DSBAD");
	// Held by the test so that a lock leaked by the throw would show as depth 2 below, and one
	// released too often as 0.
	FAudioLock outer;
	EXPECT_THROW(renderer.LoadSample(bad), CRecoverableError);
	EXPECT_EQ(FAudioLock::Depth(), 1);
	EXPECT_EQ(bad.Sample, nullptr);
}

TEST_F(SampleLoadWadTest, UnloadableDsemptyEndsWithNoSamples)
{
	Load(FWadWriter().Lump("DSBAD", "nothing").Lump("DSEMPTY", "not a sound either"));
	SdlSoundRenderer renderer(false, 44100);
	FSoundInfo &bad = Entry("DSBAD");
	renderer.LoadSample(bad);
	EXPECT_EQ(bad.Sample, nullptr);
	EXPECT_EQ(bad.Lump, W_FindLumpNum("DSEMPTY", NSP_SOUNDS));
}

// A playing voice reads the entry's sample data, so freeing the sample has to end the voice as
// well. The check before the free matters: a voice that never started would also be inactive
// afterwards.
TEST_F(SampleLoadWadTest, FreeSampleStopsTheVoicesThatPlayIt)
{
	Load(FWadWriter().Lump("DSTONE", Headed(11025, "\x90\x90\x90")));
	SdlSoundRenderer renderer(false, 44100);
	renderer.AllocateVoices(2);
	FSoundInfo &tone = Entry("DSTONE");
	renderer.LoadSample(tone);
	const int handle = renderer.PlayVoice(tone, 255, 128, 128, 1, true, true);
	ASSERT_TRUE(renderer.IsVoiceActive(handle));
	renderer.FreeSample(tone);
	EXPECT_FALSE(renderer.IsVoiceActive(handle));
	EXPECT_EQ(tone.Sample, nullptr);
}
}  // namespace

// A song's own banks: the slots the MIDI reader marks are loaded from the
// configured patches, a program that a bank lacks falls back to bank 0, and
// the song's default instrument.
#include "sound/synth/songbanks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/synth/stream.h"
#include "tests/support/dlswriter.h"
#include "tests/support/patchwriter.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"

namespace
{

constexpr FSynthOutput TestOutput{44100, 44};

class SynthSongBanks : public ::testing::Test
{
protected:
	void SetUp() override
	{
		State.Hold(Synth_Config());
		FPatchSpec piano;
		Dir.Write("piano.pat", WritePatch(piano));
		FPatchSpec kick;
		kick.Samples[0].Values = {100, 200, 300, 400, 500, 600, 700, 800};
		kick.Samples[0].Modes = SYNTHMODE_Looping | SYNTHMODE_Envelope;
		kick.Samples[0].LoopEnd = 16;
		Dir.Write("kick.pat", WritePatch(kick));
		Synth_AddPath(Dir.Path());
		const std::string config = Dir.Write("test.cfg",
			"bank 0\n1 piano amp=50\n2 nofile\n5 piano pan=left\n"
			"drumset 0\n36 kick\n37 kick note=60 keep=loop keep=env\n"
			"bank 3\n0 piano note=60\n"
			"drumset 7\n");
		ASSERT_EQ(Synth_ReadConfig(config.c_str()), SYNTHCFG_Ok);
		Song.Output = TestOutput;
	}

	const FSynthSlot &Slot(ESynthBankKind kind, int bank, int slot) const
	{
		return Song.Bank(kind, bank)->Slots[slot];
	}
	const FSynthSample &FirstSample(ESynthBankKind kind, int bank, int slot) const
	{
		return Slot(kind, bank, slot).Instrument->Samples[0];
	}

	FScopedState State;
	FTempDir Dir;
	FSynthSongInstruments Song;
};

TEST_F(SynthSongBanks, MarkedSlotsLoadWithTheirOptions)
{
	FSynthSongBanks marks;
	Synth_NoteMasterBanks(marks);
	EXPECT_TRUE(marks.ToneBank[0] && marks.ToneBank[3] && marks.DrumSet[0] && marks.DrumSet[7]);
	EXPECT_FALSE(marks.ToneBank[1] || marks.DrumSet[3]);
	marks.ToneMark[0][1] = marks.ToneMark[0][2] = marks.ToneMark[0][9] = true;
	marks.ToneMark[3][0] = marks.ToneMark[3][5] = true;
	marks.DrumMark[0][36] = marks.DrumMark[0][37] = true;
	// Marks of banks the configuration lacks have no bank to land in.
	marks.ToneMark[1][1] = true;
	Synth_MakeSongBanks(Song, marks);
	EXPECT_EQ(Song.Bank(SYNTHBANK_Tone, 1), nullptr);
	EXPECT_EQ(Song.Bank(SYNTHBANK_Drum, 7)->Tones, Synth_Config().DrumSets[7].get());
	EXPECT_EQ(Slot(SYNTHBANK_Tone, 3, 5).State, SYNTHSLOT_Marked);

	// Failing: 0.2 (no such file), 0.9 (no patch named) and 3.5 (none in
	// bank 3, passed on to bank 0, where piano loads).
	EXPECT_EQ(Synth_LoadMarkedInstruments(Song), 3);
	EXPECT_EQ(Slot(SYNTHBANK_Tone, 3, 5).State, SYNTHSLOT_Empty);
	EXPECT_EQ(Slot(SYNTHBANK_Tone, 0, 5).State, SYNTHSLOT_Loaded);
	EXPECT_EQ(FirstSample(SYNTHBANK_Tone, 0, 5).Pan, 0);
	EXPECT_EQ(Slot(SYNTHBANK_Tone, 0, 2).State, SYNTHSLOT_Empty);
	EXPECT_EQ(Slot(SYNTHBANK_Tone, 0, 2).Instrument, nullptr);
	EXPECT_EQ(Slot(SYNTHBANK_Tone, 0, 9).State, SYNTHSLOT_Empty);
	EXPECT_FLOAT_EQ(FirstSample(SYNTHBANK_Tone, 0, 1).Volume, 0.5f);
	EXPECT_EQ(FirstSample(SYNTHBANK_Tone, 3, 0).NoteToUse, 60);
	// A drum plays its own note, loop and envelope stripped, and is retuned.
	const FSynthSample &kick = FirstSample(SYNTHBANK_Drum, 0, 36);
	EXPECT_EQ(kick.NoteToUse, 36);
	EXPECT_EQ(kick.Modes & (SYNTHMODE_Looping | SYNTHMODE_Envelope), 0);
	EXPECT_EQ(kick.SampleRate, 0);
	// Unless the configuration keeps them.
	const FSynthSample &kept = FirstSample(SYNTHBANK_Drum, 0, 37);
	EXPECT_EQ(kept.NoteToUse, 60);
	EXPECT_EQ(kept.Modes & (SYNTHMODE_Looping | SYNTHMODE_Envelope), SYNTHMODE_Looping | SYNTHMODE_Envelope);
	EXPECT_EQ(kept.SampleRate, 44100);
	// Nothing is marked any more, so a second pass loads nothing.
	EXPECT_EQ(Synth_LoadMarkedInstruments(Song), 0);

	Synth_ReleaseInstruments(Song);
	EXPECT_EQ(Slot(SYNTHBANK_Drum, 0, 36).State, SYNTHSLOT_Empty);
	EXPECT_EQ(Slot(SYNTHBANK_Drum, 0, 36).Instrument, nullptr);
	EXPECT_EQ(Slot(SYNTHBANK_Tone, 0, 5).Instrument, nullptr);
}

// From a file to loaded instruments: the reader marks what its notes play in
// the banks the configuration has, and the song loads just those.
TEST_F(SynthSongBanks, TheReadersMarksAreWhatLoads)
{
	const std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 100, 'M', 'T', 'r', 'k', 0, 0,
		0, 23, 0x00, 0xB0, 0, 3, 0x00, 0xC0, 5, 0x00, 0x90, 60, 100, 0x00, 0x99, 36, 100, 0x0A, 0x80, 60, 0, 0x00,
		0xFF, 0x2F, 0x00};
	FSynthMidiSong midi;
	Synth_NoteMasterBanks(midi.Banks);
	ASSERT_TRUE(Synth_ParseMidiFile(file.data(), file.size(), midi));
	Synth_MakeSongBanks(Song, midi.Banks);
	// Program 5 of bank 3 has no patch and falls back to bank 0's.
	EXPECT_EQ(Synth_LoadMarkedInstruments(Song), 1);
	EXPECT_EQ(Slot(SYNTHBANK_Tone, 3, 5).State, SYNTHSLOT_Empty);
	EXPECT_EQ(Slot(SYNTHBANK_Tone, 0, 5).State, SYNTHSLOT_Loaded);
	EXPECT_EQ(Slot(SYNTHBANK_Drum, 0, 36).State, SYNTHSLOT_Loaded);
	int loaded = 0;
	for (int n = 0; n < SynthBankCount; ++n)
		for (ESynthBankKind kind : {SYNTHBANK_Tone, SYNTHBANK_Drum})
			if (const FSynthSongBank *bank = Song.Bank(kind, n))
				for (const FSynthSlot &slot : bank->Slots)
					loaded += slot.State == SYNTHSLOT_Loaded;
	EXPECT_EQ(loaded, 2);
}

// A song's collection answers before the configured patches: program 2 has a
// configured patch that does not exist, program 5 one that does, and the
// collection holds both; program 9 is in neither and stays a failure, and
// program 1, which only the configuration has, is its piano.
TEST_F(SynthSongBanks, TheSongsCollectionIsAskedFirst)
{
	FDlsCollectionSpec spec;
	spec.Instruments[0].Program = 2;
	spec.Waves[0].Samples = {0, 500, 1000, 500, 0, -500};
	FDlsInstrumentSpec five;
	five.Program = 5;
	spec.Instruments.push_back(five);
	const std::string bytes = WriteDlsCollection(spec);
	FSynthStream *stream = Synth_OpenMemoryStream(bytes.data(), bytes.size(), false);
	std::unique_ptr<FDlsCollection> collection = Dls_LoadCollection(stream);
	Synth_CloseStream(stream);
	ASSERT_NE(collection, nullptr);

	FSynthSongBanks marks;
	Synth_NoteMasterBanks(marks);
	marks.ToneMark[0][1] = marks.ToneMark[0][2] = marks.ToneMark[0][5] = marks.ToneMark[0][9] = true;
	Synth_MakeSongBanks(Song, marks);
	Song.Collection = collection.get();
	EXPECT_EQ(Synth_LoadMarkedInstruments(Song), 1);
	EXPECT_EQ(Slot(SYNTHBANK_Tone, 0, 2).State, SYNTHSLOT_Loaded);
	EXPECT_EQ(Slot(SYNTHBANK_Tone, 0, 5).State, SYNTHSLOT_Loaded);
	EXPECT_EQ(Slot(SYNTHBANK_Tone, 0, 9).State, SYNTHSLOT_Empty);
	// The collection's sample, not the configured piano with its pan.
	EXPECT_EQ(FirstSample(SYNTHBANK_Tone, 0, 5).DataLength, FirstSample(SYNTHBANK_Tone, 0, 2).DataLength);
	EXPECT_NE(FirstSample(SYNTHBANK_Tone, 0, 5).DataLength, FirstSample(SYNTHBANK_Tone, 0, 1).DataLength);
	Synth_ReleaseInstruments(Song);
}

TEST_F(SynthSongBanks, DefaultPatch)
{
	EXPECT_EQ(Synth_UseDefaultPatch(Song, "missing"), -1);
	EXPECT_EQ(Song.DefaultInstrument, nullptr);
	EXPECT_EQ(Song.DefaultProgram, 0);
	EXPECT_EQ(Synth_UseDefaultPatch(Song, "kick"), 0);
	EXPECT_EQ(Song.DefaultProgram, SynthUseDefaultInstrument);
	ASSERT_NE(Song.DefaultInstrument, nullptr);
	// Loaded as it is: nothing stripped.
	EXPECT_EQ(Song.DefaultInstrument->Samples[0].Modes & SYNTHMODE_Envelope, SYNTHMODE_Envelope);
}

// The reader takes its file from a stream as well as from memory.
TEST(SynthMidiStream, StreamsReadLikeMemory)
{
	const std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 100, 'M', 'T', 'r', 'k', 0, 0,
		0, 12, 0x00, 0x90, 60, 100, 0x0A, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
	FSynthMidiSong fromMemory, fromStream;
	ASSERT_TRUE(Synth_ParseMidiFile(file.data(), file.size(), fromMemory));
	FSynthStream *stream = Synth_OpenMemoryStream(file.data(), file.size(), false);
	ASSERT_TRUE(Synth_ParseMidiStream(stream, fromStream));
	Synth_CloseStream(stream);
	ASSERT_EQ(fromStream.Events.size(), fromMemory.Events.size());
	EXPECT_EQ(fromStream.Samples, fromMemory.Samples);
	EXPECT_EQ(fromStream.Events[1].Time, 2205u);

	// A stream without end is refused once it passes the limit.
	auto endless = [](void *, void *destination, size_t size, size_t count) {
		memset(destination, 0, size * count);
		return count;
	};
	stream = Synth_OpenCallbackStream(endless, nullptr, nullptr);
	EXPECT_FALSE(Synth_ParseMidiStream(stream, fromStream));
	EXPECT_TRUE(fromStream.Events.empty());
	Synth_CloseStream(stream);
	EXPECT_FALSE(Synth_ParseMidiStream(nullptr, fromStream));
}

}  // namespace

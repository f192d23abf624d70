// The OPL note engine over a recording register interface: which voice a
// note takes, what each voice writes, and the bank the instruments come from.
#include "sound/opl/oplplayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "console/c_cvars.h"
#include "tests/sound/opl/recordingio.h"
#include "tests/support/genmidiwriter.h"
#include "tests/support/scopedstate.h"

// Builds a synthetic instrument bank, feeds it to an FOplPlayer that sits on an FRecordingIO, and
// compares voice state and logged register writes with worked values. Setup has a fixed order:
// open the device, read the bank, reset the channels, then clear the log so that it holds only
// what a test causes. The fixture tests name voices by index and rely on notes filling free voices
// from 0 upwards, so an added or removed note shifts the expectations after it. The plain tests
// build their own interface and call it directly or through their own engine.
EXTERN_CVAR(Bool, opl_singlevoice)

namespace
{

// Indices into the bank, which the tests also pass as program numbers.
constexpr int PlainRecord = 0;
constexpr int TwoVoiceRecord = 1;
constexpr int LowOffsetRecord = 3;
constexpr int HighOffsetRecord = 4;
constexpr int FixedRecord = 5;
constexpr int AdditiveRecord = 6;

// Each record marks its voices by their modulator character byte.
std::map<int, FGenMidiRecordBytes> TestRecords()
{
	std::map<int, FGenMidiRecordBytes> records;
	// Records 0-127 serve the programs and 128-174 the percussion notes 35-81, 175 in all.
	for (int i = 0; i < 175; ++i)
	{
		FGenMidiRecordBytes record;
		record.Voices[0].ModCharacter = uint8_t(i);
		record.Voices[0].CarCharacter = 0x11;
		// Record numbers end at 174 (0xAE), so a character byte of 0xF0 or more can only come from
		// a second voice.
		record.Voices[1].ModCharacter = uint8_t(0xF0 | (i & 0x0F));
		records[i] = record;
	}
	records[TwoVoiceRecord].Flags = GENMIDI_TwoVoices;
	records[TwoVoiceRecord].FineTune = 132;
	records[LowOffsetRecord].Voices[0].NoteOffset = -100;
	records[HighOffsetRecord].Voices[0].NoteOffset = 100;
	records[FixedRecord].Flags = GENMIDI_FixedPitch;
	records[FixedRecord].FixedNote = 50;
	// Must have no effect: if it were added to the fixed note, 50 would play as 80.
	records[FixedRecord].Voices[0].NoteOffset = 30;
	// Bit 0 of the feedback byte makes the voice additive: the modulator is heard as well, so
	// volume has to scale it too.
	records[AdditiveRecord].Voices[0].Feedback = 1;
	records[129].Flags = GENMIDI_FixedPitch;  // percussion note 36
	records[129].FixedNote = 50;
	return records;
}

class OplVoicesTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const bool single = opl_singlevoice;
		// Captured by value, because the lambda runs after SetUp and its local have gone.
		State.OnExit([single] { opl_singlevoice = single; });
		opl_singlevoice = false;
		Io.OpenDevice(1, 49716);
		const std::string bank = BuildGenMidi(TestRecords());
		FBoundedReader reader(bank.data(), bank.size());
		ASSERT_EQ(Engine.ReadInstrumentBank(reader), 0);
		Engine.ResetChannels();
		// Opening the device silences its nine voices through WriteRegister, so the log is not
		// empty at this point.
		Io.Writes.clear();
	}

	// Matches the note as it was asked for, not the one that sounds: a fixed-pitch record started
	// with note 70 still matches 70 although its PlayedNote is 50.
	bool Plays(int voice, int channel, int note) const
	{
		const FOplVoice &v = Engine.Voice(voice);
		return !v.IsFree() && v.Channel == channel && v.Note == note;
	}

	FScopedState State;
	FRecordingIO Io;
	// Declared after Io because it is built from a reference to it; destruction runs the other
	// way, so the engine goes first.
	FOplPlayer Engine{ Io };
};

// Each case starts from a full chip where note n sits on voice n - 40. A free voice wins over one
// with the same note and channel, and either that or a pedal-held voice wins over the oldest.
TEST_F(OplVoicesTest, ANewNoteTakesTheBestVoice)
{
	struct FCase
	{
		const char *Name;
		std::function<void(FOplPlayer &)> Before;
		int Channel, Note;
		int Voice;
	};
	const FCase cases[] = {
		{ "all busy: the oldest", [](FOplPlayer &) {}, 1, 70, 0 },
		{ "the same note on the same channel", [](FOplPlayer &) {}, 0, 44, 4 },
		{ "the same note on another channel is no match", [](FOplPlayer &) {}, 1, 44, 0 },
		{ "one held by the pedal", [](FOplPlayer &e) { e.SetController(0, MUSCTRL_Sustain, 127); e.StopNote(0, 46); },
			1, 70, 6 },
		{ "a free voice before the same note", [](FOplPlayer &e) { e.StopNote(0, 47); }, 0, 44, 7 },
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// A fresh interface and engine for each case, so that voices and clock start from zero
		// again.
		FRecordingIO io;
		io.OpenDevice(1, 49716);
		FOplPlayer engine(io);
		const std::string bank = BuildGenMidi(TestRecords());
		FBoundedReader reader(bank.data(), bank.size());
		engine.ReadInstrumentBank(reader);
		engine.ResetChannels();
		// Nine notes on channel 0, notes 40-48, one tick apart.
		for (int i = 0; i < OPL_VOICESPERCHIP; ++i)
		{
			engine.StartNote(0, 40 + i, 100);
			// Gives each voice its own start time, 0 to 8, which makes voice 0 the oldest.
			engine.AdvanceTime(1);
		}
		c.Before(engine);
		engine.StartNote(c.Channel, c.Note, 100);
		const FOplVoice &voice = engine.Voice(c.Voice);
		EXPECT_FALSE(voice.IsFree());
		EXPECT_EQ(voice.Channel, c.Channel);
		EXPECT_EQ(voice.Note, c.Note);
		// The clock stands at 9 after the loop. This proves that the voice was started anew: in
		// the same-note case, channel 0 and note 44 were there before.
		EXPECT_EQ(voice.Time, uint32_t(OPL_VOICESPERCHIP));
	}
}

// State builds up through the three parts: voice 0 gets note 60, voices 1 and 2 note 62, voice 3
// note 64, voices 4-7 notes 70-73 and voice 8 note 66. The second voice is optional and must not
// push out a sounding one.
TEST_F(OplVoicesTest, TwoVoiceRecordsUseASecondFreeVoiceOnly)
{
	// Free voices: the second voice plays with its fine tune and data.
	Engine.StartNote(0, 60, 100);  // program 0, one voice
	Engine.SetController(1, MUSCTRL_Instrument, TwoVoiceRecord);
	Engine.StartNote(1, 62, 100);
	ASSERT_TRUE(Plays(1, 1, 62));
	ASSERT_TRUE(Plays(2, 1, 62));
	EXPECT_EQ(Engine.Voice(1).Flags & OPLVOICE_Second, 0);
	EXPECT_EQ(Engine.Voice(2).Flags & OPLVOICE_Second, OPLVOICE_Second);
	EXPECT_EQ(Engine.Voice(1).FineTune, 0);
	EXPECT_EQ(Engine.Voice(2).FineTune, 2);  // (132 - 128) / 2
	// 64 is the pitch of a centred wheel; the fine tune is added to it.
	EXPECT_EQ(Engine.Voice(2).Pitch, 64 + 2);
	EXPECT_EQ(Engine.Voice(1).Data->ModCharacter, TwoVoiceRecord);
	EXPECT_EQ(Engine.Voice(2).Data->ModCharacter, 0xF0 | TwoVoiceRecord);

	// With opl_singlevoice the first voice plays alone.
	opl_singlevoice = true;
	Engine.StartNote(1, 64, 100);
	EXPECT_TRUE(Plays(3, 1, 64));
	EXPECT_TRUE(Engine.Voice(4).IsFree());
	// Switched off again so that the next part loses its second voice for lack of room and not
	// because of the setting.
	opl_singlevoice = false;

	// No free voice left after the first: one voice, the others untouched.
	for (int note = 70; note < 74; ++note)
		Engine.StartNote(0, note, 100);  // voices 4-7
	Engine.StartNote(1, 66, 100);
	EXPECT_TRUE(Plays(8, 1, 66));
	EXPECT_TRUE(Plays(0, 0, 60));
	// Voice 4 holds note 70, so voice v holds 66 + v; the note 66 started above is on voice 8.
	for (int v = 4; v < 8; ++v)
		EXPECT_TRUE(Plays(v, 0, 66 + v)) << v;
}

TEST_F(OplVoicesTest, ThePedalHoldsReleasedNotesUntilItLifts)
{
	Engine.SetController(0, MUSCTRL_Sustain, 127);
	Engine.StartNote(0, 60, 100);
	Io.Writes.clear();
	Engine.StopNote(0, 60);
	EXPECT_TRUE(Plays(0, 0, 60));
	EXPECT_EQ(Engine.Voice(0).Flags & OPLVOICE_Held, OPLVOICE_Held);
	EXPECT_TRUE(Io.Writes.empty());

	// The pedal counts as down from 64 up, so 64 keeps the note and 63 lets it go.
	Engine.SetController(0, MUSCTRL_Sustain, 64);
	EXPECT_TRUE(Plays(0, 0, 60));
	Engine.SetController(0, MUSCTRL_Sustain, 63);
	EXPECT_TRUE(Engine.Voice(0).IsFree());
	// A release keys off and lets the envelope sound out: no level or
	// release writes.
	ASSERT_FALSE(Io.WritesTo(OPLREG_FrequencyHigh, 9).empty());
	// Bit 0x20 is key-on. The span of 9 keeps to registers 0xB0-0xB8; the default of 0x16 would
	// run on into the 0xC0 group.
	EXPECT_EQ(Io.WritesTo(OPLREG_FrequencyHigh, 9).back().Value & 0x20, 0);
	EXPECT_TRUE(Io.WritesTo(OPLREG_Sustain).empty());
	EXPECT_TRUE(Io.WritesTo(OPLREG_Level).empty());
}

TEST_F(OplVoicesTest, ANoteOnOfVolumeZeroReleases)
{
	Engine.StartNote(0, 60, 100);
	Engine.StartNote(0, 60, 0);
	EXPECT_TRUE(Engine.Voice(0).IsFree());
	// A note without a volume takes the channel's last one.
	Engine.StartNote(0, 61, 90);
	Engine.StartNote(0, 62, -1);
	// Voice 1, because note 61 took voice 0, which the release had freed.
	EXPECT_EQ(Engine.Voice(1).NoteVolume, 90);
}

// The position is note * 32 + pitch, with 384 steps to an octave. Octave 0 covers positions up to
// 667 and each later octave reuses 284-667. The low byte is written first; the high register holds
// key-on (0x20), the octave from bit 2 and the top two frequency bits. So 513 (0x201) in octave 1
// gives 0x01, then 0x20 | 1 << 2 | 2 = 0x26.
TEST_F(OplVoicesTest, FrequencyWritesFoldIntoTheTopOctave)
{
	struct FCase
	{
		int Voice, Note, Pitch;
		bool KeyOn;
		FRegisterWrite Low, High;
	};
	// Note 96 is position 3072, which lies 2788 past 284: seven octaves of 384 and 100 steps.
	// Notes 108 and 120 would need octaves 8 and 9, but the field ends at 7, so they repeat the
	// same writes.
	const uint16_t top = OPL_FrequencyAt(284 + 100);
	const FCase cases[] = {
		{ 0, 8, 28, true, { 0, 0xA0, 0x01 }, { 0, 0xB0, 0x22 } },      // position 284: 513, octave 0
		{ 0, 8, 27, true, { 0, 0xA0, 0x00 }, { 0, 0xB0, 0x22 } },      // 283: 512
		{ 0, 20, 28, true, { 0, 0xA0, 0x01 }, { 0, 0xB0, 0x26 } },     // 668: 513, octave 1
		{ 1, 0, -5, false, { 0, 0xA1, 0x33 }, { 0, 0xB1, 0x01 } },     // below 0: 307
		{ 10, 8, 28, true, { 1, 0xA1, 0x01 }, { 1, 0xB1, 0x22 } },     // second chip
		{ 0, 96, 0, true, { 0, 0xA0, top & 0xFF }, { 0, 0xB0, 0x20 | 7 << 2 | top >> 8 } },
		{ 0, 108, 0, true, { 0, 0xA0, top & 0xFF }, { 0, 0xB0, 0x20 | 7 << 2 | top >> 8 } },
		{ 0, 120, 0, true, { 0, 0xA0, top & 0xFF }, { 0, 0xB0, 0x20 | 7 << 2 | top >> 8 } },
	};
	FRecordingIO io;
	// Two chips, so that voice 10 exists; it is channel 10 - 9 = 1 of chip 1.
	io.OpenDevice(2, 49716);
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Note * 32 + c.Pitch);
		io.Writes.clear();
		io.SetVoiceFrequency(c.Voice, c.Note, c.Pitch, c.KeyOn);
		ASSERT_EQ(io.Writes.size(), 2u);
		EXPECT_EQ(io.Writes[0], c.Low) << ToString(io.Writes[0]);
		EXPECT_EQ(io.Writes[1], c.High) << ToString(io.Writes[1]);
	}
}

TEST(OplFrequencies, FollowTheRuleWithinOneUnit)
{
	const std::pair<int, int> rows[] = { { 0, 307 }, { 32, 325 }, { 283, 512 }, { 284, 513 }, { 572, 862 }, { 666, 1022 } };
	for (auto [position, frequency] : rows)
		EXPECT_EQ(OPL_FrequencyAt(position), frequency) << position;
	// The rule starts at 307 and doubles every 384 steps: position 32 gives 307 * 2^(1/12), about
	// 325.3, and the table has 325.
	for (int i = 0; i < 667; ++i)
		EXPECT_LE(std::fabs(OPL_FrequencyAt(i) - 307.0 * std::exp2(i / 384.0)), 1.0) << i;
	// The last position before the octave steps up must fit the ten-bit field and stay under 2 *
	// 513 = 1026, the pitch of position 668, so that the scale keeps rising across the step.
	EXPECT_LE(OPL_FrequencyAt(667), 1023);
	EXPECT_LT(OPL_FrequencyAt(667), 2 * OPL_FrequencyAt(284));
	EXPECT_GE(OPL_FrequencyAt(667), OPL_FrequencyAt(666));
}

// Levels are attenuation: 0 is loudest and 63 silent. The expected values fit 63 - (63 - level) *
// curve / 128 in whole numbers: carrier level 20 at volume 64 has curve 89, so 43 * 89 / 128 = 29
// and 63 - 29 = 34. Volume 200 counts as 127.
TEST(OplVolumes, ScaleTheCarrierAndAnAdditiveModulator)
{
	struct FCase
	{
		bool Additive;
		int Volume;
		int Modulator, Carrier;
	};
	const FCase cases[] = {
		{ false, 127, 0x40 | 10, 0x80 | 21 },
		{ false, 200, 0x40 | 10, 0x80 | 21 },
		{ false, 64, 0x40 | 10, 0x80 | 34 },  // curve 89
		{ false, 0, 0x40 | 10, 0x80 | 63 },
		{ true, 127, 0x40 | 11, 0x80 | 21 },
		{ true, 0, 0x40 | 63, 0x80 | 63 },
	};
	FGenMidiVoice data;
	data.ModLevel = 10;
	data.CarLevel = 20;
	// The key scale bits share a register with the level and must come through the scaling
	// unchanged.
	data.ModKeyScale = 0x40;
	data.CarKeyScale = 0x80;
	FRecordingIO io;
	io.OpenDevice(1, 49716);
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Additive << " " << c.Volume);
		data.Feedback = c.Additive ? 1 : 0;
		io.Writes.clear();
		io.SetVoiceVolume(4, &data, c.Volume);  // modulator offset 9
		ASSERT_EQ(io.Writes.size(), 2u);
		EXPECT_EQ(io.Writes[0], (FRegisterWrite{ 0, 0x49, c.Modulator }));
		EXPECT_EQ(io.Writes[1], (FRegisterWrite{ 0, 0x4C, c.Carrier }));
	}
	EXPECT_EQ(OPL_VolumeCurve(15), 23);
	EXPECT_EQ(OPL_VolumeCurve(127), 127);
}

// Both operators go to level 63 before anything else changes, so a half-loaded instrument is not
// heard. The data bytes all differ, so a value sent to the wrong register shows up.
TEST(OplInstruments, LoadSilentFirstAndPanByThreshold)
{
	FGenMidiVoice data;
	data.ModCharacter = 0x01, data.ModAttack = 0x02, data.ModSustain = 0x03, data.ModWaveform = 0x04;
	data.CarCharacter = 0x11, data.CarAttack = 0x12, data.CarSustain = 0x13, data.CarWaveform = 0x14;
	data.Feedback = 0x0E;
	FRecordingIO io;
	io.OpenDevice(2, 49716);
	io.Writes.clear();
	io.LoadVoiceInstrument(12, &data);  // chip 1, channel 3: operators 8 and 11
	EXPECT_EQ(io.Writes, (std::vector<FRegisterWrite>{ { 1, 0x48, 63 }, { 1, 0x4B, 63 }, { 1, 0x28, 0x01 },
		{ 1, 0x2B, 0x11 }, { 1, 0x68, 0x02 }, { 1, 0x6B, 0x12 }, { 1, 0x88, 0x03 }, { 1, 0x8B, 0x13 },
		{ 1, 0xE8, 0x04 }, { 1, 0xEB, 0x14 }, { 1, 0xC3, 0x3E } }));

	// Pans from -36 to 36 keep both output bits; beyond that one side remains. The feedback bits
	// 0x0E share the register and must survive.
	for (auto [pan, bits] : std::vector<std::pair<int, int>>{ { -64, 0x10 }, { -37, 0x10 }, { -36, 0x30 },
			 { 0, 0x30 }, { 36, 0x30 }, { 37, 0x20 }, { 63, 0x20 } })
	{
		io.Writes.clear();
		io.SetVoicePan(0, &data, pan);
		EXPECT_EQ(io.Writes, (std::vector<FRegisterWrite>{ { 0, 0xC0, 0x0E | bits } })) << pan;
	}
	io.Writes.clear();
	io.SetVoicePan(0, nullptr, 0);
	io.SetVoiceVolume(0, nullptr, 100);
	io.LoadVoiceInstrument(0, nullptr);
	EXPECT_TRUE(io.Writes.empty());

	// Silencing covers every voice of both chips.
	io.SilenceVoices();
	ASSERT_EQ(io.Writes.size(), 18u * 7);
	// The last write clears the frequency-high register of channel 8 on chip 1, and with it the
	// key-on bit.
	EXPECT_EQ(io.Writes.back(), (FRegisterWrite{ 1, 0xB8, 0 }));
}

// Channel 15 is percussion: note n takes record 128 + n - 35, and notes outside 35-81 are silent.
// Offsets fold by octaves into the note range: 10 - 100 = -90 plus 8 * 12 gives 6, and 200 less 7
// * 12 gives 116.
TEST_F(OplVoicesTest, RecordsComeFromTheProgramOrThePercussionNote)
{
	struct FCase
	{
		int Channel, Program, Note;
		int Record;      // -1: the note does not sound
		int PlayedNote;
	};
	const FCase cases[] = {
		{ 15, 0, 34, -1, 0 },
		{ 15, 0, 35, 128, 60 },
		{ 15, 0, 36, 129, 50 },  // fixed pitch
		{ 15, 0, 81, 174, 60 },
		{ 15, 0, 82, -1, 0 },
		{ 0, 127, 60, 127, 60 },
		// A program is a MUS byte; above 127 it wraps instead of reaching
		// the percussion records or past the bank.
		{ 0, 128, 60, 0, 60 },
		{ 0, 130, 60, 2, 60 },
		{ 0, 255, 60, 127, 60 },
		{ 0, LowOffsetRecord, 10, LowOffsetRecord, 6 },      // 10 - 100, octaves up
		{ 0, HighOffsetRecord, 100, HighOffsetRecord, 116 }, // 100 + 100, octaves down
		{ 0, FixedRecord, 70, FixedRecord, 50 },             // no offset on a fixed note
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Channel << " " << c.Program << " " << c.Note);
		// Frees the voices of the case before, so that each note lands on voice 0.
		Engine.SilenceAll();
		Engine.SetController(c.Channel, MUSCTRL_Instrument, c.Program);
		Io.Writes.clear();
		Engine.StartNote(c.Channel, c.Note, 100);
		if (c.Record < 0)
		{
			EXPECT_TRUE(Io.Writes.empty());
			EXPECT_TRUE(Engine.Voice(0).IsFree());
			continue;
		}
		ASSERT_TRUE(Plays(0, c.Channel, c.Note));
		EXPECT_EQ(Engine.Voice(0).Data->ModCharacter, c.Record);
		EXPECT_EQ(Engine.Voice(0).PlayedNote, c.PlayedNote);
	}
}

TEST_F(OplVoicesTest, ControllersReachTheChannelsVoices)
{
	Engine.SetController(0, MUSCTRL_Instrument, AdditiveRecord);
	Engine.StartNote(0, 60, 100);
	// A second channel that must stay untouched by the controllers of channel 0.
	Engine.StartNote(1, 60, 100);
	Io.Writes.clear();

	// Vibrato from 40 on; only a change rewrites the 0x20 pair.
	Engine.SetController(0, MUSCTRL_Modulation, 40);
	EXPECT_EQ(Io.WritesTo(OPLREG_Character),
		(std::vector<FRegisterWrite>{ { 0, 0x20, 0x40 | AdditiveRecord }, { 0, 0x23, 0x51 } }));
	EXPECT_EQ(Engine.Voice(0).Flags & OPLVOICE_Vibrato, OPLVOICE_Vibrato);
	Io.Writes.clear();
	Engine.SetController(0, MUSCTRL_Modulation, 90);
	EXPECT_TRUE(Io.Writes.empty());
	Engine.SetController(0, MUSCTRL_Modulation, 39);
	EXPECT_EQ(Io.WritesTo(OPLREG_Character),
		(std::vector<FRegisterWrite>{ { 0, 0x20, AdditiveRecord }, { 0, 0x23, 0x11 } }));
	EXPECT_EQ(Engine.Voice(1).Flags & OPLVOICE_Vibrato, 0);

	// Volume scales the note's own; pan picks the output bits.
	Engine.SetController(0, MUSCTRL_Volume, 64);
	// 6400 / 127 in whole numbers is 50.
	EXPECT_EQ(Engine.Voice(0).Volume, 64 * 100 / 127);
	EXPECT_EQ(Engine.Voice(1).Volume, 100);
	Io.Writes.clear();
	Engine.SetController(0, MUSCTRL_Pan, 0);
	// Full left leaves output bit 0x10, joined with the record's additive bit 0x01.
	EXPECT_EQ(Io.Writes, (std::vector<FRegisterWrite>{ { 0, 0xC0, 0x11 } }));

	// The pitch wheel moves every voice of the channel, keyed on.
	Io.Writes.clear();
	Engine.BendPitch(0, 200);
	// The wheel value is halved: 200 gives 100, as the centre of 128 gives 64.
	EXPECT_EQ(Engine.Voice(0).Pitch, 100);
	EXPECT_EQ(Engine.Voice(1).Pitch, 64);
	// One low and one high write, so only channel 0's voice was touched.
	ASSERT_EQ(Io.Writes.size(), 2u);
	EXPECT_EQ(Io.Writes[1].Value & 0x20, 0x20);
}

TEST(OplBank, ReadsTheSignatureAndZeroesWhatIsMissing)
{
	FRecordingIO io;
	io.OpenDevice(1, 49716);
	FOplPlayer engine(io);
	const std::string bank = BuildGenMidi(TestRecords());

	// The right length, but the last character differs from the signature.
	FBoundedReader wrong("#OPL_II!", 8);
	EXPECT_EQ(engine.ReadInstrumentBank(wrong), -2);
	EXPECT_FALSE(engine.HasInstrumentBank());

	// Cut inside record 2: it and every later record are zero.
	FBoundedReader cut(bank.data(), 8 + 2 * 36 + 2);
	// The 8-byte signature, records 0 and 1 of 36 bytes each, and 2 bytes of record 2. A short
	// bank still loads with result 0.
	ASSERT_EQ(engine.ReadInstrumentBank(cut), 0);
	engine.ResetChannels();
	engine.SetController(0, MUSCTRL_Instrument, TwoVoiceRecord);
	engine.StartNote(0, 60, 100);
	engine.SetController(1, MUSCTRL_Instrument, 2);
	engine.StartNote(1, 60, 100);
	engine.SetController(2, MUSCTRL_Instrument, 100);
	engine.StartNote(2, 60, 100);
	EXPECT_EQ(engine.Voice(0).Data->ModCharacter, TwoVoiceRecord);
	EXPECT_EQ(engine.Voice(1).Data->ModCharacter, 0xF0 | TwoVoiceRecord);
	// The full bank would give 2 here and 100 for the next voice.
	EXPECT_EQ(engine.Voice(2).Data->ModCharacter, 0);
	EXPECT_EQ(engine.Voice(3).Data->ModCharacter, 0);
	// Record 1 took two voices and the zeroed records one each, as they have no two-voice flag:
	// voices 0-3 in all.
	EXPECT_TRUE(engine.Voice(4).IsFree());
}

} // namespace

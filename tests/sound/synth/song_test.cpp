// Songs from MIDI files: how events move voices between their states, what a
// note's pitch and loudness come out as, the rendered pitch of a note, and
// seeking.
#include "sound/synth/song.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sound/synth/config.h"
#include "tests/support/patchwriter.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"

namespace
{

using FBytes = std::vector<uint8_t>;

// 100 ticks per quarter at the default tempo: 200 ticks a second.
constexpr uint8_t TicksPerQuarter = 100;
// At 200 ticks a second one tick is 220.5 samples, so 100 ticks come to 22050 samples and 200
// ticks to 44100.
constexpr int32_t TestRate = 44100;

// Appends a MIDI variable-length number: seven bits a byte, highest group first, the top bit set
// on each byte but the last. 200 is 0xC8: the first loop stores 0x48 then 0x01, and the second
// writes them backwards as 0x81 0x48.
void PutVarLen(FBytes &out, uint32_t v)
{
	// Four groups of seven bits hold values up to 0x0FFFFFFF; a larger one would run past the
	// array.
	uint8_t bytes[4];
	int n = 0;
	// The body runs before the test so that 0 still gives one byte, 0x00.
	do
	{
		bytes[n++] = uint8_t(v & 0x7F);
		v >>= 7;
	} while (v != 0);
	// The condition has already lowered n when the body reads it, so n is 0 exactly at the last
	// byte, the one that must not carry the top bit.
	while (n-- > 0)
		out.push_back(uint8_t(bytes[n] | (n > 0 ? 0x80 : 0)));
}

// One track of (delta ticks, message bytes), with its end.
FBytes MidiFile(const std::vector<std::pair<uint32_t, FBytes>> &events)
{
	FBytes body;
	for (const auto &[delta, message] : events)
	{
		PutVarLen(body, delta);
		body.insert(body.end(), message.begin(), message.end());
	}
	// A delta of 0 and the end-of-track event, so the track ends at the time of its last message.
	body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
	// The header chunk is 6 bytes long: format 0, one track, then the ticks per quarter, whose
	// high byte is 0. The track chunk's name follows.
	FBytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, TicksPerQuarter, 'M', 'T', 'r', 'k'};
	// The track's length goes out as four bytes, highest first. It counts the whole body with its
	// end event, so it can only be written once the body is complete.
	for (int s = 24; s >= 0; s -= 8)
		out.push_back(uint8_t(body.size() >> s));
	out.insert(out.end(), body.begin(), body.end());
	return out;
}

// unique_ptr doesn't call its deleter for null, so a refused load, held as a null FSongPtr, never
// reaches Synth_FreeSong.
struct FSongDeleter
{
	void operator()(FSynthSong *song) const { Synth_FreeSong(song); }
};
using FSongPtr = std::unique_ptr<FSynthSong, FSongDeleter>;

// A one-cycle sine of 100 entries at 44,000 Hz: 440 Hz at its root.
FPatchSampleSpec SineSample()
{
	FPatchSampleSpec sample;
	sample.Values.clear();
	for (int k = 0; k < 100; ++k)
		sample.Values.push_back(int(std::lround(32000 * std::sin(2 * M_PI * k / 100))));
	sample.Modes = SYNTHMODE_Looping;
	// Loop offsets count bytes: 100 entries of two bytes make the whole cycle the loop. Entry 100
	// would equal entry 0, so the wave joins without a jump.
	sample.LoopEnd = 200;
	sample.Rate = 44000;
	// Frequencies are in thousandths of a hertz: 44000 / 100 is 440 Hz, written 440000.
	sample.RootFrequency = 440000;
	return sample;
}

// Patches for program 0 (sine), 1 (ping-pong), 2 (enveloped loop) and drum
// 36, and a configuration that names them.
class SynthSongs : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The configuration is shared by the whole process, so it is held before Synth_AddPath and
		// Synth_ReadConfig change it.
		State.Hold(Synth_Config());
		FPatchSpec sine;
		sine.Samples = {SineSample()};
		Dir.Write("sine.pat", WritePatch(sine));
		FPatchSpec pingPong;
		pingPong.Samples[0].Values = {0, 100, 200, 300, 400, 500, 600, 700};
		pingPong.Samples[0].Modes = SYNTHMODE_Looping | SYNTHMODE_PingPong;
		// In bytes again: 4 to 12 covers entries 2 to 5 of the eight, which leaves entries outside
		// the loop at both ends.
		pingPong.Samples[0].LoopStart = 4;
		pingPong.Samples[0].LoopEnd = 12;
		Dir.Write("pingpong.pat", WritePatch(pingPong));
		FPatchSpec enveloped;
		enveloped.Samples = {SineSample()};
		enveloped.Samples[0].Modes = SYNTHMODE_Looping | SYNTHMODE_Envelope;
		Dir.Write("enveloped.pat", WritePatch(enveloped));
		FPatchSpec drum;
		drum.Samples[0].Values = std::vector<int>(50, 1000);
		Dir.Write("drum.pat", WritePatch(drum));
		FPatchSpec layers;
		layers.Samples = {FPatchSampleSpec{}, FPatchSampleSpec{}, FPatchSampleSpec{}};
		// Lowest, highest and root frequency of each sample. The roots are those of notes 60, 69
		// and 76. The gap between 500000 and 600000 is needed by NotesChooseTheirSample, whose
		// note 72 (523.251 Hz) must fall in no range.
		const uint32_t ranges[3][3] = {{8176, 300000, 261626}, {300001, 500000, 440000}, {600000, 700000, 659255}};
		for (size_t k = 0; k < 3; ++k)
		{
			layers.Samples[k].LowFrequency = ranges[k][0];
			layers.Samples[k].HighFrequency = ranges[k][1];
			layers.Samples[k].RootFrequency = ranges[k][2];
		}
		Dir.Write("layers.pat", WritePatch(layers));
		// The configuration names its patches without a directory, so they are found only through
		// this search path.
		Synth_AddPath(Dir.Path());
		const std::string config =
			Dir.Write("test.cfg", "bank 0\n0 sine\n1 pingpong\n2 enveloped\n3 layers\ndrumset 0\n36 drum\n");
		// A fatal failure in SetUp keeps the test body from running, so no test goes on with a
		// half-read configuration.
		ASSERT_EQ(Synth_ReadConfig(config.c_str()), SYNTHCFG_Ok);
	}

	static FSynthOptions Options(uint8_t channels = 2)
	{
		FSynthOptions options;
		options.Rate = TestRate;
		options.Format = SYNTH_Signed16;
		options.Channels = channels;
		options.BufferSamples = 128;
		return options;
	}

	// Returns null when the loader refuses the stream or the options. The stream is closed either
	// way, and callers often pass a temporary file, so a song must play on without its stream or
	// its bytes.
	static FSongPtr Load(const FBytes &file, const FSynthOptions &options)
	{
		FSynthStream *stream = Synth_OpenMemoryStream(file.data(), file.size(), false);
		FSongPtr song(Synth_LoadSong(stream, options));
		Synth_CloseStream(stream);
		return song;
	}

	// A song whose file marks every instrument the tests play, started.
	FSongPtr Started(uint8_t channels = 2)
	{
		// The notes exist so that the MIDI reader marks programs 0 to 3 and drum 36 (0x99 is a
		// note on for channel 9); an instrument no note uses would not be loaded. The note off at
		// 200 ticks makes the song one second long. Tests that never render don't perform these
		// events, so their voices start out free.
		FSongPtr song = Load(MidiFile({{0, {0x90, 60, 1}}, {0, {0xC0, 1}}, {0, {0x90, 60, 1}}, {0, {0xC0, 2}},
			{0, {0x90, 60, 1}}, {0, {0xC0, 3}}, {0, {0x90, 60, 1}}, {0, {0x99, 36, 1}}, {200, {0x80, 60, 0}}}),
			Options(channels));
		// ASSERT_NE can't be used in a function that returns a value, so each caller has to check
		// for null itself.
		EXPECT_NE(song, nullptr);
		if (song)
			Synth_StartSong(song.get());
		return song;
	}

	// Bank 0 must exist, as the bank pointer is used unchecked; the configuration from SetUp has
	// it. The result is null for a slot without an instrument.
	const FSynthInstrument *Tone(const FSynthSong &song, int program) const
	{
		return song.Instruments.Bank(SYNTHBANK_Tone, 0)->Slots[program].Instrument.get();
	}

	FScopedState State;
	FTempDir Dir;
};

// What A and B mean depends on the type: note and velocity for a note, note and pressure for key
// pressure, the value in A for a controller, two seven-bit halves for the pitch wheel. The time is
// not set, since Synth_PerformEvent is called directly.
FSynthEvent Event(ESynthEventType type, uint8_t a = 0, uint8_t b = 0, uint8_t channel = 0)
{
	FSynthEvent event;
	event.Type = type;
	event.Channel = channel;
	event.A = a;
	event.B = b;
	return event;
}

FSynthEvent On(uint8_t note, uint8_t velocity = 100, uint8_t channel = 0)
{
	return Event(SYNTHEV_NoteOn, note, velocity, channel);
}

FSynthEvent Off(uint8_t note, uint8_t channel = 0)
{
	return Event(SYNTHEV_NoteOff, note, 0, channel);
}

// Voices that are not free as "number:state note" (O on, S sustained, X off,
// D dying), then the counters.
std::string Describe(const FSynthSong &song)
{
	// Indexed by the voice's status, so the letters must keep the order of the enumeration: free,
	// on, sustained, off, dying. F is never printed, because free voices are skipped.
	static const char Letters[] = "FOSXD";
	std::string text;
	for (int v = 0; v < SynthVoicesInUse; ++v)
	{
		const FSynthVoice &voice = song.Voices[v];
		if (voice.Status == SYNTHVOICE_Free)
			continue;
		text += std::to_string(v) + ':' + Letters[voice.Status] + std::to_string(voice.Note) + ' ';
	}
	return text + "lost=" + std::to_string(song.NotesLost) + " cut=" + std::to_string(song.NotesCut);
}

// Skips released and dying voices, so after a repeated note it finds the one that replaced the
// first. Null if no voice is on with that note.
const FSynthVoice *FirstVoiceOn(const FSynthSong &song, int note)
{
	for (const FSynthVoice &voice : song.Voices)
		if (voice.Status == SYNTHVOICE_On && voice.Note == note)
			return &voice;
	return nullptr;
}

// The notes are all different, so none makes another die: on a song without voices, note n lands
// on voice n.
std::vector<FSynthEvent> ManyNotes(int count, int first = 0)
{
	std::vector<FSynthEvent> events;
	for (int n = 0; n < count; ++n)
		events.push_back(On(uint8_t(first + n)));
	return events;
}

// Voices 0-31 on with their own note numbers, except those given.
std::string AllOn(const std::vector<std::pair<int, std::string>> &others = {})
{
	// Each word ends in a space, as in Describe, so the counters can be appended directly. A pair
	// {6, "6:O100"} replaces the whole word of voice 6.
	std::string text;
	for (int v = 0; v < SynthVoicesInUse; ++v)
	{
		std::string word = std::to_string(v) + ":O" + std::to_string(v);
		for (const auto &[voice, replacement] : others)
			if (voice == v)
				word = replacement;
		text += word + ' ';
	}
	return text;
}

// The events are performed in order on a newly started song, and Voices must equal the text from
// Describe exactly, counters included.
struct FEventCase
{
	const char *Name;
	std::vector<FSynthEvent> Events;
	std::string Voices;
};

std::vector<FSynthEvent> Joined(std::vector<FSynthEvent> a, const std::vector<FSynthEvent> &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

TEST_F(SynthSongs, EventsMoveVoices)
{
	const FSynthEvent pedalDown = Event(SYNTHEV_Sustain, 127);
	const FSynthEvent pedalUp = Event(SYNTHEV_Sustain, 0);
	// The quietest of the released voices (6) is cut for the new note.
	std::vector<FSynthEvent> quietest = ManyNotes(32);
	// Voices 5 and 6 are the only released ones, at velocities 50 and 30. With all 32 voices
	// taken, note 100 cuts voice 6, while 5 stays released. In the 33-note case nothing has been
	// released, so the new note is lost instead.
	quietest[5] = On(5, 50);
	quietest[6] = On(6, 30);
	quietest = Joined(quietest, {Off(5), Off(6), On(100)});
	const std::vector<FEventCase> cases = {
		{"same note again: the first dies", {On(60), On(60)}, "0:D60 1:O60 lost=0 cut=0"},
		{"other channels and notes are left", {On(60), On(60, 100, 1), On(61), On(60)},
			"0:D60 1:O60 2:O61 3:O60 lost=0 cut=0"},
		{"velocity 0 is a note off", {On(60), On(60, 0)}, "0:X60 lost=0 cut=0"},
		{"a 33rd note is lost", ManyNotes(33), AllOn() + "lost=1 cut=0"},
		{"the quietest releasing voice is cut", quietest, AllOn({{5, "5:X5"}, {6, "6:O100"}}) + "lost=0 cut=1"},
		{"note off only on its channel", {On(60), On(60, 100, 1), Off(60)}, "0:X60 1:O60 lost=0 cut=0"},
		{"the pedal holds released notes", {pedalDown, On(60), Off(60)}, "0:S60 lost=0 cut=0"},
		{"pedal up finishes them", {pedalDown, On(60), On(62), Off(60), pedalUp}, "0:X60 1:O62 lost=0 cut=0"},
		{"all notes off", {On(60), On(62), Event(SYNTHEV_AllNotesOff)}, "0:X60 1:X62 lost=0 cut=0"},
		{"all notes off under the pedal", {pedalDown, On(60), Event(SYNTHEV_AllNotesOff)}, "0:S60 lost=0 cut=0"},
		{"all sounds off", {On(60), On(62), Off(62), Event(SYNTHEV_AllSoundsOff)}, "0:D60 1:D62 lost=0 cut=0"},
		{"reset controllers keeps sustained voices", {pedalDown, On(60), Off(60), Event(SYNTHEV_ResetControllers)},
			"0:S60 lost=0 cut=0"},
		{"a missing program sounds nothing", {Event(SYNTHEV_Program, 9), On(60)}, "lost=0 cut=0"},
		{"a missing drum sounds nothing", {On(37, 100, 9)}, "lost=0 cut=0"},
		{"a drum set change falls back to set 0", {Event(SYNTHEV_Program, 5, 0, 9), On(36, 100, 9)},
			"0:O36 lost=0 cut=0"},
		{"tempo events and channels past 15 touch nothing", {On(60), Event(SYNTHEV_Tempo, 1, 2, 200), On(61, 100, 16),
			Event(SYNTHEV_AllSoundsOff, 0, 0, 200)}, "0:O60 lost=0 cut=0"},
	};
	for (const FEventCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// A new song for each case, so voice numbers start at 0 and the counters at zero. Nothing
		// is rendered between events, so released and dying voices keep their state until Describe
		// reads it.
		FSongPtr song = Started();
		ASSERT_NE(song, nullptr);
		for (const FSynthEvent &event : c.Events)
			Synth_PerformEvent(*song, event);
		EXPECT_EQ(Describe(*song), c.Voices);
	}
}

TEST_F(SynthSongs, ChannelEventsSetTheChannel)
{
	FSongPtr song = Started();
	ASSERT_NE(song, nullptr);
	for (const FSynthEvent &event :
		{Event(SYNTHEV_Program, 1), Event(SYNTHEV_Program, 7, 0, 9), Event(SYNTHEV_ToneBank, 3, 0, 2),
			Event(SYNTHEV_Pan, 20), Event(SYNTHEV_MainVolume, 50), Event(SYNTHEV_Expression, 60),
			Event(SYNTHEV_PitchSens, 12), Event(SYNTHEV_PitchWheel, 0x7F, 0x7F)})
		Synth_PerformEvent(*song, event);
	// A reference, so the checks after the controller reset below see the changed channel.
	const FSynthChannel &c = song->Channels[0];
	EXPECT_EQ(c.Program, 1);
	// On channel 9 a program change picks the drum set, which is kept in Bank, and Program stays
	// 0. Set 7 is stored although the configuration has only set 0; the fallback comes when a note
	// is played.
	EXPECT_EQ(song->Channels[9].Bank, 7);
	EXPECT_EQ(song->Channels[9].Program, 0);
	EXPECT_EQ(song->Channels[2].Bank, 3);
	EXPECT_EQ(c.Pan, 20);
	EXPECT_EQ(c.Volume, 50);
	EXPECT_EQ(c.Expression, 60);
	EXPECT_EQ(c.BendRange, 12);
	// Both halves of the wheel are 0x7F: 127 * 128 + 127 = 16383, the highest position.
	EXPECT_EQ(c.PitchBend, 16383);

	// A note takes the channel's program and pan.
	Synth_PerformEvent(*song, On(60));
	EXPECT_EQ(song->Voices[0].Sample, &Tone(*song, 1)->Samples[0]);
	EXPECT_EQ(song->Voices[0].Pan, 20);

	// Pressure and volume reach the sounding voice at once.
	Synth_PerformEvent(*song, On(60, 100, 3));
	const FSynthVoice &voice = song->Voices[1];
	// Channel 3 still has its default volume of 90. Halving the velocity from 100 to 50 halves
	// this level, and halving the volume to 45 then leaves a quarter of it.
	const int32_t level = voice.LeftMix;
	Synth_PerformEvent(*song, Event(SYNTHEV_KeyPressure, 60, 50, 3));
	EXPECT_EQ(voice.Velocity, 50);
	EXPECT_NEAR(voice.LeftMix, level / 2, 1);
	Synth_PerformEvent(*song, Event(SYNTHEV_MainVolume, 45, 0, 3));
	EXPECT_NEAR(voice.LeftMix, level / 4, 1);
	// Note 61 isn't sounding on the channel, so its pressure must leave the voice of note 60
	// alone.
	Synth_PerformEvent(*song, Event(SYNTHEV_KeyPressure, 61, 100, 3));
	EXPECT_EQ(voice.Velocity, 50);

	// Volume, expression and bend return to their defaults, while the bend range and pan set above
	// survive.
	Synth_PerformEvent(*song, Event(SYNTHEV_ResetControllers));
	EXPECT_EQ(c.Volume, 90);
	EXPECT_EQ(c.Expression, 127);
	EXPECT_EQ(c.PitchBend, 8192);
	EXPECT_EQ(c.BendRange, 12);
	EXPECT_EQ(c.Pan, 20);

	// The end stops the song.
	Synth_PerformEvent(*song, Event(SYNTHEV_EndOfSong));
	EXPECT_FALSE(song->Playing);
}

// Steps is the distance from the centre, 8192, times the range, divided by 32, which makes 256
// steps a semitone and 3072 an octave. Bend 16383 at range 2 gives 8191 * 2 >> 5 = 511, and bend 0
// gives 512 down. Positions outside 0 to 16383 count as no bend.
struct FBendCase
{
	int32_t Bend;
	int32_t Range;
	// The bend is 2^(Steps / 3072), up or down; 0 steps: none.
	int32_t Steps;
	bool Down;
};

TEST_F(SynthSongs, PitchBends)
{
	const std::vector<FBendCase> cases = {
		{16383, 2, 511, false},
		{8192, 2, 0, false},
		{0, 2, 512, true},
		{16383, 12, 8191 * 12 >> 5, false},
		{4096, 3, 4096 * 3 >> 5, true},
		{20000, 2, 0, false},
		{-1, 2, 0, false},
	};
	for (const FBendCase &c : cases)
	{
		SCOPED_TRACE(c.Bend);
		FSongPtr song = Started();
		ASSERT_NE(song, nullptr);
		Synth_PerformEvent(*song, On(69));
		FSynthVoice &voice = song->Voices[0];
		const int32_t unbent = voice.Increment;
		// The fields are written directly because a pitch wheel event can't carry -1 or 20000.
		FSynthChannel &channel = song->Channels[0];
		channel.PitchBend = c.Bend;
		channel.BendRange = c.Range;
		// Cleared so that Synth_RecomputeFrequency works out the factor from the bend and range
		// just written, not from an earlier one.
		channel.BendFactor = 0.0f;
		Synth_RecomputeFrequency(*song, voice);
		const double factor = float(std::pow(2.0, c.Steps / 3072.0));
		// Note 69 is 440000 unbent. 512 steps down divide it by 2^(1/6), about 1.12246, which
		// gives 391995 after truncation.
		const double expected = std::trunc(c.Down ? 440000 / factor : 440000 * factor);
		EXPECT_NEAR(voice.Frequency, expected, 1);
		EXPECT_NEAR(double(voice.Increment) / unbent, expected / 440000, 1e-3);
	}
}

// Of several samples the first whose range holds the note's frequency plays,
// else the one whose root is nearest.
TEST_F(SynthSongs, NotesChooseTheirSample)
{
	FSongPtr song = Started();
	ASSERT_NE(song, nullptr);
	const FSynthInstrument *layers = Tone(*song, 3);
	ASSERT_NE(layers, nullptr);
	ASSERT_EQ(layers->Samples.size(), 3u);
	Synth_PerformEvent(*song, Event(SYNTHEV_Program, 3));
	// Notes 60, 69, 76 and 20 lie inside a range. Note 81 (880 Hz) is above them all and takes the
	// highest root. Note 72 falls in the gap: 523251 is 83251 from root 440000 but 136004 from
	// 659255, so sample 1 plays.
	const std::vector<std::pair<uint8_t, size_t>> cases = {{60, 0}, {69, 1}, {76, 2}, {81, 2}, {20, 0}, {72, 1}};
	for (const auto &[note, chosen] : cases)
	{
		SCOPED_TRACE(int(note));
		Synth_PerformEvent(*song, On(note));
		// Earlier notes go on sounding, so the voice is looked up by its note and not by a fixed
		// number.
		const FSynthVoice *voice = FirstVoiceOn(*song, note);
		ASSERT_NE(voice, nullptr);
		EXPECT_EQ(voice->Sample, &layers->Samples[chosen]);
	}
}

struct FPanCase
{
	uint8_t Channels;
	int32_t Pan;
	ESynthPanMode Mode;
	double Left;  // times velocity × volume × expression × sample volume × master volume
	double Right;
};

TEST_F(SynthSongs, PanModesAndAmplitudes)
{
	// A side gets twice the centre level. In stereo the weights are 127 - pan and pan, and 64 *
	// 2^-27 is 2^-21, so a weight of 64 matches the centre level. Outside stereo the single level
	// is kept in LeftAmplitude, even for the right side, and RightAmplitude is 0.
	const double centre = std::ldexp(1.0, -21), side = std::ldexp(1.0, -20), stereo = std::ldexp(1.0, -27);
	const std::vector<FPanCase> cases = {
		{2, 4, SYNTHPAN_Left, side, 0},
		{2, 5, SYNTHPAN_Stereo, stereo * 122, stereo * 5},
		{2, 61, SYNTHPAN_Centre, centre, 0},
		{2, 67, SYNTHPAN_Centre, centre, 0},
		{2, 124, SYNTHPAN_Right, side, 0},
		{2, 100, SYNTHPAN_Stereo, stereo * 27, stereo * 100},
		{1, 4, SYNTHPAN_Centre, centre, 0},
		{1, 124, SYNTHPAN_Centre, centre, 0},
	};
	for (const FPanCase &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.Channels) + " channels, pan " + std::to_string(c.Pan));
		FSongPtr song = Started(c.Channels);
		ASSERT_NE(song, nullptr);
		Synth_PerformEvent(*song, Event(SYNTHEV_Pan, uint8_t(c.Pan)));
		Synth_PerformEvent(*song, On(60, 100));
		const FSynthVoice &voice = song->Voices[0];
		// Velocity 100 with the channel's default volume 90 and expression 127: 1143000 before the
		// sample and master volumes.
		const double t = 100.0 * 90 * 127 * voice.Sample->Volume * song->MasterVolume;
		EXPECT_EQ(voice.PanMode, c.Mode);
		EXPECT_FLOAT_EQ(voice.LeftAmplitude, float(t * c.Left));
		EXPECT_FLOAT_EQ(voice.RightAmplitude, float(t * c.Right));
		// The mix level is the amplitude in 4096ths, truncated and capped at SynthMaxMix.
		EXPECT_EQ(voice.LeftMix, std::min(int32_t(voice.LeftAmplitude * 4096.0), SynthMaxMix));
	}
}

TEST_F(SynthSongs, EnvelopeHoldsWhileOnAndRunsOutAfterRelease)
{
	FSongPtr song = Started();
	ASSERT_NE(song, nullptr);
	Synth_PerformEvent(*song, Event(SYNTHEV_Program, 2));
	Synth_PerformEvent(*song, On(60));
	FSynthVoice &voice = song->Voices[0];
	ASSERT_TRUE(voice.Sample->Modes & SYNTHMODE_Envelope);
	EXPECT_EQ(voice.EnvelopeStage, 1);
	const int32_t attack = voice.LeftMix;
	// Synth_ControlStep returns true once the voice has ended, which must not happen while the
	// note is held. A step covers 44 samples at this rate, so 100 steps are about a tenth of a
	// second.
	for (int step = 0; step < 100; ++step)
		ASSERT_FALSE(Synth_ControlStep(voice));
	EXPECT_EQ(voice.EnvelopeStage, 3);
	// An increment of 0 is what holds the envelope: further steps leave the volume where it is
	// until the note off.
	EXPECT_EQ(voice.EnvelopeIncrement, 0);
	// The level is fixed point with 22 fraction bits, so this is the full 255.
	EXPECT_EQ(voice.EnvelopeVolume, 255 << 22);
	EXPECT_GT(voice.LeftMix, attack * 32);

	Synth_PerformEvent(*song, Off(60));
	EXPECT_EQ(voice.Status, SYNTHVOICE_Off);
	EXPECT_EQ(voice.EnvelopeStage, 4);
	EXPECT_LT(voice.EnvelopeIncrement, 0);
	// The limit turns a release that never ends into a failed check instead of an endless loop.
	int steps = 0;
	while (!Synth_ControlStep(voice) && steps < 1000)
		++steps;
	EXPECT_LT(steps, 1000);
	EXPECT_EQ(voice.Status, SYNTHVOICE_Free);
}

// Settings past what MIDI bytes can say still give bounded pitches and levels.
TEST_F(SynthSongs, ExtremeSettingsStayBounded)
{
	FSongPtr song = Started();
	ASSERT_NE(song, nullptr);
	Synth_SetSongVolume(song.get(), SynthMaxAmplification);
	for (uint8_t program : {0, 1, 2})
	{
		// Channels 4 to 6, because the render below also performs the file's own events, which are
		// on channels 0 and 9.
		const uint8_t channel = uint8_t(program + 4);
		// The wheel comes last so that it bends notes already sounding. Range 255 asks for 8191 *
		// 255 >> 5 = 65272 steps, over 21 octaves up, which in thousandths of a hertz is far
		// beyond 32 bits; the check for a positive frequency would show a wrapped value.
		for (const FSynthEvent &event :
			{Event(SYNTHEV_PitchSens, 255, 0, channel), Event(SYNTHEV_MainVolume, 255, 0, channel),
				Event(SYNTHEV_Expression, 255, 0, channel), Event(SYNTHEV_Program, program, 0, channel),
				On(127, 255, channel), On(0, 255, channel), Event(SYNTHEV_PitchWheel, 0x7F, 0x7F, channel)})
			Synth_PerformEvent(*song, event);
	}
	std::vector<int16_t> pcm(2 * 4410);
	EXPECT_EQ(Synth_RenderSong(song.get(), pcm.data(), int(pcm.size() * 2)), int(pcm.size() * 2));
	int sounding = 0;
	for (const FSynthVoice &voice : song->Voices)
	{
		if (voice.Status == SYNTHVOICE_Free)
			continue;
		// Counted so that the test can't pass merely because every voice was free.
		++sounding;
		EXPECT_GT(voice.Frequency, 0);
		EXPECT_LE(voice.LeftMix, SynthMaxMix);
		EXPECT_LE(voice.RightMix, SynthMaxMix);
	}
	EXPECT_GT(sounding, 0);
}

TEST_F(SynthSongs, SongVolumeIsLimitedAndReachesSoundingVoices)
{
	FSongPtr song = Started();
	ASSERT_NE(song, nullptr);
	EXPECT_EQ(song->Amplification, SynthDefaultAmplification);
	Synth_PerformEvent(*song, On(60));
	const int32_t before = song->Voices[0].LeftMix;
	// 140 must come last, since the final check expects twice the first level, which makes the
	// default 70. Passing through 0 on the way shows that levels are worked out anew and not
	// scaled from the previous ones.
	const std::vector<std::pair<int32_t, int32_t>> cases = {{-5, 0}, {900, 800}, {140, 140}};
	for (const auto &[percent, kept] : cases)
	{
		Synth_SetSongVolume(song.get(), percent);
		EXPECT_EQ(song->Amplification, kept);
		EXPECT_FLOAT_EQ(song->MasterVolume, float(kept * 0.01));
	}
	EXPECT_NEAR(song->Voices[0].LeftMix, before * 2, 2);
}

// Rising zero crossings over one second of a note on the sine patch.
int RisingCrossings(uint8_t note)
{
	FSynthOptions options;
	options.Rate = TestRate;
	options.Format = SYNTH_Signed16;
	options.Channels = 1;
	options.BufferSamples = 128;
	FSongPtr song;
	{
		// 200 ticks keep the note on for the whole second that is rendered, so the count of
		// crossings is its frequency in hertz.
		const FBytes file = MidiFile({{0, {0x90, note, 100}}, {200, {0x80, note, 0}}});
		FSynthStream *stream = Synth_OpenMemoryStream(file.data(), file.size(), false);
		song.reset(Synth_LoadSong(stream, options));
		Synth_CloseStream(stream);
	}
	// The failure codes are negative, so no caller can take them for a count.
	if (song == nullptr)
		return -1;
	Synth_StartSong(song.get());
	std::vector<int16_t> pcm(TestRate);
	const int bytes = int(pcm.size() * sizeof(int16_t));
	if (Synth_RenderSong(song.get(), pcm.data(), bytes) != bytes)
		return -2;
	int crossings = 0;
	// Counts a step from below zero to zero or above, so a sample of exactly 0 on the way up is
	// counted once.
	for (size_t k = 1; k < pcm.size(); ++k)
		crossings += pcm[k - 1] < 0 && pcm[k] >= 0;
	return crossings;
}

TEST_F(SynthSongs, NotesSoundAtTheirPitch)
{
	// Note 69 plays the sample at its root, and 81 an octave above it. The tolerance is a
	// whole-number division: 4 crossings for 440 and 8 for 880.
	for (const auto &[note, hertz] : std::vector<std::pair<uint8_t, int>>{{69, 440}, {81, 880}})
	{
		SCOPED_TRACE(note);
		const int crossings = RisingCrossings(note);
		EXPECT_NEAR(crossings, hertz, hertz / 100);
	}
}

TEST_F(SynthSongs, RenderingStopsAtTheEnd)
{
	// Half a second of note, then the end.
	FSongPtr song = Load(MidiFile({{0, {0x90, 69, 100}}, {100, {0x80, 69, 0}}}), Options());
	ASSERT_NE(song, nullptr);
	EXPECT_EQ(Synth_RenderSong(song.get(), nullptr, 4), 0);
	std::vector<int16_t> pcm(2 * TestRate);
	const int bytes = int(pcm.size() * sizeof(int16_t));
	EXPECT_EQ(Synth_RenderSong(song.get(), pcm.data(), bytes), 0);  // not started
	Synth_StartSong(song.get());
	// The buffer has room for a second, but the song ends after 22050 frames of 4 bytes, so 88200
	// bytes are reported.
	EXPECT_EQ(Synth_RenderSong(song.get(), pcm.data(), bytes), TestRate / 2 * 4);
	EXPECT_FALSE(song->Playing);
	EXPECT_EQ(Synth_RenderSong(song.get(), pcm.data(), bytes), 0);
	// Sound in the left and right entries.
	int loud = 0;
	// 44100 entries are the 22050 stereo frames that were rendered; the rest of the buffer is left
	// out.
	for (size_t k = 0; k < size_t(TestRate); ++k)
		loud = std::max(loud, std::abs(int(pcm[k])));
	EXPECT_GT(loud, 1000);
	// Started again it plays again.
	Synth_StartSong(song.get());
	EXPECT_EQ(Synth_RenderSong(song.get(), pcm.data(), 400), 400);
	// Starting goes back to the beginning, and the position counts frames, not entries: 400 bytes
	// / 4 = 100.
	EXPECT_EQ(song->CurrentSample, 100u);
}

TEST_F(SynthSongs, LoadRefusesWhatItCannotPlay)
{
	const FBytes file = MidiFile({{0, {0x90, 69, 100}}});
	EXPECT_EQ(Synth_LoadSong(nullptr, Options()), nullptr);
	const std::vector<std::pair<const char *, std::function<void(FSynthOptions &)>>> cases = {
		{"no rate", [](FSynthOptions &o) { o.Rate = 0; }},
		{"three channels", [](FSynthOptions &o) { o.Channels = 3; }},
		{"no buffer", [](FSynthOptions &o) { o.BufferSamples = 0; }},
	};
	for (const auto &[name, change] : cases)
	{
		SCOPED_TRACE(name);
		// Starts from valid options each time, so the one changed setting is the reason for the
		// refusal.
		FSynthOptions options = Options();
		change(options);
		EXPECT_EQ(Load(file, options), nullptr);
	}
	const FBytes notMidi = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
	EXPECT_EQ(Load(notMidi, Options()), nullptr);

	// The frame follows the format's width and the channels.
	const std::vector<std::tuple<ESynthFormat, uint8_t, int32_t>> frames = {
		{SYNTH_Signed16, 2, 4}, {SYNTH_Signed8, 1, 1}, {SYNTH_Unsigned8, 2, 2}, {SYNTH_Signed16Swapped, 1, 2},
		{ESynthFormat(0x1008), 2, 4}};
	// 0x1008 with two channels gives 4, so it counts as two bytes an entry. The control ratio
	// stays 44 whatever the format or number of channels.
	for (const auto &[format, channels, frame] : frames)
	{
		FSynthOptions options = Options(channels);
		options.Format = format;
		FSongPtr song = Load(file, options);
		ASSERT_NE(song, nullptr);
		EXPECT_EQ(song->BytesPerFrame, frame) << std::hex << format;
		EXPECT_EQ(song->ControlRatio, 44);
	}
}

TEST_F(SynthSongs, SeekingAndTimes)
{
	// Volume 40 at 0, a note, volume 20 at half a second, the end at one.
	FSongPtr song = Load(MidiFile({{0, {0xB0, 7, 40}}, {0, {0x90, 69, 100}}, {100, {0xB0, 7, 20}},
		{100, {0x80, 69, 0}}}), Options());
	ASSERT_NE(song, nullptr);
	EXPECT_EQ(Synth_SongLength(song.get()), 1000u);
	Synth_StartSong(song.get());
	std::vector<int16_t> pcm(2 * 441);
	Synth_RenderSong(song.get(), pcm.data(), int(pcm.size() * 2));
	// 441 frames at 44100 a second are 10 milliseconds.
	EXPECT_EQ(Synth_SongPosition(song.get()), 10u);
	EXPECT_EQ(song->Voices[0].Status, SYNTHVOICE_On);

	Synth_SeekSong(song.get(), 0);
	EXPECT_EQ(song->CurrentSample, 0u);
	EXPECT_EQ(song->CurrentEvent, 0u);
	EXPECT_EQ(song->Voices[0].Status, SYNTHVOICE_Free);
	// The file sets volume 40 at time 0, yet the default 90 is expected: seeking to 0 resets the
	// channels and leaves the events at 0 for the next render.
	EXPECT_EQ(song->Channels[0].Volume, 90);

	// Into the middle: channel settings only, no note.
	Synth_SeekSong(song.get(), 750);
	// 750 milliseconds * 44.1 = 33075 samples. The volume change at 500 is applied on the way, but
	// the note, which would still be held here, is not started.
	EXPECT_EQ(song->CurrentSample, 33075u);
	EXPECT_EQ(Synth_SongPosition(song.get()), 750u);
	EXPECT_EQ(song->Channels[0].Volume, 20);
	for (const FSynthVoice &voice : song->Voices)
		EXPECT_EQ(voice.Status, SYNTHVOICE_Free);

	// Past the end: at the end, which the next render performs.
	Synth_SeekSong(song.get(), 5000);
	// The target is limited to the song's 44100 samples.
	EXPECT_EQ(song->CurrentSample, 44100u);
	EXPECT_EQ(Synth_RenderSong(song.get(), pcm.data(), int(pcm.size() * 2)), 0);
	EXPECT_FALSE(song->Playing);
}

TEST_F(SynthSongs, Texts)
{
	// Each text gives its type, length and characters without a terminator, yet the song must
	// return terminated strings. The index is the type less one: type 1 is text 0 and type 2 is
	// text 1. An index with no text behind it, or a negative one, gives null.
	FBytes file = MidiFile({{0, {0xFF, 0x01, 0x02, 'h', 'i'}}, {0, {0xFF, 0x02, 0x01, 'c'}}, {0, {0x90, 69, 1}}});
	FSongPtr song = Load(file, Options());
	ASSERT_NE(song, nullptr);
	EXPECT_STREQ(Synth_SongText(song.get(), 0), "hi");
	EXPECT_STREQ(Synth_SongText(song.get(), 1), "c");
	EXPECT_EQ(Synth_SongText(song.get(), 2), nullptr);
	EXPECT_EQ(Synth_SongText(song.get(), 8), nullptr);
	EXPECT_EQ(Synth_SongText(song.get(), -1), nullptr);
}

}  // namespace

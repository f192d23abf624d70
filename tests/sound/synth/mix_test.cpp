// The synthesizer's inner loop on hand-made voices: fetching samples through
// loops and ends, vibrato, ramps, pan modes, control steps, and the writers.
#include "sound/synth/mix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Positions and increments are fixed-point; One is a step of one data entry per output sample.
constexpr int32_t One = SynthFractionOne;

// Builds a song set up for output, with mixing at full master volume. The buffer takes 128
// samples; the longest run asked for in these tests is 64 frames, so no run has to be split.
FSynthSong MakeSong(uint8_t channels = 2, int32_t rate = 44100)
{
	FSynthSong song;
	FSynthOptions options;
	options.Rate = rate;
	options.Channels = channels;
	options.BufferSamples = 128;
	Synth_SetSongOutput(song, options);
	song.MasterVolume = 1.0f;
	return song;
}

// Entry k holds k × 100.
FSynthSample Ramp(int entries, uint8_t modes = 0, int loopStart = 0, int loopEnd = 0)
{
	FSynthSample sample;
	for (int k = 0; k < entries; ++k)
		sample.Data.push_back(int16_t(k * 100));
	// Length and loop points are positions in the same fixed-point form as the increment, not
	// entry counts.
	sample.DataLength = entries * One;
	sample.LoopStart = loopStart * One;
	sample.LoopEnd = loopEnd * One;
	sample.Modes = modes;
	sample.SampleRate = 44100;
	// Root frequency and sample rate match the default song and the frequency VoiceOn sets. The
	// natural step is therefore one entry per sample, and expected values can be read off as entry
	// numbers.
	sample.RootFrequency = 440000;
	return sample;
}

// The voice keeps a pointer to the sample, so the sample has to outlive it; a temporary passed
// here would leave the pointer dangling once the statement ends. The increment is set directly,
// without working out a pitch.
FSynthVoice VoiceOn(const FSynthSample &sample, int32_t increment = One)
{
	FSynthVoice voice;
	voice.Status = SYNTHVOICE_On;
	voice.Sample = &sample;
	voice.Frequency = voice.BaseFrequency = 440000;
	voice.Increment = increment;
	return voice;
}

// The values of fetches of the given sizes, one after another.
std::vector<int> FetchRuns(FSynthSong &song, FSynthVoice &voice, const std::vector<int32_t> &runs)
{
	std::vector<int> values;
	for (int32_t run : runs)
	{
		int32_t count = run;
		// The fetch may lower count when the sample ends, so count goes in as a copy of the run
		// and only the lowered number of values is kept. A list shorter than the runs asked for
		// means the voice ran out.
		const int16_t *samples = Synth_FetchVoiceSamples(song, voice, count);
		values.insert(values.end(), samples, samples + count);
	}
	return values;
}

// Turns entry numbers into the values Ramp stores for them, so that expectations read as positions
// in the sample.
std::vector<int> Hundreds(const std::vector<int> &entries)
{
	std::vector<int> values;
	for (int e : entries)
		values.push_back(e * 100);
	return values;
}

TEST(SynthFetch, ForwardLoopsWrap)
{
	FSynthSong song = MakeSong();
	const FSynthSample sample = Ramp(10, SYNTHMODE_Looping, 4, 8);
	FSynthVoice voice = VoiceOn(sample);
	// The loop end is exclusive: after entry 7 comes entry 4, and entry 8 is not heard. The split
	// into 5 and 7 falls inside the loop, which checks that the position carries over between
	// fetches.
	EXPECT_EQ(FetchRuns(song, voice, {5, 7}), Hundreds({0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7}));
	EXPECT_EQ(voice.Status, SYNTHVOICE_On);

	// A step longer than the loop still lands inside it.
	const FSynthSample shortLoop = Ramp(10, SYNTHMODE_Looping, 4, 6);
	voice = VoiceOn(shortLoop, 5 * One);
	// Step 5 in a loop of 2 entries: position 10 is 6 past the start, remainder 0, so entry 4;
	// position 9 is 5 past it, remainder 1, so entry 5. Subtracting the loop length once would
	// leave both outside.
	EXPECT_EQ(FetchRuns(song, voice, {6}), Hundreds({0, 5, 4, 5, 4, 5}));
}

TEST(SynthFetch, PingPongKeepsItsDirectionAcrossRuns)
{
	FSynthSong song = MakeSong();
	const FSynthSample sample = Ramp(10, SYNTHMODE_Looping | SYNTHMODE_PingPong, 2, 6);
	FSynthVoice voice = VoiceOn(sample);
	// Unlike a forward loop, a ping-pong loop does play the entry at its end: the turn comes on
	// entry 6.
	EXPECT_EQ(FetchRuns(song, voice, {8}), Hundreds({0, 1, 2, 3, 4, 5, 6, 5}));
	// The direction is kept as the sign of the voice's increment, which is what lets the next
	// fetch go on backwards from entry 4.
	EXPECT_LT(voice.Increment, 0);
	EXPECT_EQ(FetchRuns(song, voice, {3, 5}), Hundreds({4, 3, 2, 3, 4, 5, 6, 5}));

	// Steps longer than the loop reflect as often as they need to.
	voice = VoiceOn(sample, 9 * One);
	// A step of 9 overshoots a loop of 4 entries by more than its length, so one reflection is not
	// enough. Apart from the first value, from entry 0, each must lie between entries 2 and 6.
	for (int v : FetchRuns(song, voice, {20}))
	{
		EXPECT_TRUE(v == 0 || (v >= 200 && v <= 600)) << v;
	}
}

struct FEndCase
{
	const char *Name;
	uint8_t Modes;
	ESynthVoiceStatus Status;
	std::vector<int> Values;
};

TEST(SynthFetch, SamplesEnd)
{
	// The cases share 10 entries and a loop from 2 to 10; mode and status decide whether that loop
	// is used. With the envelope flag the loop goes on after release. Without it the data plays to
	// its end, like a one-shot.
	const std::vector<FEndCase> cases = {
		// The run that reaches the end counts one sample less.
		{"one-shot", 0, SYNTHVOICE_On, Hundreds({0, 1, 2, 3, 4, 5, 6, 7, 8})},
		{"a released loop without envelope plays out", SYNTHMODE_Looping, SYNTHVOICE_Off,
			Hundreds({0, 1, 2, 3, 4, 5, 6, 7, 8})},
		{"a released loop with envelope still loops", SYNTHMODE_Looping | SYNTHMODE_Envelope, SYNTHVOICE_Off,
			Hundreds({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3})},
	};
	for (const FEndCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FSynthSong song = MakeSong();
		const FSynthSample sample = Ramp(10, c.Modes, 2, 10);
		FSynthVoice voice = VoiceOn(sample);
		voice.Status = c.Status;
		EXPECT_EQ(FetchRuns(song, voice, {20}), c.Values);
		// A short run and a freed voice go together: a voice that delivered its 20 samples must
		// still be in use.
		EXPECT_EQ(voice.Status == SYNTHVOICE_Free, c.Values.size() < 20);
	}
}

TEST(SynthFetch, RetunedSamplesComeStraightFromTheirData)
{
	FSynthSong song = MakeSong();
	FSynthSample sample = Ramp(100);
	// A sample rate of 0 marks data already converted to the output rate. The increment is then
	// not used, so 0 is no reason to refuse the voice here.
	sample.SampleRate = 0;
	FSynthVoice voice = VoiceOn(sample, 0);
	int total = 0;
	for (int fetch = 0; fetch < 4; ++fetch)
	{
		int32_t count = 30;
		const int16_t *samples = Synth_FetchVoiceSamples(song, voice, count);
		// The fetch returns a pointer into the sample's own data, not a copy, so the result is
		// valid no longer than the sample.
		EXPECT_EQ(samples, sample.Data.data() + total);
		total += count;
	}
	// Three fetches give 30 samples and the last gives 10. On this path the final entry is
	// counted, unlike in an interpolated run.
	EXPECT_EQ(total, 100);
	EXPECT_EQ(voice.Status, SYNTHVOICE_Free);
}

// Voices that cannot be played, loops that cannot hold a step, and the last
// entry of the data.
TEST(SynthFetch, UnplayableVoicesAndEdges)
{
	struct FCase
	{
		const char *Name;
		int32_t Root;
		int32_t Rate;
		int32_t Increment;
	};
	for (const FCase &c : {FCase{"root 0", 0, 44100, One}, FCase{"rate 0", 440000, 0, One},
			 FCase{"increment 0", 440000, 44100, 0}})
	{
		SCOPED_TRACE(c.Name);
		// The rate under test is the song's output rate. The sample keeps its own 44100, since 0
		// there would mean a retuned sample.
		FSynthSong song = MakeSong(2, c.Rate);
		FSynthSample sample = Ramp(10, SYNTHMODE_Looping, 0, 10);
		sample.RootFrequency = c.Root;
		FSynthVoice voice = VoiceOn(sample, c.Increment);
		// No sample is delivered and the voice is freed, so an unplayable voice does not hold its
		// slot. With increment 0 the position would otherwise never reach an end.
		EXPECT_TRUE(FetchRuns(song, voice, {8}).empty());
		EXPECT_EQ(voice.Status, SYNTHVOICE_Free);
		// Its pitch comes out as no step at all.
		if (c.Root == 0 || c.Rate == 0)
		{
			EXPECT_EQ(Synth_PlayingIncrement(song, VoiceOn(sample)), 0.0f);
		}
	}

	// A loop shorter than an entry plays as a one-shot.
	FSynthSong song = MakeSong();
	// Start and end are both entry 2. Wrapping by a length of 0 could never bring a position back
	// inside, so the loop is ignored and the one-shot rule gives 3 of the 4 entries.
	const FSynthSample empty = Ramp(4, SYNTHMODE_Looping, 2, 2);
	FSynthVoice voice = VoiceOn(empty);
	EXPECT_EQ(FetchRuns(song, voice, {8}), Hundreds({0, 1, 2}));
	EXPECT_EQ(voice.Status, SYNTHVOICE_Free);

	// Between the last entry and the end the last entry is held.
	const FSynthSample two = Ramp(2);
	voice = VoiceOn(two, One / 2);
	// Half steps visit 0, 0.5, 1 and 1.5. The value at 1.5 would be the held 100, but it is the
	// one sample the ending run does not count.
	EXPECT_EQ(FetchRuns(song, voice, {8}), (std::vector<int>{0, 50, 100}));
	const FSynthSample looped = Ramp(2, SYNTHMODE_Looping, 0, 2);
	voice = VoiceOn(looped, One / 2);
	// Position 1.5 holds 100 instead of blending towards the loop start; position 2 then wraps to
	// entry 0.
	EXPECT_EQ(FetchRuns(song, voice, {5}), (std::vector<int>{0, 50, 100, 100, 0}));
}

TEST(SynthVibrato, IncrementsAreCachedOnceTheSweepEnds)
{
	FSynthSong song = MakeSong();
	FSynthSample sample = Ramp(100, SYNTHMODE_Looping, 0, 100);
	sample.VibratoDepth = 100;
	FSynthVoice voice = VoiceOn(sample);
	voice.VibratoControlRatio = 10;
	// The step without vibrato, as the line the modulated steps swing around.
	const int32_t plain = int32_t(Synth_PlayingIncrement(song, voice));

	std::vector<int32_t> first, second;
	for (int k = 0; k < SynthVibratoPhases; ++k)
		first.push_back(Synth_VibratoStep(song, voice, false));
	// The last argument asks for a negative step, for voices moving backwards. The second cycle
	// must give the first one's steps with the sign turned, though they now come from the cache.
	for (int k = 0; k < SynthVibratoPhases; ++k)
		second.push_back(Synth_VibratoStep(song, voice, true));
	// Two whole cycles bring the phase back to where it began.
	EXPECT_EQ(voice.VibratoPhase, 0);
	for (int k = 0; k < SynthVibratoPhases; ++k)
		EXPECT_EQ(second[size_t(k)], -first[size_t(k)]) << k;
	// Rising over the first half, falling over the second.
	EXPECT_GT(first[15], plain);
	EXPECT_LT(first[47], plain);
	// A slot of 0 means not stored yet, so after a full cycle none may be left.
	for (int32_t cached : voice.VibratoIncrement)
		EXPECT_NE(cached, 0);
	// A stored slot is what the step returns.
	voice.VibratoIncrement[14] = 12345;
	voice.VibratoPhase = 0;
	EXPECT_EQ(Synth_VibratoStep(song, voice, false), 12345);

	// While the sweep runs nothing is stored and the depth grows.
	FSynthVoice sweeping = VoiceOn(sample);
	sweeping.VibratoControlRatio = 10;
	sweeping.VibratoSweep = 1000;
	Synth_VibratoStep(song, sweeping, false);
	for (int32_t cached : sweeping.VibratoIncrement)
		EXPECT_EQ(cached, 0);
	// One step moves the position by VibratoSweep, from 0 to 1000. A step stored now would freeze
	// a depth that is still growing.
	EXPECT_EQ(sweeping.VibratoSweepPosition, 1000);

	// A fetch takes a new increment every ratio + 1 samples.
	FSynthVoice fetching = VoiceOn(sample);
	fetching.VibratoControlRatio = 3;
	int32_t count = 9;
	Synth_FetchVoiceSamples(song, fetching, count);
	// With ratio 3 the new increments fall on samples 0, 4 and 8. That makes three phases, and the
	// counter has just been set back to 3.
	EXPECT_EQ(fetching.VibratoPhase, 3);
	EXPECT_EQ(fetching.VibratoControlCounter, 3);
}

// The first mix entries of one voice over count samples of constant data.
std::vector<int32_t> Mixed(FSynthSong &song, FSynthVoice &voice, int32_t count)
{
	// Clearing first leaves this voice's share alone in the result, with zeros where nothing was
	// mixed. The voice itself is not reset, so a second call continues it.
	std::fill(song.MixBuffer.begin(), song.MixBuffer.end(), 0);
	Synth_AccumulateVoice(song, song.MixBuffer.data(), voice, count);
	const size_t channels = song.IsMono() ? 1 : 2;
	return std::vector<int32_t>(song.MixBuffer.begin(), song.MixBuffer.begin() + ptrdiff_t(size_t(count) * channels));
}

// With equal entries interpolation has no effect, so a mixed value is simply the entry times the
// level.
FSynthSample Constant(int entries, int16_t value)
{
	FSynthSample sample = Ramp(entries);
	std::fill(sample.Data.begin(), sample.Data.end(), value);
	return sample;
}

TEST(SynthAccumulate, DyingVoicesRampOut)
{
	FSynthSong song = MakeSong();
	// An entry value of 1 makes the mix show the levels themselves.
	const FSynthSample sample = Constant(100, 1);
	FSynthVoice voice = VoiceOn(sample);
	voice.Status = SYNTHVOICE_Dying;
	voice.PanMode = SYNTHPAN_Stereo;
	voice.LeftMix = 10;
	voice.RightMix = 100;
	const std::vector<int32_t> mix = Mixed(song, voice, 64);
	std::vector<int32_t> left, right;
	for (size_t k = 0; k < mix.size(); k += 2)
	{
		left.push_back(mix[k]);
		right.push_back(mix[k + 1]);
	}
	std::vector<int32_t> expectedLeft(64, 0), expectedRight(64, 0);
	// The ramp takes 20 frames. The right level falls by 100 / 20 = 5 a frame: 95, 90, down to 0.
	// On the left 10 / 20 would be 0 in whole numbers, so it falls by 1 and is silent after 10
	// frames.
	for (int k = 0; k < 20; ++k)
	{
		expectedLeft[size_t(k)] = std::max(0, 9 - k);
		expectedRight[size_t(k)] = 100 - 5 * (k + 1);
	}
	EXPECT_EQ(left, expectedLeft);
	EXPECT_EQ(right, expectedRight);
	EXPECT_EQ(voice.Status, SYNTHVOICE_Free);

	// A right level below the ramp's length fades as well.
	voice = VoiceOn(sample);
	voice.Status = SYNTHVOICE_Dying;
	voice.PanMode = SYNTHPAN_Stereo;
	voice.LeftMix = voice.RightMix = 10;
	// Entry 39 is the right channel of the 20th and last frame of the ramp.
	EXPECT_EQ(Mixed(song, voice, 20)[39], 0);
}

struct FPanMixCase
{
	uint8_t Channels;
	ESynthPanMode Mode;
	std::vector<int32_t> FirstFrame;
};

TEST(SynthAccumulate, PanModesPickTheEntries)
{
	// Left, right and centre take their level from LeftMix: the right-only case gives 2 × 10 = 20,
	// not 30. RightMix matters in stereo mode alone, and a mono song writes one entry per frame
	// whatever the voice's mode.
	const std::vector<FPanMixCase> cases = {
		{2, SYNTHPAN_Stereo, {20, 30}},
		{2, SYNTHPAN_Left, {20, 0}},
		{2, SYNTHPAN_Right, {0, 20}},
		{2, SYNTHPAN_Centre, {20, 20}},
		{1, SYNTHPAN_Stereo, {20}},
	};
	for (const FPanMixCase &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.Channels) + " channels, mode " + std::to_string(c.Mode));
		FSynthSong song = MakeSong(c.Channels);
		const FSynthSample sample = Constant(100, 2);
		FSynthVoice voice = VoiceOn(sample);
		voice.PanMode = c.Mode;
		voice.LeftMix = 10;
		voice.RightMix = 15;
		const std::vector<int32_t> mix = Mixed(song, voice, 4);
		EXPECT_EQ(std::vector<int32_t>(mix.begin(), mix.begin() + c.Channels), c.FirstFrame);
		// The last frame is checked as well, which catches a wrong stride between frames.
		EXPECT_EQ(std::vector<int32_t>(mix.end() - c.Channels, mix.end()), c.FirstFrame);
	}
}

TEST(SynthAccumulate, ControlStepsComeEveryControlRatio)
{
	FSynthSong song = MakeSong(1);
	song.ControlRatio = 4;
	FSynthSample sample = Constant(100, 1000);
	sample.Modes = SYNTHMODE_Envelope;
	sample.EnvelopeLevel[0] = 255 << 22;
	sample.EnvelopeRate[0] = 16 << 23;
	FSynthVoice voice = VoiceOn(sample);
	voice.LeftAmplitude = 1.0f;
	voice.PanMode = SYNTHPAN_Centre;
	// The stage sets the envelope's target and speed, and ApplyGain then derives the mix level.
	// Amplitude and pan mode have to be set before that.
	Synth_NextEnvelopeStage(voice);
	Synth_ApplyGain(voice);
	// Each span is mixed at the level of its control step: the gain table
	// at volume 16, 32, ... << 23.
	const std::vector<int32_t> mix = Mixed(song, voice, 10);
	std::vector<int32_t> expected;
	// Samples 0 to 3 use step 1, 4 to 7 step 2, and 8 and 9 step 3. The gain is cut to a whole
	// level before it is multiplied by 1000, as in the mixer; multiplying first would round
	// differently.
	for (int k = 0; k < 10; ++k)
		expected.push_back(1000 * int32_t(Synth_EnvelopeGain((k / 4 + 1) * (16 << 23)) * 4096));
	EXPECT_EQ(mix, expected);
	// Ten samples are 4 + 4 + 2, so 2 of the third span are left. Three more use those up and take
	// one from a new span, leaving 3.
	EXPECT_EQ(voice.ControlCounter, 2);
	// The counter goes on across runs.
	Mixed(song, voice, 3);
	EXPECT_EQ(voice.ControlCounter, 3);

	// A control step that ends the envelope ends the run there.
	FSynthVoice ending = VoiceOn(sample);
	ending.Status = SYNTHVOICE_Off;
	ending.EnvelopeStage = 5;
	ending.EnvelopeVolume = 100;
	ending.EnvelopeTarget = 0;
	ending.EnvelopeIncrement = -200;
	ending.LeftMix = 50;
	// The control counter starts at 0, so the step comes before the first sample: volume 100 - 200
	// passes the target of 0 in the last stage. The old level of 50 must not be heard at all.
	EXPECT_EQ(Mixed(song, ending, 8), std::vector<int32_t>(8, 0));
	EXPECT_EQ(ending.Status, SYNTHVOICE_Free);
}

struct FWriterCase
{
	const char *Name;
	FSynthWriter Writer;
	int32_t Mix;
	std::vector<uint8_t> Bytes;
};

TEST(SynthWriters, ConvertAndLimit)
{
	// Full scale is 2^28: shifted down by 13 it gives 32768 for 16 bits, and by 21 it gives 128
	// for 8 bits. Exactly full is thus one past the top and must be limited, or it would wrap to
	// the most negative value.
	const int32_t full = 1 << 28;
	const std::vector<FWriterCase> cases = {
		{"16-bit top", Synth_WriteSigned16, full - 1, {0xFF, 0x7F}},
		{"16-bit over the top", Synth_WriteSigned16, INT32_MAX, {0xFF, 0x7F}},
		{"16-bit bottom", Synth_WriteSigned16, -full - 1, {0x00, 0x80}},
		{"16-bit bottom exactly", Synth_WriteSigned16, -full, {0x00, 0x80}},
		{"16-bit one step", Synth_WriteSigned16, 1 << 13, {0x01, 0x00}},
		{"16-bit swapped", Synth_WriteSigned16Swapped, 0x1234 << 13, {0x12, 0x34}},
		{"16-bit unsigned", Synth_WriteUnsigned16, 0, {0x00, 0x80}},
		{"16-bit unsigned swapped", Synth_WriteUnsigned16Swapped, -8192, {0x7F, 0xFF}},
		{"8-bit top", Synth_WriteSigned8, full - 1, {0x7F}},
		{"8-bit bottom", Synth_WriteSigned8, -full - 1, {0x80}},
		{"8-bit one step", Synth_WriteSigned8, -(1 << 21), {0xFF}},
		{"8-bit unsigned", Synth_WriteUnsigned8, 0, {0x80}},
		{"8-bit unsigned top", Synth_WriteUnsigned8, full, {0xFF}},
	};
	for (const FWriterCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// One spare byte with a known value follows the output, to catch a writer that stores more
		// than one sample.
		std::vector<uint8_t> out(c.Bytes.size() + 1, 0xAA);
		c.Writer(out.data(), &c.Mix, 1);
		EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 1), c.Bytes);
		EXPECT_EQ(out.back(), 0xAA);
	}
	EXPECT_EQ(Synth_WriterFor(SYNTH_Signed16), Synth_WriteSigned16);
	EXPECT_EQ(Synth_WriterFor(SYNTH_Signed16Swapped), Synth_WriteSigned16Swapped);
	EXPECT_EQ(Synth_WriterFor(SYNTH_Signed8), Synth_WriteSigned8);
	EXPECT_EQ(Synth_WriterFor(SYNTH_Unsigned8), Synth_WriteUnsigned8);
	EXPECT_EQ(Synth_WriterFor(0x0010), Synth_WriteUnsigned16);
}

}  // namespace

namespace
{

TEST(SynthAccumulate, TremoloFollowsItsPhaseAndSweep)
{
	FSynthSample sample = Constant(100, 1000);
	sample.TremoloDepth = 100;
	struct FCase
	{
		const char *Name;
		int32_t Sweep;
		double Depth;
	};
	// At full depth the factor is 1 - 2 × 12800 / 131072 = 0.8046875, a mix level of 3296. In the
	// second case one step brings the sweep to half the depth, giving 0.90234375 and 3696.
	for (const FCase &c : {FCase{"no sweep", 0, 100 << 7}, FCase{"half way through the sweep", 32768, 50 << 7}})
	{
		SCOPED_TRACE(c.Name);
		FSynthVoice voice = VoiceOn(sample);
		voice.PanMode = SYNTHPAN_Centre;
		voice.LeftAmplitude = 1.0f;
		// A quarter of the sine's cycle: its top.
		voice.TremoloPhaseIncrement = (1024 << 5) / 4;
		voice.TremoloSweep = c.Sweep;
		ASSERT_FALSE(Synth_ControlStep(voice));
		const double factor = 1.0 - 2.0 * c.Depth / 131072.0;
		EXPECT_FLOAT_EQ(voice.TremoloFactor, float(factor));
		// The factor is stored as a float, so the expected level goes through float as well before
		// it is cut to a whole number.
		EXPECT_EQ(voice.LeftMix, int32_t(double(float(factor)) * 4096));
	}
}

}  // namespace

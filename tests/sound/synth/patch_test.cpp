// GF1 patches as the loader reads them: which files load, how their data,
// loops, envelopes and LFOs come out for an output rate, and the retuning of
// one-shot drum samples.
#include "sound/synth/patch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sound/synth/config.h"
#include "tests/support/patchwriter.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"

namespace
{

// The output rate, and the samples per control step, on which the envelope and LFO speeds depend
// as well.
constexpr FSynthOutput TestOutput{44100, 44};

class FPatchLoad
{
public:
	// The loader's configuration is shared by the whole program, and Synth_AddPath changes it, so
	// it is handed to State before the first load.
	FPatchLoad() { State.Hold(Synth_Config()); }

	// Writes the spec to the same file name each time and loads it through its full path, so one
	// object can serve several loads in a row. The caller owns the result; null means the patch
	// was refused.
	std::unique_ptr<FSynthInstrument> Load(const FPatchSpec &spec, const FSynthPatchOptions &options = {},
		const FSynthOutput &output = TestOutput)
	{
		const std::string name = Dir.Write("test.pat", WritePatch(spec));
		return Synth_LoadPatch(output, name.c_str(), options);
	}
	// The first sample of a one-sample patch, or a failure.
	FSynthSample Sample(const FPatchSampleSpec &sample, const FSynthPatchOptions &options = {},
		const FSynthOutput &output = TestOutput)
	{
		FPatchSpec spec;
		spec.Samples = {sample};
		std::unique_ptr<FSynthInstrument> instrument = Load(spec, options, output);
		EXPECT_TRUE(instrument != nullptr && instrument->Samples.size() == 1);
		// Returns a copy, since the instrument is freed on return. After a failure the default
		// sample comes back, so the caller's checks fail instead of reading a missing entry.
		return instrument && !instrument->Samples.empty() ? instrument->Samples[0] : FSynthSample{};
	}

	// Members are destroyed in reverse order, so the directory goes first and the state last.
	FScopedState State;
	FTempDir Dir;
};

// The mask keeps values within 0 to 127, so the same list fits 8-bit and 16-bit data; entry 999
// holds 103.
std::vector<int> Ramp(int entries)
{
	std::vector<int> values;
	for (int k = 0; k < entries; ++k)
		values.push_back(k & 0x7F);
	return values;
}

struct FFileCase
{
	const char *Name;
	// Changes a default spec, which loads as it is, so a refusal can only come from the change.
	std::function<void(FPatchSpec &)> Change;
	int Samples;  // -1: the load fails
};

TEST(SynthPatch, WhichFilesLoad)
{
	const size_t headerEnd = SynthPatchHeaderSize;
	// A zero instrument or layer count passes as one, and zero samples still load, as an empty
	// instrument. Sizes stated in the file are checked against what is there, up to 0xFFFFFFFF,
	// which would be -1 as a signed number. A sample needs two whole entries: 3 bytes of 16-bit
	// data hold one and are refused, while 2 bytes of 8-bit data are enough.
	const std::vector<FFileCase> cases = {
		{"version 1.10", [](FPatchSpec &) {}, 1},
		{"version 1.00", [](FPatchSpec &p) { p.Signature = "GF1PATCH100"; }, 1},
		{"another signature", [](FPatchSpec &p) { p.Signature = "GF1PATCH120"; }, -1},
		{"no instrument count", [](FPatchSpec &p) { p.Instruments = 0; p.Layers = 0; }, 1},
		{"two instruments", [](FPatchSpec &p) { p.Instruments = 2; }, -1},
		{"two layers", [](FPatchSpec &p) { p.Layers = 2; }, -1},
		{"no samples", [](FPatchSpec &p) { p.Samples.clear(); }, 0},
		{"two samples", [](FPatchSpec &p) { p.Samples.push_back(FPatchSampleSpec{}); }, 2},
		{"cut in the header", [=](FPatchSpec &p) { p.CutTo = headerEnd - 1; }, -1},
		{"cut in a sample header", [=](FPatchSpec &p) { p.CutTo = headerEnd + 50; }, -1},
		{"cut in the data", [=](FPatchSpec &p) { p.CutTo = headerEnd + SynthSampleHeaderSize + 7; }, -1},
		{"more samples stated than there are", [](FPatchSpec &p) { p.StatedSamples = 2; }, -1},
		{"255 samples stated in a short file", [](FPatchSpec &p) { p.StatedSamples = 255; }, -1},
		{"a data length past the file", [](FPatchSpec &p) { p.Samples[0].StatedBytes = 0x7FFFFFF0; }, -1},
		{"a data length of all bits", [](FPatchSpec &p) { p.Samples[0].StatedBytes = 0xFFFFFFFF; }, -1},
		{"one 16-bit entry", [](FPatchSpec &p) { p.Samples[0].Values = {5}; }, -1},
		{"three bytes of 16-bit data are one entry", [](FPatchSpec &p) { p.Samples[0].Values = {5, 6}; p.Samples[0].StatedBytes = 3; }, -1},
		{"two 8-bit entries", [](FPatchSpec &p) { p.Samples[0].Wide = false; p.Samples[0].Values = {5, 6}; }, 1},
	};
	for (const FFileCase &c : cases)
	{
		FPatchLoad load;
		FPatchSpec spec;
		c.Change(spec);
		std::unique_ptr<FSynthInstrument> instrument = load.Load(spec);
		// A failed load counts as -1, to keep it apart from a patch that loads with no samples.
		EXPECT_EQ(instrument == nullptr ? -1 : int(instrument->Samples.size()), c.Samples) << c.Name;
	}
}

TEST(SynthPatch, NamesWithoutTheExtensionTryItNext)
{
	FPatchLoad load;
	load.Dir.Write("piano.pat", WritePatch(FPatchSpec{}));
	Synth_AddPath(load.Dir.Path());
	// The first two names are found through the added path; the third is a full path and also
	// lacks its extension.
	EXPECT_NE(Synth_LoadPatch(TestOutput, "piano", {}), nullptr);
	EXPECT_NE(Synth_LoadPatch(TestOutput, "piano.pat", {}), nullptr);
	EXPECT_NE(Synth_LoadPatch(TestOutput, load.Dir.File("piano").c_str(), {}), nullptr);
	EXPECT_EQ(Synth_LoadPatch(TestOutput, "organ", {}), nullptr);
	EXPECT_EQ(Synth_LoadPatch(TestOutput, nullptr, {}), nullptr);
	EXPECT_EQ(Synth_LoadPatch(TestOutput, "", {}), nullptr);
	// A name that already fills the limit is refused. The temporary string lives until the end of
	// the statement, so its pointer is good for the call.
	EXPECT_EQ(Synth_LoadPatch(TestOutput, std::string(SynthMaxPathName, 'p').c_str(), {}), nullptr);
	// The patch can be found, so these two fail on the output alone: neither the rate nor the
	// control ratio may be 0.
	EXPECT_EQ(Synth_LoadPatch({0, 44}, "piano", {}), nullptr);
	EXPECT_EQ(Synth_LoadPatch({44100, 0}, "piano", {}), nullptr);
}

struct FDataCase
{
	const char *Name;
	bool Wide;
	bool Unsigned;
	// Raw entries as the file stores them, before any sign or width conversion.
	std::vector<int> Values;
	std::vector<int16_t> Data;
};

TEST(SynthPatch, DataBecomesSigned16Bit)
{
	// An 8-bit entry becomes the high byte, so the largest is 127 × 256 = 32512, not 32767.
	// Unsigned data has its top bit flipped first: 0x80 becomes 0 and 0x00 becomes -32768.
	const std::vector<FDataCase> cases = {
		{"8-bit unsigned", false, true, {0x00, 0xFF, 0x80}, {-32768, 32512, 0}},
		{"8-bit signed", false, false, {0x80, 0x7F, 0x01}, {-32768, 32512, 256}},
		{"16-bit unsigned", true, true, {0x0000, 0xFFFF, 0x8000}, {-32768, 32767, 0}},
		{"16-bit signed", true, false, {-5, 300, 0x7FFF}, {-5, 300, 32767}},
	};
	for (const FDataCase &c : cases)
	{
		FPatchLoad load;
		FPatchSampleSpec spec;
		spec.Wide = c.Wide;
		spec.Unsigned = c.Unsigned;
		spec.Values = c.Values;
		const FSynthSample sample = load.Sample(spec);
		EXPECT_EQ(sample.Data, c.Data) << c.Name;
		// The length counts entries in fixed-point form, whatever the width of the data in the
		// file.
		EXPECT_EQ(sample.DataLength, int32_t(c.Data.size()) << SynthFractionBits) << c.Name;
	}
}

TEST(SynthPatch, ReversedSamplesLoopFromTheOtherEnd)
{
	for (bool wide : {false, true})
	{
		FPatchLoad load;
		FPatchSampleSpec spec;
		spec.Wide = wide;
		spec.Values = Ramp(1000);
		const uint32_t width = wide ? 2 : 1;
		// Loop points in the file are byte offsets, so 16-bit data needs them doubled to name the
		// same entries.
		spec.LoopStart = 100 * width;
		spec.LoopEnd = 400 * width;
		spec.Modes = SYNTHMODE_Reverse;
		const FSynthSample sample = load.Sample(spec);
		// In 1000 entries a loop from 100 to 400 becomes one from 1000 - 400 = 600 to 1000 - 100 =
		// 900: the ends swap roles.
		EXPECT_EQ(sample.LoopStart, 600 << SynthFractionBits) << wide;
		EXPECT_EQ(sample.LoopEnd, 900 << SynthFractionBits) << wide;
		// The data itself is turned round at load, so the reverse flag is cleared and an ordinary
		// loop remains.
		EXPECT_EQ(sample.Modes & (SYNTHMODE_Reverse | SYNTHMODE_Looping), SYNTHMODE_Looping) << wide;
		// Entry 999 holds 103; from 8-bit data it arrives as 103 × 256.
		const int16_t last = int16_t(wide ? (999 & 0x7F) : (999 & 0x7F) << 8);
		EXPECT_EQ(sample.Data.front(), last) << wide;
		EXPECT_EQ(sample.Data.back(), 0) << wide;
	}
}

struct FModeCase
{
	const char *Name;
	uint8_t Modes;
	ESynthStrip StripLoop;
	ESynthStrip StripEnvelope;
	uint8_t Level5;
	bool UnsetRates;
	uint8_t Result;
};

TEST(SynthPatch, StripDecisions)
{
	constexpr uint8_t Loop = SYNTHMODE_Looping, Env = SYNTHMODE_Envelope, Sus = SYNTHMODE_Sustain;
	constexpr uint8_t Ping = SYNTHMODE_PingPong;
	// The decisions build on one another. A sample with the looping flag gains sustain; a
	// ping-pong flag alone does not bring it, and without sustain the envelope goes as well. Rates
	// left at '?' and a last level of 100 also cost the envelope. Stripping the loop clears
	// looping, ping-pong, sustain and envelope together, whereas an explicit keep stops the
	// envelope from being dropped.
	const std::vector<FModeCase> cases = {
		{"a one-shot sample loses sustain and envelope", Sus | Env, SYNTHSTRIP_Decide, SYNTHSTRIP_Decide, 0, false, 0},
		{"a looping sample gains sustain", Loop | Env, SYNTHSTRIP_Decide, SYNTHSTRIP_Decide, 0, false,
			Loop | Sus | Env},
		{"unset envelope rates", Loop | Env, SYNTHSTRIP_Decide, SYNTHSTRIP_Decide, 0, true, Loop | Sus},
		{"a last level of 100", Loop | Env, SYNTHSTRIP_Decide, SYNTHSTRIP_Decide, 100, false, Loop | Sus},
		{"a ping-pong loop without sustain", Ping | Env, SYNTHSTRIP_Decide, SYNTHSTRIP_Decide, 0, false, Ping},
		{"strip loop", Loop | Ping | Env, SYNTHSTRIP_Strip, SYNTHSTRIP_Decide, 0, false, 0},
		{"strip envelope keeps the loop", Loop | Env, SYNTHSTRIP_Decide, SYNTHSTRIP_Strip, 0, false, Loop | Sus},
		{"keep envelope on a one-shot", Sus | Env, SYNTHSTRIP_Decide, SYNTHSTRIP_Keep, 0, false, Sus | Env},
		{"keep loop", Loop | Env, SYNTHSTRIP_Keep, SYNTHSTRIP_Keep, 0, false, Loop | Sus | Env},
	};
	for (const FModeCase &c : cases)
	{
		FPatchLoad load;
		FPatchSampleSpec spec;
		spec.Values = Ramp(20);
		// Byte offsets again: 4 and 20 are entries 2 and 10 of the 20 in 16-bit data.
		spec.LoopStart = 4;
		spec.LoopEnd = 20;
		spec.Modes = c.Modes;
		spec.Levels[5] = c.Level5;
		if (c.UnsetRates)
			for (uint8_t &rate : spec.Rates)
				rate = '?';
		FSynthPatchOptions options;
		options.StripLoop = c.StripLoop;
		options.StripEnvelope = c.StripEnvelope;
		// The 16-bit flag describes the file's data, not the decisions tested here, so it is
		// masked out.
		EXPECT_EQ(load.Sample(spec, options).Modes & ~SYNTHMODE_16Bit, c.Result) << c.Name;
	}
}

struct FRateCase
{
	uint8_t RateByte;
	FSynthOutput Output;
	int32_t Rate;
};

TEST(SynthPatch, EnvelopeRatesFollowTheOutput)
{
	// The low six bits are the value and the top two choose a coarser or finer step. For 0x3F at
	// 44100 that is 63 << 9 = 32256, times 44, times 1024 = 1453326336. For 0x41 it is 1 << 6 =
	// 64, doubled for half the output rate, times 22, times 1024 = 2883584. A value of 0 stays 0
	// for any top bits.
	const std::vector<FRateCase> cases = {
		{0x3F, {44100, 44}, 1453326336},
		{0x3F, {48000, 48}, 1456619520},
		{0x41, {22050, 22}, 2883584},
		{0xC0, {44100, 44}, 0},
		// The product passes 32 bits: the rate stops at the largest value.
		{0x3F, {1000, 100000}, INT32_MAX},
		{0x3F, {1, INT32_MAX}, INT32_MAX},
	};
	for (const FRateCase &c : cases)
	{
		FPatchLoad load;
		FPatchSampleSpec spec;
		spec.Rates[2] = c.RateByte;
		spec.Levels[2] = 200;
		const FSynthSample sample = load.Sample(spec, {}, c.Output);
		EXPECT_EQ(sample.EnvelopeRate[2], c.Rate) << int(c.RateByte) << " at " << c.Output.Rate;
		// Levels are scaled by a plain shift and do not depend on the output.
		EXPECT_EQ(sample.EnvelopeLevel[2], 200 << 22);
	}
}

TEST(SynthPatch, TremoloAndVibrato)
{
	FPatchLoad load;
	FPatchSampleSpec spec;
	// Entry 0 is the sweep and entry 2 the depth, as the last part of the test shows.
	spec.Tremolo[0] = spec.Vibrato[0] = 10;
	spec.Tremolo[1] = spec.Vibrato[1] = 20;
	spec.Tremolo[2] = spec.Vibrato[2] = 30;
	FSynthSample sample = load.Sample(spec);
	// The sweep step grows with the control ratio and shrinks with rate and sweep: 2490368 × 44 /
	// (44100 × 10) = 248, rounded down. With the later output it is 2490368 × 100000 / 1000 =
	// 249036800, whose product before the division is far beyond 32 bits.
	EXPECT_EQ(sample.TremoloSweepIncrement, 248);
	EXPECT_EQ(sample.TremoloPhaseIncrement, 17);
	EXPECT_EQ(sample.TremoloDepth, 30);
	EXPECT_EQ(sample.VibratoControlRatio, 1309);
	EXPECT_EQ(sample.VibratoSweepIncrement, 7392);
	EXPECT_EQ(sample.VibratoDepth, 30);
	// Past 32 bits in the product, exact in 64.
	spec.Tremolo[0] = 1;
	sample = load.Sample(spec, {}, {1000, 100000});
	EXPECT_EQ(sample.TremoloSweepIncrement, 249036800);
	// A zero sweep, or no depth, turns each part off.
	spec.Tremolo[0] = 0;
	spec.Vibrato[2] = 0;
	sample = load.Sample(spec);
	EXPECT_EQ(sample.TremoloSweepIncrement, 0);
	// Without a sweep the tremolo itself still runs, since its phase step is unchanged. For
	// vibrato a depth of 0 clears both the control ratio and the sweep.
	EXPECT_EQ(sample.TremoloPhaseIncrement, 17);
	EXPECT_EQ(sample.VibratoControlRatio, 0);
	EXPECT_EQ(sample.VibratoSweepIncrement, 0);
}

TEST(SynthPatch, VolumePanAndNote)
{
	FPatchLoad load;
	FPatchSampleSpec spec;
	spec.Values = {0, 16384, -8192, 0};
	spec.Balance = 3;
	FSynthSample sample = load.Sample(spec);
	// The gain brings the loudest entry, of either sign, to full scale: 32768 / 16384 = 2.
	EXPECT_FLOAT_EQ(sample.Volume, 2.0f);
	// The balance of 3 is spread over the 7-bit pan range: 3 × 8 + 4 = 28.
	EXPECT_EQ(sample.Pan, 28);
	EXPECT_EQ(sample.NoteToUse, 0);
	EXPECT_EQ(sample.LowVelocity, 0);
	EXPECT_EQ(sample.HighVelocity, 127);
	EXPECT_EQ(sample.RootFrequency, 261626);
	FSynthPatchOptions options;
	options.Amp = 150;
	options.Pan = 200;
	sample = load.Sample(spec, options);
	// The amp option is a percentage that replaces the gain found from the data: 1.5, not 1.5 × 2.
	EXPECT_FLOAT_EQ(sample.Volume, 1.5f);
	EXPECT_EQ(sample.Pan, 200 & 0x7F);
	// Silence keeps a gain of one instead of dividing by zero.
	spec.Values = {0, 0, 0};
	EXPECT_FLOAT_EQ(load.Sample(spec).Volume, 1.0f);
}

struct FLoopCase
{
	const char *Name;
	uint32_t Start, End;
	uint8_t Fractions;
	int32_t LoopStart, LoopEnd;
};

TEST(SynthPatch, LoopPointsStayInsideTheData)
{
	constexpr int32_t One = SynthFractionOne;
	// The fraction byte holds sixteenths of an entry, the start in its low half and the end in its
	// high half: 0x84 adds 4 and 8 sixteenths of 256 each. A point past the data is pulled back to
	// its end, fraction included, and a start past the end is lowered to it. The last two cases
	// leave an empty loop, which the fetch plays as a one-shot.
	const std::vector<FLoopCase> cases = {
		{"inside, with sixteenths", 10, 50, 0x84, 10 * One + 4 * 256, 50 * One + 8 * 256},
		{"an end past the data", 10, 5000, 0, 10 * One, 100 * One},
		{"a fraction past the last entry", 10, 100, 0xF0, 10 * One, 100 * One},
		{"both past the data", 0xFFFFFFF0, 0xFFFFFFFF, 0, 100 * One, 100 * One},
		{"start after end", 60, 40, 0, 40 * One, 40 * One},
	};
	for (const FLoopCase &c : cases)
	{
		FPatchLoad load;
		FPatchSampleSpec spec;
		// One byte per entry, so the offsets above are entry numbers as they stand.
		spec.Wide = false;
		spec.Values = Ramp(100);
		spec.LoopStart = c.Start;
		spec.LoopEnd = c.End;
		spec.Fractions = c.Fractions;
		spec.Modes = SYNTHMODE_Looping;
		const FSynthSample sample = load.Sample(spec);
		EXPECT_EQ(sample.LoopStart, c.LoopStart) << c.Name;
		EXPECT_EQ(sample.LoopEnd, c.LoopEnd) << c.Name;
		EXPECT_EQ(sample.DataLength, 100 * One) << c.Name;
	}
}

TEST(SynthPatch, StripTailEndsTheDataAtTheLoop)
{
	FPatchLoad load;
	FPatchSampleSpec spec;
	spec.Values = Ramp(100);
	spec.LoopStart = 20;
	spec.LoopEnd = 80;
	spec.Modes = SYNTHMODE_Looping;
	FSynthPatchOptions options;
	options.StripTail = SYNTHSTRIP_Strip;
	// A loop end of 80 bytes is entry 40 of the 16-bit data, so the 60 entries after it are cut
	// off.
	EXPECT_EQ(load.Sample(spec, options).DataLength, 40 << SynthFractionBits);
}

TEST(SynthRetune, NoteFrequencies)
{
	// Frequencies are in thousandths of a hertz, rounded to the nearest: note 69 is 440 Hz, and
	// note 60 is 261.6256 Hz, so 261626.
	EXPECT_EQ(Synth_NoteFrequency(0), 8176);
	EXPECT_EQ(Synth_NoteFrequency(60), 261626);
	EXPECT_EQ(Synth_NoteFrequency(69), 440000);
	EXPECT_EQ(Synth_NoteFrequency(127), 12543854);
}

// A drum at its own note, recorded at the output rate, needs no change: each
// output sample is the next data entry.
TEST(SynthRetune, ADrumAtItsOwnNoteStepsOneEntryPerSample)
{
	FPatchLoad load;
	FPatchSampleSpec spec;
	spec.Values = {100, -200, 300, -400, 500, -600, 700, -800};
	FSynthPatchOptions options;
	options.Note = 60;
	const FSynthSample sample = load.Sample(spec, options);
	// A rate of 0 tells the mixer to read the data directly, without interpolating.
	EXPECT_EQ(sample.SampleRate, 0);
	EXPECT_EQ(sample.DataLength, 8 << SynthFractionBits);
	EXPECT_EQ(sample.Data, std::vector<int16_t>({100, -200, 300, -400, 500, -600, 700, -800}));
	// A looping sample keeps its own rate.
	spec.Modes = SYNTHMODE_Looping;
	spec.LoopEnd = 16;
	// Retuned data is played straight through and cannot wrap, so a looping sample must stay as it
	// was.
	EXPECT_EQ(load.Sample(spec, options).SampleRate, 44100);
}

TEST(SynthRetune, LengthAndLoopScale)
{
	FSynthSample sample;
	sample.Data = {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};
	sample.DataLength = 10 << SynthFractionBits;
	sample.LoopStart = 2 << SynthFractionBits;
	sample.LoopEnd = 6 << SynthFractionBits;
	sample.SampleRate = 22050;
	sample.RootFrequency = Synth_NoteFrequency(60);
	// The note equals the root, so the ratio of the two rates alone sets the new length.
	sample.NoteToUse = 60;
	FSynthSample twice = sample;
	Synth_RetuneSample(TestOutput, twice);
	// 44100 / 22050 doubles the 10 entries, and the loop points move by the same factor.
	EXPECT_EQ(twice.DataLength, 20 << SynthFractionBits);
	EXPECT_EQ(twice.LoopStart, 4 << SynthFractionBits);
	EXPECT_EQ(twice.LoopEnd, 12 << SynthFractionBits);
	ASSERT_EQ(twice.Data.size(), 20u);
	EXPECT_EQ(twice.SampleRate, 0);
	// A line through 0 before the first entry stays a line (9 entries over
	// 19 steps), but for the last cubic point, which reads the last entry
	// again in place of one past the end.
	for (size_t k = 0; k + 1 < twice.Data.size(); ++k)
		if (k != twice.Data.size() - 3)
		{
			// The first and last outputs sit on the first and last entries, so each step is 9/19
			// of an entry.
			EXPECT_NEAR(twice.Data[k], 1000.0 + 9000.0 * double(k) / 19.0, 2.0) << k;
		}
	// The straight line would give about 9053 here; the repeated last entry bends the curve up to
	// 9060.
	EXPECT_EQ(twice.Data[17], 9060);
	EXPECT_EQ(twice.Data.back(), 10000);
	// Recorded at twice the output rate it halves.
	FSynthSample half = sample;
	// The root and note still agree, so 44100 / 88200 leaves 5 of the 10 entries.
	half.SampleRate = 88200;
	Synth_RetuneSample(TestOutput, half);
	EXPECT_EQ(half.DataLength, 5 << SynthFractionBits);
	EXPECT_EQ(half.LoopEnd, 3 << SynthFractionBits);
	EXPECT_EQ(half.Data.size(), 5u);
	EXPECT_EQ(half.Data.back(), 10000);
}

TEST(SynthRetune, TooShortResultsKeepTheSample)
{
	FSynthSample sample;
	sample.Data = {10, 20, 30, 40};
	sample.DataLength = 4 << SynthFractionBits;
	sample.SampleRate = 44100;
	sample.RootFrequency = Synth_NoteFrequency(60);
	// An octave above the root plays twice as fast, so 4 entries would shrink to 2, too few for a
	// retuned sample. The original data, rate and length must then survive untouched, so that the
	// mixer can still interpolate it.
	sample.NoteToUse = 72;
	const FSynthSample before = sample;
	Synth_RetuneSample(TestOutput, sample);
	EXPECT_EQ(sample.Data, before.Data);
	EXPECT_EQ(sample.SampleRate, 44100);
	EXPECT_EQ(sample.DataLength, before.DataLength);
	// Two entries at their own note: one entry short of a retuned sample.
	FPatchLoad load;
	FPatchSampleSpec spec;
	spec.Values = {10, 20};
	FSynthPatchOptions options;
	options.Note = 60;
	// The rate is still 44100 rather than 0, so the sample was loaded but not retuned.
	EXPECT_EQ(load.Sample(spec, options).SampleRate, 44100);
	// Three entries are enough.
	spec.Values = {10, 20, 30};
	const FSynthSample three = load.Sample(spec, options);
	EXPECT_EQ(three.SampleRate, 0);
	EXPECT_EQ(three.Data, std::vector<int16_t>({10, 20, 30}));
	// A rate of 0, or a length too long for the positions, is left alone.
	sample.SampleRate = 0;
	Synth_RetuneSample(TestOutput, sample);
	EXPECT_EQ(sample.Data, before.Data);
	sample.SampleRate = 1;
	// Rate 1 and note 0, five octaves below the root, stretch the data by 44100 × 32. Four entries
	// would become about 5.6 million, and in fixed-point form that length no longer fits 32 bits.
	sample.NoteToUse = 0;
	Synth_RetuneSample(TestOutput, sample);
	EXPECT_EQ(sample.Data, before.Data);
}

}  // namespace

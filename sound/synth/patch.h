// GF1 patch files become instruments: the file's samples converted to signed
// 16-bit data, its envelope and LFO bytes to fixed-point rates for the song's
// output and control rates, and its loop points to positions with 12
// fraction bits. All of it happens at load time so that playing needs only
// integer steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Sample positions carry this many fraction bits.
constexpr int SynthFractionBits = 12;
constexpr int32_t SynthFractionOne = 1 << SynthFractionBits;
constexpr int SynthEnvelopeStages = 6;
// Positions are 32-bit fixed point, so longer samples are refused.
constexpr int32_t SynthMaxSampleEntries = INT32_MAX >> SynthFractionBits;
constexpr size_t SynthPatchHeaderSize = 239;
constexpr size_t SynthSampleHeaderSize = 96;
constexpr int SynthNoteCount = 128;

enum ESynthSampleMode : uint8_t
{
	SYNTHMODE_16Bit = 1,
	SYNTHMODE_Unsigned = 2,
	SYNTHMODE_Looping = 4,
	SYNTHMODE_PingPong = 8,
	SYNTHMODE_Reverse = 16,
	// Holds at the sustain stage while the key is down.
	SYNTHMODE_Sustain = 32,
	SYNTHMODE_Envelope = 64,
};

// What a loader does with a sample's loop, envelope or tail.
enum ESynthStrip : int32_t
{
	SYNTHSTRIP_Decide = -1,
	SYNTHSTRIP_Keep = 0,
	SYNTHSTRIP_Strip = 1,
};

// The song's output that the rates are converted for.
struct FSynthOutput
{
	int32_t Rate = 44100;
	// Output samples per control step.
	int32_t ControlRatio = 44;
};

struct FSynthPatchOptions
{
	// -1 for each: the file's own pan, the loudest peak at full scale, no
	// note of its own.
	int32_t Pan = -1;
	int32_t Amp = -1;
	int32_t Note = -1;
	ESynthStrip StripLoop = SYNTHSTRIP_Decide;
	ESynthStrip StripEnvelope = SYNTHSTRIP_Decide;
	ESynthStrip StripTail = SYNTHSTRIP_Decide;
};

// Positions (loop start and end, data length) in entries << 12.
struct FSynthSample
{
	int32_t LoopStart = 0;
	int32_t LoopEnd = 0;
	int32_t DataLength = 0;
	// 0 once retuned: one data step per output sample.
	int32_t SampleRate = 0;
	uint8_t LowVelocity = 0;
	uint8_t HighVelocity = 127;
	// Thousandths of a hertz.
	int32_t LowFrequency = 0;
	int32_t HighFrequency = 0;
	int32_t RootFrequency = 0;
	int32_t EnvelopeRate[SynthEnvelopeStages] = {};
	// Byte levels << 22.
	int32_t EnvelopeLevel[SynthEnvelopeStages] = {};
	float Volume = 1.0f;
	std::vector<int16_t> Data;
	int32_t TremoloSweepIncrement = 0;
	int32_t TremoloPhaseIncrement = 0;
	int32_t VibratoSweepIncrement = 0;
	int32_t VibratoControlRatio = 0;
	uint8_t TremoloDepth = 0;
	uint8_t VibratoDepth = 0;
	uint8_t Modes = 0;
	uint8_t Pan = 64;
	// 0: none.
	uint8_t NoteToUse = 0;
};

struct FSynthInstrument
{
	std::vector<FSynthSample> Samples;
};

// Thousandths of a hertz, note 69 at 440 Hz.
int32_t Synth_NoteFrequency(int note);

// The patch named (tried again with ".pat" appended), or null: a file that is
// not a single-instrument, single-layer patch, or that is cut short or claims
// more bytes than it holds, loads nothing.
std::unique_ptr<FSynthInstrument> Synth_LoadPatch(
	const FSynthOutput &output, const char *name, const FSynthPatchOptions &options);
// Resamples the sample once so that, played one data step per output sample,
// it sounds at its note to use. A result under 3 entries, or one too long for
// the positions, leaves the sample as it was.
void Synth_RetuneSample(const FSynthOutput &output, FSynthSample &sample);

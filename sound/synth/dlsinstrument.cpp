// Converting a DLS instrument: the matching instrument found by drum bit,
// bank and program, then one synthesizer sample per region that links to a
// usable wave. The envelope is computed once here for the song's output and
// control rates, as the patch loader does for its files.
#include "sound/synth/dlsinstrument.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/m_bytereader.h"

namespace
{

// Levels run from 0 to 255 and are kept shifted by 22 bits, the low bits holding the fraction. The
// largest, 255 << 22 = 1069547520, still fits a signed 32-bit number; 512 << 22 would not.
constexpr int32_t EnvelopeLevelShift = 22;
constexpr int32_t FullLevel = 255;
constexpr int32_t HoldLevel = 250;
constexpr int32_t SustainScale = 250;
constexpr int32_t ReleaseExtra = 5;
// Without any connection the envelope sustains at the hold level.
constexpr int32_t DefaultSustain = 255;
constexpr int32_t DefaultDecayNumerator = 5;
constexpr int32_t DefaultPan = 63;
constexpr int32_t MaxPan = 127;
// Connection scales carry 16 fraction bits; levels and pan are in tenths of
// a percent.
constexpr double ScaleOne = 65536.0;
constexpr double TimeCentsPerOctave = 1200.0;
constexpr double PerMille = 0.001;
// An absolute time of this value means no time at all.
constexpr int64_t NoTime = INT32_MIN;
constexpr int UnityNoteWithoutHeader = 60;
constexpr uint16_t Bits8 = 8;
constexpr uint16_t Bits16 = 16;
constexpr int UnsignedBias = 128;

// Converting an out-of-range double to an integer is undefined, so the value is bounded first. The
// negated test also catches NaN, which fails every comparison and gives INT32_MIN.
int32_t Limited(double value)
{
	if (!(value > INT32_MIN))
		return INT32_MIN;
	return value >= double(INT32_MAX) ? INT32_MAX : int32_t(value);
}

bool IsDrum(const FDlsInstrumentHeader &header)
{
	return (header.Bank & DlsDrumBank) != 0;
}

int BankNumber(const FDlsInstrumentHeader &header)
{
	return int((header.Bank >> DlsBankShift) & DlsBankMask);
}

// Looks for an exact bank first and, only when bank 0 was asked for, takes the same program from
// whatever bank has it. The drum bit must match in both passes, and the first match in file order
// wins.
const FDlsInstrument *FindInstrument(const FDlsCollection &collection, bool drum, int bank, int program)
{
	const auto matches = [&](const FDlsInstrument &instrument, bool anyBank) {
		const std::optional<FDlsInstrumentHeader> &header = instrument.Header;
		// Program is widened so that a negative request matches nothing; compared as unsigned, -1
		// would equal 4294967295.
		return header && IsDrum(*header) == drum && (anyBank || BankNumber(*header) == bank) &&
		       int64_t(header->Program) == program;
	};
	for (const FDlsInstrument &instrument : collection.Instruments)
		if (matches(instrument, false))
			return &instrument;
	if (bank != 0)
		return nullptr;
	for (const FDlsInstrument &instrument : collection.Instruments)
		if (matches(instrument, true))
			return &instrument;
	return nullptr;
}

// Sums of the plain connections (no source, no transform) by destination.
struct FEnvelopeSums
{
	// The sums are 64 bits wide because several 32-bit scales for one destination can exceed 32
	// bits.
	int64_t Attack = 0;
	int64_t Hold = 0;
	int64_t Decay = 0;
	int64_t Release = 0;
	int64_t Sustain = 0;
	int64_t Pan = 0;
};

FEnvelopeSums SumConnections(const std::vector<FDlsConnection> &connections)
{
	FEnvelopeSums sums;
	for (const FDlsConnection &connection : connections)
	{
		if (connection.Source != 0 || connection.Transform != 0)
			continue;
		switch (connection.Destination)
		{
		case DLSDST_AttackTime: sums.Attack += connection.Scale; break;
		case DLSDST_HoldTime: sums.Hold += connection.Scale; break;
		case DLSDST_DecayTime: sums.Decay += connection.Scale; break;
		case DLSDST_ReleaseTime: sums.Release += connection.Scale; break;
		case DLSDST_SustainLevel: sums.Sustain += connection.Scale; break;
		case DLSDST_Pan: sums.Pan += connection.Scale; break;
		default: break;
		}
	}
	return sums;
}

// The connections of the instrument's articulation, else of the region's.
const std::vector<FDlsConnection> *ChooseConnections(const FDlsInstrument &instrument, const FDlsRegion &region)
{
	// An articulation without connections counts as absent, so the region's is tried next. Null
	// makes SetEnvelope use its defaults.
	if (instrument.Articulation && !instrument.Articulation->Connections.empty())
		return &instrument.Articulation->Connections;
	if (region.Articulation && !region.Articulation->Connections.empty())
		return &region.Articulation->Connections;
	return nullptr;
}

// Gives the level change per control step that covers numerator levels in ms milliseconds. At a
// rate of 44100 and a control ratio of 441 there are 100 steps a second, so 255 levels in 1000 ms
// give 1069547520 / 100, cut to 10695475. Times below DlsMinEnvelopeMs are raised to it, and
// Limited holds the result within 32 bits.
int32_t EnvelopeRate(const FSynthOutput &output, int32_t numerator, double ms)
{
	const double shifted = double(int64_t(numerator) << EnvelopeLevelShift);
	return Limited(shifted / output.Rate * output.ControlRatio * 1000.0 / std::max(ms, DlsMinEnvelopeMs));
}

void SetEnvelope(const FSynthOutput &output, const std::vector<FDlsConnection> *connections, FSynthSample &sample)
{
	// Without connections the times stay 0 and EnvelopeRate uses its shortest time. The default
	// sustain of 255 then only feeds the release rate, while the level held is the separate 250
	// below.
	double attack = 0, hold = 0, decay = 0, release = 0;
	int32_t sustain = DefaultSustain;
	int32_t decayNumerator = DefaultDecayNumerator;
	int32_t sustainLevel = HoldLevel << EnvelopeLevelShift;
	int32_t pan = DefaultPan;
	if (connections != nullptr)
	{
		const FEnvelopeSums sums = SumConnections(*connections);
		attack = Dls_EnvelopeMs(sums.Attack);
		hold = Dls_EnvelopeMs(sums.Hold);
		decay = Dls_EnvelopeMs(sums.Decay);
		release = Dls_EnvelopeMs(sums.Release);
		const double level = std::trunc((1.0 - (double(sums.Sustain) / ScaleOne) * PerMille) * SustainScale);
		// A level outside the byte range would overflow the shifted level.
		sustain = int32_t(std::clamp(level, 0.0, double(FullLevel)));
		// Decay covers the distance from full level to sustain: a sustain of 250 gives 5. At 255
		// the distance is 0, which would make a rate of 0, so the full level is used instead.
		decayNumerator = FullLevel - sustain != 0 ? FullLevel - sustain : FullLevel;
		sustainLevel = sustain << EnvelopeLevelShift;
		// Pan is an offset from the centre: a sum of 0 gives 0.5 * 127 = 63.5, cut to 63, the same
		// as DefaultPan. Tenths of a percent from -500 to 500 span 0 to 127, and the clamp holds
		// anything beyond.
		const double panned = std::trunc(((double(sums.Pan) / ScaleOne) * PerMille + 0.5) * MaxPan);
		pan = int32_t(std::clamp(panned, 0.0, double(MaxPan)));
	}
	sample.EnvelopeLevel[0] = FullLevel << EnvelopeLevelShift;
	sample.EnvelopeRate[0] = EnvelopeRate(output, FullLevel, attack);
	sample.EnvelopeLevel[1] = HoldLevel << EnvelopeLevelShift;
	sample.EnvelopeRate[1] = EnvelopeRate(output, DefaultDecayNumerator, hold);
	sample.EnvelopeLevel[2] = sustainLevel;
	sample.EnvelopeRate[2] = EnvelopeRate(output, decayNumerator, decay);
	sample.EnvelopeLevel[3] = 0;
	sample.EnvelopeRate[3] = EnvelopeRate(output, sustain + ReleaseExtra, release);
	// The remaining stages aim at level 0 with a rate of one whole level per step; none is left
	// with a rate of 0.
	for (int stage = 4; stage < SynthEnvelopeStages; stage++)
	{
		sample.EnvelopeLevel[stage] = 0;
		sample.EnvelopeRate[stage] = 1 << EnvelopeLevelShift;
	}
	sample.Modes |= SYNTHMODE_Envelope;
	sample.Pan = uint8_t(pan);
}

// The wave's data as signed 16-bit entries; false for a wave that is not
// 8- or 16-bit PCM, is empty, is too long for sample positions, or has a rate
// of 0 (which would never step through its data).
bool CopyWaveData(const FDlsWave &wave, std::vector<int16_t> &data)
{
	if (!wave.Format || wave.Data == nullptr || wave.Format->FormatTag != DlsFormatPcm)
		return false;
	if (wave.Format->SamplesPerSec == 0)
		return false;
	const uint16_t bits = wave.Format->BitsPerSample;
	if (bits != Bits8 && bits != Bits16)
		return false;
	// An odd last byte of 16-bit data is dropped by the division, and a single byte counts as
	// empty.
	const size_t entries = bits == Bits16 ? wave.DataLength / 2 : wave.DataLength;
	if (entries == 0 || entries > size_t(SynthMaxSampleEntries))
		return false;
	data.resize(entries);
	for (size_t i = 0; i < entries; i++)
	{
		if (bits == Bits16)
			data[i] = int16_t(FBoundedReader::LoadLE16(wave.Data + 2 * i));
		else
			data[i] = int16_t((int(wave.Data[i]) - UnsignedBias) * 256);
	}
	return true;
}

const FDlsWave *LinkedWave(const FDlsCollection &collection, const FDlsRegion &region)
{
	// The file's pool index is first held against the real wave count here. Null makes BuildSample
	// leave the region out.
	if (!region.Link || region.Link->PoolIndex >= collection.Waves.size())
		return nullptr;
	return &collection.Waves[region.Link->PoolIndex];
}

// The region's own sample header, else its wave's.
const FDlsSampleHeader *SampleHeader(const FDlsRegion &region, const FDlsWave &wave)
{
	if (region.Sample)
		return &*region.Sample;
	return wave.Sample ? &*wave.Sample : nullptr;
}

void SetLoop(const FDlsSampleHeader *header, FSynthSample &sample)
{
	if (header == nullptr || header->Loops.empty())
		return;
	const FDlsLoop &loop = header->Loops.front();
	const uint64_t entries = sample.Data.size();
	const uint64_t start = std::min<uint64_t>(loop.Start, entries);
	// The sum is taken in 64 bits, so two large file values cannot wrap. With 1000 entries, a loop
	// at 900 of length 200 becomes 900 to 1000.
	const uint64_t end = std::min<uint64_t>(start + loop.Length, entries);
	sample.LoopStart = int32_t(start);
	sample.LoopEnd = int32_t(end);
	// The Sustain flag set here is what makes BuildSample compute an envelope, so a sample without
	// a loop gets none.
	sample.Modes |= SYNTHMODE_Looping | SYNTHMODE_Sustain;
}

// Works in whole entries until the end and only then shifts positions to fixed point. False means
// the region has no usable wave, and the sample must then be discarded.
bool BuildSample(const FDlsCollection &collection, const FSynthOutput &output, const FDlsInstrument &instrument,
	const FDlsRegion &region, FSynthSample &sample)
{
	const FDlsWave *wave = LinkedWave(collection, region);
	if (wave == nullptr || !CopyWaveData(*wave, sample.Data))
		return false;
	// A region without a header answers to every note and to velocities 0 to 127.
	const FDlsRegionHeader range = region.Header.value_or(FDlsRegionHeader{0, SynthNoteCount - 1, 0, 127, 0, 0});
	const FDlsSampleHeader *header = SampleHeader(region, *wave);
	sample.LowFrequency = Synth_NoteFrequency(range.KeyLow);
	sample.HighFrequency = Synth_NoteFrequency(range.KeyHigh);
	sample.RootFrequency = Synth_NoteFrequency(header ? header->UnityNote : UnityNoteWithoutHeader);
	sample.LowVelocity = uint8_t(std::min<uint16_t>(range.VelocityLow, 127));
	sample.HighVelocity = uint8_t(std::min<uint16_t>(range.VelocityHigh, 127));
	// A rate above INT32_MAX would turn negative in the signed field, so it is capped.
	sample.SampleRate = int32_t(std::min<uint32_t>(wave->Format->SamplesPerSec, INT32_MAX));
	// Must come before SetLoop and SetEnvelope, which add their flags to this value; a later
	// assignment would wipe them out.
	sample.Modes = SYNTHMODE_16Bit;
	sample.Volume = 1.0f;
	sample.DataLength = int32_t(sample.Data.size());
	SetLoop(header, sample);
	if ((sample.Modes & SYNTHMODE_Sustain) != 0)
		SetEnvelope(output, ChooseConnections(instrument, region), sample);
	// SetLoop bounded both loop points by the entry count, and CopyWaveData bounded that count by
	// SynthMaxSampleEntries, so all three shifts work on values within that limit.
	sample.LoopStart <<= SynthFractionBits;
	sample.LoopEnd <<= SynthFractionBits;
	sample.DataLength <<= SynthFractionBits;
	return true;
}

}  // namespace

// Turns time cents with 16 fraction bits into milliseconds, where 0 cents would be one second and
// each 1200 double it: a sum of 1200 * 65536 gives 2000 ms, the negative of it 500 ms. A sum of
// exactly 0, as when no connection names the time, returns 0 ms instead.
double Dls_EnvelopeMs(int64_t timeSum)
{
	if (timeSum == 0 || timeSum == NoTime)
		return 0.0;
	const double octaves = (double(timeSum) / ScaleOne) / TimeCentsPerOctave;
	// Bounded before the power so that a huge sum is no infinity.
	const double limit = std::log2(DlsMaxEnvelopeMs / 1000.0);
	return std::clamp(1000.0 * std::exp2(std::min(octaves, limit)), 0.0, DlsMaxEnvelopeMs);
}

std::unique_ptr<FSynthInstrument> Dls_BuildInstrument(
	const FDlsCollection *collection, const FSynthOutput &output, bool drum, int bank, int program)
{
	// Both output values must be positive, since EnvelopeRate divides by one and multiplies by the
	// other.
	if (collection == nullptr || output.Rate <= 0 || output.ControlRatio <= 0)
		return nullptr;
	const FDlsInstrument *instrument = FindInstrument(*collection, drum, bank, program);
	if (instrument == nullptr)
		return nullptr;
	auto built = std::make_unique<FSynthInstrument>();
	// An unusable region is skipped and does not fail the instrument, so the result can hold fewer
	// samples than regions, or none. Null is kept for bad arguments and for an instrument that was
	// not found. Sample data is copied, so the result does not depend on the collection
	// afterwards.
	for (const FDlsRegion &region : instrument->Regions)
	{
		FSynthSample sample;
		if (BuildSample(*collection, output, *instrument, region, sample))
			built->Samples.push_back(std::move(sample));
	}
	return built;
}

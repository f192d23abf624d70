/*
 * Reads a patch in one forward pass and turns each sample into data and fixed-point steps ready
 * for playing. Synth_LoadPatch opens the file and checks its header, then has ReadSample take each
 * sample header and the data behind it, in file order. The raw fields stay in an FRawSample while
 * the helpers convert them, and their order matters: modes are decided before the data is
 * reversed, loop points are set before retuning scales them, and the tail is cut last. One failed
 * sample drops the whole instrument.
 */
#include "sound/synth/patch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/m_bytereader.h"
#include "sound/synth/config.h"

namespace
{

// The signatures hold a zero byte after their eleventh character, so they are compared as 22 raw
// bytes; a string compare would stop at the zero.
constexpr size_t SignatureSize = 22;
constexpr char Signature110[SignatureSize + 1] = "GF1PATCH110\0ID#000002";
constexpr char Signature100[SignatureSize + 1] = "GF1PATCH100\0ID#000002";
constexpr size_t InstrumentCountAt = 82;
constexpr size_t LayerCountAt = 151;
constexpr size_t SampleCountAt = 198;
constexpr const char *PatchExtension = ".pat";
// The patch rates are stated for this output rate.
constexpr int64_t PatchBaseRate = 44100;
// The LFO rate bytes count in these steps.
constexpr int64_t SweepTuning = 38;
constexpr int64_t VibratoRateTuning = 38;
constexpr int32_t EnvelopeLevelShift = 22;
constexpr int EnvelopeRateShift = 10;
constexpr uint8_t SustainLevelLimit = 100;
constexpr int32_t FullScale = 32768;

// Pins a 64-bit result to the int32_t range, so that an extreme header value saturates instead of
// wrapping to the other sign.
int32_t Limited(int64_t value)
{
	return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The open patch and the bytes it has left, so that no length from the file
// is trusted past them.
class FPatchFile
{
public:
	// Takes over the open file, which the destructor closes. When the size can't be found Left
	// stays 0, and every read of a byte or more then fails.
	explicit FPatchFile(FILE *file) : File(file)
	{
		if (fseek(file, 0, SEEK_END) == 0)
		{
			const long size = ftell(file);
			Left = size > 0 ? size_t(size) : 0;
		}
		rewind(file);
	}
	~FPatchFile() { fclose(File); }
	FPatchFile(const FPatchFile &) = delete;
	FPatchFile &operator=(const FPatchFile &) = delete;

	size_t Remaining() const { return Left; }
	bool Read(void *destination, size_t bytes)
	{
		// The length is checked before reading, and Left only goes down after a full read, so
		// Remaining() matches the file position as long as reads succeed.
		if (bytes > Left || fread(destination, 1, bytes, File) != bytes)
			return false;
		Left -= bytes;
		return true;
	}

private:
	FILE *File;
	size_t Left = 0;
};

FILE *OpenPatch(const char *name)
{
	if (FILE *file = Synth_OpenFile(name))
		return file;
	const std::string withExtension = std::string(name) + PatchExtension;
	if (withExtension.size() > SynthMaxPathName)
		return nullptr;
	return Synth_OpenFile(withExtension.c_str());
}

bool ReadHeader(FPatchFile &file, uint8_t &samples)
{
	uint8_t header[SynthPatchHeaderSize];
	if (!file.Read(header, sizeof(header)))
		return false;
	if (memcmp(header, Signature110, SignatureSize) != 0 && memcmp(header, Signature100, SignatureSize) != 0)
		return false;
	// A count of 0 passes as well as 1; only larger counts are refused.
	if (header[InstrumentCountAt] > 1 || header[LayerCountAt] > 1)
		return false;
	samples = header[SampleCountAt];
	return true;
}

// The header fields as the file gives them.
struct FRawSample
{
	uint8_t Fractions = 0;
	uint32_t DataBytes = 0;
	uint32_t LoopStart = 0;
	uint32_t LoopEnd = 0;
	uint16_t Rate = 0;
	uint32_t LowFrequency = 0;
	uint32_t HighFrequency = 0;
	uint32_t RootFrequency = 0;
	uint8_t Balance = 0;
	uint8_t Rates[SynthEnvelopeStages] = {};
	uint8_t Levels[SynthEnvelopeStages] = {};
	uint8_t TremoloSweep = 0, TremoloRate = 0, TremoloDepth = 0;
	uint8_t VibratoSweep = 0, VibratoRate = 0, VibratoDepth = 0;
	uint8_t Modes = 0;
};

// The fields are read in file order and the skips keep the reader aligned with them. Up to Modes
// they take 56 of the 96 bytes, so all reads lie inside the block and the last result speaks for
// the rest.
bool ReadSampleHeader(FPatchFile &file, FRawSample &raw)
{
	uint8_t bytes[SynthSampleHeaderSize];
	if (!file.Read(bytes, sizeof(bytes)))
		return false;
	FBoundedReader reader(bytes, sizeof(bytes));
	reader.Skip(7);
	reader.ReadU8(raw.Fractions);
	reader.ReadU32(raw.DataBytes);
	reader.ReadU32(raw.LoopStart);
	reader.ReadU32(raw.LoopEnd);
	reader.ReadU16(raw.Rate);
	reader.ReadU32(raw.LowFrequency);
	reader.ReadU32(raw.HighFrequency);
	reader.ReadU32(raw.RootFrequency);
	reader.Skip(2);
	reader.ReadU8(raw.Balance);
	reader.ReadBytes(raw.Rates, sizeof(raw.Rates));
	reader.ReadBytes(raw.Levels, sizeof(raw.Levels));
	reader.ReadU8(raw.TremoloSweep);
	reader.ReadU8(raw.TremoloRate);
	reader.ReadU8(raw.TremoloDepth);
	reader.ReadU8(raw.VibratoSweep);
	reader.ReadU8(raw.VibratoRate);
	reader.ReadU8(raw.VibratoDepth);
	return reader.ReadU8(raw.Modes);
}

void SetTremolo(const FSynthOutput &output, const FRawSample &raw, FSynthSample &sample)
{
	// With either byte at 0 the increments stay 0, which the voice code takes as no tremolo.
	if (raw.TremoloRate == 0 || raw.TremoloDepth == 0)
		return;
	const int64_t ratio = output.ControlRatio;
	const int64_t rate = output.Rate;
	if (raw.TremoloSweep != 0)
		sample.TremoloSweepIncrement = Limited((ratio * (SweepTuning << 16)) / (raw.TremoloSweep * rate));
	// Phase units per control step, 32768 to a sine period, so a rate byte of 38 is one cycle per
	// second. At 44100 Hz and a control ratio of 44, a byte of 76 gives 44 * 76 * 32768 / (44100 *
	// 38) = 65 per step, about two cycles a second.
	sample.TremoloPhaseIncrement = Limited((ratio * raw.TremoloRate * 32768) / (rate * SweepTuning));
	sample.TremoloDepth = raw.TremoloDepth;
}

void SetVibrato(const FSynthOutput &output, const FRawSample &raw, FSynthSample &sample)
{
	if (raw.VibratoRate == 0 || raw.VibratoDepth == 0)
		return;
	const int64_t rate = output.Rate;
	// Output samples per vibrato phase, with 64 phases to a cycle. At 44100 Hz a rate byte of 38
	// gives 44100 / 64 = 689 samples, so a cycle lasts about one second.
	sample.VibratoControlRatio = Limited((rate * VibratoRateTuning) / (int64_t(raw.VibratoRate) * 64));
	if (raw.VibratoSweep != 0)
	{
		const float scaled = float(int64_t(sample.VibratoControlRatio) * (SweepTuning << 16));
		sample.VibratoSweepIncrement = Limited(int64_t(double(scaled) / (double(raw.VibratoSweep) * double(rate))));
	}
	sample.VibratoDepth = raw.VibratoDepth;
}

// Sustain only makes sense with a loop to hold in, and a one-shot sample's
// envelope would cut it short.
uint8_t DecideModes(const FRawSample &raw, const FSynthPatchOptions &options)
{
	// Works on a copy of the file's mode bits. The 16-bit and unsigned bits pass through
	// untouched, and ReadData takes them from the raw header anyway.
	uint8_t modes = raw.Modes;
	if (modes & SYNTHMODE_Looping)
		modes |= SYNTHMODE_Sustain;
	if (options.StripLoop == SYNTHSTRIP_Strip)
		modes &= ~(SYNTHMODE_Looping | SYNTHMODE_PingPong | SYNTHMODE_Reverse | SYNTHMODE_Sustain);
	if (options.StripEnvelope == SYNTHSTRIP_Strip)
		modes &= ~SYNTHMODE_Envelope;
	// An explicit keep or strip ends here; the guesses below are only for SYNTHSTRIP_Decide.
	if (options.StripEnvelope != SYNTHSTRIP_Decide)
		return modes;
	if (!(modes & (SYNTHMODE_Looping | SYNTHMODE_PingPong | SYNTHMODE_Reverse)))
		return modes & ~(SYNTHMODE_Sustain | SYNTHMODE_Envelope);
	// Six '?' bytes (0x3F) are taken as rates nobody set. An envelope is also dropped when its
	// last level is still 100 or more, or when there is no sustain.
	const bool unsetRates = memcmp(raw.Rates, "??????", SynthEnvelopeStages) == 0;
	if (unsetRates || raw.Levels[5] >= SustainLevelLimit || !(modes & SYNTHMODE_Sustain))
		modes &= ~SYNTHMODE_Envelope;
	return modes;
}

void SetEnvelope(const FSynthOutput &output, const FRawSample &raw, FSynthSample &sample)
{
	for (int j = 0; j < SynthEnvelopeStages; ++j)
	{
		const uint8_t r = raw.Rates[j];
		// The low six bits are the step and the top two choose its scale: 0 shifts by 9, 1 by 6, 2
		// by 3 and 3 by none. So 0x41 is 1 << 6 = 64, and at 44100 Hz with a control ratio of 44
		// it becomes 64 * 44 = 2816 before the final shift.
		const int64_t steps = int64_t(r & 0x3F) << (3 * (3 - (r >> 6)));
		const int64_t rate = (steps * PatchBaseRate) / output.Rate * output.ControlRatio;
		// The limit is tested before shifting, since a larger rate would not fit in 32 bits.
		sample.EnvelopeRate[j] = rate > (INT32_MAX >> EnvelopeRateShift) ? INT32_MAX : int32_t(rate << EnvelopeRateShift);
		sample.EnvelopeLevel[j] = int32_t(raw.Levels[j]) << EnvelopeLevelShift;
	}
}

// Entries from the data bytes as 16-bit values; unsigned data is moved to
// signed by flipping the top bit.
bool ReadData(FPatchFile &file, const FRawSample &raw, FSynthSample &sample)
{
	const bool wide = raw.Modes & SYNTHMODE_16Bit;
	const uint32_t entries = wide ? raw.DataBytes / 2 : raw.DataBytes;
	// The claimed size is checked before anything is allocated. Fewer than two entries are refused
	// too, as is more than a 32-bit position can reach.
	if (raw.DataBytes > file.Remaining() || entries < 2 || entries > uint32_t(SynthMaxSampleEntries))
		return false;
	// All DataBytes are read even when an odd count leaves half a 16-bit entry over, so that the
	// next sample header starts at the right place.
	std::vector<uint8_t> bytes(raw.DataBytes);
	if (!file.Read(bytes.data(), bytes.size()))
		return false;
	sample.Data.resize(entries);
	const uint16_t flip = (raw.Modes & SYNTHMODE_Unsigned) ? 0x8000 : 0;
	for (uint32_t k = 0; k < entries; ++k)
	{
		// Wide entries are little-endian; 8-bit ones go into the high byte. An unsigned 8-bit 0x80
		// becomes 0x8000 and the flip makes it 0, the middle of the signed range.
		const uint16_t value = wide ? uint16_t(bytes[2 * k] | (bytes[2 * k + 1] << 8)) : uint16_t(bytes[k] << 8);
		sample.Data[k] = int16_t(uint16_t(value ^ flip));
	}
	return true;
}

// The gain that brings the loudest entry to full scale: a peak of 8192 gives 4.0. The values are
// widened to int first because the magnitude of -32768 does not fit in 16 bits.
float PeakVolume(const std::vector<int16_t> &data)
{
	int peak = 0;
	for (int16_t value : data)
		peak = std::max(peak, std::abs(int(value)));
	// Silence stays silence at any gain.
	return peak == 0 ? 1.0f : float(FullScale) / float(peak);
}

// Loop points (in entries, with their sixteenths) limited into the data and
// ordered, since playback reads between them.
void SetPositions(const FRawSample &raw, FSynthSample &sample, uint32_t loopStart, uint32_t loopEnd)
{
	const int32_t length = int32_t(sample.Data.size()) << SynthFractionBits;
	// The low four bits of Fractions belong to the start and the high four to the end. A nibble of
	// 8 is 8 << 8 = 2048, half an entry.
	const int32_t start = int32_t(std::min<uint32_t>(loopStart, sample.Data.size()) << SynthFractionBits) |
		((raw.Fractions & 0x0F) << 8);
	const int32_t end = int32_t(std::min<uint32_t>(loopEnd, sample.Data.size()) << SynthFractionBits) |
		((raw.Fractions >> 4) << 8);
	sample.DataLength = length;
	// The fraction can push a point past the last entry, so the end is limited to the length first
	// and the start to that end.
	sample.LoopEnd = std::min(end, length);
	sample.LoopStart = std::min(start, sample.LoopEnd);
}

bool ReadSample(FPatchFile &file, const FSynthOutput &output, const FSynthPatchOptions &options, FSynthSample &sample)
{
	FRawSample raw;
	if (!ReadSampleHeader(file, raw))
		return false;
	sample.LowFrequency = Limited(raw.LowFrequency);
	sample.HighFrequency = Limited(raw.HighFrequency);
	sample.RootFrequency = Limited(raw.RootFrequency);
	sample.SampleRate = raw.Rate;
	// Balance 0 to 15 becomes pan 4 to 124, and those two extremes are the ones the song code
	// plays on one side only.
	sample.Pan = options.Pan == -1 ? uint8_t((raw.Balance & 0x0F) * 8 + 4) : uint8_t(options.Pan & 0x7F);
	SetTremolo(output, raw, sample);
	SetVibrato(output, raw, sample);
	sample.NoteToUse = options.Note == -1 ? 0 : uint8_t(options.Note);
	sample.Modes = DecideModes(raw, options);
	SetEnvelope(output, raw, sample);
	if (!ReadData(file, raw, sample))
		return false;
	const bool wide = raw.Modes & SYNTHMODE_16Bit;
	// The file gives loop points in bytes, so 16-bit samples need them halved to count entries.
	uint32_t loopStart = wide ? raw.LoopStart / 2 : raw.LoopStart;
	uint32_t loopEnd = wide ? raw.LoopEnd / 2 : raw.LoopEnd;
	if (sample.Modes & SYNTHMODE_Reverse)
	{
		// A reverse loop is played as a forward loop over reversed data. With 100 entries, a loop
		// from 10 to 60 becomes 40 to 90. Both points are limited to the data first, since the
		// unsigned subtractions would wrap otherwise.
		std::reverse(sample.Data.begin(), sample.Data.end());
		const uint32_t entries = uint32_t(sample.Data.size());
		loopEnd = std::min(loopEnd, entries);
		loopStart = std::min(loopStart, loopEnd);
		const uint32_t oldStart = loopStart;
		loopStart = entries - loopEnd;
		loopEnd = entries - oldStart;
		sample.Modes = (sample.Modes & ~SYNTHMODE_Reverse) | SYNTHMODE_Looping;
	}
	sample.Volume = options.Amp == -1 ? PeakVolume(sample.Data) : float(options.Amp) / 100.0f;
	SetPositions(raw, sample, loopStart, loopEnd);
	// Only samples without a loop are retuned. It has to follow SetPositions because it scales the
	// loop points and the length set there.
	if (sample.NoteToUse != 0 && !(sample.Modes & SYNTHMODE_Looping))
		Synth_RetuneSample(output, sample);
	// Comes after retuning so that it uses the scaled loop end.
	if (options.StripTail == SYNTHSTRIP_Strip)
		sample.DataLength = sample.LoopEnd;
	return true;
}

// Equal temperament in thousandths of a hertz: note 69 gives 440000 and note 60 gives 261626.
std::array<int32_t, SynthNoteCount> MakeFrequencies()
{
	std::array<int32_t, SynthNoteCount> table{};
	for (int n = 0; n < SynthNoteCount; ++n)
		table[n] = int32_t(std::lround(440000.0 * std::pow(2.0, (n - 69) / 12.0)));
	return table;
}

// Indexes outside the data return the first or last entry, so interpolation may look past the end.
// The data must not be empty.
int16_t Entry(const std::vector<int16_t> &data, int64_t i)
{
	return data[size_t(std::clamp<int64_t>(i, 0, int64_t(data.size()) - 1))];
}

// Catmull-Rom-like cubic through the four entries around position p.
int16_t CubicAt(const std::vector<int16_t> &data, int64_t p)
{
	const int64_t i = p >> SynthFractionBits;
	const double x = double(float(p & (SynthFractionOne - 1)) / float(SynthFractionOne));
	const double a = i == 0 ? 0 : Entry(data, i - 1);
	// The curve gives b at x = 0 and c at x = 1, so neighbouring stretches meet. Between them it
	// can overshoot the 16-bit range, hence the clamp on the result.
	const double b = Entry(data, i), c = Entry(data, i + 1), d = Entry(data, i + 2);
	const double pTerm = -2 * a - 3 * b + 6 * c - d;
	const double qTerm = 3 * (a - 2 * b + c);
	const double rTerm = -a + 3 * (b - c) + d;
	const double value = b + (x / 6) * (pTerm + x * (qTerm + x * rTerm));
	return int16_t(std::clamp(std::trunc(value), -32768.0, 32767.0));
}

int16_t LinearAt(const std::vector<int16_t> &data, int64_t p)
{
	const int64_t i = p >> SynthFractionBits;
	const int64_t fraction = p & (SynthFractionOne - 1);
	const int32_t here = Entry(data, i);
	if (fraction == 0)
		return int16_t(here);
	// With 100 here, 200 next and a fraction of 1024 (a quarter), the result is 125.
	return int16_t(here + (((Entry(data, i + 1) - here) * fraction) >> SynthFractionBits));
}

}  // namespace

int32_t Synth_NoteFrequency(int note)
{
	static const std::array<int32_t, SynthNoteCount> table = MakeFrequencies();
	return table[size_t(std::clamp(note, 0, SynthNoteCount - 1))];
}

std::unique_ptr<FSynthInstrument> Synth_LoadPatch(
	const FSynthOutput &output, const char *name, const FSynthPatchOptions &options)
{
	if (name == nullptr || output.Rate <= 0 || output.ControlRatio <= 0)
		return nullptr;
	FILE *opened = OpenPatch(name);
	if (opened == nullptr)
		return nullptr;
	FPatchFile file(opened);
	uint8_t count = 0;
	// Room for all the sample headers is checked before resizing. A patch with zero samples still
	// loads, so users of the instrument must test for an empty list.
	if (!ReadHeader(file, count) || uint64_t(count) * SynthSampleHeaderSize > file.Remaining())
		return nullptr;
	auto instrument = std::make_unique<FSynthInstrument>();
	instrument->Samples.resize(count);
	for (FSynthSample &sample : instrument->Samples)
		if (!ReadSample(file, output, options, sample))
			return nullptr;
	return instrument;
}

void Synth_RetuneSample(const FSynthOutput &output, FSynthSample &sample)
{
	const double frequency = Synth_NoteFrequency(sample.NoteToUse);
	if (sample.SampleRate <= 0 || sample.Data.empty())
		return;
	// Output samples per data entry. Data at 22050 Hz whose root is 440 Hz, played at note 69 on a
	// 44100 Hz output, gives 2, so 1000 entries become 2000.
	const double a = (double(sample.RootFrequency) * output.Rate) / (double(sample.SampleRate) * frequency);
	const double scaled = std::trunc(double(sample.DataLength) * a);
	// The negated test also catches a result that is not a number. All the early returns come
	// before the first change to the sample.
	if (!(scaled >= 0) || scaled > double(int64_t(SynthMaxSampleEntries) << SynthFractionBits))
		return;
	const int32_t newLength = int32_t(scaled);
	const int32_t n = newLength >> SynthFractionBits;
	if (n < 3)
		return;
	// Spreads the new entries from the first old entry to the last. Rounding down keeps every
	// position at or before the last entry.
	const int64_t step = (int64_t(sample.DataLength) - SynthFractionOne) / (n - 1);
	const std::vector<int16_t> &data = sample.Data;
	std::vector<int16_t> retuned(static_cast<size_t>(n));
	retuned[0] = data[0];
	for (int32_t k = 1; k <= n - 3; ++k)
		retuned[size_t(k)] = CubicAt(data, k * step);
	// The last two entries avoid the cubic, which looks two entries ahead; the final one is copied
	// so that the end is exact.
	retuned[size_t(n - 2)] = LinearAt(data, (n - 2) * step);
	retuned[size_t(n - 1)] = data.back();
	sample.LoopStart = Limited(int64_t(double(sample.LoopStart) * a));
	sample.LoopEnd = Limited(int64_t(double(sample.LoopEnd) * a));
	sample.LoopEnd = std::min(sample.LoopEnd, newLength);
	sample.LoopStart = std::min(sample.LoopStart, sample.LoopEnd);
	sample.DataLength = newLength;
	// A rate of 0 marks the sample as retuned, and Synth_RecomputeFrequency then leaves its voices
	// alone.
	sample.SampleRate = 0;
	sample.Data = std::move(retuned);
}

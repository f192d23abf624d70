// The per-sample work of the synthesizer. Everything here is integer apart
// from the vibrato increments, which are computed once per slot and cached:
// positions are 12-bit fixed point, each output channel gets one multiply per
// sample, and levels only change at control steps.
#include "sound/synth/mix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr int32_t FractionMask = SynthFractionOne - 1;
// A phase advances the sine by 16 of 1024 steps, so 64 phases make one cycle.
constexpr int VibratoSineStep = 16;
constexpr int SineCycle = 1024;
// Mix entries carry 12 fraction bits of level over 16-bit samples: 2^28 is
// full scale.
constexpr int32_t FullScaleMix = 1 << 28;
// Full scale shifted by these gives 2^28 >> 21 = 128 and 2^28 >> 13 = 32768, one past the largest
// sample of each size.
constexpr int Shift8 = 21;
constexpr int Shift16 = 13;

// One entry between two data entries; the last entry is held past the end.
int32_t Interpolated(const std::vector<int16_t> &data, int64_t position)
{
	const int64_t i = std::max<int64_t>(position, 0) >> SynthFractionBits;
	// The data must not be empty, or this would wrap; Unplayable turns such samples away first.
	// Between entries 100 and 200, a fraction of 1024 out of 4096 gives 100 + 25 = 125.
	const size_t last = data.size() - 1;
	if (size_t(i) >= last)
		return data[last];
	const int32_t here = data[size_t(i)];
	const int32_t next = data[size_t(i) + 1];
	return here + (((next - here) * int32_t(position & FractionMask)) >> SynthFractionBits);
}

// The vibrato's counter along the output samples; without vibrato the
// increment stays as it is.
class FVibratoCounter
{
public:
	FVibratoCounter(const FSynthSong &song, FSynthVoice &voice) : Song(song), Voice(voice) {}

	// Recomputes the increment when the counter is at 0 and then lets as many samples pass as the
	// ratio says: with a ratio of 3, on ticks 1, 5 and 9. The counter lives in the voice, so the
	// rhythm carries on across fetches.
	void Tick(int64_t &increment, bool reversed)
	{
		if (Voice.VibratoControlRatio == 0)
			return;
		if (Voice.VibratoControlCounter != 0)
		{
			--Voice.VibratoControlCounter;
			return;
		}
		Voice.VibratoControlCounter = Voice.VibratoControlRatio;
		increment = Synth_VibratoStep(Song, Voice, reversed);
	}

private:
	const FSynthSong &Song;
	FSynthVoice &Voice;
};

bool Loops(const FSynthVoice &voice)
{
	const FSynthSample &sample = *voice.Sample;
	if (!(sample.Modes & SYNTHMODE_Looping))
		return false;
	// A loop too short to hold one entry could only spin in place.
	if (int64_t(sample.LoopEnd) - sample.LoopStart < SynthFractionOne)
		return false;
	// Without the envelope mode a loop lasts only while the note is on or sustained; after that
	// the voice plays on to the end of its data.
	return (sample.Modes & SYNTHMODE_Envelope) || voice.Status == SYNTHVOICE_On ||
		voice.Status == SYNTHVOICE_Sustained;
}

// A voice whose pitch cannot be computed (no root frequency, no output rate)
// or that would never move is not played at all.
bool Unplayable(const FSynthSong &song, const FSynthVoice &voice)
{
	const FSynthSample &sample = *voice.Sample;
	if (sample.Data.empty())
		return true;
	// Such a sample is played one entry per output sample, so neither a root frequency nor an
	// increment is needed.
	if (sample.SampleRate == 0)
		return false;
	if (sample.RootFrequency <= 0 || song.Rate <= 0)
		return true;
	// With vibrato a zero increment is accepted, because the first ticks compute a new one.
	return voice.VibratoControlRatio == 0 && voice.Increment == 0;
}

// Returns a pointer into the sample's own data, without copying to the resample buffer. When fewer
// entries remain than asked for, count shrinks to them and the voice is freed. When exactly enough
// remain, it is freed by the next fetch.
const int16_t *FetchRetuned(FSynthVoice &voice, int32_t &count)
{
	const std::vector<int16_t> &data = voice.Sample->Data;
	const size_t i = std::min(size_t(std::max(voice.Position, 0) >> SynthFractionBits), data.size());
	const size_t remaining = data.size() - i;
	if (remaining < size_t(count))
	{
		count = int32_t(remaining);
		voice.Status = SYNTHVOICE_Free;
	}
	else
		voice.Position += count * SynthFractionOne;
	return data.data() + i;
}

void FetchForwardLoop(const FSynthSong &song, FSynthVoice &voice, int16_t *out, int32_t count)
{
	const FSynthSample &sample = *voice.Sample;
	const int64_t start = sample.LoopStart, end = sample.LoopEnd, length = end - start;
	FVibratoCounter vibrato(song, voice);
	int64_t p = voice.Position;
	int64_t increment = std::abs(int64_t(voice.Increment));
	for (int32_t k = 0; k < count; ++k)
	{
		vibrato.Tick(increment, false);
		out[k] = int16_t(Interpolated(sample.Data, p));
		p += increment;
		// The remainder handles steps longer than the loop. With start 4096, end 12288 and p at
		// 22528, 18432 % 8192 = 2048 puts p at 6144. Loops has made sure that the length is not
		// zero.
		if (p >= end)
			p = start + (p - start) % length;
	}
	voice.Position = int32_t(p);
	voice.Increment = int32_t(increment);
}

// Folds an overshoot back between the loop points, as often as it takes.
void Reflect(int64_t &p, int64_t &increment, int64_t start, int64_t end)
{
	const int64_t length = end - start;
	const bool forward = increment > 0;
	const int64_t over = forward ? p - end : start - p;
	const int64_t r = over % length;
	// Between 0 and 100 going forward, p = 130 overshoots by 30, turns once and comes to 70 going
	// back. p = 230 overshoots by 130, turns twice and comes to 30 going forward. An even number
	// of whole lengths in the overshoot therefore means that the direction changes.
	const bool turned = (over / length) % 2 == 0;
	const bool nowForward = forward != turned;
	if (forward)
		p = turned ? end - r : start + r;
	else
		p = turned ? start + r : end - r;
	if (nowForward != (increment > 0))
		increment = -increment;
}

// The sign of the increment is the direction and is stored back in the voice, so the next fetch
// continues the same way.
void FetchPingPong(const FSynthSong &song, FSynthVoice &voice, int16_t *out, int32_t count)
{
	const FSynthSample &sample = *voice.Sample;
	const int64_t start = sample.LoopStart, end = sample.LoopEnd;
	FVibratoCounter vibrato(song, voice);
	int64_t p = voice.Position;
	int64_t increment = voice.Increment;
	for (int32_t k = 0; k < count; ++k)
	{
		vibrato.Tick(increment, increment < 0);
		out[k] = int16_t(Interpolated(sample.Data, p));
		p += increment;
		// The start point counts only when moving backwards, so that the part before the loop can
		// play through on the way in.
		if ((increment > 0 && p >= end) || (increment < 0 && p <= start))
			Reflect(p, increment, start, end);
	}
	voice.Position = int32_t(p);
	voice.Increment = int32_t(increment);
}

// Plays to the data's end; the run that reaches it counts one sample less.
void FetchOnce(const FSynthSong &song, FSynthVoice &voice, int16_t *out, int32_t &count)
{
	const FSynthSample &sample = *voice.Sample;
	const int64_t length = sample.DataLength;
	FVibratoCounter vibrato(song, voice);
	int64_t p = voice.Position;
	int64_t increment = std::abs(int64_t(voice.Increment));
	if (p >= length)
	{
		count = 0;
		voice.Status = SYNTHVOICE_Free;
		return;
	}
	for (int32_t k = 0; k < count; ++k)
	{
		vibrato.Tick(increment, false);
		out[k] = int16_t(Interpolated(sample.Data, p));
		p += increment;
		if (p >= length)
		{
			count = k;
			voice.Status = SYNTHVOICE_Free;
			break;
		}
	}
	voice.Position = int32_t(std::min(p, length));
	voice.Increment = int32_t(increment);
}

// Adds in 64 bits and saturates, so many loud voices clip instead of wrapping to the opposite
// sign.
void Add(int32_t &entry, int64_t value)
{
	entry = int32_t(std::clamp<int64_t>(entry + value, INT32_MIN, INT32_MAX));
}

// Adds to what the frame already holds. Mono and the one-level pan modes use the left level only;
// the right one matters for stereo panning alone.
void MixFrame(int32_t *frame, bool mono, ESynthPanMode mode, int64_t s, int32_t left, int32_t right)
{
	if (mono)
	{
		Add(frame[0], s * left);
		return;
	}
	switch (mode)
	{
	case SYNTHPAN_Stereo:
		Add(frame[0], s * left);
		Add(frame[1], s * right);
		return;
	case SYNTHPAN_Left: Add(frame[0], s * left); return;
	// The right side's level is kept in the left mix.
	case SYNTHPAN_Right: Add(frame[1], s * left); return;
	case SYNTHPAN_Centre:
		Add(frame[0], s * left);
		Add(frame[1], s * left);
		return;
	}
}

void MixSamples(const FSynthSong &song, int32_t *mix, const FSynthVoice &voice, const int16_t *samples, int32_t count)
{
	const bool mono = song.IsMono();
	const int32_t channels = mono ? 1 : 2;
	for (int32_t k = 0; k < count; ++k)
		MixFrame(mix + k * channels, mono, voice.PanMode, samples[k], voice.LeftMix, voice.RightMix);
}

// A cut voice fades over a few samples instead of clicking off.
void RampOut(FSynthSong &song, int32_t *mix, FSynthVoice &voice, int32_t count)
{
	count = std::min(count, SynthDyingSamples);
	const int16_t *samples = Synth_FetchVoiceSamples(song, voice, count);
	// The voice ends here whatever the fetch did to its status. The fetch may also have lowered
	// count, so the steps below are computed from the samples really available.
	voice.Status = SYNTHVOICE_Free;
	if (count <= 0)
		return;
	const bool mono = song.IsMono();
	const int32_t channels = mono ? 1 : 2;
	const bool stereo = !mono && voice.PanMode == SYNTHPAN_Stereo;
	int32_t left = voice.LeftMix, right = voice.RightMix;
	// A level of 1000 over 20 samples falls by 50 each time. A level of 5 would give a step of 0
	// and never fade, so the step is at least 1 and the level stops at 0.
	const int32_t leftStep = std::max(1, left / count);
	// Both sides fade: a right level below the ramp's length still steps.
	const int32_t rightStep = std::max(1, right / count);
	for (int32_t k = 0; k < count; ++k)
	{
		left = std::max(0, left - leftStep);
		if (stereo)
			right = std::max(0, right - rightStep);
		MixFrame(mix + k * channels, mono, voice.PanMode, samples[k], left, right);
	}
	voice.LeftMix = left;
	if (stereo)
		voice.RightMix = right;
}

// The converter stores one entry and returns where the next one goes, which lets one loop serve
// both sample sizes. Here count is in mix entries, so a stereo frame takes two.
template <typename T>
void WriteEach(void *output, const int32_t *mix, int32_t count, T convert)
{
	uint8_t *out = static_cast<uint8_t *>(output);
	for (int32_t k = 0; k < count; ++k)
		out = convert(out, mix[k]);
}

// Exactly full scale would give 128 and is limited to 127. Anything below negative full scale
// becomes -128.
int32_t Signed8(int32_t x)
{
	return x < -FullScaleMix ? -128 : std::min(x >> Shift8, 127);
}

int32_t Signed16(int32_t x)
{
	return x < -FullScaleMix ? -32768 : std::min(x >> Shift16, 32767);
}

// Stores single bytes, so the result does not depend on the host's byte order or on the output's
// alignment.
uint8_t *PutLittle(uint8_t *out, uint16_t value)
{
	out[0] = uint8_t(value);
	out[1] = uint8_t(value >> 8);
	return out + 2;
}

uint8_t *PutBig(uint8_t *out, uint16_t value)
{
	out[0] = uint8_t(value >> 8);
	out[1] = uint8_t(value);
	return out + 2;
}

}  // namespace

// On return count is the number of samples that are valid, possibly 0, and the status is free once
// the voice has finished. A request larger than the resample buffer is cut to it. The pointer
// leads either into that buffer, which later fetches overwrite, or into the sample's data.
const int16_t *Synth_FetchVoiceSamples(FSynthSong &song, FSynthVoice &voice, int32_t &count)
{
	count = std::clamp(count, 0, int32_t(song.ResampleBuffer.size()));
	if (voice.Sample == nullptr || Unplayable(song, voice))
	{
		count = 0;
		voice.Status = SYNTHVOICE_Free;
		return song.ResampleBuffer.data();
	}
	if (voice.Sample->SampleRate == 0)
		return FetchRetuned(voice, count);
	int16_t *out = song.ResampleBuffer.data();
	if (!Loops(voice))
		FetchOnce(song, voice, out, count);
	else if (voice.Sample->Modes & SYNTHMODE_PingPong)
		FetchPingPong(song, voice, out, count);
	else
		FetchForwardLoop(song, voice, out, count);
	return out;
}

int32_t Synth_VibratoStep(const FSynthSong &song, FSynthVoice &voice, bool reversed)
{
	voice.VibratoPhase = voice.VibratoPhase >= SynthVibratoPhases - 1 ? 0 : voice.VibratoPhase + 1;
	const int32_t phase = voice.VibratoPhase;
	// The slots follow the sine's magnitude, so that each is used twice a cycle.
	const int32_t slot = phase < 16 ? 15 - phase : phase < 48 ? phase - 16 : 79 - phase;
	// Phases 0 and 31 share slot 15, and phases 15 and 16 share slot 0. Zero means not computed
	// yet. A stored increment is returned without looking at the current pitch, so a change of
	// pitch shows only after the slots are zeroed.
	if (const int32_t cached = voice.VibratoIncrement[slot])
		return reversed ? -cached : cached;
	int64_t depth = int64_t(voice.Sample->VibratoDepth) << SynthDepthShift;
	// The sweep brings the vibrato in gradually: at position 32768 the depth is half. Increments
	// are not cached while it runs, because the depth still changes from step to step.
	if (voice.VibratoSweep != 0)
	{
		voice.VibratoSweepPosition += voice.VibratoSweep;
		if (voice.VibratoSweepPosition >= SynthSweepEnd)
			voice.VibratoSweep = 0;
		else
			depth = (depth * voice.VibratoSweepPosition) >> 16;
	}
	double a = Synth_PlayingIncrement(song, voice);
	const double angle = 2.0 * std::numbers::pi * double(VibratoSineStep * phase) / double(SineCycle);
	const int32_t b = int32_t(std::sin(angle) * double(depth));
	// The factor is taken from the bend's magnitude and then multiplied or divided by, so equal
	// bends up and down change the pitch by the same ratio.
	const double factor = Synth_BendFactor(std::abs(b));
	a = b >= 0 ? a * factor : a / factor;
	const int32_t increment = int32_t(std::min(a, double(INT32_MAX)));
	if (voice.VibratoSweep == 0)
		voice.VibratoIncrement[slot] = increment;
	// The sign is applied after caching, so one stored value serves both directions of a ping-pong
	// loop.
	return reversed ? -increment : increment;
}

void Synth_AccumulateVoice(FSynthSong &song, int32_t *mix, FSynthVoice &voice, int32_t count)
{
	if (voice.Status == SYNTHVOICE_Dying)
	{
		RampOut(song, mix, voice, count);
		return;
	}
	// With neither envelope nor tremolo moving, the levels stay constant and the whole run can be
	// mixed at once.
	if (voice.EnvelopeIncrement == 0 && voice.TremoloPhaseIncrement == 0)
	{
		const int16_t *samples = Synth_FetchVoiceSamples(song, voice, count);
		MixSamples(song, mix, voice, samples, count);
		return;
	}
	const int32_t channels = song.IsMono() ? 1 : 2;
	while (count > 0)
	{
		if (voice.ControlCounter == 0)
		{
			if (Synth_ControlStep(voice))
				return;
			voice.ControlCounter = song.ControlRatio;
		}
		// Cuts the run at control steps, since levels change only there. With 100 samples, a
		// counter of 30 and a ratio of 64, the spans are 30, 64 and 6, and the counter is left at
		// 58 for the next call.
		int32_t span = std::min(count, voice.ControlCounter);
		count -= span;
		voice.ControlCounter -= span;
		const int16_t *samples = Synth_FetchVoiceSamples(song, voice, span);
		MixSamples(song, mix, voice, samples, span);
		mix += span * channels;
		if (voice.Status == SYNTHVOICE_Free)
			return;
	}
}

FSynthWriter Synth_WriterFor(uint16_t format)
{
	switch (format)
	{
	case SYNTH_Signed8: return Synth_WriteSigned8;
	case SYNTH_Unsigned8: return Synth_WriteUnsigned8;
	case SYNTH_Signed16: return Synth_WriteSigned16;
	case SYNTH_Signed16Swapped: return Synth_WriteSigned16Swapped;
	default: return Synth_WriteUnsigned16;
	}
}

// Has to agree with Synth_WriterFor, whose default also writes two bytes per entry.
int32_t Synth_WriterBytes(uint16_t format)
{
	return format == SYNTH_Signed8 || format == SYNTH_Unsigned8 ? 1 : 2;
}

void Synth_WriteSigned8(void *output, const int32_t *mix, int32_t count)
{
	WriteEach(output, mix, count, [](uint8_t *out, int32_t x) {
		*out = uint8_t(Signed8(x));
		return out + 1;
	});
}

void Synth_WriteUnsigned8(void *output, const int32_t *mix, int32_t count)
{
	// Flipping the top bit moves the range up by half: -128 becomes 0, silence 128 and 127 becomes
	// 255.
	WriteEach(output, mix, count, [](uint8_t *out, int32_t x) {
		*out = uint8_t(Signed8(x) ^ 0x80);
		return out + 1;
	});
}

void Synth_WriteSigned16(void *output, const int32_t *mix, int32_t count)
{
	WriteEach(output, mix, count, [](uint8_t *out, int32_t x) { return PutLittle(out, uint16_t(Signed16(x))); });
}

void Synth_WriteSigned16Swapped(void *output, const int32_t *mix, int32_t count)
{
	WriteEach(output, mix, count, [](uint8_t *out, int32_t x) { return PutBig(out, uint16_t(Signed16(x))); });
}

void Synth_WriteUnsigned16(void *output, const int32_t *mix, int32_t count)
{
	WriteEach(output, mix, count, [](uint8_t *out, int32_t x) { return PutLittle(out, uint16_t(Signed16(x) ^ 0x8000)); });
}

// The top bit is flipped before the bytes are ordered, so silence goes out as 0x80 0x00.
void Synth_WriteUnsigned16Swapped(void *output, const int32_t *mix, int32_t count)
{
	WriteEach(output, mix, count, [](uint8_t *out, int32_t x) { return PutBig(out, uint16_t(Signed16(x) ^ 0x8000)); });
}

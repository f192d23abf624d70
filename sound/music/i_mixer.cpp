// The software mixer: every playing voice and running stream of the SDL
// renderer is resampled with a 32.32 step into a 32-bit stereo buffer, which
// is then clipped to signed 16-bit output. It runs on SDL's audio thread with
// SDL's lock held, so it never takes the guard, never allocates and never
// calls main-thread code; integer arithmetic only.
#include "sound/music/i_sdlsound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int FracBits = 32;
constexpr uint64_t FracMask = 0xFFFFFFFFu;

// Source sample k of one side is s[k x stride]; stereo sources interleave.
template <typename T>
int32_t Interpolate(const T *s, uint32_t i, uint32_t f, int mode, uint32_t stride = 1)
{
	const int32_t s0 = s[i * stride];
	if (mode == MIX_Linear)
		return s0 + int32_t((int64_t(f >> 2) * (int32_t(s[(i + 1) * stride]) - s0)) >> 30);
	if (mode == MIX_ThreePoint)
	{
		const int64_t t = f >> 17;
		const int64_t s1 = s[(i + 1) * stride];
		const int64_t s2 = s[(i + 2) * stride];
		const int64_t a = s2 + s0 - 2 * s1;
		const int64_t b = 4 * s1 - 3 * s0 - s2;
		return int32_t(s0 + ((t * t * a) >> 31) + ((t * b) >> 16));
	}
	return s0;
}

// Mono source, separate left and right volumes.
template <typename T>
uint64_t MixMono(int32_t *mix, const T *s, int n, uint64_t pos, uint64_t step, int32_t lv, int32_t rv, int mode)
{
	for (int k = 0; k < n; ++k, pos += step)
	{
		const int32_t v = Interpolate(s, uint32_t(pos >> FracBits), uint32_t(pos & FracMask), mode);
		mix[2 * k] += v * lv;
		mix[2 * k + 1] += v * rv;
	}
	return pos;
}

// Interleaved stereo source, one volume for both sides.
template <typename T>
uint64_t MixStereo(int32_t *mix, const T *s, int n, uint64_t pos, uint64_t step, int32_t vol, int mode)
{
	for (int k = 0; k < n; ++k, pos += step)
	{
		const uint32_t i = uint32_t(pos >> FracBits);
		const uint32_t f = uint32_t(pos & FracMask);
		mix[2 * k] += Interpolate(s, i, f, mode, 2) * vol;
		mix[2 * k + 1] += Interpolate(s + 1, i, f, mode, 2) * vol;
	}
	return pos;
}

// Frames until the position reaches end (in whole frames); at least 1 while
// the position is before it.
int FramesUntil(uint64_t end, uint64_t pos, uint64_t step, int remaining)
{
	const uint64_t span = ((end << FracBits) - pos + step - 1) / step;
	return int(std::min<uint64_t>(span, uint64_t(remaining)));
}

int32_t EightBitVolume(int32_t side, int32_t master)
{
	return int32_t((int64_t(side) * 257 * master) / 256);
}

template <typename T>
void MixVoiceSamples(SdlSoundRenderer::Voice &voice, int32_t *mix, int frames, int32_t lv, int32_t rv, int mode)
{
	T *s = static_cast<T *>(voice.Sample);
	const uint32_t count = voice.Count;
	s[count] = voice.Looping ? s[0] : 0;
	s[count + 1] = voice.Looping ? s[count > 1 ? 1 : 0] : 0;
	uint64_t pos = voice.Position;
	const uint64_t step = std::max<uint64_t>(voice.Step, 1);
	while (frames > 0)
	{
		const int n = FramesUntil(count, pos, step, frames);
		pos = MixMono(mix, s, n, pos, step, lv, rv, mode);
		mix += 2 * n;
		frames -= n;
		if ((pos >> FracBits) < count)
			continue;
		if (!voice.Looping)
		{
			voice.Sample = nullptr;
			break;
		}
		// Modulo, not one subtraction: a step above the count would leave
		// the position past the end.
		pos = (((pos >> FracBits) % count) << FracBits) | (pos & FracMask);
	}
	voice.Position = pos;
}

// Refills the part of the buffer after the carried frames; false stops.
bool Refill(SdlSoundStream &stream)
{
	const int frameBytes = stream.FrameBytes();
	const int carry = StreamCarryFrames * frameBytes;
	uint8_t *buffer = stream.Buffer.data();
	memmove(buffer, buffer + stream.BufferBytes - carry, size_t(carry));
	return stream.Fill(&stream, buffer + carry, stream.BufferBytes - carry, stream.User);
}

template <typename T>
void MixStreamSamples(SdlSoundStream &stream, int32_t *mix, int frames, int32_t vol, int mode)
{
	const uint64_t end = uint64_t(stream.BufferBytes / stream.FrameBytes() - StreamCarryFrames);
	if (!stream.Primed)
	{
		if (!stream.Fill(&stream, stream.Buffer.data(), stream.BufferBytes, stream.User))
		{
			stream.StopHeld();
			return;
		}
		stream.Primed = true;
	}
	const T *s = reinterpret_cast<const T *>(stream.Buffer.data());
	uint64_t pos = stream.Position;
	const uint64_t step = std::max<uint64_t>(stream.Step, 1);
	while (frames > 0)
	{
		// Until below the end: a step of more than the playable part would
		// need several refills before the next frame.
		while ((pos >> FracBits) >= end)
		{
			if (!Refill(stream))
			{
				stream.StopHeld();
				return;
			}
			pos -= end << FracBits;
		}
		const int n = FramesUntil(end, pos, step, frames);
		pos = stream.Mono ? MixMono(mix, s, n, pos, step, vol, vol, mode) : MixStereo(mix, s, n, pos, step, vol, mode);
		mix += 2 * n;
		frames -= n;
	}
	while ((pos >> FracBits) >= end)
	{
		if (!Refill(stream))
		{
			stream.StopHeld();
			return;
		}
		pos -= end << FracBits;
	}
	stream.Position = pos;
}

void MixVoice(SdlSoundRenderer &renderer, SdlSoundRenderer::Voice &voice, int32_t *mix, int frames)
{
	if (voice.LeftVolume == 0 && voice.RightVolume == 0)
		return;
	const int32_t master = renderer.MasterVolume;
	if (voice.Bits16)
	{
		MixVoiceSamples<int16_t>(voice, mix, frames, (master * voice.LeftVolume) >> 8,
			(master * voice.RightVolume) >> 8, renderer.Interpolation);
		return;
	}
	MixVoiceSamples<int8_t>(voice, mix, frames, EightBitVolume(voice.LeftVolume, master),
		EightBitVolume(voice.RightVolume, master), renderer.Interpolation);
}

void MixStream(SdlSoundRenderer &renderer, SdlSoundStream &stream, int32_t *mix, int frames)
{
	if (stream.Volume == 0)
		return;
	if (stream.Bits8)
	{
		MixStreamSamples<int8_t>(stream, mix, frames, EightBitVolume(stream.Volume, renderer.MasterVolume),
			renderer.Interpolation);
		return;
	}
	MixStreamSamples<int16_t>(stream, mix, frames, (renderer.MasterVolume * stream.Volume) >> 8,
		renderer.Interpolation);
}

void MixPiece(SdlSoundRenderer &renderer, int16_t *output, int frames)
{
	int32_t *mix = renderer.MixBuffer.data();
	std::fill(mix, mix + 2 * frames, 0);
	for (SdlSoundRenderer::Voice &voice : renderer.Voices)
		if (voice.Sample != nullptr && !voice.Paused)
			MixVoice(renderer, voice, mix, frames);
	for (SdlSoundStream *stream = renderer.Streams; stream != nullptr;)
	{
		// The stream may stop itself; it stays in the list either way.
		SdlSoundStream *next = stream->Next;
		if (!stream->Paused)
			MixStream(renderer, *stream, mix, frames);
		stream = next;
	}
	for (int k = 0; k < 2 * frames; ++k)
		output[k] = int16_t(std::clamp(mix[k] >> 8, -32768, 32767));
}
}  // namespace

void I_AudioMixCallback(void *user, uint8_t *output, int length)
{
	auto *renderer = static_cast<SdlSoundRenderer *>(user);
	if (renderer == nullptr)
	{
		fputs("No Renderer", stdout);
		fflush(stdout);
		return;
	}
	const int pieceFrames = int(renderer->MixBuffer.size() / 2);
	if (pieceFrames == 0)
		return;
	int frames = length / 4;
	auto *out = reinterpret_cast<int16_t *>(output);
	// In pieces of the mix buffer: a device may grant more than was asked.
	while (frames > 0)
	{
		const int n = std::min(frames, pieceFrames);
		MixPiece(*renderer, out, n);
		out += 2 * n;
		frames -= n;
	}
}

// Sample loading for the SDL renderer. The lump is read and converted
// outside the audio lock (an inflate under it would starve the callback);
// only storing the finished buffer in the entry takes the lock.
#include "sound/music/i_sampledata.h"

#include <algorithm>
#include <cstring>

#include "core/m_bytereader.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "sound/music/i_sdlsound.h"
#include "sound/s_audiolock.h"
#include "sound/s_soundtable.h"

namespace
{
constexpr uint16_t WaveFormatPcm = 1;
constexpr size_t FmtChunkBytes = 16;
constexpr size_t HeadedHeaderBytes = 8;

struct FWaveFormat
{
	uint16_t Tag = 0;
	uint16_t Channels = 0;
	uint32_t Rate = 0;
	uint16_t BlockAlign = 0;
	uint16_t Bits = 0;
	bool Seen = false;
};

void StoreSample(FDecodedSound &out, uint32_t count, uint32_t rate, bool bits16)
{
	out.Samples = count;
	out.Rate = rate;
	out.Bits16 = bits16;
	out.Data.assign(size_t(count + GuardSamples) * (bits16 ? 2 : 1), 0);
}

bool ConvertUnsigned8(const uint8_t *p, size_t bytes, bool stereo, uint32_t rate, FDecodedSound &out)
{
	const uint32_t count = uint32_t(stereo ? bytes / 2 : bytes);
	if (count == 0)
		return false;
	StoreSample(out, count, rate, false);
	auto *s = reinterpret_cast<int8_t *>(out.Data.data());
	for (uint32_t k = 0; k < count; ++k)
		s[k] = stereo ? int8_t((int(p[2 * k]) + p[2 * k + 1] - 256) / 2) : int8_t(uint8_t(p[k] + 128));
	return true;
}

bool ConvertSigned16(const uint8_t *p, size_t bytes, bool stereo, uint32_t rate, FDecodedSound &out)
{
	const uint32_t count = uint32_t(bytes / (stereo ? 4 : 2));
	if (count == 0)
		return false;
	StoreSample(out, count, rate, true);
	FBoundedReader reader(p, bytes);
	auto *s = reinterpret_cast<int16_t *>(out.Data.data());
	for (uint32_t k = 0; k < count; ++k)
	{
		if (!stereo)
		{
			s[k] = reader.S16At(2 * size_t(k));
			continue;
		}
		s[k] = int16_t((int(reader.S16At(4 * size_t(k))) + reader.S16At(4 * size_t(k) + 2)) / 2);
	}
	return true;
}

bool IsPlayableWave(const FWaveFormat &format)
{
	if (!format.Seen || format.Tag != WaveFormatPcm)
		return false;
	if (format.Channels < 1 || format.Channels > 2)
		return false;
	if (format.Bits != 8 && format.Bits != 16)
		return false;
	if (format.BlockAlign != format.Channels * (format.Bits / 8))
		return false;
	return format.Rate >= MinSampleRate && format.Rate <= MaxSampleRate;
}

// Chunks are walked with 64-bit offsets (a size near 4 GB must not wrap),
// odd chunks carry a pad byte, and a data chunk counts only the bytes that
// are really there.
bool DecodeWave(const FBoundedReader &lump, FDecodedSound &out)
{
	const uint64_t riffEnd = std::min<uint64_t>(uint64_t(lump.LE32At(4)) + 8, lump.Size());
	FWaveFormat format;
	for (uint64_t at = 12; at + 8 <= riffEnd;)
	{
		const size_t here = size_t(at);
		const uint64_t size = lump.LE32At(here + 4);
		const uint64_t body = at + 8;
		if (memcmp(lump.Data() + here, "fmt ", 4) == 0 && size >= FmtChunkBytes && body + FmtChunkBytes <= riffEnd)
		{
			const size_t b = size_t(body);
			format = {lump.LE16At(b), lump.LE16At(b + 2), lump.LE32At(b + 4), lump.LE16At(b + 12),
				lump.LE16At(b + 14), true};
		}
		else if (memcmp(lump.Data() + here, "data", 4) == 0)
		{
			if (!IsPlayableWave(format))
				return false;
			const size_t bytes = size_t(std::min<uint64_t>(size, riffEnd - body));
			const bool stereo = format.Channels == 2;
			const uint8_t *p = lump.Data() + size_t(body);
			return format.Bits == 16 ? ConvertSigned16(p, bytes, stereo, format.Rate, out)
									 : ConvertUnsigned8(p, bytes, stereo, format.Rate, out);
		}
		at = body + size + (size & 1);
	}
	return false;
}
}  // namespace

bool I_DecodeSound(const FSoundInfo &entry, const uint8_t *data, size_t length, FDecodedSound &out)
{
	const FBoundedReader lump(data, length);
	if (entry.Flags & SNDF_RawUnsigned)
		return ConvertUnsigned8(data, length, false, (entry.Flags & SNDF_Raw22050) ? RawRateHigh : RawRate, out);
	if (length >= 12 && memcmp(data, "RIFF", 4) == 0 && uint64_t(lump.LE32At(4)) <= length - 8 &&
		memcmp(data + 8, "WAVE", 4) == 0)
		return DecodeWave(lump, out);
	if (length >= 4 && memcmp(data, "fLaC", 4) == 0)
		return false;
	if (length >= HeadedHeaderBytes && data[0] == 3 && data[1] == 0 && lump.LE32At(4) <= length - HeadedHeaderBytes)
	{
		const uint16_t rate = lump.LE16At(2);
		return ConvertUnsigned8(data + HeadedHeaderBytes, lump.LE32At(4), false, rate == 0 ? RawRate : rate, out);
	}
	return false;
}

void I_FreeSampleData(FSoundInfo &entry)
{
	delete[] static_cast<uint8_t *>(entry.Sample);
	entry.Sample = nullptr;
}

namespace
{
bool LumpIsUsable(int lump)
{
	return lump >= 0 && lump < W_LumpCount() && W_LumpLength(lump) > 0;
}

void StoreDecoded(FSoundInfo &entry, FDecodedSound &decoded)
{
	auto *buffer = new uint8_t[decoded.Data.size()];
	memcpy(buffer, decoded.Data.data(), decoded.Data.size());
	FAudioLock lock;
	entry.Sample = buffer;
	entry.Samples = decoded.Samples;
	entry.Rate = decoded.Rate;
	entry.Length = uint32_t(uint64_t(decoded.Samples) * 1000 / decoded.Rate);
	entry.Flags = uint8_t(decoded.Bits16 ? (entry.Flags | SNDF_16Bit) : (entry.Flags & ~SNDF_16Bit));
}
}  // namespace

void SdlSoundRenderer::LoadSample(FSoundInfo &entry)
{
	if (entry.Sample != nullptr)
		return;
	// Two rounds at most: the entry's own lump, then "dsempty"; an
	// unloadable "dsempty" itself ends with no samples.
	for (int round = 0; round < 2; ++round)
	{
		if (!LumpIsUsable(entry.Lump))
		{
			entry.Lump = W_GetNumForName("dsempty", NSP_SOUNDS);
			if (W_LumpLength(entry.Lump) == 0)
				return;
		}
		const FLumpData lump = W_LoadWholeLump(entry.Lump);
		FDecodedSound decoded;
		if (I_DecodeSound(entry, reinterpret_cast<const uint8_t *>(lump.GetChars()), lump.Len(), decoded))
		{
			StoreDecoded(entry, decoded);
			return;
		}
		const int empty = W_GetNumForName("dsempty", NSP_SOUNDS);
		if (entry.Lump == empty)
			return;
		entry.Lump = empty;
	}
}

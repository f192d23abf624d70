// Sound lumps to mixer samples: recognising raw, headed and RIFF WAVE data
// and converting it to signed mono samples with the mixer's two guard
// samples. Internal to the sound modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FSoundInfo;

// Frequencies a RIFF sound may have.
constexpr uint32_t MinSampleRate = 1;
constexpr uint32_t MaxSampleRate = 1000000;
// Raw lumps without a header.
constexpr uint32_t RawRate = 11025;
constexpr uint32_t RawRateHigh = 22050;
// Samples after the last one that the mixer writes for interpolation.
constexpr uint32_t GuardSamples = 2;

struct FDecodedSound
{
	std::vector<uint8_t> Data;  // signed 8-bit or 16-bit mono, guard samples included
	uint32_t Samples = 0;
	uint32_t Rate = 0;
	bool Bits16 = false;
};

// False when the lump is no sound this renderer plays (or holds no sample).
bool I_DecodeSound(const FSoundInfo &entry, const uint8_t *data, size_t length, FDecodedSound &out);
// Frees an entry's sample data and clears its pointer; the caller makes sure
// that no voice plays it.
void I_FreeSampleData(FSoundInfo &entry);

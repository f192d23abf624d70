// Writes GF1 instrument patches for the synthesizer's tests: a header and
// samples of chosen widths, signs, loops and envelopes, with options to cut
// the file short or to state sizes that are not there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct FPatchSampleSpec
{
	// One entry each: a byte for 8-bit data, little-endian 16 bits for wide.
	std::vector<int> Values = {0, 1000, -1000, 0};
	bool Wide = true;
	bool Unsigned = false;
	// Mode bits besides width and sign (looping 4, ping-pong 8, reverse 16,
	// sustain 32, envelope 64).
	uint8_t Modes = 0;
	// In bytes, as the file states them.
	uint32_t LoopStart = 0;
	uint32_t LoopEnd = 0;
	uint8_t Fractions = 0;
	uint16_t Rate = 44100;
	uint32_t LowFrequency = 8176;
	uint32_t HighFrequency = 12543854;
	uint32_t RootFrequency = 261626;
	uint8_t Balance = 7;
	uint8_t Rates[6] = {10, 20, 30, 40, 50, 60};
	uint8_t Levels[6] = {255, 255, 255, 0, 0, 0};
	uint8_t Tremolo[3] = {};  // sweep, rate, depth
	uint8_t Vibrato[3] = {};
	// Stated data length instead of the true one.
	std::optional<uint32_t> StatedBytes;
};

struct FPatchSpec
{
	std::string Signature = "GF1PATCH110";
	uint8_t Instruments = 1;
	uint8_t Layers = 1;
	// Stated sample count instead of Samples.size().
	std::optional<uint8_t> StatedSamples;
	std::vector<FPatchSampleSpec> Samples = {FPatchSampleSpec{}};
	// Keeps only this many bytes of the file.
	std::optional<size_t> CutTo;
};

std::string WritePatch(const FPatchSpec &spec);

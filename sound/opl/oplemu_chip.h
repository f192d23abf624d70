// Inside the OPL2 emulator: the chip, channel and operator records and the
// tables they render through. Internal to sound/opl; the tests read it to
// check counters and table values the public interface does not show.
#pragma once

#include <cstdint>
#include <memory>

#include "sound/opl/oplemu.h"

// Attenuation-table entries: attenuation × 16 + waveform entry; an index at
// or past the end is silence.
inline constexpr int OPL_ATTENUATION_SIZE = 6144;
// Phase steps of one waveform; four waveforms.
inline constexpr int OPL_WAVE_STEPS = 1024;
inline constexpr int OPL_WAVEFORMS = 4;
// Envelope attenuation runs from 0 (loudest) to this (silent).
inline constexpr int OPL_ENV_SILENT = 511;
// An operator whose total attenuation reaches this is not computed.
inline constexpr int OPL_ENV_AUDIBLE = 384;
// Effective rates (rate + key-scale rate) the rate tables cover.
inline constexpr int OPL_RATES = 96;
// An attack at or above this effective rate is instant.
inline constexpr int OPL_INSTANT_ATTACK = 78;
// Amplitude-LFO steps; the counter wraps at this many × 2^24.
inline constexpr int OPL_AMLFO_STEPS = 210;
// Envelope timer overflow: one envelope tick per overflow.
inline constexpr uint32_t OPL_ENV_OVERFLOW = 65536;
// Operator register offsets (address low five bits) that name an operator.
inline constexpr int OPL_OPERATOR_OFFSETS = 32;
// Rows of the envelope increment table; the last one never changes.
inline constexpr int OPL_ENV_ROWS = 15;
inline constexpr int OPL_ENV_ROW_STILL = 14;
inline constexpr int OPL_ENV_ROW_INSTANT = 13;

// Frequency multiple × 2 by the MULT field.
inline constexpr uint8_t OPL_MULTIPLIERS[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
// Key-scale attenuation of block 7 by F-number bits 6-9, in 3/32 dB; each
// lower block is 32 less, never below 0.
inline constexpr uint8_t OPL_KEYSCALE_BLOCK7[16] = {0,   96,  128, 148, 160, 172, 180, 188,
                                                    192, 200, 204, 208, 212, 216, 220, 224};
// Sustain level by the SL field: 15 is all the way down, not 240.
inline constexpr int16_t OPL_SUSTAIN_LEVELS[16] = {0,   16,  32,  48,  64,  80,  96,  112,
                                                   128, 144, 160, 176, 192, 208, 224, 496};
// Envelope increments, 8 steps per row.
inline constexpr uint8_t OPL_ENV_INCREMENTS[OPL_ENV_ROWS][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2}, {1, 2, 1, 2, 1, 2, 1, 2}, {1, 2, 2, 2, 1, 2, 2, 2},
    {2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 4, 2, 2, 2, 4}, {2, 4, 2, 4, 2, 4, 2, 4}, {2, 4, 4, 4, 2, 4, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4}, {8, 8, 8, 8, 8, 8, 8, 8}, {0, 0, 0, 0, 0, 0, 0, 0},
};

enum class EOplEnvelope : uint8_t { Off = 0, Release = 1, Sustain = 2, Decay = 3, Attack = 4 };

// Where a modulator's output goes: into the carrier's phase (FM) or
// straight to the channel's output (additive).
enum class EOplConnection : uint8_t { PhaseModulation, Output };

// Key bits: the key-on register bit and the CSM timer's.
inline constexpr uint8_t OPL_KEY_REGISTER = 1;
inline constexpr uint8_t OPL_KEY_CSM = 4;

// How often and by which row of increments an envelope phase moves.
struct FOplRate
{
	uint8_t Shift = 0;
	uint8_t Row = 0;
};

struct FOplOperator
{
	uint32_t Phase = 0;      // bits 16-25: the position in the waveform
	uint32_t Increment = 0;  // per sample
	uint8_t FeedbackShift = 0;
	int32_t Outputs[2] = {0, 0};  // the older and the newer output, for feedback
	EOplConnection Connection = EOplConnection::PhaseModulation;

	EOplEnvelope State = EOplEnvelope::Off;
	int32_t Attenuation = OPL_ENV_SILENT;
	int32_t SustainLevel = 0;
	bool Sustained = false;  // EG-TYP: holds at the sustain level while keyed
	uint8_t KeyBits = 0;
	uint32_t TotalLevel = 0;
	uint32_t ScaledTotalLevel = 0;
	uint8_t KeyScaleShift = 31;
	uint8_t AttackRate = 0, DecayRate = 0, ReleaseRate = 0;
	uint8_t KeyScaleRateShift = 2;
	uint8_t KeyScaleRate = 0;
	FOplRate Attack, Decay, Release;

	uint8_t Multiplier = 1;
	uint32_t AmMask = 0;
	bool Vibrato = false;
	uint16_t WaveOffset = 0;
};

struct FOplChannel
{
	FOplOperator Op[2];           // modulator, carrier
	uint32_t BlockFnum = 0;       // F-number bits 0-9, block bits 10-12
	uint32_t BaseIncrement = 0;
	uint32_t KeyScaleLevel = 0;
	uint8_t KeyCode = 0;          // block × 2 + F-number bit 9
};

// The counters that move with time; every channel of a block starts from
// the same values.
struct FOplClock
{
	uint32_t EnvCounter = 0;
	uint32_t EnvTimer = 0;
	uint32_t AmCounter = 0;
	uint32_t VibCounter = 0;
};

struct FOplChip
{
	FOplChannel Channels[OPL_CHANNELS];
	FOplClock Clock;
	uint32_t EnvAddend = 0;
	uint32_t EnvOverflow = OPL_ENV_OVERFLOW;
	uint32_t FnumIncrements[1024] = {};
	bool AmDeep = false;
	uint8_t VibDepthOffset = 0;  // 0 or 8
	uint32_t AmIncrement = 0;
	uint32_t VibIncrement = 0;
	bool WaveSelect = false;
	uint8_t Address = 0;
	uint8_t Status = 0;
	uint8_t StatusMask = 0;
	uint8_t NoteSelect = 0;
	int TimerPeriods[2] = {0, 0};
	bool TimerRunning[2] = {false, false};
	int ClockRate = 0;
	int OutputRate = 0;
	double FrequencyBase = 0;
	double TimerBase = 0;
};

// The tables built once from the maths library, shared by every chip.
struct FOplTables
{
	int32_t Attenuation[OPL_ATTENUATION_SIZE];
	uint32_t Waveforms[OPL_WAVEFORMS * OPL_WAVE_STEPS];
	int8_t OperatorMap[OPL_OPERATOR_OFFSETS];  // -1: no operator
	uint8_t KeyScale[128];
	FOplRate Rates[OPL_RATES];
	uint8_t AmLfo[OPL_AMLFO_STEPS];
	int8_t Vibrato[8][16];
};

// The chips that exist, owned from init to shutdown.
struct FOplChips
{
	std::unique_ptr<FOplChip> Chips[OPL_MAXCHIPS];
	int Count = 0;

	FOplChip *Get(int chip) const;
	// Destroys every chip.
	void Reset();
};

// The one chip table of the program.
FOplChips &OPLEmu_ChipTable();

// The shared tables, built on first use and kept.
const FOplTables &OPLEmu_Tables();
// The chip record, or null when that chip does not exist.
const FOplChip *OPLEmu_Chip(int chip);

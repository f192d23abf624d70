// The OPL2 FM synthesis chip in software: up to two chips, each nine
// channels of a modulator and a carrier, programmed through register writes
// exactly as the hardware is and rendered into blocks of 32-bit samples at
// any output rate.
//
// Nothing here locks: the callers (the OPL register interface and the music
// player) keep every call under the player's mutex or the SDL audio lock,
// so only one thread uses the chips at a time.
#pragma once

#include <cstdint>
#include <string>

// The clock the chips run from; the native sample rate is a 72nd of it.
inline constexpr int OPL_CLOCK = 3579545;
// At most this many chips exist at a time.
inline constexpr int OPL_MAXCHIPS = 2;
// Channels of one chip.
inline constexpr int OPL_CHANNELS = 9;

// Creates `count` chips (1 or 2) for the clock and output rate. Returns 0,
// or -1 when chips already exist, the count is out of range or memory runs
// out (no chip exists then).
int OPLEmu_Init(int count, int clock, int rate);
// Destroys every chip.
void OPLEmu_Shutdown();
// The number of chips that exist.
int OPLEmu_ChipCount();

// A write to the chip's I/O port: an even port latches `value` as the
// register address, an odd one writes `value` to the latched register.
// Returns status bit 7 (0 or 1); writes to a missing chip do nothing.
int OPLEmu_PortWrite(int chip, int port, int value);
// Adds `count` samples of the chip's output to `buffer`: the caller clears
// it first, so two chips add into one buffer.
void OPLEmu_Render(int chip, int32_t *buffer, int count);

// The OPL statistics page's text when no OPL song plays: one colour group
// per channel of chip 0, 'D' for a sounding channel, else 'A'.
std::string OPLEmu_ChipStatusText();

// Present for completeness; the rest of the engine does not call them.
// Puts the chip back to its power-on state.
void OPLEmu_Reset(int chip);
// Even port: the status flags under the mask, bits 1 and 2 set; odd: 0xFF.
int OPLEmu_ReadStatus(int chip, int port);

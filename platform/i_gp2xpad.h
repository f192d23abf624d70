// The handheld's pad: its three registers turned into one pad word, and pad
// word changes turned into SDL key events, so that the pad reaches the engine
// along the same road as a keyboard.
//
// Where the registers come from is the pad source (platform/padsource/): the
// device maps them, other hosts read the pad as idle. The pure part here is the
// same in both builds.
#pragma once

#include <cstdint>

// The pad word of one reading: a set bit is a pressed button. The registers
// read 0 for a closed contact, so all-zero registers are every button held.
uint32_t GP2X_PadWordFromRegisters(uint16_t r1184, uint16_t r1186, uint16_t r1198);

// Pushes an SDL key-down for every button pressed since the previous word and
// a key-up for every one released, in the pad's fixed button order.
void GP2X_PadToKeys(uint32_t previous, uint32_t current);

// Previous word = current word; current word = a new reading.
void GP2X_PollPad();
uint32_t GP2X_PreviousPadWord();
uint32_t GP2X_CurrentPadWord();

// ---- The pad source ------------------------------------------------------

// Registers as they read with nothing pressed.
constexpr uint16_t GP2X_IdleR1184 = 0xFF00;
constexpr uint16_t GP2X_IdleR1186 = 0xFFFF;
constexpr uint16_t GP2X_IdleR1198 = 0x00FF;

// Makes the registers readable (the device maps them and closes the claimed
// descriptor); on failure it says why once and the pad reads idle.
void GP2X_MapPadRegisters();
// One reading of the three registers.
void GP2X_ReadPadRegisters(uint16_t &r1184, uint16_t &r1186, uint16_t &r1198);

// Tests read the registers through their own function; null goes back to the
// pad source.
using FPadRegisterReader = void (*)(uint16_t &r1184, uint16_t &r1186, uint16_t &r1198);
void GP2X_SetPadRegisterReader(FPadRegisterReader reader);

// Basic fixed-width types shared by every module.
//
// Map coordinates, heights, speeds and scales are 16.16 fixed point; angles are
// unsigned 32-bit fractions of a full turn. The device is 32-bit and this host
// is 64-bit, so nothing here may depend on the size of a pointer or a long.
#pragma once

#include <cstddef>
#include <cstdint>

using fixed_t = int32_t;
using angle_t = uint32_t;

constexpr int FRACBITS = 16;
constexpr fixed_t FRACUNIT = 1 << FRACBITS;

// Tics per second of the game simulation.
constexpr int TICRATE = 35;

// Number of player records.
constexpr int MAXPLAYERS = 8;

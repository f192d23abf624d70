// Constants of the compiled script module format that the module loader and
// the tests' module writer must agree on. Constants only: the writer lives
// with the tests and the data generator, and both it and the loader include
// this header without pulling in anything else of the script machine.
#pragma once

#include <cstdint>

// STRE chunks scramble each string of their table: byte k of the string that
// starts o bytes into the chunk's body is exclusive-ored with the key byte
// (o * STRE_KeyMultiplier + k / 2) mod 256, up to and including the byte that
// comes out as the terminator. Only the value modulo 256 counts.
//
// The value must be the one the external script compiler uses; it is settled
// together with the module loader, and until then this provisional value holds
// (odd, so that strings at neighbouring offsets get different keys). Nothing
// may hard-code bytes scrambled with it: writer and loader tests go through
// this name both ways.
constexpr uint32_t STRE_KeyMultiplier = 157;

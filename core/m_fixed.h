// 16.16 fixed-point arithmetic shared by play, render and the game flow.
//
// Products and quotients are taken in 64 bits and stored back in 32, wrapping
// as they do on the device; the quotient saturates instead, so that a far or
// degenerate value (a divisor of 0 among them) can never trap or wrap into a
// plausible small fraction.
#pragma once

#include "core/basictypes.h"

#include <cstdint>
#include <cstdlib>

inline fixed_t FixedMul(fixed_t a, fixed_t b)
{
	return fixed_t(uint32_t(uint64_t(int64_t(a) * int64_t(b)) >> FRACBITS));
}

inline fixed_t FixedDiv(fixed_t a, fixed_t b)
{
	const int64_t magnitudeA = std::llabs(int64_t(a));
	const int64_t magnitudeB = std::llabs(int64_t(b));
	if ((magnitudeA >> 15) >= magnitudeB)
		return (a ^ b) < 0 ? fixed_t(INT32_MIN) : fixed_t(INT32_MAX);
	return fixed_t((int64_t(a) << FRACBITS) / int64_t(b));
}

// Which side of a partition line (origin x0, y0; direction dx, dy) a point
// lies on: 1 for the back, 0 for the front or on the line. The high word of
// the 64-bit cross product is taken in unsigned arithmetic so that a point far
// outside the map wraps as on the device instead of overflowing.
inline int PointOnPartitionSide(fixed_t x, fixed_t y, fixed_t x0, fixed_t y0, fixed_t dx, fixed_t dy)
{
	const uint64_t sum = uint64_t(int64_t(y) - y0) * uint64_t(int64_t(dx)) +
	                     uint64_t(int64_t(x0) - x) * uint64_t(int64_t(dy));
	return int32_t(uint32_t(sum >> 32)) > 0 ? 1 : 0;
}

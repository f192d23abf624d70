// The reciprocal and the quotient of the 128-bit helper: no division
// instruction, since the device has none.
#include "render/r_wide.h"

#include <algorithm>

uint64_t R_ReciprocalWide(uint64_t b)
{
	// With b32 the top half of b, whose top 11 bits m make b32 (m + f) 2^21,
	// 2^63 / b32 is about 2^42 / (m + 1/2), the seed: 11 good bits. Two
	// Newton steps y += y (2^63 - b32 y) / 2^63 in 64 bits, the error cut
	// to fit, double them and reach the 31 a 32-bit b32 holds.
	const uint64_t b32 = b >> 32;
	int64_t y = int64_t(ReciprocalSeeds.Of[(b32 >> 21) - (uint64_t(1) << ReciprocalSeedBits)]);
	int64_t error = int64_t((uint64_t(1) << 63) - uint64_t(b32) * uint64_t(y));  // below 2^52
	y += (y * (error >> 22)) >> 41;
	error = int64_t((uint64_t(1) << 63) - uint64_t(b32) * uint64_t(y));  // below 2^41
	y += (y * (error >> 11)) >> 52;
	// 2^127 / b is about y 2^32. One step in 128 bits, y += y (2^127 - b y)
	// / 2^127 with the error (below 2^97) cut to 64 bits, gives the rest.
	const uint64_t y64 = std::min<uint64_t>(uint64_t(y), ~uint64_t(0) >> 32) << 32;
	const FWide wide = WideSub({uint64_t(1) << 63, 0}, WideMul(b, y64));
	const bool low = (wide.Hi >> 63) == 0;
	const FWide magnitude = low ? wide : WideSub({}, wide);
	const uint64_t correction = WideShiftRight(WideMul(y64, WideShiftRight(magnitude, 33).Lo), 94).Lo;
	if (!low)
		return y64 - correction;
	return y64 > ~uint64_t(0) - correction ? ~uint64_t(0) : y64 + correction;
}

FWideDivisor::FWideDivisor(const FWide &den)
{
	if (den == FWide{})
		return;
	Zeros = WideLeadingZeros(den);
	Reciprocal = R_ReciprocalWide(WideShiftLeft(den, Zeros).Hi);
}

uint64_t FWideDivisor::Divide(const FWide &num, int up) const
{
	if (Zeros == 128)
		return NoWideQuotient;
	if (num == FWide{})
		return 0;
	const int numZeros = WideLeadingZeros(num);
	const uint64_t n = WideShiftLeft(num, numZeros).Hi;
	// With d the divisor's top 64 bits and y = 2^127 / d, num / den is
	// n / d 2^(Zeros - numZeros) = n y / 2^(127 + numZeros - Zeros).
	const int shift = 127 + numZeros - Zeros - up;
	if (shift <= 63)
		return NoWideQuotient;
	if (shift > 128)
		return 0;
	// One more bit, to round by.
	const FWide twice = WideShiftRight(WideMul(n, Reciprocal), shift - 1);
	const uint64_t q = (twice.Lo >> 1) + (twice.Lo & 1);
	return twice.Hi != 0 || (q >> 63) != 0 ? NoWideQuotient : q;
}

FRatio FWideDivisor::Ratio(const FWide &num) const
{
	if (Zeros == 128)
		return {~uint64_t(0), 0};
	if (num == FWide{})
		return {};
	const int numZeros = WideLeadingZeros(num);
	const uint64_t n = WideShiftLeft(num, numZeros).Hi;
	// n y is n / d 2^127 and at least 2^126: its top half keeps 62 bits.
	return {WideMul(n, Reciprocal).Hi, 63 + numZeros - Zeros};
}

uint64_t FRatio::Times(uint64_t value) const
{
	if (Mantissa == 0 || value == 0)
		return 0;
	if (Shift <= 0)
		return NoWideQuotient;
	if (Shift > 128)
		return 0;
	const FWide twice = WideShiftRight(WideMul(value, Mantissa), Shift - 1);
	const uint64_t q = (twice.Lo >> 1) + (twice.Lo & 1);
	return twice.Hi != 0 || (q >> 63) != 0 ? NoWideQuotient : q;
}

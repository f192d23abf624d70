// The reciprocal and the quotient of the 128-bit helper: no division
// instruction, since the device has none.
#include "render/r_wide.h"

namespace
{
// From 11 good bits, three steps give more than the 64 kept.
constexpr int NewtonSteps = 3;
}  // namespace

uint64_t R_ReciprocalWide(uint64_t b)
{
	// b is (m + f) 2^53 with m its top 11 bits, so 2^127 / b is about
	// 2^74 / (m + 1/2), the seed shifted up 32.
	uint64_t y = uint64_t(ReciprocalSeeds.Of[(b >> 53) - (uint64_t(1) << ReciprocalSeedBits)]) << 32;
	for (int step = 0; step < NewtonSteps; ++step)
	{
		// y += y (2^127 - b y) / 2^127, the error cut to 64 bits: it is
		// below 2^116 from the first step on.
		const FWide error = R_SubWide({uint64_t(1) << 63, 0}, R_MulWide(b, y));
		const bool low = (error.Hi >> 63) == 0;
		const FWide magnitude = low ? error : R_SubWide({}, error);
		const uint64_t correction = R_ShiftRightWide(R_MulWide(y, R_ShiftRightWide(magnitude, 53).Lo), 74).Lo;
		if (!low)
			y -= correction;
		else
			y = y > ~uint64_t(0) - correction ? ~uint64_t(0) : y + correction;
	}
	return y;
}

FWideDivisor::FWideDivisor(const FWide &den)
{
	if (den == FWide{})
		return;
	Zeros = R_LeadingZerosWide(den);
	Reciprocal = R_ReciprocalWide(R_ShiftLeftWide(den, Zeros).Hi);
}

uint64_t FWideDivisor::Divide(const FWide &num, int up) const
{
	if (Zeros == 128)
		return NoWideQuotient;
	if (num == FWide{})
		return 0;
	const int numZeros = R_LeadingZerosWide(num);
	const uint64_t n = R_ShiftLeftWide(num, numZeros).Hi;
	// With d the divisor's top 64 bits and y = 2^127 / d, num / den is
	// n / d 2^(Zeros - numZeros) = n y / 2^(127 + numZeros - Zeros).
	const int shift = 127 + numZeros - Zeros - up;
	if (shift <= 63)
		return NoWideQuotient;
	if (shift > 128)
		return 0;
	// One more bit, to round by.
	const FWide twice = R_ShiftRightWide(R_MulWide(n, Reciprocal), shift - 1);
	const uint64_t q = (twice.Lo >> 1) + (twice.Lo & 1);
	return twice.Hi != 0 || (q >> 63) != 0 ? NoWideQuotient : q;
}

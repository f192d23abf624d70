// The renderer's division-free quotients on 128-bit values: the device has
// neither a divide nor a floating-point unit, so quotients come from a
// reciprocal found by Newton's steps on products.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/m_wideint.h"

// Seeds of reciprocals: entry i is 2^42 / (2^10 + i + 1/2), the reciprocal
// of every value whose top 11 bits are 2^10 + i to within 2^-11.
constexpr int ReciprocalSeedBits = 10;
struct FReciprocalSeeds
{
	uint32_t Of[1 << ReciprocalSeedBits];
};
constexpr FReciprocalSeeds MakeReciprocalSeeds()
{
	FReciprocalSeeds seeds{};
	constexpr uint64_t One = uint64_t(1) << ReciprocalSeedBits;
	for (uint64_t i = 0; i < One; ++i)
		seeds.Of[i] = uint32_t((uint64_t(1) << (2 * ReciprocalSeedBits + 23)) / (2 * (One + i) + 1));
	return seeds;
}
inline constexpr FReciprocalSeeds ReciprocalSeeds = MakeReciprocalSeeds();

// About num / den, for num >= 0 and den > 0: within 2^-21 of the quotient
// and two units, from the seed and one Newton step, no division. Callers
// make it exact by steps of the remainder (a 16.16 fraction is then a step
// or two off).
inline int64_t R_ApproxQuotient(int64_t num, int64_t den)
{
	if (num <= 0 || den <= 0)
		return 0;
	// den is d32 2^(top - 31) with d32 in [2^31, 2^32).
	const int top = 63 - std::countl_zero(uint64_t(den));
	const uint64_t d32 = top >= 31 ? uint64_t(den) >> (top - 31) : uint64_t(den) << (31 - top);
	int64_t y = int64_t(ReciprocalSeeds.Of[(d32 >> 21) - (uint64_t(1) << ReciprocalSeedBits)]);
	const int64_t error = int64_t((uint64_t(1) << 63) - d32 * uint64_t(y));
	y += (y * (error >> 22)) >> 41;  // 2^63 / d32 to 22 bits
	// num / den = num y / 2^(top + 32), num cut to 31 bits first.
	const int drop = std::max(63 - std::countl_zero(uint64_t(num)) - 30, 0);
	const int shift = top + 32 - drop;
	if (shift <= 0)
		return INT64_MAX;
	if (shift >= 64)
		return 0;
	return int64_t((uint64_t(num >> drop) * uint64_t(y)) >> shift);
}

// 2^127 / b for b in [2^63, 2^64), within a few units, at most 2^64 - 1:
// a 10-bit table start and three Newton steps, each doubling the bits.
uint64_t R_ReciprocalWide(uint64_t b);

// Division by one 128-bit value, many times: its reciprocal is found once.
// Quotients are rounded to nearest and within a unit or two of the exact
// one (both sides are cut to their top 64 bits); NoWideQuotient stands for
// a quotient of 2^63 or more, or a zero divisor.
constexpr uint64_t NoWideQuotient = ~uint64_t(0);
class FRatio;
class FWideDivisor
{
public:
	explicit FWideDivisor(const FWide &den);
	// (num 2^up) / den, for up 0..63.
	uint64_t Divide(const FWide &num, int up = 0) const;
	// num / den as a ratio that many values are then taken times.
	class FRatio Ratio(const FWide &num) const;

private:
	uint64_t Reciprocal = 0;
	int Zeros = 128;
};

// A ratio as a 64-bit mantissa and a shift: value times it is
// value Mantissa / 2^Shift, rounded to nearest, within a unit or two.
class FRatio
{
public:
	FRatio() = default;
	FRatio(uint64_t mantissa, int shift) : Mantissa(mantissa), Shift(shift) {}
	// |value| times the ratio, NoWideQuotient from 2^63 on.
	uint64_t Times(uint64_t value) const;

private:
	uint64_t Mantissa = 0;
	int Shift = 0;
};

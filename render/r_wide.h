// Unsigned 128-bit arithmetic in two 64-bit halves, for the few per-wall
// set-ups whose products pass 64 bits. The device's compiler has no 128-bit
// integer type on 32-bit targets, and the device has neither a floating-point
// unit nor a divide, so quotients come from a reciprocal found by Newton's
// steps on products.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

struct FWide
{
	uint64_t Hi = 0, Lo = 0;

	friend bool operator==(const FWide &, const FWide &) = default;
};

// The full product of two 64-bit values from 32-bit halves, as a 32-bit
// machine takes it.
inline FWide R_MulWideHalves(uint64_t a, uint64_t b)
{
	const uint64_t a0 = uint32_t(a), a1 = a >> 32, b0 = uint32_t(b), b1 = b >> 32;
	const uint64_t low = a0 * b0;
	const uint64_t middle1 = a1 * b0;
	const uint64_t middle2 = a0 * b1;
	const uint64_t high = a1 * b1;
	const uint64_t carry = (low >> 32) + uint32_t(middle1) + uint32_t(middle2);
	return {high + (middle1 >> 32) + (middle2 >> 32) + (carry >> 32), (carry << 32) | uint32_t(low)};
}

// The full product of two 64-bit values: one instruction where the compiler
// has a 128-bit type (64-bit machines), the halves elsewhere.
inline FWide R_MulWide(uint64_t a, uint64_t b)
{
#if defined(__SIZEOF_INT128__)
	const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
	return {uint64_t(product >> 64), uint64_t(product)};
#else
	return R_MulWideHalves(a, b);
#endif
}

// a b in two's complement, from the halves and on any machine.
inline FWide R_MulWideSignedHalves(int64_t a, int64_t b);
inline FWide R_MulWideSigned(int64_t a, int64_t b);

inline FWide R_SubWide(const FWide &a, const FWide &b)
{
	return {a.Hi - b.Hi - (a.Lo < b.Lo ? 1 : 0), a.Lo - b.Lo};
}

// a >> shift and a << shift, for shifts 0..127.
inline FWide R_ShiftRightWide(const FWide &a, int shift)
{
	if (shift == 0)
		return a;
	if (shift >= 64)
		return {0, a.Hi >> (shift - 64)};
	return {a.Hi >> shift, (a.Lo >> shift) | (a.Hi << (64 - shift))};
}

inline FWide R_ShiftLeftWide(const FWide &a, int shift)
{
	if (shift == 0)
		return a;
	if (shift >= 64)
		return {a.Lo << (shift - 64), 0};
	return {(a.Hi << shift) | (a.Lo >> (64 - shift)), a.Lo << shift};
}

inline FWide R_MulWideSignedHalves(int64_t a, int64_t b)
{
	const uint64_t ua = a < 0 ? uint64_t(0) - uint64_t(a) : uint64_t(a);
	const uint64_t ub = b < 0 ? uint64_t(0) - uint64_t(b) : uint64_t(b);
	const FWide product = R_MulWideHalves(ua, ub);
	return (a < 0) != (b < 0) ? R_SubWide({}, product) : product;
}

inline FWide R_MulWideSigned(int64_t a, int64_t b)
{
#if defined(__SIZEOF_INT128__)
	const __int128 product = static_cast<__int128>(a) * b;
	return {uint64_t(static_cast<unsigned __int128>(product) >> 64), uint64_t(product)};
#else
	return R_MulWideSignedHalves(a, b);
#endif
}

// Leading zero bits, 128 for zero.
inline int R_LeadingZerosWide(const FWide &a)
{
	return a.Hi != 0 ? std::countl_zero(a.Hi) : 64 + std::countl_zero(a.Lo);
}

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

// The full product of a 32-bit and a 64-bit value.
inline FWide R_MulWide32(uint32_t a, uint64_t b)
{
	const uint64_t low = uint64_t(a) * uint32_t(b);
	const uint64_t high = uint64_t(a) * (b >> 32) + (low >> 32);
	return {high >> 32, (high << 32) | uint32_t(low)};
}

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

// The product of a and b where it fits 128 bits.
inline FWide R_MulWideBy(const FWide &a, uint64_t b)
{
	const FWide low = R_MulWide(a.Lo, b);
	return {low.Hi + a.Hi * b, low.Lo};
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

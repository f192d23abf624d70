// 128-bit integers in two 64-bit halves, for the few computations whose
// products pass 64 bits: cross products and projections of far positions in
// play, per-wall set-ups in the renderer. The device's compiler has no 128-bit
// integer type on its 32-bit target, so the halves are the portable path;
// where the compiler has one (64-bit hosts) products use it, and tests hold
// both paths to each other. Signed values are two's complement in the halves.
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
inline FWide WideMulHalves(uint64_t a, uint64_t b)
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
inline FWide WideMul(uint64_t a, uint64_t b)
{
#if defined(__SIZEOF_INT128__)
	const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
	return {uint64_t(product >> 64), uint64_t(product)};
#else
	return WideMulHalves(a, b);
#endif
}

// a b in two's complement, from the halves and on any machine.
inline FWide WideMulSignedHalves(int64_t a, int64_t b);
inline FWide WideMulSigned(int64_t a, int64_t b);

inline FWide WideSub(const FWide &a, const FWide &b)
{
	return {a.Hi - b.Hi - (a.Lo < b.Lo ? 1 : 0), a.Lo - b.Lo};
}

// a >> shift and a << shift, for shifts 0..127.
inline FWide WideShiftRight(const FWide &a, int shift)
{
	if (shift == 0)
		return a;
	if (shift >= 64)
		return {0, a.Hi >> (shift - 64)};
	return {a.Hi >> shift, (a.Lo >> shift) | (a.Hi << (64 - shift))};
}

inline FWide WideShiftLeft(const FWide &a, int shift)
{
	if (shift == 0)
		return a;
	if (shift >= 64)
		return {a.Lo << (shift - 64), 0};
	return {(a.Hi << shift) | (a.Lo >> (64 - shift)), a.Lo << shift};
}

inline FWide WideMulSignedHalves(int64_t a, int64_t b)
{
	const uint64_t ua = a < 0 ? uint64_t(0) - uint64_t(a) : uint64_t(a);
	const uint64_t ub = b < 0 ? uint64_t(0) - uint64_t(b) : uint64_t(b);
	const FWide product = WideMulHalves(ua, ub);
	return (a < 0) != (b < 0) ? WideSub({}, product) : product;
}

inline FWide WideMulSigned(int64_t a, int64_t b)
{
#if defined(__SIZEOF_INT128__)
	const __int128 product = static_cast<__int128>(a) * b;
	return {uint64_t(static_cast<unsigned __int128>(product) >> 64), uint64_t(product)};
#else
	return WideMulSignedHalves(a, b);
#endif
}

// Leading zero bits, 128 for zero.
inline int WideLeadingZeros(const FWide &a)
{
	return a.Hi != 0 ? std::countl_zero(a.Hi) : 64 + std::countl_zero(a.Lo);
}

// The full product of a 32-bit and a 64-bit value.
inline FWide WideMul32(uint32_t a, uint64_t b)
{
	const uint64_t low = uint64_t(a) * uint32_t(b);
	const uint64_t high = uint64_t(a) * (b >> 32) + (low >> 32);
	return {high >> 32, (high << 32) | uint32_t(low)};
}

// The product of a and b where it fits 128 bits.
inline FWide WideMulBy(const FWide &a, uint64_t b)
{
	const FWide low = WideMul(a.Lo, b);
	return {low.Hi + a.Hi * b, low.Lo};
}

inline FWide WideAdd(const FWide &a, const FWide &b)
{
	const uint64_t low = a.Lo + b.Lo;
	return {a.Hi + b.Hi + (low < a.Lo ? 1 : 0), low};
}

// The sign of a two's-complement value: -1, 0 or 1.
inline int WideSign(const FWide &a)
{
	if (int64_t(a.Hi) < 0)
		return -1;
	return a.Hi == 0 && a.Lo == 0 ? 0 : 1;
}

// A two's-complement value over a nonzero divisor, truncated toward zero
// and saturated to the 32-bit range (a far value must never wrap into a
// plausible near one).
int32_t WideQuotientSaturated32(const FWide &value, int64_t divisor);

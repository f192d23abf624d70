// The renderer's 128-bit helper against the compiler's own 128-bit type of
// this machine: products, shifts and rounded quotients over a table of edge
// values (powers of two and their neighbours, all-ones halves) and a fixed
// pseudo-random spread.
#include <gtest/gtest.h>

#include <vector>

#include "render/r_wide.h"

#if defined(__SIZEOF_INT128__)
namespace
{
using u128 = unsigned __int128;

u128 Native(const FWide &w) { return (u128(w.Hi) << 64) | w.Lo; }

std::vector<uint64_t> Values()
{
	std::vector<uint64_t> out = {0, 1, 2, 3, 0xFFFFFFFFu, 0x100000000u, ~uint64_t(0), ~uint64_t(0) - 1,
		uint64_t(1) << 63, (uint64_t(1) << 63) + 1, (uint64_t(1) << 63) - 1, 0x8000000080000000u};
	uint64_t x = 0x9E3779B97F4A7C15u;
	for (int i = 0; i < 200; ++i)
	{
		x ^= x << 13;
		x ^= x >> 7;
		x ^= x << 17;
		out.push_back(x >> (i % 64));
	}
	return out;
}
}  // namespace

TEST(RenderWide, ProductsAndShiftsMatchTheNativeType)
{
	const std::vector<uint64_t> values = Values();
	for (const uint64_t a : values)
		for (const uint64_t b : values)
		{
			const FWide p = WideMul(a, b);
			ASSERT_EQ(Native(p), u128(a) * b) << a << " * " << b;
			ASSERT_EQ(WideMulHalves(a, b), p) << a << " * " << b;
			const __int128 signedProduct = static_cast<__int128>(int64_t(a)) * int64_t(b);
			ASSERT_EQ(Native(WideMulSigned(int64_t(a), int64_t(b))), static_cast<u128>(signedProduct));
			ASSERT_EQ(WideMulSignedHalves(int64_t(a), int64_t(b)), WideMulSigned(int64_t(a), int64_t(b)));
			ASSERT_EQ(Native(WideMul32(uint32_t(a), b)), u128(uint32_t(a)) * b) << a << " * " << b;
			const int shift = int(b % 128);
			ASSERT_EQ(Native(WideShiftRight(p, shift)), Native(p) >> shift);
			ASSERT_EQ(Native(WideShiftLeft(p, shift)), Native(p) << shift);
			ASSERT_EQ(Native(WideSub(p, FWide{0, a})), Native(p) - a);
		}
}

TEST(RenderWide, QuotientsAreWithinAUnitOfTheRoundedOne)
{
	const std::vector<uint64_t> values = Values();
	for (const uint64_t a : values)
		for (const uint64_t b : values)
		{
			const FWide den = WideShiftRight(WideMul(b, b | 1), int(a % 64));
			if (den == FWide{})
				continue;
			const FWideDivisor divisor(den);
			for (const int up : {0, 32})
			{
				const FWide num = WideMul(a, a >> (b % 64));
				const u128 wanted = ((Native(num) << up) + Native(den) / 2) / Native(den);
				// Past 2^63, or a numerator that would not fit shifted.
				if ((Native(num) >> (128 - up - 1)) != 0 && up != 0)
					continue;
				const uint64_t got = divisor.Divide(num, up);
				if (wanted >= (u128(1) << 63))
				{
					ASSERT_TRUE(got == NoWideQuotient || u128(got) + 2 >= (u128(1) << 63)) << a << " " << b;
					continue;
				}
				ASSERT_NE(got, NoWideQuotient) << a << " " << b;
				// Both sides are cut to 64 bits: a unit or two, and a part in
				// 2^61 of large quotients.
				const u128 slack = 2 + (wanted >> 61);
				ASSERT_LE(got > wanted ? u128(got) - wanted : wanted - got, slack) << a << " / " << b << " up " << up;
			}
			// The same quotient as a ratio taken times a value.
			const FRatio ratio = divisor.Ratio(FWide{0, a});
			for (const uint64_t v : {uint64_t(1), uint64_t(3), b >> 40, uint64_t(0xFFFFFFFFu)})
			{
				const u128 wanted = (u128(a) * v + Native(den) / 2) / Native(den);
				const uint64_t got = ratio.Times(v);
				if (wanted >= (u128(1) << 62) || v == 0)
					continue;
				ASSERT_NE(got, NoWideQuotient) << a << " " << b << " " << v;
				const u128 slack = 2 + (wanted >> 60);
				ASSERT_LE(got > wanted ? u128(got) - wanted : wanted - got, slack) << a << " * " << v << " / " << b;
			}
		}
}

TEST(RenderWide, ApproximateQuotientsAreWithinTheirPrecision)
{
	const std::vector<uint64_t> values = Values();
	for (const uint64_t a : values)
		for (const uint64_t b : values)
		{
			const int64_t num = int64_t(a >> 2), den = int64_t(b >> (1 + a % 62));
			if (den <= 0 || num / den >= (int64_t(1) << 31))
				continue;
			const int64_t wanted = num / den;
			const int64_t got = R_ApproxQuotient(num, den);
			// 22 good bits, and the last unit cut.
			ASSERT_LE(got > wanted ? got - wanted : wanted - got, 2 + (wanted >> 21)) << num << " / " << den;
		}
	EXPECT_EQ(R_ApproxQuotient(0, 5), 0);
}
#endif

// The 16.16 quotient saturates where the true one leaves 32 bits.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/m_fixed.h"
#include "core/m_wideint.h"

TEST(FixedPoint, QuotientsSaturateOutsideTheRange)
{
	struct FCase
	{
		const char *Name;
		fixed_t A, B, Quotient;
	} cases[] = {
		{"an exact quotient", 6 * FRACUNIT, 3 * FRACUNIT, 2 * FRACUNIT},
		{"a fraction", FRACUNIT, 4 * FRACUNIT, FRACUNIT / 4},
		{"a negative divisor", 6 * FRACUNIT, -3 * FRACUNIT, -2 * FRACUNIT},
		{"both negative", -6 * FRACUNIT, -3 * FRACUNIT, 2 * FRACUNIT},
		{"a zero divisor", FRACUNIT, 0, INT32_MAX},
		{"a negative over zero", -FRACUNIT, 0, INT32_MIN},
		{"zero over zero", 0, 0, INT32_MAX},
		{"|a| >> 15 just below |b|: computed", 0x7FFF, 1, 0x7FFF0000},
		{"|a| >> 15 equal to |b|: saturated", 0x8000, 1, INT32_MAX},
		{"signs differ at the boundary", -0x8000, 1, INT32_MIN},
		{"signs differ, the divisor negative", 0x8000, -1, INT32_MIN},
		{"the most negative dividend", INT32_MIN, FRACUNIT, INT32_MIN},
		{"the most negative dividend over -1.0", INT32_MIN, -FRACUNIT, INT32_MAX},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(FixedDiv(c.A, c.B), c.Quotient) << c.Name;
}

// The wide sums and quotients against the host compiler's own 128-bit
// integers, which the device's compiler lacks: products at the 64-bit edges,
// sums that carry, and quotients at and past the 32-bit range, then a
// fixed-seed sweep. (The products' two paths are held to each other by the
// renderer's tests.)
TEST(WideInt, SumsAndSaturatedQuotientsMatchExactArithmetic)
{
	using Exact = __int128;
	const auto check = [](int64_t a, int64_t b, int64_t c, int64_t d, int64_t divisor) {
		const FWide wide = WideAdd(WideMulSignedHalves(a, b), WideMulSignedHalves(c, d));
		const Exact exact = Exact(a) * b + Exact(c) * d;
		ASSERT_EQ(wide.Lo, uint64_t(exact)) << a << " " << b << " " << c << " " << d;
		ASSERT_EQ(wide.Hi, uint64_t(exact >> 64)) << a << " " << b << " " << c << " " << d;
		ASSERT_EQ(WideSign(wide), exact < 0 ? -1 : exact > 0 ? 1 : 0);
		const Exact quotient = exact / divisor;
		const int32_t expected = quotient > INT32_MAX ? INT32_MAX : quotient < INT32_MIN ? INT32_MIN : int32_t(quotient);
		ASSERT_EQ(WideQuotientSaturated32(wide, divisor), expected)
			<< a << " " << b << " " << c << " " << d << " / " << divisor;
	};
	const int64_t edges[] = {0, 1, -1, 2, INT32_MAX, INT32_MIN, int64_t(1) << 32, -(int64_t(1) << 32), (int64_t(1) << 33) - 1,
		INT64_MAX, INT64_MIN, INT64_MIN + 1, 65536, -65536, 0x123456789ABCDEFll};
	for (int64_t a : edges)
		for (int64_t b : edges)
			for (int64_t divisor : {int64_t(1), int64_t(-1), int64_t(3), int64_t(-65536), int64_t(1) << 40, INT64_MAX, INT64_MIN})
				check(a, b, 0, 0, divisor), check(a, b, -1, 1, divisor), check(a, b, a, 3, divisor);

	uint64_t state = 0x9E3779B97F4A7C15ull;
	const auto next = [&state] {
		state ^= state << 13, state ^= state >> 7, state ^= state << 17;
		// Spread the magnitudes (play's values are mostly 32 to 34 bits
		// wide), below 2^62 so that a sum of two products stays exact.
		return int64_t(state) >> (1 + state % 40);
	};
	for (int i = 0; i < 20000; ++i)
	{
		const int64_t a = next(), b = next(), c = next(), d = next();
		const int64_t divisor = next();
		check(a, b, c, d, divisor == 0 ? 1 : divisor);
	}
}

// The 16.16 quotient saturates where the true one leaves 32 bits.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/m_fixed.h"

// The limit is where |a| >> 15 reaches |b|. For 0x7FFF over 1 the shift gives 0, and the quotient
// 0x7FFF0000 fits. For 0x8000 over 1 it gives 1, and the true quotient 0x80000000 is one more than
// INT32_MAX. The signs pick which end is returned; zero over zero counts as positive.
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

// The one division of the 128-bit helper, bit by bit: play calls it for far
// crossings and slides only, where a quotient leaves 64 bits.
#include "core/m_wideint.h"

namespace
{
int32_t Saturate32(int64_t value)
{
	return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}
}  // namespace

int32_t WideQuotientSaturated32(const FWide &value, int64_t divisor)
{
	const int64_t low = int64_t(value.Lo);
	const bool fits64 = value.Hi == (low < 0 ? ~uint64_t(0) : 0);
	if (fits64 && !(low == INT64_MIN && divisor == -1))
		return Saturate32(low / divisor);
	const bool negative = (WideSign(value) < 0) != (divisor < 0);
	const FWide magnitude = WideSign(value) < 0 ? WideSub({}, value) : value;
	const uint64_t d = divisor < 0 ? 0 - uint64_t(divisor) : uint64_t(divisor);
	// Long division a bit at a step; the remainder stays below 2d, whose
	// 65th bit is kept apart.
	uint64_t remainder = 0;
	FWide quotient;
	for (int bit = 127; bit >= 0; --bit)
	{
		const bool carry = (remainder >> 63) != 0;
		const uint64_t next = bit >= 64 ? (magnitude.Hi >> (bit - 64)) & 1 : (magnitude.Lo >> bit) & 1;
		remainder = (remainder << 1) | next;
		if (!carry && remainder < d)
			continue;
		remainder -= d;
		if (bit >= 64)
			quotient.Hi |= uint64_t(1) << (bit - 64);
		else
			quotient.Lo |= uint64_t(1) << bit;
	}
	if (quotient.Hi != 0 || quotient.Lo > uint64_t(INT32_MAX) + (negative ? 1 : 0))
		return negative ? INT32_MIN : INT32_MAX;
	return negative ? int32_t(0 - int64_t(quotient.Lo)) : int32_t(quotient.Lo);
}

// Signed 128-bit sums of 64-bit products, for the few play computations whose
// intermediate values leave 64 bits (cross products and projections of far
// positions). The device's compiler has no 128-bit integer type on its 32-bit
// target, so this is written out in two 64-bit halves; results are those of
// exact arithmetic, quotients truncated toward zero.
#pragma once

#include <cstdint>

struct FWideInt
{
	int64_t High = 0;   // the upper 64 bits, two's complement with Low
	uint64_t Low = 0;

	static FWideInt From(int64_t value) { return {value < 0 ? -1 : 0, uint64_t(value)}; }

	// The exact product of two 64-bit values.
	static FWideInt Product(int64_t a, int64_t b)
	{
		const bool negative = (a < 0) != (b < 0);
		const uint64_t ua = a < 0 ? 0 - uint64_t(a) : uint64_t(a);
		const uint64_t ub = b < 0 ? 0 - uint64_t(b) : uint64_t(b);
		const uint64_t aLow = ua & 0xFFFFFFFFu, aHigh = ua >> 32;
		const uint64_t bLow = ub & 0xFFFFFFFFu, bHigh = ub >> 32;
		const uint64_t lowLow = aLow * bLow;
		const uint64_t middle1 = aHigh * bLow;
		const uint64_t middle2 = aLow * bHigh;
		const uint64_t highHigh = aHigh * bHigh;
		const uint64_t carry = ((lowLow >> 32) + (middle1 & 0xFFFFFFFFu) + (middle2 & 0xFFFFFFFFu)) >> 32;
		FWideInt magnitude;
		magnitude.Low = lowLow + (middle1 << 32) + (middle2 << 32);
		magnitude.High = int64_t(highHigh + (middle1 >> 32) + (middle2 >> 32) + carry);
		return negative ? -magnitude : magnitude;
	}

	FWideInt operator-() const
	{
		FWideInt out;
		out.Low = 0 - Low;
		out.High = int64_t(~uint64_t(High) + (Low == 0 ? 1 : 0));
		return out;
	}

	FWideInt operator+(const FWideInt &other) const
	{
		FWideInt out;
		out.Low = Low + other.Low;
		out.High = int64_t(uint64_t(High) + uint64_t(other.High) + (out.Low < Low ? 1 : 0));
		return out;
	}

	FWideInt operator-(const FWideInt &other) const { return *this + -other; }

	int Sign() const { return High < 0 ? -1 : (High == 0 && Low == 0 ? 0 : 1); }

	// True when the value fits a 64-bit integer.
	bool FitsInt64() const { return High == (int64_t(Low) < 0 ? -1 : 0); }

	// The quotient by a nonzero divisor, truncated toward zero and saturated
	// to the 32-bit range.
	int32_t QuotientSaturated32(int64_t divisor) const
	{
		if (FitsInt64() && !(int64_t(Low) == INT64_MIN && divisor == -1))
			return Saturate32(int64_t(Low) / divisor);
		const bool negative = (Sign() < 0) != (divisor < 0);
		const FWideInt magnitude = Sign() < 0 ? -*this : *this;
		const uint64_t d = divisor < 0 ? 0 - uint64_t(divisor) : uint64_t(divisor);
		// Long division, one bit a step; the remainder stays below 2d, which
		// may need a 65th bit, kept apart.
		uint64_t remainder = 0;
		uint64_t quotientHigh = 0, quotientLow = 0;
		for (int bit = 127; bit >= 0; --bit)
		{
			const bool overflow = (remainder >> 63) != 0;
			const uint64_t next = bit >= 64 ? (uint64_t(magnitude.High) >> (bit - 64)) & 1 : (magnitude.Low >> bit) & 1;
			remainder = (remainder << 1) | next;
			if (overflow || remainder >= d)
			{
				remainder -= d;
				if (bit >= 64)
					quotientHigh |= uint64_t(1) << (bit - 64);
				else
					quotientLow |= uint64_t(1) << bit;
			}
		}
		if (quotientHigh != 0 || quotientLow > uint64_t(INT32_MAX) + (negative ? 1 : 0))
			return negative ? INT32_MIN : INT32_MAX;
		return negative ? int32_t(0 - int64_t(quotientLow)) : int32_t(quotientLow);
	}

private:
	static int32_t Saturate32(int64_t value)
	{
		return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
	}
};

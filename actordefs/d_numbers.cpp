// The definition language's shared number readers. The value goes through
// single precision first because the definitions were always read that way:
// 0.1 must give the same fixed-point value everywhere it is written.
#include "actordefs/d_numbers.h"

#include <cstdint>

#include "core/m_misc.h"
#include "core/sc_man.h"

int32_t DEF_FixedFromFloat(double value)
{
	// Far outside the fixed-point range the narrowing itself would overflow
	// the float; the result saturates either way.
	constexpr double beyondRange = 1e9;
	if (value > beyondRange || value < -beyondRange)
		return value > 0 ? INT32_MAX : INT32_MIN;
	const float single = float(value);
	return SaturateToInt32(double(single) * 65536.0);
}

int32_t DEF_ParseFixed(FScriptScanner &sc)
{
	if (sc.SC_TryFloat())
		return DEF_FixedFromFloat(sc.FloatValue);
	if (!sc.SC_NextString())
		sc.SC_RaiseScriptError("Missing floating-point number (unexpected end of file).");
	sc.SC_RaiseScriptError("Bad numeric constant \"%s\".", sc.TokenText);
}

// Numbers of the definition language that its readers share: a fixed-point
// argument or property value read from the text.
#pragma once

#include <cstdint>

class FScriptScanner;

// The next token as a 16.16 fixed-point value: read as a number, narrowed to
// single precision, times 65536 truncated toward zero and saturated to 32
// bits (NaN gives 0). Text that is no number is the script error "Bad
// numeric constant "%s".".
int32_t DEF_ParseFixed(FScriptScanner &sc);
// The same conversion of a value already read.
int32_t DEF_FixedFromFloat(double value);

// The engine's printf-style formatter.
//
// It walks a format and its arguments and hands the text, piece by piece, to an
// output function, so formatted text lands in any sink without an intermediate
// buffer (FRefString's Printf family is the sink in practice). Integers,
// characters and strings are converted here; finite floating-point values go
// through the C library's snprintf. It allocates nothing except for a floating
// field too long for its stack buffer.
//
// Formats are literals: the format attributes let the compiler check every call
// against its arguments. The "n" conversion consumes its pointer and stores
// nothing.
#pragma once

#include <cstdarg>

// Receives `count` characters (not terminated; count may be 0) and returns how
// many it took.
using FFormatOutput = int (*)(void *user, const char *text, int count);

// Conversion flags, as FormatFloatField receives them.
enum EFormatFlag
{
	FMTF_LeftJustify = 1 << 0,  // "-"
	FMTF_PlusSign = 1 << 1,     // "+"
	FMTF_ZeroPad = 1 << 2,      // "0"
	FMTF_BlankSign = 1 << 3,    // " "
	FMTF_Alternate = 1 << 4,    // "#"
};

// Both return the sum of what the output function returned.
int FormatTextV(FFormatOutput output, void *user, const char *format, va_list args)
	__attribute__((format(printf, 3, 0)));
int FormatText(FFormatOutput output, void *user, const char *format, ...)
	__attribute__((format(printf, 3, 4)));

// One finite floating-point conversion (letter e, E, f, F, g or G) with the
// given flags, precision and width; returns what the output function returned.
int FormatFloatField(FFormatOutput output, void *user, int flags, int precision, int width,
                     double value, char letter);

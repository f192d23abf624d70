// Small helpers used all over the program: paths and file names, numbers in
// text, C escapes, wildcards, the time of day and owned C strings.
//
// Paths use "/" as separator; text from outside goes through
// FixPathSeparators before it reaches the other path helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/refstring.h"

// Turns every backslash into "/", in place.
void FixPathSeparators(char *path);

// True when every character is a digit or "-". The check is deliberately that
// loose: "", "-" and "1-2" pass, and callers rely on it only to tell numbers
// from names.
bool IsNumericString(const char *text);

// Decodes C escapes in place ("\n", "\x41", "\101", "\c" for the font colour
// escape, a backslash-newline continuation...) and returns the new length. The
// result may hold zero bytes, so callers use the length, not strlen. A lone
// backslash at the very end is dropped.
size_t DecodeCEscapes(char *text);

struct FGUID
{
	uint32_t Data1;
	uint16_t Data2;
	uint16_t Data3;
	uint8_t Data4[8];
};
static_assert(sizeof(FGUID) == 16);

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" and its NUL.
constexpr size_t GUIDTextSize = 39;

// Writes the GUID as lower-case text; a smaller buffer gets a cut-off text.
void FormatGUID(char *buffer, size_t bufferSize, const FGUID &guid);

// The local time in the C library's asctime layout, ending with a newline
// ("Pre Jan 01 00:00:00 1970\n" when the local time is unknown). The text lives
// in a static buffer that the next call overwrites.
const char *CurrentTimeString();

// Case-insensitive match with "?" (one character) and "*" (any run). A null
// pattern or a null text matches.
bool WildcardMatch(const char *pattern, const char *text);

// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigit(char c);

// Value of a text of hexadecimal digits, wrapping at 32 bits; any other
// character prints "Bad hex number" and gives 0.
int32_t ParseHex(const char *text);

// strtol with the result the device's 32-bit long gives: a value out of range
// saturates. Text that is not a number reads as 0.
int32_t StrToLong32(const char *text, int base);

// A double as an int32 without the undefined conversion of values out of
// range: they give the nearest limit, and NaN (which has none) gives 0.
int32_t SaturateToInt32(double value);
// A 64-bit integer as an int32, values out of range giving the nearest limit.
constexpr int32_t ClampToInt32(int64_t value)
{
	return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}

// "$" or "0x" and hexadecimal digits, else a decimal number as strtol reads it,
// saturated to 32 bits as on the device.
int32_t ParseIntegerText(const char *text);

// True when the file opens for reading.
bool FileExists(const char *name);

// Length of an open stream in bytes; the stream position is kept.
int64_t FileLength(FILE *file);

// Owned C strings, allocated with new[] and released with delete[].
char *CopyString(const char *text);
// Replaces *owned by a copy of text (null: an empty string) unless text is
// *owned itself. text may point into *owned.
void ReassignString(char **owned, const char *text);

// Appends the extension unless the path's last component already has one. A
// "." as the path's first character does not count as an extension. Returns
// false, leaving the path as it was, when the result would not fit in
// bufferSize bytes with its NUL.
bool AddMissingExtension(char *path, size_t bufferSize, const char *extension);

// The same rule on a string, in place.
void DefaultExtensionString(FRefString &path, const char *extension);

// The last path component, cut at its first "." unless the extension is kept.
FRefString PathBaseName(const char *path, bool keepExtension = false);
// The path up to and including its last "/" that is not the final character;
// "" when there is none.
FRefString PathDirPart(const char *path);

// Directories are expected to exist on this platform; nothing is created.
void MakeDirectoryPath(const char *path);

// General helpers: paths, numbers in text, C escapes, wildcards, the time of
// day and owned C strings.
//
// Character tests here are written out instead of using <cctype>: the texts are
// file names, script tokens and console input, and their meaning must not
// change with the C library's locale.
#include "core/m_misc.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/m_print.h"

namespace
{
bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct FSimpleEscape
{
	char Letter;
	char Byte;
};

// The text-colour escape of the program's fonts.
constexpr char TextColorEscape = '\x1c';

constexpr FSimpleEscape SimpleEscapes[] = {
	{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'},
	{'t', '\t'}, {'v', '\v'}, {'c', TextColorEscape},
};

// Any other escaped character stands for itself, which covers "\\", "\"",
// "\'" and "\?".
char DecodeSimpleEscape(char letter)
{
	for (const FSimpleEscape &escape : SimpleEscapes)
	{
		if (escape.Letter == letter)
			return escape.Byte;
	}
	return letter;
}

// Decodes the escape whose letter or first digit is at *in (the backslash is
// already consumed) and advances *in past it.
char DecodeEscape(const char **in)
{
	const char *p = *in;
	const char first = *p++;
	if (IsOctalDigit(first))
	{
		unsigned value = static_cast<unsigned>(first - '0');
		for (int digits = 1; digits < 3 && IsOctalDigit(*p); ++digits)
			value = value * 8 + static_cast<unsigned>(*p++ - '0');
		*in = p;
		return static_cast<char>(value & 0xFF);
	}
	if (first == 'x' || first == 'X')
	{
		// No digit after the x gives a zero byte.
		unsigned value = 0;
		for (int digits = 0; digits < 2 && HexDigit(*p) >= 0; ++digits)
			value = value * 16 + static_cast<unsigned>(HexDigit(*p++));
		*in = p;
		return static_cast<char>(value);
	}
	*in = p;
	return DecodeSimpleEscape(first);
}

// The rest of a pattern after a "*", tried against the text from here and from
// every later position. A position whose character cannot begin the rest is
// skipped without recursing, which keeps the common "*.ext" patterns linear.
bool MatchAfterStar(const char *rest, const char *text)
{
	if (*rest == '\0')
		return true;
	const bool restStartsLiteral = *rest != '?' && *rest != '*';
	for (; *text != '\0'; ++text)
	{
		if (restStartsLiteral && LowerAscii(*rest) != LowerAscii(*text))
			continue;
		if (WildcardMatch(rest, text))
			return true;
	}
	return WildcardMatch(rest, text);
}


// True when the last path component of the text has an extension. The first
// character is never looked at, so ".name" counts as having none.
bool HasExtension(const char *path, size_t length)
{
	for (size_t i = length; i > 1 && path[i - 1] != '/'; --i)
	{
		if (path[i - 1] == '.')
			return true;
	}
	return false;
}

constexpr const char *DayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char *MonthNames[12] = {
	"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};
}  // namespace

void FixPathSeparators(char *path)
{
	for (char *p = path; *p != '\0'; ++p)
	{
		if (*p == '\\')
			*p = '/';
	}
}

bool IsNumericString(const char *text)
{
	for (const char *p = text; *p != '\0'; ++p)
	{
		if ((*p < '0' || *p > '9') && *p != '-')
			return false;
	}
	return true;
}

size_t DecodeCEscapes(char *text)
{
	const char *in = text;
	char *out = text;
	while (*in != '\0')
	{
		if (*in != '\\')
		{
			*out++ = *in++;
			continue;
		}
		++in;
		if (*in == '\0')
			break;
		if (*in == '\n')
		{
			++in;
			continue;
		}
		*out++ = DecodeEscape(&in);
	}
	*out = '\0';
	return static_cast<size_t>(out - text);
}

void FormatGUID(char *buffer, size_t bufferSize, const FGUID &guid)
{
	snprintf(buffer, bufferSize, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
		static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
		static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2],
		guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
}

// Written out in asctime's layout rather than calling it: asctime's fixed
// buffer overflows for years past 9999, and this stays in English whatever the
// locale.
const char *CurrentTimeString()
{
	static char text[64];
	const time_t now = time(nullptr);
	struct tm local;
	if (localtime_r(&now, &local) == nullptr)
		return "Pre Jan 01 00:00:00 1970\n";
	snprintf(text, sizeof(text), "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", DayNames[local.tm_wday],
		MonthNames[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
		local.tm_year + 1900);
	return text;
}

bool WildcardMatch(const char *pattern, const char *text)
{
	if (pattern == nullptr || text == nullptr)
		return true;
	for (; *pattern != '\0'; ++pattern, ++text)
	{
		if (*pattern == '*')
			return MatchAfterStar(pattern + 1, text);
		if (*text == '\0')
			return false;
		if (*pattern != '?' && LowerAscii(*pattern) != LowerAscii(*text))
			return false;
	}
	return *text == '\0';
}

int HexDigit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

int32_t ParseHex(const char *text)
{
	uint32_t value = 0;
	for (const char *p = text; *p != '\0'; ++p)
	{
		const int digit = HexDigit(*p);
		if (digit < 0)
		{
			C_Print("Bad hex number: %s\n", text);
			return 0;
		}
		value = value * 16 + static_cast<uint32_t>(digit);
	}
	return static_cast<int32_t>(value);
}

// Only a lower-case "0x" is a prefix: "0X1F" reads as decimal, giving 0.
int32_t ParseIntegerText(const char *text)
{
	if (text[0] == '$')
		return ParseHex(text + 1);
	if (text[0] == '0' && text[1] == 'x')
		return ParseHex(text + 2);
	return StrToLong32(text, 10);
}

bool FileExists(const char *name)
{
	if (name[0] == '\0')
		return false;
	FILE *file = fopen(name, "rb");
	if (file == nullptr)
		return false;
	fclose(file);
	return true;
}

int64_t FileLength(FILE *file)
{
	const off_t position = ftello(file);
	fseeko(file, 0, SEEK_END);
	const off_t length = ftello(file);
	fseeko(file, position, SEEK_SET);
	return length;
}

char *CopyString(const char *text)
{
	if (text == nullptr)
		text = "";
	const size_t size = strlen(text) + 1;
	char *copy = new char[size];
	memcpy(copy, text, size);
	return copy;
}

void ReassignString(char **owned, const char *text)
{
	if (*owned == text)
		return;
	// Copy before releasing: text may be a tail of the old string.
	char *copy = CopyString(text);
	delete[] *owned;
	*owned = copy;
}

bool AddMissingExtension(char *path, size_t bufferSize, const char *extension)
{
	const size_t length = strlen(path);
	if (HasExtension(path, length))
		return true;
	const size_t extensionLength = strlen(extension);
	if (bufferSize <= length || extensionLength >= bufferSize - length)
		return false;
	memcpy(path + length, extension, extensionLength + 1);
	return true;
}

void DefaultExtensionString(FRefString &path, const char *extension)
{
	if (!HasExtension(path.GetChars(), path.Len()))
		path += extension;
}

FRefString PathBaseName(const char *path, bool keepExtension)
{
	const char *slash = strrchr(path, '/');
	const char *base = slash != nullptr ? slash + 1 : path;
	const size_t length = keepExtension ? strlen(base) : strcspn(base, ".");
	return FRefString(base, length);
}

FRefString PathDirPart(const char *path)
{
	for (size_t i = strlen(path); i > 1; --i)
	{
		if (path[i - 2] == '/')
			return FRefString(path, i - 1);
	}
	return FRefString();
}

void MakeDirectoryPath(const char *) {}

int32_t StrToLong32(const char *text, int base)
{
	// long is 64 bits here and 32 on the device, whose strtol saturates.
	const long value = strtol(text, nullptr, base);
	if (value > INT32_MAX)
		return INT32_MAX;
	if (value < INT32_MIN)
		return INT32_MIN;
	return static_cast<int32_t>(value);
}

int32_t SaturateToInt32(double value)
{
	if (std::isnan(value))
		return 0;
	if (value >= 2147483647.0)
		return INT32_MAX;
	if (value <= -2147483648.0)
		return INT32_MIN;
	return int32_t(value);
}

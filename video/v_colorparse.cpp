// Colour names: the X11 colour list in the X11R6RGB lump, and the parser that
// takes either a listed name or hexadecimal colour text.
//
// The lump holds one colour a line as "red green blue name" (decimal 0..255,
// the name running to the end of the line) and '!' comment lines. Look-ups
// are rare (console variables, definition lumps), so the lump is read afresh
// each time rather than kept as a table.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "console/c_print.h"
#include "core/refstring.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "video/v_palette.h"

namespace
{
enum class ELineResult
{
	Skip,     // blank or comment
	Entry,
	Corrupt,
};

struct FColorLine
{
	int Rgb[3];
	const char *Name;
	size_t NameLength;
};

const char *SkipBlanks(const char *c, const char *end)
{
	while (c < end && (*c == ' ' || *c == '\t'))
		++c;
	return c;
}

// One line [c, end) without its line break.
ELineResult ParseLine(const char *c, const char *end, FColorLine &line)
{
	c = SkipBlanks(c, end);
	while (end > c && isspace(uint8_t(end[-1])))
		--end;
	if (c == end || *c == '!')
		return ELineResult::Skip;
	for (int &channel : line.Rgb)
	{
		c = SkipBlanks(c, end);
		int value = 0;
		int digits = 0;
		for (; c < end && isdigit(uint8_t(*c)) && digits < 4; ++c, ++digits)
			value = value * 10 + (*c - '0');
		if (digits == 0 || digits == 4 || value > 255)
			return ELineResult::Corrupt;
		channel = value;
	}
	if (c == end || (*c != ' ' && *c != '\t'))
		return ELineResult::Corrupt;
	c = SkipBlanks(c, end);
	if (c == end)
		return ELineResult::Corrupt;
	line.Name = c;
	line.NameLength = size_t(end - c);
	return ELineResult::Entry;
}

bool NameMatches(const FColorLine &line, const char *name)
{
	return strlen(name) == line.NameLength && W_CompareNoCaseN(line.Name, name, line.NameLength) == 0;
}
}  // namespace

void V_LookupColorName(char *out, size_t outSize, const char *name)
{
	if (outSize == 0)
		return;
	out[0] = '\0';
	if (name == nullptr)
		return;
	const int lump = W_FindLumpNum("X11R6RGB");
	if (lump < 0)
	{
		C_Print("X11R6RGB lump not found\n");
		return;
	}
	const FRefString text = ConstructStringFromLump(lump);
	const char *c = text.GetChars();
	// The text ends at its terminator, which the length may count.
	const char *const end = c + strnlen(c, text.Len());
	while (c < end)
	{
		const char *lineEnd = static_cast<const char *>(memchr(c, '\n', size_t(end - c)));
		if (lineEnd == nullptr)
			lineEnd = end;
		FColorLine line;
		const ELineResult result = ParseLine(c, lineEnd, line);
		if (result == ELineResult::Corrupt)
		{
			C_Print("X11R6RGB lump is corrupt\n");
			return;
		}
		if (result == ELineResult::Entry && NameMatches(line, name))
		{
			snprintf(out, outSize, "#%02x%02x%02x", line.Rgb[0], line.Rgb[1], line.Rgb[2]);
			return;
		}
		c = lineEnd + 1;
	}
}

uint32_t V_ParseColorName(FScriptScanner *, const char *text)
{
	if (text == nullptr)
		return 0;
	// No colour name starts with a number sign, so such text is never looked up.
	if (text[0] != '#')
	{
		char named[16];
		V_LookupColorName(named, sizeof(named), text);
		if (named[0] != '\0')
			return V_ParseColorText(nullptr, named);
	}
	return V_ParseColorText(nullptr, text);
}

// Colour text as the console variables and user info write it: "#rrggbb",
// "#rgb", or up to three whitespace-separated hex pairs ("40 cf 00"). Colour
// names are looked up by the caller before the text comes here.
#include <cctype>
#include <cstring>

#include "core/m_misc.h"
#include "video/v_palette.h"

namespace
{
// Six hex digits, or three with each doubled; any other length is black.
uint32_t ParseNumberSignColor(const char *digits)
{
	const size_t length = strlen(digits);
	if (length != 6 && length != 3)
		return 0;
	uint32_t rgb = 0;
	for (size_t i = 0; i < length; ++i)
	{
		const int d = HexDigit(digits[i]);
		if (d < 0)
			return 0;
		rgb = length == 6 ? rgb << 4 | uint32_t(d) : rgb << 8 | uint32_t(d * 0x11);
	}
	return rgb;
}
}  // namespace

uint32_t V_ParseColorText(const uint8_t *, const char *text)
{
	if (text == nullptr)
		return 0;
	if (text[0] == '#')
		return ParseNumberSignColor(text + 1);

	uint32_t rgb = 0;
	const char *c = text;
	for (int component = 0; component < 3; ++component)
	{
		while (isspace(uint8_t(*c)))
			++c;
		int value = 0;
		int digits = 0;
		for (int d; digits < 2 && (d = HexDigit(*c)) >= 0; ++c, ++digits)
			value = value << 4 | d;
		if (digits == 1)
			value *= 0x11;
		rgb |= uint32_t(value) << (16 - 8 * component);
		// Whatever follows a pair within the same word is not part of it.
		while (*c != '\0' && !isspace(uint8_t(*c)))
			++c;
	}
	return rgb;
}

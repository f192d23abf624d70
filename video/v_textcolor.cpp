// Text colours by name and the selector that follows a colour escape byte.
//
// Names compare without case and without spaces, so "[LightBlue]" and
// "[light blue]" are the same colour. A selector never reads past the end of
// its text: a zero byte ends it, and so does the end of an unclosed "[".
#include <cctype>
#include <cstring>

#include "video/v_font.h"

namespace
{
const char *const ColorNames[NUM_TEXT_COLORS] = {
	"Brick", "Tan", "Gray", "Green", "Brown", "Gold", "Red", "Blue", "Orange", "White", "Yellow",
	"Default", "Black", "Light Blue", "Cream", "Olive", "Dark Green", "Dark Red", "Dark Brown",
	"Purple", "Dark Gray",
};

// Compares name[0, length) with a colour name, skipping spaces on both sides.
bool NameMatches(const char *name, size_t length, const char *colorName)
{
	const char *end = name + length;
	const char *c = colorName;
	for (;;)
	{
		while (name < end && *name == ' ')
			++name;
		while (*c == ' ')
			++c;
		if (name == end || *c == '\0')
			return name == end && *c == '\0';
		if (tolower(uint8_t(*name)) != tolower(uint8_t(*c)))
			return false;
		++name;
		++c;
	}
}

int ColorOfName(const char *name, size_t length)
{
	for (int color = 0; color < NUM_TEXT_COLORS; ++color)
	{
		if (NameMatches(name, length, ColorNames[color]))
			return color;
	}
	return CR_Untranslated;
}
}  // namespace

int V_TextColorByName(const char *name)
{
	return name != nullptr ? ColorOfName(name, strlen(name)) : int(CR_Untranslated);
}

int V_ParseColorEscape(const char *&cursor, int dashColor, int defaultColor)
{
	const uint8_t selector = uint8_t(*cursor);
	if (selector == '\0')
		return -1;
	if (selector == '[')
	{
		const char *name = cursor + 1;
		const char *close = strchr(name, ']');
		const char *end = close != nullptr ? close : name + strlen(name);
		cursor = close != nullptr ? close + 1 : end;
		return ColorOfName(name, size_t(end - name));
	}
	++cursor;
	if (selector == '-')
		return dashColor;
	if (isalpha(selector))
	{
		const int color = tolower(selector) - 'a';
		// Letters past the last colour select the caller's default.
		return color < NUM_TEXT_COLORS ? color : defaultColor;
	}
	return -1;
}

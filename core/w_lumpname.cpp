// The copies of eight-character lump names.
#include "core/w_lumpname.h"

#include <cstring>

namespace
{
// Written out so that the result does not depend on the C locale.
char AsciiUpper(char c)
{
	return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
}  // namespace

void W_UpperCopy8(char *dest8, const char *text)
{
	size_t i = 0;
	for (; i < 8 && text[i] != '\0'; ++i)
		dest8[i] = AsciiUpper(text[i]);
	// Zeroing the tail lets names be compared as eight whole bytes.
	for (; i < 8; ++i)
		dest8[i] = '\0';
}

void W_CopyName8(char *out9, const char *name, ENameCopy how)
{
	switch (how)
	{
	case ENameCopy::Bytes:
		memcpy(out9, name, 8);
		break;
	case ENameCopy::Text:
		strncpy(out9, name, 8);
		break;
	case ENameCopy::Upper:
		W_UpperCopy8(out9, name);
		break;
	}
	// Eight or more characters leave no terminator from the copies above: "ABCDEFGHI" becomes
	// "ABCDEFGH".
	out9[8] = '\0';
}

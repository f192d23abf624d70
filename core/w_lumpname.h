// Lump names: eight characters, NUL-padded, with no terminator when all eight
// are used. Programs keep them in nine-byte buffers so that they read as text;
// this is the one copy into such a buffer.
#pragma once

// How the eight characters are taken.
enum class ENameCopy
{
	Bytes,  // the eight bytes as they are, a NUL among them included
	Text,   // up to the first NUL, the rest zeroed
	Upper,  // up to the first NUL, upper-cased (ASCII), the rest zeroed
};

// Fills out9[0..7] from name as the mode says and terminates out9[8]. Bytes
// reads all eight bytes of name; the other modes stop at its NUL.
void W_CopyName8(char *out9, const char *name, ENameCopy how);

// At most 8 characters upper-cased (ASCII), the rest of the 8 bytes zeroed; no
// terminator after 8 characters.
void W_UpperCopy8(char *dest8, const char *text);

// Resource file containers: recognising a file's kind and turning its own
// directory into records of the lump directory.
//
// WAD files, zip packages, GRP and RFF archives and plain files are read here.
// Every count, offset and size a file stores is checked against the file
// before it is used: a WAD, GRP or RFF archive whose directory does not fit is
// refused whole, damaged zip entries are reported and left out, and loading
// always goes on with the next file.
#pragma once

#include <cstddef>
#include <cstdint>

// Adds one resource file to the collection. With length -1 the path is opened
// from disk; otherwise the file is `image` (an M_AllocChecked block of that
// length, taken over), and the path only names it. A file that cannot be
// opened, read or understood is reported and adds nothing.
void W_AttachFile(const char *path, uint8_t *image, int32_t length);

// XORs byte i of the buffer with the low 8 bits of key + i/2. Scrambles and
// unscrambles RFF directories (key = the directory offset) and map data of the
// games that store their maps that way.
void RFF_XorBlock(uint8_t *buffer, uint32_t key, size_t length);

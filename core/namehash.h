// The case-insensitive hash of names, shared by every table that looks texts
// up without regard to letter case (names, lump full names, the string table,
// console commands). There is one copy so that all of them agree.
#pragma once

#include <cstddef>
#include <cstdint>

// Hash of length bytes, each taken as unsigned with only 'A'-'Z' lowered (the
// locale plays no part). No bytes, or none at all, give 0.
uint32_t HashLowercaseBytes(const char *bytes, size_t length);
uint32_t MakeNameHash(const char *text);
uint32_t MakeNameHashLen(const char *text, size_t length);

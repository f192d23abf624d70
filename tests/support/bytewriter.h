// Little-endian byte appenders shared by the test writers of resource files.
#pragma once

#include <cstdint>
#include <string>

inline void AppendLE16(std::string &out, uint16_t value)
{
	out += char(value & 0xFF);
	out += char(value >> 8);
}

inline void AppendLE32(std::string &out, uint32_t value)
{
	for (int shift = 0; shift < 32; shift += 8)
		out += char((value >> shift) & 0xFF);
}

// The text cut or NUL-padded to exactly `width` bytes.
inline std::string FixedField(const std::string &text, size_t width)
{
	std::string field = text.substr(0, width);
	field.resize(width, '\0');
	return field;
}

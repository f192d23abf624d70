// Builds demo files byte by byte, so that tests can make well-formed demos
// and exactly the damaged ones they need: big-endian numbers and chunks
// padded to an even length, the pad not counted.
#pragma once

#include <cstdint>
#include <string>

inline void AppendBE16(std::string &out, uint16_t value)
{
	out += char(value >> 8);
	out += char(value & 0xFF);
}

inline void AppendBE32(std::string &out, uint32_t value)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		out += char((value >> shift) & 0xFF);
}

inline std::string DemoChunk(const char *id, const std::string &data)
{
	std::string out(id, 4);
	AppendBE32(out, uint32_t(data.size()));
	out += data;
	if (data.size() & 1)
		out += '\0';
	return out;
}

inline std::string DemoHeaderChunk(uint16_t version = 521, uint16_t lowest = 515, const std::string &map = "MAP01",
	uint32_t seed = 1234, uint8_t consolePlayer = 0)
{
	std::string data;
	AppendBE16(data, version);
	AppendBE16(data, lowest);
	std::string name = map.substr(0, 8);
	name.resize(8, '\0');
	data += name;
	AppendBE32(data, seed);
	data += char(consolePlayer);
	return DemoChunk("QLHD", data);
}

inline std::string DemoUserInfoChunk(uint8_t player, const std::string &info = "\\name\\Player")
{
	return DemoChunk("UINF", std::string(1, char(player)) + info + std::string(1, '\0'));
}

inline std::string DemoCompChunk(uint32_t inflatedLength)
{
	std::string data;
	AppendBE32(data, inflatedLength);
	return DemoChunk("COMP", data);
}

// The form around the chunks; formLengthExtra makes the stated length lie.
inline std::string DemoForm(const std::string &chunks, const char *type = "QLEM", int formLengthExtra = 0)
{
	std::string out = "FORM";
	AppendBE32(out, uint32_t(int(chunks.size()) + 4 + formLengthExtra));
	out += std::string(type, 4);
	out += chunks;
	return out;
}

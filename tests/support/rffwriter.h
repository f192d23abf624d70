// Writes RFF archives for tests: a 16-byte header, the entries' data from
// offset 16, then the 48-byte directory entries, scrambled with the directory
// offset as key. Data of an entry with flag 0x10 is stored with its first 256
// bytes scrambled. Stored counts, offsets and sizes can be replaced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class FRffWriter
{
public:
	static constexpr uint8_t FlagScrambled = 0x10;

	struct FEntry
	{
		std::string Name;       // at most 8 characters are stored
		std::string Extension;  // at most 3
		std::string Data;       // as read back, before any scrambling
		uint8_t Flags = 0;
		std::optional<uint32_t> Offset;
		std::optional<uint32_t> Size;
	};

	FRffWriter &Add(const std::string &name, const std::string &extension, const std::string &data,
		uint8_t flags = 0);
	FEntry &Last() { return Entries.back(); }

	std::string Build() const;

	std::vector<FEntry> Entries;
	std::optional<uint32_t> Count;
	std::optional<uint32_t> DirectoryOffset;  // stored (and used as key) instead of the true offset
};

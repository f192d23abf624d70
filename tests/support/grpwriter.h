// Writes GRP archives for tests: the signature, the count, 16-byte entries and
// the data back to back. The stored count and sizes can be replaced to make
// damaged archives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class FGrpWriter
{
public:
	struct FEntry
	{
		std::string Name;  // at most 12 characters are stored
		std::string Data;
		std::optional<uint32_t> Size;  // stored instead of the data's length
	};

	FGrpWriter &Add(const std::string &name, const std::string &data);
	FEntry &Last() { return Entries.back(); }

	std::string Build() const;

	std::vector<FEntry> Entries;
	std::optional<uint32_t> Count;  // stored instead of the entry count
};

// Writes WAD files for tests: a header, the lump data back to back from offset
// 12, then the directory. Any stored count, offset or size can be replaced to
// make damaged files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class FWadWriter
{
public:
	struct FEntry
	{
		std::string Name;
		std::string Data;
		std::optional<uint32_t> Offset;  // stored instead of the true offset
		std::optional<uint32_t> Size;    // stored instead of the data's length
	};

	explicit FWadWriter(std::string magic = "PWAD") : Magic(std::move(magic)) {}

	FWadWriter &Lump(const std::string &name, const std::string &data = "");
	// A 4096-byte lump, the size that makes a lump a flat.
	FWadWriter &Flat(const std::string &name);
	// Script libraries (name, module bytes) between A_START and A_END, where
	// the engine looks for the libraries that modules and LOADACS name.
	FWadWriter &ScriptLibraries(const std::vector<std::pair<std::string, std::string>> &libraries);
	// A LOADACS lump naming the libraries to load with every map, one a line.
	FWadWriter &LoadAcs(const std::vector<std::string> &libraries);
	// The last lump added, to damage its entry.
	FEntry &Last() { return Entries.back(); }

	std::string Build() const;

	std::string Magic;
	std::vector<FEntry> Entries;
	std::optional<uint32_t> Count;            // stored instead of the entry count
	std::optional<uint32_t> DirectoryOffset;  // stored instead of the true offset
};

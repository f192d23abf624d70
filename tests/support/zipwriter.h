// Writes zip packages for tests: local headers with the data, the central
// directory and the end record, in that order. Members are stored or raw
// deflated; any other method number is written with the data stored as is.
// Every field the reader looks at can be replaced to make damaged packages.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

class FZipWriter
{
public:
	static constexpr uint16_t Stored = 0;
	static constexpr uint16_t Deflated = 8;
	static constexpr uint16_t FlagEncrypted = 0x0001;

	struct FMember
	{
		std::string Name;
		std::string Data;  // uncompressed
		uint16_t Method = Stored;
		uint16_t Flags = 0;
		std::string LocalExtra;
		std::string CentralExtra;
		std::string Comment;
		std::optional<uint32_t> PackedSize;   // stored in both headers instead of the true value
		std::optional<uint32_t> Size;         // likewise
		std::optional<uint32_t> LocalHeader;  // central directory's offset of the local header
	};

	// The returned member stays valid while more are added.
	FMember &Add(const std::string &name, const std::string &data, uint16_t method = Stored);
	// A folder entry: the name ends in "/" and the member is empty.
	FMember &Folder(const std::string &name) { return Add(name, ""); }

	std::string Build() const;

	std::deque<FMember> Members;
	std::string Comment;
	uint16_t ThisDisk = 0;
	uint16_t DirectoryDisk = 0;
	std::optional<uint16_t> EntriesHere;
	std::optional<uint16_t> TotalEntries;
	std::optional<uint32_t> DirectorySize;
	std::optional<uint32_t> DirectoryOffset;
};

// Raw deflate (no zlib header), as zip members store it; std::runtime_error when
// zlib fails. No test framework is involved, so the game-data tool can pack
// with the same writer the tests use.
std::string RawDeflate(const std::string &data);

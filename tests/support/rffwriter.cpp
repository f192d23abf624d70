// RFF archives for tests. The scrambling is written out here on its own, not
// borrowed from the engine, so that a mistake in one shows against the other.
#include "tests/support/rffwriter.h"

#include "tests/support/bytewriter.h"

// Add collects entries in order, and Build lays them out from scratch each time without changing
// them, so a test can alter an entry through Last between the two.
FRffWriter &FRffWriter::Add(const std::string &name, const std::string &extension, const std::string &data,
	uint8_t flags)
{
	Entries.push_back({name, extension, data, flags, std::nullopt, std::nullopt});
	return *this;
}

std::string FRffWriter::Build() const
{
	std::string data;
	std::string directory;
	for (const FEntry &entry : Entries)
	{
		// The header takes 16 bytes, so entries of 5 and 3 bytes start at 16 and 21 and the
		// directory at 24.
		const uint32_t offset = uint32_t(16 + data.size());
		std::string stored = entry.Data;
		if (entry.Flags & FlagScrambled)
		{
			// The key rises by one every two bytes: byte 5 is XORed with 2, byte 255 with 127.
			for (size_t p = 0; p < stored.size() && p < 256; ++p)
				stored[p] = char(uint8_t(stored[p]) ^ uint8_t(p / 2));
		}
		data += stored;

		directory += std::string(16, '\0');
		AppendLE32(directory, entry.Offset.value_or(offset));
		AppendLE32(directory, entry.Size.value_or(uint32_t(entry.Data.size())));
		directory += std::string(8, '\0');
		directory += char(entry.Flags);
		directory += FixedField(entry.Extension, 3);
		directory += FixedField(entry.Name, 8);
		directory += std::string(4, '\0');
	}
	// A replacement changes the header and the key, but the directory still directly follows the
	// data.
	const uint32_t directoryOffset = DirectoryOffset.value_or(uint32_t(16 + data.size()));
	for (size_t i = 0; i < directory.size(); ++i)
		directory[i] = char(uint8_t(directory[i]) ^ uint8_t(directoryOffset + i / 2));

	std::string out = "RFF\x1a";
	AppendLE32(out, 0x0200);
	AppendLE32(out, directoryOffset);
	AppendLE32(out, Count.value_or(uint32_t(Entries.size())));
	return out + data + directory;
}

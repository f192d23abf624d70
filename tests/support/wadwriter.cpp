// WAD files for tests.
#include "tests/support/wadwriter.h"

#include "tests/support/bytewriter.h"

// Collects named lumps in the order of the calls and joins them into one byte string. The adding
// methods return the writer so that calls can be chained.
FWadWriter &FWadWriter::Lump(const std::string &name, const std::string &data)
{
	Entries.push_back({name, data, std::nullopt, std::nullopt});
	return *this;
}

FWadWriter &FWadWriter::Flat(const std::string &name)
{
	return Lump(name, std::string(4096, char(name.size())));
}

FWadWriter &FWadWriter::ScriptLibraries(const std::vector<std::pair<std::string, std::string>> &libraries)
{
	Lump("A_START");
	for (const auto &[name, module] : libraries)
		Lump(name, module);
	return Lump("A_END");
}

FWadWriter &FWadWriter::LoadAcs(const std::vector<std::string> &libraries)
{
	std::string text;
	for (const std::string &name : libraries)
		text += name + "\n";
	return Lump("LOADACS", text);
}

std::string FWadWriter::Build() const
{
	std::string data;
	std::string directory;
	for (const FEntry &entry : Entries)
	{
		// This must run before the data is appended, while its size is still this lump's start.
		// Lumps of 3 and 5 bytes begin at 12 and 15, with the directory at 20; a replaced size
		// moves nothing after it.
		AppendLE32(directory, entry.Offset.value_or(uint32_t(12 + data.size())));
		AppendLE32(directory, entry.Size.value_or(uint32_t(entry.Data.size())));
		directory += FixedField(entry.Name, 8);
		data += entry.Data;
	}
	std::string out = FixedField(Magic, 4);
	AppendLE32(out, Count.value_or(uint32_t(Entries.size())));
	AppendLE32(out, DirectoryOffset.value_or(uint32_t(12 + data.size())));
	return out + data + directory;
}

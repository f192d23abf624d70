// GRP archives for tests.
#include "tests/support/grpwriter.h"

#include "tests/support/bytewriter.h"

FGrpWriter &FGrpWriter::Add(const std::string &name, const std::string &data)
{
	Entries.push_back({name, data, std::nullopt});
	return *this;
}

std::string FGrpWriter::Build() const
{
	std::string out = "Quandrilbeck";
	AppendLE32(out, Count.value_or(uint32_t(Entries.size())));
	// Gathered apart because every entry precedes the data: with two entries the data starts at
	// byte 16 + 2 * 16 = 48. A replaced Size changes just the stored number.
	std::string data;
	for (const FEntry &entry : Entries)
	{
		out += FixedField(entry.Name, 12);
		AppendLE32(out, entry.Size.value_or(uint32_t(entry.Data.size())));
		data += entry.Data;
	}
	return out + data;
}

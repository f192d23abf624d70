// The one copy of an eight-character lump name into a nine-byte buffer, in
// its three modes, and the bounded block copy that the memory readers share.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/files.h"
#include "core/w_lumpname.h"

namespace
{
std::string AllNine(const char (&out)[9])
{
	return std::string(out, 9);
}

TEST(CopyName8, EachModeFillsEightBytesAndTerminates)
{
	// The source is ten bytes so that Bytes can be seen to stop at eight.
	const struct
	{
		const char *Source;
		ENameCopy How;
		std::string Expected;
	} cases[] = {
		{"abcdefghij", ENameCopy::Bytes, std::string("abcdefgh\0", 9)},
		{"ab\0defghij", ENameCopy::Bytes, std::string("ab\0defgh\0", 9)},
		{"abcdefghij", ENameCopy::Text, std::string("abcdefgh\0", 9)},
		{"ab\0defghij", ENameCopy::Text, std::string("ab\0\0\0\0\0\0\0", 9)},
		{"mAp01\0zzzzz", ENameCopy::Upper, std::string("MAP01\0\0\0\0", 9)},
		{"abcdefghij", ENameCopy::Upper, std::string("ABCDEFGH\0", 9)},
	};
	for (const auto &c : cases)
	{
		char out[9];
		memset(out, 'x', sizeof(out));
		W_CopyName8(out, c.Source, c.How);
		EXPECT_EQ(AllNine(out), c.Expected) << c.Source << " mode " << int(c.How);
	}
}

TEST(CopyFromBlock, CopiesWhatIsLeftAndMovesThePosition)
{
	const uint8_t block[6] = {1, 2, 3, 4, 5, 6};
	const struct
	{
		int32_t Position;
		int32_t Count;
		int32_t Copied;
		int32_t PositionAfter;
	} cases[] = {
		{0, 4, 4, 4}, {4, 4, 2, 6}, {6, 1, 0, 6}, {2, 0, 0, 2}, {2, -3, 0, 2}, {7, 1, 0, 7},
	};
	for (const auto &c : cases)
	{
		uint8_t out[8] = {};
		int32_t position = c.Position;
		EXPECT_EQ(M_CopyFromBlock(block, 6, position, out, c.Count), c.Copied) << c.Position << "+" << c.Count;
		EXPECT_EQ(position, c.PositionAfter);
		if (c.Copied > 0)
		{
			EXPECT_EQ(memcmp(out, block + c.Position, size_t(c.Copied)), 0);
		}
	}
}
}  // namespace

// The reference-counted string: sharing, locking and copy on write, sources
// that alias the string's own buffer, and the searches, tests and editors.
// Run under the sanitizers, the aliasing cases also prove nothing reads freed
// memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "core/refstring.h"

namespace
{

// Long enough that any growth has to move the block.
const std::string LongText(300, 'q');

// Two strings share a block exactly when GetChars returns the same address, so these tests compare
// pointers for ownership and use EXPECT_STREQ for content.
TEST(RefString, CopiesShareUntilOneChanges)
{
	FRefString a("abc");
	FRefString b = a;
	EXPECT_EQ(b.GetChars(), a.GetChars());
	// The append must detach b first. Writing into the shared block would turn a into "abcx" as
	// well.
	b += 'x';
	EXPECT_NE(b.GetChars(), a.GetChars());
	EXPECT_STREQ(a.GetChars(), "abc");
	EXPECT_STREQ(b.GetChars(), "abcx");

	// AppendPrintf is checked separately from += because formatting also has to detach before it
	// writes.
	FRefString c = a;
	c.AppendPrintf("%d", 5);
	EXPECT_STREQ(a.GetChars(), "abc");
	EXPECT_STREQ(c.GetChars(), "abc5");

	// The cast makes the null a const char * argument. A '\0' character gives an empty string, not
	// one of length 1, and the address checks show that these four share one block.
	FRefString empty1, empty2(""), empty3(static_cast<const char *>(nullptr)), empty4('\0');
	EXPECT_EQ(empty1.GetChars(), empty2.GetChars());
	EXPECT_EQ(empty1.GetChars(), empty3.GetChars());
	EXPECT_EQ(empty1.GetChars(), empty4.GetChars());
	EXPECT_TRUE(empty1.IsEmpty());
}

// Pins nest: two PinBuffer calls take two UnpinBuffer calls before copies may share the block
// again.
TEST(RefString, LockedBuffersAreNeverShared)
{
	FRefString s("abc");
	char *first = s.PinBuffer();
	EXPECT_EQ(s.PinBuffer(), first);
	// A copy taken while the buffer is pinned gets its own block, because the holder of the raw
	// pointer may still write. The 'X' stored through first must not show up in it.
	FRefString copy = s;
	EXPECT_NE(copy.GetChars(), first);
	first[0] = 'X';
	EXPECT_STREQ(copy.GetChars(), "abc");

	// This drops the pin count from two to one, so the next copy must still be a separate block.
	s.UnpinBuffer();
	FRefString stillLocked(s);
	EXPECT_NE(stillLocked.GetChars(), s.GetChars());

	// With the last pin gone, sharing resumes. The text "Xbc" shows that the write made through
	// the raw pointer stayed in s.
	s.UnpinBuffer();
	FRefString shared(s);
	EXPECT_EQ(shared.GetChars(), s.GetChars());
	EXPECT_STREQ(shared.GetChars(), "Xbc");

	// Back at one owner: pinning again needs no copy.
	FRefString alone("def");
	// The address is kept to show that pinning twice, releasing twice and pinning again leaves the
	// text in the same block.
	char *chars = alone.PinBuffer();
	alone.PinBuffer();
	alone.UnpinBuffer();
	alone.UnpinBuffer();
	EXPECT_EQ(alone.PinBuffer(), chars);
	alone.UnpinBuffer();
}

TEST(RefString, BuffersAndCapacities)
{
	// A one-character literal has room for 3 characters, while the same length made by Printf has
	// room for 131. The "roomy" layout in SourcesInItsOwnBuffer depends on that spare room.
	EXPECT_EQ(FRefString("a").Capacity(), 3u);
	FRefString formatted;
	formatted.Printf("%s", "x");
	EXPECT_EQ(formatted.Capacity(), 131u);

	// The size_t argument asks for a length, not for text. Only the length and the terminator at
	// index 4 are checked, not the four characters before it.
	FRefString sized(size_t(4));
	EXPECT_EQ(sized.Len(), 4u);
	EXPECT_EQ(sized.GetChars()[4], '\0');

	// Both characters are written here but no terminator is. The comparison with "ok" therefore
	// also shows that the string supplies the terminator itself.
	FRefString pinned("old");
	char *fresh = pinned.PinFreshBuffer(2);
	fresh[0] = 'o';
	fresh[1] = 'k';
	pinned.UnpinBuffer();
	EXPECT_STREQ(pinned.GetChars(), "ok");

	FRefString t("abcdef");
	// Truncate only shortens: the current length 6, the larger 7 and the negative -1 all leave
	// "abcdef" as it was.
	for (int ignored : {6, 7, -1})
	{
		t.Truncate(ignored);
		EXPECT_STREQ(t.GetChars(), "abcdef");
	}
	// Cutting a shared string must detach it first, because a terminator written at index 2 of the
	// common block would shorten sharer too.
	FRefString sharer = t;
	t.Truncate(2);
	EXPECT_STREQ(t.GetChars(), "ab");
	EXPECT_STREQ(sharer.GetChars(), "abcdef");

	// A request for 2^40 characters has to fail by throwing. The shift needs a size_t wider than
	// 40 bits.
	EXPECT_THROW(FRefString(size_t(1) << 40), std::bad_alloc);
}

TEST(RefString, AssignmentFromItselfAndItsTail)
{
	FRefString s("abcdef");
	const char *chars = s.GetChars();
	FRefString &same = s;  // through a reference, so no compiler flags the self-assignment
	s = same;
	s = s.GetChars();
	// One check covers both assignments above: neither the string itself nor a pointer to its own
	// start may move the text to another block.
	EXPECT_EQ(s.GetChars(), chars);
	// The source is the last three characters of the destination's own text, so it must stay
	// readable until "def" has been copied.
	s = s.GetChars() + 3;
	EXPECT_STREQ(s.GetChars(), "def");
	s = "";
	EXPECT_TRUE(s.IsEmpty());
}

TEST(RefString, JoiningParts)
{
	FRefString ab("ab");
	EXPECT_STREQ((ab + ab).GetChars(), "abab");
	EXPECT_STREQ(("x" + ab).GetChars(), "xab");
	EXPECT_STREQ(('y' + ab).GetChars(), "yab");
	EXPECT_STREQ((ab + 'z').GetChars(), "abz");
	EXPECT_STREQ((ab + "cd").GetChars(), "abcd");
	// The explicit length keeps the zero byte in the middle. Measured as a C string, the same
	// literal would have length 1.
	EXPECT_EQ(FRefString("a\0b", 3).Len(), 3u);
}

// Appends and formats whose source lies in the string's own buffer, with the
// buffer unique (exactly sized or with room to spare) and shared, short and
// long enough to move.
TEST(RefString, SourcesInItsOwnBuffer)
{
	for (const std::string &start : {std::string("abc"), LongText})
	{
		// The expected tails are cut from the std::string before any edit runs, so they don't
		// depend on the code under test.
		const std::string tail1 = start.substr(1), tail2 = start.substr(2);
		struct FCase
		{
			// Each edit takes its source pointers from the string it is given, so they point into
			// the block about to change. For "abc" the Printf case must give "<abc|bc>", which
			// works only if the old text outlives the formatting.
			std::function<void(FRefString &)> Edit;
			std::string Expected;
		} cases[] = {
			{[](FRefString &t) { t += t.GetChars(); }, start + start},
			{[](FRefString &t) { t += t.GetChars() + 2; }, start + tail2},
			{[](FRefString &t) { t += t; }, start + start},
			{[](FRefString &t) { t.AppendChars(t.GetChars() + 1, 2); }, start + start.substr(1, 2)},
			{[](FRefString &t) { t.Printf("<%s|%s>", t.GetChars(), t.GetChars() + 1); }, "<" + start + "|" + tail1 + ">"},
			{[](FRefString &t) { t.AppendPrintf("%s%s%s", t.GetChars(), t.GetChars(), t.GetChars() + 1); },
			 start + start + start + tail1},
		};
		for (const FCase &c : cases)
		{
			// Unique and exactly sized, unique with room to spare (formatted
			// text grows in steps), and shared.
			for (const char *layout : {"exact", "roomy", "shared"})
			{
				const bool shared = strcmp(layout, "shared") == 0;
				FRefString t(start.c_str());
				if (strcmp(layout, "roomy") == 0)
					t.Printf("%s", start.c_str());
				// In the "exact" and "roomy" layouts this stays empty, leaving t the sole owner.
				// Only "shared" gives the block a second owner.
				FRefString sharer;
				if (shared)
					sharer = t;
				c.Edit(t);
				EXPECT_EQ(t.GetChars(), c.Expected) << layout;
				// The comparison above stops at the first zero byte, so a stored length that no
				// longer fits the text would only be caught here.
				EXPECT_EQ(t.Len(), c.Expected.size());
				if (shared)
				{
					// The second owner must still read the starting text after t was edited from
					// the block they shared.
					EXPECT_EQ(sharer.GetChars(), start);
				}
			}
		}
	}
}

TEST(RefString, FormattedTextGrowsAsNeeded)
{
	// The loop adds 10 pieces of 2 characters and 90 of 3, so the text grows from 5 to 295
	// characters. That is past the 131 that fit in a short formatted string, so the block must
	// grow on the way.
	FRefString s("head:");
	for (int i = 0; i < 100; i++)
		s.AppendPrintf(" %d", i);
	std::string expected = "head:";
	for (int i = 0; i < 100; i++)
		expected += " " + std::to_string(i);
	EXPECT_EQ(s.GetChars(), expected);
	EXPECT_EQ(s.Len(), expected.size());
	// Printf replaces the text where AppendPrintf extends it, so nothing of the 295 characters may
	// remain.
	s.Printf("%s", LongText.c_str());
	EXPECT_EQ(s.GetChars(), LongText);
}

TEST(RefString, Searches)
{
	// Forward searches return the index where a match starts, but LastIndexOf with text returns
	// the index of its last character: "bc" gives 5, not 4. The position given to a backward
	// search is an exclusive end, so 'a' before 3 is found at 0. Searching for '\0' finds the
	// terminator at 6.
	const FRefString s("abcabc");
	struct FCase
	{
		// Got is filled while the table is built, so a failure is traced to its row by the index
		// in the message.
		int Got, Expected;
	} cases[] = {
		{s.IndexOf('c'), 2},
		{s.IndexOf('c', 3), 5},
		{s.IndexOf('\0'), 6},
		{s.IndexOf('a', 6), -1},
		{s.IndexOf("ca"), 2},
		{s.IndexOf(FRefString("bc"), 2), 4},
		{s.IndexOfSetMember("xc"), 2},
		{s.IndexOfSetMember(FRefString("yb"), 2), 4},
		{s.LastIndexOf('a'), 3},
		{s.LastIndexOf('a', 3), 0},
		{s.LastIndexOf('z'), -1},
		{s.LastIndexOfSetMember("ab"), 4},
		{s.LastIndexOfSetMember("ab", 4), 3},
		{s.LastIndexOf("bc"), 5},
		{s.LastIndexOf("bc", 5), 2},
		{s.LastIndexOf(FRefString("abc")), 5},
		{s.LastIndexOf("abx", 6, 2), 4},
		{s.LastIndexOf("abcabcd"), -1},
	};
	for (size_t i = 0; i < std::size(cases); i++)
		EXPECT_EQ(cases[i].Got, cases[i].Expected) << "case " << i;
}

TEST(RefString, NumberGrammar)
{
	// The two tests are independent, not nested: "0x1F" is an integer but no number, while "0" and
	// "08" are numbers but no integers. Empty text, a lone "-" and an unfinished "1e" count as
	// numbers, yet "5." does not. Blanks around the text are accepted.
	struct FCase
	{
		const char *Text;
		bool Integer, Number;
	} cases[] = {
		{"0x1F", true, false},   {" 017 ", true, true},   {" -42\t", true, true}, {"+7", true, true},
		{"0", false, true},      {" -0 ", false, true},   {"0x", false, false},   {"08", false, true},
		{"", false, true},       {" ", false, true},      {"-", false, true},     {"1e5", false, true},
		{" -2.5D3 ", false, true}, {"1e", false, true},   {".5", false, true},    {"5.", false, false},
		{"e5", false, false},    {"12a", false, false},
	};
	for (const FCase &c : cases)
	{
		EXPECT_EQ(FRefString(c.Text).HoldsInteger(), c.Integer) << '"' << c.Text << '"';
		EXPECT_EQ(FRefString(c.Text).HoldsNumber(), c.Number) << '"' << c.Text << '"';
	}
}

TEST(RefString, ConversionsHaveThirtyTwoBitResults)
{
	// 4294967296 is 2^32, whose low 32 bits are zero. Expecting INT32_MAX shows that the result is
	// clamped, not cut down to those bits.
	EXPECT_EQ(FRefString("4294967296").ToLongValue(), INT32_MAX);
	EXPECT_EQ(FRefString("-4294967296").ToLongValue(), INT32_MIN);
	EXPECT_EQ(FRefString(" -12").ToLongValue(), -12);
	EXPECT_EQ(FRefString("1f").ToLongValue(16), 31);
	EXPECT_EQ(FRefString("4294967296").ToUnsignedValue(), UINT32_MAX);
	EXPECT_EQ(FRefString("-1").ToUnsignedValue(), UINT32_MAX);
	// A blank between sign and digits ends the conversion before any digit is read, so the result
	// is 0. Base 0 in the next check lets the "0x" prefix choose base 16.
	EXPECT_EQ(FRefString("- 1").ToUnsignedValue(), 0u);
	EXPECT_EQ(FRefString("0x10").ToUnsignedValue(0), 16u);
	EXPECT_DOUBLE_EQ(FRefString("2.5e1").ToDoubleValue(), 25.0);
}

TEST(RefString, Parts)
{
	const FRefString s("abcdef");
	EXPECT_STREQ(s.LeftPart(2).GetChars(), "ab");
	EXPECT_STREQ(s.LeftPart(99).GetChars(), "abcdef");
	// Even when the part is the whole text, LeftPart returns a separate block instead of sharing.
	EXPECT_NE(s.LeftPart(99).GetChars(), s.GetChars());
	EXPECT_STREQ(s.RightPart(2).GetChars(), "ef");
	EXPECT_STREQ(s.RightPart(99).GetChars(), "abcdef");
	EXPECT_STREQ(s.MiddlePart(2, 3).GetChars(), "cde");
	EXPECT_STREQ(s.MiddlePart(4, 99).GetChars(), "ef");
	// A start equal to the length is accepted and gives an empty string.
	EXPECT_TRUE(s.MiddlePart(6, 1).IsEmpty());
	// Six characters and the terminator fill this exactly. The call passes no size, so the caller
	// has to provide enough room.
	char buffer[7];
	s.CopyToBuffer(buffer);
	EXPECT_STREQ(buffer, "abcdef");
}

// Every editor gives the same text on a unique and on a shared buffer, and
// never changes the string it shared with.
TEST(RefString, EditorsOnUniqueAndSharedBuffers)
{
	// Several rows pin down edge rules. Replacement text is not searched again, so "aaa" with "a"
	// to "aa" ends at six characters, and an empty search text changes nothing. In "abab" each "b"
	// becomes the original "abab", giving "aababaabab", although the replacement is the string
	// being edited. Insert past the end appends, and case changes leave the byte \xe9 alone.
	struct FCase
	{
		const char *Start;
		std::function<void(FRefString &)> Edit;
		const char *Expected;
	} cases[] = {
		{"abc", [](FRefString &s) { s.TrimRight(); }, "abc"},
		{"  a b  ", [](FRefString &s) { s.Trim(); }, "a b"},
		{"  a b  ", [](FRefString &s) { s.TrimLeft(); }, "a b  "},
		{"  a b  ", [](FRefString &s) { s.TrimRight(); }, "  a b"},
		{"xxaxbyx", [](FRefString &s) { s.Trim("xy"); }, "axb"},
		{"xxaxbyx", [](FRefString &s) { s.TrimLeft(FRefString("x")); }, "axbyx"},
		{"xxaxbyx", [](FRefString &s) { s.TrimRight("xy"); }, "xxaxb"},
		{" \t ", [](FRefString &s) { s.Trim(); }, ""},
		{"", [](FRefString &s) { s.Trim(); }, ""},
		{"abc", [](FRefString &s) { s.Insert(1, "XY"); }, "aXYbc"},
		{"abc", [](FRefString &s) { s.Insert(99, FRefString("!")); }, "abc!"},
		{"abc", [](FRefString &s) { s.Insert(0, "XYZ", 1); }, "Xabc"},
		{"abc", [](FRefString &s) { s.Insert(1, s.GetChars()); }, "aabcbc"},
		{"a.b.c", [](FRefString &s) { s.ReplaceText(".", ".."); }, "a..b..c"},
		{"aaa", [](FRefString &s) { s.ReplaceText("a", "aa"); }, "aaaaaa"},
		{"a--b--", [](FRefString &s) { s.ReplaceText(FRefString("--"), "-"); }, "a-b-"},
		{"abcabc", [](FRefString &s) { s.ReplaceText("bc", FRefString("BC")); }, "aBCaBC"},
		{"abab", [](FRefString &s) { s.ReplaceText("b", s); }, "aababaabab"},
		{"abc", [](FRefString &s) { s.ReplaceText("", "x"); }, "abc"},
		{"aXb\xe9", [](FRefString &s) { s.ToUpper(); }, "AXB\xe9"},
		{"aXb", [](FRefString &s) { s.ToLower(); }, "axb"},
		{"aXb1", [](FRefString &s) { s.InvertCase(); }, "AxB1"},
		{"a-b-c", [](FRefString &s) { s.ReplaceEachChar('-', '+'); }, "a+b+c"},
		{"a-b_c", [](FRefString &s) { s.ReplaceEachChar("-_", ' '); }, "a b c"},
		{"a-b-c", [](FRefString &s) { s.RemoveChars('-'); }, "abc"},
		{"a-b_c", [](FRefString &s) { s.RemoveChars("-_"); }, "abc"},
		{"a  b   c ", [](FRefString &s) { s.CollapseRuns(' '); }, "a b c "},
		{"a  b c", [](FRefString &s) { s.CollapseRuns(' ', '_'); }, "a_b_c"},
		{"a \t b\t", [](FRefString &s) { s.CollapseRuns(" \t", ' '); }, "a b "},
	};
	for (const FCase &c : cases)
	{
		FRefString unique(c.Start);
		c.Edit(unique);
		EXPECT_STREQ(unique.GetChars(), c.Expected) << '"' << c.Start << "\" unique";
		EXPECT_EQ(unique.Len(), strlen(c.Expected));

		FRefString shared(c.Start);
		// This second owner makes the edit below work on a shared block, so an editor that writes
		// in place without detaching fails on the sharer check.
		FRefString sharer = shared;
		c.Edit(shared);
		EXPECT_STREQ(shared.GetChars(), c.Expected) << '"' << c.Start << "\" shared";
		EXPECT_STREQ(sharer.GetChars(), c.Start);
	}
}

}  // namespace

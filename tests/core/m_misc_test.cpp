// The general helpers: escapes, wildcards, extensions, path parts, number
// texts, owned strings, GUID text, the time text and file checks.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/m_misc.h"
#include "tests/support/tempdir.h"

namespace
{
struct FEscapeCase
{
	const char *Input;
	std::string Expected;  // may hold zero bytes
};

// Octal takes at most three digits and hex at most two: "\1234" is octal 123, or 83, which is 'S',
// and then a plain '4'. Values above 255 keep their low eight bits, so octal 400 (256) becomes 0
// and octal 777 (511) becomes 0xFF. "\x" without digits gives a zero byte, an unknown escape gives
// its own character, and a lone backslash at the end is dropped.
const FEscapeCase EscapeCases[] = {
	{"\\1a", std::string("\x01" "a")},
	{"\\x41", "A"},
	{"\\123", "S"},
	{"\\1234", "S4"},
	{"\\x414", "A4"},
	{"\\xaF\\XfA", "\xaf\xfa"},
	{"\\400\\777", std::string("\0\xff", 2)},
	{"a\\\nb", "ab"},
	{"\\x", std::string(1, '\0')},
	{"\\xg", std::string("\0g", 2)},
	{"\\a\\b\\f\\n\\r\\t\\v\\c", "\a\b\f\n\r\t\v\x1c"},
	{"\\?\\\\\\\"\\q\\8", "?\\\"q8"},
	{"end\\", "end"},
	{"plain", "plain"},
	{"", ""},
};
}  // namespace

TEST(DecodeCEscapes, DecodesEachSequenceInPlace)
{
	for (const FEscapeCase &c : EscapeCases)
	{
		// Decoding overwrites its input, so each case gets a writable copy, terminator included.
		std::vector<char> buffer(c.Input, c.Input + strlen(c.Input) + 1);
		const size_t length = DecodeCEscapes(buffer.data());
		// The returned length is needed because a decoded zero byte would end a plain C string
		// early.
		EXPECT_EQ(std::string(buffer.data(), length), c.Expected) << c.Input;
		EXPECT_EQ(buffer[length], '\0') << c.Input;
	}
}

namespace
{
struct FWildcardCase
{
	const char *Pattern;
	const char *Text;
	bool Matches;
};

// "*ab" against "aab" needs a second try: with the star empty, 'a' matches but 'b' meets the
// second 'a', so the star has to take one character more. A null pattern or a null text counts as
// a match.
constexpr FWildcardCase WildcardCases[] = {
	{"*.WAD", "data.wad", true},
	{"*.wad", "DATA.WAD", true},
	{"*.wad", "data.wadx", false},
	{"*", "", true},
	{"**", "", true},
	{"*?", "abc", true},
	{"*?", "", false},
	{"a?", "a", false},
	{"?", "", false},
	{"", "", true},
	{"", "a", false},
	{"abc", "ab", false},
	{"a*b*c", "aXXbYYc", true},
	{"a*b", "ab", true},
	{"a*b", "abc", false},
	{"*ab", "aab", true},
	{"*a*a", "ba", false},
	{"m*p??", "MAP01", true},
	{nullptr, "anything", true},
	{"x", nullptr, true},
};
}  // namespace

TEST(WildcardMatch, MatchesCaseInsensitively)
{
	for (const FWildcardCase &c : WildcardCases)
	{
		EXPECT_EQ(WildcardMatch(c.Pattern, c.Text), c.Matches)
			<< (c.Pattern ? c.Pattern : "(null)") << " / " << (c.Text ? c.Text : "(null)");
	}
}

namespace
{
struct FExtensionCase
{
	const char *Path;
	// Counts the terminator: "dir.x/name" has 10 characters, and with ".wad" and the zero byte it
	// needs 15, so 14 is one short.
	size_t BufferSize;
	// Also true when nothing had to be added. When it is false the path is left unchanged.
	bool Fits;
	const char *Expected;
};

// Buffers are allocated at exactly BufferSize so that a write past it shows
// under the sanitizer.
constexpr FExtensionCase ExtensionCases[] = {
	{"dir/name.txt", 13, true, "dir/name.txt"},
	{"dir.x/name", 15, true, "dir.x/name.wad"},
	{"dir.x/name", 14, false, "dir.x/name"},
	{"dir/", 9, true, "dir/.wad"},
	{"name.", 6, true, "name."},
	{".hidden", 12, true, ".hidden.wad"},
	{"dir/.hidden", 12, true, "dir/.hidden"},
	{".", 6, true, "..wad"},
	{"a", 6, true, "a.wad"},
	{"", 5, true, ".wad"},
	{"", 4, false, ""},
};
}  // namespace

// The first character of the whole path is never taken for the dot of an extension, so ".hidden"
// gains ".wad" while "dir/.hidden" is left alone. A dot at the end, as in "name.", counts as an
// extension.
TEST(AddMissingExtension, AppendsOnlyWhenTheLastComponentHasNone)
{
	for (const FExtensionCase &c : ExtensionCases)
	{
		std::vector<char> buffer(c.BufferSize);
		memcpy(buffer.data(), c.Path, strlen(c.Path) + 1);
		EXPECT_EQ(AddMissingExtension(buffer.data(), buffer.size(), ".wad"), c.Fits) << c.Path;
		EXPECT_STREQ(buffer.data(), c.Expected) << c.Path;
	}
}

TEST(DefaultExtensionString, FollowsTheSameRule)
{
	const struct
	{
		const char *Path;
		const char *Expected;
	} cases[] = {
		{"dir/name.txt", "dir/name.txt"},
		{"dir.x/name", "dir.x/name.wad"},
		{".hidden", ".hidden.wad"},
		{"a", "a.wad"},
		{"", ".wad"},
	};
	for (const auto &c : cases)
	{
		// The string object itself is changed, so there is no buffer size to pass and no result
		// that reports a lack of room.
		FRefString path(c.Path);
		DefaultExtensionString(path, ".wad");
		EXPECT_STREQ(path.GetChars(), c.Expected) << c.Path;
	}
}

// The base name ends at the first dot after the last slash, so "c.tar.gz" gives "c". A slash at
// the end leaves the base name empty, and the directory part then loses its last component: "a/b/"
// gives "a/".
TEST(PathParts, BaseNameAndDirectory)
{
	const struct
	{
		const char *Path;
		const char *Base;
		const char *BaseWithExtension;
		const char *Dir;
	} cases[] = {
		{"maps/level1.wad", "level1", "level1.wad", "maps/"},
		{"a/b/c.tar.gz", "c", "c.tar.gz", "a/b/"},
		{"a.d/name", "name", "name", "a.d/"},
		{"name.wad", "name", "name.wad", ""},
		{"dir/", "", "", ""},
		{"a/b/", "", "", "a/"},
		{"/x", "x", "x", "/"},
		{"/", "", "", ""},
		{"", "", "", ""},
	};
	for (const auto &c : cases)
	{
		EXPECT_STREQ(PathBaseName(c.Path).GetChars(), c.Base) << c.Path;
		EXPECT_STREQ(PathBaseName(c.Path, true).GetChars(), c.BaseWithExtension) << c.Path;
		EXPECT_STREQ(PathDirPart(c.Path).GetChars(), c.Dir) << c.Path;
	}
}

// Each character is checked by itself, with no regard to its place or to whether there is a digit
// at all. So "", "-" and "1-2" pass, and a true result does not mean that the text is a
// well-formed number.
TEST(IsNumericString, AcceptsOnlyDigitsAndMinus)
{
	const struct
	{
		const char *Text;
		bool Numeric;
	} cases[] = {
		{"-12", true}, {"", true}, {"-", true}, {"1-2", true}, {"0123456789", true},
		{"1.5", false}, {"12a", false}, {" 1", false}, {"+1", false},
	};
	for (const auto &c : cases)
		EXPECT_EQ(IsNumericString(c.Text), c.Numeric) << c.Text;
}

// Hex and decimal treat bad input differently. Hex keeps the low 32 bits, so "$100000001" is 1,
// and one wrong digit makes the whole value 0. Decimal saturates and stops at the first character
// that is no digit, so "12abc" is 12. "0X1F" has no known prefix and is read as decimal, stopping
// at the X; "010" is ten, not octal.
TEST(ParseIntegerText, ReadsHexPrefixesAndSaturatedDecimal)
{
	const struct
	{
		const char *Text;
		int32_t Value;
	} cases[] = {
		{"$1F", 31},
		{"0x1F", 31},
		{"0x1f", 31},
		{"0X1F", 0},
		{"$FFFFFFFF", -1},
		{"$100000001", 1},
		{"$", 0},
		{"0x", 0},
		{"$1G", 0},
		{"0x-1", 0},
		{"-12", -12},
		{"  42", 42},
		{"12abc", 12},
		{"010", 10},
		{"abc", 0},
		{"4294967296", INT32_MAX},
		{"-4294967296", INT32_MIN},
		{"99999999999999999999999", INT32_MAX},
	};
	for (const auto &c : cases)
		EXPECT_EQ(ParseIntegerText(c.Text), c.Value) << c.Text;

	EXPECT_EQ(ParseHex(""), 0);
	EXPECT_EQ(ParseHex("7fffFFFF"), INT32_MAX);
	EXPECT_EQ(ParseHex("12 "), 0);
}

TEST(HexDigit, GivesTheValueOfEitherCaseAndMinusOneOtherwise)
{
	// '/' and ':' are the neighbours of '0' and '9', and 'g' follows 'f', so a range that is one
	// too wide shows. char(0xE1) is negative where char is signed.
	const struct
	{
		char Input;
		int Value;
	} cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
	             {'g', -1}, {'G', -1}, {'/', -1}, {':', -1}, {' ', -1}, {'\0', -1}, {char(0xE1), -1}};
	for (const auto &c : cases)
		EXPECT_EQ(HexDigit(c.Input), c.Value) << int(c.Input);
}

TEST(OwnedStrings, CopyAndReassign)
{
	// Null gives an owned empty string, which has to be released with delete[] like any other
	// copy.
	char *empty = CopyString(nullptr);
	EXPECT_STREQ(empty, "");

	const char source[] = "source";
	char *copy = CopyString(source);
	EXPECT_STREQ(copy, "source");
	EXPECT_NE(copy, source);

	char *const before = copy;
	ReassignString(&copy, copy);
	EXPECT_EQ(copy, before) << "the same pointer is kept as it is";

	// A tail of the old text survives the release of the old text.
	ReassignString(&copy, copy + 3);
	EXPECT_STREQ(copy, "rce");

	// Null leaves an owned empty string in the variable, not a null pointer, so the release below
	// still applies.
	ReassignString(&copy, nullptr);
	EXPECT_STREQ(copy, "");

	delete[] copy;
	delete[] empty;
}

TEST(FormatGUID, WritesLowerCaseFields)
{
	// 0x00EF shows that fields are padded with zeros. The last eight bytes are printed in order,
	// with a dash after the second.
	const FGUID guid = {0x0123ABCD, 0x89AB, 0x00EF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
	char text[GUIDTextSize];
	FormatGUID(text, sizeof(text), guid);
	EXPECT_STREQ(text, "{0123abcd-89ab-00ef-0123-456789abcdef}");

	// Ten bytes hold nine characters and the terminator, so the text is cut after the first field.
	char shortText[10];
	FormatGUID(shortText, sizeof(shortText), guid);
	EXPECT_STREQ(shortText, "{0123abcd");
}

TEST(CurrentTimeString, MatchesTheLibraryLayout)
{
	// Retried in the rare case that the second changes during the call.
	for (int attempt = 0; attempt < 5; ++attempt)
	{
		const time_t before = time(nullptr);
		const std::string text = CurrentTimeString();
		// When the second has changed, the text may belong to either one, so nothing is compared
		// and the next attempt starts.
		if (time(nullptr) != before)
			continue;
		struct tm local;
		ASSERT_NE(localtime_r(&before, &local), nullptr);
		char expected[64];
		// asctime_r ends its text with a newline, so CurrentTimeString has to end with one too.
		ASSERT_NE(asctime_r(&local, expected), nullptr);
		EXPECT_EQ(text, expected);
		return;
	}
	FAIL() << "the clock never held still for one call";
}

TEST(Files, ExistenceAndLength)
{
	FTempDir dir;
	const std::string path = dir.Write("ten.bin", "0123456789");
	EXPECT_TRUE(FileExists(path.c_str()));
	EXPECT_FALSE(FileExists(dir.File("missing.bin").c_str()));
	EXPECT_FALSE(FileExists(""));

	FILE *file = fopen(path.c_str(), "rb");
	ASSERT_NE(file, nullptr);
	// Starting at offset 3 shows that the length is that of the whole file, not of the 7 bytes
	// left, and that the position is put back.
	ASSERT_EQ(fseek(file, 3, SEEK_SET), 0);
	EXPECT_EQ(FileLength(file), 10);
	EXPECT_EQ(ftell(file), 3);
	fclose(file);
}

TEST(FixPathSeparators, TurnsBackslashesIntoSlashes)
{
	// An array, because the text is changed in place. Two backslashes become two slashes; they are
	// not merged.
	char path[] = "a\\b/c\\\\d";
	FixPathSeparators(path);
	EXPECT_STREQ(path, "a/b/c//d");
}

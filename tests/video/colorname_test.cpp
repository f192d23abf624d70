// Colour names from the X11R6RGB lump, colour text, and the engine's own
// colour list in the package.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/tempdir.h"
#include "tests/video/video_support.h"
#include "video/v_palette.h"

namespace
{
// Feeds colour lists to the name lookup and the colour parser and checks the text or number that
// comes back. Each test first puts a list in place as a lump, and that object has to stay in scope
// while names are looked up, since the lookup calls are not handed it. This small list mixes the
// separators and line ends that a valid lump may have.
const char *const SmallList =
	"! A comment line, then colours with tabs, spaces and a CR line end\n"
	"255 250 250\t\tsnow\n"
	"  240 248 255   alice blue  \r\n"
	"\n"
	"0 0 128 navy\n"
	"255 0 0 red";

std::string Lookup(const char *name)
{
	// The buffer starts uninitialised, so the lookup has to write an empty string when it finds
	// nothing. A result such as #fffafa takes 8 bytes with its terminator.
	char out[16];
	V_LookupColorName(out, sizeof(out), name);
	return out;
}
}  // namespace

TEST(ColorNames, LooksNamesUpWithoutCase)
{
	FTestLumps wad{{"X11R6RGB", SmallList}};
	struct FCase
	{
		const char *Name;
		const char *Expected;
	};
	// A name has to match as a whole: "alice" is only the start of an entry and "snow2" runs past
	// one.
	const FCase cases[] = {
		{"snow", "#fffafa"},
		{"SNOW", "#fffafa"},
		{"Alice Blue", "#f0f8ff"},
		{"navy", "#000080"},
		{"red", "#ff0000"},  // the last line has no line break
		{"alice", ""},
		{"snow2", ""},
		{"", ""},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(Lookup(c.Name), c.Expected) << c.Name;
}

TEST(ColorNames, ReportsAMissingOrCorruptLump)
{
	struct FCase
	{
		const char *Lumpname;
		const char *Contents;
		const char *Message;
	};
	// The faults in turn: a missing lump, two numbers instead of three, a value above 255, no
	// name, no space before the name, and the name first.
	const FCase cases[] = {
		{"OTHER", "", "X11R6RGB lump not found\n"},
		{"X11R6RGB", "255 250\tsnow\n", "X11R6RGB lump is corrupt\n"},
		{"X11R6RGB", "255 250 256 snow\n", "X11R6RGB lump is corrupt\n"},
		{"X11R6RGB", "255 250 250\n", "X11R6RGB lump is corrupt\n"},
		{"X11R6RGB", "255 250 250snow\n", "X11R6RGB lump is corrupt\n"},
		{"X11R6RGB", "snow 255 250 250\n", "X11R6RGB lump is corrupt\n"},
	};
	for (const FCase &c : cases)
	{
		FTestLumps wad{{c.Lumpname, c.Contents}};
		FOutputCapture capture(1);
		const std::string got = Lookup("snow");
		EXPECT_EQ(capture.Finish(), c.Message) << c.Contents;
		EXPECT_EQ(got, "") << c.Contents;
	}
}

TEST(ColorNames, ParsesNamesThenColourText)
{
	FTestLumps wad{{"X11R6RGB", SmallList}};
	struct FCase
	{
		const char *Text;
		uint32_t Expected;
	};
	// Three hex digits are doubled, so f80 becomes ff8800, while four digits are refused and give
	// 0, the same value as black.
	const FCase cases[] = {
		{"navy", 0x000080},
		{"Alice Blue", 0xF0F8FF},
		{"#ff8000", 0xFF8000},
		{"#f80", 0xFF8800},
		{"#ff80", 0},
		{"ff 80 0", 0xFF8000},
		{"c0 c0 c0", 0xC0C0C0},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(V_ParseColorName(nullptr, c.Text), c.Expected) << c.Text;
}

// The package's list is long and written by hand: every line must parse.
TEST(ColorNames, ThePackageListReadsWithoutComplaint)
{
	const std::string list = ReadFileText(std::string(QUORL_SOURCE_DIR) + "/package/X11R6RGB");
	// Stops here if the file could not be read, rather than failing once per colour below.
	ASSERT_FALSE(list.empty());
	FTestLumps wad{{"X11R6RGB", list}};
	struct FCase
	{
		const char *Name;
		const char *Expected;
	};
	const FCase cases[] = {
		{"black", "#000000"},
		{"white", "#ffffff"},
		{"DarkSlateGray", "#2f4f4f"},
		{"dark slate gray", "#2f4f4f"},
		{"gray50", "#7f7f7f"},
		{"LightBlue", "#add8e6"},
		{"yellow4", "#8b8b00"},
	};
	FOutputCapture capture(1);
	for (const FCase &c : cases)
		EXPECT_EQ(Lookup(c.Name), c.Expected) << c.Name;
	EXPECT_EQ(capture.Finish(), "");
}

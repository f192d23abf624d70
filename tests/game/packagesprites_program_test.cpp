// The generator's sprites for the package's actor definitions: every frame a
// states block names gets a picture in the data's sprite section, once, and a
// states block the generator cannot read stops it with the place and reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
// Runs the generator as a separate program on small package trees in a temporary directory, and
// judges it by its exit status, its error text and the WAD it writes. The two definition files
// must be written before RunGenerator starts it. SpriteSection then picks the sprite names out of
// the WAD's directory, reading its numbers through ReadLong. Each run has a directory of its own,
// so an out.wad found there comes from that run alone.
constexpr const char *SoundDefinitions = "$iftesk\n$endif\n";

// Only the output and sndinfo.txt are named on the command line; decorate.txt has to lie beside
// the latter.
FProgramResult RunGenerator(const FTempDir &dir)
{
	FProgramRun run;
	run.PassConfig = false;
	run.Args = {"wad", dir.File("out.wad"), dir.File("pkg/sndinfo.txt")};
	return RunProgram(QUORL_MKDATA_PATH, dir, run);
}

// Little-endian: the bytes 01 02 00 00 give 513. The cast keeps bytes from 0x80 up from turning
// negative. The caller sees to it that four bytes exist at the offset.
uint32_t ReadLong(const std::string &bytes, size_t at)
{
	uint32_t value = 0;
	for (int i = 3; i >= 0; --i)
		value = value << 8 | uint8_t(bytes[at + size_t(i)]);
	return value;
}

// The lump names between S_START and S_END, in order.
std::vector<std::string> SpriteSection(const std::string &wad)
{
	// A file too short for the 12-byte header gives an empty list, which the test's ASSERT_FALSE
	// catches.
	std::vector<std::string> names;
	if (wad.size() < 12)
		return names;
	const uint32_t count = ReadLong(wad, 4), directory = ReadLong(wad, 8);
	bool inside = false;
	// A directory entry takes 16 bytes, the name being the last 8; the loop ends at an entry that
	// reaches past the file.
	for (uint32_t i = 0; i < count && directory + 16 * (i + 1) <= wad.size(); ++i)
	{
		const std::string raw = wad.substr(directory + 16 * i + 8, 8);
		// Shorter names are padded with zeros, but one of eight letters has no terminator, hence
		// the bounded length.
		const std::string name = raw.substr(0, strnlen(raw.data(), 8));
		if (name == "S_END")
			break;
		if (inside)
			names.push_back(name);
		// Set after the push, so that S_START itself stays out of the list.
		inside = inside || name == "S_START";
	}
	return names;
}
}  // namespace

TEST(PackageSprites, EveryNamedFrameIsDrawnOnceBesideTheDatasOwn)
{
	FTempDir dir;
	dir.Write("pkg/sndinfo.txt", SoundDefinitions);
	// Holds what must give no picture of its own: TNT1, the #### line and, in the included file,
	// commented-out states.
	dir.Write("pkg/decorate.txt", "// top\n#include \"actors/one.txt\"\nACTOR Two\n{\n\tstates\n\t{\n"
	                              "\tSpawn: Spawn2:\n\t\t\"WXYZ\" \"B\" 4 A_Look\n\t\tWXYZ AB 2 BRIGHT A_SpawnItemEx(\"X\",\n"
	                              "\t\t\t1, 2)\n\t\tTNT1 A -1\n\t\t#### # 0\n\t\tgoto Spawn+1\n\t}\n}\n");
	dir.Write("pkg/actors/one.txt", "/* a comment\n states { ABCD Q 1 } */\nACTOR One\n{\n\tstates\n\t{\n"
	                                "\tSpawn:\n\t\tTFOG A 1\n\t\tonee c 5 // QQQQ A 1\n\t\tstop\n\t}\n}\n");
	const FProgramResult result = RunGenerator(dir);
	ASSERT_EQ(result.ExitStatus, 0) << result.Err;
	std::vector<std::string> sprites = SpriteSection(ReadFileText(dir.File("out.wad")));
	ASSERT_FALSE(sprites.empty());
	EXPECT_EQ(std::count(sprites.begin(), sprites.end(), "TFOGA0"), 1);
	sprites.erase(std::remove_if(sprites.begin(), sprites.end(), [](const std::string &name) {
		return name.rfind("TFOG", 0) == 0;
	}), sprites.end());
	// The order is that of reading: the include comes first, then B, and the later AB adds only A
	// because B is already drawn.
	EXPECT_EQ(sprites, (std::vector<std::string>{"ONEEC0", "WXYZB0", "WXYZA0"}));
}

TEST(PackageSprites, RefusesStatesItCannotRead)
{
	const struct
	{
		const char *What;
		// In the first case POS stands on the sixth line, hence the 6 in its message.
		const char *Decorate;
		const char *Message;  // a part of the error
	} cases[] = {
		{"a short sprite name", "ACTOR A\n{\n\tstates\n\t{\n\tSpawn:\n\t\tPOS A 1\n\t}\n}\n",
			"decorate.txt:6: sprite name \"POS\""},
		{"a frame with no lump letter", "ACTOR A\n{\n\tstates\n\t{\n\tSpawn:\n\t\tPOSS A[ 1\n\t}\n}\n",
			"frame '['"},
		{"a duration that is no number", "ACTOR A\n{\n\tstates\n\t{\n\t\tPOSS A random(1,2)\n\t}\n}\n",
			"is not a number"},
		{"a state line cut short", "ACTOR A\n{\n\tstates\n\t{\n\t\tPOSS A\n\t}\n}\n", "needs a sprite"},
		{"a block never closed", "ACTOR A\n{\n\tstates\n\t{\n\t\tPOSS A 1\n", "does not end"},
		{"a state on the brace's line", "ACTOR A\n{\n\tstates {\tPOSS A 1\n\t}\n}\n", "the line after"},
		{"a missing include", "#include \"actors/none.txt\"\n", "actors/none.txt: cannot be read"},
		{"an include outside the package", "#include \"../sndinfo.txt\"\n", "does not name a file"},
		{"an include that includes itself", "#include \"decorate.txt\"\n", "nest deeper"},
	};
	for (const auto &test : cases)
	{
		SCOPED_TRACE(test.What);
		FTempDir dir;
		dir.Write("pkg/sndinfo.txt", SoundDefinitions);
		dir.Write("pkg/decorate.txt", test.Decorate);
		const FProgramResult result = RunGenerator(dir);
		EXPECT_EQ(result.ExitStatus, 1);
		EXPECT_NE(result.Err.find(test.Message), std::string::npos) << result.Err;
		// A refused package must leave no half-written WAD behind.
		EXPECT_FALSE(std::filesystem::exists(dir.File("out.wad")));
	}
}

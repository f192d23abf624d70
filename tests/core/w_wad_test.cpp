// The lump directory: which lump a name finds (later files win, namespaces,
// the fallback of the high namespaces, long names), walking every lump of a
// name, full names, files by name, the start-up list, directories past 65535
// lumps, and the quiet answers for unknown lumps and files.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/w_wad.h"
#include "tests/core/lumpdir_support.h"
#include "tests/support/wadwriter.h"
#include "tests/support/zipwriter.h"

namespace
{

// Writes small wads and zips, loads them as a start-up list and checks the numbers, names and
// files that the lump functions report. Lumps are numbered through the files in load order, with
// marked sections merged behind the plain lumps, so adding or moving a lump in a test shifts the
// expected numbers. The directory behind the functions is global: Load replaces what an earlier
// one built and Wads.Clear empties it, so a check speaks for the latest load.
class LumpDir : public FLumpDirTest
{
protected:
	// a.wad: PLAYPAL, COLORMAP, a sprite section; b.wad: PLAYPAL.
	void LoadTwoWads()
	{
		const std::string a = Dir.Write("a.wad", FWadWriter()
			.Lump("PLAYPAL", "abc").Lump("COLORMAP", "c").Lump("S_START").Lump("TROOA1", "t").Lump("S_END").Build());
		const std::string b = Dir.Write("b.wad", FWadWriter().Lump("PLAYPAL", "def").Build());
		Load({a, b});
	}
};

TEST_F(LumpDir, LaterFileWinsAndNextMatchWalksInLoadOrder)
{
	LoadTwoWads();
	// PLAYPAL, COLORMAP, PLAYPAL, then the merged block S_START, TROOA1, S_END.
	ASSERT_EQ(W_LumpCount(), 6);
	EXPECT_EQ(W_FindLumpNum("playpal"), 2);
	EXPECT_EQ(W_LumpFile(2), 1);

	// The cursor is the number the next search starts from. A hit leaves it one past the lump
	// found (0 gives 1, 2 gives 3), and a miss leaves it at the lump count, 6.
	int cursor = 0;
	EXPECT_EQ(W_NextMatch("PLAYPAL", &cursor, false), 0);
	EXPECT_EQ(cursor, 1);
	EXPECT_EQ(W_NextMatch("PLAYPAL", &cursor, false), 2);
	EXPECT_EQ(cursor, 3);
	EXPECT_EQ(W_NextMatch("PLAYPAL", &cursor, false), -1);
	EXPECT_EQ(cursor, 6);

	// Only the global namespace counts unless any namespace is asked for.
	cursor = 0;
	EXPECT_EQ(W_NextMatch("trooa1", &cursor, false), -1);
	cursor = 0;
	// TROOA1 is the fourth lump of a.wad, but its section is numbered after b.wad's PLAYPAL, which
	// makes it 4 and not 3.
	EXPECT_EQ(W_NextMatch("trooa1", &cursor, true), 4);
	// A negative cursor is not taken as a start from 0, where PLAYPAL would match: the search
	// fails and leaves the cursor at the count.
	cursor = -1;
	EXPECT_EQ(W_NextMatch("PLAYPAL", &cursor, true), -1);
	EXPECT_EQ(cursor, 6);
}

TEST_F(LumpDir, LookupsInOneFile)
{
	LoadTwoWads();
	struct Case
	{
		const char *name;
		int ns;
		int file;
		// True keeps the search inside the file. False lets it go on to earlier files but not to
		// later ones: COLORMAP asked of file 1 comes from file 0, while PLAYPAL asked of file 0
		// stays 0 although file 1 holds lump 2.
		bool exact;
		int expected;
	} cases[] = {
		{"PLAYPAL", NSP_GLOBAL, 0, true, 0},    {"PLAYPAL", NSP_GLOBAL, 1, true, 2},
		{"PLAYPAL", NSP_GLOBAL, 0, false, 0},   {"PLAYPAL", NSP_GLOBAL, 1, false, 2},
		{"COLORMAP", NSP_GLOBAL, 1, true, -1},  {"COLORMAP", NSP_GLOBAL, 1, false, 1},
		{"TROOA1", NSP_SPRITES, 0, true, 4},    {"TROOA1", NSP_GLOBAL, 0, false, -1},
		{"PLAYPAL", NSP_SOUNDS, 1, false, -1},  // no fallback to the global namespace here
		{"PLAYPAL", NSP_GLOBAL, -1, true, 2},   // a negative file is the plain lookup
	};
	for (const Case &c : cases)
		EXPECT_EQ(W_FindLumpNumInFile(c.name, c.ns, c.file, c.exact), c.expected) << c.name << " " << c.file;
}

TEST_F(LumpDir, ShortNameKeys)
{
	Load({Dir.Write("k.wad", FWadWriter().Lump("LONGNAME", "1").Lump("A.B", "2").Lump("PLAYPAL", "3").Build())});
	struct Case
	{
		const char *name;
		int expected;
	} cases[] = {
		{"playpal", 2},          {"PlayPal", 2},
		{"longnamesuffix", 0},   // 9 or more characters without '/' or '.': the first 8 count
		{"a.b", 1},              // a dot in a short name is fine
		{"longname.lmp", -1},    // a full name
		{"sprites/troo.png", -1},
		{"LONGNAM", -1},
		{"", -1},
		{nullptr, -1},
	};
	for (const Case &c : cases)
		EXPECT_EQ(W_FindLumpNum(c.name), c.expected) << (c.name != nullptr ? c.name : "(null)");
	EXPECT_EQ(W_GetNumForName("PLAYPAL"), 2);
	// The get form raises an error carrying the name where the find form returns -1.
	EXPECT_EQ(RaisedMessage([] { W_GetNumForName("NOSUCH"); }), "W_GetNumForName: NOSUCH not found!");
}

TEST_F(LumpDir, HighNamespacesTakeGlobalWadLumpsOnly)
{
	FZipWriter zip;
	zip.Add("dszip", "z");
	zip.Add("sounds/dsplasma.wav", "p");
	zip.Add("docs/Readme.txt", "r");
	const std::string pk3 = Dir.Write("s.pk3", zip.Build());
	const std::string wad = Dir.Write("s.wad", FWadWriter().Lump("DSPISTOL", "w").Build());
	Load({pk3, wad});

	// DSPISTOL is in the global namespace, so the sound and music lookups reach it by falling
	// back, while NSP_HIRES has no such fallback.
	EXPECT_EQ(W_FindLumpNum("DSPISTOL", NSP_SOUNDS), W_FindLumpNum("DSPISTOL"));
	EXPECT_GE(W_FindLumpNum("DSPISTOL", NSP_MUSIC), 0);
	EXPECT_EQ(W_FindLumpNum("DSPISTOL", NSP_HIRES), -1);
	EXPECT_GE(W_FindLumpNum("DSZIP"), 0);
	// DSZIP is global too, but it comes from a zip, and the fallback passes over it.
	EXPECT_EQ(W_FindLumpNum("DSZIP", NSP_SOUNDS), -1);
	// The sounds directory puts the file into the sound namespace, and its short name is the base
	// name without the extension.
	EXPECT_EQ(W_FindLumpNum("DSPLASMA", NSP_SOUNDS), W_FindFullName("sounds/dsplasma.wav"));

	// Full names: case-insensitive, optionally within one file.
	const int readme = W_FindFullName("DOCS/README.TXT");
	ASSERT_GE(readme, 0);
	EXPECT_EQ(W_LumpNamespace(readme), NSP_HIDDEN);
	EXPECT_EQ(GetNumForFullName("docs/readme.txt"), readme);
	EXPECT_EQ(W_FindFullNameInFile("docs/readme.txt", 0), readme);
	EXPECT_EQ(W_FindFullNameInFile("docs/readme.txt", 1), -1);
	EXPECT_EQ(W_FindFullNameInFile("docs/readme.txt", -1), readme);
	EXPECT_EQ(W_FindFullName(nullptr), -1);
	EXPECT_EQ(W_FindFullName("docs/readme"), -1);
	EXPECT_EQ(RaisedMessage([] { GetNumForFullName("docs/none.txt"); }), "GetNumForFullName: docs/none.txt not found!");
	// The zip entry was written as docs/Readme.txt, so full names are kept in lower case. A wad
	// lump has no path and answers with its short name.
	EXPECT_STREQ(W_LumpFullName(readme), "docs/readme.txt");
	EXPECT_STREQ(W_LumpFullName(W_FindLumpNum("DSPISTOL")), "DSPISTOL");
}

TEST_F(LumpDir, FilesByNameOrWholePath)
{
	const std::string addon = Dir.Write("data/addon.wad", FWadWriter().Lump("ADDON").Build());
	const std::string other = Dir.Write("other.wad", FWadWriter().Lump("OTHER").Build());
	Load({addon, other});

	std::string upperPath = addon;
	for (char &c : upperPath)
		c = char(toupper(static_cast<unsigned char>(c)));
	struct Case
	{
		std::string name;
		// A name without a slash is compared with the last part of the path; one with a slash has
		// to match the whole path, so data/addon.wad finds nothing. Case is ignored, but the
		// extension counts.
		int expected;
	} cases[] = {
		{"addon.wad", 0}, {"ADDON.WAD", 0}, {upperPath, 0}, {"data/addon.wad", -1}, {"other.wad", 1}, {"addon", -1},
	};
	for (const Case &c : cases)
		EXPECT_EQ(W_FindFile(c.name.c_str()), c.expected) << c.name;
	EXPECT_EQ(W_FindFile(nullptr), -1);
	EXPECT_EQ(W_FileCount(), 2);
	EXPECT_EQ(W_FilePath(0), addon);
	EXPECT_STREQ(W_FileName(0), "addon.wad");
	EXPECT_EQ(W_GetArchiveReader(1)->GetLength(), int32_t(ReadFileText(other).size()));
}

TEST_F(LumpDir, StartupListFixesNamesAndStartsOver)
{
	Dir.Write("sub/base.wad", FWadWriter().Lump("BASE").Build());
	Dir.Write("x.y/name.wad", FWadWriter().Lump("NAMED").Build());
	// Backslashes become slashes and a missing .wad is added. The dot in x.y belongs to the
	// directory and must not pass for an extension. The missing file is reported but takes no
	// number, so x.y/name.wad becomes file 1.
	const std::string output = Load({Dir.Path() + "/sub\\base", Dir.File("missing.wad"), Dir.Path() + "/x.y/name"});
	EXPECT_EQ(W_FileCount(), 2);
	EXPECT_EQ(W_FilePath(0), Dir.File("sub/base.wad"));
	EXPECT_EQ(W_FilePath(1), Dir.File("x.y/name.wad"));
	EXPECT_NE(output.find("missing.wad"), std::string::npos) << output;

	// A second start-up replaces everything the first loaded.
	Load({Dir.File("x.y/name.wad")});
	EXPECT_EQ(W_FileCount(), 1);
	EXPECT_EQ(W_LumpCount(), 1);
	EXPECT_EQ(W_FindLumpNum("BASE"), -1);
	EXPECT_EQ(W_FindLumpNum("NAMED"), 0);
}

TEST_F(LumpDir, LumpNamesFillEightBytes)
{
	Load({Dir.Write("n.wad", FWadWriter().Lump("LONGNAME").Lump("AB").Build())});
	char name[9];
	// The ninth byte is a guard: the name functions fill exactly eight bytes, padding a short name
	// with zeros and writing no terminator after a full one.
	memset(name, 'x', sizeof(name));
	W_LumpName(name, 0);
	EXPECT_EQ(std::string(name, 9), "LONGNAMEx");
	W_LumpName(name, 1);
	EXPECT_EQ(std::string(name, 9), std::string("AB\0\0\0\0\0\0x", 9));

	W_UpperCopy8(name, "abcdefghij");
	EXPECT_EQ(std::string(name, 9), "ABCDEFGHx");

	EXPECT_TRUE(W_LumpNameIs(0, "longname"));
	EXPECT_TRUE(W_LumpNameIs(0, "LONGNAMES"));  // only 8 characters count
	EXPECT_FALSE(W_LumpNameIs(0, "LONG"));
	EXPECT_TRUE(W_LumpNameIs(1, "ab"));
	EXPECT_FALSE(W_LumpNameIs(1, nullptr));
}

TEST_F(LumpDir, UnknownLumpsAndFilesGiveQuietDefaults)
{
	LoadTwoWads();
	for (int lump : {-1, W_LumpCount(), INT_MIN, 1 << 20})
	{
		SCOPED_TRACE(lump);
		// Two bytes are enough because an unknown lump gets an empty string and nothing more; an
		// eight-byte write would run past the array.
		char name[2] = {'x', 'x'};
		W_LumpName(name, lump);
		EXPECT_EQ(name[0], '\0');
		EXPECT_EQ(name[1], 'x');
		EXPECT_EQ(W_LumpFullName(lump), nullptr);
		EXPECT_EQ(W_LumpNamespace(lump), 0);
		EXPECT_EQ(W_LumpFlags(lump), 0);
		EXPECT_FALSE(W_LumpIsScrambled(lump));
		EXPECT_EQ(W_LumpFile(lump), -1);
		EXPECT_FALSE(W_LumpNameIs(lump, ""));
		// The length is the exception among these calls: it raises an error, and the text says >=
		// even for a negative number.
		EXPECT_EQ(RaisedMessage([lump] { W_LumpLength(lump); }), "W_LumpLength: " + std::to_string(lump) + " >= NumLumps");
	}
	for (int file : {-1, 2, INT_MAX})
	{
		EXPECT_EQ(W_FilePath(file), nullptr);
		EXPECT_EQ(W_FileName(file), nullptr);
		EXPECT_EQ(W_GetArchiveReader(file), nullptr);
	}

	// With nothing loaded every find form fails quietly and every get form
	// raises its error.
	Wads.Clear();
	int cursor = 0;
	EXPECT_EQ(W_LumpCount(), 0);
	EXPECT_EQ(W_FileCount(), 0);
	EXPECT_EQ(W_FindLumpNum("PLAYPAL"), -1);
	EXPECT_EQ(W_FindLumpNum("PLAYPAL", NSP_SOUNDS), -1);
	EXPECT_EQ(W_FindLumpNumInFile("PLAYPAL", 0, 0, false), -1);
	EXPECT_EQ(W_NextMatch("PLAYPAL", &cursor, true), -1);
	EXPECT_EQ(cursor, 0);
	EXPECT_EQ(W_FindFullName("a/b"), -1);
	EXPECT_EQ(W_FindFullNameInFile("a/b", 0), -1);
	EXPECT_EQ(W_FindFile("a.wad"), -1);
	EXPECT_EQ(RaisedMessage([] { W_GetNumForName("PLAYPAL"); }), "W_GetNumForName: PLAYPAL not found!");
	EXPECT_EQ(RaisedMessage([] { GetNumForFullName("a/b"); }), "GetNumForFullName: a/b not found!");
	EXPECT_EQ(RaisedMessage([] { W_LumpLength(0); }), "W_LumpLength: 0 >= NumLumps");
}

TEST_F(LumpDir, DirectoriesPast65535Lumps)
{
	FWadWriter wad;
	constexpr int Count = 70000;
	char name[9];
	for (int i = 0; i < Count; ++i)
	{
		snprintf(name, sizeof(name), "L%05d", i);
		wad.Lump(name);
	}
	// The duplicate becomes lump 70000, and the plain lookup has to prefer it over lump 42.
	wad.Lump("L00042", "again");
	Load({Dir.Write("big.wad", wad.Build())});
	ASSERT_EQ(W_LumpCount(), Count + 1);
	// Lump numbers need more than 16 bits: 69999 would wrap to 4463, and 65535, the largest 16-bit
	// value, has to stay an ordinary number rather than an end marker.
	EXPECT_EQ(W_FindLumpNum("L69999"), 69999);
	EXPECT_EQ(W_FindLumpNum("L65535"), 65535);
	EXPECT_EQ(W_FindLumpNum("L00000"), 0);
	EXPECT_EQ(W_FindLumpNum("L00042"), Count);
	int cursor = 0;
	EXPECT_EQ(W_NextMatch("L00042", &cursor, false), 42);
	EXPECT_EQ(W_NextMatch("L00042", &cursor, false), Count);
}

}  // namespace

// The start-up file routines: where D_LocateFile looks and in which order,
// patterns, skin folders, autoload sections and DeHackEd names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "game/d_files.h"
#include "tests/game/startup_support.h"
#include "tests/support/capture.h"

namespace
{
// Builds a small tree of one-byte files and a configuration naming its search directories, then
// calls the lookup routines and compares the paths they return or the load list they fill. Several
// names exist in more than one place or with more than one extension, so a wrong search order
// gives a different path. Files found in the working directory come back as bare names, the others
// with their full path.
class StartupFiles : public FStartupTest
{
protected:
	void SetUp() override
	{
		FStartupTest::SetUp();
		for (const char *name : {"prog/quorl.pk3", "prog/data.wad", "prog/sub/tilde.wad", "work/quorl.pk3",
				 "work/foo.wad", "work/both.wad", "work/p.bex", "search/lib.wad", "search/both", "search/p.deh",
				 "search/wb.wad", "search/wa.wad", "search/wC.wad", "search/wb.txt", "skins/b.wad",
				 "skins/a.wad", "skins/x.pk3"})
			Root.Write(name, "x");
		// Directories whose names match the patterns: the tests expect neither in the load list,
		// since only files may be added.
		Root.MakeDir("search/wd.wad");
		Root.MakeDir("skins/c.wad");
		// The lower-case path keys must count like Path, while Other must be ignored. In the
		// autoload section foo stands under both keys, so its place in the list, last instead of
		// second, shows which entry was used.
		UseIni("[FileSearch.Directories]\nPath=\nPath=$TESKWADDIR\npath=~/sub\nPath=" + Root.File("search") +
			"\nOther=" + Root.File("skins") +
			"\n[Global.Autoload]\nPath=lib.wad\nOther=foo\nPath=tilde\npath=foo\n");
	}
};

TEST_F(StartupFiles, LocateSearchesInOrder)
{
	const struct
	{
		const char *Name;
		const char *Extension;
		bool ProgramDirectoryFirst;
		std::string Expected;  // relative to the tree, "work/..." as the bare name
	} cases[] = {
		{"quorl.pk3", nullptr, true, "prog/quorl.pk3"},
		{"quorl.pk3", nullptr, false, "work/quorl.pk3"},
		{"data.wad", nullptr, false, "prog/data.wad"},     // "$TESKWADDIR"
		{"tilde.wad", nullptr, false, "prog/sub/tilde.wad"},  // "~/sub"
		{"lib.wad", nullptr, false, "search/lib.wad"},
		{"foo", ".wad", false, "work/foo.wad"},
		{"lib", ".wad", false, "search/lib.wad"},
		// The name as given is looked for everywhere before the extension.
		{"both", ".wad", false, "search/both"},
		{"missing", ".wad", false, ""},
		// An empty entry would look in the filesystem root.
		{"etc/passwd", nullptr, false, ""},
		// Entries with other keys are no search directories.
		{"a.wad", nullptr, false, ""},
	};
	for (const auto &c : cases)
	{
		std::string expected = c.Expected;
		if (expected.rfind("work/", 0) == 0)
			expected = expected.substr(5);
		else if (!expected.empty())
			expected = Root.File(expected);
		EXPECT_EQ(D_LocateFile(c.Name, c.Extension, c.ProgramDirectoryFirst).GetChars(), expected) << c.Name;
	}
}

TEST_F(StartupFiles, PatternsAddFilesInNameOrder)
{
	D_AddFilePattern("foo");
	D_AddFilePattern((Root.File("search") + "/w*.wad").c_str());
	FOutputCapture out(1);
	D_AddFilePattern("nothing*.wad");
	D_AddFilePattern("nothing");
	EXPECT_EQ(out.Finish(), "");
	const std::string search = Root.File("search") + "/";
	// The order is by byte value, so the capital in wC.wad sorts it before wa.wad.
	EXPECT_EQ(LoadList(),
		(std::vector<std::string>{"foo.wad", search + "wC.wad", search + "wa.wad", search + "wb.wad"}));
}

TEST_F(StartupFiles, MissingResourceFileIsReported)
{
	FOutputCapture out(1);
	D_AddResourceFile(nullptr);
	D_AddResourceFile("nothing");
	D_AddResourceFile("lib");
	// A null name adds nothing and prints nothing; only the name that was not found is reported.
	EXPECT_EQ(out.Finish(), "Can't find 'nothing'\n");
	EXPECT_EQ(LoadList(), (std::vector<std::string>{Root.File("search/lib.wad")}));
}

TEST_F(StartupFiles, SkinDirectoryAddsItsWadsWithoutChangingDirectory)
{
	char before[PATH_MAX];
	ASSERT_NE(getcwd(before, sizeof(before)), nullptr);
	D_AddSkinDirectory((Root.File("skins") + "/").c_str());
	D_AddSkinDirectory(Root.File("none").c_str());
	char after[PATH_MAX];
	ASSERT_NE(getcwd(after, sizeof(after)), nullptr);
	EXPECT_STREQ(after, before);
	EXPECT_EQ(LoadList(), (std::vector<std::string>{Root.File("skins/a.wad"), Root.File("skins/b.wad")}));
}

TEST_F(StartupFiles, AutoloadEntriesSurviveTheSearchesTheyNeed)
{
	// Looking up each entry reads the search directories from the same configuration, so the walk
	// through this section must keep its place. If it lost it, entries after lib.wad would be
	// missing.
	D_AddAutoloadSection("Global.Autoload");
	D_AddAutoloadSection("Missing.Autoload");
	EXPECT_EQ(LoadList(),
		(std::vector<std::string>{Root.File("search/lib.wad"), Root.File("prog/sub/tilde.wad"), "foo.wad"}));
}

TEST_F(StartupFiles, PatchNamesPreferDehOverBex)
{
	// The working directory is searched before search and holds p.bex, yet p.deh wins: .deh is
	// tried in every place before .bex.
	EXPECT_EQ(D_LocatePatchFile("p").GetChars(), Root.File("search/p.deh"));
	Root.Write("work/q.bex", "x");
	EXPECT_STREQ(D_LocatePatchFile("q").GetChars(), "q.bex");
	EXPECT_STREQ(D_LocatePatchFile("r").GetChars(), "");

	// A name counts even when no file has it.
	SetArgs({"-deh", "r"});
	EXPECT_TRUE(D_ApplyPatchSwitch("-deh", ".deh"));
	EXPECT_FALSE(D_ApplyPatchSwitch("-bex", ".bex"));
}
}  // namespace

// Game data discovery: identifying data files by their marker lumps, the
// search over "-iwad" and the configured directories, the choice among the
// files found, and what the chosen data set makes of the game profile.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/d_gamedata.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "tests/game/startup_support.h"
#include "tests/support/wadwriter.h"

namespace
{
// Markers 11-33: what a full first-game file holds besides E1M1.
std::vector<std::string> FullFirstGameMarkers()
{
	std::vector<std::string> names;
	// Two episodes of nine maps make 18 names, E2M1 to E3M9, and the five lumps added after the
	// loop make 23, as many as the markers from 11 to 33.
	for (int episode = 2; episode <= 3; ++episode)
		for (int map = 1; map <= 9; ++map)
			names.push_back("E" + std::to_string(episode) + "M" + std::to_string(map));
	names.insert(names.end(), {"DPHOOF", "BFGGA0", "HEADA1", "CYBRA1", "SPIDA1D1"});
	return names;
}

// A WAD of zero-size lumps.
std::string MarkerWad(std::vector<std::string> names, const char *magic = "IWAD")
{
	FWadWriter wad(magic);
	for (const std::string &name : names)
		wad.Lump(name);
	return wad.Build();
}

// Takes the list by value, so the caller's stays as it was: the classification table extends
// "full" with E4M1 in one row and still uses it bare in the next.
std::vector<std::string> With(std::vector<std::string> names, std::initializer_list<const char *> more)
{
	names.insert(names.end(), more.begin(), more.end());
	return names;
}

// Gives a test a neutral start: nothing remembered in "defaultiwad", no wish to be asked, and no
// terminal behind stdin. Tests that need something else set it themselves after this.
class GameData : public FStartupTest
{
protected:
	void SetUp() override
	{
		FStartupTest::SetUp();
		// The captures copy both values now, before the lines below overwrite them. The name goes
		// into a std::string of its own because the variable's text is about to be replaced.
		State.OnExit([query = bool(queryiwad), name = std::string(*defaultiwad)] {
			queryiwad = query;
			defaultiwad = name.c_str();
		});
		queryiwad = false;
		defaultiwad = "";
		// A picker asked by mistake reads an empty answer instead of waiting.
		ASSERT_NE(freopen("/dev/null", "r", stdin), nullptr);
	}

	// A configuration whose only game-data directory is the tree's "data/".
	void SearchDataDirectory() { UseIni("[IWADSearch.Directories]\nPath=" + Root.File("data") + "\n"); }

	// Builds the path under the same "data" directory that SearchDataDirectory configures, so the
	// result can be compared with an entry of the load list. It does not create the file.
	std::string Data(const std::string &name) const { return Root.File("data/" + name); }
};

TEST_F(GameData, FilesAreClassifiedByTheirMarkers)
{
	const std::vector<std::string> full = With(FullFirstGameMarkers(), {"E1M1"});
	std::vector<std::string> almost = full;
	// One marker short of the full 24 is enough to change the answer: this list gives data set 8,
	// the complete one gives 10, and the complete one with E4M1 gives 9.
	std::erase(almost, "SPIDA1D1");

	FWadWriter hugeCount("PWAD");
	hugeCount.Lump("MAP01");
	// The header promises far more entries than the one that follows. Reading has to stop at the
	// end of the file and still count MAP01, hence data set 4.
	hugeCount.Count = 0x7FFFFFFF;
	FWadWriter negativeCount("IWAD");
	negativeCount.Lump("MAP01");
	// Read as a signed 32-bit number this count is -1, so no entry is looked at and the MAP01 in
	// the file does not help: the answer is 14.
	negativeCount.Count = 0xFFFFFFFF;
	FWadWriter pastTheEnd("IWAD");
	pastTheEnd.Lump("MAP01");
	// A WAD with a single empty lump is much shorter than 4096 bytes, so there is no directory to
	// read at this offset.
	pastTheEnd.DirectoryOffset = 4096;
	// The order matters. Cutting four bytes damages the last directory entry, which must be E1M1,
	// so that MAP01 alone decides the answer.
	const std::string truncated = MarkerWad({"MAP01", "E1M1"});

	const struct
	{
		std::string Contents;
		// 14 is the answer for anything that is not recognised: plain text, a wrong magic, an
		// unusable directory, or markers that fit no game, such as E2M1 without E1M1.
		int DataSet;
	} cases[] = {
		{MarkerWad({"MAP01", "REDTNT2"}), 0},
		{MarkerWad({"MAP01", "CAMO1"}), 1},
		{MarkerWad({"MAP01", "TITLE"}), 2},
		{MarkerWad({"MAP01", "TITLE", "MAP60"}), 3},
		{MarkerWad({"MAP01"}), 4},
		{MarkerWad({"MAP01", "TITLEPIC"}), 4},
		{MarkerWad({"map01", "title"}, "PWAD"), 2},
		{MarkerWad({"E1M1", "TITLE"}), 5},
		{MarkerWad({"E1M1", "TITLE", "E2M1", "EXTENDED"}), 6},
		{MarkerWad({"E1M1", "TITLE", "E2M1"}), 7},
		{MarkerWad(almost), 8},
		{MarkerWad(With(full, {"E4M1"})), 9},
		{MarkerWad(full), 10},
		{MarkerWad({"MAP33", "ENDVNDL", "MAP01"}), 11},
		{MarkerWad({"MAP33", "ENDVNDL"}), 12},
		{MarkerWad({"MAP33", "ENDVNDL", "INVCURS"}), 13},
		{MarkerWad({"E2M1", "TITLEPIC"}), 14},
		{"This is a text file, not a WAD.", 14},
		{MarkerWad({"MAP01"}, "ZWAD"), 14},
		{hugeCount.Build(), 4},
		{negativeCount.Build(), 14},
		{pastTheEnd.Build(), 14},
		// The second entry is cut off: only the first counts.
		{truncated.substr(0, truncated.size() - 4), 4},
		{"IWAD\1\0\0", 14},
	};
	// The index names both the file and the failure message, so "case 8" is the ninth row of the
	// table, counted from zero.
	for (size_t i = 0; i < std::size(cases); ++i)
	{
		const std::string path = Root.Write("case" + std::to_string(i) + ".wad", cases[i].Contents);
		EXPECT_EQ(D_ClassifyDataFile(path.c_str()), cases[i].DataSet) << "case " << i;
	}
	// This name was not written by the loop, so it shows that a file that cannot be opened is
	// answered with 14 as well.
	EXPECT_EQ(D_ClassifyDataFile(Root.File("missing.wad").c_str()), 14);
}

// The name after the dollar sign does not matter, since each one gives the program directory. It
// runs over letters, digits and underscores, so "$B_2.x" ends its variable at the dot, and a
// dollar sign without a name stays in the text.
TEST_F(GameData, PathVariablesStandForTheProgramDirectory)
{
	const std::string prog = ProgramDirectory;
	const struct
	{
		const char *Path;
		std::string Expected;
	} cases[] = {
		{"$TESKWADDIR", prog},
		{"a/$progdir/b", "a/" + prog + "/b"},
		{"$A-$B_2.x", prog + "-" + prog + ".x"},
		{"cost $5 $ and $-", "cost " + prog + " $ and $-"},
		{"plain", "plain"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(D_SubstitutePathVariables(c.Path).GetChars(), c.Expected) << c.Path;
}

TEST_F(GameData, EarlierDirectoriesKeepTheirSlots)
{
	Root.Write("one/tesk.wad", MarkerWad({"E1M1"}));
	Root.Write("two/tesk.wad", MarkerWad({"E1M1", "TITLE"}));
	Root.Write("two/tesk2.wad", MarkerWad({"MAP01"}));
	// Holds no WAD, so it adds nothing to the count of the second scan.
	Root.Write("two/vuk.wad", "not a wad");
	FGameDataSearch search;
	EXPECT_EQ(D_ScanDirectoryForGameData(Root.File("one").c_str(), search), 1);
	// Two valid files lie here, but the slot of tesk.wad is already taken by the first scan, so
	// the result counts tesk2.wad alone. The trailing slash must not be doubled in the stored
	// path.
	EXPECT_EQ(D_ScanDirectoryForGameData((Root.File("two") + "/").c_str(), search), 1);
	EXPECT_EQ(search.Slots[6].Path.GetChars(), Root.File("one/tesk.wad"));
	// 8 belongs to the file in "one", which has E1M1 alone. The one in "two" also has TITLE and
	// would have given 5.
	EXPECT_EQ(search.Slots[6].DataSet, 8);
	EXPECT_EQ(search.Slots[2].Path.GetChars(), Root.File("two/tesk2.wad"));
	EXPECT_TRUE(search.Slots[4].Path.IsEmpty());
}

TEST_F(GameData, ChoosingAmongTheFilesFound)
{
	const std::string talvo = MarkerWad({"MAP01", "TITLE"});
	const std::string talvoExpansion = MarkerWad({"MAP01", "TITLE", "MAP60"});
	const struct
	{
		std::vector<std::pair<std::string, std::string>> Files;
		const char *DefaultIwad;
		std::vector<std::string> Loaded;  // after the package, within data/
		const char *DefaultAfter;
	} cases[] = {
		// Several files and nothing to go by: the first in name order.
		{{{"tesk.wad", MarkerWad({"E1M1"})}, {"tesk2.wad", MarkerWad({"MAP01"})}}, "", {"tesk2.wad"}, "tesk2.wad"},
		// The remembered choice wins, whatever its case.
		{{{"tesk.wad", MarkerWad({"E1M1"})}, {"tesk2.wad", MarkerWad({"MAP01"})}}, "TESK.WAD", {"tesk.wad"},
			"tesk.wad"},
		// The expansion alone is no game; with its game it loads after it.
		{{{"talxp.wad", talvoExpansion}, {"tesk.wad", MarkerWad({"E1M1"})}}, "talxp.wad", {"tesk.wad"},
			"talxp.wad"},
		{{{"talvo.wad", talvo}, {"talxp.wad", talvoExpansion}}, "talxp.wad", {"talvo.wad", "talxp.wad"},
			"talxp.wad"},
		// The fourth game brings its voices.
		{{{"vendil1.wad", MarkerWad({"MAP01", "MAP33", "ENDVNDL"})}}, "", {"vendil1.wad", "voices.wad"}, ""},
	};
	for (const auto &c : cases)
	{
		// Files left from the previous case would be found too and change the choice. This has to
		// come before the writes below, as it also removes voices.wad.
		std::filesystem::remove_all(Root.File("data"));
		for (const auto &[name, contents] : c.Files)
			Root.Write("data/" + name, contents);
		// Present in each case, though the last one alone expects it, so loading it for another
		// game would show up as an extra entry.
		Root.Write("data/voices.wad", "x");
		Root.Write("work/quorl.pk3", "x");
		SearchDataDirectory();
		defaultiwad = c.DefaultIwad;
		// The list is global and is appended to, so the previous round's files would otherwise
		// still stand in front.
		D_ClearLoadList();

		D_ChooseGameData("quorl.pk3");
		std::vector<std::string> expected = {"quorl.pk3"};
		for (const std::string &name : c.Loaded)
			expected.push_back(Data(name));
		EXPECT_EQ(LoadList(), expected) << c.Loaded[0];
		// A choice among several games is written back with the file's own spelling: "TESK.WAD"
		// becomes "tesk.wad". With one playable game the variable is left alone, so "talxp.wad"
		// survives although tesk.wad was loaded.
		EXPECT_STREQ(*defaultiwad, c.DefaultAfter) << c.Loaded[0];
	}
}

TEST_F(GameData, IwadSwitchAsDirectoryAndAsName)
{
	Root.Write("data/tesk2.wad", MarkerWad({"MAP01"}));
	SetArgs({"-iwad", Root.File("data")});
	// Without a package the load list starts with the game data itself. The return value is the
	// data set number, here 4 for a lone MAP01.
	EXPECT_EQ(D_ChooseGameData(nullptr), 4);
	EXPECT_EQ(LoadList(), (std::vector<std::string>{Data("tesk2.wad")}));

	// As a name it is the only choice, though the search finds more and the
	// user wants to be asked.
	D_ClearLoadList();
	Root.Write("work/mine.wad", MarkerWad({"E1M1", "TITLE"}));
	Root.Write("work/tesk.wad", MarkerWad({"E1M1"}));
	SearchDataDirectory();
	// The extension is left off on purpose: the list must end up with "mine.wad". Its E1M1 and
	// TITLE make it data set 5, which tells it apart from the tesk.wad beside it, data set 8.
	SetArgs({"-iwad", "mine"});
	queryiwad = true;
	EXPECT_EQ(D_ChooseGameData(nullptr), 5);
	EXPECT_EQ(LoadList(), (std::vector<std::string>{"mine.wad"}));
	EXPECT_EQ(GameProfile.GameType, GAME_Morvane);
}

TEST_F(GameData, PickerAnswerZeroQuits)
{
	Root.Write("data/tesk.wad", MarkerWad({"E1M1"}));
	// A second game is needed, because with a single file there would be nothing to ask.
	Root.Write("data/tesk2.wad", MarkerWad({"MAP01"}));
	const std::string answer = Root.Write("answer.txt", "0\n");
	SearchDataDirectory();
	queryiwad = true;
	// The statement runs in a child process, so neither the changed stdin nor the exit reaches the
	// other tests. Status 1 means that the file could not be opened or the call returned, so 0 can
	// come only from the picker quitting.
	EXPECT_EXIT(
		{
			if (freopen(answer.c_str(), "r", stdin) != nullptr)
				D_ChooseGameData(nullptr);
			exit(1);
		},
		testing::ExitedWithCode(0), "");
}

TEST_F(GameData, NoGameDataNamesTheRealIni)
{
	// No test file is written to "data" here, so the configured search comes back empty.
	SearchDataDirectory();
	EXPECT_EXIT(D_ChooseGameData(nullptr), testing::ExitedWithCode(255),
		"Cannot find a game IWAD \\(tesk\\.wad(.|\n)*Edit your /[^ ]*quorl\\.ini and add");
}

TEST_F(GameData, DataSetsSetModeProfileAndMapSet)
{
	const struct
	{
		int DataSet;
		int Mode;
		uint32_t GameType;
		uint32_t Flags;
		int MapSet;
		const char *TitlePage;
		const char *BorderFlat;
		const char *SkyFlat;
		int BorderSize;
	} cases[] = {
		{0, 2, GAME_Tesk, 0x61, 2, "TITLEPIC", "GRNROCK", "F_SKY1", 8},
		{1, 2, GAME_Tesk, 0x61, 3, "TITLEPIC", "GRNROCK", "F_SKY1", 8},
		{2, 2, GAME_Talvo, 0x9B, 1, "TITLE", "F_022", "F_SKY", 16},
		{3, 2, GAME_Talvo, 0x9B, 1, "TITLE", "F_022", "F_SKY", 16},
		{4, 2, GAME_Tesk, 0x61, 1, "TITLEPIC", "GRNROCK", "F_SKY1", 8},
		{5, 0, GAME_Morvane, 0x16, 0, "TITLE", "FLOOR04", "F_SKY1", 16},
		{6, 3, GAME_Morvane, 0x52, 0, "TITLE", "FLAT513", "F_SKY1", 16},
		{7, 3, GAME_Morvane, 0x12, 0, "TITLE", "FLAT513", "F_SKY1", 16},
		{8, 0, GAME_Tesk, 0x4, 0, "TITLEPIC", "FLOOR7_2", "F_SKY1", 8},
		{9, 3, GAME_Tesk, 0x20, 0, "TITLEPIC", "FLOOR7_2", "F_SKY1", 8},
		{10, 1, GAME_Tesk, 0, 0, "TITLEPIC", "FLOOR7_2", "F_SKY1", 8},
		{11, 2, GAME_Vendil, 0x91, 1, "TITLEPIC", "F_PAVE01", "F_SKY001", 8},
		{12, 2, GAME_Vendil, 0x95, 1, "TITLEPIC", "F_PAVE01", "F_SKY001", 8},
		{13, 2, GAME_Vendil, 0x195, 1, "TITLEPIC", "F_PAVE01", "F_SKY001", 8},
	};
	// The rows are applied one after another to the same globals, so a set must also clear what
	// the one before it left: the flags go from 0x20 in set 9 to 0 in set 10.
	for (const auto &c : cases)
	{
		D_ApplyDataSet(c.DataSet);
		EXPECT_EQ(GameMode, c.Mode) << c.DataSet;
		EXPECT_EQ(GameProfile.GameType, c.GameType) << c.DataSet;
		EXPECT_EQ(GameProfile.Flags, c.Flags) << c.DataSet;
		EXPECT_EQ(MapDefinitionSet, c.MapSet) << c.DataSet;
		EXPECT_STREQ(GameProfile.TitlePage, c.TitlePage) << c.DataSet;
		EXPECT_STREQ(GameProfile.BorderFlat, c.BorderFlat) << c.DataSet;
		EXPECT_STREQ(GameProfile.SkyFlat, c.SkyFlat) << c.DataSet;
		EXPECT_EQ(GameProfile.Border->Size, c.BorderSize) << c.DataSet;
	}
	EXPECT_STREQ(D_DataSetTitle(4), "TESK 2: Ember Reach");
	EXPECT_STREQ(D_DataSetTitleRecord(9)->SecondName, "Tesk1");

	// Not a game: only the mode changes.
	D_ApplyDataSet(14);
	EXPECT_EQ(GameMode, 4);
	// Still the value from set 13, the last row of the table, so this check depends on the loop
	// having ended there.
	EXPECT_EQ(GameProfile.GameType, GAME_Vendil);
	EXPECT_STREQ(D_DataSetTitle(14), "");
}

#ifndef QUORL_BUILD_DIR
#error "the game data of the build is found through QUORL_BUILD_DIR"
#endif

TEST_F(GameData, GeneratedDataRunsTheWholeDiscovery)
{
	const std::string build = QUORL_BUILD_DIR;
	const std::string wad = build + "/tesk2.wad";
	const std::string package = build + "/quorl.pk3";
	// The two files are products of the build, so their absence skips the test instead of failing
	// it.
	if (!std::filesystem::exists(wad) || !std::filesystem::exists(package))
		GTEST_SKIP() << "the build has not made tesk2.wad and quorl.pk3";
	EXPECT_EQ(D_ClassifyDataFile(wad.c_str()), 4);

	// The copies go to the program directory, where the default search sections are expected to
	// find them without any path in the configuration.
	std::filesystem::copy_file(wad, Root.File("prog/tesk2.wad"));
	std::filesystem::copy_file(package, Root.File("prog/quorl.pk3"));
	UseIni("");  // the default search sections
	const FRefString found = D_LocateFile("quorl.pk3", nullptr, true);
	// An assertion rather than an expectation, as the path is handed to D_ChooseGameData next.
	ASSERT_FALSE(found.IsEmpty());
	EXPECT_EQ(D_ChooseGameData(found.GetChars()), 4);

	EXPECT_EQ(LoadList(), (std::vector<std::string>{Root.File("prog/quorl.pk3"), Root.File("prog/tesk2.wad")}));
	EXPECT_EQ(GameProfile.GameType, GAME_Tesk);
	// The same flags and map set as row 4 of the data set table, reached here through the whole
	// search.
	EXPECT_EQ(GameProfile.Flags, 0x61u);
	EXPECT_EQ(MapDefinitionSet, 1);
	EXPECT_STREQ(D_GameName(GameProfile.GameType), "Tesk");
}
}  // namespace

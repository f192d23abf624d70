// Namespace markers and directory repairs: marker merges over several files,
// every flat-marker repair with its neighbours kept in order, skin files,
// the fourth game's voices and the sprite renaming of the other games.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/w_markers.h"
#include "tests/core/resource_support.h"
#include "tests/support/wadwriter.h"
#include "tests/support/zipwriter.h"

namespace
{

using FNames = std::vector<std::string>;

// A WAD from a list of names; a name ending in '*' is a 4096-byte flat.
std::string WadOf(const std::string &names)
{
	// Names are separated by spaces. Every name without a star, markers included, gets one byte of
	// data, so markers have to be recognised by name and not by being empty, and only starred
	// lumps have the size of a flat.
	FWadWriter wad;
	std::istringstream in(names);
	for (std::string name; in >> name;)
	{
		if (name.back() == '*')
			wad.Flat(name.substr(0, name.size() - 1));
		else
			wad.Lump(name, "d");
	}
	return wad.Build();
}

class MarkerMerge : public FResourceTest
{
protected:
	std::string Wad(const std::string &file, const std::string &names) { return Dir.Write(file, WadOf(names)); }
};

// Layout entries read name:namespace:file in directory order. TROOB1:1:1 is a sprite from the
// second WAD, namespace 0 is the global one, and file -1 marks a marker made by the merge.
struct FMergeCase
{
	const char *Label;
	FNames Files;  // one list of lump names per WAD
	FNames Layout;
};

// Merged blocks go behind the remaining global lumps, and one new pair of markers replaces those
// of the files. Inside a block the lumps keep load order.
TEST_F(MarkerMerge, BlocksGatherEveryFileInLoadOrder)
{
	// In the second case the first file never closes its block, so it ends with A1 and the next
	// file's block stays global. The long case lists its blocks in the reverse of the order in
	// which they come out, so the result can't simply follow the file. In the last case the flat
	// repair first moves FF_END behind FLAT4; the block closes there and the leftover F_END stays
	// global.
	const FMergeCase cases[] = {
		{"doubled and plain markers",
			{"PLAYPAL SS_START TROOA1 SS_END", "PLAYPAL S_START TROOB1 S_END"},
			{"PLAYPAL:0:0", "PLAYPAL:0:1", "S_START:0:-1", "TROOA1:1:0", "TROOB1:1:1", "S_END:0:-1"}},
		{"a block open at a file's end stops there",
			{"X S_START A1", "S_START B1 S_END"},
			{"X:0:0", "S_START:0:1", "B1:0:1", "S_END:0:1", "S_START:0:-1", "A1:1:0", "S_END:0:-1"}},
		{"TT_START is no marker", {"TT_START T1 TT_END"}, {"TT_START:0:0", "T1:0:0", "TT_END:0:0"}},
		{"markers with nothing between stay", {"S_START S_END"}, {"S_START:0:0", "S_END:0:0"}},
		{"every pair, merged in a fixed order",
			{"HI_START H1 HI_END V_START V1 V_END TX_START T1 TX_END A_START A1 A_END C_START C1 C_END "
			 "F_START F1 F_END S_START S1 S_END G"},
			{"G:0:0", "S_START:0:-1", "S1:1:0", "S_END:0:-1", "F_START:0:-1", "F1:2:0", "F_END:0:-1",
				"C_START:0:-1", "C1:3:0", "C_END:0:-1", "A_START:0:-1", "A1:4:0", "A_END:0:-1",
				"TX_START:0:-1", "T1:5:0", "TX_END:0:-1", "V_START:0:-1", "V1:9:0", "V_END:0:-1",
				"HI_START:0:-1", "H1:10:0", "HI_END:0:-1"}},
		{"repaired flats end inside the flat block",
			{"FF_START FLAT1* FLAT2* FF_END FLAT3* FLAT4* F_END"},
			{"F_END:0:0", "F_START:0:-1", "FLAT1:2:0", "FLAT2:2:0", "FLAT3:2:0", "FLAT4:2:0", "F_END:0:-1"}},
	};
	for (const FMergeCase &c : cases)
	{
		SCOPED_TRACE(c.Label);
		std::vector<std::string> paths;
		for (size_t i = 0; i < c.Files.size(); ++i)
			paths.push_back(Wad("w" + std::to_string(i) + ".wad", c.Files[i]));
		FWadListNode *list = nullptr;
		for (const std::string &path : paths)
			W_AppendFileList(&list, path.c_str());
		// Loading prints messages; they are captured and dropped because only the resulting
		// directory matters here.
		FOutputCapture capture(1);
		W_InitMultipleFiles(&list);
		capture.Finish();
		EXPECT_EQ(Layout(), c.Layout);
	}
}

// Members of a sprites folder get the sprite namespace without markers, yet must end up in the
// same block as sprites from WADs, in load order: TROOC1, TROOA1, TROOD1. The packaged s_start
// stays behind as an ordinary global lump.
TEST_F(MarkerMerge, ZipFolderMembersJoinTheBlock)
{
	FZipWriter first;
	first.Add("sprites/trooc1.png", "c");
	first.Add("s_start", "not a marker: it comes from a package");
	FZipWriter last;
	last.Add("sprites/trood1.png", "d");
	const std::string a = Dir.Write("a.pk3", first.Build());
	const std::string b = Wad("b.wad", "S_START TROOA1 S_END");
	const std::string c = Dir.Write("c.pk3", last.Build());

	LoadAll({a, b, c});
	EXPECT_EQ(Layout(), (FNames{"S_START:0:0", "S_START:0:-1", "TROOC1:1:0", "TROOA1:1:1", "TROOD1:1:2",
		"S_END:0:-1"}));
}

// A doubled end marker that is no marker itself (it is not global) still
// keeps the plain end marker right after it from closing the block: the
// neighbour that counts is the one in the directory before the merge.
TEST_F(MarkerMerge, PlainEndAfterADoubledOneDoesNotClose)
{
	Attach(Wad("a.wad", "S_START A1 SS_END S_END B1"));
	// Entry 2 is SS_END. Taking it out of the global namespace stops it from closing the block,
	// but S_END still has it as its neighbour and so doesn't close the block either. The block
	// then runs on to B1 at the end of the file.
	Wads.Lumps[2].Namespace = NSP_COLORMAPS;
	EXPECT_EQ(W_MarkNamespaces("S_START", "S_END", NSP_SPRITES), 0);
	EXPECT_EQ(Layout(), (FNames{"S_START:0:-1", "A1:1:0", "SS_END:1:0", "S_END:1:0", "B1:1:0", "S_END:0:-1"}));
	// The merge drops the old S_START and adds two markers, so five lumps become six and the
	// separate count has to follow the array.
	EXPECT_EQ(Wads.NumLumps, Wads.Lumps.Size());
}

class MarkerFlatRepair : public FResourceTest
{
};

struct FRepairCase
{
	const char *Before;  // the attached WAD; '*' marks a flat
	FNames After;        // names in directory order after the attach
};

// With a start marker present, FF_END moves down to F_END only if flats alone lie on both sides of
// it; one X in either stretch, a missing F_END or F_END coming first leaves the file alone.
// Without a start marker, F_END gets an F_START: before the flats directly above it, before the
// flats that open the file, or right before F_END itself when there are neither.
TEST_F(MarkerFlatRepair, SectionsAreRepairedAndNeighboursKeepTheirOrder)
{
	const FRepairCase cases[] = {
		{"A FLAT1* B", {"A", "FLAT1", "B"}},
		// F_START first: flats between FF_END and F_END move inside.
		{"A F_START F1* F2* FF_END F3* F4* F_END B", {"A", "F_START", "F1", "F2", "F3", "F4", "FF_END", "F_END", "B"}},
		{"FF_START F1* FF_END F3* F_END", {"FF_START", "F1", "F3", "FF_END", "F_END"}},
		{"FF_START F1* FF_END F_END", {"FF_START", "F1", "FF_END", "F_END"}},
		{"F_START F1* X FF_END F2* F_END", {"F_START", "F1", "X", "FF_END", "F2", "F_END"}},
		{"F_START F1* FF_END F2* X F_END", {"F_START", "F1", "FF_END", "F2", "X", "F_END"}},
		{"F_START F1* FF_END F2*", {"F_START", "F1", "FF_END", "F2"}},
		{"F_START F1* F_END FF_END", {"F_START", "F1", "F_END", "FF_END"}},
		// F_END first: flats just before it get a start marker.
		{"A F1* F2* F_END B", {"A", "F_START", "F1", "F2", "F_END", "B"}},
		// Leading flats and other lumps before F_END: the end marker moves up.
		{"F1* F2* X Y F_END Z", {"F_START", "F1", "F2", "F_END", "X", "Y", "Z"}},
		{"A F_END B", {"A", "F_START", "F_END", "B"}},
		{"F_END", {"F_START", "F_END"}},
	};
	for (const FRepairCase &c : cases)
	{
		SCOPED_TRACE(c.Before);
		// Attach adds to the directory, so it is emptied first; each case's WAD is then file 0
		// again.
		Wads.Clear();
		Attach(Dir.Write("r.wad", WadOf(c.Before)));
		FNames names;
		for (const FLumpRecord &r : Wads.Lumps)
			names.push_back(r.ShortName);
		EXPECT_EQ(names, c.After);
		// A marker added by the repair belongs to the repaired file, unlike those the merge makes,
		// which carry -1. The file's last lump must move along too: A F1 F2 F_END B grows from
		// five lumps to six, so LastLump becomes 5.
		for (const FLumpRecord &r : Wads.Lumps)
			EXPECT_EQ(r.FileIndex, 0) << r.ShortName;
		EXPECT_EQ(Wads.Files[0]->LastLump, int32_t(Wads.NumLumps) - 1);
	}
}

// The second WAD's F_END directly follows FLATA in the directory, but that flat belongs to the
// first WAD and must not be pulled in. The marker added for the second WAD also pushes the third
// one's first lump from 3 to 4.
TEST_F(MarkerFlatRepair, RepairStaysInsideItsFile)
{
	Attach(Dir.Write("a.wad", WadOf("P FLATA*")));
	Attach(Dir.Write("b.wad", WadOf("F_END")));
	Attach(Dir.Write("c.wad", WadOf("FLATC* F_END")));
	EXPECT_EQ(Layout(), (FNames{"P:0:0", "FLATA:0:0", "F_START:0:1", "F_END:0:1", "F_START:0:2", "FLATC:0:2",
		"F_END:0:2"}));
	EXPECT_EQ(Wads.Files[1]->FirstLump, 2);
	EXPECT_EQ(Wads.Files[1]->LastLump, 3);
	EXPECT_EQ(Wads.Files[2]->FirstLump, 4);
}

// The same lumps get an F_START in the repair table above. With the switch they stay as they are,
// and an end marker without a start makes no flat block, so everything remains global.
TEST_F(MarkerFlatRepair, NoFlatHackLeavesFilesAsTheyAre)
{
	SetSwitches({"-noflathack"});
	const std::string path = Dir.Write("a.wad", WadOf("A F1* F2* F_END B"));
	LoadAll({path});
	EXPECT_EQ(Layout(), (FNames{"A:0:0", "F1:0:0", "F2:0:0", "F_END:0:0", "B:0:0"}));
}

class MarkerSkins : public FResourceTest
{
};

TEST_F(MarkerSkins, SkinFilesFromTheThirdOnGetTheirOwnNamespace)
{
	// Sixteen lumps here and three in main put the first lumps of the two skin files at 19 and 22.
	// Those numbers become their namespaces, well above the 1 to 10 of the marker blocks, so they
	// can't be mistaken for one of them.
	const std::string base = Dir.Write("base.wad", WadOf("A B C D E F G H I J K L M N O P"));
	const std::string main = Dir.Write("main.wad", WadOf("S_SKIN MAP01 PLAYPAL"));
	const std::string mapped = Dir.Write("mapped.wad", WadOf("S_SKIN1 DSPAIN MAP02"));
	const std::string plain = Dir.Write("plain.wad", WadOf("S_SKIN2 DSOOF"));

	const std::string printed = LoadAll({base, main, mapped, plain});
	// The warning needs both a skin and a map in a file from the third on: main has both but is
	// the second file, and plain has no map.
	EXPECT_NE(printed.find("\x1cHThe maps in " + mapped + " will not be loaded because it has a skin.\n"
		"\x1cHYou should remove the skin from the wad to play these maps.\n"), std::string::npos) << printed;
	EXPECT_EQ(printed.find("The maps in " + main), std::string::npos);
	EXPECT_EQ(printed.find("The maps in " + plain), std::string::npos);

	EXPECT_EQ(Layout(), (FNames{"A:0:0", "B:0:0", "C:0:0", "D:0:0", "E:0:0", "F:0:0", "G:0:0", "H:0:0", "I:0:0",
		"J:0:0", "K:0:0", "L:0:0", "M:0:0", "N:0:0", "O:0:0", "P:0:0", "S_SKIN:0:1", "MAP01:0:1", "PLAYPAL:0:1",
		"S_SKIN:19:2", "DSPAIN:19:2", "MAP02:19:2", "S_SKIN:22:3", "DSOOF:22:3"}));
	// MAP02 now lies in the namespace of its skin file, so a global lookup misses it, while MAP01
	// in the second file is still found.
	EXPECT_EQ(W_FindLumpNum("MAP02"), -1);
	EXPECT_EQ(W_FindLumpNum("MAP01"), 17);
}

class MarkerVoices : public FResourceTest
{
};

// Only names made of VOC and digits, or VOC alone, move to the voice block, so VOCAL and VOC1A
// stay global. VOC7 fits the pattern but comes from the add-on, and it stays too. Changing either
// the game or the flag value 4 leaves the whole directory global.
TEST_F(MarkerVoices, MainFileVoicesNeedTheFourthGameAndItsFlag)
{
	struct FVoiceCase
	{
		uint32_t Game;
		uint32_t Flags;
		FNames Layout;
	};
	const FNames global = {"X:0:0", "VOC:0:1", "VOC123:0:1", "VOC12345:0:1", "VOCAL:0:1", "VOC1A:0:1", "VOC7:0:2"};
	const FVoiceCase cases[] = {
		{GAME_Vendil, 4,
			{"X:0:0", "VOCAL:0:1", "VOC1A:0:1", "VOC7:0:2", "V_START:0:-1", "VOC:9:1", "VOC123:9:1", "VOC12345:9:1",
				"V_END:0:-1"}},
		{GAME_Vendil, 0, global},
		{GAME_Talvo, 4, global},
	};
	const std::string first = Dir.Write("first.wad", WadOf("X"));
	const std::string main = Dir.Write("main.wad", WadOf("VOC VOC123 VOC12345 VOCAL VOC1A"));
	const std::string addon = Dir.Write("addon.wad", WadOf("VOC7"));
	for (const FVoiceCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Game << "/" << c.Flags);
		GameProfile.GameType = c.Game;
		GameProfile.Flags = c.Flags;
		LoadAll({first, main, addon});
		EXPECT_EQ(Layout(), c.Layout);
	}
}

class MarkerRenameSprites : public FResourceTest
{
};

TEST_F(MarkerRenameSprites, MainFileSpritesTakeTheGamesNames)
{
	struct FRenameCase
	{
		uint32_t Game;
		bool OldSprites;
		FNames Sprites;  // the main file's three, then the add-on's three
	};
	const FRenameCase cases[] = {
		{GAME_Tesk, true, {"ARM1A0", "BLODA0", "HEADA1", "ARM1A0", "BLODB0", "ARM2A0"}},
		{GAME_Morvane, false, {"ARM1A0", "BLUDA0", "LICHA1", "ARM1A0", "BLUDB0", "ARM2A0"}},
		{GAME_Talvo, false, {"AR_1A0", "BLUDA0", "HEADA1", "ARM1A0", "BLUDB0", "ARM2A0"}},
		{GAME_Talvo, true, {"AR_1A0", "BLUDA0", "HEADA1", "AR_1A0", "BLUDB0", "AR_2A0"}},
		{GAME_Vendil, false, {"ARM3A0", "BLUDA0", "HEADA1", "ARM1A0", "BLUDB0", "ARM2A0"}},
		{GAME_Vendil, true, {"ARM3A0", "BLUDA0", "HEADA1", "ARM3A0", "BLUDB0", "ARM4A0"}},
	};
	const std::string first = Dir.Write("first.wad", WadOf("PLAYPAL"));
	const std::string main = Dir.Write("main.wad", WadOf("S_START ARM1A0 BLODA0 HEADA1 S_END"));
	const std::string addon = Dir.Write("addon.wad", WadOf("S_START ARM1A0 BLODB0 ARM2A0 S_END"));
	for (const FRenameCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Game << (c.OldSprites ? " -oldsprites" : ""));
		GameProfile.GameType = c.Game;
		// The switches are set in both branches because a -oldsprites left from the case before
		// would change the add-on's names.
		if (c.OldSprites)
			SetSwitches({"-oldsprites"});
		else
			SetSwitches({});
		LoadAll({first, main, addon});
		FNames sprites;
		for (const FLumpRecord &r : Wads.Lumps)
		{
			// The merged markers are global, so this keeps just the six sprites, the main file's
			// three ahead of the add-on's.
			if (r.Namespace == NSP_SPRITES)
				sprites.push_back(r.ShortName);
		}
		EXPECT_EQ(sprites, c.Sprites);
	}
}

}  // namespace

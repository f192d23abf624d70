// Map definitions: what the keywords of a block store, how map blocks name and
// number their maps, the episode list, the built-in texts each game reads,
// and the package's own texts against the generated game data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/w_lump.h"
#include "core/w_wad.h"
#include "game/d_gamedata.h"
#include "game/d_gameprofile.h"
#include "game/g_endseq.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_skill.h"
#include "platform/i_error.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"
#include "tests/support/zipwriter.h"
#include "tests/support/scopedstate.h"

namespace
{
// The names of a TEXTURE1 lump's walls: the count, the offsets, then records
// that begin with the name.
std::vector<std::string> WallTextureNames(int lump)
{
	std::vector<uint8_t> bytes(size_t(W_LumpLength(lump)));
	W_ReadLump(lump, bytes.data());
	auto word = [&](size_t at) {
		// Little-endian, and 0 for a word that would run past the end, so a lump shorter than its
		// own count claims cannot cause a read outside the buffer.
		return at + 4 <= bytes.size() ? uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24) : 0u;
	};
	std::vector<std::string> names;
	const uint32_t count = word(0);
	for (uint32_t i = 0; i < count; ++i)
	{
		// The offsets follow the count, four bytes each: record 2's offset is at byte 4 + 4 * 2 =
		// 12.
		const size_t at = word(4 + 4 * size_t(i));
		// A name of eight characters has no terminating zero, hence the bounded length below.
		if (at + 8 <= bytes.size())
			names.emplace_back(reinterpret_cast<const char *>(&bytes[at]), strnlen(reinterpret_cast<const char *>(&bytes[at]), 8));
	}
	return names;
}

// The files are added in the order of the paths. MatchesTheGeneratedGameData relies on this when
// it takes the last file to be the data file.
void LoadFiles(const std::vector<std::string> &paths)
{
	FWadListNode *list = nullptr;
	for (const std::string &path : paths)
		W_AppendFileList(&list, path.c_str());
	W_InitMultipleFiles(&list);
}

// Reads one MAPINFO text (with a picture lump for title checks) into empty
// definitions.
class MapInfoText : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Tests overwrite the game type and flags in this global, so it is put back after each of
		// them.
		State.Keep(GameProfile);
		G_UnloadMapInfo();
	}

	void TearDown() override
	{
		G_UnloadMapInfo();
		G_FreeSkillDefs();
		Wads.Clear();
	}

	// Definitions from an earlier call are not cleared, so two calls in one test act as two
	// MAPINFO texts read one after the other.
	void Read(const std::string &text)
	{
		LoadFiles({Dir.Write("m.wad", FWadWriter().Lump("TITLEP", "x").Lump("MAPINFO", text).Build())});
		G_ReadMapInfoText(W_FindLumpNum("MAPINFO"));
	}

	// G_FindLevelDef answers an unknown name with a record whose MapName is empty, not with null,
	// so comparing the name is what shows that the map was really defined.
	FLevelDef *Map(const char *name)
	{
		FLevelDef *level = G_FindLevelDef(name);
		EXPECT_STREQ(level->MapName, name);
		return level;
	}

	FTempDir Dir;
	FScopedState State;
};

struct FKeywordCase
{
	const char *Name;
	const char *Block;  // keywords of a block of MAP01
	std::function<void(const FLevelDef &)> Check;
};

const FKeywordCase KeywordCases[] = {
	{"ValuesAndLumpNames", "levelnum 7 par 30 cdid ff titlepatch titlep enterpic inter",
		[](const FLevelDef &l) {
			EXPECT_EQ(l.LevelNum, 7);
			EXPECT_EQ(l.ParTime, 30);
			// The value of cdid is read as hexadecimal: "ff" gives 255.
			EXPECT_EQ(l.CdId, 0xFFu);
			// The picture is kept because Read puts a TITLEP lump in the wad. INTER is not in that
			// wad and is kept all the same, so only titlepatch is checked against the lumps.
			EXPECT_STREQ(l.TitlePicture, "TITLEP");
			EXPECT_STREQ(l.EnterPicture, "INTER");
		}},
	{"MissingTitlePictureIsDropped", "titlepatch NOSUCH", [](const FLevelDef &l) { EXPECT_STREQ(l.TitlePicture, ""); }},
	{"FlagRowsKeepEarlierFlags", "nojump lightning pausemusicinmenus allowjump nocrouch allowcrouch intermission",
		[](const FLevelDef &l) {
			// nojump alone would leave 0x4000, as RedefinitionStartsFromTheCurrentDefaults shows.
			// It is absent here because the later allowjump took it away, while the flags of the
			// other words stayed.
			EXPECT_EQ(l.Flags, 0x1000000u | 0x8000u);
			EXPECT_EQ(l.Flags2, 0x4u | 0x2000u | 0x1000u);
		}},
	{"StrictActivationClearsLax", "strictmonsteractivation specialaction_opendoor specialaction_lowerfloor",
		[](const FLevelDef &l) {
			EXPECT_EQ(l.Flags2, 0x8u);
			EXPECT_EQ(l.Flags, 0x100u);
		}},
	{"WallShadesHalvedAndClamped", "vertwallshade 300 horizwallshade -300",
		[](const FLevelDef &l) {
			// Halved first, then limited to a signed byte: 300 / 2 = 150 becomes 127, and -300 / 2
			// = -150 becomes -128.
			EXPECT_EQ(l.VertWallShade, 127);
			EXPECT_EQ(l.HorizWallShade, -128);
		}},
	{"SmallWallShadesHalvedTowardZero", "vertwallshade -5 horizwallshade 9",
		[](const FLevelDef &l) {
			// -5 / 2 is -2 when rounded toward zero; an arithmetic shift would give -3.
			EXPECT_EQ(l.VertWallShade, -2);
			EXPECT_EQ(l.HorizWallShade, 4);
		}},
	{"EvenLighting", "evenlighting", [](const FLevelDef &l) { EXPECT_EQ(l.VertWallShade | l.HorizWallShade, 0); }},
	{"SkySpeeds", "sky1 sky3 1.5 sky2 -noflat- 0",
		[](const FLevelDef &l) {
			EXPECT_STREQ(l.Sky1, "SKY3");
			// The product is formed in double and then narrowed. Doing the same here makes an
			// exact comparison possible.
			EXPECT_EQ(l.Sky1Speed, float(1.5 * 0.035));
			// "-noflat-" is not stored as a name; the second sky takes the first one's instead.
			EXPECT_STREQ(l.Sky2, "SKY3");
		}},
	{"MusicWithOrder", "music \"x:3\" intermusic y",
		[](const FLevelDef &l) {
			// The text is split at the colon: "x" is the music and 3 the order within it.
			EXPECT_STREQ(l.Music, "x");
			EXPECT_EQ(l.MusicOrder, 3);
			EXPECT_STREQ(l.InterMusic, "y");
			EXPECT_EQ(l.Flags2 & 0x80u, 0x80u);
		}},
	{"CompatibilityBits", "compat_stairs 0 compat_shorttex additive_scrollers 5",
		[](const FLevelDef &l) {
			// compat_stairs 0 settles its bit, 0x2, as off, so the bit shows up in the mask below
			// but not here. A word without a number counts as on, and so does any number other
			// than zero, such as 5.
			EXPECT_EQ(l.CompatFlags, 0x1u | 0x8000u);
			EXPECT_EQ(l.CompatMask, 0x1u | 0x2u | 0x8000u);
		}},
	{"F1CutAtColon", "f1 \"HELP1:rest\"", [](const FLevelDef &l) { EXPECT_STREQ(l.F1Picture, "HELP1"); }},
	{"FloatsAndIgnoredStrings", "gravity 0.5 cd_start_track x aircontrol 0.25 teamdamage 2 nosoundclipping",
		[](const FLevelDef &l) {
			// cd_start_track stores nothing, but its argument x has to be consumed, or it would be
			// taken for the next keyword.
			EXPECT_EQ(l.Gravity, 0.5f);
			EXPECT_EQ(l.AirControl, 0.25f);
			EXPECT_EQ(l.TeamDamage, 2.0f);
		}},
	{"MapNameValues", "next 4 secretnext \"file:a.wad\" redirect KeyCard e1m9",
		[](const FLevelDef &l) {
			// Outside the numbered mode a bare number becomes a map name: 4 gives MAP04.
			EXPECT_STREQ(l.NextMap, "MAP04");
			// A level change may not name a map file, so the "file:" value is dropped and the
			// field stays empty.
			EXPECT_STREQ(l.SecretMap, "");
			EXPECT_EQ(l.RedirectClass, FNameRef("KeyCard"));
			EXPECT_STREQ(l.RedirectMap, "E1M9");
		}},
	{"EndWordsShareRecords", "next EndGame3 secretnext endbunny",
		[](const FLevelDef &l) {
			EXPECT_TRUE(G_IsEndSequenceRef(l.NextMap));
			// Both words name the same ending and get the same reference. It is compared as eight
			// raw bytes because the index packed into it can contain a zero byte, where a string
			// comparison would stop.
			EXPECT_EQ(memcmp(l.NextMap, l.SecretMap, 8), 0);
		}},
	{"SpecialActionsFrontFirst", "specialaction Alpha, \"Door_Open\", 1, -2 specialaction Beta no_such_special",
		[](const FLevelDef &l) {
			// Each new action goes to the front of the list, so Beta, written last, comes first.
			// Its unknown special is stored as 0 and does not stop the parser.
			ASSERT_NE(l.SpecialActions, nullptr);
			EXPECT_EQ(l.SpecialActions->MonsterClass, FNameRef("Beta"));
			EXPECT_EQ(l.SpecialActions->Special, 0);
			const FSpecialAction *second = l.SpecialActions->Next;
			ASSERT_NE(second, nullptr);
			EXPECT_EQ(second->MonsterClass, FNameRef("Alpha"));
			EXPECT_EQ(second->Args[0], 1);
			EXPECT_EQ(second->Args[1], -2);
			EXPECT_EQ(second->Next, nullptr);
		}},
};

class MapInfoKeyword : public MapInfoText, public ::testing::WithParamInterface<FKeywordCase>
{
};

TEST_P(MapInfoKeyword, StoresItsField)
{
	// A second map follows the block, so a keyword that reads past its own arguments runs into the
	// next definition instead of the end of the text.
	Read(std::string("map MAP01 \"One\" ") + GetParam().Block + "\nmap MAP02 \"Two\"");
	GetParam().Check(*Map("MAP01"));
}

// The row's name becomes part of the test's name, so it must be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, MapInfoKeyword, ::testing::ValuesIn(KeywordCases),
	[](const ::testing::TestParamInfo<FKeywordCase> &info) { return std::string(info.param.Name); });

TEST_F(MapInfoText, ClusterBlocksAndClustersNamedByMaps)
{
	GameProfile.GameType = GAME_Talvo;
	Read("clusterdef 2 exittext lookup KEY pic PIC1 hub name \"Hub\"\n"
	     "clusterdef 2 entertext \"in\" flat F1 entertextislump\n"
	     "map MAP01 \"a\" cluster 5 map MAP02 \"b\" cluster 2");
	// The second clusterdef 2 starts from an empty record: the exit text, the picture and the hub
	// flag of the first one are gone, not merged.
	const FClusterDef *two = G_FindClusterDef(2);
	EXPECT_STREQ(two->EnterText, "in");
	EXPECT_EQ(two->ExitText, nullptr);
	EXPECT_STREQ(two->FlatName, "F1");
	EXPECT_EQ(two->Flags, CLUSTER_EnterTextIsLump);
	// No clusterdef exists for 5. The map that names the cluster creates it, with the hub flag
	// under this game type.
	EXPECT_EQ(G_FindClusterDef(5)->ClusterNum, 5);
	EXPECT_EQ(G_FindClusterDef(5)->Flags, CLUSTER_Hub);
	EXPECT_EQ(G_ClusterDefCount(), 2);
	// An unknown cluster is answered with a record numbered 0, not with null.
	EXPECT_EQ(G_FindClusterDef(9)->ClusterNum, 0);
}

TEST_F(MapInfoText, UnknownKeywordIsABadSyntaxError)
{
	try
	{
		Read("map MAP01 \"x\" bogus");
		FAIL() << "no error";
	}
	catch (const CRecoverableError &error)
	{
		EXPECT_EQ(std::string(error.GetMessage()), "Script error, \"MAPINFO\" line 1:\nBad syntax.\n");
	}
}

TEST_F(MapInfoText, NumberedMapBlock)
{
	Read("map 3 \"Three\" next 4 sky1 SKY2 256\nmap MAP04 \"Four\" next 5");
	const FLevelDef *three = Map("MAP03");
	EXPECT_EQ(three->LevelNum, 3);
	EXPECT_EQ(three->Flags, 0x81801u);
	EXPECT_EQ(three->Flags2, 0x20010u);
	EXPECT_EQ(three->VertWallShade, 0);
	EXPECT_EQ(three->HorizWallShade, 0);
	// In a numbered block the sky speed is given in 256ths: 256 means 1.0.
	EXPECT_EQ(three->Sky1Speed, float(1.0 * 0.035));
	// The number is kept as a warp reference, to be matched against warptrans numbers later, and
	// not turned into MAP04 at once.
	EXPECT_STREQ(three->NextMap, "&wt@04");
	// The mode lasts to the end of the text, even for maps named by name.
	EXPECT_STREQ(Map("MAP04")->NextMap, "&wt@05");
	EXPECT_EQ(Map("MAP04")->VertWallShade, 0);
}

TEST_F(MapInfoText, NumberedModeEndsWithItsText)
{
	Read("map 1 \"a\"");
	Read("map MAP02 \"b\" next 3");
	EXPECT_STREQ(Map("MAP02")->NextMap, "MAP03");
	// 8 is the ordinary default; a map read in the numbered mode would have 0.
	EXPECT_EQ(Map("MAP02")->VertWallShade, 8);
}

TEST_F(MapInfoText, RedefinitionStartsFromTheCurrentDefaults)
{
	Read("defaultmap par 5 nojump\n"
	     "map MAP01 \"first\" par 9 levelnum 7 music m\n"
	     "map MAP01 \"second\"");
	// The second block replaces the first record in place. Nothing of the first survives: par is
	// the default 5 and not 9, and the level number is again the one derived from the name, 1 and
	// not 7.
	EXPECT_EQ(G_LevelDefCount(), 1);
	const FLevelDef *level = Map("MAP01");
	EXPECT_STREQ(level->LevelName, "second");
	EXPECT_EQ(level->ParTime, 5);
	EXPECT_EQ(level->LevelNum, 1);
	EXPECT_EQ(level->Music, nullptr);
	EXPECT_EQ(level->Flags, 0x4000u);
}

// An add-on's defaults are for the maps it defines: neither the game's own
// maps nor a map nobody defined takes them.
TEST_F(MapInfoText, AnAddOnsDefaultsStayWithItsOwnMaps)
{
	Read("map MAP01 \"game\"");
	Read("defaultmap par 5 nojump\n"
	     "map MAP02 \"add-on\"");
	const struct
	{
		const char *Map;
		int Par;
		uint32_t Flags;
	} cases[] = {
		{"MAP02", 5, 0x4000u},
		{"MAP01", 0, 0u},
		{"MAP09", 0, 0u},
	};
	for (const auto &c : cases)
	{
		const FLevelDef *level = G_FindLevelDef(c.Map);
		EXPECT_EQ(level->ParTime, c.Par) << c.Map;
		EXPECT_EQ(level->Flags, c.Flags) << c.Map;
	}
	// The level state built for a map without a definition must not pick up the add-on's nojump
	// either.
	G_SetLevelMapName("MAP09");
	G_InitLevelState();
	EXPECT_STREQ(LevelState.LevelName, "Unnamed");
	EXPECT_TRUE(G_JumpAllowed());
	// LevelState is a global that the fixture does not restore, so the test resets it itself.
	LevelState = FLevelState{};
}

TEST_F(MapInfoText, LevelNumbersFromNames)
{
	Read("map A \"a\" levelnum 4\nmap B \"b\" levelnum 4\nmap E2M5 \"c\"\nmap 123456789 \"d\"\nmap MAP00 \"e\"");
	// A level number belongs to one map at a time: when B claims 4, A falls back to 0.
	EXPECT_EQ(Map("A")->LevelNum, 0);
	EXPECT_EQ(Map("B")->LevelNum, 4);
	EXPECT_EQ(G_FindLevelDefByNumber(4), Map("B"));
	// An ExMy name counts ten to the episode: (2 - 1) * 10 + 5 = 15.
	EXPECT_EQ(Map("E2M5")->LevelNum, 15);
	// "MAP" and the number are cut to the eight characters a map name holds, so 123456789 is found
	// as MAP12345.
	EXPECT_EQ(Map("MAP12345")->Flags, 0x81801u);
	EXPECT_EQ(Map("MAP00")->LevelNum, 0);
	EXPECT_EQ(G_FindLevelDef("nosuch")->MapName[0], '\0');
}

TEST_F(MapInfoText, WarpReferences)
{
	Read("map X1 \"a\" warptrans 7\nmap X2 \"b\" warptrans 7");
	char name[9] = "&wt@07";
	EXPECT_TRUE(G_ResolveWarpName(name, false));
	// Both maps claim warp number 7, and the later definition wins.
	EXPECT_STREQ(name, "X2");
	char unknown[9] = "&wt@09";
	EXPECT_FALSE(G_ResolveWarpName(unknown, false));
	EXPECT_STREQ(unknown, "&wt@09");
	// With the second argument set, a number that no map claims still turns into a MAPnn name. The
	// result stays false, since no definition was found.
	EXPECT_FALSE(G_ResolveWarpName(unknown, true));
	EXPECT_STREQ(unknown, "MAP09");
	char plain[9] = "E1M1";
	EXPECT_FALSE(G_ResolveWarpName(plain, true));
	EXPECT_STREQ(plain, "E1M1");
}

TEST_F(MapInfoText, DisplayNameDropsTheMapPrefix)
{
	Read("map MAP07 \"7: Seven\"\nmap E1M2 \"E1M2: Two\"\nmap MAP08 \"%d: %s %n\"\nmap MAP09 lookup NOSUCHKEY");
	EXPECT_STREQ(G_LevelDisplayName(Map("MAP07")).GetChars(), "Seven");
	EXPECT_STREQ(G_LevelDisplayName(Map("E1M2")).GetChars(), "Two");
	// The percent signs come through untouched, so the name was not used as a format string. The
	// "%d: " stays too, as it is not this map's own number.
	EXPECT_STREQ(G_LevelDisplayName(Map("MAP08")).GetChars(), "%d: %s %n");
	EXPECT_STREQ(G_LevelDisplayName(Map("MAP09")).GetChars(), "NOSUCHKEY");
}

TEST_F(MapInfoText, EpisodesNinthReplacesEighthAndRemove)
{
	std::string text;
	for (int i = 1; i <= 9; ++i)
		text += "episode E" + std::to_string(i) + "M1 name \"Ep\" key \"" + char('A' + i) + "\"\n";
	text += "episode E2M1 remove\nepisode e3m1 picname M_EP3 noskillmenu";
	Read(text);
	// The list holds eight, so E9M1 takes the place of E8M1. Removing E2M1 then leaves E1M1, E3M1
	// to E7M1 and E9M1.
	ASSERT_EQ(G_EpisodeCount, 7);
	EXPECT_STREQ(G_Episodes[0].MapName, "E1M1");
	// Keys are stored in lower case: the first episode was given 'A' + 1, which is 'B'.
	EXPECT_EQ(G_Episodes[0].Key, 'b');
	EXPECT_STREQ(G_Episodes[1].MapName, "E3M1");
	EXPECT_STREQ(G_Episodes[1].Name, "M_EP3");
	EXPECT_FALSE(G_Episodes[1].IsText);
	EXPECT_TRUE(G_Episodes[1].NoSkillMenu);
	// Defining e3m1 again replaces the entry where it stands, without keeping its old key.
	EXPECT_EQ(G_Episodes[1].Key, 0);
	EXPECT_STREQ(G_Episodes[6].MapName, "E9M1");
}

// Maps and Names run in parallel, one entry for each expected episode.
struct FDefaultEpisodeCase
{
	uint32_t GameType;
	uint32_t Flags;
	std::vector<std::string> Maps;
	std::vector<std::string> Names;
	bool IsText;
};

TEST_F(MapInfoText, DefaultEpisodesByProfile)
{
	const FDefaultEpisodeCase cases[] = {
		{GAME_Tesk, 0x1, {"MAP01"}, {"Ember Reach"}, true},
		{GAME_Talvo, 0x1, {"&wt@01"}, {"Talvo"}, true},
		{GAME_Tesk, 0x0, {"E1M1", "E2M1", "E3M1"}, {"M_EPI1", "M_EPI2", "M_EPI3"}, false},
		{GAME_Tesk, 0x20, {"E1M1", "E2M1", "E3M1", "E4M1"}, {"M_EPI1", "M_EPI2", "M_EPI3", "M_EPI4"}, false},
		{GAME_Morvane, 0x40, {"E1M1", "E2M1", "E3M1", "E4M1", "E5M1"},
			{"MNU_COTD", "MNU_HELLSMAW", "MNU_DOME", "MNU_OSSUARY", "MNU_DEMESNE"}, true},
	};
	for (const FDefaultEpisodeCase &c : cases)
	{
		SCOPED_TRACE(c.Names[0]);
		// G_SetDefaultEpisodes leaves an existing list alone, so without this every row would see
		// the first row's episodes.
		G_UnloadMapInfo();
		GameProfile.GameType = c.GameType;
		GameProfile.Flags = c.Flags;
		G_SetDefaultEpisodes();
		ASSERT_EQ(G_EpisodeCount, int(c.Maps.size()));
		for (int i = 0; i < G_EpisodeCount; ++i)
		{
			EXPECT_EQ(G_Episodes[i].MapName, c.Maps[size_t(i)]);
			EXPECT_EQ(G_Episodes[i].Name, c.Names[size_t(i)]);
			EXPECT_EQ(G_Episodes[i].IsText, c.IsText);
		}
		// An existing list is kept.
		G_SetDefaultEpisodes();
		EXPECT_EQ(G_EpisodeCount, int(c.Maps.size()));
	}
}

TEST_F(MapInfoText, LevelStateFromTheDefinition)
{
	Read("clusterdef 3 hub\n"
	     "map MAP01 \"1: Start\" next MAP02 sky1 SKYA 0 cluster 3 airsupply 100000000 aircontrol 1 nofreelook "
	     "nocrouch allowjump compat_trace");
	G_SetLevelMapName("map01");
	G_InitLevelState();
	EXPECT_STREQ(LevelState.LevelName, "Start");
	EXPECT_STREQ(LevelState.NextMap, "MAP02");
	EXPECT_STREQ(LevelState.Sky2, "SKYA");
	EXPECT_EQ(LevelState.ClusterFlags, CLUSTER_Hub);
	// The supply is given in seconds and kept in tics, 35 to the second. 100000000 * 35 does not
	// fit in 32 bits and is held at the maximum instead of wrapping.
	EXPECT_EQ(LevelState.AirSupply, INT32_MAX);
	// Converted to 16.16 fixed point, where 1.0 is 65536.
	EXPECT_EQ(LevelState.AirControl, 65536);
	EXPECT_EQ(LevelState.CompatMask, 0x2000u);
	EXPECT_FALSE(G_FreelookAllowed());
	EXPECT_FALSE(G_CrouchAllowed());
	EXPECT_TRUE(G_JumpAllowed());

	G_SetLevelMapName("NOSUCH");
	G_InitLevelState();
	EXPECT_STREQ(LevelState.LevelName, "Unnamed");
	EXPECT_STREQ(LevelState.Sky1, "SKY1");
	EXPECT_EQ(LevelState.LevelNum, 1);
	EXPECT_EQ(LevelState.AirSupply, 350);
	LevelState = FLevelState{};
}

// Up to an air control of 256 the friction is exactly 1.0 (65536). The rows 256 and 257 stand on
// either side of that limit, and 257 already gives slightly more than 1.0; full air control gives
// 59395, about 0.906.
TEST(MapInfoLevelState, AirFriction)
{
	// 16.16 air control -> friction, from float32 arithmetic done by hand.
	const int32_t cases[][2] = {{0, 65536}, {256, 65536}, {257, 65538}, {3840, 65200}, {65536, 59395}};
	FScopedState state;
	state.Keep(LevelState);
	for (const auto &c : cases)
	{
		LevelState.AirControl = c[0];
		G_UpdateAirControl();
		EXPECT_EQ(LevelState.AirFriction, c[1]) << c[0];
	}
}

TEST(MapInfoLevelState, MapNames)
{
	const std::string path = "file:" + std::string(40, 'p') + ".wad";
	EXPECT_TRUE(G_SetLevelMapName(path.c_str()));
	EXPECT_EQ(std::string(LevelState.MapName), path);
	// An ordinary name is cut to eight characters, but a file name is kept whole.
	EXPECT_TRUE(G_SetLevelMapName("MAP01LONGER"));
	EXPECT_STREQ(LevelState.MapName, "MAP01LON");
	// "file:" plus LevelMapNameSize characters cannot fit. It is refused rather than cut, since a
	// shortened path would name another file.
	EXPECT_FALSE(G_SetLevelMapName(("file:" + std::string(LevelMapNameSize, 'p')).c_str()));
	memset(LevelState.MapName, 0, sizeof(LevelState.MapName));
}

// Packages with every built-in text, each defining a map named after it.
class MapInfoBuiltin : public MapInfoText
{
protected:
	void LoadPackage(const std::vector<std::string> &leaveOut = {})
	{
		FZipWriter zip;
		for (const char *name : {"teskcommon", "tesk1", "tesk2", "vuk", "ferrosia", "morvane", "talvo", "vendil"})
		{
			if (std::find(leaveOut.begin(), leaveOut.end(), name) != leaveOut.end())
				continue;
			std::string map = name;
			for (char &c : map)
				c = char(toupper(c));
			// Each text defines one map, one episode and one skill. The number of skills therefore
			// tells how many texts were read.
			zip.Add(std::string("mapinfo/") + name + ".txt",
				"map " + map.substr(0, 8) + " \"x\"\nepisode " + map.substr(0, 8) + "\nskill s" + name + "\n");
		}
		LoadFiles({Dir.Write("q.pk3", zip.Build())});
	}

	std::set<std::string> DefinedMaps()
	{
		std::set<std::string> maps;
		for (int i = 0; i < G_LevelDefCount(); ++i)
			maps.insert(G_LevelDefAt(i)->MapName);
		return maps;
	}
};

TEST_F(MapInfoBuiltin, TextsChosenByGameTypeAndSet)
{
	struct FCase
	{
		uint32_t GameType;
		int Set;
		std::set<std::string> Maps;
	};
	const FCase cases[] = {
		{GAME_Tesk, 0, {"TESKCOMM", "TESK1"}},
		{GAME_Tesk, 1, {"TESKCOMM", "TESK2"}},
		{GAME_Tesk, 2, {"TESKCOMM", "VUK"}},
		{GAME_Tesk, 3, {"TESKCOMM", "FERROSIA"}},
		{GAME_Tesk, 4, {"TESKCOMM", "TESK2"}},
		{GAME_Morvane, 4, {"MORVANE"}},
		{GAME_Talvo, 0, {"TALVO"}},
		{GAME_Vendil, 0, {"VENDIL"}},
	};
	LoadPackage();
	FScopedState state;
	state.Keep(MapDefinitionSet);
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.GameType) + "/" + std::to_string(c.Set));
		// Maps and skills add up from one parse to the next, so both are emptied before each row.
		G_UnloadMapInfo();
		G_FreeSkillDefs();
		GameProfile.GameType = c.GameType;
		MapDefinitionSet = c.Set;
		G_ParseMapInfo();
		EXPECT_EQ(DefinedMaps(), c.Maps);
		EXPECT_EQ(G_SkillCount(), int(c.Maps.size()));
	}
}

using MapInfoBuiltinDeathTest = MapInfoBuiltin;

TEST_F(MapInfoBuiltinDeathTest, MissingTextAndEmptyListsAreFatal)
{
	// In this style the child runs the test again from its start, so it loads the same files
	// before it reaches the statement that ends it.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	LoadPackage({"talvo"});
	GameProfile.GameType = GAME_Talvo;
	EXPECT_EXIT(G_ParseMapInfo(), ::testing::ExitedWithCode(255), "mapinfo/talvo.txt");

	Wads.Clear();
	// No built-in text belongs to game type 0, so only the wad's own MAPINFO is read.
	GameProfile.GameType = 0;
	// A skill is defined so that the emptied episode list is what ends the program; the next case
	// does the reverse.
	LoadFiles({Dir.Write("e.wad", FWadWriter().Lump("MAPINFO", "skill a\nclearepisodes").Build())});
	EXPECT_EXIT(G_ParseMapInfo(), ::testing::ExitedWithCode(255),
		"You cannot use clearepisodes in a MAPINFO if you do not define any new episodes after it\\.");

	Wads.Clear();
	LoadFiles({Dir.Write("s.wad", FWadWriter().Lump("MAPINFO", "episode MAP01 skill a clearskills").Build())});
	EXPECT_EXIT(G_ParseMapInfo(), ::testing::ExitedWithCode(255),
		"You cannot use clearskills in a MAPINFO if you do not define any new skills after it\\.");
}

// The package's texts against the generated game data.
class BuiltinMapInfo : public MapInfoText
{
};

TEST_F(BuiltinMapInfo, MatchesTheGeneratedGameData)
{
	// The data file comes last, so its MAPINFO is read after the package's text and can redefine
	// the maps.
	LoadFiles({QUORL_PACKAGE_PATH, QUORL_GAMEDATA_PATH});
	FScopedState state;
	state.Keep(MapDefinitionSet).Keep(GameMode).Keep(GameDataSet);
	D_ApplyDataSet(D_ClassifyDataFile(QUORL_GAMEDATA_PATH));
	G_FreeSkillDefs();
	G_SetDefaultEpisodes();
	G_ParseMapInfo();
	EXPECT_EQ(G_SkillCount(), 5);

	// The data file's maps (the lump before each THINGS) and its wall
	// textures (the names of the TEXTURE1 records).
	const int dataFile = W_FileCount() - 1;
	std::set<std::string> maps, textures;
	for (int lump = 0; lump < W_LumpCount(); ++lump)
	{
		if (W_LumpFile(lump) != dataFile)
			continue;
		char name[9] = {};
		W_LumpName(name, lump);
		// In a classic map the marker lump with the map's name stands directly before THINGS. Lump
		// 0 has nothing before it.
		if (strcmp(name, "THINGS") == 0 && lump > 0)
		{
			char map[9] = {};
			W_LumpName(map, lump - 1);
			maps.insert(map);
		}
		if (strcmp(name, "TEXTURE1") == 0)
			for (const std::string &wall : WallTextureNames(lump))
				textures.insert(wall);
	}
	// Without any maps the loops below would pass without checking anything.
	ASSERT_FALSE(maps.empty());

	for (const std::string &map : maps)
		EXPECT_STREQ(G_FindLevelDef(map.c_str())->MapName, map.c_str());
	// The door map, the conveyor, the teleporter and the route maps are
	// reached only by warping and end the game.
	for (const char *warpOnly : {"MAP03", "MAP04", "MAP42", "MAP43", "MAP46"})
	{
		ASSERT_TRUE(maps.count(warpOnly)) << warpOnly;
		EXPECT_TRUE(G_IsEndSequenceRef(G_FindLevelDef(warpOnly)->NextMap)) << G_FindLevelDef(warpOnly)->NextMap;
		for (int i = 0; i < G_LevelDefCount(); ++i)
		{
			// Maps defined only by the package's text are left out, as they cannot be played with
			// this data file.
			if (maps.count(G_LevelDefAt(i)->MapName))
			{
				EXPECT_STRNE(G_LevelDefAt(i)->NextMap, warpOnly) << G_LevelDefAt(i)->MapName;
			}
		}
	}
	// The package's text for this data set describes the real edition's maps;
	// the data file's own MAPINFO replaces the definitions of its maps.
	for (int i = 0; i < G_LevelDefCount(); ++i)
	{
		const FLevelDef *level = G_LevelDefAt(i);
		if (!maps.count(level->MapName))
			continue;
		SCOPED_TRACE(level->MapName);
		EXPECT_FALSE(level->Flags & LEVEL_LookupName);
		for (const char *next : {level->NextMap, level->SecretMap})
		{
			// An empty field and an ending name no map. Anything else must lead to a map the data
			// file has, not to one that is merely defined.
			if (next[0] != '\0' && !G_IsEndSequenceRef(next))
			{
				EXPECT_TRUE(maps.count(next)) << next;
			}
		}
		EXPECT_TRUE(textures.count(level->Sky1)) << level->Sky1;
	}
	ASSERT_GT(G_EpisodeCount, 0);
	std::set<char> keys;
	for (int i = 0; i < G_EpisodeCount; ++i)
	{
		EXPECT_TRUE(maps.count(G_Episodes[i].MapName)) << G_Episodes[i].MapName;
		// insert reports false for a key already in the set, so two episodes sharing a menu key
		// fail here.
		EXPECT_TRUE(keys.insert(G_Episodes[i].Key).second) << G_Episodes[i].Key;
	}

	// The other games' texts give five skills too.
	for (uint32_t gameType : {GAME_Morvane, GAME_Talvo, GAME_Vendil})
	{
		G_UnloadMapInfo();
		G_FreeSkillDefs();
		GameProfile.GameType = gameType;
		G_SetDefaultEpisodes();
		G_ParseMapInfo();
		EXPECT_EQ(G_SkillCount(), 5) << gameType;
	}
}
}  // namespace

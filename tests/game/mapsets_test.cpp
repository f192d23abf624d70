// The first game's built-in map sets, read from the build's own package: each
// set's chain of exits reaches every map and ends in an ending, the secret
// exits and boss actions are the game's, every title and cluster text is a
// string-table key with a text, an add-on replaces one map and one title,
// the generated game data keeps its own maps' definitions, and an episode
// whose first map the data lacks is not offered.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/stringtable.h"
#include "core/w_wad.h"
#include "game/d_gamedata.h"
#include "game/d_gameprofile.h"
#include "game/g_endseq.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_skill.h"
#include "tests/support/capture.h"
#include "tests/support/mapwriter.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
std::string FieldName(const char *field)
{
	return std::string(field, strnlen(field, 8));
}

class MapSets : public ::testing::Test
{
protected:
	void SetUp() override { State.Keep(GameProfile).Keep(MapDefinitionSet).Keep(GameMode); }

	void TearDown() override
	{
		G_UnloadMapInfo();
		G_FreeSkillDefs();
		Wads.Clear();
		LANG_FreeLanguageStrings(GlobalLanguageTable);
	}

	// Loads the package and the files after it, and reads the first game's
	// map definitions of the set as start-up does, with the string table.
	void Load(int set, const std::vector<std::string> &files = {})
	{
		G_UnloadMapInfo();
		G_FreeSkillDefs();
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, QUORL_PACKAGE_PATH);
		for (const std::string &file : files)
			W_AppendFileList(&list, file.c_str());
		{
			FOutputCapture quiet(1);
			W_InitMultipleFiles(&list);
		}
		LANG_ReloadAll(GlobalLanguageTable, false);
		GameProfile.GameType = GAME_Tesk;
		GameProfile.Flags = set == 0 ? 0x20 : 0x1;
		MapDefinitionSet = set;
		G_SetDefaultEpisodes();
		G_ParseMapInfo();
	}

	// The defined maps, by name.
	std::map<std::string, const FLevelDef *> Defined()
	{
		std::map<std::string, const FLevelDef *> maps;
		for (int i = 0; i < G_LevelDefCount(); ++i)
			maps[G_LevelDefAt(i)->MapName] = G_LevelDefAt(i);
		return maps;
	}

	const FLevelDef &Def(const char *map)
	{
		const FLevelDef *level = G_FindLevelDef(map);
		EXPECT_STREQ(level->MapName, map);
		return *level;
	}

	int EndType(const char *field)
	{
		if (!G_IsEndSequenceRef(field))
			return -1;
		return G_GetEndSequence(field).Type;
	}

	FScopedState State;
	FTempDir Dir;
};

struct FSetCase
{
	int Set;
	const char *FirstMap;
	size_t MapCount;
	// Map, its next map or ending, its secret map ("" for none).
	std::vector<std::vector<const char *>> Exits;
	// Maps that end the set and the ending each plays.
	std::vector<std::pair<const char *, int>> Endings;
	// Maps with boss actions and their flag words.
	std::vector<std::pair<const char *, uint32_t>> Bosses;
	// A title key's display text.
	std::pair<const char *, const char *> Title;
};

const std::vector<std::vector<const char *>> NumberedExits = {
	{"MAP14", "MAP15", ""}, {"MAP15", "MAP16", "MAP31"}, {"MAP31", "MAP16", "MAP32"}, {"MAP32", "MAP16", ""},
	{"MAP29", "MAP30", ""}, {"MAP06", "MAP07", ""}};
const std::vector<std::pair<const char *, int>> NumberedEndings = {{"MAP30", END_Cast}};
const std::vector<std::pair<const char *, uint32_t>> NumberedBosses = {{"MAP07", 0x10}, {"MAP08", 0}, {"MAP30", 0}};

const FSetCase SetCases[] = {
	{0, "E1M1", 36,
		{{"E1M3", "E1M4", "E1M9"}, {"E1M9", "E1M4", ""}, {"E2M5", "E2M6", "E2M9"}, {"E2M9", "E2M6", ""},
			{"E3M6", "E3M7", "E3M9"}, {"E3M9", "E3M7", ""}, {"E4M2", "E4M3", "E4M9"}, {"E4M9", "E4M3", ""},
			{"E1M2", "E1M3", ""}, {"E4M7", "E4M8", ""}},
		{{"E1M8", END_Episode1}, {"E2M8", END_Episode2}, {"E3M8", END_Bunny}, {"E4M8", END_Game}},
		{{"E1M8", 0x20 | 0x100}, {"E2M8", 0x40}, {"E3M8", 0x80}, {"E4M6", 0x40 | 0x200}, {"E4M8", 0x80 | 0x100},
			{"E1M7", 0}},
		{"E1M1", "Hangar"}},
	{1, "MAP01", 32, NumberedExits, NumberedEndings, NumberedBosses, {"MAP01", "Entryway"}},
	{2, "MAP01", 32, NumberedExits, NumberedEndings, NumberedBosses, {"MAP01", "System Control"}},
	{3, "MAP01", 32, NumberedExits, NumberedEndings, NumberedBosses, {"MAP01", "Congo"}},
};

constexpr uint32_t BossFlags = 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200;

TEST_F(MapSets, ExitsReachEveryMapAndEndTheGame)
{
	for (const FSetCase &c : SetCases)
	{
		SCOPED_TRACE("set " + std::to_string(c.Set));
		Load(c.Set);
		const auto defined = Defined();
		EXPECT_EQ(defined.size(), c.MapCount);

		// Every exit names a defined map or an ending, and together they
		// reach every map from the first maps of the episodes.
		std::set<std::string> reached;
		std::vector<std::string> todo;
		for (int i = 0; i < G_EpisodeCount; ++i)
		{
			reached.insert(G_Episodes[i].MapName);
			todo.push_back(G_Episodes[i].MapName);
		}
		EXPECT_EQ(G_Episodes[0].MapName, std::string(c.FirstMap));
		EXPECT_EQ(G_EpisodeCount, c.Set == 0 ? 4 : 1);
		while (!todo.empty())
		{
			const std::string map = todo.back();
			todo.pop_back();
			ASSERT_TRUE(defined.count(map)) << map;
			const FLevelDef *level = defined.at(map);
			for (const char *exit : {level->NextMap, level->SecretMap})
			{
				if (exit[0] == '\0' || G_IsEndSequenceRef(exit))
					continue;
				EXPECT_TRUE(defined.count(FieldName(exit))) << map << " leads to " << FieldName(exit);
				if (reached.insert(FieldName(exit)).second)
					todo.push_back(FieldName(exit));
			}
		}
		EXPECT_EQ(reached.size(), c.MapCount);

		// Normal exits alone never go round in a circle: from every map they
		// come to an ending.
		for (const auto &[name, level] : defined)
		{
			const FLevelDef *at = level;
			size_t steps = 0;
			while (!G_IsEndSequenceRef(at->NextMap) && steps++ <= c.MapCount)
				at = defined.count(FieldName(at->NextMap)) ? defined.at(FieldName(at->NextMap)) : at;
			EXPECT_TRUE(G_IsEndSequenceRef(at->NextMap)) << name << " never ends";
		}

		for (const auto &exit : c.Exits)
		{
			EXPECT_EQ(FieldName(Def(exit[0]).NextMap), exit[1]) << exit[0];
			EXPECT_EQ(FieldName(Def(exit[0]).SecretMap), exit[2]) << exit[0];
		}
		std::set<std::string> ending;
		for (const auto &[map, type] : c.Endings)
		{
			EXPECT_EQ(EndType(Def(map).NextMap), type) << map;
			ending.insert(map);
		}
		for (const auto &[name, level] : defined)
			EXPECT_EQ(G_IsEndSequenceRef(level->NextMap), ending.count(name) > 0) << name;
		for (const auto &[map, flags] : c.Bosses)
			EXPECT_EQ(Def(map).Flags & BossFlags, flags) << map;
	}
}

TEST_F(MapSets, SkiesMusicAndParTimesAreTheGames)
{
	struct FMapCase
	{
		int Set;
		const char *Map;
		const char *Sky;
		const char *Music;  // null for none
		int Par;
		int Cluster;
		int Level;
	};
	const FMapCase cases[] = {
		{0, "E1M1", "SKY1", "D_E1M1", 30, 1, 1},
		{0, "E2M6", "SKY2", "D_E2M6", 360, 2, 16},
		{0, "E3M9", "SKY3", "D_E3M9", 135, 3, 29},
		{0, "E4M1", "SKY4", "D_E3M4", 0, 4, 31},
		{0, "E4M9", "SKY4", "D_E1M9", 0, 4, 39},
		{1, "MAP01", "SKY1", "D_RUNNIN", 30, 5, 1},
		{1, "MAP05", "SKY1", nullptr, 90, 5, 5},
		{1, "MAP11", "SKY1", "D_STLKS2", 210, 6, 11},
		{1, "MAP12", "SKY2", "D_THEDA2", 150, 7, 12},
		{1, "MAP20", "SKY2", "D_MESSAG", 150, 7, 20},
		{1, "MAP21", "SKY3", "D_COUNT2", 240, 8, 21},
		{1, "MAP31", "SKY3", "D_EVIL", 120, 9, 31},
		{1, "MAP32", "SKY3", "D_ULTIMA", 30, 10, 32},
		{2, "MAP17", "SKY2", "D_STLKS3", 420, 7, 17},
		{3, "MAP30", "SKY3", "D_OPENIN", 180, 8, 30},
	};
	for (const FMapCase &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.Set) + " " + c.Map);
		Load(c.Set);
		const FLevelDef &level = Def(c.Map);
		EXPECT_STREQ(level.Sky1, c.Sky);
		EXPECT_STREQ(level.Music, c.Music);
		EXPECT_EQ(level.ParTime, c.Par);
		EXPECT_EQ(level.Cluster, c.Cluster);
		EXPECT_EQ(level.LevelNum, c.Level);
	}
}

TEST_F(MapSets, EveryTitleAndClusterTextIsAKeyWithAText)
{
	for (const FSetCase &c : SetCases)
	{
		SCOPED_TRACE("set " + std::to_string(c.Set));
		Load(c.Set);
		std::set<std::string> keys;
		for (const auto &[name, level] : Defined())
		{
			EXPECT_TRUE(level->Flags & LEVEL_LookupName) << name;
			ASSERT_NE(level->LevelName, nullptr) << name;
			EXPECT_NE(LANG_Check(level->LevelName), nullptr) << level->LevelName;
			// The display form drops the map's own prefix from the text.
			const std::string shown = G_LevelDisplayName(level).GetChars();
			EXPECT_EQ(shown.find(':'), std::string::npos) << shown;
			EXPECT_TRUE(keys.insert(level->LevelName).second) << level->LevelName;
		}
		int texts = 0;
		for (int i = 0; i < G_ClusterDefCount(); ++i)
		{
			const FClusterDef *cluster = G_ClusterDefAt(i);
			for (const auto &[text, flag] : {std::pair{cluster->ExitText, CLUSTER_LookupExitText},
				     std::pair{cluster->EnterText, CLUSTER_LookupEnterText}})
			{
				if (text == nullptr)
					continue;
				++texts;
				EXPECT_TRUE(cluster->Flags & flag) << text;
				EXPECT_NE(LANG_Check(text), nullptr) << text;
			}
			EXPECT_NE(cluster->FlatName[0], '\0') << cluster->ClusterNum;
		}
		EXPECT_EQ(texts, c.Set == 0 ? 4 : 6);
		EXPECT_EQ(G_LevelDisplayName(&Def(c.Title.first)).GetChars(), std::string(c.Title.second));
	}
}

TEST_F(MapSets, AnAddOnReplacesOneMapAndOneTitle)
{
	const std::string mapinfo = Dir.Write("m.wad", FWadWriter()
		.Lump("MAPINFO", "map E1M2 lookup ADDON_E1M2\nnext E1M9\nsky1 SKY3 0\n").Build());
	const std::string language = Dir.Write("l.wad", FWadWriter()
		.Lump("LANGUAGE", "[enu]\nADDON_E1M2 = \"E1M2: Side Door\";\nHUSTR_E1M3 = \"E1M3: The Sump\";\n").Build());
	Load(0, {mapinfo, language});
	EXPECT_EQ(Defined().size(), 36u);
	EXPECT_EQ(FieldName(Def("E1M2").NextMap), "E1M9");
	EXPECT_STREQ(Def("E1M2").Sky1, "SKY3");
	EXPECT_EQ(Def("E1M2").Music, nullptr);
	EXPECT_EQ(std::string(G_LevelDisplayName(&Def("E1M2")).GetChars()), "Side Door");
	EXPECT_EQ(std::string(G_LevelDisplayName(&Def("E1M3")).GetChars()), "The Sump");
	// The maps around them keep the package's definitions.
	EXPECT_EQ(FieldName(Def("E1M1").NextMap), "E1M2");
	EXPECT_EQ(FieldName(Def("E1M3").SecretMap), "E1M9");
	EXPECT_EQ(std::string(G_LevelDisplayName(&Def("E1M4")).GetChars()), "Command Control");
}

TEST_F(MapSets, TheGeneratedDataKeepsItsOwnMaps)
{
	Load(1, {QUORL_GAMEDATA_PATH});
	// The package's 32 maps and the data's own exit-floor, conveyor,
	// teleporter, polyobject-door, exit-line, door, ambient-sound, path and
	// decal maps; the data's MAP01 to MAP04 and MAP06 replace the package's.
	EXPECT_EQ(Defined().size(), 41u);
	EXPECT_EQ(EndType(Def("MAP43").NextMap), END_Cast);
	EXPECT_EQ(EndType(Def("MAP44").NextMap), END_Cast);
	EXPECT_EQ(FieldName(Def("MAP41").NextMap), "MAP02");
	EXPECT_EQ(FieldName(Def("MAP45").NextMap), "MAP02");
	EXPECT_EQ(Def("MAP45").LevelNum, 45);
	EXPECT_TRUE(Def("MAP45").Flags & LEVEL_NoIntermission);
	EXPECT_EQ(Def("MAP45").Cluster, 1);
	EXPECT_EQ(EndType(Def("MAP42").NextMap), END_Cast);
	EXPECT_EQ(EndType(Def("MAP91").NextMap), END_Cast);
	EXPECT_EQ(EndType(Def("MAP92").NextMap), END_Cast);
	EXPECT_EQ(EndType(Def("MAP46").NextMap), END_Cast);
	EXPECT_FALSE(Def("MAP01").Flags & LEVEL_LookupName);
	EXPECT_EQ(std::string(G_LevelDisplayName(&Def("MAP01")).GetChars()), "Octagon Hall");
	EXPECT_EQ(EndType(Def("MAP02").NextMap), END_Cast);
	EXPECT_EQ(std::string(G_LevelDisplayName(&Def("MAP03")).GetChars()), "Classic Route");
	EXPECT_EQ(EndType(Def("MAP04").NextMap), END_Cast);
	EXPECT_EQ(std::string(G_LevelDisplayName(&Def("MAP05")).GetChars()), "The Waste Tunnels");
	EXPECT_EQ(std::string(G_LevelDisplayName(&Def("MAP06")).GetChars()), "Armoury");
	ASSERT_EQ(G_EpisodeCount, 1);
	EXPECT_STREQ(G_Episodes[0].Name, "Quorl Proving Grounds");
	EXPECT_TRUE(G_IsEpisodeOffered(0));
}

TEST_F(MapSets, AnEpisodeWhoseFirstMapIsMissingIsNotOffered)
{
	struct FCase
	{
		std::vector<const char *> Maps;
		std::vector<bool> Offered;
	};
	const FCase cases[] = {
		{{"E1M1", "E1M2"}, {true, false, false, false}},
		{{"E1M1", "E2M1", "E3M1"}, {true, true, true, false}},
		{{"E1M1", "E2M1", "E3M1", "E4M1"}, {true, true, true, true}},
		{{"E2M2"}, {false, false, false, false}},
	};
	for (const FCase &c : cases)
	{
		FWadWriter wad;
		for (const char *map : c.Maps)
			AddClassicMap(wad, map, SquareRoomMap().Map);
		Load(0, {Dir.Write("maps.wad", wad.Build())});
		ASSERT_EQ(G_EpisodeCount, 4);
		const char *const names[] = {"Knee-Deep in the Dead", "The Shores of Hell", "Inferno", "Thy Flesh Consumed"};
		std::set<char> keys;
		for (int i = 0; i < G_EpisodeCount; ++i)
		{
			EXPECT_EQ(G_IsEpisodeOffered(i), c.Offered[size_t(i)]) << c.Maps.size() << " " << i;
			EXPECT_STREQ(G_Episodes[i].Name, names[i]);
			EXPECT_TRUE(G_Episodes[i].IsText);
			EXPECT_TRUE(keys.insert(G_Episodes[i].Key).second);
		}
		EXPECT_FALSE(G_IsEpisodeOffered(4));
		EXPECT_FALSE(G_IsEpisodeOffered(-1));
	}
}
}  // namespace

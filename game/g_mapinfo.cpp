// Map definitions: the records of maps, clusters and episodes, the top-level
// blocks of a MAPINFO text, the game's built-in texts and default episodes,
// and the look-ups the level flow and the menus make. Later definitions of a
// map, cluster or episode replace earlier ones.
#include "game/g_mapinfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/m_misc.h"
#include "core/sc_man.h"
#include "core/stringtable.h"
#include "core/tarray.h"
#include "core/w_wad.h"
#include "game/d_gamedata.h"
#include "game/d_gameprofile.h"
#include "game/g_endseq.h"
#include "game/g_level.h"
#include "game/g_skill.h"
#include "maps/p_setup.h"
#include "platform/i_error.h"
#include "platform/i_main.h"

// Builds the tables of maps, clusters and episodes from MAPINFO texts and answers look-ups in
// them. G_ParseMapInfo reads the game's built-in texts first and the MAPINFO lumps after them;
// G_ReadMapInfoText hands each top-level word to the reader of its block. A map or cluster defined
// again is refilled in place, which is how later texts win. Records own their strings, so each
// reset or overwrite has to free them first. Look-ups for unknown maps and clusters return shared
// fallback records instead of null.
FEpisode G_Episodes[MaxEpisodes];
int G_EpisodeCount;

namespace
{
// Redefining a map frees its strings and refills the same record, so string pointers taken from a
// record must not be kept while further texts are read.
TArray<FLevelDef> LevelDefs;
TArray<FClusterDef> ClusterDefs;
// The defaults of the text being read, which its "defaultmap" block sets for
// the maps that text defines, and the record of every map without a
// definition, which keeps the built-in defaults: an add-on's defaults must
// not reach maps it never defined.
FLevelDef TextDefaults;
FLevelDef UndefinedLevelDef;
// Handed out by G_FindClusterDef when no cluster matches.
FClusterDef EmptyClusterDef;

// In the order of MapInfoTopLevelWords.
enum
{
	// G_ReadMapInfoText compares the index of the matched word with these values, so a word added
	// to the table needs its value at the same position.
	TL_Map,
	TL_DefaultMap,
	TL_ClusterDef,
	TL_Episode,
	TL_ClearEpisodes,
	TL_Skill,
	TL_ClearSkills,
};

// Upper case matters to the case-sensitive tests later on, such as the "MAP" prefix in
// LevelNumberOfName and the strncmp over episode map names.
void CopyName8(char *field9, const char *text)
{
	W_CopyName8(field9, text, ENameCopy::Upper);
}

char *CopyOrNull(const char *text) { return text != nullptr ? CopyString(text) : nullptr; }

// Setting the pointer to null makes a second call on the same field harmless. The text must come
// from new[].
void FreeString(char *&text)
{
	delete[] text;
	text = nullptr;
}

void FreeSpecialActions(FSpecialAction *&list)
{
	while (list != nullptr)
	{
		// The link has to be read before its node is deleted.
		FSpecialAction *next = list->Next;
		delete list;
		list = next;
	}
}

FSpecialAction *CopySpecialActions(const FSpecialAction *list)
{
	FSpecialAction *head = nullptr;
	// tail points at the link to fill next, so the copy keeps the order of the list and the first
	// node needs no special case.
	FSpecialAction **tail = &head;
	for (; list != nullptr; list = list->Next)
	{
		*tail = new FSpecialAction(*list);
		(*tail)->Next = nullptr;
		tail = &(*tail)->Next;
	}
	return head;
}

// Frees what a map definition owns; the snapshot belongs to the snapshot
// store, which G_ClearLevelSnapshots empties.
void FreeLevelStrings(FLevelDef &level)
{
	FreeString(level.Music);
	FreeString(level.LevelName);
	FreeString(level.F1Picture);
	FreeString(level.InterMusic);
	FreeSpecialActions(level.SpecialActions);
}

void FreeClusterStrings(FClusterDef &cluster)
{
	FreeString(cluster.ExitText);
	FreeString(cluster.EnterText);
	FreeString(cluster.Music);
	FreeString(cluster.ClusterName);
}

// The defaults with their own copies of every owned part, so that the two
// records never share memory.
void CopyFromDefaults(FLevelDef &level)
{
	// The assignment copies the pointers too, so each owned one is replaced by a copy below. An
	// owned field added to FLevelDef needs a line here and in FreeLevelStrings. The target's old
	// strings must already be freed, as they are overwritten.
	level = TextDefaults;
	level.Music = CopyOrNull(TextDefaults.Music);
	level.LevelName = nullptr;
	level.F1Picture = CopyOrNull(TextDefaults.F1Picture);
	level.InterMusic = CopyOrNull(TextDefaults.InterMusic);
	level.SpecialActions = CopySpecialActions(TextDefaults.SpecialActions);
	level.Snapshot = nullptr;
	level.DeferredScripts = nullptr;
}

// True for text made only of digits and minus signs: "7" passes, "MAP07" and an empty text do not.
bool IsNumberedName(const char *text)
{
	if (*text == '\0')
		return false;
	for (; *text != '\0'; ++text)
		if ((*text < '0' || *text > '9') && *text != '-')
			return false;
	return true;
}

// Derives the level number from an upper-case map name: MAP07 gives 7, and E2M3 gives (2 - 1) * 10
// + 3 = 13. MAP00 and names of another form keep the fallback.
int LevelNumberOfName(const char *name, int fallback)
{
	if (strlen(name) == 5 && strncmp(name, "MAP", 3) == 0)
	{
		const int number = atoi(name + 3);
		if (number >= 1 && number <= 99)
			return number;
		return fallback;
	}
	if (strlen(name) == 4 && name[0] == 'E' && name[2] == 'M' && name[1] >= '0' && name[1] <= '9' &&
	    name[3] >= '0' && name[3] <= '9')
		return (name[1] - '0' - 1) * 10 + (name[3] - '0');
	return fallback;
}

// A title picture no lump can provide is dropped.
void CheckTitlePicture(FLevelDef &level)
{
	if (level.TitlePicture[0] != '\0' && W_FindLumpNum(level.TitlePicture, NSP_GRAPHICS) < 0)
		memset(level.TitlePicture, 0, sizeof(level.TitlePicture));
}

// Names are unique in the table, because ReadMapBlock looks here before it adds a record.
FLevelDef *FindExactLevelDef(const char *name8)
{
	for (FLevelDef &level : LevelDefs)
	{
		if (W_CompareNoCaseN(level.MapName, name8, 8) == 0)
			return &level;
	}
	return nullptr;
}

// Reads one map block into a new or reused record. The flags are collected in local variables and
// stored at the end, since the block reader works on references and CopyFromDefaults would
// overwrite anything stored earlier.
void ReadMapBlock(FScriptScanner &sc)
{
	uint32_t flags = TextDefaults.Flags;
	uint32_t flags2 = TextDefaults.Flags2;
	sc.SC_RequireString();
	char mapName[9];
	if (IsNumberedName(sc.TokenText))
	{
		char text[40];
		// A bare number such as 5 names MAP05. It also switches the rest of the text to numbered
		// maps and replaces the flags taken from the text's defaults.
		snprintf(text, sizeof(text), "MAP%02d", int(G_ParseMapNumber(sc.TokenText)));
		CopyName8(mapName, text);
		MapInfoNumberedMaps = true;
		flags = 0x81801;
		flags2 = 0x20010;
	}
	else
	{
		CopyName8(mapName, sc.TokenText);
	}

	FLevelDef *level = FindExactLevelDef(mapName);
	if (level != nullptr)
	{
		// CopyFromDefaults overwrites the pointers below, so the old strings would leak without
		// this.
		FreeLevelStrings(*level);
	}
	else
	{
		LevelDefs.Push(FLevelDef{});
		level = &LevelDefs[LevelDefs.Size() - 1];
	}
	CopyFromDefaults(*level);
	// Applies to the numbered map itself and to each map block after it in the same text.
	if (MapInfoNumberedMaps)
	{
		level->VertWallShade = 0;
		level->HorizWallShade = 0;
	}
	memcpy(level->MapName, mapName, sizeof(mapName));

	sc.SC_RequireString();
	if (sc.SC_TokenIs("lookup"))
	{
		// Marks LevelName as a string-table key, which G_LevelDisplayName resolves when the title
		// is needed.
		flags |= LEVEL_LookupName;
		sc.SC_RequireString();
	}
	level->LevelName = CopyString(sc.TokenText);
	// Set before the block is read, so a level number stored by the block takes precedence.
	level->LevelNum = LevelNumberOfName(level->MapName, level->LevelNum);

	G_ReadMapInfoBlock(sc, MapKeywords, level, nullptr, flags, flags2);
	level->Flags = flags;
	level->Flags2 = flags2;
	// Checked only after the block, when Sky1 is final: a second sky still at the built-in default
	// follows the first.
	if (strcmp(level->Sky2, "-NOFLAT-") == 0)
		memcpy(level->Sky2, level->Sky1, sizeof(level->Sky2));
	// Keeps non-zero level numbers unique, with the newest definition winning. If MAP01 holds 1
	// and a later map also takes 1, MAP01 drops to 0.
	for (FLevelDef &other : LevelDefs)
	{
		if (&other != level && other.LevelNum == level->LevelNum)
			other.LevelNum = 0;
	}
	CheckTitlePicture(*level);
}

void ReadDefaultMapBlock(FScriptScanner &sc)
{
	// Starts again from the built-in defaults, so a second "defaultmap" block does not build on
	// the first. Maps read earlier are unaffected, as they hold their own copies.
	G_SetLevelDefDefaults(&TextDefaults);
	uint32_t flags = TextDefaults.Flags;
	uint32_t flags2 = TextDefaults.Flags2;
	G_ReadMapInfoBlock(sc, MapKeywords, &TextDefaults, nullptr, flags, flags2);
	TextDefaults.Flags = flags;
	TextDefaults.Flags2 = flags2;
}

void ReadClusterBlock(FScriptScanner &sc)
{
	sc.SC_RequireNumber();
	const int32_t number = sc.IntValue;
	FClusterDef *cluster = nullptr;
	for (FClusterDef &existing : ClusterDefs)
	{
		if (existing.ClusterNum == number)
			cluster = &existing;
	}
	if (cluster != nullptr)
	{
		// The record is freed and wiped in full, so nothing of the earlier definition shows
		// through the new one.
		FreeClusterStrings(*cluster);
		*cluster = FClusterDef{};
		cluster->ClusterNum = number;
	}
	else
	{
		cluster = G_AddClusterDef(number);
	}
	uint32_t flags = 0;
	// A cluster has a single flag word; the second is collected only because the block reader
	// needs a target for it.
	uint32_t flags2 = 0;
	G_ReadMapInfoBlock(sc, ClusterKeywords, nullptr, cluster, flags, flags2);
	cluster->Flags = flags;
}

void FreeEpisode(FEpisode &episode)
{
	FreeString(episode.Name);
	episode = FEpisode{};
}

void RemoveEpisode(int index)
{
	FreeEpisode(G_Episodes[index]);
	// Moving the entries down copies their Name pointers. With four episodes, removing index 1
	// moves 2 to 1 and 3 to 2.
	for (int i = index; i + 1 < G_EpisodeCount; ++i)
		G_Episodes[i] = G_Episodes[i + 1];
	--G_EpisodeCount;
	// Cleared without freeing, because after the shift the name belongs to the entry before it.
	G_Episodes[G_EpisodeCount] = FEpisode{};
}

// Gathers all options before touching the list, since "remove" may follow other options and then
// makes them irrelevant.
void ReadEpisodeBlock(FScriptScanner &sc)
{
	char mapName[9];
	sc.SC_RequireString();
	// A "file:" start map counts as missing: only the local user opens files.
	if (W_CompareNoCaseN(sc.TokenText, "file:", 5) == 0)
		memset(mapName, 0, sizeof(mapName));
	else
		CopyName8(mapName, sc.TokenText);
	FRefString name;
	bool haveName = false;
	bool isText = true;
	bool remove = false;
	bool noSkillMenu = false;
	char key = 0;
	while (sc.SC_NextString())
	{
		if (sc.SC_TokenIs("name") || sc.SC_TokenIs("picname"))
		{
			// Has to be noted now, because SC_RequireString replaces the token.
			isText = sc.SC_TokenIs("name");
			sc.SC_RequireString();
			name = sc.TokenText;
			haveName = true;
		}
		else if (sc.SC_TokenIs("remove"))
		{
			remove = true;
		}
		else if (sc.SC_TokenIs("key"))
		{
			sc.SC_RequireString();
			key = sc.TokenText[0];
			if (key >= 'A' && key <= 'Z')
				key = char(key - 'A' + 'a');
		}
		else if (sc.SC_TokenIs("noskillmenu"))
		{
			noSkillMenu = true;
		}
		else
		{
			// The word belongs to the next top-level block, so it goes back for the loop in
			// G_ReadMapInfoText.
			sc.SC_PushBack();
			break;
		}
	}

	int index = -1;
	for (int i = 0; i < G_EpisodeCount; ++i)
	{
		if (strncmp(G_Episodes[i].MapName, mapName, 8) == 0)
			index = i;
	}
	if (remove)
	{
		// Removing an episode that is not in the list is silently ignored.
		if (index >= 0)
			RemoveEpisode(index);
		return;
	}
	if (index < 0)
	{
		// When the list is full, the new episode takes over the last slot: with MaxEpisodes at 8,
		// a ninth one replaces index 7.
		index = G_EpisodeCount < MaxEpisodes ? G_EpisodeCount++ : MaxEpisodes - 1;
	}
	FEpisode &episode = G_Episodes[index];
	FreeEpisode(episode);
	memcpy(episode.MapName, mapName, sizeof(mapName));
	// Without a name the menu entry shows the map name as text.
	episode.Name = CopyString(haveName ? name.GetChars() : mapName);
	episode.IsText = haveName ? isText : true;
	episode.Key = key;
	episode.NoSkillMenu = noSkillMenu;
}

void ClearEpisodes()
{
	for (int i = 0; i < G_EpisodeCount; ++i)
		FreeEpisode(G_Episodes[i]);
	G_EpisodeCount = 0;
}

// Does not check for room. G_SetDefaultEpisodes, its caller, starts from an empty list and adds at
// most five entries, within MaxEpisodes.
void AddEpisode(const char *mapName, const char *name, bool isText, char key)
{
	FEpisode &episode = G_Episodes[G_EpisodeCount++];
	CopyName8(episode.MapName, mapName);
	// The warp reference keeps its lower-case prefix.
	if (mapName[0] == '&')
		snprintf(episode.MapName, sizeof(episode.MapName), "%s", mapName);
	episode.Name = CopyString(name);
	episode.IsText = isText;
	episode.Key = key;
	episode.NoSkillMenu = false;
}

// The built-in text of the running game and its map set.
const char *BuiltinSetText()
{
	switch (MapDefinitionSet)
	{
	case 0: return "mapinfo/tesk1.txt";
	case 2: return "mapinfo/vuk.txt";
	case 3: return "mapinfo/ferrosia.txt";
	default: return "mapinfo/tesk2.txt";
	}
}

void ReadBuiltinText(const char *name)
{
	const int lump = W_FindFullName(name);
	if (lump < 0)
		I_DieWithError("Cannot find the built-in map definitions %s", name);
	G_ReadMapInfoText(lump);
}
}  // namespace

int G_LevelDefCount() { return int(LevelDefs.Size()); }
// The index must lie between 0 and G_LevelDefCount() - 1.
FLevelDef *G_LevelDefAt(int index) { return &LevelDefs[unsigned(index)]; }
int G_ClusterDefCount() { return int(ClusterDefs.Size()); }
FClusterDef *G_ClusterDefAt(int index) { return &ClusterDefs[unsigned(index)]; }

// Frees the owned parts before the reset, so the record's pointers must be valid or null on entry.
// Fields not named below stay zero, which for gravity, air control and team damage means that the
// server's setting applies.
void G_SetLevelDefDefaults(FLevelDef *definition)
{
	FreeLevelStrings(*definition);
	*definition = FLevelDef{};
	definition->VertWallShade = 8;
	definition->HorizWallShade = -8;
	definition->OutsideFog = 0xFF000000u;
	CopyName8(definition->FadeTable, "COLORMAP");
	CopyName8(definition->Sky1, "-NOFLAT-");
	CopyName8(definition->Sky2, "-NOFLAT-");
	CopyName8(definition->BorderTexture, GameProfile.BorderFlat);
	definition->AirSupply = 10;
	definition->Flags2 = GameProfile.GameType == GAME_Talvo ? LEVEL2_MonsterFallingDamage
	                                                        : LEVEL2_LaxMonsterActivation;
}

void G_ReadMapInfoText(int lump)
{
	const char *name = W_LumpFullName(lump);
	FScriptScanner sc(lump, name != nullptr ? name : "MAPINFO");
	// Each text begins with fresh defaults, so a "defaultmap" block has no effect on the texts
	// read after it.
	G_SetLevelDefDefaults(&TextDefaults);
	G_SetLevelDefDefaults(&UndefinedLevelDef);
	MapInfoNumberedMaps = false;
	while (sc.SC_NextString())
	{
		switch (sc.SC_RequireMatch(MapInfoTopLevelWords))
		{
		case TL_Map: ReadMapBlock(sc); break;
		case TL_DefaultMap: ReadDefaultMapBlock(sc); break;
		case TL_ClusterDef: ReadClusterBlock(sc); break;
		case TL_Episode: ReadEpisodeBlock(sc); break;
		case TL_ClearEpisodes: ClearEpisodes(); break;
		case TL_Skill: G_ReadSkillBlock(sc); break;
		case TL_ClearSkills: G_FreeSkillDefs(); break;
		}
	}
	// The numbering mode must not outlast the text that switched it on.
	MapInfoNumberedMaps = false;
}

void G_ParseMapInfo()
{
	// Registered before any text is read, so an exit partway through also releases the records
	// made so far.
	I_AtTerm(G_UnloadMapInfo);
	switch (GameProfile.GameType)
	{
	case GAME_Tesk:
		// The common text goes first, so the text of the map set can replace its definitions.
		ReadBuiltinText("mapinfo/teskcommon.txt");
		ReadBuiltinText(BuiltinSetText());
		break;
	case GAME_Morvane: ReadBuiltinText("mapinfo/morvane.txt"); break;
	case GAME_Talvo: ReadBuiltinText("mapinfo/talvo.txt"); break;
	case GAME_Vendil: ReadBuiltinText("mapinfo/vendil.txt"); break;
	default: break;
	}
	// The cursor carries the search from one MAPINFO lump to the next until none is left. Coming
	// after the built-in texts, these lumps override them.
	int cursor = 0;
	for (int lump; (lump = W_NextMatch("MAPINFO", &cursor, false)) >= 0;)
		G_ReadMapInfoText(lump);
	G_TrimEndSequences();
	// Checked once after all texts, so one lump may clear the list and a later one fill it again.
	// The same holds for the skills below.
	if (G_EpisodeCount == 0)
		I_DieWithError("You cannot use clearepisodes in a MAPINFO if you do not define any new episodes after it.");
	if (G_SkillCount() == 0)
		I_DieWithError("You cannot use clearskills in a MAPINFO if you do not define any new skills after it.");
}

void G_UnloadMapInfo()
{
	// Goes first because the map records still hold the snapshot pointers, and clearing LevelDefs
	// discards those records.
	G_ClearLevelSnapshots();
	for (FLevelDef &level : LevelDefs)
		FreeLevelStrings(level);
	LevelDefs.Clear();
	for (FClusterDef &cluster : ClusterDefs)
		FreeClusterStrings(cluster);
	ClusterDefs.Clear();
	ClearEpisodes();
	// Resetting the two default records also frees their strings and leaves them usable, so
	// G_FindLevelDef still has a fallback to return.
	G_SetLevelDefDefaults(&TextDefaults);
	G_SetLevelDefDefaults(&UndefinedLevelDef);
}

void G_SetDefaultEpisodes()
{
	if (G_EpisodeCount > 0)
		return;
	if (GameProfile.Flags & GPF_NumberedMaps)
	{
		if (GameProfile.GameType == GAME_Talvo)
			AddEpisode("&wt@01", "Talvo", true, 'h');
		else
			AddEpisode("MAP01", "Ember Reach", true, 'h');
		return;
	}
	if (GameProfile.GameType == GAME_Tesk)
	{
		static const char *const Pictures[] = {"M_EPI1", "M_EPI2", "M_EPI3", "M_EPI4"};
		static const char Keys[] = {'k', 't', 'i', 't'};
		const int count = (GameProfile.Flags & GPF_FourthEpisode) ? 4 : 3;
		for (int i = 0; i < count; ++i)
		{
			// Builds the first map of each episode: i = 1 gives "E2M1".
			const char map[] = {'E', char('1' + i), 'M', '1', '\0'};
			AddEpisode(map, Pictures[i], false, Keys[i]);
		}
		return;
	}
	static const char *const Texts[] = {"MNU_COTD", "MNU_HELLSMAW", "MNU_DOME", "MNU_OSSUARY", "MNU_DEMESNE"};
	static const char Keys[] = {'c', 'h', 'd', 'o', 's'};
	const int count = (GameProfile.Flags & GPF_ExtraEpisodes) ? 5 : 3;
	for (int i = 0; i < count; ++i)
	{
		const char map[] = {'E', char('1' + i), 'M', '1', '\0'};
		AddEpisode(map, Texts[i], true, Keys[i]);
	}
}

bool G_IsEpisodeOffered(int index)
{
	if (index < 0 || index >= G_EpisodeCount)
		return false;
	char map[9];
	// Works on a copy, because G_ResolveWarpName writes the resolved name over its argument and
	// the episode has to keep its reference.
	memcpy(map, G_Episodes[index].MapName, sizeof(map));
	G_ResolveWarpName(map, true);
	FMapRecord *record = P_LocateMap(map);
	P_CloseMapRecord(record);
	// The record is already closed here; the pointer is only compared with null, not followed.
	return record != nullptr;
}

// The fallback is one record shared by all undefined maps, so a change written to it would show
// for each of them. Its null LevelName is how G_InitLevelState recognises it.
FLevelDef *G_FindLevelDef(const char *mapName)
{
	FLevelDef *level = mapName != nullptr ? FindExactLevelDef(mapName) : nullptr;
	return level != nullptr ? level : &UndefinedLevelDef;
}

FLevelDef *G_FindLevelDefByNumber(int levelNum)
{
	// Several maps may share the number 0, which ReadMapBlock gives to maps that lose theirs; a
	// search for 0 returns the first in the table.
	for (FLevelDef &level : LevelDefs)
	{
		if (level.LevelNum == levelNum)
			return &level;
	}
	return nullptr;
}

FLevelDef *G_FindLevelDefByWarpNumber(int warpNumber)
{
	// Searches from the end because warp numbers, unlike level numbers, are not kept unique. The
	// decrement inside the test lets the unsigned index stop after 0.
	for (unsigned i = LevelDefs.Size(); i-- > 0;)
	{
		if (LevelDefs[i].WarpNumber == warpNumber)
			return &LevelDefs[i];
	}
	return nullptr;
}

FClusterDef *G_FindClusterDef(int clusterNum)
{
	for (FClusterDef &cluster : ClusterDefs)
	{
		if (cluster.ClusterNum == clusterNum)
			return &cluster;
	}
	// Cleared at each miss, so nothing a caller wrote into it reaches the next one.
	EmptyClusterDef = FClusterDef{};
	return &EmptyClusterDef;
}

// Does not look for an existing record; ReadClusterBlock does that before calling, which keeps the
// numbers unique.
FClusterDef *G_AddClusterDef(int clusterNum)
{
	ClusterDefs.Push(FClusterDef{});
	FClusterDef *cluster = &ClusterDefs[ClusterDefs.Size() - 1];
	cluster->ClusterNum = clusterNum;
	return cluster;
}

bool G_ResolveWarpName(char *name, bool convert)
{
	if (strncmp(name, "&wt@", 4) != 0)
		return false;
	const FLevelDef *level = G_FindLevelDefByWarpNumber(G_ParseMapNumber(name + 4));
	if (level != nullptr)
	{
		W_CopyName8(name, level->MapName, ENameCopy::Bytes);
		return true;
	}
	if (convert)
	{
		// The digits are copied out first because snprintf writes over the buffer they come from.
		// "&wt@05" becomes "MAP05", and the second digit is read only if the first is not the
		// terminator.
		char digits[3] = {name[4], name[4] != '\0' ? name[5] : '\0', '\0'};
		snprintf(name, 9, "MAP%s", digits);
	}
	// Also reached after a conversion, so false does not mean that the name is unchanged.
	return false;
}

// Returns the title without its map prefix. With null it uses the current level and also stores
// the result in LevelState.LevelName.
FRefString G_LevelDisplayName(const FLevelDef *definition)
{
	const bool current = definition == nullptr;
	if (current)
		definition = LevelState.LevelDef != nullptr ? LevelState.LevelDef : G_FindLevelDef(LevelState.MapName);
	const char *text = definition->LevelName != nullptr ? definition->LevelName : "";
	if (definition->Flags & LEVEL_LookupName)
		text = LANG_Lookup(text);

	// The prefix the text may start with, built as text: a level name is
	// never a format.
	FRefString prefix;
	const char *map = definition->MapName;
	if (map[0] == 'E' && map[1] != '\0' && map[2] == 'M')
	{
		prefix = FRefString(map, strnlen(map, 8));
		prefix += ": ";
	}
	else if (strncmp(map, "MAP", 3) == 0)
	{
		prefix.Printf("%d: ", atoi(map + 3));
	}
	FRefString result(text);
	if (!prefix.IsEmpty())
	{
		// The cut falls after the prefix wherever it occurs. For MAP07 the prefix is "7: ", so
		// "Level 7: Keep" matches at 6 and leaves "Keep". The offset is valid in text because
		// result is still an exact copy of it.
		const int at = result.IndexOf(prefix);
		if (at >= 0)
			result = FRefString(text + at + prefix.Len());
	}
	if (current)
		snprintf(LevelState.LevelName, sizeof(LevelState.LevelName), "%s", result.GetChars());
	return result;
}

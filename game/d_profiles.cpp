// The static game profiles, the two view-border sets and the data-set table:
// everything that differs between the four games and their editions at the
// presentation level, kept as data so that adding an edition is a table row.
#include "console/gameconfigfile.h"
#include "game/d_gamedata.h"
#include "game/d_gameprofile.h"

// The first game with no flags until discovery picks a profile: modules that
// run before it (and tests) read a plausible game type.
FGameProfile GameProfile = {0, {}, {}, {}, {}, 0, 0, 0, {}, {}, {}, {}, {}, nullptr, 0, {}, nullptr, 0, GAME_Tesk, 0,
	{}, 0, 0};

int GameMode = 4;
int MapDefinitionSet;
int GameDataSet = DataSetNotGameData;

namespace
{
// Second and third games.
constexpr FViewBorder SmallBorder = {4, 16,
	{"bordtl", "bordt", "bordtr", "bordl", "bordr", "bordbl", "bordb", "bordbr"}};
// First and fourth games.
constexpr FViewBorder WideBorder = {8, 8,
	{"brdr_tl", "brdr_t", "brdr_tr", "brdr_l", "brdr_r", "brdr_bl", "brdr_b", "brdr_br"}};

constexpr fixed_t Units(int units) { return fixed_t(units) * FRACUNIT; }

// Fields in declaration order: flags; title page, credit pages, title music;
// title, advisory and page times; chat sound; finale music and flat; finale
// pages; info pages; quit sound; texture set; border flat and border;
// teleport fog height; game type; kickback; sky flat; spare; height value.
// An info page of the single byte 4 stands for "no second page".
const FGameProfile TalvoProfile = {0x9B, "TITLE", "CREDIT", "CREDIT", "TALVO", 8, 6, 5, "Chat", "hub", "-NOFLAT-",
	{"CREDIT", "CREDIT", "CREDIT"}, {"TITLE", "\x04"}, nullptr, 0x21, "F_022", &SmallBorder, Units(32), GAME_Talvo,
	150, "F_SKY", 0, Units(24)};

const FGameProfile Profiles[11] = {
	// P1, P2
	TalvoProfile,
	TalvoProfile,
	// P3
	{0x12, "TITLE", "CREDIT", "CREDIT", "MUS_TITL", 8, 6, 5, "misc/chat", "MUS_CPTD", "FLOOR25",
		{"CREDIT", "CREDIT", "CREDIT"}, {"TITLE", "\x04"}, nullptr, 0x11, "FLAT513", &SmallBorder, Units(32),
		GAME_Morvane, 150, "F_SKY1", 0, Units(24)},
	// P4
	{0x16, "TITLE", "CREDIT", "ORDER", "MUS_TITL", 8, 6, 5, "misc/chat", "MUS_CPTD", "FLOOR25",
		{"ORDER", "CREDIT", "CREDIT"}, {"TITLE", "\x04"}, nullptr, 0x11, "FLOOR04", &SmallBorder, Units(32),
		GAME_Morvane, 150, "F_SKY1", 0, Units(24)},
	// P5
	{0x4, "TITLEPIC", "CREDIT", "HELP2", "D_INTRO", 5, 0, 5, "misc/chat2", "D_VICTOR", "FLOOR4_8",
		{"HELP2", "VICTORY2", "HELP2"}, {"HELP1", "HELP2"}, "menu/quit1", 1, "FLOOR7_2", &WideBorder, 0, GAME_Tesk,
		100, "F_SKY1", 0, Units(24)},
	// P6
	{0, "TITLEPIC", "CREDIT", "HELP2", "D_INTRO", 5, 0, 5, "misc/chat2", "D_VICTOR", "FLOOR4_8",
		{"HELP2", "VICTORY2", "ENDPIC"}, {"HELP1", "HELP2"}, "menu/quit1", 2, "FLOOR7_2", &WideBorder, 0, GAME_Tesk,
		100, "F_SKY1", 0, Units(24)},
	// P7
	{0x20, "TITLEPIC", "CREDIT", "CREDIT", "D_INTRO", 5, 0, 5, "misc/chat2", "D_VICTOR", "FLOOR4_8",
		{"CREDIT", "VICTORY2", "ENDPIC"}, {"HELP1", "CREDIT"}, "menu/quit1", 2, "FLOOR7_2", &WideBorder, 0, GAME_Tesk,
		100, "F_SKY1", 0, Units(24)},
	// P8
	{0x61, "TITLEPIC", "CREDIT", "CREDIT", "D_DM2TTL", 11, 0, 5, "misc/chat", "D_READ_M", "SLIME16",
		{"CREDIT", "CREDIT", "CREDIT"}, {"HELP", "CREDIT"}, "menu/quit2", 3, "GRNROCK", &WideBorder, 0, GAME_Tesk,
		100, "F_SKY1", 0, Units(24)},
	// P9, P10, P11
	{0x91, "TITLEPIC", "CREDIT", "CREDIT", "D_LOGO", 8, 0, 5, "Chat", "d_intro", "-NOFLAT-",
		{"CREDIT", "CREDIT", "CREDIT"}, {"CREDIT", "\x04"}, nullptr, 0x31, "F_PAVE01", &WideBorder, Units(16),
		GAME_Vendil, 150, "F_SKY001", 0, Units(16)},
	{0x95, "TITLEPIC", "CREDIT", "CREDIT", "D_LOGO", 8, 0, 5, "Chat", "d_intro", "-NOFLAT-",
		{"CREDIT", "CREDIT", "CREDIT"}, {"CREDIT", "\x04"}, nullptr, 0x31, "F_PAVE01", &WideBorder, Units(16),
		GAME_Vendil, 150, "F_SKY001", 0, Units(16)},
	{0x195, "TITLEPIC", "CREDIT", "CREDIT", "D_LOGO", 8, 0, 5, "Chat", "d_intro", "-NOFLAT-",
		{"CREDIT", "CREDIT", "CREDIT"}, {"CREDIT", "\x04"}, nullptr, 0x31, "F_PAVE01", &WideBorder, Units(16),
		GAME_Vendil, 150, "F_SKY001", 0, Units(16)},
};

struct FDataSet
{
	FDataSetTitle Title;
	int Mode;
	int Profile;  // 1-11
	int MapSet;
};

const FDataSet DataSets[NumDataSets - 1] = {
	{{"Final Tesk: Vuk - Marvelith", "Vuk"}, 2, 8, 2},
	{{"Final Tesk: Ferrosia Experiment", "Ferrosia"}, 2, 8, 3},
	{{"Talvo: Beyond Morvane", nullptr}, 2, 1, 1},
	{{"Talvo: Wardens of the Ashen Hall", "TalvoXP"}, 2, 2, 1},
	{{"TESK 2: Ember Reach", "Tesk2"}, 2, 8, 1},
	{{"Morvane Shareware", nullptr}, 0, 4, 0},
	{{"Morvane: Veil of the Ember Lords", nullptr}, 3, 3, 0},
	{{"Morvane", nullptr}, 3, 3, 0},
	{{"TESK Shareware", nullptr}, 0, 5, 0},
	{{"The Ultimate TESK", "Tesk1"}, 3, 7, 0},
	{{"TESK Registered", "Tesk1"}, 1, 6, 0},
	{{"Vendil: Road of the Vessel", nullptr}, 2, 9, 1},
	{{"Vendil: Teaser (Old Version)", nullptr}, 2, 10, 1},
	{{"Vendil: Teaser (New Version)", nullptr}, 2, 11, 1},
};

// The expanded second game adds one presentation switch to its profile.
constexpr int ExtendedMorvaneDataSet = 6;
constexpr uint32_t ExtendedMorvaneFlag = 0x40;
constexpr int UnknownGameMode = 4;

const char *const DataFileNames[NumDataFileNames] = {
	"", "tesk2f.wad", "tesk2.wad", "ferrosia.wad", "vuk.wad", "tesku.wad", "tesk.wad", "tesk1.wad",
	"morvane.wad", "morvane1.wad", "talvo.wad", "talxp.wad", "vendil1.wad", "vendil0.wad",
};

bool IsGameDataSet(int dataSet) { return dataSet >= 0 && dataSet < NumDataSets - 1; }
}  // namespace

const char *D_DataFileName(int index)
{
	if (index < 0 || index >= NumDataFileNames)
		return nullptr;
	return DataFileNames[index];
}

const char *D_DataSetTitle(int dataSet)
{
	const FDataSetTitle *title = D_DataSetTitleRecord(dataSet);
	return title != nullptr ? title->Title : "";
}

const FDataSetTitle *D_DataSetTitleRecord(int dataSet)
{
	return IsGameDataSet(dataSet) ? &DataSets[dataSet].Title : nullptr;
}

void D_ApplyDataSet(int dataSet)
{
	GameDataSet = dataSet;
	if (!IsGameDataSet(dataSet))
	{
		// The profile keeps what it had: there is nothing to take it from.
		GameMode = UnknownGameMode;
		return;
	}
	const FDataSet &set = DataSets[dataSet];
	GameMode = set.Mode;
	GameProfile = Profiles[set.Profile - 1];
	MapDefinitionSet = set.MapSet;
	if (dataSet == ExtendedMorvaneDataSet)
		GameProfile.Flags |= ExtendedMorvaneFlag;
}

const char *D_GameName(uint32_t gameType)
{
	// The configuration's section names are the same names: one table.
	const char *name = M_GameNameForType(gameType);
	return name != nullptr ? name : "";
}

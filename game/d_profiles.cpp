// The static game profiles, the two view-border sets and the data-set table:
// everything that differs between the four games and their editions at the
// presentation level, kept as data so that adding an edition is a table row.
#include "game/d_gameprofile.h"

#include "console/gameconfigfile.h"
#include "game/d_gamedata.h"

// The first game with no flags until discovery picks a profile: modules that
// run before it (and tests) read a plausible game type.
FGameProfile GameProfile = {.GameType = GAME_Tesk};

// Starts at the same value as UnknownGameMode, so code that runs before D_ApplyDataSet sees no
// known mode. The rows of DataSets use 0 to 3 only.
int GameMode = 4;
// Zero until a game data set is applied. D_ApplyDataSet leaves it alone when the number it gets
// has no row, so it can still describe an earlier choice.
int MapDefinitionSet;
// Holds the number last passed to D_ApplyDataSet, even one without a row in DataSets. Range-check
// it before using it as an index.
int GameDataSet = DataSetNotGameData;

namespace
{
// Second and third games.
constexpr FViewBorder SmallBorder = {4, 16,
	{"bordtl", "bordt", "bordtr", "bordl", "bordr", "bordbl", "bordb", "bordbr"}};
// First and fourth games.
constexpr FViewBorder WideBorder = {8, 8,
	{"brdr_tl", "brdr_t", "brdr_tr", "brdr_l", "brdr_r", "brdr_bl", "brdr_b", "brdr_br"}};

// Turns whole map units into fixed point for the height fields below: Units(32) is 32 * FRACUNIT.
// The widening to fixed_t comes before the multiplication, so the product is formed from a fixed_t
// operand.
constexpr fixed_t Units(int units) { return fixed_t(units) * FRACUNIT; }

// An info page of the single byte 4 stands for "no second page".
const FGameProfile TalvoProfile = {
	.Flags = GPF_NumberedMaps | GPF_Unread02 | GPF_Unread08 | GPF_Unread10 | GPF_Unread80,
	.TitlePage = "TITLE",
	.CreditPage1 = "CREDIT",
	.CreditPage2 = "CREDIT",
	.TitleMusic = "TALVO",
	.TitleTime = 8,
	.AdvisoryTime = 6,
	.PageTime = 5,
	.ChatSound = "Chat",
	.FinaleMusic = "hub",
	.FinaleFlat = "-NOFLAT-",
	.FinalePages = {"CREDIT", "CREDIT", "CREDIT"},
	.InfoPages = {"TITLE", "\x04"},
	.QuitSound = nullptr,
	.TextureSet = 0x21,
	.BorderFlat = "F_022",
	.Border = &SmallBorder,
	.TeleportFogHeight = Units(32),
	.GameType = GAME_Talvo,
	.DefaultKickback = 150,
	.SkyFlat = "F_SKY",
	.HeightValue = Units(24),
};

// Rows are found by position: the number in a data set's Profile field, less one, is the index
// here, so P8 is Profiles[7]. A row put in the middle shifts those after it, and the Profile
// numbers in DataSets must then follow. Copying a row copies only pointers to its strings and
// border, which is enough because both last as long as the program.
const FGameProfile Profiles[11] = {
	// P1, P2
	TalvoProfile,
	TalvoProfile,
	// P3
	{
		.Flags = GPF_Unread02 | GPF_Unread10,
		.TitlePage = "TITLE",
		.CreditPage1 = "CREDIT",
		.CreditPage2 = "CREDIT",
		.TitleMusic = "MUS_TITL",
		.TitleTime = 8,
		.AdvisoryTime = 6,
		.PageTime = 5,
		.ChatSound = "misc/chat",
		.FinaleMusic = "MUS_CPTD",
		.FinaleFlat = "FLOOR25",
		.FinalePages = {"CREDIT", "CREDIT", "CREDIT"},
		.InfoPages = {"TITLE", "\x04"},
		.QuitSound = nullptr,
		.TextureSet = 0x11,
		.BorderFlat = "FLAT513",
		.Border = &SmallBorder,
		.TeleportFogHeight = Units(32),
		.GameType = GAME_Morvane,
		.DefaultKickback = 150,
		.SkyFlat = "F_SKY1",
		.HeightValue = Units(24),
	},
	// P4
	{
		.Flags = GPF_Unread02 | GPF_Teaser | GPF_Unread10,
		.TitlePage = "TITLE",
		.CreditPage1 = "CREDIT",
		.CreditPage2 = "ORDER",
		.TitleMusic = "MUS_TITL",
		.TitleTime = 8,
		.AdvisoryTime = 6,
		.PageTime = 5,
		.ChatSound = "misc/chat",
		.FinaleMusic = "MUS_CPTD",
		.FinaleFlat = "FLOOR25",
		.FinalePages = {"ORDER", "CREDIT", "CREDIT"},
		.InfoPages = {"TITLE", "\x04"},
		.QuitSound = nullptr,
		.TextureSet = 0x11,
		.BorderFlat = "FLOOR04",
		.Border = &SmallBorder,
		.TeleportFogHeight = Units(32),
		.GameType = GAME_Morvane,
		.DefaultKickback = 150,
		.SkyFlat = "F_SKY1",
		.HeightValue = Units(24),
	},
	// P5
	{
		.Flags = GPF_Teaser,
		.TitlePage = "TITLEPIC",
		.CreditPage1 = "CREDIT",
		.CreditPage2 = "HELP2",
		.TitleMusic = "D_INTRO",
		.TitleTime = 5,
		.AdvisoryTime = 0,
		.PageTime = 5,
		.ChatSound = "misc/chat2",
		.FinaleMusic = "D_VICTOR",
		.FinaleFlat = "FLOOR4_8",
		.FinalePages = {"HELP2", "VICTORY2", "HELP2"},
		.InfoPages = {"HELP1", "HELP2"},
		.QuitSound = "menu/quit1",
		.TextureSet = 1,
		.BorderFlat = "FLOOR7_2",
		.Border = &WideBorder,
		.TeleportFogHeight = 0,
		.GameType = GAME_Tesk,
		.DefaultKickback = 100,
		.SkyFlat = "F_SKY1",
		.HeightValue = Units(24),
	},
	// P6
	{
		.Flags = 0,
		.TitlePage = "TITLEPIC",
		.CreditPage1 = "CREDIT",
		.CreditPage2 = "HELP2",
		.TitleMusic = "D_INTRO",
		.TitleTime = 5,
		.AdvisoryTime = 0,
		.PageTime = 5,
		.ChatSound = "misc/chat2",
		.FinaleMusic = "D_VICTOR",
		.FinaleFlat = "FLOOR4_8",
		.FinalePages = {"HELP2", "VICTORY2", "ENDPIC"},
		.InfoPages = {"HELP1", "HELP2"},
		.QuitSound = "menu/quit1",
		.TextureSet = 2,
		.BorderFlat = "FLOOR7_2",
		.Border = &WideBorder,
		.TeleportFogHeight = 0,
		.GameType = GAME_Tesk,
		.DefaultKickback = 100,
		.SkyFlat = "F_SKY1",
		.HeightValue = Units(24),
	},
	// P7
	{
		.Flags = GPF_FourthEpisode,
		.TitlePage = "TITLEPIC",
		.CreditPage1 = "CREDIT",
		.CreditPage2 = "CREDIT",
		.TitleMusic = "D_INTRO",
		.TitleTime = 5,
		.AdvisoryTime = 0,
		.PageTime = 5,
		.ChatSound = "misc/chat2",
		.FinaleMusic = "D_VICTOR",
		.FinaleFlat = "FLOOR4_8",
		.FinalePages = {"CREDIT", "VICTORY2", "ENDPIC"},
		.InfoPages = {"HELP1", "CREDIT"},
		.QuitSound = "menu/quit1",
		.TextureSet = 2,
		.BorderFlat = "FLOOR7_2",
		.Border = &WideBorder,
		.TeleportFogHeight = 0,
		.GameType = GAME_Tesk,
		.DefaultKickback = 100,
		.SkyFlat = "F_SKY1",
		.HeightValue = Units(24),
	},
	// P8
	{
		.Flags = GPF_NumberedMaps | GPF_FourthEpisode | GPF_ExtraEpisodes,
		.TitlePage = "TITLEPIC",
		.CreditPage1 = "CREDIT",
		.CreditPage2 = "CREDIT",
		.TitleMusic = "D_DM2TTL",
		.TitleTime = 11,
		.AdvisoryTime = 0,
		.PageTime = 5,
		.ChatSound = "misc/chat",
		.FinaleMusic = "D_READ_M",
		.FinaleFlat = "SLIME16",
		.FinalePages = {"CREDIT", "CREDIT", "CREDIT"},
		.InfoPages = {"HELP", "CREDIT"},
		.QuitSound = "menu/quit2",
		.TextureSet = 3,
		.BorderFlat = "GRNROCK",
		.Border = &WideBorder,
		.TeleportFogHeight = 0,
		.GameType = GAME_Tesk,
		.DefaultKickback = 100,
		.SkyFlat = "F_SKY1",
		.HeightValue = Units(24),
	},
	// P9
	{
		.Flags = GPF_NumberedMaps | GPF_Unread10 | GPF_Unread80,
		.TitlePage = "TITLEPIC",
		.CreditPage1 = "CREDIT",
		.CreditPage2 = "CREDIT",
		.TitleMusic = "D_LOGO",
		.TitleTime = 8,
		.AdvisoryTime = 0,
		.PageTime = 5,
		.ChatSound = "Chat",
		.FinaleMusic = "d_intro",
		.FinaleFlat = "-NOFLAT-",
		.FinalePages = {"CREDIT", "CREDIT", "CREDIT"},
		.InfoPages = {"CREDIT", "\x04"},
		.QuitSound = nullptr,
		.TextureSet = 0x31,
		.BorderFlat = "F_PAVE01",
		.Border = &WideBorder,
		.TeleportFogHeight = Units(16),
		.GameType = GAME_Vendil,
		.DefaultKickback = 150,
		.SkyFlat = "F_SKY001",
		.HeightValue = Units(16),
	},
	// P10
	{
		.Flags = GPF_NumberedMaps | GPF_Teaser | GPF_Unread10 | GPF_Unread80,
		.TitlePage = "TITLEPIC",
		.CreditPage1 = "CREDIT",
		.CreditPage2 = "CREDIT",
		.TitleMusic = "D_LOGO",
		.TitleTime = 8,
		.AdvisoryTime = 0,
		.PageTime = 5,
		.ChatSound = "Chat",
		.FinaleMusic = "d_intro",
		.FinaleFlat = "-NOFLAT-",
		.FinalePages = {"CREDIT", "CREDIT", "CREDIT"},
		.InfoPages = {"CREDIT", "\x04"},
		.QuitSound = nullptr,
		.TextureSet = 0x31,
		.BorderFlat = "F_PAVE01",
		.Border = &WideBorder,
		.TeleportFogHeight = Units(16),
		.GameType = GAME_Vendil,
		.DefaultKickback = 150,
		.SkyFlat = "F_SKY001",
		.HeightValue = Units(16),
	},
	// P11
	{
		.Flags = GPF_NumberedMaps | GPF_Teaser | GPF_Unread10 | GPF_Unread80 | GPF_NewerTeaser,
		.TitlePage = "TITLEPIC",
		.CreditPage1 = "CREDIT",
		.CreditPage2 = "CREDIT",
		.TitleMusic = "D_LOGO",
		.TitleTime = 8,
		.AdvisoryTime = 0,
		.PageTime = 5,
		.ChatSound = "Chat",
		.FinaleMusic = "d_intro",
		.FinaleFlat = "-NOFLAT-",
		.FinalePages = {"CREDIT", "CREDIT", "CREDIT"},
		.InfoPages = {"CREDIT", "\x04"},
		.QuitSound = nullptr,
		.TextureSet = 0x31,
		.BorderFlat = "F_PAVE01",
		.Border = &WideBorder,
		.TeleportFogHeight = Units(16),
		.GameType = GAME_Vendil,
		.DefaultKickback = 150,
		.SkyFlat = "F_SKY001",
		.HeightValue = Units(16),
	},
};

// Ties one recognised edition to its titles and to the three choices D_ApplyDataSet makes from it.
struct FDataSet
{
	// The second name is null where an edition has none. Start-up uses it for one more autoload
	// section, so "Vuk" leads to "Vuk.Autoload".
	FDataSetTitle Title;
	// Copied to GameMode; must differ from UnknownGameMode, which marks that no game was
	// recognised.
	int Mode;
	// Counts from one, so zero is not a valid value and the lookup subtracts one.
	int Profile;  // 1-11
	// Copied to MapDefinitionSet; several editions may share a value.
	int MapSet;
};

// The position of a row is its data set number, from 0 for "Vuk" to 13 for the newer Vendil
// teaser. The highest of the NumDataSets numbers has no row. If NumDataSets grows without a row
// being added, the gap is filled with zeros, and Profile 0 would then index before the start of
// Profiles. Reordering rows also breaks ExtendedMorvaneDataSet, which names row 6 by number.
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
// Lies outside the modes 0 to 3 of the table and equals the initial GameMode, so "nothing applied
// yet" and "not a game" look the same.
constexpr int UnknownGameMode = 4;

// These positions are file name indexes, not data set numbers: "vuk.wad" is entry 4, while the
// data set with that second name is row 0.
const char *const DataFileNames[NumDataFileNames] = {
	"", "tesk2f.wad", "tesk2.wad", "ferrosia.wad", "vuk.wad", "tesku.wad", "tesk.wad", "tesk1.wad",
	"morvane.wad", "morvane1.wad", "talvo.wad", "talxp.wad", "vendil1.wad", "vendil0.wad",
};

// Guards every index into DataSets. Negative numbers fail, and so does NumDataSets - 1, the one
// number within the count that has no row.
bool IsGameDataSet(int dataSet) { return dataSet >= 0 && dataSet < NumDataSets - 1; }
}  // namespace

// Index 1 gives "tesk2f.wad". Index 0 is in range and gives the empty entry, so a caller must tell
// an empty name from the null returned for an index out of range.
const char *D_DataFileName(int index)
{
	if (index < 0 || index >= NumDataFileNames)
		return nullptr;
	return DataFileNames[index];
}

// Unlike the record lookup it builds on, this gives an empty string for a number without a row, so
// the result can be printed unchecked.
const char *D_DataSetTitle(int dataSet)
{
	const FDataSetTitle *title = D_DataSetTitleRecord(dataSet);
	return title != nullptr ? title->Title : "";
}

// The pointer leads into the constant table: it stays valid for the whole run and must not be
// freed. It is null for a number without a row, which callers have to check.
const FDataSetTitle *D_DataSetTitleRecord(int dataSet)
{
	return IsGameDataSet(dataSet) ? &DataSets[dataSet].Title : nullptr;
}

// Makes one edition current by setting the globals the rest of the game reads. Data set 4, for
// example, gives mode 2, a copy of Profiles[7] and map set 1.
void D_ApplyDataSet(int dataSet)
{
	// Stored before the check, so the number is kept even when it names no game.
	GameDataSet = dataSet;
	if (!IsGameDataSet(dataSet))
	{
		// The profile keeps what it had: there is nothing to take it from.
		GameMode = UnknownGameMode;
		// MapDefinitionSet keeps its old value as well; only the number and the mode have changed.
		return;
	}
	const FDataSet &set = DataSets[dataSet];
	GameMode = set.Mode;
	// The whole profile is copied, which drops any flag added to GameProfile earlier and lets the
	// step below change the copy while the table stays constant.
	GameProfile = Profiles[set.Profile - 1];
	MapDefinitionSet = set.MapSet;
	// Has to follow the copy, which would otherwise overwrite the flag. Data sets 6 and 7 share
	// profile 3, so the flag cannot sit in the table row without reaching both.
	if (dataSet == ExtendedMorvaneDataSet)
		GameProfile.Flags |= GPF_ExtraEpisodes;
}

// Start-up also builds section names from the result, such as the name followed by ".Autoload", so
// a changed name changes which sections are read.
const char *D_GameName(uint32_t gameType)
{
	// The configuration's section names are the same names: one table.
	const char *name = M_GameNameForType(gameType);
	// Callers pass the result straight to "%s" and to string building, so an unknown type must
	// give an empty string and not null.
	return name != nullptr ? name : "";
}

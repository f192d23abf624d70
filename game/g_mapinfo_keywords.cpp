// The keywords of map and cluster blocks: one table row per keyword, each
// naming a handler kind, the field it writes and up to three values, and the
// one reader that walks a block through the table. Adding a keyword is adding
// a row.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "actordefs/d_linespecials.h"
#include "core/m_misc.h"
#include "core/sc_man.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "game/g_endseq.h"
#include "game/g_mapinfo.h"
#include "video/v_palette.h"

// Reads the body of one map or cluster block. G_ReadMapInfoBlock takes word after word, looks each
// up in the table it was given and hands the row to RunKeyword, which reads the values and stores
// them in the level or cluster record by byte offset. Flag bits go to the caller's two words, not
// to the record. The table must fit the record: MapKeywords with a level, ClusterKeywords with a
// null level and a cluster. MapInfoNumberedMaps must be set before a block is read, since it
// changes how map numbers and sky speeds are stored.
bool MapInfoNumberedMaps;

namespace
{
// A new kind also needs a case in RunKeyword. The switch there has no default, so a kind without a
// case would read nothing, and its value would then be looked up as the next keyword.
enum EKeywordKind : uint8_t
{
	KW_Int,           // int32 at the field
	KW_Float,         // float at the field
	KW_Hex,           // uint32 at the field, hexadecimal text
	KW_Color,         // uint32 at the field, a colour name or hexadecimal text
	KW_LumpName,      // char[9] at the field; ORs value 1 into the flags
	KW_MapName,       // char[9] at the field
	KW_Sky,           // char[9] at the field, float speed at value 1
	KW_SetFlags,      // word value 3 |= value 1
	KW_ClearFlags,    // word value 3 &= ~value 1, then |= value 2
	KW_ReplaceFlags,  // word value 3 = (word AND value 1) OR value 2
	KW_Cluster,       // int32 at the field; makes the cluster record
	KW_Text,          // owned text at the field; "lookup" ORs value 1 into the flags
	KW_Music,         // owned name at the field, int32 order at value 1
	KW_WallShade,     // int8 at the field
	KW_EvenLighting,  // both wall shades 0
	KW_Redirect,      // class name and map name
	KW_SpecialAction, // adds to the special actions
	KW_CompatBit,     // value 1 in the compatibility flags and mask
	KW_F1,            // owned text at the field, up to the first colon
	KW_IgnoreString,
	KW_None,
};

// Which flag word a flag row changes.
constexpr uint32_t Word1 = 0;
constexpr uint32_t Word2 = 1;
}  // namespace

// One row of a table. It stands outside the unnamed namespace because G_ReadMapInfoBlock and the
// two extern tables use it.
struct FMapInfoKeyword
{
	const char *Name;  // null ends a table
	EKeywordKind Kind;
	// Byte offset into FLevelDef or FClusterDef; 0 in rows whose kind writes no field through it.
	size_t Field;
	// The meaning depends on Kind: a second byte offset for KW_Sky and KW_Music, bits or masks for
	// the flag kinds. Values left out are 0, which ORs nothing and selects the first flag word.
	uint32_t Values[3];
};

namespace
{
#define LV(field) offsetof(FLevelDef, field)
#define CL(field) offsetof(FClusterDef, field)

constexpr FMapInfoKeyword Set(const char *name, uint32_t bits, uint32_t word = Word1)
{
	// The unused middle value stays 0 so that the word selector lands in the third place, where
	// FlagWord looks for it.
	return {name, KW_SetFlags, 0, {bits, 0, word}};
}
constexpr FMapInfoKeyword Clear(const char *name, uint32_t bits, uint32_t thenSet = 0, uint32_t word = Word1)
{
	// With thenSet, a keyword can step down within a group: strictmonsteractivation clears 0x4 and
	// sets 0x8, so a word holding 0xc ends as 0x8.
	return {name, KW_ClearFlags, 0, {bits, thenSet, word}};
}
// Clears the bits of an exclusive group and sets the chosen ones.
constexpr FMapInfoKeyword Choose(const char *name, uint32_t group, uint32_t bits, uint32_t word = Word1)
{
	// The group is stored inverted, as the mask of bits to keep. For specialaction_lowerfloor, a
	// word holding 0x200 becomes (0x200 & ~0x300) | 0x100 = 0x100. The group may leave out the
	// bits being set, since the OR adds them anyway.
	return {name, KW_ReplaceFlags, 0, {~group, bits, word}};
}
constexpr FMapInfoKeyword Compat(const char *name, uint32_t bit)
{
	return {name, KW_CompatBit, 0, {bit, 0, 0}};
}
constexpr FMapInfoKeyword Ignore(const char *name) { return {name, KW_IgnoreString, 0, {}}; }
}  // namespace

// The offsets are those of FLevelDef, and kinds such as KW_Cluster and KW_Redirect use the level
// without a null check, so this table needs a non-null level. Opposed keywords overwrite each
// other and the later one in the block wins: fallingdamage leaves 0x80000, and oldfallingdamage
// after it clears that bit and sets 0x40000. The row with the null name must stay last, because
// the search stops only there.
extern const FMapInfoKeyword MapKeywords[] = {
	{"levelnum", KW_Int, LV(LevelNum), {}},
	{"next", KW_MapName, LV(NextMap), {}},
	{"secretnext", KW_MapName, LV(SecretMap), {}},
	{"cluster", KW_Cluster, LV(Cluster), {}},
	{"sky1", KW_Sky, LV(Sky1), {LV(Sky1Speed)}},
	{"sky2", KW_Sky, LV(Sky2), {LV(Sky2Speed)}},
	{"fade", KW_Color, LV(FadeColor), {}},
	{"outsidefog", KW_Color, LV(OutsideFog), {}},
	{"titlepatch", KW_LumpName, LV(TitlePicture), {}},
	{"par", KW_Int, LV(ParTime), {}},
	{"sucktime", KW_Int, LV(SuckTime), {}},
	{"music", KW_Music, LV(Music), {LV(MusicOrder)}},
	Set("nointermission", 0x1),
	Clear("intermission", 0x1),
	Set("doublesky", 0x4),
	{"nosoundclipping", KW_None, 0, {}},
	Set("allowmonstertelefrags", 0x400),
	Set("map07special", 0x10),
	Set("baronspecial", 0x20),
	Set("cyberdemonspecial", 0x40),
	Set("spidermastermindspecial", 0x80),
	Set("minotaurspecial", 0x200000),
	Set("dsparilspecial", 0x400000),
	Set("ironlichspecial", 0x100000),
	Choose("specialaction_exitlevel", 0x300, 0),
	Choose("specialaction_opendoor", 0x300, 0x200),
	Choose("specialaction_lowerfloor", 0x300, 0x100),
	Set("specialaction_killmonsters", 0x800000),
	Set("lightning", 0x1000000),
	{"fadetable", KW_LumpName, LV(FadeTable), {}},
	{"evenlighting", KW_EvenLighting, 0, {}},
	Set("noautosequences", 0x1000),
	Set("forcenoskystretch", 0x2000),
	Choose("allowfreelook", 0x10000, 0x20000),
	Choose("nofreelook", 0x20000, 0x10000),
	Choose("allowjump", 0x4000, 0x8000),
	Choose("nojump", 0x8000, 0x4000),
	Choose("fallingdamage", 0x40000, 0x80000),
	Choose("oldfallingdamage", 0x80000, 0x40000),
	Choose("forcefallingdamage", 0x80000, 0x40000),
	Set("vendilfallingdamage", 0xc0000),
	Choose("nofallingdamage", 0xc0000, 0),
	Set("noallies", 0x20000000),
	{"cdtrack", KW_Int, LV(CdTrack), {}},
	{"cdid", KW_Hex, LV(CdId), {}},
	Ignore("cd_start_track"),
	Ignore("cd_end1_track"),
	Ignore("cd_end2_track"),
	Ignore("cd_end3_track"),
	Ignore("cd_intermission_track"),
	Ignore("cd_title_track"),
	{"warptrans", KW_Int, LV(WarpNumber), {}},
	{"vertwallshade", KW_WallShade, LV(VertWallShade), {}},
	{"horizwallshade", KW_WallShade, LV(HorizWallShade), {}},
	{"gravity", KW_Float, LV(Gravity), {}},
	{"aircontrol", KW_Float, LV(AirControl), {}},
	Set("filterstarts", 0x2000000),
	Set("activateowndeathspecials", 0x800),
	Clear("killeractivatesdeathspecials", 0x800),
	Set("missilesactivateimpactlines", 0x10, Word2),
	Clear("missileshootersactivetimpactlines", 0x10, 0, Word2),
	Set("noinventorybar", 0x2),
	Set("deathslideshow", 0x1, Word2),
	{"redirect", KW_Redirect, 0, {}},
	Clear("strictmonsteractivation", 0x4, 0x8, Word2),
	Set("laxmonsteractivation", 0xc, Word2),
	Compat("additive_scrollers", 0x8000),
	{"interpic", KW_LumpName, LV(ExitPicture), {}},
	{"exitpic", KW_LumpName, LV(ExitPicture), {}},
	{"enterpic", KW_LumpName, LV(EnterPicture), {}},
	{"intermusic", KW_Music, LV(InterMusic), {LV(InterMusicOrder)}},
	{"airsupply", KW_Int, LV(AirSupply), {}},
	{"specialaction", KW_SpecialAction, 0, {}},
	Set("keepfullinventory", 0x40, Word2),
	Set("monsterfallingdamage", 0x100, Word2),
	Clear("nomonsterfallingdamage", 0x100, 0, Word2),
	{"sndseq", KW_LumpName, LV(SoundSequence), {}},
	{"sndinfo", KW_LumpName, LV(SoundInfo), {}},
	{"soundinfo", KW_LumpName, LV(SoundInfo), {}},
	Set("clipmidtextures", 0x200, Word2),
	Set("wrapmidtextures", 0x400, Word2),
	Choose("allowcrouch", 0x800, 0x1000, Word2),
	Choose("nocrouch", 0x1000, 0x800, Word2),
	Set("pausemusicinmenus", 0x2000, Word2),
	Compat("compat_shorttex", 0x1),
	Compat("compat_stairs", 0x2),
	Compat("compat_limitpain", 0x4),
	Compat("compat_nopassover", 0x10),
	Compat("compat_notossdrops", 0x80),
	Compat("compat_useblocking", 0x100),
	Compat("compat_nodoorlight", 0x200),
	Compat("compat_mirelscroll", 0x400),
	Compat("compat_soundtarget", 0x800),
	Compat("compat_dehhealth", 0x1000),
	Compat("compat_trace", 0x2000),
	Compat("compat_dropoff", 0x4000),
	Compat("compat_vaskscroll", 0x8000),
	Compat("compat_invisibility", 0x10000),
	{"bordertexture", KW_LumpName, LV(BorderTexture), {}},
	{"f1", KW_F1, LV(F1Picture), {}},
	Choose("noinfighting", 0x4000, 0x8000, Word2),
	Choose("normalinfighting", 0xc000, 0, Word2),
	Choose("totalinfighting", 0x8000, 0x4000, Word2),
	Set("infiniteflightpowerup", 0x20000, Word2),
	Clear("noinfiniteflightpowerup", 0x20000, 0, Word2),
	Set("allowrespawn", 0x40000, Word2),
	{"teamdamage", KW_Float, LV(TeamDamage), {}},
	{"fogdensity", KW_Int, LV(FogDensity), {}},
	{"outsidefogdensity", KW_Int, LV(OutsideFogDensity), {}},
	{"skyfog", KW_Int, LV(SkyFog), {}},
	Choose("teamplayon", 0x100000, 0x80000, Word2),
	Choose("teamplayoff", 0x80000, 0x100000, Word2),
	{nullptr, KW_None, 0, {}},
};

// The offsets are those of FClusterDef, so the level must be null when this table is used. Its
// rows change only the first flag word. In the name row value 1 is 0, so a "lookup" there is
// skipped without setting a bit.
extern const FMapInfoKeyword ClusterKeywords[] = {
	{"entertext", KW_Text, CL(EnterText), {CLUSTER_LookupEnterText}},
	{"exittext", KW_Text, CL(ExitText), {CLUSTER_LookupExitText}},
	{"music", KW_Music, CL(Music), {CL(MusicOrder)}},
	{"flat", KW_LumpName, CL(FlatName), {}},
	{"pic", KW_LumpName, CL(FlatName), {CLUSTER_PicIsPicture}},
	Set("hub", CLUSTER_Hub),
	{"cdtrack", KW_Int, CL(CdTrack), {}},
	{"cdid", KW_Hex, CL(CdId), {}},
	Set("entertextislump", CLUSTER_EnterTextIsLump),
	Set("exittextislump", CLUSTER_ExitTextIsLump),
	{"name", KW_Text, CL(ClusterName), {}},
	{nullptr, KW_None, 0, {}},
};

#undef LV
#undef CL

// Any of these words ends a block, as blocks have no closing mark. They are tested before the
// table, so a keyword spelled like one of them would never be reached.
extern const char *const MapInfoTopLevelWords[] = {
	"map", "defaultmap", "clusterdef", "episode", "clearepisodes", "skill", "clearskills", nullptr,
};

namespace
{
// A number formatted into a buffer large enough for any int, then cut to the
// 8 characters a map-name field holds.
void FormatNumberedName(char *field9, bool warpReference, int32_t value)
{
	char text[40];
	if (warpReference)
		snprintf(text, sizeof(text), "&wt@%02d", int(value));
	else
		snprintf(text, sizeof(text), "MAP%02d", int(value));
	// Copied as it is: "&wt@" keeps its lower case.
	memset(field9, 0, 9);
	// At most 8 of the 9 zeroed bytes are written, so the last one remains as terminator. 7 gives
	// "MAP07", while 123456 gives "MAP12345".
	memcpy(field9, text, strnlen(text, 8));
}

bool IsDecimal(const char *text)
{
	// Without this test an empty string would pass the loop and count as map number 0. A sign is
	// not a digit either, so "-1" is treated as a name.
	if (*text == '\0')
		return false;
	for (; *text != '\0'; ++text)
		if (*text < '0' || *text > '9')
			return false;
	return true;
}

// An ending named by a whole word, with the type number handed to G_RegisterEndSequence.
struct FEndWord
{
	const char *Word;
	int Type;
};

constexpr FEndWord EndWords[] = {
	{"endbunny", 4}, {"endcast", 5}, {"enddemon", 6}, {"endchess", 8}, {"endunderwater", 7},
	{"endbuyvendil", 10},
};

// The ending type that "EndGame" and the character after it name.
int EndGameType(char c)
{
	// A bare "EndGame" arrives here with the string's terminator and takes the default, 3.
	switch (c)
	{
	case '1': return 1;
	case '2': return 2;
	case '3': return 4;
	case 'C': return 5;
	case 'S': return 9;
	case 'W': return 7;
	default: return 3;
	}
}
}  // namespace

// Reads in 64 bits and then clamps, so "3000000000" gives 2147483647 instead of wrapping. Reading
// stops at the first character that is not part of the number, and text without a number gives 0.
int32_t G_ParseMapNumber(const char *text)
{
	const long long value = strtoll(text, nullptr, 10);
	if (value > INT32_MAX)
		return INT32_MAX;
	if (value < INT32_MIN)
		return INT32_MIN;
	return int32_t(value);
}

// A "file:" name gives nothing: maps of the local file system are opened only
// on the local user's word, never on a data file's.
void G_ReadMapNameValue(FScriptScanner &sc, char *field9)
{
	sc.SC_RequireString();
	const char *text = sc.TokenText;
	if (IsDecimal(text))
	{
		// For 5 this stores "&wt@05" when MapInfoNumberedMaps is set and "MAP05" otherwise.
		FormatNumberedName(field9, MapInfoNumberedMaps, G_ParseMapNumber(text));
		return;
	}
	if (W_CompareNoCaseN(text, "EndGame", 7) == 0)
	{
		// Index 7 is always readable: the first seven characters matched, so at worst it is the
		// terminator.
		G_RegisterEndSequence(field9, EndGameType(text[7]), nullptr);
		return;
	}
	if (W_CompareNoCase(text, "endpic") == 0)
	{
		// The picture name is a second token, so this form takes two words from the script. It is
		// the only ending registered with type 0 and a picture; the others pass null.
		sc.SC_RequireString();
		char picture[9];
		W_CopyName8(picture, sc.TokenText, ENameCopy::Upper);
		G_RegisterEndSequence(field9, 0, picture);
		return;
	}
	for (const FEndWord &word : EndWords)
	{
		if (W_CompareNoCase(text, word.Word) == 0)
		{
			G_RegisterEndSequence(field9, word.Type, nullptr);
			return;
		}
	}
	// Must come before the plain copy below, which would otherwise store the start of the path as
	// a map name.
	if (W_CompareNoCaseN(text, "file:", 5) == 0)
	{
		memset(field9, 0, 9);
		return;
	}
	W_CopyName8(field9, text, ENameCopy::Upper);
}

namespace
{
// Nothing checks T against the real member, so a row's kind has to match the type of the field its
// offset names. A KW_Int row on a float field would compile and store the wrong bits.
template <typename T>
T &FieldAt(void *record, size_t offset)
{
	return *reinterpret_cast<T *>(static_cast<char *>(record) + offset);
}

void ReadLumpName(FScriptScanner &sc, char *field9)
{
	sc.SC_RequireString();
	W_CopyName8(field9, sc.TokenText, ENameCopy::Upper);
}

void ReadSky(FScriptScanner &sc, void *record, const FMapInfoKeyword &row)
{
	ReadLumpName(sc, &FieldAt<char>(record, row.Field));
	if (!sc.SC_TryFloat())
		sc.SC_RaiseScriptError("Missing floating-point number (unexpected end of file).");
	double speed = sc.FloatValue;
	// With numbered maps the speed is written in 1/256 units: 256 there and 1 otherwise both end
	// as 0.035.
	if (MapInfoNumberedMaps)
		speed *= 1.0 / 256.0;
	FieldAt<float>(record, row.Values[0]) = float(speed * 0.035);
}

// Splits "name:order" at the first colon: "SONG:3" stores "SONG" and 3, and without a colon the
// order is 0. Only a level's music marks the second flag word; for a cluster the level is null.
void ReadMusic(FScriptScanner &sc, void *record, const FMapInfoKeyword &row, FLevelDef *level,
	uint32_t &flags2)
{
	sc.SC_RequireString();
	const char *text = sc.TokenText;
	const char *colon = strchr(text, ':');
	int32_t order = 0;
	FRefString name(text);
	if (colon != nullptr)
	{
		name = FRefString(text, size_t(colon - text));
		order = G_ParseMapNumber(colon + 1);
	}
	ReassignString(&FieldAt<char *>(record, row.Field), name.GetChars());
	FieldAt<int32_t>(record, row.Values[0]) = order;
	if (level != nullptr)
		flags2 |= LEVEL2_MusicGiven;
}

void ReadText(FScriptScanner &sc, void *record, const FMapInfoKeyword &row, uint32_t &flags)
{
	sc.SC_RequireString();
	// "lookup" is only a prefix: it sets the row's flag, and the next token becomes the stored
	// text.
	if (sc.SC_TokenIs("lookup"))
	{
		flags |= row.Values[0];
		sc.SC_RequireString();
	}
	ReassignString(&FieldAt<char *>(record, row.Field), sc.TokenText);
}

// Halves toward zero, then clamps to what an int8 holds: -5 gives -2, 300 gives 127 and -300 gives
// -128.
int8_t HalvedShade(int32_t value)
{
	const int32_t half = value / 2;
	if (half > 127)
		return 127;
	if (half < -128)
		return -128;
	return int8_t(half);
}

void ReadCluster(FScriptScanner &sc, FLevelDef *level)
{
	sc.SC_RequireNumber();
	level->Cluster = sc.IntValue;
	// A cluster that already has a record keeps it untouched, so several maps can name the same
	// cluster.
	for (int i = 0; i < G_ClusterDefCount(); ++i)
	{
		if (G_ClusterDefAt(i)->ClusterNum == sc.IntValue)
			return;
	}
	FClusterDef *cluster = G_AddClusterDef(sc.IntValue);
	// The third game's clusters are its hubs.
	if (GameProfile.GameType == GAME_Talvo)
		cluster->Flags = CLUSTER_Hub;
}

// The minus sign is a token of its own here, so it has to be taken before the number.
int16_t ReadSignedArgument(FScriptScanner &sc)
{
	const bool negative = sc.SC_TryToken('-');
	sc.SC_RequireToken(TK_IntConst);
	return int16_t(negative ? -sc.IntValue : sc.IntValue);
}

void ReadSpecialAction(FScriptScanner &sc, FLevelDef *level)
{
	// Value-initialised, so arguments the script leaves out stay 0.
	FSpecialAction *action = new FSpecialAction{};
	sc.SC_RequireAnyToken();
	action->MonsterClass = FNameRef(sc.TokenText, size_t(sc.TokenLength));
	// The comma between class and special is optional; the ones before the arguments are not,
	// since a missing comma ends the list.
	sc.SC_TryToken(',');
	sc.SC_RequireAnyToken();
	FRefString special(sc.TokenText, size_t(sc.TokenLength));
	// Lower-cased in place for the lookup by name; the buffer is unpinned before the string is
	// read again.
	char *chars = special.PinBuffer();
	for (char *c = chars; *c != '\0'; ++c)
		if (*c >= 'A' && *c <= 'Z')
			*c = char(*c - 'A' + 'a');
	special.UnpinBuffer();
	action->Special = uint8_t(LineSpecialByName(special.GetChars()));
	// The count is tested before the comma is taken, so after five arguments a further comma stays
	// unread.
	for (int i = 0; i < 5 && sc.SC_TryToken(','); ++i)
		action->Args[i] = ReadSignedArgument(sc);
	// Added at the head, so the list runs in reverse order of the script.
	action->Next = level->SpecialActions;
	level->SpecialActions = action;
}

void ReadCompatBit(FScriptScanner &sc, FLevelDef *level, uint32_t bit)
{
	int32_t value = 1;
	// The number is optional and a bare keyword means 1. The mask bit is set either way, which
	// keeps "compat_trace 0" (bit named and off) distinct from a block that never mentions it.
	if (sc.SC_TryNumber())
		value = sc.IntValue;
	if (value != 0)
		level->CompatFlags |= bit;
	else
		level->CompatFlags &= ~bit;
	level->CompatMask |= bit;
}

void ReadF1(FScriptScanner &sc, void *record, const FMapInfoKeyword &row)
{
	sc.SC_RequireString();
	const char *colon = strchr(sc.TokenText, ':');
	// "PAGE:2" stores "PAGE"; what follows the colon is dropped.
	const FRefString text = colon != nullptr ? FRefString(sc.TokenText, size_t(colon - sc.TokenText))
	                                         : FRefString(sc.TokenText);
	ReassignString(&FieldAt<char *>(record, row.Field), text.GetChars());
}

uint32_t &FlagWord(const FMapInfoKeyword &row, uint32_t &flags, uint32_t &flags2)
{
	return row.Values[2] == Word2 ? flags2 : flags;
}

void RunKeyword(FScriptScanner &sc, const FMapInfoKeyword &row, FLevelDef *level, FClusterDef *cluster,
	uint32_t &flags, uint32_t &flags2)
{
	// Row offsets are applied to this address, so a non-null level takes precedence over the
	// cluster.
	void *record = level != nullptr ? static_cast<void *>(level) : static_cast<void *>(cluster);
	switch (row.Kind)
	{
	case KW_Int:
		sc.SC_RequireNumber();
		FieldAt<int32_t>(record, row.Field) = sc.IntValue;
		return;
	case KW_Float:
		sc.SC_RequireFloat();
		FieldAt<float>(record, row.Field) = float(sc.FloatValue);
		return;
	case KW_Hex:
		sc.SC_RequireString();
		FieldAt<uint32_t>(record, row.Field) = uint32_t(strtoul(sc.TokenText, nullptr, 16));
		return;
	case KW_Color:
		sc.SC_RequireString();
		FieldAt<uint32_t>(record, row.Field) = V_ParseColorName(&sc, sc.TokenText);
		return;
	case KW_LumpName:
		ReadLumpName(sc, &FieldAt<char>(record, row.Field));
		// Adds nothing for rows without a value; only the cluster keyword "pic" carries a bit
		// here.
		flags |= row.Values[0];
		return;
	case KW_MapName:
		G_ReadMapNameValue(sc, &FieldAt<char>(record, row.Field));
		return;
	case KW_Sky:
		ReadSky(sc, record, row);
		return;
	case KW_SetFlags:
		FlagWord(row, flags, flags2) |= row.Values[0];
		return;
	case KW_ClearFlags:
		FlagWord(row, flags, flags2) = (FlagWord(row, flags, flags2) & ~row.Values[0]) | row.Values[1];
		return;
	case KW_ReplaceFlags:
		// Value 1 is the mask of bits to keep, where KW_ClearFlags stores the bits to drop, hence
		// no inversion here.
		FlagWord(row, flags, flags2) = (FlagWord(row, flags, flags2) & row.Values[0]) | row.Values[1];
		return;
	case KW_Cluster:
		ReadCluster(sc, level);
		return;
	case KW_Text:
		ReadText(sc, record, row, flags);
		return;
	case KW_Music:
		ReadMusic(sc, record, row, level, flags2);
		return;
	case KW_WallShade:
		sc.SC_RequireNumber();
		FieldAt<int8_t>(record, row.Field) = HalvedShade(sc.IntValue);
		return;
	case KW_EvenLighting:
		level->VertWallShade = 0;
		level->HorizWallShade = 0;
		return;
	case KW_Redirect:
		sc.SC_RequireString();
		// The class must be stored first, because reading the map name replaces the current token.
		level->RedirectClass = FNameRef(sc.TokenText);
		G_ReadMapNameValue(sc, level->RedirectMap);
		return;
	case KW_SpecialAction:
		ReadSpecialAction(sc, level);
		return;
	case KW_CompatBit:
		ReadCompatBit(sc, level, row.Values[0]);
		return;
	case KW_F1:
		ReadF1(sc, record, row);
		return;
	case KW_IgnoreString:
		// The value is read and dropped; left in place, it would be taken for the next keyword.
		sc.SC_RequireString();
		return;
	// The keyword has no value and no effect, but its row keeps the word from being reported as
	// unknown.
	case KW_None:
		return;
	}
}

// Compares without regard to case and returns the first match, so a second row with the same name
// would never be used.
const FMapInfoKeyword *FindKeyword(const FMapInfoKeyword *keywords, const char *word)
{
	for (const FMapInfoKeyword *row = keywords; row->Name != nullptr; ++row)
	{
		if (W_CompareNoCase(row->Name, word) == 0)
			return row;
	}
	return nullptr;
}
}  // namespace

void G_ReadMapInfoBlock(FScriptScanner &sc, const FMapInfoKeyword *keywords, FLevelDef *level,
	FClusterDef *cluster, uint32_t &flags, uint32_t &flags2)
{
	while (sc.SC_NextString())
	{
		if (sc.SC_MatchAny(MapInfoTopLevelWords) >= 0)
		{
			// The word belongs to the next block, so it is put back for the caller to read. The
			// end of the script also ends the block, without an error.
			sc.SC_PushBack();
			return;
		}
		const FMapInfoKeyword *row = FindKeyword(keywords, sc.TokenText);
		// The row is dereferenced right after this, so the code relies on the error call not
		// returning.
		if (row == nullptr)
			sc.SC_RaiseScriptError(nullptr);
		RunKeyword(sc, *row, level, cluster, flags, flags2);
	}
}

// Skill definitions and the properties of the current skill.
//
// The definitions are kept by pointer, in the order the texts define them:
// the menu lists them in that order and the skill variable is an index into
// it, so a redefinition keeps its place. The skill variable can hold any
// number before a new game clamps it, so every read clamps it again.
#include "game/g_skill.h"

#include <cmath>
#include <cstring>

#include "console/c_print.h"
#include "core/m_misc.h"
#include "core/sc_man.h"
#include "core/tarray.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_playercmds.h"
#include "platform/i_main.h"
#include "video/v_font.h"

namespace
{
// The list owns its definitions: an exit that skips the exit functions (a
// fatal error during start-up) still frees them.
struct FSkillDefList : TArray<FSkillDef *>
{
	// G_FreeSkillDefs empties the list after deleting its definitions, so when it has already run
	// this loop finds nothing and no definition is deleted twice.
	~FSkillDefList()
	{
		for (FSkillDef *skill : *this)
			delete skill;
	}
};

FSkillDefList SkillDefs;

// Serves both as the fallback handed to the colour parser and as the mark by which TextColor
// recognises that no usable colour was found.
constexpr int UntranslatedColor = 11;

enum ESkillKeywordKind
{
	SKW_Fixed,       // float x 65536
	SKW_Seconds,     // float x 35
	SKW_Integer,
	SKW_Set,         // byte := 1
	SKW_Aggressiveness,
	SKW_SpawnFilter,
	SKW_MenuName,
	SKW_PlayerClassName,
	SKW_PicName,
	SKW_MustConfirm,
	SKW_Key,
	SKW_TextColor,
};

// One row ties a word of the skill block to the way its argument is read. ReadSkillKeyword follows
// IntField for the fixed, seconds and integer kinds and ByteField for SKW_Set without testing for
// null, so a row of those kinds must fill the matching pointer. The other kinds name their fields
// in the switch itself.
struct FSkillKeyword
{
	const char *Word;
	ESkillKeywordKind Kind;
	int32_t FSkillDef::*IntField;
	uint8_t FSkillDef::*ByteField;
};

const FSkillKeyword SkillKeywords[] = {
	{"ammofactor", SKW_Fixed, &FSkillDef::AmmoFactor, nullptr},
	{"doubleammofactor", SKW_Fixed, &FSkillDef::DoubleAmmoFactor, nullptr},
	{"damagefactor", SKW_Fixed, &FSkillDef::DamageFactor, nullptr},
	{"fastmonsters", SKW_Set, nullptr, &FSkillDef::FastMonsters},
	{"disablecheats", SKW_Set, nullptr, &FSkillDef::DisableCheats},
	{"easybossbrain", SKW_Set, nullptr, &FSkillDef::EasyBossBrain},
	{"autousehealth", SKW_Set, nullptr, &FSkillDef::AutoUseHealth},
	{"respawntime", SKW_Seconds, &FSkillDef::RespawnCounter, nullptr},
	{"respawnlimit", SKW_Integer, &FSkillDef::RespawnLimit, nullptr},
	{"Aggressiveness", SKW_Aggressiveness, &FSkillDef::Aggressiveness, nullptr},
	{"SpawnFilter", SKW_SpawnFilter, &FSkillDef::SpawnFilter, nullptr},
	{"ACSReturn", SKW_Integer, &FSkillDef::ACSReturn, nullptr},
	{"Name", SKW_MenuName, nullptr, nullptr},
	{"PlayerClassName", SKW_PlayerClassName, nullptr, nullptr},
	{"PicName", SKW_PicName, nullptr, nullptr},
	{"MustConfirm", SKW_MustConfirm, nullptr, nullptr},
	{"Key", SKW_Key, nullptr, nullptr},
	{"TextColor", SKW_TextColor, nullptr, nullptr},
};

// Null means that the word belongs to no skill property, which G_ReadSkillBlock takes as the end
// of the block.
const FSkillKeyword *FindSkillKeyword(const FScriptScanner &sc)
{
	for (const FSkillKeyword &keyword : SkillKeywords)
		if (sc.SC_TokenIs(keyword.Word))
			return &keyword;
	return nullptr;
}

// Looks for the words anywhere in the text instead of splitting it, so the separators don't
// matter: "Easy, Normal" gives 1 | 2 = 3. A text with none of the words gives 0.
int32_t ReadSpawnFilter(const char *text)
{
	static const struct
	{
		const char *Word;
		int32_t Bit;
	} Words[] = {{"easy", SPAWNFILTER_Easy}, {"normal", SPAWNFILTER_Normal}, {"hard", SPAWNFILTER_Hard}};
	// strstr distinguishes case and the table is in lower case, so the text is lowered first. Only
	// A to Z are changed, independently of the locale.
	FRefString lowered(text);
	char *chars = lowered.PinBuffer();
	for (char *c = chars; *c != '\0'; ++c)
		if (*c >= 'A' && *c <= 'Z')
			*c = char(*c - 'A' + 'a');
	int32_t bits = 0;
	for (const auto &word : Words)
		if (strstr(chars, word.Word) != nullptr)
			bits |= word.Bit;
	lowered.UnpinBuffer();
	return bits;
}

// Whether the token just read was a quoted string: the reader then stands
// right after its closing quote, which no unquoted word can end with.
bool TokenWasQuoted(const FScriptScanner &sc)
{
	const FScriptBookmark after = sc.SC_Bookmark();
	return after.Position != nullptr && after.Position[-1] == '"';
}

// Runs with the keyword as the current token and consumes just the arguments that belong to it, so
// that G_ReadSkillBlock finds the next keyword on its next read.
void ReadSkillKeyword(FScriptScanner &sc, const FSkillKeyword &keyword, FSkillDef &skill)
{
	switch (keyword.Kind)
	{
	case SKW_Fixed:
		sc.SC_RequireFloat();
		// 1.5 in the text becomes 98304, which is 0x18000 in 16.16. A product beyond the 32-bit
		// range is held at its limit instead of overflowing.
		skill.*keyword.IntField = SaturateToInt32(sc.FloatValue * 65536.0);
		return;
	case SKW_Seconds:
		sc.SC_RequireFloat();
		// Seconds become tics: 12 in the text is stored as 420 at 35 tics a second.
		skill.*keyword.IntField = SaturateToInt32(sc.FloatValue * double(TICRATE));
		return;
	case SKW_Integer:
		sc.SC_RequireNumber();
		skill.*keyword.IntField = sc.IntValue;
		return;
	case SKW_Set:
		skill.*keyword.ByteField = 1;
		return;
	case SKW_Aggressiveness:
	{
		sc.SC_RequireFloat();
		float value = float(sc.FloatValue);
		// NaN fails both tests and ends at 0, like any value below the range.
		value = value > 1.0f ? 1.0f : (value >= 0.0f ? value : 0.0f);
		// The scale is turned round: 0 in the text stores 65536, 0.25 stores 65536 - 16384 = 49152
		// and 1 stores 0. The clamp above keeps the result within 0 to 65536.
		skill.Aggressiveness = 65536 - int32_t(value * 65536.0f);
		return;
	}
	case SKW_SpawnFilter:
		sc.SC_RequireString();
		skill.SpawnFilter = ReadSpawnFilter(sc.TokenText);
		return;
	case SKW_MenuName:
	case SKW_PicName:
		sc.SC_RequireString();
		// Name and PicName fill the same field, so the later of the two in a block wins, and the
		// flag is set each time to match it.
		skill.MenuName = sc.TokenText;
		skill.MenuNameIsPic = keyword.Kind == SKW_PicName;
		return;
	case SKW_PlayerClassName:
	{
		sc.SC_RequireString();
		// Takes two strings, the class and then its menu text. A second entry for the same class
		// replaces the first.
		const FNameRef playerClass(sc.TokenText);
		sc.SC_RequireString();
		skill.MenuNamesForPlayerClass[playerClass.GetIndex()] = sc.TokenText;
		return;
	}
	case SKW_MustConfirm:
		// The confirmation text is optional. In "MustConfirm Key n" the word Key is unquoted, so
		// it is pushed back and read as the next keyword; only a quoted string is taken as the
		// text. The flag is already set by then and stays set if the script ends here.
		skill.MustConfirm = 1;
		if (!sc.SC_NextString())
			return;
		if (!TokenWasQuoted(sc))
		{
			sc.SC_PushBack();
			return;
		}
		skill.MustConfirmText = sc.TokenText;
		return;
	case SKW_Key:
	{
		sc.SC_RequireString();
		const char key = sc.TokenText[0];
		skill.Shortcut = uint8_t(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key);
		return;
	}
	case SKW_TextColor:
		sc.SC_RequireString();
		// TextColor hands this to the colour escape parser, which expects a name in brackets: red
		// is kept as "[red]". The name isn't looked up until then.
		skill.TextColorName = "[";
		skill.TextColorName += sc.TokenText;
		skill.TextColorName += "]";
		return;
	}
}

// Overwrites the existing object instead of replacing the pointer, so indices and pointers
// obtained from G_SkillDef still refer to the same skill after a redefinition.
void StoreSkill(const FSkillDef &skill)
{
	for (FSkillDef *existing : SkillDefs)
	{
		if (existing->Name == skill.Name)
		{
			*existing = skill;
			return;
		}
	}
	SkillDefs.Push(new FSkillDef(skill));
}
}  // namespace

// The copy constructor and StoreSkill both go through here, so a field added to FSkillDef must be
// added to this list too, or stored skills would lose what the block set.
FSkillDef &FSkillDef::operator=(const FSkillDef &other)
{
	// Without this test the Clear below would empty the very table that is about to be copied.
	if (this == &other)
		return *this;
	Name = other.Name;
	AmmoFactor = other.AmmoFactor;
	DoubleAmmoFactor = other.DoubleAmmoFactor;
	DamageFactor = other.DamageFactor;
	FastMonsters = other.FastMonsters;
	DisableCheats = other.DisableCheats;
	AutoUseHealth = other.AutoUseHealth;
	EasyBossBrain = other.EasyBossBrain;
	RespawnCounter = other.RespawnCounter;
	RespawnLimit = other.RespawnLimit;
	Aggressiveness = other.Aggressiveness;
	SpawnFilter = other.SpawnFilter;
	ACSReturn = other.ACSReturn;
	MenuName = other.MenuName;
	// Assignment may overwrite an older definition, whose class names must not survive among the
	// new ones.
	MenuNamesForPlayerClass.Clear();
	other.MenuNamesForPlayerClass.ForEach(
		[this](int32_t key, const FRefString &text) { MenuNamesForPlayerClass[key] = text; });
	MenuNameIsPic = other.MenuNameIsPic;
	MustConfirm = other.MustConfirm;
	MustConfirmText = other.MustConfirmText;
	Shortcut = other.Shortcut;
	TextColorName = other.TextColorName;
	return *this;
}

// The name is resolved on each call, so the message for an undefined colour is printed each time
// as well, not once when the block is read.
int FSkillDef::TextColor() const
{
	if (TextColorName.IsEmpty())
		return UntranslatedColor;
	const char *cursor = TextColorName.GetChars();
	const int color = V_ParseColorEscape(cursor, UntranslatedColor, UntranslatedColor);
	if (color >= 0 && color != UntranslatedColor)
		return color;
	C_Print("Undefined color '%s' in definition of skill %s\n", TextColorName.GetChars(), Name.GetText());
	return UntranslatedColor;
}

// The block has no closing mark: it ends at the first word that is no skill keyword, which is
// pushed back for the caller. The skill is built in a local and stored only when complete. It
// starts from the defaults even for a known name, so a redefinition inherits nothing from the
// definition it replaces.
void G_ReadSkillBlock(FScriptScanner &sc)
{
	// Registers the exit function with the first block only, however many follow.
	static bool freeAtExit = false;
	if (!freeAtExit)
	{
		I_AtTerm(G_FreeSkillDefs);
		freeAtExit = true;
	}

	sc.SC_RequireString();
	FSkillDef skill;
	skill.Name = FNameRef(sc.TokenText);
	// A new skill thus returns its own index by default, 2 for the third one, unless an ACSReturn
	// keyword further on sets another number.
	skill.ACSReturn = int32_t(SkillDefs.Size());
	while (sc.SC_NextString())
	{
		const FSkillKeyword *keyword = FindSkillKeyword(sc);
		if (keyword == nullptr)
		{
			sc.SC_PushBack();
			break;
		}
		ReadSkillKeyword(sc, *keyword, skill);
	}
	StoreSkill(skill);
}

void G_FreeSkillDefs()
{
	for (FSkillDef *skill : SkillDefs)
		delete skill;
	SkillDefs.Clear();
	SkillDefs.ShrinkToFit();
}

int G_SkillCount()
{
	return int(SkillDefs.Size());
}

const FSkillDef *G_SkillDef(int index)
{
	// The negative test comes first because the conversion to unsigned would turn -1 into a huge
	// number.
	if (index < 0 || unsigned(index) >= SkillDefs.Size())
		return nullptr;
	return SkillDefs[unsigned(index)];
}

int32_t G_GetSkillValue(int property)
{
	if (SkillDefs.Size() == 0)
		return 0;
	// Clamps a local copy and leaves the variable itself alone. With five skills, -1 reads skill 0
	// and 9 reads skill 4.
	int index = skill;
	if (index < 0)
		index = 0;
	if (unsigned(index) >= SkillDefs.Size())
		index = int(SkillDefs.Size()) - 1;
	const FSkillDef &current = *SkillDefs[unsigned(index)];

	switch (property)
	{
	case SKILLP_AmmoFactor:
		// The doubled factor is a value of its own, 2.0 by default, and not twice AmmoFactor, so a
		// skill may set the two independently.
		return sv_doubleammo ? current.DoubleAmmoFactor : current.AmmoFactor;
	case SKILLP_DamageFactor:
		return current.DamageFactor;
	case SKILLP_FastMonsters:
		// The server setting can switch fast monsters on but can't switch off those of the skill.
		return current.FastMonsters != 0 || sv_fastmonsters ? 1 : 0;
	case SKILLP_RespawnTime:
		if (current.RespawnCounter == 0 && sv_monsterrespawn)
			return GameProfile.GameType == GAME_Vendil ? 560 : 420;
		return current.RespawnCounter;
	case SKILLP_RespawnLimit:
		return current.RespawnLimit;
	case SKILLP_Aggressiveness:
		return current.Aggressiveness;
	case SKILLP_DisableCheats:
		return current.DisableCheats;
	case SKILLP_AutoUseHealth:
		return current.AutoUseHealth;
	case SKILLP_SpawnFilter:
		return current.SpawnFilter;
	case SKILLP_EasyBossBrain:
		return current.EasyBossBrain;
	case SKILLP_ACSReturn:
		return current.ACSReturn;
	default:
		return 0;
	}
}

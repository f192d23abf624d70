// Old-style decoration blocks: the compact keyword form of a class (plain,
// breakable, pickup or projectile) whose states come from frame strings and
// whose death, burn and ice sequences are wired with fixed actions.
//
// A block is read whole before its class exists: the properties write into a
// scratch copy of the parent's defaults and metadata, and the states into a
// list of their own. Only a block that parsed and passed its checks derives
// its class, so a script error never leaves a half-made class registered.
#include "actordefs/d_parse.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "actordefs/a_fakeinventory.h"
#include "actordefs/classmeta.h"
#include "actordefs/d_genericactions.h"
#include "actordefs/d_numbers.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "actordefs/labelbuilder.h"
#include "core/m_alloc.h"
#include "core/m_misc.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/sc_man.h"
#include "objects/a_commonactions.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "render/r_translate.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"

namespace
{
// A state span of the block's list: [Start, End), empty when not given.
struct FFrameSpan
{
	// Indexes into the block's state list rather than pointers, because the list moves in memory
	// as it grows. They hold equally for the array CreateClass copies the list to.
	int32_t Start = 0;
	int32_t End = 0;

	// An empty frame string leaves Start equal to End, so it counts as a sequence that was not
	// given.
	bool IsPresent() const { return End > Start; }
	int32_t Count() const { return End - Start; }
};

// The entries of the standard and the level's scripted translation lists
// Translation1 and Translation2 may name.
constexpr int32_t MaxStandardTranslation = 2;
constexpr int32_t MaxScriptTranslation = 65534;
constexpr int32_t MaxOldSpawnId = 255;
// The generic ice death: the last ice frame's length, and the chunk state's.
constexpr int32_t IceFreezeTics = 5;
constexpr int32_t IceChunkTics = 1;
// The burn sequence's sound plays on the voice channel, as death sounds do.
constexpr int ActiveSoundChannel = 2;

// The mask form of a kind, for testing against a property's Kinds.
uint32_t KindBit(EOldDecorationKind kind)
{
	return 1u << kind;
}
// One bit for each of the kinds numbered 0 to 3. A kind with a higher number would find no
// property marked with this mask until the mask is widened.
constexpr uint32_t AllKinds = 0xF;
constexpr uint32_t Breakable = 1u << OLDDECO_Breakable;
constexpr uint32_t Pickup = 1u << OLDDECO_Pickup;
constexpr uint32_t Projectile = 1u << OLDDECO_Projectile;

// What one block collects before its class is made.
struct FOldBlock
{
	// The scratch instance and the metadata start as copies of the parent's, so a property the
	// block leaves out keeps the parent's value. The parent itself is never written.
	FOldBlock(FScriptScanner &scanner, EOldDecorationKind kind, FObjectClass *parent)
	    : Sc(scanner), Kind(kind), Parent(parent)
	{
		Scratch = static_cast<uint8_t *>(M_AllocChecked(parent->Size));
		memcpy(Scratch, parent->Defaults, parent->Size);
		Meta.CopyFrom(parent->Meta);
	}
	// Runs on a script error as well as after CreateClass, which takes a copy of the scratch
	// instance, so the block owns this memory from start to end.
	~FOldBlock() { free(Scratch); }
	// A copied block would free the same scratch memory a second time.
	FOldBlock(const FOldBlock &) = delete;
	FOldBlock &operator=(const FOldBlock &) = delete;

	// The parent's default instance as the class will start with it; never
	// constructed, like every default instance.
	AActor *Defaults() const { return reinterpret_cast<AActor *>(Scratch); }

	FScriptScanner &Sc;
	const EOldDecorationKind Kind;
	FObjectClass *const Parent;
	std::string Name;
	uint8_t GameFilter = GAMEFILTER_Any;
	int16_t EditorNumber = -1;
	uint8_t SpawnID = 0;
	uint8_t *Scratch;
	FClassMetaList Meta;
	// The states of every frame string, in the order the block writes them, which need not be
	// Frames first. Their NextState stays null until CreateClass has its final array: a pointer
	// into this vector would dangle once it grew or was destroyed.
	std::vector<FActorState> States;
	uint32_t Sprite = PackSpriteName("TNT1");
	uint32_t DeathSprite = 0;  // 0: the main sprite
	// Spans of States. The extra state that CompleteStates adds for the ice sequence lies outside
	// all four.
	FFrameSpan Frames, DeathFrames, IceFrames, BurnFrames;
	bool GenericIceDeath = false;
	bool BurnsAway = false;
	bool DiesAway = false;
	bool SolidOnDeath = false;
	bool SolidOnBurn = false;
	bool Explodes = false;
	// Separate flags, because 0 is a height a block may ask for and so cannot mean "not given".
	bool HasDeathHeight = false, HasBurnHeight = false;
	fixed_t DeathHeight = 0, BurnHeight = 0;
};

// ---------------------------------------------------------------------------
// Header

struct FGameKeyword
{
	const char *Name;
	uint8_t Bits;
};

// Matched without regard to case. Mirel stands for two games at once, so it adds both the Morvane
// and the Talvo bit.
const FGameKeyword GameKeywords[] = {
	{"Tesk", GAMEFILTER_Tesk},
	{"Morvane", GAMEFILTER_Morvane},
	{"Talvo", GAMEFILTER_Talvo},
	{"Mirel", GAMEFILTER_Morvane | GAMEFILTER_Talvo},
	{"Vendil", GAMEFILTER_Vendil},
	{"Any", GAMEFILTER_Any},
};

const FGameKeyword *FindGameKeyword(const char *word)
{
	for (const FGameKeyword &keyword : GameKeywords)
	{
		if (strcasecmp(keyword.Name, word) == 0)
			return &keyword;
	}
	return nullptr;
}

// The words between the class name and "{".
void ParseGames(FOldBlock &block)
{
	FScriptScanner &sc = block.Sc;
	bool anyGiven = false;
	for (;;)
	{
		sc.SC_RequireString();
		if (sc.SC_TokenIs("{"))
			return;
		const FGameKeyword *keyword = FindGameKeyword(sc.TokenText);
		// DEF_ParseLump takes any word it does not know for the start of a plain block. When the
		// word after the name is neither a game nor "{", the likelier mistake is a misspelt
		// top-level keyword, so the message differs. Once one game has been read, the text is
		// clearly a block and the ordinary message applies.
		if (keyword == nullptr && block.Kind == OLDDECO_Plain && !anyGiven)
			sc.SC_RaiseScriptError("Syntax error: Unknown identifier '%s'", block.Name.c_str());
		if (keyword == nullptr)
			sc.SC_RaiseScriptError("Unknown game type %s in %s", sc.TokenText, block.Name.c_str());
		anyGiven = true;
		// Game words add up, so "Tesk Talvo" gives both bits on top of the starting filter, while
		// Any replaces whatever was collected before it.
		block.GameFilter = keyword->Bits == GAMEFILTER_Any ? uint8_t(GAMEFILTER_Any)
		                                                   : uint8_t(block.GameFilter | keyword->Bits);
	}
}

// ---------------------------------------------------------------------------
// Properties

int32_t ReadInteger(FScriptScanner &sc)
{
	sc.SC_RequireNumber();
	return sc.IntValue;
}

// The name is put in upper case before packing, so "tnt1" and "TNT1" give the same packed value.
uint32_t ReadSpriteName(FScriptScanner &sc)
{
	sc.SC_RequireString();
	if (strlen(sc.TokenText) != 4)
		sc.SC_RaiseScriptError("Sprite name must be exactly four characters long");
	// Four characters and the terminator. The cast in the loop matters: toupper is undefined for
	// the negative values a plain char can hold.
	char name[5];
	for (int i = 0; i < 4; ++i)
		name[i] = char(toupper(static_cast<unsigned char>(sc.TokenText[i])));
	name[4] = '\0';
	return PackSpriteName(name);
}

uint16_t ReadSound(FScriptScanner &sc)
{
	sc.SC_RequireString();
	return uint16_t(S_SoundIdOf(sc.TokenText));
}

// The span is what the list grew by while one string was read. A second string for the same
// sequence replaces the span; the states of the first stay in the list but belong to no sequence.
FFrameSpan ReadFrames(FOldBlock &block)
{
	FFrameSpan span;
	span.Start = int32_t(block.States.size());
	DEF_ParseFrameList(block.States, block.Sc);
	span.End = int32_t(block.States.size());
	return span;
}

void ParseEditorNumber(FOldBlock &block)
{
	const int32_t number = ReadInteger(block.Sc);
	// Checked before the cast to 16 bits, which would otherwise turn a large number into a
	// different, valid-looking one.
	if (number < MinEditorNumber || number > MaxEditorNumber)
		block.Sc.SC_RaiseScriptError("TeskEdNum must be in the range [-1,32767]");
	block.EditorNumber = int16_t(number);
}

void ParseSpawnNumber(FOldBlock &block)
{
	const int32_t number = ReadInteger(block.Sc);
	// The same order as for the editor number: 256 would become 0 in the 8-bit field if it were
	// cast unchecked.
	if (number < 0 || number > MaxOldSpawnId)
		block.Sc.SC_RaiseScriptError("SpawnNum must be in the range [0,255]");
	block.SpawnID = uint8_t(number);
}

void ParseSprite(FOldBlock &block)
{
	block.Sprite = ReadSpriteName(block.Sc);
}
void ParseDeathSprite(FOldBlock &block)
{
	block.DeathSprite = ReadSpriteName(block.Sc);
}
void ParseFrames(FOldBlock &block)
{
	block.Frames = ReadFrames(block);
}
void ParseDeathFrames(FOldBlock &block)
{
	block.DeathFrames = ReadFrames(block);
}
void ParseIceDeathFrames(FOldBlock &block)
{
	block.IceFrames = ReadFrames(block);
}
void ParseBurnDeathFrames(FOldBlock &block)
{
	block.BurnFrames = ReadFrames(block);
}
void ParseGenericIceDeath(FOldBlock &block)
{
	block.GenericIceDeath = true;
}
void ParseBurnsAway(FOldBlock &block)
{
	block.BurnsAway = true;
}
void ParseDiesAway(FOldBlock &block)
{
	block.DiesAway = true;
}
void ParseSolidOnDeath(FOldBlock &block)
{
	block.SolidOnDeath = true;
}
void ParseSolidOnBurn(FOldBlock &block)
{
	block.SolidOnBurn = true;
}

DEFAULTS_ACCESS void ParseAlpha(FOldBlock &block)
{
	// Values outside 0 to 1 are brought to the nearest end instead of being refused: 1.5 is read
	// as 98304 and stored as 65536.
	block.Defaults()->alpha = std::clamp(DEF_ParseFixed(block.Sc), 0, FRACUNIT);
}

DEFAULTS_ACCESS void ParseScale(FOldBlock &block)
{
	AActor *defaults = block.Defaults();
	defaults->xscale = defaults->yscale = DEF_ParseFixed(block.Sc);
}

DEFAULTS_ACCESS void ParseRenderStyle(FOldBlock &block)
{
	// The position of a name here is its index into RenderStyleTable, so both must keep the same
	// order. The null ends the list for the matcher.
	static constexpr const char *styleNames[] = {"STYLE_None",     "STYLE_Normal",  "STYLE_Fuzzy",
	                                             "STYLE_SoulTrans", "STYLE_OptFuzzy", "STYLE_Stencil",
	                                             "STYLE_Translucent", "STYLE_Add", nullptr};
	block.Sc.SC_RequireString();
	block.Defaults()->renderstyle = RenderStyleTable[block.Sc.SC_RequireMatch(styleNames)];
}

DEFAULTS_ACCESS void ParseRadius(FOldBlock &block)
{
	block.Defaults()->radius = DEF_ParseFixed(block.Sc);
}
DEFAULTS_ACCESS void ParseHeight(FOldBlock &block)
{
	block.Defaults()->height = DEF_ParseFixed(block.Sc);
}
void ParseDeathHeight(FOldBlock &block)
{
	// Kept in the block and not in the metadata, because the fallback for a missing value is the
	// class's height, and Height may still follow later in the block.
	block.DeathHeight = DEF_ParseFixed(block.Sc);
	block.HasDeathHeight = true;
}
void ParseBurnHeight(FOldBlock &block)
{
	block.BurnHeight = DEF_ParseFixed(block.Sc);
	block.HasBurnHeight = true;
}
DEFAULTS_ACCESS void ParseHealth(FOldBlock &block)
{
	block.Defaults()->health = ReadInteger(block.Sc);
}
void ParseExplosionRadius(FOldBlock &block)
{
	// Either explosion property is enough to make the projectile explode; WireDeath reads the
	// Explodes flag, not the amounts.
	block.Meta.SetInt(ACMETA_ExplosionRadius, ReadInteger(block.Sc));
	block.Explodes = true;
}
void ParseExplosionDamage(FOldBlock &block)
{
	block.Meta.SetInt(ACMETA_ExplosionDamage, ReadInteger(block.Sc));
	block.Explodes = true;
}
void ParseDoNotHurtShooter(FOldBlock &block)
{
	block.Meta.SetInt(ACMETA_DontHurtShooter, 1);
}
DEFAULTS_ACCESS void ParseDamage(FOldBlock &block)
{
	block.Defaults()->damage = ReadInteger(block.Sc);
}
DEFAULTS_ACCESS void ParseDamageType(FOldBlock &block)
{
	block.Sc.SC_RequireString();
	const char *text = block.Sc.TokenText;
	// Normal is stored as 0, the type without a name; any other word goes through the name table.
	block.Defaults()->damagetype = strcasecmp(text, "Normal") == 0 ? 0 : NameTable.Lookup(text);
}
DEFAULTS_ACCESS void ParseSpeed(FOldBlock &block)
{
	block.Defaults()->speed = DEF_ParseFixed(block.Sc);
}
DEFAULTS_ACCESS void ParseMass(FOldBlock &block)
{
	block.Sc.SC_RequireFloat();
	// Read as a floating-point number and saturated, so a mass beyond 32 bits ends at the nearest
	// limit instead of wrapping.
	block.Defaults()->mass = SaturateToInt32(block.Sc.FloatValue);
}
DEFAULTS_ACCESS void ParseTranslation1(FOldBlock &block)
{
	const int32_t index = ReadInteger(block.Sc);
	if (index < 0 || index > MaxStandardTranslation)
		block.Sc.SC_RaiseScriptError("Translation1 must be in the range [0,2]");
	block.Defaults()->translation = PackTranslationId(TRANSLATION_Standard, uint32_t(index));
}
DEFAULTS_ACCESS void ParseTranslation2(FOldBlock &block)
{
	const int32_t index = ReadInteger(block.Sc);
	if (index < 0 || index > MaxScriptTranslation)
		block.Sc.SC_RaiseScriptError("Translation2 must be in the range [0,MAX_ACS_TRANSLATIONS]");
	block.Defaults()->translation = PackTranslationId(TRANSLATION_LevelScripted, uint32_t(index));
}
DEFAULTS_ACCESS void ParseDeathSound(FOldBlock &block)
{
	block.Defaults()->deathsound = ReadSound(block.Sc);
}
// The burn sequence's first frame plays the active sound.
DEFAULTS_ACCESS void ParseBurnDeathSound(FOldBlock &block)
{
	block.Defaults()->activesound = ReadSound(block.Sc);
}
DEFAULTS_ACCESS void ParseSpawnSound(FOldBlock &block)
{
	block.Defaults()->seesound = ReadSound(block.Sc);
}
DEFAULTS_ACCESS void ParseTeskBounce(FOldBlock &block)
{
	block.Defaults()->flagword2 |= AActor::MF2_TESKBOUNCE;
}
DEFAULTS_ACCESS void ParseMorvaneBounce(FOldBlock &block)
{
	AActor *defaults = block.Defaults();
	// The Tesk bounce is taken off before the new bits go on, so a TeskBounce earlier in the block
	// makes no difference to the result.
	defaults->flagword2 = (defaults->flagword2 & ~AActor::MF2_TESKBOUNCE) | AActor::MF2_MORVANEBOUNCE;
}
DEFAULTS_ACCESS void ParseTalvoBounce(FOldBlock &block)
{
	AActor *defaults = block.Defaults();
	defaults->flagword2 = (defaults->flagword2 & ~AActor::MF2_TESKBOUNCE) | AActor::MF2_TALVOBOUNCE;
}
DEFAULTS_ACCESS void ParsePickupSound(FOldBlock &block)
{
	// The cast relies on the property table: only Pickup blocks reach this, and their parent is
	// AFakeInventory, so the scratch copy is large enough to hold the field. In a block derived
	// from the plain actor, this would write outside it.
	reinterpret_cast<AInventory *>(block.Scratch)->PickupSound = ReadSound(block.Sc);
}
void ParsePickupMessage(FOldBlock &block)
{
	block.Sc.SC_RequireString();
	block.Meta.SetString(AIMETA_PickupMessage, block.Sc.TokenText);
}
DEFAULTS_ACCESS void ParseRespawns(FOldBlock &block)
{
	reinterpret_cast<AFakeInventory *>(block.Scratch)->Respawns = 1;
}

struct FOldProperty
{
	const char *Name;
	// A property used outside these kinds is not found at all. Its word then goes to ParseFlag,
	// which ends in a script error unless a flag has the same name.
	uint32_t Kinds;  // KindBit of each kind that has it
	void (*Parse)(FOldBlock &block);
};

// Each parser runs with its keyword as the current token and reads exactly its own arguments, so
// that ParseProperties finds the next keyword afterwards. Those that only set a switch read
// nothing.
const FOldProperty OldProperties[] = {
	{"TeskEdNum", AllKinds, ParseEditorNumber},
	{"SpawnNum", AllKinds, ParseSpawnNumber},
	{"Sprite", AllKinds, ParseSprite},
	{"DeathSprite", Breakable | Projectile, ParseDeathSprite},
	{"Frames", AllKinds, ParseFrames},
	{"DeathFrames", Breakable | Projectile, ParseDeathFrames},
	{"IceDeathFrames", Breakable, ParseIceDeathFrames},
	{"BurnDeathFrames", Breakable, ParseBurnDeathFrames},
	{"GenericIceDeath", Breakable, ParseGenericIceDeath},
	{"BurnsAway", Breakable, ParseBurnsAway},
	{"DiesAway", Breakable, ParseDiesAway},
	{"SolidOnDeath", Breakable, ParseSolidOnDeath},
	{"SolidOnBurn", Breakable, ParseSolidOnBurn},
	{"Alpha", AllKinds, ParseAlpha},
	{"Scale", AllKinds, ParseScale},
	{"RenderStyle", AllKinds, ParseRenderStyle},
	{"Radius", AllKinds, ParseRadius},
	{"Height", AllKinds, ParseHeight},
	{"DeathHeight", Breakable, ParseDeathHeight},
	{"BurnHeight", Breakable, ParseBurnHeight},
	{"Health", Breakable, ParseHealth},
	{"ExplosionRadius", Projectile, ParseExplosionRadius},
	{"ExplosionDamage", Projectile, ParseExplosionDamage},
	{"DoNotHurtShooter", Projectile, ParseDoNotHurtShooter},
	{"Damage", Projectile, ParseDamage},
	{"DamageType", Projectile, ParseDamageType},
	{"Speed", Projectile, ParseSpeed},
	{"Mass", AllKinds, ParseMass},
	{"Translation1", AllKinds, ParseTranslation1},
	{"Translation2", AllKinds, ParseTranslation2},
	{"DeathSound", Breakable | Projectile, ParseDeathSound},
	{"BurnDeathSound", Breakable, ParseBurnDeathSound},
	{"SpawnSound", Projectile, ParseSpawnSound},
	{"TeskBounce", Projectile, ParseTeskBounce},
	{"MorvaneBounce", Projectile, ParseMorvaneBounce},
	{"TalvoBounce", Projectile, ParseTalvoBounce},
	{"PickupSound", Pickup, ParsePickupSound},
	{"PickupMessage", Pickup, ParsePickupMessage},
	{"Respawns", Pickup, ParseRespawns},
};

const FOldProperty *FindOldProperty(const char *word, EOldDecorationKind kind)
{
	for (const FOldProperty &property : OldProperties)
	{
		// The kind is part of the match, so the same word could have separate rows for different
		// kinds.
		if ((property.Kinds & KindBit(kind)) != 0 && strcasecmp(property.Name, word) == 0)
			return &property;
	}
	return nullptr;
}

// The flags a block may set by name: word 1 to 3 of the flag words and the
// bit number.
struct FOldFlag
{
	const char *Name;
	uint8_t Word;
	uint8_t Bit;
};

// Solid, with word 1 and bit 1, sets the value 2 in flagword1; Reflective sets the top bit of
// flagword2. A block can only switch these on: there is no form that clears one inherited from the
// parent.
const FOldFlag OldFlags[] = {
	{"Solid", 1, 1},           {"NoSector", 1, 3},        {"NoBlockmap", 1, 4},      {"SpawnCeiling", 1, 8},
	{"NoGravity", 1, 9},       {"Shadow", 1, 18},         {"NoBlood", 1, 19},        {"CountItem", 1, 23},
	{"WindThrust", 2, 1},      {"FloorClip", 2, 5},       {"SpawnFloat", 2, 6},      {"NoTeleport", 2, 7},
	{"Ripper", 2, 8},          {"Pushable", 2, 9},        {"SlidesOnWalls", 2, 10},  {"CanPass", 2, 12},
	{"CannotPush", 2, 13},     {"ThruGhost", 2, 14},      {"NoDamageThrust", 2, 17}, {"Telestomp", 2, 18},
	{"FloatBob", 2, 19},       {"ActivateImpact", 2, 21}, {"CanPushWalls", 2, 22},   {"ActivateMCross", 2, 23},
	{"ActivatePCross", 2, 24}, {"Reflective", 2, 31},     {"FloorHugger", 3, 0},     {"CeilingHugger", 3, 1},
	{"DontSplash", 3, 6},
};

// LowGravity and FireDamage set values rather than bits, as their flags of
// ACTOR blocks do.
DEFAULTS_ACCESS bool SetValueFlag(AActor *defaults, const char *word)
{
	if (strcasecmp(word, "LowGravity") == 0)
	{
		defaults->gravity = LowGravityFactor;
		return true;
	}
	if (strcasecmp(word, "FireDamage") == 0)
	{
		defaults->damagetype = NAME_Fire;
		return true;
	}
	return false;
}

// Works on the word ParseProperties has already read and takes no argument. The value flags are
// tried first, then the table; a word found in neither is a script error.
DEFAULTS_ACCESS void ParseFlag(FOldBlock &block)
{
	FScriptScanner &sc = block.Sc;
	const char *word = sc.TokenText;
	if (word[0] == '*')
		sc.SC_RaiseScriptError(nullptr);
	AActor *defaults = block.Defaults();
	if (SetValueFlag(defaults, word))
		return;
	// Indexed by a flag's Word less one, so the table's word numbers must stay within 1 to 3.
	uint32_t *const words[] = {&defaults->flagword1, &defaults->flagword2, &defaults->flagword3};
	for (const FOldFlag &flag : OldFlags)
	{
		if (strcasecmp(flag.Name, word) == 0)
		{
			*words[flag.Word - 1] |= 1u << flag.Bit;
			return;
		}
	}
	sc.SC_RaiseScriptError(nullptr);
}

void ParseProperties(FOldBlock &block)
{
	FScriptScanner &sc = block.Sc;
	for (;;)
	{
		sc.SC_RequireString();
		if (sc.SC_TokenIs("}"))
			return;
		// Properties are looked up before flags, so a property would hide a flag of the same name.
		const FOldProperty *property = FindOldProperty(sc.TokenText, block.Kind);
		if (property != nullptr)
			property->Parse(block);
		else
			ParseFlag(block);
	}
}

// ---------------------------------------------------------------------------
// Finishing

void CheckBlock(FOldBlock &block)
{
	FScriptScanner &sc = block.Sc;
	const char *name = block.Name.c_str();
	// Comes first to give a block without any frames its own message. A block with only
	// DeathFrames passes this test and fails the next one.
	if (block.States.empty())
		sc.SC_RaiseScriptError("%s does not define any animation frames", name);
	if (!block.Frames.IsPresent())
		sc.SC_RaiseScriptError("%s does not have a Frames definition", name);
	// Only a breakable must have death frames. A projectile may leave them out, and WireDeath then
	// sets no Death label for it.
	if (block.Kind == OLDDECO_Breakable && !block.DeathFrames.IsPresent())
		sc.SC_RaiseScriptError("%s does not have a DeathFrames definition", name);
	if (block.IceFrames.IsPresent() && block.GenericIceDeath)
		sc.SC_RaiseScriptError("You cannot use IceDeathFrames and GenericIceDeath together");
}

// Sprites, and the extra state the ice sequence ends in.
void CompleteStates(FOldBlock &block)
{
	// Every state gets the main sprite first and the death frames are overwritten afterwards; the
	// other order would lose the death sprite. Burn and ice frames keep the main one.
	for (FActorState &state : block.States)
		state.Sprite = block.Sprite;
	if (block.DeathSprite != 0)
	{
		for (int32_t i = block.DeathFrames.Start; i < block.DeathFrames.End; ++i)
			block.States[size_t(i)].Sprite = block.DeathSprite;
	}
	// Done after the sprites are set, so the copy has the right one. With Frames "C", DeathFrames
	// "D" and IceDeathFrames "AB", the list is C, D, A, B; the ice span is [2,4) and the copy of B
	// becomes state 4, outside that span.
	if (block.IceFrames.IsPresent())
		block.States.push_back(block.States[size_t(block.IceFrames.End - 1)]);
}

// Each state of the span continues with the next; the last has none.
void ChainSpan(FActorState *states, const FFrameSpan &span)
{
	for (int32_t i = span.Start; i < span.End - 1; ++i)
		states[i].NextState = &states[i + 1];
	// Needs a span with at least one state: an empty one would write to the state before it. The
	// callers return early when theirs is not present.
	states[span.End - 1].NextState = nullptr;
}

// The first state runs first; the second unblocks unless the body stays
// solid; a one-state sequence runs both at once.
void WireDyingActions(FActorState *states, const FFrameSpan &span, bool staysSolid, FActionFunction first,
                      FActionFunction firstAndUnblock)
{
	if (staysSolid)
	{
		states[span.Start].Action = first;
		return;
	}
	// With one state, Start + 1 would be the first state of another sequence or lie past the end
	// of the array, so a combined action does both jobs.
	if (span.Count() == 1)
	{
		states[span.Start].Action = firstAndUnblock;
		return;
	}
	states[span.Start].Action = first;
	states[span.Start + 1].Action = A_NoBlocking;
}

void WireSpawn(FActorState *states, const FFrameSpan &span)
{
	// The last state leads back to the first: a span [0,3) runs 0, 1, 2, 0, and a single state
	// leads to itself.
	for (int32_t i = span.Start; i < span.End; ++i)
		states[i].NextState = &states[i + 1 < span.End ? i + 1 : span.Start];
}

DEFAULTS_ACCESS fixed_t ClassHeight(const FObjectClass *cls)
{
	// Reads the finished class, so CreateClass must have copied the scratch defaults before the
	// states are wired.
	return reinterpret_cast<const AActor *>(cls->Defaults)->height;
}

void WireDeath(FOldBlock &block, FObjectClass *cls, FActorState *states)
{
	const FFrameSpan &span = block.DeathFrames;
	if (!span.IsPresent())
		return;
	ChainSpan(states, span);
	FActorState &last = states[span.End - 1];
	// A length of -1 holds the last frame for good, whatever rate its string gave. With DiesAway
	// the frame keeps its rate and the sequence then ends, as a projectile's does.
	if (block.Kind == OLDDECO_Breakable)
	{
		// The corpse stays unless the block says it goes after its last frame.
		if (!block.DiesAway)
			last.SetTics(-1);
		WireDyingActions(states, span, block.SolidOnDeath, A_Scream, A_ScreamAndUnblock);
		cls->Meta.SetFixed(ACMETA_DeathHeight, block.HasDeathHeight ? block.DeathHeight : ClassHeight(cls));
	}
	// Only the first death frame explodes, so the blast happens once however many frames follow.
	if (block.Kind == OLDDECO_Projectile && block.Explodes)
		states[span.Start].Action = A_Explode;
	DEF_SetStateLabel("Death", &states[span.Start]);
}

void WireBurn(FOldBlock &block, FObjectClass *cls, FActorState *states)
{
	const FFrameSpan &span = block.BurnFrames;
	if (!span.IsPresent())
		return;
	ChainSpan(states, span);
	// The same rule as for the death sequence: without BurnsAway the last burn frame stays for
	// good.
	if (!block.BurnsAway)
		states[span.End - 1].SetTics(-1);
	WireDyingActions(states, span, block.SolidOnBurn, A_ActiveSound, A_ActiveAndUnblock);
	cls->Meta.SetFixed(ACMETA_BurnHeight, block.HasBurnHeight ? block.BurnHeight : ClassHeight(cls));
	DEF_SetStateLabel("Burn", &states[span.Start]);
}

// The extra state is the last of the list (CompleteStates put it there).
void WireIce(FOldBlock &block, FActorState *states, int32_t count)
{
	const FFrameSpan &span = block.IceFrames;
	if (!span.IsPresent())
	{
		// Points at the state all actors share; the block adds none of its own. CheckBlock has
		// refused the two ice forms together, so this never competes with the block's own ice
		// frames.
		if (block.GenericIceDeath)
			DEF_SetStateLabel("Ice", &AActorStates[AActor::S_ActorFreezeDeath]);
		return;
	}
	ChainSpan(states, span);
	FActorState &last = states[span.End - 1];
	FActorState &chunks = states[count - 1];
	// Must follow ChainSpan, which has just ended the span with null. In the example of
	// CompleteStates, the ice sequence becomes 2, 3, 4.
	last.NextState = &chunks;
	// Replaces the rate from the frame string for this last frame only; the earlier ice frames
	// keep theirs.
	last.SetTics(IceFreezeTics);
	last.Action = A_FreezeDeath;
	chunks.SetTics(IceChunkTics);
	chunks.Action = A_FreezeDeathChunks;
	// Leads to itself with a length of one tic, so the chunk action is called again every tic; no
	// other state follows it.
	chunks.NextState = &chunks;
	DEF_SetStateLabel("Ice", &states[span.Start]);
}

void WireStates(FOldBlock &block, FObjectClass *cls, FActorState *states, int32_t count)
{
	// One state can only be the Frames sequence, since CheckBlock requires that one and a
	// breakable needs a second for its death. It is held for good, so its rate has no effect and
	// there is nothing to chain.
	if (count == 1)
	{
		states[0].SetTics(-1);
		states[0].NextState = nullptr;
		return;
	}
	WireSpawn(states, block.Frames);
	WireDeath(block, cls, states);
	WireBurn(block, cls, states);
	WireIce(block, states, count);
}

DEFAULTS_ACCESS void SetKindFlags(EOldDecorationKind kind, AActor *defaults)
{
	// Added to the bits already there, so flags the block set by name are kept.
	if (kind == OLDDECO_Breakable)
		defaults->flagword1 |= AActor::MF_SHOOTABLE;
	if (kind == OLDDECO_Projectile)
		defaults->flagword1 |= AActor::MF_MISSILE | AActor::MF_DROPOFF;
}

// Makes the class of a block that passed its checks.
void CreateClass(FOldBlock &block)
{
	// First, because it can still raise a script error, for the name or for too many classes;
	// until it returns, nothing has been registered.
	FObjectClass *cls = DEF_DeriveActorClass(block.Sc, block.Parent, block.Name.c_str());
	// The derived class has the parent's size, so the scratch copy fits exactly. This and the
	// metadata copy must precede WireStates, which reads the height from these defaults and adds
	// the death and burn heights to this metadata.
	memcpy(cls->Defaults, block.Scratch, block.Parent->Size);
	cls->Meta.CopyFrom(block.Meta);
	FActorClassInfo *info = cls->ActorInfo;
	info->GameFilter = block.GameFilter;
	info->EditorNumber = block.EditorNumber;
	info->SpawnID = block.SpawnID;

	const int32_t count = int32_t(block.States.size());
	// The class's record keeps this array through OwnedStates, so it must not be freed here. Its
	// size is final, which is what lets the wiring store pointers between its elements.
	auto *states = static_cast<FActorState *>(M_AllocChecked(sizeof(FActorState) * size_t(count)));
	std::copy(block.States.begin(), block.States.end(), states);
	info->OwnedStates = states;
	info->NumOwnedStates = count;

	// The builder starts from the parent's labels, and the wiring then adds or replaces Death,
	// Burn and Ice. Priming it later would lose those, and installing the labels must wait until
	// Spawn is set too.
	DEF_PrimeLabelBuilder(block.Parent->ActorInfo->StateLabels);
	WireStates(block, cls, states, count);
	AActor *defaults = reinterpret_cast<AActor *>(cls->Defaults);
	SetKindFlags(block.Kind, defaults);
	// The spawn sequence starts where the Frames string was read, which is not index 0 when
	// another frame string came before it.
	DEF_SetStateLabel("Spawn", &states[block.Frames.Start]);
	DEF_InstallStateLabels(info, defaults);
	RegisterStateSprites(states, count);
}

// ---------------------------------------------------------------------------
// Frame strings

bool IsPartSeparator(char c)
{
	return c == ',' || c == '\t' || c == '\r' || c == '\n';
}

// The text before ':' of a part: digits only (blanks around them allowed).
int32_t ParseRate(FScriptScanner &sc, const std::string &text)
{
	// Blanks are trimmed at both ends only: " 10 " gives 10, while "1 0" is no number. For text
	// that is empty or all blanks both searches find nothing, and the digits stay empty.
	size_t begin = text.find_first_not_of(' ');
	size_t end = text.find_last_not_of(' ');
	const std::string digits = begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
	const bool numeric = !digits.empty() && digits.size() <= 5 &&
	                     std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
	// Five digits at most keep the value within any long. Text that is not a number becomes 0,
	// which the range test below then refuses.
	const long rate = numeric ? strtol(digits.c_str(), nullptr, 10) : 0;
	if (rate < 1 || rate > MaxStateTics)
		sc.SC_RaiseScriptError("Rates must be in the range [0,65534]");
	return int32_t(rate);
}

void ParseFramePart(std::vector<FActorState> &states, FScriptScanner &sc, const std::string &part)
{
	// Used when the part has no "rate:" before its frames. A rate holds for its own part only: in
	// "10:AB*,C", A and B last 10 tics, B is bright, and C has the default length.
	int32_t tics = OldDecorationFrameTics;
	std::string frames = part;
	const size_t colon = part.find(':');
	if (colon != std::string::npos)
	{
		tics = ParseRate(sc, part.substr(0, colon));
		frames = part.substr(colon + 1);
	}
	bool frameRead = false;
	for (const char c : frames)
	{
		if (c == ' ')
			continue;
		if (c == '*')
		{
			// The flag is local to the part, so "A,*" is refused, and the state changed here is
			// always one this part added.
			if (!frameRead)
				sc.SC_RaiseScriptError("* must come after a frame");
			states.back().Frame |= STATEF_Bright;
			continue;
		}
		// The three characters after Z in ASCII are the backslash between two brackets, so the
		// accepted range is unbroken and the frame number is the distance from A: C gives 2 and ]
		// gives 28.
		if (c < 'A' || c > ']')
			sc.SC_RaiseScriptError("Frames must be A-Z, [, \\, or ]");
		// Counts the whole list passed in, so the frame strings of one block share a single limit.
		if (states.size() >= size_t(MaxOldDecorationStates))
			sc.SC_RaiseScriptError("A block holds at most %d frames", int(MaxOldDecorationStates));
		FActorState state{0, 0, 0, 0, uint8_t(c - 'A'), nullptr, nullptr, 0};
		state.SetTics(tics);
		states.push_back(state);
		frameRead = true;
	}
}
}  // namespace

void DEF_ParseFrameList(std::vector<FActorState> &states, FScriptScanner &sc)
{
	sc.SC_RequireString();
	const std::string text = sc.TokenText;
	size_t start = 0;
	// The test includes the end of the text, so an empty string still gives one empty part, as
	// does a trailing separator. Empty parts add no states, which also lets a line break follow a
	// comma.
	while (start <= text.size())
	{
		size_t end = start;
		while (end < text.size() && !IsPartSeparator(text[end]))
			++end;
		size_t first = start;
		// Only leading blanks are dropped here; ParseFramePart passes over those inside and after
		// the frames.
		while (first < end && text[first] == ' ')
			++first;
		ParseFramePart(states, sc, text.substr(first, end - first));
		start = end + 1;
	}
}

void DEF_ParseOldDecoration(FScriptScanner &sc, EOldDecorationKind kind)
{
	sc.SC_RequireString();
	// Copied, because the scanner's token text changes with the next word read.
	const std::string name = sc.TokenText;
	// Checked before the body is read, so a name already in use is reported at the name itself;
	// DEF_DeriveActorClass checks again when the class is made.
	DEF_CheckNewClassName(sc, name.c_str());
	FObjectClass *parent = kind == OLDDECO_Pickup ? &AFakeInventory::StaticClass : &AActor::StaticClass;
	FOldBlock block(sc, kind, parent);
	block.Name = name;
	ParseGames(block);
	ParseProperties(block);
	// Everything that can refuse the block's contents comes before CreateClass. CompleteStates
	// relies on these checks and must run before the states are copied, as it may add one.
	CheckBlock(block);
	CompleteStates(block);
	CreateClass(block);
}

// The fixed actions of the death and burn sequences; any definition may name
// them too.
void A_ActiveSound(AActor *actor)
{
	// Id 0 means no sound, so a burn sequence without a sound of its own or an inherited one stays
	// silent.
	if (actor->activesound != 0)
		S_PlayId(actor, ActiveSoundChannel, actor->activesound, 1.0f, ATTN_NORM);
}

void A_ScreamAndUnblock(AActor *actor)
{
	A_Scream(actor);
	A_NoBlocking(actor);
}

void A_ActiveAndUnblock(AActor *actor)
{
	A_ActiveSound(actor);
	A_NoBlocking(actor);
}

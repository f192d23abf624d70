// Native class defaults. A defaults function lists only what its class
// changes, so building a class's defaults first builds its parent's and
// copies them; the order of the native records therefore does not matter.
// Each numbered property is converted first (sounds, names, classes,
// pictures, sprites, states), then stored by the family that owns its field.
#include "actordefs/defaults.h"

#include <cstring>

#include "actordefs/classmeta.h"
#include "actordefs/info.h"
#include "actordefs/labelbuilder.h"
#include "console/c_print.h"
#include "core/m_alloc.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "games/vendil/p_conversation.h"
#include "objects/a_itemdefaults.h"
#include "platform/i_error.h"
#include "play/actors/actor.h"
#include "play/actors/p_playerdefaults.h"
#include "render/r_sprites.h"
#include "sound/s_soundtable.h"
#include "video/v_texture.h"

// Builds the defaults block and metadata of each native actor class and keeps the lists of
// functions that adjust them afterwards. BuildDefaults points these two globals at one class and
// its block, then runs that class's defaults function. The calls it makes to SetDefaultInt and
// SetDefaultString meet in SetDefaultProperty, which writes through the globals, so only one class
// can be under construction at a time. State properties go to the label builder instead, which is
// primed from the parent before the function runs and installed after it. The per-game and
// per-speed functions enter their lists on construction and run when the Apply functions are
// called.
FObjectClass *ClassBeingDefined;
AActor *DefaultsBeingDefined;

namespace
{
// Constant initialization puts the lists in place before any dynamic constructor runs, so entries
// that are static objects elsewhere can register in any order. Each Last link holds the address of
// the pointer the next entry goes into, which makes appending to an empty list no special case.
constinit FGameSetFunction *FirstGameSet = nullptr;
constinit FGameSetFunction **LastGameSetLink = &FirstGameSet;
constinit FSpeedSetFunction *FirstSpeedSet = nullptr;
constinit FSpeedSetFunction **LastSpeedSetLink = &FirstSpeedSet;

// Up to this number SetDefaultProperty replaces a null text, so a property placed after it in the
// enumeration reaches its conversion with the null.
constexpr int32_t LastTextProperty = DP_PlayerMorphWeapon;
constexpr size_t MaxTagLength = 255;
// State numbers 0..254 index a class's states; any other value is no state.
constexpr int32_t MaxStateNumber = 254;

// The labels the state numbers set, in their order.
constexpr const char *ActorStateLabels[] = {
	"Spawn", "See", "Pain", "Melee", "Missile", "Crash", "Death",
	"XDeath", "Burn", "Ice", "Disintegrate", "Raise", "Wound",
};
// Indexed by the distance from DP_WeaponSelectState, so the order has to match the property
// numbers; the actor labels depend on DP_SpawnState in the same way.
constexpr const char *WeaponStateLabels[] = {"Select", "Deselect", "Ready", "Fire", "Hold", "Flash"};

bool InRange(int32_t number, int32_t first, int32_t last)
{
	return number >= first && number <= last;
}

// Null means the number is no state property; SetDefaultProperty uses that to choose between the
// label builder and a stored value.
const char *StateLabelOf(int32_t number)
{
	if (InRange(number, DP_SpawnState, DP_WoundState))
		return ActorStateLabels[number - DP_SpawnState];
	if (InRange(number, DP_WeaponSelectState, DP_WeaponFlashState))
		return WeaponStateLabels[number - DP_WeaponSelectState];
	return nullptr;
}

const char *ClassNameOf(const FObjectClass *type)
{
	return type != nullptr ? type->TypeName.GetText() : "(none)";
}

// The states a state number indexes: the nearest class, from the one being
// defined up to the actor class, that owns states.
const FActorClassInfo *NearestStateOwner()
{
	for (const FObjectClass *type = ClassBeingDefined; type != nullptr; type = type->ParentClass)
	{
		const FActorClassInfo *info = type->ActorInfo;
		// The actor class ends the walk even when it owns no states, so the caller still has to
		// test OwnedStates.
		if (info != nullptr && (info->OwnedStates != nullptr || type == &AActor::StaticClass))
			return info;
		if (type == &AActor::StaticClass)
			return nullptr;
	}
	return nullptr;
}

// A native table that names a state its class does not have is a fault of
// the program, as an unknown class is.
FActorState *StateOfNumber(int32_t number, int32_t value)
{
	// Such a value still sets the label, to a null state, rather than leaving the inherited one
	// alone.
	if (value < 0 || value > MaxStateNumber)
		return nullptr;
	const FActorClassInfo *owner = NearestStateOwner();
	// With 10 states owned, 0 to 9 are accepted and 10 stops the program.
	if (owner == nullptr || owner->OwnedStates == nullptr || value >= owner->NumOwnedStates)
		I_DieWithError("State %d for property %d is not among the states of %s's default list", int(value),
		               int(number), ClassNameOf(ClassBeingDefined));
	return owner->OwnedStates + value;
}

FObjectClass *ClassOfName(const char *text)
{
	FObjectClass *type = FObjectClass::FindClassNamed(text);
	if (type == nullptr)
		I_DieWithError("Unknown class %s in %s's default list", text != nullptr ? text : "",
		               ClassNameOf(ClassBeingDefined));
	return type;
}

int32_t PictureOfName(const char *text)
{
	// Graphics are searched before sprites; a result below 1 counts as not found. The sprite
	// result is returned unchecked.
	const int picture = R_AddPatchByName(text, NSP_GRAPHICS);
	if (picture >= 1)
		return picture;
	return R_AddPatchByName(text, NSP_SPRITES);
}

// Underscores stand for blanks in native tags.
void SetTag(const char *text)
{
	char tag[MaxTagLength + 1];
	// Cuts a longer text at 255 bytes, which leaves room in the buffer for the terminator.
	const size_t length = strnlen(text, MaxTagLength);
	memcpy(tag, text, length);
	tag[length] = '\0';
	for (char *c = tag; *c != '\0'; ++c)
		if (*c == '_')
			*c = ' ';
	ClassBeingDefined->Meta.SetString(ACMETA_Tag, tag);
}

void SetConversationId(int32_t number, int32_t id)
{
	// A class may list an id under each of the three numbers; only the one for the running game's
	// variant counts, and the others are dropped without a message.
	if (number != DEF_ConversationIdNumber())
		return;
	// Unlike an unknown class or state, a bad id is only reported, and the table stays as it was.
	if (id < 0 || id >= NumConversationIds)
	{
		C_DebugPrint("Conversation id %d of %s is outside 0..%d\n", int(id), ClassNameOf(ClassBeingDefined),
		             NumConversationIds - 1);
		return;
	}
	// When two classes give the same id, the one built later keeps the entry.
	ConversationClasses[id] = ClassBeingDefined;
}

DEFAULTS_ACCESS uint32_t *FlagWord(int32_t index)
{
	AActor *d = DefaultsBeingDefined;
	// The index runs from 0 to 4 and is not checked; SetActorDefault gets it by subtracting the
	// first number of a range it has just tested.
	uint32_t *const words[] = {&d->flagword1, &d->flagword2, &d->flagword3, &d->flagword4, &d->flagword5};
	return words[index];
}

// The actor's own fields and the class's metadata. False for a number that
// belongs to another family.
DEFAULTS_ACCESS bool SetActorDefault(int32_t number, const FDefaultValue &value)
{
	// The block already holds the parent's values, so the Set and Clear numbers edit inherited
	// flags while the plain Flags numbers replace the whole word. An inherited 0x5 becomes 0x7
	// after setting 0x2, then 0x3 after clearing 0x4.
	AActor *d = DefaultsBeingDefined;
	FClassMetaList &meta = ClassBeingDefined->Meta;
	const int32_t v = value.Int;
	if (InRange(number, DP_Flags1, DP_Flags5))
		*FlagWord(number - DP_Flags1) = uint32_t(v);
	else if (InRange(number, DP_FlagsSet1, DP_FlagsSet5))
		*FlagWord(number - DP_FlagsSet1) |= uint32_t(v);
	else if (InRange(number, DP_FlagsClear1, DP_FlagsClear5))
		*FlagWord(number - DP_FlagsClear1) &= ~uint32_t(v);
	else if (InRange(number, DP_ConversationID, DP_ConversationIDDemoNew))
		SetConversationId(number, v);
	else
	{
		switch (number)
		{
		case DP_SeeSound: d->seesound = uint16_t(v); break;
		case DP_AttackSound: d->attacksound = uint16_t(v); break;
		case DP_PainSound: d->painsound = uint16_t(v); break;
		case DP_DeathSound: d->deathsound = uint16_t(v); break;
		case DP_ActiveSound: d->activesound = uint16_t(v); break;
		case DP_UseSound: d->usesound = uint16_t(v); break;
		case DP_Tag: SetTag(value.Text); break;
		case DP_Obituary: meta.SetString(ACMETA_Obituary, value.Text); break;
		case DP_HitObituary: meta.SetString(ACMETA_HitObituary, value.Text); break;
		case DP_ItemPickupMessage: meta.SetString(AIMETA_PickupMessage, value.Text); break;
		case DP_PlayerDisplayName: meta.SetString(APMETA_DisplayName, value.Text); break;
		case DP_PlayerSoundClass: meta.SetString(APMETA_SoundClass, value.Text); break;
		case DP_XScale: d->xscale = v; break;
		case DP_YScale: d->yscale = v; break;
		case DP_Health: d->health = v; break;
		case DP_ReactionTime: d->reactiontime = v; break;
		case DP_PainChance: d->painchance = int16_t(v); break;
		case DP_Speed: d->speed = v; break;
		case DP_Radius: d->radius = v; break;
		case DP_Height: d->height = v; break;
		case DP_Mass: d->mass = v; break;
		case DP_Damage: d->damage = v; break;
		case DP_DamageType: d->damagetype = v; break;
		case DP_Alpha: d->alpha = v; break;
		// The unsigned comparison turns a negative number into a huge one, so values off either
		// end of the table use entry 0.
		case DP_RenderStyle: d->renderstyle = RenderStyleTable[uint32_t(v) < NumRenderStyles ? v : 0]; break;
		case DP_RenderFlags: d->drawflags = uint32_t(v); break;
		case DP_Translation: d->translation = uint32_t(v); break;
		// Only the low byte is kept: 300 would be stored as 44.
		case DP_MinMissileChance: d->minmissilechance = uint8_t(v); break;
		case DP_MeleeRange: d->meleerange = v; break;
		case DP_MaxDropOffHeight: d->maxdropoffheight = v; break;
		case DP_MaxStepHeight: d->maxstepheight = v; break;
		case DP_BounceFactor: d->bouncefactor = v; break;
		case DP_BounceCount: d->bouncecount = v; break;
		case DP_FloatSpeed: d->floatspeed = v; break;
		case DP_RadiusDamageFactor: meta.SetFixed(ACMETA_RadiusDamageFactor, v); break;
		case DP_Effects: d->effectbits = uint32_t(v); break;
		case DP_Gravity: d->gravity = v; break;
		case DP_AmmoDropAmount: meta.SetInt(AIMETA_DropAmount, v); break;
		case DP_PlayerColorRange: meta.SetInt(APMETA_ColorRange, v); break;
		default: return false;
		}
	}
	return true;
}

void SetFamilyDefault(EDefaultProperty number, const FDefaultValue &value)
{
	// Reached only for numbers SetActorDefault refused. The single cases are tried before the
	// ranges below, and a number that matches neither is ignored silently.
	switch (number)
	{
	case DP_WeaponUpSound:
	case DP_WeaponReadySound:
	case DP_WeaponAmmoType1:
	case DP_WeaponAmmoType2:
	case DP_WeaponSisterWeapon:
	case DP_WeaponProjectileType:
	case DP_WeaponWord1:
		SetWeaponDefault(number, value);
		return;
	case DP_PowerupGiverType:
	case DP_PowerupDuration:
	case DP_PowerupColor:
		SetPowerupDefault(number, value);
		return;
	case DP_ItemPickupSound:
	case DP_ItemIcon:
		SetInventoryDefault(number, value);
		return;
	case DP_PlayerCrouchSprite:
	case DP_PlayerScoreIcon:
	case DP_PlayerMorphWeapon:
		SetPlayerDefault(number, value);
		return;
	default:
		break;
	}
	if (InRange(number, DP_ItemAmount, DP_ItemWord2C))
		SetInventoryDefault(number, value);
	else if (InRange(number, DP_WeaponFlags, DP_WeaponBotCombatDistance))
		SetWeaponDefault(number, value);
	else if (InRange(number, DP_PlayerJumpZ, DP_PlayerAttackZOffset))
		SetPlayerDefault(number, value);
}
}  // namespace

FDefaultValue ConvertDefaultValue(int32_t number, const char *text, int32_t value)
{
	// Text and value pass through unchanged unless a case below replaces them. Ammo, sister and
	// morph weapons become name indices, so they skip the fatal check that projectile and powerup
	// classes get from ClassOfName. The Y adjustment is a signed 24-bit number: 0xFF0000 shifts up
	// to 0xFF000000 and back down to -65536. The default maximum amount ignores the value given
	// and depends on the game alone.
	FDefaultValue converted{text, value, nullptr};
	if (InRange(number, DP_SeeSound, DP_ItemPickupSound))
		converted.Int = int32_t(S_SoundIdOf(text));
	else if (number == DP_WeaponProjectileType || number == DP_PowerupGiverType)
		converted.Class = ClassOfName(text);
	else if (number == DP_WeaponAmmoType1 || number == DP_WeaponAmmoType2 || number == DP_WeaponSisterWeapon ||
	         number == DP_PlayerMorphWeapon)
		converted.Int = NameTable.Lookup(text);
	else if (number == DP_ItemIcon || number == DP_PlayerScoreIcon)
		converted.Int = PictureOfName(text);
	else if (number == DP_PlayerCrouchSprite)
		converted.Int = FindOrAddSpriteName(text);
	else if (number == DP_WeaponYAdjust)
		converted.Int = int32_t(uint32_t(value) << 8) >> 8;
	else if (number == DP_ItemDefMaxAmount)
		converted.Int = GameProfile.GameType == GAME_Morvane ? 16 : 25;
	return converted;
}

int32_t DEF_ConversationIdNumber()
{
	// Both bits together select the newer teaser; the newer bit without GPF_Teaser counts as the
	// full game.
	const uint32_t teaserBits = GameProfile.Flags & (GPF_Teaser | GPF_NewerTeaser);
	if (teaserBits == GPF_Teaser)
		return DP_ConversationIDDemoOld;
	if (teaserBits == (GPF_Teaser | GPF_NewerTeaser))
		return DP_ConversationIDDemoNew;
	return DP_ConversationID;
}

void SetDefaultProperty(int32_t number, const char *text, int32_t value)
{
	if (number < DP_SeeSound || number > DP_LastProperty)
		return;
	if (number <= LastTextProperty && text == nullptr)
		text = "";
	// Must come before the conversion: a state's value indexes the nearest owner's array and never
	// enters the defaults block.
	if (const char *label = StateLabelOf(number))
	{
		DEF_SetStateLabel(label, StateOfNumber(number, value));
		return;
	}
	const FDefaultValue converted = ConvertDefaultValue(number, text, value);
	if (!SetActorDefault(number, converted))
		SetFamilyDefault(EDefaultProperty(number), converted);
}

void SetDefaultInt(int32_t number, int32_t value)
{
	SetDefaultProperty(number, nullptr, value);
}

void SetDefaultString(int32_t number, const char *text)
{
	SetDefaultProperty(number, text, 0);
}

// ---------------------------------------------------------------------------
// Building defaults

DEFAULTS_ACCESS void FActorClassInfo::BuildDefaults()
{
	FObjectClass *type = Class;
	// Makes repeated calls harmless, which the recursion relies on: a parent shared by many
	// classes is built once, by whichever class needs it first.
	if (type->Defaults != nullptr)
		return;
	// Bytes beyond the parent's size stay zero until the class's own function sets them.
	auto *block = static_cast<uint8_t *>(M_CallocChecked(1, type->Size));
	type->Defaults = block;

	FObjectClass *parent = type->ParentClass;
	const bool isActor = type == &AActor::StaticClass;
	if (!isActor && parent != nullptr)
	{
		if (parent->ActorInfo != nullptr)
			parent->ActorInfo->BuildDefaults();
		// Copied before the defaults function runs, so that strings and numbers it sets replace
		// the inherited ones.
		type->Meta.CopyFrom(parent->Meta);
		type->Symbols.ParentSymbols = &parent->Symbols;
		// Copies the parent's size, not the class's own; this needs a derived class to be at least
		// as large and to begin with its parent's layout.
		if (parent->Defaults != nullptr)
			memcpy(block, parent->Defaults, parent->Size);
	}

	// Set only after the parent is built, because that recursive call points both globals at the
	// parent and fills the label builder with the parent's labels.
	ClassBeingDefined = type;
	DefaultsBeingDefined = reinterpret_cast<AActor *>(block);
	const FActorClassInfo *parentInfo = isActor || parent == nullptr ? nullptr : parent->ActorInfo;
	// The actor class starts with no labels; others start from their parent's, which the recursion
	// has already installed.
	DEF_PrimeLabelBuilder(parentInfo != nullptr ? parentInfo->StateLabels : nullptr);
	if (DefaultsFunction != nullptr)
		DefaultsFunction();
	// Has to follow the defaults function, which is what hands the labels to the builder.
	DEF_InstallStateLabels(this, DefaultsBeingDefined);

	AActor *defaults = DefaultsBeingDefined;
	// Tested on the finished flags, so inherited ones count too. A defaults function cannot clear
	// these two derived flags while MF_COUNTKILL remains set.
	if ((defaults->flagword1 & AActor::MF_COUNTKILL) != 0)
	{
		defaults->flagword3 |= AActor::MF3_ISMONSTER;
		defaults->flagword4 |= AActor::MF4_CANUSEWALLS;
	}
	if ((GameProfile.GameType & (GAME_Morvane | GAME_Talvo)) != 0 && (defaults->flagword1 & AActor::MF_MISSILE) != 0)
		defaults->flagword5 |= AActor::MF5_BLOODSPLATTER;
}

// ---------------------------------------------------------------------------
// Per-game and per-speed adjustments

FGameSetFunction::FGameSetFunction(void (*function)()) : Function(function)
{
	*LastGameSetLink = this;
	// The list now ends inside this object, so an entry must stay at its address while it is
	// registered.
	LastGameSetLink = &Next;
}

FSpeedSetFunction::FSpeedSetFunction(void (*function)(int32_t fast)) : Function(function)
{
	*LastSpeedSetLink = this;
	LastSpeedSetLink = &Next;
}

namespace
{
// Takes entry out of the list that first and last describe.
template <class Entry>
void UnlinkEntry(Entry *entry, Entry *&first, Entry **&last)
{
	// Walks the links rather than the entries, so removing the first entry needs no separate case.
	Entry **link = &first;
	while (*link != nullptr && *link != entry)
		link = &(*link)->Next;
	// An entry that is not in the list leaves it unchanged.
	if (*link == nullptr)
		return;
	*link = entry->Next;
	// Removing the final entry moves the end back to the link before it; otherwise the next
	// registration would write into a destroyed object. With A, B and C, removing C leaves the end
	// at B's Next.
	if (last == &entry->Next)
		last = link;
}
}  // namespace

FGameSetFunction::~FGameSetFunction()
{
	UnlinkEntry(this, FirstGameSet, LastGameSetLink);
}

FSpeedSetFunction::~FSpeedSetFunction()
{
	UnlinkEntry(this, FirstSpeedSet, LastSpeedSetLink);
}

void ApplyGameDefaults()
{
	// Runs in order of registration, so a later function overrides an earlier one that sets the
	// same field.
	for (const FGameSetFunction *entry = FirstGameSet; entry != nullptr; entry = entry->Next)
		entry->Function();
}

void ApplySpeedDefaults(int32_t fastMonsters)
{
	for (const FSpeedSetFunction *entry = FirstSpeedSet; entry != nullptr; entry = entry->Next)
		entry->Function(fastMonsters);
}

void UpdateSpeedDefaults(int32_t fastMonsters)
{
	// What the native defaults hold now; they are built at normal speed.
	static int32_t applied = 0;
	// A first call with 0 does nothing. Going from 0 to 1 runs the functions with 1, repeating 1
	// does nothing, and returning to 0 runs them with 0, so each function has to handle both
	// directions.
	if (fastMonsters == applied)
		return;
	applied = fastMonsters;
	ApplySpeedDefaults(fastMonsters);
}

// The properties whose value has a form of its own: optional words and
// lists, clamped or refused ranges, several places written at once, the
// old-style state values and skip_super, which drops what the class
// inherited.
#include "actordefs/d_propertyhandlers.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "actordefs/classmeta.h"
#include "actordefs/d_expressions.h"
#include "actordefs/d_numbers.h"
#include "actordefs/d_parse.h"
#include "actordefs/d_states.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "actordefs/labelbuilder.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/sc_man.h"
#include "game/d_gameprofile.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "render/r_sprites.h"

namespace
{
// Spawn-class bits of a player class: one per class of the third game.
constexpr uint32_t SpawnClassShift = 5;
constexpr uint32_t SpawnClassMask = 0xE0;
constexpr int32_t MaxPaletteIndex = 255;

int32_t ReadInteger(FScriptScanner &sc)
{
	sc.SC_RequireNumber();
	return sc.IntValue;
}

double ReadFloat(FScriptScanner &sc)
{
	if (sc.SC_TryFloat())
		return sc.FloatValue;
	if (!sc.SC_NextString())
		sc.SC_RaiseScriptError("Missing floating-point number (unexpected end of file).");
	sc.SC_RaiseScriptError("Bad numeric constant \"%s\".", sc.TokenText);
}

const char *ReadText(FScriptScanner &sc)
{
	sc.SC_RequireString();
	return sc.TokenText;
}

int32_t ReadNameIndex(FScriptScanner &sc)
{
	return NameTable.Lookup(ReadText(sc));
}

bool IsSecondGame()
{
	return GameProfile.GameType == GAME_Morvane;
}

FClassMetaList &MetaOf(ActorParseRecord &record)
{
	return record.Info->Class->Meta;
}

// The whole text read as an integer, or false.
bool ParseWholeInteger(const char *text, long &value)
{
	char *end;
	value = strtol(text, &end, 0);
	return *text != '\0' && *end == '\0';
}

// Walking and running factors: the second defaults to the first, and the
// comma between them may be left out.
void ReadMoveFactors(FScriptScanner &sc, fixed_t (&factors)[2])
{
	factors[0] = DEF_ParseFixed(sc);
	factors[1] = factors[0];
	if (sc.SC_TryString(","))
		factors[1] = DEF_ParseFixed(sc);
	else if (sc.SC_TryFloat())
		factors[1] = DEF_FixedFromFloat(sc.FloatValue);
}

APlayerPawn *PawnOf(AActor *defaults)
{
	return reinterpret_cast<APlayerPawn *>(defaults);
}

// The state an offset moves to, which must stay inside its owner's states.
FActorState *OffsetParentState(FScriptScanner &sc, FActorState *state, int32_t offset, FObjectClass *parent)
{
	const FActorClassInfo *owner = state != nullptr ? FindStateOwner(state) : nullptr;
	if (owner == nullptr)
		sc.SC_RaiseScriptError("Attempt to get invalid state from actor %s\n", parent->TypeName.GetText());
	const int64_t index = int64_t(state - owner->OwnedStates) + offset;
	if (index < 0 || index >= owner->NumOwnedStates)
		sc.SC_RaiseScriptError("Attempt to get invalid state from actor %s\n", parent->TypeName.GetText());
	return owner->OwnedStates + index;
}

// Only the actor's own data fields are copied: the object header (the
// virtual table and the thinker's links) stays the class's. X is the first
// data field of AActor and ticstartz its last.
DEFAULTS_ACCESS void ResetActorPart(AActor *defaults)
{
	const auto *base = reinterpret_cast<const AActor *>(AActor::StaticClass.Defaults);
	if (base == nullptr)
		return;
	const auto *first = reinterpret_cast<const char *>(&base->X);
	const auto *end = reinterpret_cast<const char *>(&base->ticstartz + 1);
	memcpy(reinterpret_cast<char *>(&defaults->X), first, size_t(end - first));
}
}  // namespace

DEFAULTS_ACCESS void DEF_ParseAlphaProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &)
{
	if (sc.SC_TryString("DEFAULT"))
	{
		defaults->alpha = IsSecondGame() ? SecondGameDefaultAlpha : OtherGamesDefaultAlpha;
		return;
	}
	defaults->alpha = DEF_ParseFixed(sc);
}

DEFAULTS_ACCESS void DEF_ParseArgsProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &)
{
	for (int32_t &arg : defaults->args)
	{
		arg = ReadInteger(sc);
		if (!sc.SC_TryString(","))
			break;
	}
	defaults->flagword2 |= AActor::MF2_ARGSDEFINED;
}

void DEF_ParseBloodTypeProperty(FScriptScanner &sc, AActor *, ActorParseRecord &record)
{
	const int32_t blood = ReadNameIndex(sc);
	int32_t splatter = blood;
	int32_t axe = blood;
	if (sc.SC_TryString(","))
	{
		splatter = axe = ReadNameIndex(sc);
		if (sc.SC_TryString(","))
			axe = ReadNameIndex(sc);
	}
	FClassMetaList &meta = MetaOf(record);
	meta.SetInt(ACMETA_BloodType, blood);
	meta.SetInt(ACMETA_BloodSplatterType, splatter);
	meta.SetInt(ACMETA_AxeBloodType, axe);
}

// The arguments keep their mark: they stay defined.
DEFAULTS_ACCESS void DEF_ParseClearFlagsProperty(FScriptScanner &, AActor *defaults, ActorParseRecord &)
{
	defaults->flagword1 = 0;
	defaults->flagword2 &= AActor::MF2_ARGSDEFINED;
	defaults->flagword3 = 0;
	defaults->flagword4 = 0;
	defaults->flagword5 = 0;
}

// A damage from bit 30 on reads back as an expression number, so an integer
// must stay below it.
DEFAULTS_ACCESS void DEF_ParseDamageProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record)
{
	if (sc.SC_TryString("("))
	{
		const int32_t expression = DEF_ParseExpression(sc, false, record.Info->Class);
		sc.SC_RequireToken(')');
		if (expression > AActor::DamageExpressionMask)
			sc.SC_RaiseScriptError("Too many expressions");
		defaults->damage = expression | AActor::DamageExpressionFlag;
		return;
	}
	const int32_t damage = ReadInteger(sc);
	if (damage < 0 || damage > MaxIntegerDamage)
		sc.SC_RaiseScriptError("Damage must be in the range [0,%d]", int(MaxIntegerDamage));
	defaults->damage = damage;
}

DEFAULTS_ACCESS void DEF_ParseDamageTypeProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &)
{
	const char *text = ReadText(sc);
	defaults->damagetype = strcasecmp(text, "Normal") == 0 ? 0 : NameTable.Lookup(text);
}

// The decal library turns the name into a decal when it is read.
DEFAULTS_ACCESS void DEF_ParseDecalProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &)
{
	defaults->decal = reinterpret_cast<DBaseDecal *>(uintptr_t(uint32_t(ReadNameIndex(sc))));
}

void DEF_ParseDontHurtShooterProperty(FScriptScanner &, AActor *, ActorParseRecord &record)
{
	MetaOf(record).SetInt(ACMETA_DontHurtShooter, 1);
}

DEFAULTS_ACCESS void DEF_ParseGravityProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &)
{
	const fixed_t gravity = DEF_ParseFixed(sc);
	if (gravity < 0)
		sc.SC_RaiseScriptError("Gravity must not be negative.");
	defaults->gravity = gravity;
	if (gravity == 0)
		defaults->flagword1 |= AActor::MF_NOGRAVITY;
}

DEFAULTS_ACCESS void DEF_ParseDefMaxAmountProperty(FScriptScanner &, AActor *defaults, ActorParseRecord &)
{
	reinterpret_cast<AInventory *>(defaults)->MaxAmount =
	    IsSecondGame() ? SecondGameDefMaxAmount : OtherGamesDefMaxAmount;
}

void DEF_ParseColorRangeProperty(FScriptScanner &sc, AActor *, ActorParseRecord &record)
{
	const int32_t first = std::clamp(ReadInteger(sc), 0, MaxPaletteIndex);
	sc.SC_TryString(",");
	const int32_t second = std::clamp(ReadInteger(sc), 0, MaxPaletteIndex);
	const int32_t low = std::min(first, second);
	const int32_t high = std::max(first, second);
	MetaOf(record).SetInt(APMETA_ColorRange, high << 8 | low);
}

// The sprite table copies four characters: a shorter name would be read
// past its end.
DEFAULTS_ACCESS void DEF_ParseCrouchSpriteProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &)
{
	std::string name = ReadText(sc);
	if (name.size() != size_t(SpriteNameLength))
		sc.SC_RaiseScriptError("Sprite names must be exactly 4 characters");
	for (char &c : name)
		c = char(toupper(static_cast<unsigned char>(c)));
	PawnOf(defaults)->crouchsprite = FindOrAddSpriteName(name.c_str());
}

DEFAULTS_ACCESS void DEF_ParseForwardMoveProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &)
{
	ReadMoveFactors(sc, PawnOf(defaults)->forwardmove);
}

DEFAULTS_ACCESS void DEF_ParseSideMoveProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &)
{
	ReadMoveFactors(sc, PawnOf(defaults)->sidemove);
}

void DEF_ParseTalvoArmorProperty(FScriptScanner &sc, AActor *, ActorParseRecord &record)
{
	constexpr EClassMetaId keys[] = {APMETA_Armor0, APMETA_Armor1, APMETA_Armor2, APMETA_Armor3, APMETA_Armor4};
	FClassMetaList &meta = MetaOf(record);
	for (size_t i = 0; i < std::size(keys); ++i)
	{
		if (i != 0)
			sc.SC_ExpectString(",");
		meta.SetFixed(keys[i], DEF_ParseFixed(sc));
	}
}

// Sound classes name lumps and definitions, which have no blanks.
void DEF_ParseSoundClassProperty(FScriptScanner &sc, AActor *, ActorParseRecord &record)
{
	std::string soundClass = ReadText(sc);
	std::replace(soundClass.begin(), soundClass.end(), ' ', '_');
	MetaOf(record).SetString(APMETA_SoundClass, soundClass.c_str());
}

DEFAULTS_ACCESS void DEF_ParseSpawnClassProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &)
{
	static constexpr const char *classNames[] = {"Any", "Fighter", "Cleric", "Mage"};
	uint32_t &spawnClass = PawnOf(defaults)->spawnclass;
	const char *text = ReadText(sc);
	long number;
	if (ParseWholeInteger(text, number))
	{
		spawnClass |= (uint32_t(number) << SpawnClassShift) & SpawnClassMask;
		return;
	}
	for (uint32_t i = 0; i < std::size(classNames); ++i)
	{
		if (strcasecmp(text, classNames[i]) != 0)
			continue;
		if (i == 0)
			spawnClass &= ~SpawnClassMask;
		else
			spawnClass |= (1u << (i - 1)) << SpawnClassShift;
		return;
	}
}

DEFAULTS_ACCESS void DEF_ParseRenderStyleProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &)
{
	static constexpr const char *styleNames[] = {"NONE",    "NORMAL",      "FUZZY", "SOULTRANS", "OPTFUZZY",
	                                             "STENCIL", "TRANSLUCENT", "ADD",   nullptr};
	// The legacy style number of each name, an index of RenderStyleTable.
	static constexpr uint8_t legacyStyles[] = {0, 1, 2, 3, 4, 9, 6, 7};
	sc.SC_RequireString();
	defaults->renderstyle = RenderStyleTable[legacyStyles[sc.SC_RequireMatch(styleNames)]];
}

// Both armour classes that save have the fields; any other class is no
// armour that saves.
enum class EArmorKind
{
	Pickup,
	Bonus,
};

EArmorKind SavingArmorKind(FScriptScanner &sc, const ActorParseRecord &record, const char *property)
{
	const FObjectClass *cls = record.Info->Class;
	if (cls->IsDescendantOf(&ABasicArmorPickup::StaticClass))
		return EArmorKind::Pickup;
	if (cls->IsDescendantOf(&ABasicArmorBonus::StaticClass))
		return EArmorKind::Bonus;
	sc.SC_RaiseScriptError("\"%s\" requires an actor of type \"Armor\"\n", property);
}

DEFAULTS_ACCESS void DEF_ParseSaveAmountProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record)
{
	const EArmorKind kind = SavingArmorKind(sc, record, "armor.saveamount");
	const int32_t amount = ReadInteger(sc);
	if (kind == EArmorKind::Pickup)
		reinterpret_cast<ABasicArmorPickup *>(defaults)->SaveAmount = amount;
	else
		reinterpret_cast<ABasicArmorBonus *>(defaults)->SaveAmount = amount;
}

DEFAULTS_ACCESS void DEF_ParseSavePercentProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record)
{
	const EArmorKind kind = SavingArmorKind(sc, record, "armor.savepercent");
	// Clamped before the narrowing to single precision, which a value
	// beyond the float range would overflow; NaN stays NaN and stores 0.
	const double percent = std::clamp(ReadFloat(sc), 0.0, MaxSavePercent);
	const fixed_t fraction = DEF_TruncateToInt(double(float(percent)) * FixedPerPercent);
	if (kind == EArmorKind::Pickup)
		reinterpret_cast<ABasicArmorPickup *>(defaults)->SavePercent = fraction;
	else
		reinterpret_cast<ABasicArmorBonus *>(defaults)->SavePercent = fraction;
}

void DEF_ParseLowMessageProperty(FScriptScanner &sc, AActor *, ActorParseRecord &record)
{
	const int32_t threshold = ReadInteger(sc);
	sc.SC_ExpectString(",");
	FClassMetaList &meta = MetaOf(record);
	meta.SetInt(AIMETA_LowHealth, threshold);
	meta.SetString(AIMETA_LowHealthMessage, ReadText(sc));
}

// The number's bit of the piece mask; a number whose bit the mask lacks
// (0, or past the last piece) gives none.
DEFAULTS_ACCESS void DEF_ParsePieceNumberProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &)
{
	const uint32_t bit = uint8_t(ReadInteger(sc) - 1);
	reinterpret_cast<AWeaponPiece *>(defaults)->PieceValue = bit < MaxWeaponPieces ? 1u << bit : 0;
}

DEFAULTS_ACCESS void DEF_ParseScaleProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &)
{
	defaults->xscale = defaults->yscale = DEF_ParseFixed(sc);
}

// Nothing the parent gave the actor part remains: its fields, the drop
// items, states and labels declared so far and the inherited labels.
void DEF_ParseSkipSuperProperty(FScriptScanner &, AActor *defaults, ActorParseRecord &record)
{
	ResetActorPart(defaults);
	record.DropItems.clear();
	record.DropItemsDeclared = 0;
	record.StatesDeclared = 0;
	DEF_ClearParsedStates();
	DEF_PrimeLabelBuilder(nullptr);
}

void DEF_ParseSpawnIdProperty(FScriptScanner &sc, AActor *, ActorParseRecord &record)
{
	const int32_t id = ReadInteger(sc);
	if (id < 0 || id > MaxSpawnId)
		sc.SC_RaiseScriptError("SpawnID must be in the range [0,%d]", int(MaxSpawnId));
	record.Info->SpawnID = uint8_t(id);
}

void DEF_ParseStatesProperty(FScriptScanner &sc, AActor *, ActorParseRecord &record)
{
	if (record.StatesDeclared)
		sc.SC_RaiseScriptError("Multiple state declarations not allowed");
	DEF_ParseStates(sc, record.Info, record);
	record.StatesDeclared = 1;
}

void DEF_ParseOldStateValue(FScriptScanner &sc, ActorParseRecord &record, const char *label)
{
	const char *text = ReadText(sc);
	long number;
	if (ParseWholeInteger(text, number))
	{
		if (number != 0)
			sc.SC_RaiseScriptError("Invalid state assignment");
		DEF_SetStateLabel(label, nullptr);
		return;
	}
	if (strcasecmp(text, "PARENT") != 0)
		sc.SC_RaiseScriptError("Invalid state assignment");
	const std::string parentLabel = ReadText(sc);
	FObjectClass *parent = record.Info->Class->ParentClass;
	FActorState *state =
	    DEF_FindStateByLabelText(reinterpret_cast<AActor *>(parent->Defaults), parent, parentLabel.c_str());
	if (sc.SC_TryString("+"))
		state = OffsetParentState(sc, state, ReadInteger(sc), parent);
	DEF_SetStateLabel(label, state);
}

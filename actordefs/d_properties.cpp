// The property lines of an ACTOR body: the property table by name, the
// class each row needs, and the end of a block, where the parsed states,
// labels and drop items move into the class.
//
// Most properties read one value of a common form and store it in one place
// (a field of the default actor, a metadata value, a state label): a row
// names the kind and the place, and one function per kind does the work.
// Only the properties with a value of their own form have a handler.
#include "actordefs/d_properties.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "actordefs/classmeta.h"
#include "actordefs/d_dropitems.h"
#include "actordefs/d_numbers.h"
#include "actordefs/d_parse.h"
#include "actordefs/d_propertyhandlers.h"
#include "actordefs/d_states.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "actordefs/labelbuilder.h"
#include "core/m_misc.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/sc_man.h"
#include "game/d_gameprofile.h"
#include "objects/inventory/a_inventory.h"
#include "objects/mapthings/a_morphprojectile.h"
#include "play/actors/actor.h"
#include "sound/s_soundtable.h"

namespace
{
// The kind decides who stores the value: RunRow sends the Meta kinds to SetMeta, handles
// StateLabel, FlagSet and Handler itself and gives the rest to SetField. A new metadata kind
// therefore needs a case in both RunRow and SetMeta; a new field kind needs one in SetField only.
enum class EPropertyKind : uint8_t
{
	IntField,           // integer
	FixedField,         // float as 16.16
	MapUnitsField,      // integer in map units, stored as 16.16
	UnitFixedField,     // float as 16.16, clamped to 0..1.0
	ByteField,          // integer, its low byte
	SoundField,         // sound id
	NameField,          // name
	IntMeta,            // integer
	FixedMeta,          // float as 16.16
	HeightMeta,         // float as 16.16, -1 when not positive
	StringMeta,         // string
	SoundMeta,          // sound id
	NameMeta,           // name index
	StateLabel,         // old-style state value
	FlagSet,            // no value: bits of the flag words set
	Handler,            // a value of its own form
};

// The default-actor field a row writes. Fields of subclasses are reached
// through the actor: the row's required class guarantees they exist.
struct FPropertyField
{
	// At most one of the four pointers is set, and nothing at run time checks that it is the one
	// the row's kind uses. SetField dereferences Int for the integer, fixed, map-unit and unit
	// kinds, and Sound, Byte or Name for the kinds of those names, so a mismatched row would go
	// through a null member pointer.
	int32_t AActor::*Int = nullptr;
	uint16_t AActor::*Sound = nullptr;
	uint8_t AActor::*Byte = nullptr;
	FNameRef AActor::*Name = nullptr;
};

// C is deduced from the class that declares the member, so one helper serves the fields of AActor
// and of its subclasses. Fixed-point fields come through here too, being 32-bit integers as well.
template <typename C>
FPropertyField IntOf(int32_t C::*member)
{
	FPropertyField field;
	// A member pointer converts from base to derived by itself, but this direction needs the cast.
	// The result may be used only on an object that really has the member, which is why
	// DEF_ParseActorProperty checks the row's class before the row runs.
	field.Int = static_cast<int32_t AActor::*>(member);
	return field;
}
template <typename C>
FPropertyField SoundOf(uint16_t C::*member)
{
	FPropertyField field;
	field.Sound = static_cast<uint16_t AActor::*>(member);
	return field;
}
// Not a template like its neighbours: it takes fields of AActor only, and a byte field of a
// subclass would not compile here.
FPropertyField ByteOf(uint8_t AActor::*member)
{
	FPropertyField field;
	field.Byte = member;
	return field;
}
// For fields that refer to something by name, such as a weapon's ammo type. SetField stores just
// the name and looks up no class, so the line is accepted whether or not a class of that name
// exists yet.
template <typename C>
FPropertyField NameOf(FNameRef C::*member)
{
	FPropertyField field;
	field.Name = static_cast<FNameRef AActor::*>(member);
	return field;
}

// Bits a no-value property sets in flag words 1 to 5; in the games of
// ExtraGames also ExtraWord5 in word 5.
struct FFlagSet
{
	// By position: Words[0] goes to flagword1 and Words[4] to flagword5, the order in which
	// SetFlags lists its pointers.
	uint32_t Words[5];
	// A mask tested against the running game's type; 0 matches no game, so ExtraWord5 is then
	// never used.
	uint32_t ExtraGames;
	uint32_t ExtraWord5;
};

// The values index FlagSets, so both must keep the same order and a new set has to be added to
// both at the same place.
enum EFlagSetIndex : int32_t
{
	FLAGSET_Monster,
	FLAGSET_Projectile,
};

// First the monster set, then the projectile set. The projectile set has an addition for two
// games: there it also gets MF5_BLOODSPLATTER in word 5.
const FFlagSet FlagSets[] = {
	{{AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_COUNTKILL,
	  AActor::MF2_CANPASS | AActor::MF2_CANPUSHWALLS | AActor::MF2_ACTIVATEMCROSS, AActor::MF3_ISMONSTER,
	  AActor::MF4_CANUSEWALLS, 0},
	 0, 0},
	{{AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY | AActor::MF_DROPOFF | AActor::MF_MISSILE,
	  AActor::MF2_NOTELEPORT | AActor::MF2_ACTIVATEIMPACT | AActor::MF2_ACTIVATEPCROSS, 0, 0, 0},
	 GAME_Morvane | GAME_Talvo, AActor::MF5_BLOODSPLATTER},
};

// One row of the property table: the lower-case name (with its class
// prefix and a dot where it has one), the class the defined actor must
// descend from, what the value is and where it goes.
struct FPropertyRow
{
	// Has to be written in lower case: ReadPropertyName lowers what the script says and
	// FindProperty compares byte by byte, so a capital letter here would make the row unreachable.
	const char *Name;
	// Guards the member pointer in Field as well as the script's sense: a row whose field belongs
	// to a subclass must name that subclass or one derived from it, or the write would land
	// outside the defaults of a plainer actor.
	FObjectClass *RequiredClass;
	EPropertyKind Kind;
	FPropertyField Field;
	// Read by SetMeta alone; rows of the other kinds leave it 0.
	uint32_t MetaKey;
	const char *Label;         // StateLabel
	int32_t Extra;             // FlagSet: the set
	FPropertyHandler Handle;   // Handler
};

// The caller has to pair kind and field helper: IntOf with the integer and fixed kinds, SoundOf
// with SoundField, ByteOf with ByteField, NameOf with NameField. The compiler accepts a wrong
// pair, since the helpers all return the same type.
FPropertyRow FieldRow(const char *name, FObjectClass *cls, EPropertyKind kind, FPropertyField field)
{
	return {name, cls, kind, field, 0, nullptr, 0, nullptr};
}
// The kind also fixes the form in which the value is stored under the key: sound ids and name
// indexes go in as integers, heights as fixed-point numbers. Code that reads the key has to ask
// for the same form.
FPropertyRow MetaRow(const char *name, FObjectClass *cls, EPropertyKind kind, EClassMetaId key)
{
	return {name, cls, kind, {}, key, nullptr, 0, nullptr};
}
// The label keeps its own spelling apart from the lower-case property name: the row "xdeath"
// passes on "XDeath".
FPropertyRow LabelRow(const char *name, const char *label)
{
	return {name, &AActor::StaticClass, EPropertyKind::StateLabel, {}, 0, label, 0, nullptr};
}
// The set's index travels in Extra, which RunRow uses to pick from FlagSets.
FPropertyRow FlagSetRow(const char *name, EFlagSetIndex set)
{
	return {name, &AActor::StaticClass, EPropertyKind::FlagSet, {}, 0, nullptr, set, nullptr};
}
// The handler reads its value from the scanner itself and receives both the default actor and the
// block's record, so it can write to a field, to metadata or to what the block collects.
FPropertyRow HandlerRow(const char *name, FObjectClass *cls, FPropertyHandler handler)
{
	return {name, cls, EPropertyKind::Handler, {}, 0, nullptr, 0, handler};
}

using K = EPropertyKind;
// Short names for the table's required classes. A row with Actor as its class is open to every
// actor definition; the others limit a row to their branch of the class tree.
FObjectClass *const Actor = &AActor::StaticClass;
FObjectClass *const Ammo = &AAmmo::StaticClass;
FObjectClass *const ArmorBonus = &ABasicArmorBonus::StaticClass;
FObjectClass *const Health = &AHealth::StaticClass;
FObjectClass *const Inventory = &AInventory::StaticClass;
FObjectClass *const MorphProjectile = &AMorphProjectile::StaticClass;
FObjectClass *const Player = &APlayerPawn::StaticClass;
FObjectClass *const PowerupGiver = &APowerupGiver::StaticClass;
FObjectClass *const PuzzleItem = &APuzzleItem::StaticClass;
FObjectClass *const Weapon = &AWeapon::StaticClass;
FObjectClass *const WeaponPiece = &AWeaponPiece::StaticClass;

// Sorted by name (byte order): the lookup is a binary search.
const FPropertyRow PropertyTable[] = {
	FieldRow("activesound", Actor, K::SoundField, SoundOf(&AActor::activesound)),
	HandlerRow("alpha", Actor, DEF_ParseAlphaProperty),
	FieldRow("ammo.backpackamount", Ammo, K::IntField, IntOf(&AAmmo::BackpackAmount)),
	FieldRow("ammo.backpackmaxamount", Ammo, K::IntField, IntOf(&AAmmo::BackpackMaxAmount)),
	MetaRow("ammo.dropamount", Ammo, K::IntMeta, AIMETA_DropAmount),
	HandlerRow("args", Actor, DEF_ParseArgsProperty),
	FieldRow("armor.maxbonus", ArmorBonus, K::IntField, IntOf(&ABasicArmorBonus::MaxBonus)),
	FieldRow("armor.maxbonusmax", ArmorBonus, K::IntField, IntOf(&ABasicArmorBonus::MaxBonusMax)),
	FieldRow("armor.maxsaveamount", ArmorBonus, K::IntField, IntOf(&ABasicArmorBonus::MaxSaveAmount)),
	// The pickup and the bonus each have the field: the handler picks it.
	HandlerRow("armor.saveamount", Actor, DEF_ParseSaveAmountProperty),
	HandlerRow("armor.savepercent", Actor, DEF_ParseSavePercentProperty),
	FieldRow("attacksound", Actor, K::SoundField, SoundOf(&AActor::attacksound)),
	HandlerRow("bloodcolor", Actor, DEF_ParseBloodColorProperty),
	HandlerRow("bloodtype", Actor, DEF_ParseBloodTypeProperty),
	FieldRow("bouncecount", Actor, K::IntField, IntOf(&AActor::bouncecount)),
	FieldRow("bouncefactor", Actor, K::UnitFixedField, IntOf(&AActor::bouncefactor)),
	LabelRow("burn", "Burn"),
	MetaRow("burnheight", Actor, K::HeightMeta, ACMETA_BurnHeight),
	MetaRow("cameraheight", Actor, K::FixedMeta, ACMETA_CameraHeight),
	HandlerRow("clearflags", Actor, DEF_ParseClearFlagsProperty),
	HandlerRow("conversationid", Actor, DEF_ParseConversationIdProperty),
	LabelRow("crash", "Crash"),
	LabelRow("crush", "Crush"),
	HandlerRow("damage", Actor, DEF_ParseDamageProperty),
	HandlerRow("damagefactor", Actor, DEF_ParseDamageFactorProperty),
	HandlerRow("damagetype", Actor, DEF_ParseDamageTypeProperty),
	LabelRow("death", "Death"),
	MetaRow("deathheight", Actor, K::HeightMeta, ACMETA_DeathHeight),
	FieldRow("deathsound", Actor, K::SoundField, SoundOf(&AActor::deathsound)),
	HandlerRow("decal", Actor, DEF_ParseDecalProperty),
	LabelRow("disintegrate", "Disintegrate"),
	HandlerRow("donthurtshooter", Actor, DEF_ParseDontHurtShooterProperty),
	HandlerRow("dropitem", Actor, DEF_ParseDropItemProperty),
	MetaRow("explosiondamage", Actor, K::IntMeta, ACMETA_ExplosionDamage),
	MetaRow("explosionradius", Actor, K::IntMeta, ACMETA_ExplosionRadius),
	MetaRow("fastspeed", Actor, K::FixedMeta, ACMETA_FastSpeed),
	FieldRow("floatspeed", Actor, K::FixedField, IntOf(&AActor::floatspeed)),
	HandlerRow("game", Actor, DEF_ParseGameProperty),
	MetaRow("gibhealth", Actor, K::IntMeta, ACMETA_GibHealth),
	HandlerRow("gravity", Actor, DEF_ParseGravityProperty),
	LabelRow("heal", "Heal"),
	FieldRow("health", Actor, K::IntField, IntOf(&AActor::health)),
	HandlerRow("health.lowmessage", Health, DEF_ParseLowMessageProperty),
	FieldRow("height", Actor, K::FixedField, IntOf(&AActor::height)),
	MetaRow("hitobituary", Actor, K::StringMeta, ACMETA_HitObituary),
	MetaRow("howlsound", Actor, K::SoundMeta, ACMETA_HowlSound),
	LabelRow("ice", "Ice"),
	FieldRow("inventory.amount", Inventory, K::IntField, IntOf(&AInventory::Amount)),
	HandlerRow("inventory.defmaxamount", Inventory, DEF_ParseDefMaxAmountProperty),
	MetaRow("inventory.givequest", Inventory, K::IntMeta, AIMETA_GiveQuest),
	HandlerRow("inventory.icon", Inventory, DEF_ParseIconProperty),
	FieldRow("inventory.maxamount", Inventory, K::IntField, IntOf(&AInventory::MaxAmount)),
	HandlerRow("inventory.pickupmessage", Inventory, DEF_ParsePickupMessageProperty),
	FieldRow("inventory.pickupsound", Inventory, K::SoundField, SoundOf(&AInventory::PickupSound)),
	FieldRow("inventory.respawntics", Inventory, K::IntField, IntOf(&AInventory::RespawnTics)),
	FieldRow("inventory.usesound", Inventory, K::SoundField, SoundOf(&AActor::usesound)),
	FieldRow("mass", Actor, K::IntField, IntOf(&AActor::mass)),
	FieldRow("maxdropoffheight", Actor, K::MapUnitsField, IntOf(&AActor::maxdropoffheight)),
	FieldRow("maxstepheight", Actor, K::MapUnitsField, IntOf(&AActor::maxstepheight)),
	FieldRow("maxtargetrange", Actor, K::FixedField, IntOf(&AActor::maxtargetrange)),
	LabelRow("melee", "Melee"),
	MetaRow("meleedamage", Actor, K::IntMeta, ACMETA_MeleeDamage),
	FieldRow("meleerange", Actor, K::FixedField, IntOf(&AActor::meleerange)),
	MetaRow("meleesound", Actor, K::SoundMeta, ACMETA_MeleeSound),
	FieldRow("meleethreshold", Actor, K::FixedField, IntOf(&AActor::meleethreshold)),
	FieldRow("minmissilechance", Actor, K::ByteField, ByteOf(&AActor::minmissilechance)),
	LabelRow("missile", "Missile"),
	MetaRow("missileheight", Actor, K::FixedMeta, ACMETA_MissileHeight),
	MetaRow("missiletype", Actor, K::NameMeta, ACMETA_MissileName),
	FlagSetRow("monster", FLAGSET_Monster),
	FieldRow("morphprojectile.monsterclass", MorphProjectile, K::NameField, NameOf(&AMorphProjectile::MonsterClass)),
	FieldRow("morphprojectile.playerclass", MorphProjectile, K::NameField, NameOf(&AMorphProjectile::PlayerClass)),
	MetaRow("obituary", Actor, K::StringMeta, ACMETA_Obituary),
	LabelRow("pain", "Pain"),
	HandlerRow("painchance", Actor, DEF_ParsePainChanceProperty),
	FieldRow("painsound", Actor, K::SoundField, SoundOf(&AActor::painsound)),
	FieldRow("player.attackzoffset", Player, K::FixedField, IntOf(&APlayerPawn::attackzoffset)),
	HandlerRow("player.colorrange", Player, DEF_ParseColorRangeProperty),
	HandlerRow("player.crouchsprite", Player, DEF_ParseCrouchSpriteProperty),
	HandlerRow("player.damagescreencolor", Player, DEF_ParseDamageScreenColorProperty),
	MetaRow("player.displayname", Player, K::StringMeta, APMETA_DisplayName),
	HandlerRow("player.forwardmove", Player, DEF_ParseForwardMoveProperty),
	MetaRow("player.healradiustype", Player, K::NameMeta, APMETA_HealingRadius),
	MetaRow("player.invulnerabilitymode", Player, K::NameMeta, APMETA_InvulMode),
	FieldRow("player.jumpz", Player, K::FixedField, IntOf(&APlayerPawn::jumpz)),
	FieldRow("player.maxhealth", Player, K::IntField, IntOf(&APlayerPawn::maxhealth)),
	FieldRow("player.morphweapon", Player, K::NameField, NameOf(&APlayerPawn::morphweapon)),
	FieldRow("player.runhealth", Player, K::IntField, IntOf(&APlayerPawn::runhealth)),
	HandlerRow("player.scoreicon", Player, DEF_ParseScoreIconProperty),
	HandlerRow("player.sidemove", Player, DEF_ParseSideMoveProperty),
	HandlerRow("player.soundclass", Player, DEF_ParseSoundClassProperty),
	HandlerRow("player.spawnclass", Player, DEF_ParseSpawnClassProperty),
	HandlerRow("player.startitem", Player, DEF_ParseStartItemProperty),
	HandlerRow("player.talvoarmor", Player, DEF_ParseTalvoArmorProperty),
	FieldRow("player.viewheight", Player, K::FixedField, IntOf(&APlayerPawn::viewheight)),
	MetaRow("poisondamage", Actor, K::IntMeta, ACMETA_PoisonDamage),
	HandlerRow("powerup.color", PowerupGiver, DEF_ParsePowerupColorProperty),
	FieldRow("powerup.duration", PowerupGiver, K::IntField, IntOf(&APowerupGiver::EffectTics)),
	FieldRow("powerup.mode", PowerupGiver, K::NameField, NameOf(&APowerupGiver::Mode)),
	HandlerRow("powerup.type", PowerupGiver, DEF_ParsePowerupTypeProperty),
	FlagSetRow("projectile", FLAGSET_Projectile),
	MetaRow("puzzleitem.failmessage", PuzzleItem, K::StringMeta, AIMETA_PuzzFailMessage),
	FieldRow("puzzleitem.number", PuzzleItem, K::IntField, IntOf(&APuzzleItem::PuzzleItemNumber)),
	FieldRow("radius", Actor, K::FixedField, IntOf(&AActor::radius)),
	MetaRow("radiusdamagefactor", Actor, K::FixedMeta, ACMETA_RadiusDamageFactor),
	LabelRow("raise", "Raise"),
	FieldRow("reactiontime", Actor, K::IntField, IntOf(&AActor::reactiontime)),
	HandlerRow("renderstyle", Actor, DEF_ParseRenderStyleProperty),
	HandlerRow("scale", Actor, DEF_ParseScaleProperty),
	LabelRow("see", "See"),
	FieldRow("seesound", Actor, K::SoundField, SoundOf(&AActor::seesound)),
	HandlerRow("skip_super", Actor, DEF_ParseSkipSuperProperty),
	LabelRow("spawn", "Spawn"),
	HandlerRow("spawnid", Actor, DEF_ParseSpawnIdProperty),
	FieldRow("speed", Actor, K::FixedField, IntOf(&AActor::speed)),
	HandlerRow("states", Actor, DEF_ParseStatesProperty),
	HandlerRow("stencilcolor", Actor, DEF_ParseStencilColorProperty),
	MetaRow("tag", Actor, K::StringMeta, ACMETA_Tag),
	HandlerRow("translation", Actor, DEF_ParseTranslationProperty),
	FieldRow("vspeed", Actor, K::FixedField, IntOf(&AActor::MomZ)),
	FieldRow("weapon.ammogive", Weapon, K::IntField, IntOf(&AWeapon::AmmoGive1)),
	FieldRow("weapon.ammogive1", Weapon, K::IntField, IntOf(&AWeapon::AmmoGive1)),
	FieldRow("weapon.ammogive2", Weapon, K::IntField, IntOf(&AWeapon::AmmoGive2)),
	FieldRow("weapon.ammotype", Weapon, K::NameField, NameOf(&AWeapon::AmmoTypeName1)),
	FieldRow("weapon.ammotype1", Weapon, K::NameField, NameOf(&AWeapon::AmmoTypeName1)),
	FieldRow("weapon.ammotype2", Weapon, K::NameField, NameOf(&AWeapon::AmmoTypeName2)),
	FieldRow("weapon.ammouse", Weapon, K::IntField, IntOf(&AWeapon::AmmoUse1)),
	FieldRow("weapon.ammouse1", Weapon, K::IntField, IntOf(&AWeapon::AmmoUse1)),
	FieldRow("weapon.ammouse2", Weapon, K::IntField, IntOf(&AWeapon::AmmoUse2)),
	FieldRow("weapon.kickback", Weapon, K::IntField, IntOf(&AWeapon::Kickback)),
	FieldRow("weapon.readysound", Weapon, K::SoundField, SoundOf(&AWeapon::ReadySound)),
	FieldRow("weapon.selectionorder", Weapon, K::IntField, IntOf(&AWeapon::SelectionOrder)),
	FieldRow("weapon.sisterweapon", Weapon, K::NameField, NameOf(&AWeapon::SisterWeaponTypeName)),
	FieldRow("weapon.upsound", Weapon, K::SoundField, SoundOf(&AWeapon::UpSound)),
	FieldRow("weapon.yadjust", Weapon, K::FixedField, IntOf(&AWeapon::YAdjust)),
	HandlerRow("weaponpiece.number", WeaponPiece, DEF_ParsePieceNumberProperty),
	FieldRow("weaponpiece.weapon", WeaponPiece, K::NameField, NameOf(&AWeaponPiece::WeaponClassName)),
	LabelRow("wound", "Wound"),
	MetaRow("woundhealth", Actor, K::IntMeta, ACMETA_WoundHealth),
	LabelRow("xdeath", "XDeath"),
	FieldRow("xscale", Actor, K::FixedField, IntOf(&AActor::xscale)),
	FieldRow("yscale", Actor, K::FixedField, IntOf(&AActor::yscale)),
};

// Returns null for an unknown name. The search relies on the table's byte order, in which a dot
// and an underscore come before the lower-case letters: "health" precedes "health.lowmessage", and
// "weapon.yadjust" precedes "weaponpiece.number". A row out of place can hide itself or others
// from the search.
const FPropertyRow *FindProperty(const std::string &name)
{
	const FPropertyRow *end = std::end(PropertyTable);
	// Gives the first row whose name is not less than the key, which need not be a match: for
	// "weapon.ammo" it stops at "weapon.ammogive".
	const FPropertyRow *row = std::lower_bound(std::begin(PropertyTable), end, name,
		[](const FPropertyRow &entry, const std::string &key) { return strcmp(entry.Name, key.c_str()) < 0; });
	// The end test has to come first. A name sorting after "yscale", such as "zoom", yields the
	// end pointer, and there is no row there to compare with.
	if (row == end || name != row->Name)
		return nullptr;
	return row;
}

// Appends instead of replacing, so ReadPropertyName can build a dotted name in one string. The
// cast to unsigned char is needed because tolower is undefined for negative values, which bytes
// above 127 become where char is signed.
void AppendLowerCase(std::string &name, const char *text)
{
	for (const char *c = text; *c != '\0'; ++c)
		name += char(tolower(static_cast<unsigned char>(*c)));
}

// The property's name: the current token, and after a "." the next one. That
// one may be a keyword of the C-like tokens (powerup.color, powerup.mode): its
// text counts. The dot is looked for as a string so that a value put back
// (-1 is one string but two C-like tokens) is read again whole.
std::string ReadPropertyName(FScriptScanner &sc)
{
	// The first word is copied before the scanner is asked for more, since TokenText holds only
	// the current token.
	std::string name;
	AppendLowerCase(name, sc.TokenText);
	// Without a dot the name is complete, and what follows is left for the row to read: "Health
	// 100" gives "health". With one, "Weapon.AmmoUse1" gives "weapon.ammouse1".
	if (!sc.SC_TryString("."))
		return name;
	sc.SC_RequireAnyToken();
	name += '.';
	AppendLowerCase(name, sc.TokenText);
	return name;
}

// The default instance is never constructed: its fields are reached
// without the checks that need a constructed object.
AActor *DefaultsOf(const ActorParseRecord &record)
{
	// Info is null in a fresh record, so it has to point to the new class, with its defaults
	// allocated, before the first property line is parsed.
	return reinterpret_cast<AActor *>(record.Info->Class->Defaults);
}

int32_t ReadInteger(FScriptScanner &sc)
{
	sc.SC_RequireNumber();
	return sc.IntValue;
}

// Map units times 65536, saturated: a height above 32767 units would not fit.
int32_t ReadMapUnits(FScriptScanner &sc)
{
	// The product is formed in double because it can exceed 32 bits; there it is still exact. 24
	// units give 1572864 and 32767 give 2147418112, but 32768 would give 2147483648, one more than
	// an int32_t holds, and is held at the limit.
	return SaturateToInt32(double(ReadInteger(sc)) * 65536.0);
}

// The result points to the scanner's current token and is not a copy of it: use it before reading
// the next token.
const char *ReadText(FScriptScanner &sc)
{
	sc.SC_RequireString();
	return sc.TokenText;
}

// Reads exactly one value and writes it through the row's member pointer into the class's default
// actor. The class check must already have passed, because the pointer may lead to a subclass
// field although the parameter is a plain AActor.
DEFAULTS_ACCESS void SetField(const FPropertyRow &row, FScriptScanner &sc, AActor *defaults)
{
	switch (row.Kind)
	{
	case K::IntField: defaults->*row.Field.Int = ReadInteger(sc); break;
	case K::FixedField: defaults->*row.Field.Int = DEF_ParseFixed(sc); break;
	case K::MapUnitsField: defaults->*row.Field.Int = ReadMapUnits(sc); break;
	// Clamped after the conversion, in 16.16: 1.5 is read as 98304 and stored as 65536 (1.0),
	// while -0.25 is stored as 0.
	case K::UnitFixedField: defaults->*row.Field.Int = std::clamp(DEF_ParseFixed(sc), 0, FRACUNIT); break;
	// Keeps the value modulo 256 without an error: 200 stays 200, 300 becomes 44 and -1 becomes
	// 255.
	case K::ByteField: defaults->*row.Field.Byte = uint8_t(ReadInteger(sc)); break;
	// The actor's sound fields are 16 bits wide, unlike the metadata entries, which keep the id as
	// a 32-bit integer.
	case K::SoundField: defaults->*row.Field.Sound = uint16_t(S_SoundIdOf(ReadText(sc))); break;
	case K::NameField: defaults->*row.Field.Name = FNameRef(ReadText(sc)); break;
	// Not reached by the present kinds, as RunRow passes on only those listed above.
	default: break;
	}
}

// The metadata counterpart of SetField: the value goes into the list of the class being defined,
// under the row's key, and the default actor is not touched.
void SetMeta(const FPropertyRow &row, FScriptScanner &sc, FClassMetaList &meta)
{
	switch (row.Kind)
	{
	case K::IntMeta: meta.SetInt(row.MetaKey, ReadInteger(sc)); break;
	case K::FixedMeta: meta.SetFixed(row.MetaKey, DEF_ParseFixed(sc)); break;
	case K::HeightMeta:
	{
		const fixed_t height = DEF_ParseFixed(sc);
		// Zero and negative heights both become a raw -1, which is not -1.0 (that would be
		// -65536). A height of 16 is stored as 1048576. Since 0 is never stored, a reader using 0
		// as its fallback can tell a declared zero height from an absent one.
		meta.SetFixed(row.MetaKey, height > 0 ? height : -1);
		break;
	}
	case K::StringMeta: meta.SetString(row.MetaKey, ReadText(sc)); break;
	case K::SoundMeta: meta.SetInt(row.MetaKey, int32_t(S_SoundIdOf(ReadText(sc)))); break;
	// Stored as the name's index in NameTable, so a reader has to turn the integer back into a
	// name.
	case K::NameMeta: meta.SetInt(row.MetaKey, NameTable.Lookup(ReadText(sc))); break;
	default: break;
	}
}

// Only adds bits: flags inherited or set by earlier lines of the block stay as they are.
DEFAULTS_ACCESS void SetFlags(const FFlagSet &set, AActor *defaults)
{
	// The order must match FFlagSet::Words. The loop below runs over this array, so a sixth
	// pointer here without a sixth word there would read past the set.
	uint32_t *const words[] = {&defaults->flagword1, &defaults->flagword2, &defaults->flagword3,
	                           &defaults->flagword4, &defaults->flagword5};
	for (size_t i = 0; i < std::size(words); ++i)
		*words[i] |= set.Words[i];
	// The game is tested once, while the line is parsed, so GameProfile has to be filled in before
	// the definitions are read.
	if ((GameProfile.GameType & set.ExtraGames) != 0)
		defaults->flagword5 |= set.ExtraWord5;
}

// Expects a row whose class requirement has been checked. The row's value is still unread on
// entry, and the function called for the kind has to consume it.
void RunRow(const FPropertyRow &row, FScriptScanner &sc, ActorParseRecord &record)
{
	AActor *defaults = DefaultsOf(record);
	switch (row.Kind)
	{
	case K::IntMeta:
	case K::FixedMeta:
	case K::HeightMeta:
	case K::StringMeta:
	case K::SoundMeta:
	case K::NameMeta: SetMeta(row, sc, record.Info->Class->Meta); return;
	case K::StateLabel: DEF_ParseOldStateValue(sc, record, row.Label); return;
	// Reads no token: a word after "monster" or "projectile" already belongs to the next line of
	// the body.
	case K::FlagSet: SetFlags(FlagSets[row.Extra], defaults); return;
	case K::Handler: row.Handle(sc, defaults, record); return;
	// A kind without a case of its own in either switch ends here and in SetField's default, which
	// reads nothing; its value would then be left in the scanner and taken for the next item of
	// the body.
	default: SetField(row, sc, defaults); return;
	}
}

// Called after the last line of the body, so a flag line cannot leave an inventory class without
// the bit. The functions here that write through the default actor carry DEFAULTS_ACCESS;
// DEF_FinishActorStates does not and leaves the write to this one.
DEFAULTS_ACCESS void MakePickable(AActor *defaults)
{
	defaults->flagword1 |= AActor::MF_PICKUPITEM;
}

// A declared list replaces the inherited one; an empty one leaves the class
// with none.
void InstallDropItems(ActorParseRecord &record)
{
	// The flag decides, not the list: an empty list alone could mean either that nothing was
	// declared, which keeps the inherited items, or that the items were cleared on purpose.
	if (!record.DropItemsDeclared)
		return;
	FObjectClass *cls = record.Info->Class;
	if (!record.DropItems.empty())
	{
		DEF_SetItemList(cls, record.DropItems);
		return;
	}
	// Writes the 0 only over a list that is in effect, so a class that had no drop items gets no
	// needless metadata entry.
	if (cls->Meta.GetInt(ACMETA_DropItems, 0) != 0)
		cls->Meta.SetInt(ACMETA_DropItems, 0);
}
}  // namespace

// With DEF_PropertyName this lets other code walk the table; valid indexes run from 0 to one less
// than this count, in the table's sorted order.
size_t DEF_PropertyCount()
{
	return std::size(PropertyTable);
}

const char *DEF_PropertyName(size_t index)
{
	// An index past the end gives null, so a caller can also loop until null without asking for
	// the count.
	return index < std::size(PropertyTable) ? PropertyTable[index].Name : nullptr;
}

// Handles a line in three steps: the name is read and looked up, the class is checked, and only
// then is the value read and stored. A name that is unknown or not allowed for the class is thus
// reported before its value is looked at.
void DEF_ParseActorProperty(FScriptScanner &sc, ActorParseRecord &record)
{
	const std::string name = ReadPropertyName(sc);
	const FPropertyRow *row = FindProperty(name);
	// The code below dereferences row, so it depends on SC_RaiseScriptError not returning.
	if (row == nullptr)
		sc.SC_RaiseScriptError("\"%s\" is an unknown actor property\n", name.c_str());
	// Goes by the class being defined, which must therefore have its parent already. This check is
	// what makes the subclass member pointers usable: "weapon.kickback" in an actor not derived
	// from AWeapon would otherwise write to a field its defaults do not have.
	if (!record.Info->Class->IsDescendantOf(row->RequiredClass))
	{
		sc.SC_RaiseScriptError("\"%s\" requires an actor of type \"%s\"\n", name.c_str(),
		                       row->RequiredClass->TypeName.GetText());
	}
	RunRow(*row, sc, record);
}

// Call once, after the last line of the body. Fields and metadata are written as their lines are
// read, but states, labels and drop items are gathered over the whole block and reach the class
// only here.
void DEF_FinishActorStates(FScriptScanner &sc, ActorParseRecord &record)
{
	AActor *defaults = DefaultsOf(record);
	DEF_InstallStates(sc, record.Info, defaults, record);
	DEF_InstallStateLabels(record.Info, defaults);
	// Has to wait for the end of the block, since a further drop item line may still add to the
	// list.
	InstallDropItems(record);
	// Touching an item is what picks it up.
	if (record.Info->Class->IsDescendantOf(&AInventory::StaticClass))
		MakePickable(defaults);
}

// Property lines of ACTOR bodies: the table itself, what each property stores
// and where, the refusals with their lines, the old-style state values,
// skip_super, the game-dependent values and the lines of properties whose
// values have forms of their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "actordefs/classmeta.h"
#include "actordefs/d_dropitems.h"
#include "actordefs/d_expressions.h"
#include "actordefs/d_parse.h"
#include "actordefs/d_properties.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "actordefs/labelbuilder.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/sc_man.h"
#include "game/d_gameprofile.h"
#include "games/vendil/p_conversation.h"
#include "objects/inventory/a_inventory.h"
#include "objects/mapthings/a_morphprojectile.h"
#include "play/actors/actor.h"
#include "render/r_sprites.h"
#include "sound/s_soundtable.h"
#include "tests/actordefs/actordefs_support.h"

namespace
{
// Refusals that quote a property name bring their own newline, and this adds another. The rows
// below write the first one out so that the whole text can be compared.
std::string Error(int line, const std::string &message)
{
	return "Script error, \"TEST\" line " + std::to_string(line) + ":\n" + message + "\n";
}

// The sound the sound-valued rows name; registered once, after a first
// record so that its id is never 0.
constexpr const char *TestSound = "props/sound";
uint32_t TestSoundId()
{
	// A local static is set up on the first call only, so later tests get the same id without
	// adding the records again.
	static const uint32_t id = [] {
		S_AddSoundRecord("props/first", -1);
		S_AddSoundRecord(TestSound, -1);
		// Rebuilt after both records are in and before the lookup by name that follows.
		S_RebuildSoundHash();
		return S_SoundIdOf(TestSound);
	}();
	return id;
}

// Only the specialisation for member pointers has a body, so using it with any other type does not
// compile.
template <typename T>
struct FMemberOwner;
// Splits a member pointer's type into class and field type. For &AAmmo::BackpackAmount it gives
// AAmmo, so the readers need only the member and find the type to cast to by themselves. An
// inherited member gives the class that declares it.
template <typename C, typename T>
struct FMemberOwner<T C::*>
{
	using Class = C;
};

// Names compare by their index. As a plain function it is preferred to the template below for an
// FNameRef.
int64_t AsNumber(FNameRef name)
{
	return name.GetIndex();
}
template <typename T>
int64_t AsNumber(T value)
{
	// Widening keeps the value: a signed -5 stays -5, while an unsigned 0x80000000 stays positive,
	// as the row for weapon piece 32 expects.
	return int64_t(value);
}

// Readers of the class's defaults, which are never constructed.
using FReader = int64_t (*)(FObjectClass *cls);

// The member is a template argument and not a parameter, so every reader has the same signature
// and the table can hold them as plain function pointers.
template <auto Member>
DEFAULTS_ACCESS int64_t FieldOf(FObjectClass *cls)
{
	using C = typename FMemberOwner<decltype(Member)>::Class;
	// The cast is unchecked: the row's Parent must be C or derive from it.
	return AsNumber(reinterpret_cast<const C *>(cls->Defaults)->*Member);
}
// Index is fixed at compile time and not compared with the array's length, so a row must name an
// element that exists.
template <auto Member, int Index>
DEFAULTS_ACCESS int64_t ElementOf(FObjectClass *cls)
{
	using C = typename FMemberOwner<decltype(Member)>::Class;
	return AsNumber((reinterpret_cast<const C *>(cls->Defaults)->*Member)[Index]);
}
template <auto Member, uint32_t Bits>
DEFAULTS_ACCESS int64_t BitsOf(FObjectClass *cls)
{
	using C = typename FMemberOwner<decltype(Member)>::Class;
	// Made unsigned before masking, so that a set top bit is not spread into the upper half of the
	// 64-bit result.
	return int64_t(uint32_t(reinterpret_cast<const C *>(cls->Defaults)->*Member) & Bits);
}
template <uint32_t Key>
int64_t MetaIntOf(FObjectClass *cls)
{
	// The fallback is a number no row expects from this reader, so a key that was not stored fails
	// the row instead of looking like a value.
	return cls->Meta.GetInt(Key, INT32_MIN);
}
template <uint32_t Key>
int64_t MetaFixedOf(FObjectClass *cls)
{
	// A missing key must differ from -1 here, because -1 is a stored value: "burnheight 0" and
	// "deathheight -3" both give it.
	return cls->Meta.GetFixed(Key, INT32_MIN);
}
// After the parse the pointer field holds the index of the decal's name, not an address. It may be
// compared as a number but not followed.
DEFAULTS_ACCESS int64_t DecalOf(FObjectClass *cls)
{
	return int64_t(reinterpret_cast<uintptr_t>(reinterpret_cast<const AActor *>(cls->Defaults)->decal));
}
// The spawn number lives in the class info, not in the defaults, so no cast is needed.
int64_t SpawnIdOf(FObjectClass *cls)
{
	return cls->ActorInfo->SpawnID;
}
// An expression's value, an integer damage as it is.
DEFAULTS_ACCESS int64_t DamageValueOf(FObjectClass *cls)
{
	// The field has two meanings, told apart by one flag bit: a plain amount, or the number of a
	// stored expression.
	const int32_t damage = reinterpret_cast<const AActor *>(cls->Defaults)->damage;
	if ((damage & AActor::DamageExpressionFlag) == 0)
		return damage;
	// The mask removes the flag and leaves the expression's number. It is worked out without an
	// actor, so a row may only use expressions that need none, such as (3 + 4).
	return DEF_EvaluateExpressionInt(damage & AActor::DamageExpressionMask, nullptr, cls);
}

// The table is built before names and sounds have their numbers. Rows that depend on one set Name
// or Sound instead, and the test looks the number up when it runs.
struct FValueCase
{
	const char *Body;      // the ACTOR body's lines
	// Must be a class that the property accepts; otherwise the parse is refused before anything is
	// read.
	const char *Parent;    // of class Foo
	FReader Read;
	int64_t Value;
	const char *Name = nullptr;  // the value is this name's index instead
	bool Sound = false;          // the value is the test sound's id instead
};

// 16.16 fixed point: 0.25 gives 16384 and -3 gives -196608. Fractions finer than 1/65536 are cut
// towards zero.
constexpr int64_t Fixed(double value)
{
	return int64_t(value * 65536);
}

// One body may appear several times, each time with a reader for another place it writes. Some
// values are worked out, not copied. A colour range is put in order, limited to 0..255 and packed
// as low + high * 256: 112 and 127 give 0x7F70 either way round, 300 and -1 give 0xFF00. Weapon
// piece n becomes bit n - 1, so piece 3 is 4 and piece 33, past the 32 bits, is 0. Spawn classes
// add up, and Any clears what came before.
const FValueCase ValueCases[] = {
	{"activesound \"props/sound\"", "Actor", FieldOf<&AActor::activesound>, 0, nullptr, true},
	{"alpha 0.25", "Actor", FieldOf<&AActor::alpha>, Fixed(0.25)},
	{"ammo.backpackamount 10", "Ammo", FieldOf<&AAmmo::BackpackAmount>, 10},
	{"ammo.backpackmaxamount 400", "Ammo", FieldOf<&AAmmo::BackpackMaxAmount>, 400},
	{"ammo.dropamount 5", "Ammo", MetaIntOf<AIMETA_DropAmount>, 5},
	{"args 7", "Actor", ElementOf<&AActor::args, 0>, 7},
	{"args 7, 8", "Actor", ElementOf<&AActor::args, 1>, 8},
	{"args 7, 8", "Actor", ElementOf<&AActor::args, 2>, 0},
	{"args 7, 8", "Actor", BitsOf<&AActor::flagword2, AActor::MF2_ARGSDEFINED>, AActor::MF2_ARGSDEFINED},
	{"args 1, 2, 3, 4, -5", "Actor", ElementOf<&AActor::args, 4>, -5},
	{"armor.maxbonus 2", "BasicArmorBonus", FieldOf<&ABasicArmorBonus::MaxBonus>, 2},
	{"armor.maxbonusmax 100", "BasicArmorBonus", FieldOf<&ABasicArmorBonus::MaxBonusMax>, 100},
	{"armor.maxsaveamount 200", "BasicArmorBonus", FieldOf<&ABasicArmorBonus::MaxSaveAmount>, 200},
	{"armor.saveamount 100", "BasicArmorPickup", FieldOf<&ABasicArmorPickup::SaveAmount>, 100},
	{"armor.saveamount 1", "BasicArmorBonus", FieldOf<&ABasicArmorBonus::SaveAmount>, 1},
	{"armor.savepercent 50", "BasicArmorPickup", FieldOf<&ABasicArmorPickup::SavePercent>, Fixed(0.5)},
	{"armor.savepercent 150", "BasicArmorBonus", FieldOf<&ABasicArmorBonus::SavePercent>, Fixed(1)},
	{"armor.savepercent -5", "BasicArmorBonus", FieldOf<&ABasicArmorBonus::SavePercent>, 0},
	{"armor.savepercent 1e300", "BasicArmorBonus", FieldOf<&ABasicArmorBonus::SavePercent>, Fixed(1)},
	{"armor.savepercent nan", "BasicArmorBonus", FieldOf<&ABasicArmorBonus::SavePercent>, 0},
	{"attacksound \"props/sound\"", "Actor", FieldOf<&AActor::attacksound>, 0, nullptr, true},
	{"bloodtype Red", "Actor", MetaIntOf<ACMETA_AxeBloodType>, 0, "Red"},
	{"bloodtype Red, Green", "Actor", MetaIntOf<ACMETA_BloodType>, 0, "Red"},
	{"bloodtype Red, Green", "Actor", MetaIntOf<ACMETA_AxeBloodType>, 0, "Green"},
	{"bloodtype Red, Green, Blue", "Actor", MetaIntOf<ACMETA_BloodSplatterType>, 0, "Green"},
	{"bloodtype Red, Green, Blue", "Actor", MetaIntOf<ACMETA_AxeBloodType>, 0, "Blue"},
	{"bouncecount 3", "Actor", FieldOf<&AActor::bouncecount>, 3},
	{"bouncefactor 0.5", "Actor", FieldOf<&AActor::bouncefactor>, Fixed(0.5)},
	{"bouncefactor 2", "Actor", FieldOf<&AActor::bouncefactor>, Fixed(1)},
	{"bouncefactor -1", "Actor", FieldOf<&AActor::bouncefactor>, 0},
	{"burnheight 12", "Actor", MetaFixedOf<ACMETA_BurnHeight>, Fixed(12)},
	{"burnheight 0", "Actor", MetaFixedOf<ACMETA_BurnHeight>, -1},
	{"cameraheight 30.5", "Actor", MetaFixedOf<ACMETA_CameraHeight>, Fixed(30.5)},
	{"monster\nclearflags", "Actor", FieldOf<&AActor::flagword1>, 0},
	{"args 1\nmonster\nclearflags", "Actor", FieldOf<&AActor::flagword2>, AActor::MF2_ARGSDEFINED},
	{"monster\nclearflags", "Actor", FieldOf<&AActor::flagword3>, 0},
	{"monster\nclearflags", "Actor", FieldOf<&AActor::flagword4>, 0},
	{"damage 7", "Actor", FieldOf<&AActor::damage>, 7},
	{"damage 1073741823", "Actor", FieldOf<&AActor::damage>, 0x3FFFFFFF},
	{"damage (3 + 4)", "Actor", BitsOf<&AActor::damage, AActor::DamageExpressionFlag>, AActor::DamageExpressionFlag},
	{"damage (3 + 4)", "Actor", DamageValueOf, 7},
	{"damagetype Fire", "Actor", FieldOf<&AActor::damagetype>, 0, "Fire"},
	{"damagetype normal", "Actor", FieldOf<&AActor::damagetype>, 0},
	{"deathheight 10", "Actor", MetaFixedOf<ACMETA_DeathHeight>, Fixed(10)},
	{"deathheight -3", "Actor", MetaFixedOf<ACMETA_DeathHeight>, -1},
	{"deathsound \"props/sound\"", "Actor", FieldOf<&AActor::deathsound>, 0, nullptr, true},
	{"decal Scorch", "Actor", DecalOf, 0, "Scorch"},
	{"donthurtshooter", "Actor", MetaIntOf<ACMETA_DontHurtShooter>, 1},
	{"explosiondamage 128", "Actor", MetaIntOf<ACMETA_ExplosionDamage>, 128},
	{"explosionradius 64", "Actor", MetaIntOf<ACMETA_ExplosionRadius>, 64},
	{"fastspeed 20", "Actor", MetaFixedOf<ACMETA_FastSpeed>, Fixed(20)},
	{"floatspeed 4", "Actor", FieldOf<&AActor::floatspeed>, Fixed(4)},
	{"gibhealth -40", "Actor", MetaIntOf<ACMETA_GibHealth>, -40},
	{"gravity 0.5", "Actor", FieldOf<&AActor::gravity>, Fixed(0.5)},
	{"gravity 0.5", "Actor", BitsOf<&AActor::flagword1, AActor::MF_NOGRAVITY>, 0},
	{"gravity 0", "Actor", FieldOf<&AActor::gravity>, 0},
	{"gravity 0", "Actor", BitsOf<&AActor::flagword1, AActor::MF_NOGRAVITY>, AActor::MF_NOGRAVITY},
	{"health 60", "Actor", FieldOf<&AActor::health>, 60},
	{"HEALTH 61", "Actor", FieldOf<&AActor::health>, 61},
	{"health.lowmessage 25, \"Low\"", "Health", MetaIntOf<AIMETA_LowHealth>, 25},
	{"height 56", "Actor", FieldOf<&AActor::height>, Fixed(56)},
	{"hitobituary \"x\"\nhowlsound \"props/sound\"", "Actor", MetaIntOf<ACMETA_HowlSound>, 0, nullptr, true},
	{"inventory.amount 5", "Inventory", FieldOf<&AInventory::Amount>, 5},
	{"Inventory.GiveQuest 3", "Inventory", MetaIntOf<AIMETA_GiveQuest>, 3},
	{"inventory.maxamount 50", "Inventory", FieldOf<&AInventory::MaxAmount>, 50},
	{"inventory.pickupsound \"props/sound\"", "Inventory", FieldOf<&AInventory::PickupSound>, 0, nullptr, true},
	{"inventory.respawntics 350", "Inventory", FieldOf<&AInventory::RespawnTics>, 350},
	{"inventory.usesound \"props/sound\"", "Inventory", FieldOf<&AActor::usesound>, 0, nullptr, true},
	{"mass 100", "Actor", FieldOf<&AActor::mass>, 100},
	{"maxdropoffheight 24", "Actor", FieldOf<&AActor::maxdropoffheight>, Fixed(24)},
	{"maxstepheight 40", "Actor", FieldOf<&AActor::maxstepheight>, Fixed(40)},
	// Map units beyond 32767 do not fit 16.16: saturated.
	{"maxstepheight 40000", "Actor", FieldOf<&AActor::maxstepheight>, INT32_MAX},
	{"maxdropoffheight -40000", "Actor", FieldOf<&AActor::maxdropoffheight>, INT32_MIN},
	{"maxtargetrange 512", "Actor", FieldOf<&AActor::maxtargetrange>, Fixed(512)},
	{"meleedamage 3", "Actor", MetaIntOf<ACMETA_MeleeDamage>, 3},
	{"meleerange 64", "Actor", FieldOf<&AActor::meleerange>, Fixed(64)},
	{"meleesound \"props/sound\"", "Actor", MetaIntOf<ACMETA_MeleeSound>, 0, nullptr, true},
	{"meleethreshold 196", "Actor", FieldOf<&AActor::meleethreshold>, Fixed(196)},
	{"minmissilechance 200", "Actor", FieldOf<&AActor::minmissilechance>, 200},
	{"missileheight 32", "Actor", MetaFixedOf<ACMETA_MissileHeight>, Fixed(32)},
	{"missiletype Rocket", "Actor", MetaIntOf<ACMETA_MissileName>, 0, "Rocket"},
	{"monster", "Actor", FieldOf<&AActor::flagword1>, AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_COUNTKILL},
	{"monster", "Actor", FieldOf<&AActor::flagword2>,
	 AActor::MF2_CANPASS | AActor::MF2_CANPUSHWALLS | AActor::MF2_ACTIVATEMCROSS},
	{"monster", "Actor", FieldOf<&AActor::flagword3>, AActor::MF3_ISMONSTER},
	{"monster", "Actor", FieldOf<&AActor::flagword4>, AActor::MF4_CANUSEWALLS},
	{"morphprojectile.monsterclass Chicken", "MorphProjectile", FieldOf<&AMorphProjectile::MonsterClass>, 0,
	 "Chicken"},
	{"morphprojectile.playerclass ChickenPlayer", "MorphProjectile", FieldOf<&AMorphProjectile::PlayerClass>, 0,
	 "ChickenPlayer"},
	{"painsound \"props/sound\"", "Actor", FieldOf<&AActor::painsound>, 0, nullptr, true},
	{"player.attackzoffset 8", "PlayerPawn", FieldOf<&APlayerPawn::attackzoffset>, Fixed(8)},
	{"player.colorrange 112 127", "PlayerPawn", MetaIntOf<APMETA_ColorRange>, 0x7F70},
	{"player.colorrange 127, 112", "PlayerPawn", MetaIntOf<APMETA_ColorRange>, 0x7F70},
	{"player.colorrange 300, -1", "PlayerPawn", MetaIntOf<APMETA_ColorRange>, 0xFF00},
	{"player.forwardmove 1 0.5", "PlayerPawn", ElementOf<&APlayerPawn::forwardmove, 1>, Fixed(0.5)},
	{"player.forwardmove 0.75", "PlayerPawn", ElementOf<&APlayerPawn::forwardmove, 1>, Fixed(0.75)},
	{"player.forwardmove 1, 0.5", "PlayerPawn", ElementOf<&APlayerPawn::forwardmove, 0>, Fixed(1)},
	{"player.healradiustype Armor", "PlayerPawn", MetaIntOf<APMETA_HealingRadius>, 0, "Armor"},
	{"player.invulnerabilitymode Reflective", "PlayerPawn", MetaIntOf<APMETA_InvulMode>, 0, "Reflective"},
	{"player.jumpz 8", "PlayerPawn", FieldOf<&APlayerPawn::jumpz>, Fixed(8)},
	{"player.maxhealth 150", "PlayerPawn", FieldOf<&APlayerPawn::maxhealth>, 150},
	{"player.morphweapon Beak", "PlayerPawn", FieldOf<&APlayerPawn::morphweapon>, 0, "Beak"},
	{"player.runhealth 25", "PlayerPawn", FieldOf<&APlayerPawn::runhealth>, 25},
	{"player.sidemove 0.5, 0.25", "PlayerPawn", ElementOf<&APlayerPawn::sidemove, 0>, Fixed(0.5)},
	{"player.sidemove 0.5, 0.25", "PlayerPawn", ElementOf<&APlayerPawn::sidemove, 1>, Fixed(0.25)},
	{"player.spawnclass Fighter\nplayer.spawnclass Mage", "PlayerPawn", BitsOf<&APlayerPawn::spawnclass, 0xE0>, 0xA0},
	{"player.spawnclass Cleric\nplayer.spawnclass Any", "PlayerPawn", BitsOf<&APlayerPawn::spawnclass, 0xE0>, 0},
	{"player.spawnclass Any\nplayer.spawnclass 3", "PlayerPawn", BitsOf<&APlayerPawn::spawnclass, 0xE0>, 0x60},
	{"player.spawnclass Any\nplayer.spawnclass Nobody", "PlayerPawn", BitsOf<&APlayerPawn::spawnclass, 0xE0>, 0},
	{"player.talvoarmor 1, 2, 3, 4, 5.5", "PlayerPawn", MetaFixedOf<APMETA_Armor0>, Fixed(1)},
	{"player.talvoarmor 1, 2, 3, 4, 5.5", "PlayerPawn", MetaFixedOf<APMETA_Armor4>, Fixed(5.5)},
	{"player.viewheight 41", "PlayerPawn", FieldOf<&APlayerPawn::viewheight>, Fixed(41)},
	{"poisondamage 5", "Actor", MetaIntOf<ACMETA_PoisonDamage>, 5},
	{"powerup.duration -60", "PowerupGiver", FieldOf<&APowerupGiver::EffectTics>, -60},
	{"powerup.mode Cumulative", "PowerupGiver", FieldOf<&APowerupGiver::Mode>, 0, "Cumulative"},
	{"projectile", "Actor", FieldOf<&AActor::flagword1>,
	 AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY | AActor::MF_DROPOFF | AActor::MF_MISSILE},
	{"projectile", "Actor", FieldOf<&AActor::flagword2>,
	 AActor::MF2_NOTELEPORT | AActor::MF2_ACTIVATEIMPACT | AActor::MF2_ACTIVATEPCROSS},
	{"puzzleitem.number 7", "PuzzleItem", FieldOf<&APuzzleItem::PuzzleItemNumber>, 7},
	{"radius 20.5", "Actor", FieldOf<&AActor::radius>, Fixed(20.5)},
	// Read through single precision: double arithmetic would give 0x1000001.
	{"radius 256.0000152587890625", "Actor", FieldOf<&AActor::radius>, 0x1000000},
	{"radiusdamagefactor 0.5", "Actor", MetaFixedOf<ACMETA_RadiusDamageFactor>, Fixed(0.5)},
	{"reactiontime 8", "Actor", FieldOf<&AActor::reactiontime>, 8},
	{"renderstyle None", "Actor", FieldOf<&AActor::renderstyle>, 0x00000000},
	{"renderstyle Normal", "Actor", FieldOf<&AActor::renderstyle>, 0x02030201},
	{"renderstyle Fuzzy", "Actor", FieldOf<&AActor::renderstyle>, 0x00030204},
	{"renderstyle SoulTrans", "Actor", FieldOf<&AActor::renderstyle>, 0x01030201},
	{"renderstyle OptFuzzy", "Actor", FieldOf<&AActor::renderstyle>, 0x00030205},
	{"renderstyle Stencil", "Actor", FieldOf<&AActor::renderstyle>, 0x08030201},
	{"renderstyle Translucent", "Actor", FieldOf<&AActor::renderstyle>, 0x00030201},
	{"renderstyle Add", "Actor", FieldOf<&AActor::renderstyle>, 0x00010201},
	{"scale 0.25", "Actor", FieldOf<&AActor::xscale>, Fixed(0.25)},
	{"scale 0.25", "Actor", FieldOf<&AActor::yscale>, Fixed(0.25)},
	{"seesound \"props/sound\"", "Actor", FieldOf<&AActor::seesound>, 0, nullptr, true},
	{"spawnid 255", "Actor", SpawnIdOf, 255},
	{"speed 8", "Actor", FieldOf<&AActor::speed>, Fixed(8)},
	{"vspeed -3", "Actor", FieldOf<&AActor::MomZ>, Fixed(-3)},
	{"weapon.ammogive 20", "Weapon", FieldOf<&AWeapon::AmmoGive1>, 20},
	{"weapon.ammogive1 21", "Weapon", FieldOf<&AWeapon::AmmoGive1>, 21},
	{"weapon.ammogive2 22", "Weapon", FieldOf<&AWeapon::AmmoGive2>, 22},
	{"weapon.ammotype Shells", "Weapon", FieldOf<&AWeapon::AmmoTypeName1>, 0, "Shells"},
	{"weapon.ammotype1 Cells", "Weapon", FieldOf<&AWeapon::AmmoTypeName1>, 0, "Cells"},
	{"weapon.ammotype2 Rockets", "Weapon", FieldOf<&AWeapon::AmmoTypeName2>, 0, "Rockets"},
	{"weapon.ammouse 2", "Weapon", FieldOf<&AWeapon::AmmoUse1>, 2},
	{"weapon.ammouse1 3", "Weapon", FieldOf<&AWeapon::AmmoUse1>, 3},
	{"weapon.ammouse2 4", "Weapon", FieldOf<&AWeapon::AmmoUse2>, 4},
	{"Weapon.KICKBACK 150", "Weapon", FieldOf<&AWeapon::Kickback>, 150},
	{"weapon.readysound \"props/sound\"", "Weapon", FieldOf<&AWeapon::ReadySound>, 0, nullptr, true},
	{"weapon.selectionorder 700", "Weapon", FieldOf<&AWeapon::SelectionOrder>, 700},
	{"weapon.sisterweapon PoweredGun", "Weapon", FieldOf<&AWeapon::SisterWeaponTypeName>, 0, "PoweredGun"},
	{"weapon.upsound \"props/sound\"", "Weapon", FieldOf<&AWeapon::UpSound>, 0, nullptr, true},
	{"weapon.yadjust 2.5", "Weapon", FieldOf<&AWeapon::YAdjust>, Fixed(2.5)},
	{"weaponpiece.number 0", "WeaponPiece", FieldOf<&AWeaponPiece::PieceValue>, 0},
	{"weaponpiece.number 1", "WeaponPiece", FieldOf<&AWeaponPiece::PieceValue>, 1},
	{"weaponpiece.number 3", "WeaponPiece", FieldOf<&AWeaponPiece::PieceValue>, 4},
	{"weaponpiece.number 32", "WeaponPiece", FieldOf<&AWeaponPiece::PieceValue>, 0x80000000},
	{"weaponpiece.number 33", "WeaponPiece", FieldOf<&AWeaponPiece::PieceValue>, 0},
	// n - 1 is taken as a byte: 257 is piece 1.
	{"weaponpiece.number 257", "WeaponPiece", FieldOf<&AWeaponPiece::PieceValue>, 1},
	{"weaponpiece.weapon Quietus", "WeaponPiece", FieldOf<&AWeaponPiece::WeaponClassName>, 0, "Quietus"},
	{"woundhealth 10", "Actor", MetaIntOf<ACMETA_WoundHealth>, 10},
	{"xscale 0.5", "Actor", FieldOf<&AActor::xscale>, Fixed(0.5)},
	{"yscale 2", "Actor", FieldOf<&AActor::yscale>, Fixed(2)},
};

// Covers texts kept in the class's meta data under Key. They are apart from the number rows
// because they are compared by content.
struct FTextCase
{
	const char *Body;
	const char *Parent;
	uint32_t Key;
	const char *Text;
};

// The low-health property stores two things from one line: its text is checked here, its number
// among the value rows.
const FTextCase TextCases[] = {
	{"obituary \"%o was hit by %k\"", "Actor", ACMETA_Obituary, "%o was hit by %k"},
	{"hitobituary \"%o was bitten\"", "Actor", ACMETA_HitObituary, "%o was bitten"},
	{"tag \"Big %s thing\"", "Actor", ACMETA_Tag, "Big %s thing"},
	{"player.displayname \"Marine\"", "PlayerPawn", APMETA_DisplayName, "Marine"},
	// Sound classes name lumps and definitions: no blanks.
	{"player.soundclass \"big guy two\"", "PlayerPawn", APMETA_SoundClass, "big_guy_two"},
	{"health.lowmessage 25, \"You need %s!\"", "Health", AIMETA_LowHealthMessage, "You need %s!"},
	{"puzzleitem.failmessage \"It will not fit\"", "PuzzleItem", AIMETA_PuzzFailMessage, "It will not fit"},
};

class ActorProperties : public ::testing::Test
{
protected:
	void SetUp() override { PrepareActorInfoOnce(); }
};

std::string ActorText(const char *parent, const char *body)
{
	return std::string("ACTOR Foo : ") + parent + "\n{\n" + body + "\n}\n";
}

TEST_F(ActorProperties, TheTableIsSortedByByteOrderWithUniqueLowerCaseNames)
{
	// An exact count, so a property added to or taken from the table must change this number too.
	ASSERT_EQ(DEF_PropertyCount(), 142u);
	for (size_t i = 0; i < DEF_PropertyCount(); ++i)
	{
		// Read through the index alone, so the loop sees the names in the order in which the table
		// holds them.
		const std::string name = DEF_PropertyName(i);
		SCOPED_TRACE(name);
		EXPECT_EQ(name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
		// The first entry has no neighbour, and i - 1 would wrap around at 0.
		if (i > 0)
		{
			// Strictly less, which proves the order and rules out two equal names in one
			// comparison.
			EXPECT_LT(strcmp(DEF_PropertyName(i - 1), name.c_str()), 0);
		}
	}
	// One past the end gives null, so a caller can also walk the names until null.
	EXPECT_EQ(DEF_PropertyName(DEF_PropertyCount()), nullptr);
}

// Each row defines Foo anew from its parent, then reads one place of the finished class. The error
// text is compared with "" first, so a refused line shows its message and not a wrong value.
TEST_F(ActorProperties, EachPropertyStoresItsValueInItsPlace)
{
	const int64_t soundId = TestSoundId();
	// An id of 0 could not be told from a field that no property wrote.
	ASSERT_NE(soundId, 0);
	for (const FValueCase &test : ValueCases)
	{
		SCOPED_TRACE(test.Body);
		FDefinitionsScope scope;
		ASSERT_EQ(ParseDefinitions(ActorText(test.Parent, test.Body)), "");
		FObjectClass *cls = ClassNamed("Foo");
		ASSERT_NE(cls, nullptr);
		// Name comes before Sound, so in a row that set both the sound's id would win.
		int64_t expected = test.Value;
		if (test.Name != nullptr)
			expected = FNameRef(test.Name).GetIndex();
		if (test.Sound)
			expected = soundId;
		// The reader runs while the scope still lives; at the end of the pass the class is taken
		// back.
		EXPECT_EQ(test.Read(cls), expected);
	}
}

// Texts reach output only as arguments: a "%s" in one stays as it is.
TEST_F(ActorProperties, TextPropertiesStoreTheirTextsAsWritten)
{
	for (const FTextCase &test : TextCases)
	{
		SCOPED_TRACE(test.Body);
		FDefinitionsScope scope;
		ASSERT_EQ(ParseDefinitions(ActorText(test.Parent, test.Body)), "");
		const char *text = ClassNamed("Foo")->Meta.GetString(test.Key);
		// A key that was not stored must stop here, before the text is compared.
		ASSERT_NE(text, nullptr);
		EXPECT_STREQ(text, test.Text);
	}
}

// Kept out of the value table because the expected number is that of a sprite name, not of an
// FNameRef.
TEST_F(ActorProperties, TheCrouchSpriteIsTheSpriteNumberOfItsUpperCaseName)
{
	FDefinitionsScope scope;
	ASSERT_EQ(ParseDefinitions(ActorText("PlayerPawn", "player.crouchsprite plyc")), "");
	// The arguments hold the answer: the text says plyc and the lookup asks for PLYC, so the
	// numbers agree only if the parser changed the case before it registered the sprite.
	EXPECT_EQ(FieldOf<&APlayerPawn::crouchsprite>(ClassNamed("Foo")), FindOrAddSpriteName("PLYC"));
}

// The complete text is given, not only a body, since the line of the error depends on how it is
// laid out.
struct FErrorCase
{
	const char *Text;
	std::string Error;
};

TEST_F(ActorProperties, BadValuesAndWrongClassesAreRefusedWithTheirLine)
{
	const FErrorCase cases[] = {
		{"ACTOR Foo\n{\n gravity -1\n}", Error(3, "Gravity must not be negative.")},
		{"ACTOR Foo { weapon.kickback 5 }", Error(1, "\"weapon.kickback\" requires an actor of type \"Weapon\"\n")},
		{"ACTOR Foo { Inventory.Amount 5 }", Error(1, "\"inventory.amount\" requires an actor of type \"Inventory\"\n")},
		{"ACTOR Foo : Armor { armor.saveamount 5 }", Error(1, "\"armor.saveamount\" requires an actor of type \"Armor\"\n")},
		{"ACTOR Foo { armor.savepercent 5 }", Error(1, "\"armor.savepercent\" requires an actor of type \"Armor\"\n")},
		{"ACTOR Foo : BasicArmorPickup { armor.maxbonus 5 }",
		 Error(1, "\"armor.maxbonus\" requires an actor of type \"BasicArmorBonus\"\n")},
		{"ACTOR Foo : Inventory { health.lowmessage 5, \"x\" }",
		 Error(1, "\"health.lowmessage\" requires an actor of type \"Health\"\n")},
		{"ACTOR Foo : Inventory { player.jumpz 5 }",
		 Error(1, "\"player.jumpz\" requires an actor of type \"PlayerPawn\"\n")},
		// A prefixed property needs its prefix.
		{"ACTOR Foo : Weapon { kickback 5 }", Error(1, "\"kickback\" is an unknown actor property\n")},
		{"ACTOR Foo { spawnid 256 }", Error(1, "SpawnID must be in the range [0,255]")},
		{"ACTOR Foo { spawnid -1 }", Error(1, "SpawnID must be in the range [0,255]")},
		// From bit 30 on an integer would read back as an expression.
		{"ACTOR Foo { damage 1073741824 }", Error(1, "Damage must be in the range [0,1073741823]")},
		{"ACTOR Foo { damage -1 }", Error(1, "Damage must be in the range [0,1073741823]")},
		{"ACTOR Foo\n{\n damage (1 +\n 2\n}", Error(5, "Expected ')' but got '}' instead.")},
		{"ACTOR Foo { renderstyle Shiny }", Error(1, "Bad syntax.")},
		{"ACTOR Foo : BasicArmorBonus { armor.savepercent lots }", Error(1, "Bad numeric constant \"lots\".")},
		{"ACTOR Foo { radius wide }", Error(1, "Bad numeric constant \"wide\".")},
		{"ACTOR Foo : PlayerPawn { player.crouchsprite PLY }", Error(1, "Sprite names must be exactly 4 characters")},
		{"ACTOR Foo : PlayerPawn { player.crouchsprite PLAYS }",
		 Error(1, "Sprite names must be exactly 4 characters")},
		{"ACTOR Foo : PlayerPawn { player.talvoarmor 1, 2, 3, 4 }", Error(1, "Expected ',', got '}'.")},
		{"ACTOR Foo { death Spawn }", Error(1, "Invalid state assignment")},
		{"ACTOR Foo { death 1 }", Error(1, "Invalid state assignment")},
		{"ACTOR Foo {\nstates\n{\nSpawn:\nTNT1 A 1\nstop\n}\nstates\n{\n}\n}",
		 Error(8, "Multiple state declarations not allowed")},
	};
	for (const FErrorCase &test : cases)
	{
		SCOPED_TRACE(test.Text);
		FDefinitionsScope scope;
		// A text that is wrongly accepted also fails here, as its error would be empty.
		EXPECT_EQ(ParseDefinitions(test.Text), test.Error);
	}
}

// The state a label path names in the class, every part matching.
FActorState *LabelState(const char *cls, const char *label)
{
	// Filled with the parts of the path, so that "Death.Extreme" is looked up as two names.
	TArray<int32_t> names;
	SplitStateLabelPath(label, names);
	// The last argument asks for an exact match. Without it a path could be answered by a shorter
	// label, and a missing sub-label would go unnoticed.
	return ClassNamed(cls)->ActorInfo->FindStateByPath(int32_t(names.Size()), names.Data(), true);
}

constexpr const char *ParentWithStates =
	"ACTOR Base\n{\n states\n {\n Spawn:\n  TNT1 ABC 1\n  stop\n Death:\n  TNT1 D 1\n  stop\n }\n}\n";

// Covers the three accepted forms: a parent's label, a label with an offset, and 0 for no state.
TEST_F(ActorProperties, OldStyleStateValuesNameParentStatesOrNone)
{
	FDefinitionsScope scope;
	// Labels after PARENT are looked up in Base, not in Foo: "ice parent spawn + 0" still finds
	// state 0 although the line "spawn 0" has already emptied Foo's own Spawn. The lower-case
	// spelling shows that case does not matter.
	const std::string text = std::string(ParentWithStates) +
	                         "ACTOR Foo : Base\n{\n death PARENT Spawn + 2\n xdeath PARENT Death\n spawn 0\n"
	                         " see PARENT Nope\n ice parent spawn + 0\n}\n";
	ASSERT_EQ(ParseDefinitions(text), "");
	const FActorClassInfo *base = ClassNamed("Base")->ActorInfo;
	// The pointer sums below are only meaningful while the parent has exactly these four states.
	ASSERT_EQ(base->NumOwnedStates, 4);
	// Spawn is state 0, so + 2 is its third frame. Foo points into the parent's states and has no
	// copy.
	EXPECT_EQ(LabelState("Foo", "Death"), base->OwnedStates + 2);
	// XDeath and Ice are sub-labels of Death.
	EXPECT_EQ(LabelState("Foo", "Death.Extreme"), base->OwnedStates + 3);
	EXPECT_EQ(LabelState("Foo", "Death.Ice"), base->OwnedStates + 0);
	// A label missing in the parent gives no state and no error, as long as no offset follows it.
	EXPECT_EQ(LabelState("Foo", "See"), nullptr);
}

TEST_F(ActorProperties, AParentStateOffsetMustStayInsideTheParentsStates)
{
	// The limit is the parent's whole list and not the label's own frames: Spawn + 3 already lies
	// in Death and is accepted, Spawn + 4 is one past the end. With an offset a missing label is
	// an error, even when the offset is 0.
	const char *cases[][2] = {
		{"death PARENT Spawn + 3", ""},
		{"death PARENT Spawn + 4", "Attempt to get invalid state from actor Base\n"},
		{"death PARENT Spawn + -1", "Attempt to get invalid state from actor Base\n"},
		{"death PARENT Nope + 0", "Attempt to get invalid state from actor Base\n"},
	};
	for (const auto &test : cases)
	{
		SCOPED_TRACE(test[0]);
		FDefinitionsScope scope;
		const std::string text = std::string(ParentWithStates) + "ACTOR Foo : Base { " + test[0] + " }";
		const std::string expected = *test[1] == '\0' ? "" : Error(13, test[1]);
		EXPECT_EQ(ParseDefinitions(text), expected);
	}
}

// Gives only the actor part, which each actor class has; fields of derived types need a cast of
// their own.
DEFAULTS_ACCESS const AActor *DefaultsNamed(const char *name)
{
	return reinterpret_cast<const AActor *>(ClassNamed(name)->Defaults);
}

TEST_F(ActorProperties, SkipSuperDropsWhatTheParentGaveTheActorPart)
{
	FDefinitionsScope scope;
	// Gun changes two fields of the actor part, one field beyond it, and the labels. Gun2 changes
	// nothing itself, so whatever differs from Gun comes from skip_super.
	const std::string text =
	    "ACTOR Gun : Weapon\n{\n health 77\n radius 30\n weapon.kickback 9\n"
	    " states\n {\n See:\n  TNT1 A 1\n  stop\n }\n}\n"
	    "ACTOR Gun2 : Gun\n{\n skip_super\n}\n";
	ASSERT_EQ(ParseDefinitions(text), "");
	const AActor *actor = DefaultsNamed("Actor");
	// Compared with Actor's own defaults and not with fixed numbers, so the test holds if those
	// defaults change.
	EXPECT_EQ(FieldOf<&AActor::health>(ClassNamed("Gun2")), FieldOf<&AActor::health>(&AActor::StaticClass));
	EXPECT_EQ(FieldOf<&AActor::radius>(ClassNamed("Gun2")), FieldOf<&AActor::radius>(&AActor::StaticClass));
	EXPECT_NE(actor, nullptr);
	// Fields beyond the actor part keep the parent's values.
	EXPECT_EQ(FieldOf<&AWeapon::Kickback>(ClassNamed("Gun2")), 9);
	// The parent still has its label, so the null for Gun2 below means that it was dropped there
	// and was not missing from the start.
	EXPECT_NE(LabelState("Gun", "See"), nullptr);
	EXPECT_EQ(LabelState("Gun2", "See"), nullptr);
}

TEST_F(ActorProperties, SkipSuperAfterAStatesBlockDropsThatBlock)
{
	FDefinitionsScope scope;
	// The second block is accepted here, though two blocks in one class are normally refused:
	// skip_super also forgets that a block was read.
	const std::string text =
	    "ACTOR Foo\n{\n states\n {\n Spawn:\n  TNT1 A 1\n  stop\n }\n skip_super\n"
	    " states\n {\n See:\n  TNT1 B 2\n  stop\n }\n}\n";
	ASSERT_EQ(ParseDefinitions(text), "");
	const FActorClassInfo *info = ClassNamed("Foo")->ActorInfo;
	// One state, not two: only the block after skip_super is installed.
	ASSERT_EQ(info->NumOwnedStates, 1);
	FActorState *see = LabelState("Foo", "See");
	// Being equal to the start of the list shows that the surviving state moved to index 0.
	ASSERT_EQ(see, info->OwnedStates);
	// Frames count from 0 for A, so B is 1. With the two tics below this identifies the state as
	// the second block's.
	EXPECT_EQ(see->GetFrame(), 1);
	EXPECT_EQ(see->GetTics(), 2);
	// Asks who owns the state and not whether the label exists, since Spawn might still be
	// answered by the parent class.
	EXPECT_FALSE(info->OwnsState(LabelState("Foo", "Spawn")));
}

// Expected results for one game. Alpha is 16.16, so 0x9800 is 0.59375 and 0x6800 is 0.40625;
// BloodSplatter is either the flag's bit or 0.
struct FGameCase
{
	EGameType Game;
	int64_t Alpha;
	int64_t MaxAmount;
	int64_t BloodSplatter;
};

TEST_F(ActorProperties, GameDependentValuesFollowTheRunningGame)
{
	const FGameCase cases[] = {
		{GAME_Tesk, 0x9800, 25, 0},
		{GAME_Morvane, 0x6800, 16, AActor::MF5_BLOODSPLATTER},
		{GAME_Talvo, 0x9800, 25, AActor::MF5_BLOODSPLATTER},
		{GAME_Vendil, 0x9800, 25, 0},
	};
	for (const FGameCase &test : cases)
	{
		SCOPED_TRACE(int(test.Game));
		FScopedState state;
		// Set before the parse, because the values are chosen while the lines are read. The old
		// game comes back at the end of each pass, after the classes are gone.
		state.Hold(GameProfile.GameType, test.Game);
		FDefinitionsScope scope;
		// Three properties on one line: a property ends where its values end, not at the end of
		// the line.
		ASSERT_EQ(ParseDefinitions("ACTOR Foo : Inventory { alpha default inventory.defmaxamount projectile }"), "");
		FObjectClass *cls = ClassNamed("Foo");
		EXPECT_EQ(FieldOf<&AActor::alpha>(cls), test.Alpha);
		EXPECT_EQ(FieldOf<&AInventory::MaxAmount>(cls), test.MaxAmount);
		// The inner brackets are needed: the macro would otherwise take the comma between the
		// template arguments as the end of its first argument.
		EXPECT_EQ((BitsOf<&AActor::flagword5, AActor::MF5_BLOODSPLATTER>(cls)), test.BloodSplatter);
	}
}

// The properties with a value of their own form read only that value: the
// next line is a property again, written twice so a shared table or list
// is met a second time.
TEST_F(ActorProperties, PropertiesWithTheirOwnFormsLeaveTheNextLineAlone)
{
	// Each entry has its own way of reading values, with commas, blanks or a quoted text. Reading
	// one word too many would swallow "health", and one too few would leave a stray word to be
	// refused as a property.
	const char *lines[] = {
		"bloodcolor \"ff 00 00\"", "conversationid 1, 2, 3", "damagefactor Fire, 0.5", "dropitem Clip 255 10",
		"game Tesk", "painchance Fire, 30", "stencilcolor \"00 ff 00\"", "translation \"0:255=%[0,0,0]:[1,1,1]\"",
	};
	FScopedState state;
	// Held for the whole loop, so that what the conversationid line enters in this shared table
	// does not outlast the test.
	state.Hold(ConversationClasses);
	for (const char *line : lines)
	{
		SCOPED_TRACE(line);
		FDefinitionsScope scope;
		// The second copy has the closing brace on its own line of text, so the form must also
		// stop before a brace.
		const std::string body = std::string(line) + "\nhealth 40\n" + line + " }";
		ASSERT_EQ(ParseDefinitions("ACTOR Foo {\n" + body), "");
		// This value can only arrive if the line was read as a property again.
		EXPECT_EQ(FieldOf<&AActor::health>(ClassNamed("Foo")), 40);
	}
	const char *inventoryLines[] = {"inventory.icon ARM1A0", "inventory.pickupmessage Tesk, \"Got it\""};
	for (const char *line : inventoryLines)
	{
		SCOPED_TRACE(line);
		FDefinitionsScope scope;
		ASSERT_EQ(ParseDefinitions(std::string("ACTOR Foo : Inventory {\n") + line + "\nhealth 41\n}"), "");
		EXPECT_EQ(FieldOf<&AActor::health>(ClassNamed("Foo")), 41);
	}
	// The same property takes two forms, four numbers or the name of a map, and each must find its
	// own end.
	const char *powerupLines[] = {"powerup.color 255 0 0 0.5", "powerup.color RedMap"};
	for (const char *line : powerupLines)
	{
		SCOPED_TRACE(line);
		FDefinitionsScope scope;
		ASSERT_EQ(ParseDefinitions(std::string("ACTOR Foo : PowerupGiver {\n") + line + "\nhealth 43\n}"), "");
		EXPECT_EQ(FieldOf<&AActor::health>(ClassNamed("Foo")), 43);
	}
	// These need a PlayerPawn parent, as the classes used above do not accept the player
	// properties.
	const char *playerLines[] = {"player.damagescreencolor \"ff 00 00\"", "player.scoreicon STFB0",
	                             "player.startitem Pistol, 1"};
	for (const char *line : playerLines)
	{
		SCOPED_TRACE(line);
		FDefinitionsScope scope;
		ASSERT_EQ(ParseDefinitions(std::string("ACTOR Foo : PlayerPawn {\n") + line + "\nhealth 42\n}"), "");
		EXPECT_EQ(FieldOf<&AActor::health>(ClassNamed("Foo")), 42);
	}
}

DEFAULTS_ACCESS const AWeapon *WeaponNamed(const char *name)
{
	// The cast relies on the named class being a weapon; nothing here checks it.
	return reinterpret_cast<const AWeapon *>(ClassNamed(name)->Defaults);
}

DEFAULTS_ACCESS const FObjectClass *AmmoTypeOf(const char *name, int which)
{
	const AWeapon *weapon = WeaponNamed(name);
	// Any number other than 1 or 2 gives the sister weapon; the test uses 3 for it.
	return which == 1 ? weapon->AmmoType1 : which == 2 ? weapon->AmmoType2 : weapon->SisterWeaponType;
}

// The field is filled by the finishing step, so this is meant to be read after it.
DEFAULTS_ACCESS const FObjectClass *PieceWeaponOf(const char *name)
{
	return reinterpret_cast<const AWeaponPiece *>(ClassNamed(name)->Defaults)->WeaponClass;
}

// The finishing step turns the names into classes; a name not given is no
// class.
TEST_F(ActorProperties, FinishingTheDefinitionsGivesWeaponsTheirNamedClasses)
{
	FDefinitionsScope scope;
	// The piece names a gun that is defined only after it, and the gun names itself as its sister.
	// Both work because the names are turned into classes once all texts are read.
	ASSERT_EQ(ParseDefinitions("ACTOR PropsAmmo : Ammo {}\n"
	                           "ACTOR PropsPiece : WeaponPiece { weaponpiece.weapon PropsGun }\n"
	                           "ACTOR PropsGun : Weapon { health 3 weapon.ammotype PropsAmmo "
	                           "weapon.sisterweapon PropsGun }"),
	          "");
	DEF_FinishDefinitions();
	EXPECT_EQ(AmmoTypeOf("PropsGun", 1), ClassNamed("PropsAmmo"));
	// No second ammo was named, and this must end as null, not as an error or some class.
	EXPECT_EQ(AmmoTypeOf("PropsGun", 2), nullptr);
	EXPECT_EQ(AmmoTypeOf("PropsGun", 3), ClassNamed("PropsGun"));
	// The finishing step also clears the name once it has put the class in its place, which leaves
	// index 0.
	EXPECT_EQ(FieldOf<&AWeapon::AmmoTypeName1>(ClassNamed("PropsGun")), 0);
	EXPECT_EQ(PieceWeaponOf("PropsPiece"), ClassNamed("PropsGun"));
}
}  // namespace

namespace
{
// The end of a block that declared drop items, as the drop-item property
// leaves its parse record.
void FinishWithDropItems(FObjectClass *parent, const char *name, const std::vector<FDropItem> &items)
{
	FScriptScanner sc;
	// Opened on an empty text, since nothing is read from it; the calls below take a scanner.
	sc.SC_OpenFromMemory("TEST", "", 0);
	FObjectClass *cls = DEF_DeriveActorClass(sc, parent, name);
	// Must come before the finishing call, which builds the labels from what the builder holds. It
	// is given the parent's labels, as an ACTOR block would start with them.
	DEF_PrimeLabelBuilder(parent->ActorInfo->StateLabels);
	ActorParseRecord record;
	record.Info = cls->ActorInfo;
	// Set even when the list is empty. It tells "declared, with nothing in it" from "not
	// declared", and only the second keeps the parent's list.
	record.DropItemsDeclared = 1;
	record.DropItems = items;
	DEF_FinishActorStates(sc, record);
}

TEST_F(ActorProperties, DeclaredDropItemsReplaceTheInheritedListAndAnEmptyOneClearsIt)
{
	FDefinitionsScope scope;
	ASSERT_EQ(ParseDefinitions("ACTOR DropBase {}"), "");
	FObjectClass *base = ClassNamed("DropBase");
	// Set before DropHeir is derived, so that the heir can take the list over from its parent.
	DEF_SetItemList(base, {{FNameRef("Clip"), 255, 1, nullptr}});
	ASSERT_EQ(ParseDefinitions("ACTOR DropHeir : DropBase {}"), "");

	// Two items, so that both their order and the link between them can be checked.
	FinishWithDropItems(base, "DropOwn", {{FNameRef("Shell"), 128, 2, nullptr}, {FNameRef("Cell"), 64, -1, nullptr}});
	// An empty list that was declared: it must hide the parent's Clip and not fall back on it.
	FinishWithDropItems(base, "DropNone", {});

	// DropHeir declared nothing, so the item found here is the one given to DropBase.
	const FDropItem *inherited = DEF_GetDropItems(ClassNamed("DropHeir"));
	ASSERT_NE(inherited, nullptr);
	EXPECT_EQ(inherited->Name.GetIndex(), FNameRef("Clip").GetIndex());
	const FDropItem *own = DEF_GetDropItems(ClassNamed("DropOwn"));
	ASSERT_NE(own, nullptr);
	EXPECT_EQ(own->Name.GetIndex(), FNameRef("Shell").GetIndex());
	ASSERT_NE(own->Next, nullptr);
	// A negative amount is kept as it was given, not raised to 0 or replaced.
	EXPECT_EQ(own->Next->Amount, -1);
	// The list ends here: the inherited Clip is not appended behind the class's own items.
	EXPECT_EQ(own->Next->Next, nullptr);
	// The fallback of -1 makes the difference visible: 0 is a stored entry that says "no items",
	// while a missing key would give -1.
	EXPECT_EQ(ClassNamed("DropNone")->Meta.GetInt(ACMETA_DropItems, -1), 0);
	EXPECT_EQ(DEF_GetDropItems(ClassNamed("DropNone")), nullptr);
}
}  // namespace

// Flags by name. The tables are written in the order of their words, which
// keeps them easy to check against the bit enums, and sorted once on first
// use so that every lookup is a binary search without case.
//
// NOSECTOR and NOBLOCKMAP decide which lists an actor sits in; a live actor
// whose bits change is taken out of the map and put back, so that it never
// stays in (or out of) a list against its flags until it next moves.
#include "actordefs/d_flags.h"

#include <strings.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "actordefs/d_genericactions.h"
#include "actordefs/d_parse.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/m_print.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/sc_man.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_maputl.h"
#include "render/r_things.h"

namespace
{
using W = EFlagWord;

// Rows hold a mask, a name and the word the mask applies to. In the rows of word None the mask is
// the number of an EDeprecatedFlag and not a bit, so FIREDAMAGE has mask 0. The array is not const
// because SortedDirectory reorders it in place, so no code may rely on a row's position here.
// Names must differ by more than case, since a search returns a single row.
FFlagRow ActorFlags[] = {
	{AActor::MF_SOLID, "SOLID", W::Flags1},
	{AActor::MF_SHOOTABLE, "SHOOTABLE", W::Flags1},
	{AActor::MF_NOSECTOR, "NOSECTOR", W::Flags1},
	{AActor::MF_NOBLOCKMAP, "NOBLOCKMAP", W::Flags1},
	{AActor::MF_AMBUSH, "AMBUSH", W::Flags1},
	{AActor::MF_JUSTHIT, "JUSTHIT", W::Flags1},
	{AActor::MF_JUSTATTACKED, "JUSTATTACKED", W::Flags1},
	{AActor::MF_SPAWNCEILING, "SPAWNCEILING", W::Flags1},
	{AActor::MF_NOGRAVITY, "NOGRAVITY", W::Flags1},
	{AActor::MF_DROPOFF, "DROPOFF", W::Flags1},
	{AActor::MF_NOCLIP, "NOCLIP", W::Flags1},
	{AActor::MF_FLOAT, "FLOAT", W::Flags1},
	{AActor::MF_TELEPORT, "TELEPORT", W::Flags1},
	{AActor::MF_MISSILE, "MISSILE", W::Flags1},
	{AActor::MF_DROPPED, "DROPPED", W::Flags1},
	{AActor::MF_SHADOW, "SHADOW", W::Flags1},
	{AActor::MF_NOBLOOD, "NOBLOOD", W::Flags1},
	{AActor::MF_CORPSE, "CORPSE", W::Flags1},
	{AActor::MF_INFLOAT, "INFLOAT", W::Flags1},
	{AActor::MF_COUNTKILL, "COUNTKILL", W::Flags1},
	{AActor::MF_COUNTITEM, "COUNTITEM", W::Flags1},
	{AActor::MF_SKULLFLY, "SKULLFLY", W::Flags1},
	{AActor::MF_NOTDMATCH, "NOTDMATCH", W::Flags1},
	{AActor::MF_SPAWNSOUNDSOURCE, "SPAWNSOUNDSOURCE", W::Flags1},
	{AActor::MF_FRIENDLY, "FRIENDLY", W::Flags1},
	{AActor::MF_NOLIFTDROP, "NOLIFTDROP", W::Flags1},
	{AActor::MF_STEALTH, "STEALTH", W::Flags1},
	{AActor::MF_ICECORPSE, "ICECORPSE", W::Flags1},

	{AActor::MF2_DONTREFLECT, "DONTREFLECT", W::Flags2},
	{AActor::MF2_WINDTHRUST, "WINDTHRUST", W::Flags2},
	{AActor::MF2_MORVANEBOUNCE, "MORVANEBOUNCE", W::Flags2},
	{AActor::MF2_BLASTED, "BLASTED", W::Flags2},
	{AActor::MF2_FLOORCLIP, "FLOORCLIP", W::Flags2},
	{AActor::MF2_SPAWNFLOAT, "SPAWNFLOAT", W::Flags2},
	{AActor::MF2_NOTELEPORT, "NOTELEPORT", W::Flags2},
	{AActor::MF2_RIPPER, "RIPPER", W::Flags2},
	{AActor::MF2_PUSHABLE, "PUSHABLE", W::Flags2},
	{AActor::MF2_SLIDESONWALLS, "SLIDESONWALLS", W::Flags2},
	{AActor::MF2_CANPASS, "CANPASS", W::Flags2},
	{AActor::MF2_CANNOTPUSH, "CANNOTPUSH", W::Flags2},
	{AActor::MF2_THRUGHOST, "THRUGHOST", W::Flags2},
	{AActor::MF2_BOSS, "BOSS", W::Flags2},
	{AActor::MF2_DONTTRANSLATE, "DONTTRANSLATE", W::Flags2},
	{AActor::MF2_NODAMAGETHRUST, "NODAMAGETHRUST", W::Flags2},
	{AActor::MF2_TELESTOMP, "TELESTOMP", W::Flags2},
	{AActor::MF2_FLOATBOB, "FLOATBOB", W::Flags2},
	{AActor::MF2_TALVOBOUNCE, "TALVOBOUNCE", W::Flags2},
	{AActor::MF2_TESKBOUNCE, "TESKBOUNCE", W::Flags2},
	{AActor::MF2_ACTIVATEIMPACT, "ACTIVATEIMPACT", W::Flags2},
	{AActor::MF2_CANPUSHWALLS, "CANPUSHWALLS", W::Flags2},
	{AActor::MF2_ACTIVATEMCROSS, "ACTIVATEMCROSS", W::Flags2},
	{AActor::MF2_ACTIVATEPCROSS, "ACTIVATEPCROSS", W::Flags2},
	{AActor::MF2_CANTLEAVEFLOORPIC, "CANTLEAVEFLOORPIC", W::Flags2},
	{AActor::MF2_NONSHOOTABLE, "NONSHOOTABLE", W::Flags2},
	{AActor::MF2_INVULNERABLE, "INVULNERABLE", W::Flags2},
	{AActor::MF2_DORMANT, "DORMANT", W::Flags2},
	{AActor::MF2_SEEKERMISSILE, "SEEKERMISSILE", W::Flags2},
	{AActor::MF2_REFLECTIVE, "REFLECTIVE", W::Flags2},

	{AActor::MF3_FLOORHUGGER, "FLOORHUGGER", W::Flags3},
	{AActor::MF3_CEILINGHUGGER, "CEILINGHUGGER", W::Flags3},
	{AActor::MF3_NORADIUSDMG, "NORADIUSDMG", W::Flags3},
	{AActor::MF3_GHOST, "GHOST", W::Flags3},
	{AActor::MF3_ALWAYSPUFF, "ALWAYSPUFF", W::Flags3},
	{AActor::MF3_DONTSPLASH, "DONTSPLASH", W::Flags3},
	{AActor::MF3_DONTOVERLAP, "DONTOVERLAP", W::Flags3},
	{AActor::MF3_DONTMORPH, "DONTMORPH", W::Flags3},
	{AActor::MF3_DONTSQUASH, "DONTSQUASH", W::Flags3},
	{AActor::MF3_FULLVOLACTIVE, "FULLVOLACTIVE", W::Flags3},
	{AActor::MF3_ISMONSTER, "ISMONSTER", W::Flags3},
	{AActor::MF3_SKYEXPLODE, "SKYEXPLODE", W::Flags3},
	{AActor::MF3_STAYMORPHED, "STAYMORPHED", W::Flags3},
	{AActor::MF3_DONTBLAST, "DONTBLAST", W::Flags3},
	{AActor::MF3_CANBLAST, "CANBLAST", W::Flags3},
	{AActor::MF3_NOTARGET, "NOTARGET", W::Flags3},
	{AActor::MF3_DONTGIB, "DONTGIB", W::Flags3},
	{AActor::MF3_NOBLOCKMONST, "NOBLOCKMONST", W::Flags3},
	{AActor::MF3_FULLVOLDEATH, "FULLVOLDEATH", W::Flags3},
	{AActor::MF3_CANBOUNCEWATER, "CANBOUNCEWATER", W::Flags3},
	{AActor::MF3_NOWALLBOUNCESND, "NOWALLBOUNCESND", W::Flags3},
	{AActor::MF3_FOILINVUL, "FOILINVUL", W::Flags3},
	{AActor::MF3_NOTELEOTHER, "NOTELEOTHER", W::Flags3},
	{AActor::MF3_BLOODLESSIMPACT, "BLOODLESSIMPACT", W::Flags3},
	{AActor::MF3_NOEXPLODEFLOOR, "NOEXPLODEFLOOR", W::Flags3},
	{AActor::MF3_PUFFONACTORS, "PUFFONACTORS", W::Flags3},

	{AActor::MF4_QUICKTORETALIATE, "QUICKTORETALIATE", W::Flags4},
	{AActor::MF4_NOICEDEATH, "NOICEDEATH", W::Flags4},
	{AActor::MF4_BOSSDEATH, "BOSSDEATH", W::Flags4},
	{AActor::MF4_RANDOMIZE, "RANDOMIZE", W::Flags4},
	{AActor::MF4_NOSKIN, "NOSKIN", W::Flags4},
	{AActor::MF4_FIXMAPTHINGPOS, "FIXMAPTHINGPOS", W::Flags4},
	{AActor::MF4_ACTLIKEBRIDGE, "ACTLIKEBRIDGE", W::Flags4},
	{AActor::MF4_VENDILDAMAGE, "VENDILDAMAGE", W::Flags4},
	{AActor::MF4_CANUSEWALLS, "CANUSEWALLS", W::Flags4},
	{AActor::MF4_MISSILEMORE, "MISSILEMORE", W::Flags4},
	{AActor::MF4_MISSILEEVENMORE, "MISSILEEVENMORE", W::Flags4},
	{AActor::MF4_FORCERADIUSDMG, "FORCERADIUSDMG", W::Flags4},
	{AActor::MF4_DONTFALL, "DONTFALL", W::Flags4},
	{AActor::MF4_SEESDAGGERS, "SEESDAGGERS", W::Flags4},
	{AActor::MF4_INCOMBAT, "INCOMBAT", W::Flags4},
	{AActor::MF4_LOOKALLAROUND, "LOOKALLAROUND", W::Flags4},
	{AActor::MF4_STANDSTILL, "STANDSTILL", W::Flags4},
	{AActor::MF4_SPECTRAL, "SPECTRAL", W::Flags4},
	{AActor::MF4_FIRERESIST, "FIRERESIST", W::Flags4},
	{AActor::MF4_NOSPLASHALERT, "NOSPLASHALERT", W::Flags4},
	{AActor::MF4_SYNCHRONIZED, "SYNCHRONIZED", W::Flags4},
	{AActor::MF4_NOTARGETSWITCH, "NOTARGETSWITCH", W::Flags4},
	{AActor::MF4_DONTHURTSPECIES, "DONTHURTSPECIES", W::Flags4},
	{AActor::MF4_SHIELDREFLECT, "SHIELDREFLECT", W::Flags4},
	{AActor::MF4_DEFLECT, "DEFLECT", W::Flags4},
	{AActor::MF4_ALLOWPARTICLES, "ALLOWPARTICLES", W::Flags4},
	{AActor::MF4_NOEXTREMEDEATH, "NOEXTREMEDEATH", W::Flags4},
	{AActor::MF4_EXTREMEDEATH, "EXTREMEDEATH", W::Flags4},
	{AActor::MF4_FRIGHTENED, "FRIGHTENED", W::Flags4},
	{AActor::MF4_NOBOUNCESOUND, "NOBOUNCESOUND", W::Flags4},

	{AActor::MF5_FASTER, "FASTER", W::Flags5},
	{AActor::MF5_FASTMELEE, "FASTMELEE", W::Flags5},
	{AActor::MF5_NODROPOFF, "NODROPOFF", W::Flags5},
	{AActor::MF5_BOUNCEONACTORS, "BOUNCEONACTORS", W::Flags5},
	{AActor::MF5_EXPLODEONWATER, "EXPLODEONWATER", W::Flags5},
	{AActor::MF5_NODAMAGE, "NODAMAGE", W::Flags5},
	{AActor::MF5_BLOODSPLATTER, "BLOODSPLATTER", W::Flags5},
	{AActor::MF5_OLDRADIUSDMG, "OLDRADIUSDMG", W::Flags5},
	{AActor::MF5_DEHEXPLOSION, "DEHEXPLOSION", W::Flags5},
	{AActor::MF5_PIERCEARMOR, "PIERCEARMOR", W::Flags5},
	{AActor::MF5_NOBLOODDECALS, "NOBLOODDECALS", W::Flags5},
	{AActor::MF5_USESPECIAL, "USESPECIAL", W::Flags5},
	{AActor::MF5_NOPAIN, "NOPAIN", W::Flags5},
	{AActor::MF5_ALWAYSFAST, "ALWAYSFAST", W::Flags5},
	{AActor::MF5_NEVERFAST, "NEVERFAST", W::Flags5},

	{RF_Invisible, "INVISIBLE", W::RenderFlags},
	{RF_ForceYBillboard, "FORCEYBILLBOARD", W::RenderFlags},
	{RF_ForceXYBillboard, "FORCEXYBILLBOARD", W::RenderFlags},

	{FX_RocketTrail, "ROCKETTRAIL", W::Effects},
	{FX_GrenadeTrail, "GRENADETRAIL", W::Effects},
	{FX_VisibilityPulse, "VISIBILITYPULSE", W::Effects},

	{uint32_t(EDeprecatedFlag::FireDamage), "FIREDAMAGE", W::None},
	{uint32_t(EDeprecatedFlag::IceDamage), "ICEDAMAGE", W::None},
	{uint32_t(EDeprecatedFlag::LowGravity), "LOWGRAVITY", W::None},
	{uint32_t(EDeprecatedFlag::ShortMissileRange), "SHORTMISSILERANGE", W::None},
	{uint32_t(EDeprecatedFlag::LongMeleeRange), "LONGMELEERANGE", W::None},
};

// Item rows belong in this table only: FlagWordOf casts the actor to AInventory for them, and it
// is this table's class that the lookup tests before it hands out a row.
FFlagRow InventoryFlags[] = {
	{AInventory::QUIET, "QUIET", W::Item},
	{AInventory::AUTOACTIVATE, "AUTOACTIVATE", W::Item},
	{AInventory::UNDROPPABLE, "UNDROPPABLE", W::Item},
	{AInventory::INVBAR, "INVBAR", W::Item},
	{AInventory::HUBPOWER, "HUBPOWER", W::Item},
	{AInventory::INTERHUBSTRIP, "INTERHUBSTRIP", W::Item},
	{AInventory::PICKUPFLASH, "PICKUPFLASH", W::Item},
	{AInventory::ALWAYSPICKUP, "ALWAYSPICKUP", W::Item},
	{AInventory::FANCYPICKUPSOUND, "FANCYPICKUPSOUND", W::Item},
	{AInventory::BIGPOWERUP, "BIGPOWERUP", W::Item},
	{AInventory::KEEPDEPLETED, "KEEPDEPLETED", W::Item},
	{AInventory::IGNORESKILL, "IGNORESKILL", W::Item},
};

// An unprefixed name is searched for in the actor and inventory tables first. A name added here
// that one of those already has could then be reached only with its prefix, as in "Weapon.NAME".
FFlagRow WeaponFlags[] = {
	{AWeapon::NOAUTOFIRE, "NOAUTOFIRE", W::Weapon},
	{AWeapon::READYSNDHALF, "READYSNDHALF", W::Weapon},
	{AWeapon::DONTBOB, "DONTBOB", W::Weapon},
	{AWeapon::AXEBLOOD, "AXEBLOOD", W::Weapon},
	{AWeapon::NOALERT, "NOALERT", W::Weapon},
	{AWeapon::AMMO_OPTIONAL, "AMMO_OPTIONAL", W::Weapon},
	{AWeapon::ALT_AMMO_OPTIONAL, "ALT_AMMO_OPTIONAL", W::Weapon},
	{AWeapon::PRIMARY_USES_BOTH, "PRIMARY_USES_BOTH", W::Weapon},
	{AWeapon::WIMPY_WEAPON, "WIMPY_WEAPON", W::Weapon},
	{AWeapon::POWERED_UP, "POWERED_UP", W::Weapon},
	{AWeapon::NO_AUTO_SWITCH, "NO_AUTO_SWITCH", W::Weapon},
	{AWeapon::STAFF2_KICKBACK, "STAFF2_KICKBACK", W::Weapon},
	{AWeapon::CHEATNOTWEAPON, "CHEATNOTWEAPON", W::Weapon},
	{AWeapon::BFG, "BFG", W::Weapon},
	{AWeapon::MELEEWEAPON, "MELEEWEAPON", W::Weapon},
	{AWeapon::EXPLOSIVE, "EXPLOSIVE", W::Weapon},
};

// A row added or removed without changing the matching count in the header stops the build here.
static_assert(std::size(ActorFlags) == ActorFlagCount);
static_assert(std::size(InventoryFlags) == InventoryFlagCount);
static_assert(std::size(WeaponFlags) == WeaponFlagCount);

// The sort and the binary search must agree on the order. strcasecmp compares as if in lower case,
// where the underscore comes before the letters, so NO_AUTO_SWITCH sorts before NOALERT; a plain
// strcmp on these upper-case names would put it after.
bool NameBefore(const FFlagRow &a, const FFlagRow &b)
{
	return strcasecmp(a.Name, b.Name) < 0;
}

// Reading the tables through this function is what guarantees that they are sorted; a binary
// search on the arrays as written could miss names that are there.
const FFlagTable *SortedDirectory()
{
	// The spans look at the arrays and copy nothing, so the sort below shows through them. Base
	// classes come first, which decides where an unprefixed name is found.
	static const FFlagTable directory[] = {
		{&AActor::StaticClass, ActorFlags},
		{&AInventory::StaticClass, InventoryFlags},
		{&AWeapon::StaticClass, WeaponFlags},
	};
	// A local static is initialised once, on the first call, and the language makes other threads
	// wait for it. The rows therefore never move after a pointer to one has been handed out.
	static const bool sorted = [] {
		std::sort(std::begin(ActorFlags), std::end(ActorFlags), NameBefore);
		std::sort(std::begin(InventoryFlags), std::end(InventoryFlags), NameBefore);
		std::sort(std::begin(WeaponFlags), std::end(WeaponFlags), NameBefore);
		return true;
	}();
	(void)sorted;
	return directory;
}

// Finds a row by name without case, or gives null. The table must already be sorted with
// NameBefore's order.
const FFlagRow *FindInTable(const FFlagTable &table, const char *name)
{
	// This yields the first row whose name is not before the key, which need not be a match:
	// "SOLI" stops at SOLID.
	const auto row = std::lower_bound(table.Rows.begin(), table.Rows.end(), name,
		[](const FFlagRow &entry, const char *key) { return strcasecmp(entry.Name, key) < 0; });
	// The end test has to come first, because a key after the last name leaves no row to read. The
	// comparison then turns down near misses such as "SOLI", and also the empty text.
	if (row == table.Rows.end() || strcasecmp(row->Name, name) != 0)
		return nullptr;
	return &*row;
}

// The prefix of a table is its class's name, which the registry spells
// without the letter A.
bool IsPrefixOf(const FFlagTable &table, const char *prefix)
{
	// The whole name has to match, and it is the table's own class that counts: the name of a
	// subclass is no prefix, even though its objects have the flags.
	return strcasecmp(table.Class->TypeName.GetText(), prefix) == 0;
}

// The default instance is never constructed, so no access may check its
// dynamic type; the lookup has made sure the object is of the word's class.
DEFAULTS_ACCESS uint32_t *FlagWordOf(AActor *actor, EFlagWord word)
{
	// The result points into the object, so the caller can change the word in place. The casts for
	// Item and Weapon check nothing; a row with one of these words in a table of a broader class
	// would lead to a write past the end of a smaller object.
	switch (word)
	{
	case W::Flags1: return &actor->flagword1;
	case W::Flags2: return &actor->flagword2;
	case W::Flags3: return &actor->flagword3;
	case W::Flags4: return &actor->flagword4;
	case W::Flags5: return &actor->flagword5;
	case W::RenderFlags: return &actor->drawflags;
	case W::Effects: return &actor->effectbits;
	case W::Item: return &static_cast<AInventory *>(actor)->ItemFlags;
	case W::Weapon: return &static_cast<AWeapon *>(actor)->WeaponFlags;
	case W::None: break;
	}
	// Only a word without a field of its own gets here, and DEF_ApplyFlag treats the null as
	// nothing to do.
	return nullptr;
}

// Clearing one of these flags writes a fixed neutral value and does not bring back what was there
// before. Fire and ice share one field, so the last write wins: setting ICEDAMAGE and then
// clearing FIREDAMAGE leaves NAME_None.
DEFAULTS_ACCESS void ApplyDeprecatedFlag(AActor *actor, EDeprecatedFlag flag, bool set)
{
	switch (flag)
	{
	case EDeprecatedFlag::FireDamage: actor->damagetype = set ? NAME_Fire : NAME_None; return;
	case EDeprecatedFlag::IceDamage: actor->damagetype = set ? NAME_Ice : NAME_None; return;
	case EDeprecatedFlag::LowGravity: actor->gravity = set ? LowGravityFactor : FRACUNIT; return;
	case EDeprecatedFlag::ShortMissileRange: actor->maxtargetrange = set ? ShortMissileRange : 0; return;
	case EDeprecatedFlag::LongMeleeRange: actor->meleethreshold = set ? LongMeleeThreshold : 0; return;
	}
}

// The copy is made by length and belongs to the caller, so a word read earlier stays intact while
// the scanner moves on to the next token.
std::string TokenString(const FScriptScanner &sc)
{
	return std::string(sc.TokenText, size_t(sc.TokenLength));
}

// Requires that the record's class already has its defaults allocated; the pointer is used without
// a test.
DEFAULTS_ACCESS AActor *DefaultsOf(const ActorParseRecord &record)
{
	return reinterpret_cast<AActor *>(record.Info->Class->Defaults);
}

// The flag name of an A_ChangeFlag call; an argument word that names no
// name reads as an empty text, which no flag has.
std::string FlagTextAt(int32_t word)
{
	// The word is an index into the name table, valid from 0 to Count() - 1, and it is checked
	// before it is used as one.
	if (word < 0 || word >= NameTable.Count())
		return std::string();
	// The cast only fits the index to the constructor; the name may be one that the enum does not
	// list.
	return FNameRef(EPredefinedName(word)).GetText();
}

// Splits at the first dot, so "Weapon.BFG" looks up BFG in the weapon table only, as the two-token
// form does in DEF_ParseActorFlag. In "a.b.c" the name becomes "b.c", which no table has.
const FFlagRow *LookUpFlagText(const FObjectClass *cls, const std::string &text)
{
	const size_t dot = text.find('.');
	if (dot == std::string::npos)
		return DEF_LookUpFlag(cls, text.c_str(), nullptr);
	const std::string prefix = text.substr(0, dot);
	return DEF_LookUpFlag(cls, prefix.c_str(), text.c_str() + dot + 1);
}

constexpr uint32_t ListBits = AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP;

bool ChangesListBits(AActor *actor, const FFlagRow &flag, bool set)
{
	// The word is tested as well as the mask, because a flag of another word may use the same bit
	// value.
	if (flag.Word != W::Flags1 || (flag.Mask & ListBits) == 0)
		return false;
	const uint32_t now = actor->flagword1;
	const uint32_t after = set ? now | flag.Mask : now & ~flag.Mask;
	return ((now ^ after) & ListBits) != 0;
}
}  // namespace

std::span<const FFlagTable> DEF_FlagDirectory()
{
	// The pointer carries no length, so the 3 must be kept equal to the number of rows in
	// SortedDirectory's array.
	return {SortedDirectory(), 3};
}

// For an inventory item, plain "SOLID" is found in the actor table, while "Inventory.SOLID" gives
// null, since a prefix limits the search to one table.
const FFlagRow *DEF_LookUpFlag(const FObjectClass *cls, const char *first, const char *second)
{
	if (cls == nullptr || first == nullptr)
		return nullptr;
	for (const FFlagTable &table : DEF_FlagDirectory())
	{
		if (second != nullptr && !IsPrefixOf(table, first))
			continue;
		if (!cls->IsDescendantOf(table.Class))
		{
			// A prefix names one table, so a class outside it ends the search; without a prefix
			// the remaining tables still get their turn.
			if (second != nullptr)
				return nullptr;
			continue;
		}
		if (const FFlagRow *row = FindInTable(table, second != nullptr ? second : first))
			return row;
		if (second != nullptr)
			return nullptr;
	}
	return nullptr;
}

// Changes the fields and nothing else. For a live actor in the map the caller must deal with the
// list bits, as A_ChangeFlag does; a default instance needs no such care.
DEFAULTS_ACCESS void DEF_ApplyFlag(AActor *actor, const FFlagRow &flag, bool set)
{
	// These rows must be caught before any word is touched, as their mask is a selector and would
	// set or clear unrelated bits.
	if (flag.Word == W::None)
	{
		ApplyDeprecatedFlag(actor, EDeprecatedFlag(flag.Mask), set);
		return;
	}
	uint32_t *word = FlagWordOf(actor, flag.Word);
	if (word == nullptr)
		return;
	if (set)
		*word |= flag.Mask;
	else
		*word &= ~flag.Mask;
}

// Reads NAME or PREFIX.NAME and writes the flag into the defaults of the class being defined. A
// sign above 0 sets the flag, and 0 or less clears it.
void DEF_ParseActorFlag(FScriptScanner &sc, ActorParseRecord &record, int sign)
{
	sc.SC_RequireString();
	const std::string first = TokenString(sc);
	const FObjectClass *cls = record.Info->Class;
	// A dot is consumed when it is there, so the next token read is the name proper and the first
	// one was its prefix.
	if (!sc.SC_TryToken('.'))
	{
		const FFlagRow *flag = DEF_LookUpFlag(cls, first.c_str(), nullptr);
		// The error call must not return, because the row is dereferenced straight after it; the
		// prefixed form below relies on the same.
		if (flag == nullptr)
			sc.SC_RaiseScriptError("\"%s\" is an unknown flag", first.c_str());
		DEF_ApplyFlag(DefaultsOf(record), *flag, sign > 0);
		return;
	}
	sc.SC_RequireString();
	const std::string second = TokenString(sc);
	const FFlagRow *flag = DEF_LookUpFlag(cls, first.c_str(), second.c_str());
	if (flag == nullptr)
		sc.SC_RaiseScriptError("\"%s.%s\" is an unknown flag", first.c_str(), second.c_str());
	DEF_ApplyFlag(DefaultsOf(record), *flag, sign > 0);
}

// Takes two arguments, a flag name and an expression for the new state, and applies them to the
// live actor. Unlike a flag line in a definition, an unknown name here prints a message and lets
// the game go on.
void A_ChangeFlag(AActor *actor)
{
	// A negative index means there are no arguments to read for this call, and nothing happens.
	const int32_t index = DEF_GetActionParamIndex(2);
	if (index < 0 || actor == nullptr)
		return;
	const TArray<int32_t> &words = ActionCallWords.ActionArgumentWords;
	const std::string text = FlagTextAt(words[unsigned(index)]);
	// The first word is a name index and is used as it is; the second is the index of a stored
	// expression, and any result other than 0 sets the flag. It is evaluated before the flag is
	// looked up, so a line special called in it runs even if the name proves unknown.
	const bool set = DEF_EvaluateExpressionInt(words[unsigned(index + 1)], actor) != 0;
	// The lookup uses the class of the actor itself, so a weapon flag is found only when the actor
	// is a weapon.
	const FFlagRow *flag = LookUpFlagText(actor->FetchClass(), text);
	if (flag == nullptr)
	{
		C_Print("Unknown flag '%s' in '%s'\n", text.c_str(), actor->FetchClass()->TypeName.GetText());
		return;
	}
	if (!ChangesListBits(actor, *flag, set))
	{
		DEF_ApplyFlag(actor, *flag, set);
		return;
	}
	P_UnlinkThing(actor);
	DEF_ApplyFlag(actor, *flag, set);
	P_LinkThingIntoMap(actor);
}

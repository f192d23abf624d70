// Flags by name: the three tables that map the definition language's flag
// names to bits of the actor's, the item's and the weapon's flag words, the
// directory that picks a table by class, and the two users, flag lines of
// ACTOR bodies and A_ChangeFlag.
#pragma once

#include <cstdint>
#include <span>

class AActor;
class FObjectClass;

// The word of the object a flag's bit lives in. None marks the old flags
// that own no bit and write a property instead.
enum class EFlagWord : uint8_t
{
	Flags1,
	Flags2,
	Flags3,
	Flags4,
	Flags5,
	RenderFlags,
	Effects,
	Item,    // AInventory::ItemFlags
	Weapon,  // AWeapon::WeaponFlags
	None,
};

// The old flags of word None; their mask selects the property they write.
enum class EDeprecatedFlag : uint32_t
{
	FireDamage,
	IceDamage,
	LowGravity,
	ShortMissileRange,
	LongMeleeRange,
};

struct FFlagRow
{
	uint32_t Mask;
	const char *Name;  // upper case
	EFlagWord Word;
};

// One row of the directory: the class a table belongs to (its name, without
// the letter A, is the table's prefix) and the table.
struct FFlagTable
{
	const FObjectClass *Class;
	std::span<const FFlagRow> Rows;
};

// The row count of each table, in the directory's order.
constexpr size_t ActorFlagCount = 140;
constexpr size_t InventoryFlagCount = 12;
constexpr size_t WeaponFlagCount = 16;

// Bits of the render flag word and the effect word that only the flag
// names give meaning to here (RF_Invisible is the renderer's).
constexpr uint32_t RF_ForceYBillboard = 0x10000;
constexpr uint32_t RF_ForceXYBillboard = 0x20000;
constexpr uint32_t FX_RocketTrail = 0x1;
constexpr uint32_t FX_GrenadeTrail = 0x2;
constexpr uint32_t FX_VisibilityPulse = 0x40;

// The properties the old flags write.
constexpr int32_t LowGravityFactor = 0x2000;          // 1/8
constexpr int32_t ShortMissileRange = 896 << 16;
constexpr int32_t LongMeleeThreshold = 196 << 16;

// The directory in search order: actor, inventory, weapon; each table sorted
// by name without case.
std::span<const FFlagTable> DEF_FlagDirectory();

// The flag a class may name with the text: with a prefix (first, then
// second the name) only in the prefix's table and only when the class is or
// descends from its class; without (second null) in the first table of the
// class's line that has the name. Null when there is none.
const FFlagRow *DEF_LookUpFlag(const FObjectClass *cls, const char *first, const char *second);

// Sets or clears the flag on the actor, which is of a class the flag was
// looked up for (a live actor or a class's default instance).
void DEF_ApplyFlag(AActor *actor, const FFlagRow &flag, bool set);

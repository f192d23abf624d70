// Weapon slots: the weapon classes each number key selects, kept in the
// configuration file, and the weapon cycling that follows slot order.
//
// The table belongs to this machine alone: it is never archived nor sent over
// the network, since a weapon choice travels as a weapon-change request of
// the tic command.
#pragma once

class AWeapon;
class FConfigFile;
class FObjectClass;
struct FPlayer;

constexpr int NumWeaponSlots = 10;
constexpr int WeaponsPerSlot = 8;
// Longest weapon-section name kept: longer names are cut.
constexpr int MaxWeaponSectionLength = 32;
// Longest part of an ini value the slot reader splits into class names.
constexpr int MaxSlotValueLength = 511;

// Every slot filled from index 0 without gaps; a null entry ends a slot.
struct FWeaponSlotTable
{
	const FObjectClass *Slots[NumWeaponSlots][WeaponsPerSlot];
};
// The machine's one table.
extern FWeaponSlotTable WeaponSlots;

// What WPN_SlotAddUnique did.
enum ESlotAddResult : int
{
	SLOTADD_AlreadyPresent = 0,  // some slot holds the class already
	SLOTADD_Added = 1,
	SLOTADD_Refused = 2,  // no such slot, the slot is full, or no class
};

// Slots outside 0..9 are left alone by every operation below.
void WPN_SlotClear(int slot);
void WPN_ClearAllSlots();
// True when the class is in the slot, already or now; false when the slot is
// full, there is no such slot, or the class is null.
bool WPN_SlotAdd(int slot, const FObjectClass *type);
// WPN_SlotAdd of the class of that name; a name that is no class is never
// stored (false).
bool WPN_SlotAddByName(int slot, const char *className);
// Adds the class to the slot only when no slot holds it yet.
ESlotAddResult WPN_SlotAddUnique(int slot, const FObjectClass *type);

// The lowest slot and index holding the class; false for none or null.
bool WPN_FindSlotOfClass(const FObjectClass *type, int *slot, int *index);
// Where the player's current weapon is: the pending one while a change is
// pending, else the ready one (a powered-up ready weapon outside every slot
// by its sister's class). False when that weapon is in no slot or is none.
bool WPN_FindSlotOf(FPlayer *player, int *slot, int *index);

// The next or previous weapon in slot order that the player carries and can
// fire; the ready weapon (maybe null) when none qualifies.
AWeapon *WPN_CycleNext(FPlayer *player);
AWeapon *WPN_CyclePrev(FPlayer *player);
// The weapon of the slot to change to: the one below the current weapon
// within the slot, wrapping, else from outside the slot the highest-indexed
// one that can fire; the ready weapon when none qualifies or the slot does not
// exist.
AWeapon *WPN_SelectFromSlot(int slot, FPlayer *player);

// Clears the table and reads the Slot[n] keys of the configuration file's
// current section; the number of slot keys read (above 0: loaded).
int WPN_LoadSlots(FConfigFile *config);
// Writes the Slot[n] key of each slot that holds a class into the current
// section.
void WPN_SaveSlots(FConfigFile *config);

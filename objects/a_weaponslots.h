// Weapon slots: the weapon classes each number key selects, kept in the
// configuration file, and the weapon cycling that follows slot order.
#pragma once

class AInventory;
class AWeapon;
class FConfigFile;
struct FPlayer;

void WPN_SlotClear(int slot);
// Appends a weapon class, by name, to the slot.
void WPN_SlotAddByName(int slot, const char *className);
// Reads the Slot[n] keys of the configuration file's current section; false
// when it loaded no slots.
bool WPN_LoadSlots(FConfigFile *config);
// Writes the slots into the configuration file's current section.
void WPN_SaveSlots(FConfigFile *config);

// The next or previous weapon in slot order that the player can select, or
// null.
AInventory *WPN_CycleNext(FPlayer *player);
AInventory *WPN_CyclePrev(FPlayer *player);
// The weapon of the slot to select next, or null.
AWeapon *WPN_SelectFromSlot(int slot, FPlayer *player);

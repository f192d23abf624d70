// The weapon slot table, its ini form, the selections that walk it and the
// console commands that change it.
//
// Slot numbers reach here from the console, KEYCONF lumps and the ini file,
// so every operation checks them; class names from the same places are looked
// up without adding names to the name table.
#include "objects/inventory/wpn_slots.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/c_dispatch.h"
#include "console/configfile.h"
#include "console/gameconfigfile.h"
#include "console/m_config.h"
#include "core/m_print.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/refstring.h"
#include "game/d_files.h"
#include "game/d_gameprofile.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/wpn_ammo.h"
#include "play/actors/p_player.h"

FWeaponSlotTable WeaponSlots;

namespace
{
constexpr int SlotPositions = NumWeaponSlots * WeaponsPerSlot;
constexpr char SlotKeyPrefix[] = "Slot[";
constexpr size_t SlotKeyPrefixLength = sizeof(SlotKeyPrefix) - 1;

bool IsSlotNumber(int slot)
{
	return slot >= 0 && slot < NumWeaponSlots;
}


const char *NameOf(const FObjectClass *type)
{
	return type->TypeName.GetText();
}

bool SlotHolds(int slot, const FObjectClass *type)
{
	for (const FObjectClass *entry : WeaponSlots.Slots[slot])
	{
		if (entry == type)
			return true;
	}
	return false;
}

// The player's item of exactly that class when it is a weapon: a slot may
// name any class, and only a weapon may be selected.
AWeapon *CarriedWeapon(FPlayer *player, const FObjectClass *type)
{
	if (type == nullptr || player->body == nullptr)
		return nullptr;
	AInventory *item = player->body->FindInventory(type);
	if (item == nullptr || !item->FetchClass()->IsDescendantOf(&AWeapon::StaticClass))
		return nullptr;
	return static_cast<AWeapon *>(item);
}

AWeapon *SelectableWeapon(FPlayer *player, const FObjectClass *type)
{
	AWeapon *weapon = CarriedWeapon(player, type);
	if (weapon == nullptr || !WPN_HasAmmo(weapon, FIREMODE_Either, false, false))
		return nullptr;
	return weapon;
}

// Walks the table as one ring of positions (slot x 8 + index) from the
// current weapon in the direction of step; the current weapon is the last
// position tried.
AWeapon *CycleFrom(FPlayer *player, int step, int startWithoutWeapon)
{
	AWeapon *ready = player->activeWeapon;
	int start = startWithoutWeapon;
	if (ready != nullptr)
	{
		int slot = 0;
		int index = 0;
		if (!WPN_FindSlotOf(player, &slot, &index))
			return ready;
		start = slot * WeaponsPerSlot + index;
	}
	for (int n = 1; n <= SlotPositions; ++n)
	{
		const int position = ((start + step * n) % SlotPositions + SlotPositions) % SlotPositions;
		const FObjectClass *type = WeaponSlots.Slots[position / WeaponsPerSlot][position % WeaponsPerSlot];
		if (AWeapon *weapon = SelectableWeapon(player, type))
			return weapon;
	}
	return ready;
}

// The entries below index within the slot, wrapping, ending before it.
AWeapon *SelectBelow(FPlayer *player, int slot, int index)
{
	for (int n = 1; n < WeaponsPerSlot; ++n)
	{
		const int below = (index - n + WeaponsPerSlot) % WeaponsPerSlot;
		if (AWeapon *weapon = SelectableWeapon(player, WeaponSlots.Slots[slot][below]))
			return weapon;
	}
	return nullptr;
}

// "Slot[" in any case, one digit, "]" and nothing more; -1 otherwise.
int SlotOfKey(const char *key)
{
	if (strncasecmp(key, SlotKeyPrefix, SlotKeyPrefixLength) != 0)
		return -1;
	const char *rest = key + SlotKeyPrefixLength;
	if (rest[0] < '0' || rest[0] > '9' || rest[1] != ']' || rest[2] != '\0')
		return -1;
	return rest[0] - '0';
}

void AddWordsToSlot(int slot, const char *value)
{
	const FRefString text(value, strnlen(value, MaxSlotValueLength));
	const char *cursor = text.GetChars();
	while (*cursor != '\0')
	{
		while (*cursor == ' ')
			++cursor;
		const char *end = cursor;
		while (*end != '\0' && *end != ' ')
			++end;
		if (end != cursor)
			WPN_SlotAdd(slot, FObjectClass::FindClassByName(FNameRef(cursor, size_t(end - cursor), ENameLookup::NoCreate)));
		cursor = end;
	}
}

// A decimal slot number 0..9 and nothing else.
bool ParseSlotNumber(const char *text, int *slot)
{
	char *end = nullptr;
	errno = 0;
	const long number = strtol(text, &end, 10);
	if (end == text || *end != '\0' || errno != 0 || number < 0 || number >= NumWeaponSlots)
		return false;
	*slot = int(number);
	return true;
}

// Game data may change the slots only for a named variant, so that it never
// overwrites the user's own lists of the plain game.
bool RefusedBeforeSection(const char *command)
{
	if (!KeyConfMode || !WeaponSectionName.IsEmpty())
		return false;
	C_Print("You need to use weaponsection before using %s\n", command);
	return true;
}

// Names that are no class are skipped without a word.
void AddNamedToSlot(int slot, const char *name)
{
	const FObjectClass *type = FObjectClass::FindClassNamed(name);
	if (type == nullptr)
		return;
	if (!WPN_SlotAdd(slot, type))
		C_Print("Could not add %s to slot %d\n", NameOf(type), slot);
}

void PrintSlots()
{
	C_Print("Usage: setslot [slot] [weapons]\nCurrent slot assignments:\n");
	for (int slot = 0; slot < NumWeaponSlots; ++slot)
	{
		C_Print(" Slot %d:", slot);
		for (const FObjectClass *type : WeaponSlots.Slots[slot])
		{
			if (type == nullptr)
				break;
			C_Print(" %s", NameOf(type));
		}
		C_Print("\n");
	}
}

// The name becomes part of an ini section header, so a bracket or a line
// break would write a broken header or a section of its own.
bool IsSafeSectionName(const char *name)
{
	for (const unsigned char *c = reinterpret_cast<const unsigned char *>(name); *c != '\0'; ++c)
	{
		if (*c < 32 || *c == '[' || *c == ']')
			return false;
	}
	return true;
}

// "<game>.<name>.WeaponSlots"; the first game's word for any other game.
FRefString VariantSectionName(const FRefString &name)
{
	const char *game = M_GameNameForType(GameProfile.GameType);
	FRefString section = game != nullptr ? game : M_GameNameForType(GAME_Tesk);
	section += '.';
	section += name;
	section += ".WeaponSlots";
	return section;
}

void LoadVariantSection(const FRefString &name)
{
	if (GameConfig == nullptr)
		return;
	const FConfigFile::FPosition position = GameConfig->SavePosition();
	if (GameConfig->SelectSection(VariantSectionName(name).GetChars()))
		WPN_LoadSlots(GameConfig);
	GameConfig->RestorePosition(position);
}
}  // namespace

void WPN_SlotClear(int slot)
{
	if (!IsSlotNumber(slot))
		return;
	for (const FObjectClass *&entry : WeaponSlots.Slots[slot])
		entry = nullptr;
}

void WPN_ClearAllSlots()
{
	for (int slot = 0; slot < NumWeaponSlots; ++slot)
		WPN_SlotClear(slot);
}

bool WPN_SlotAdd(int slot, const FObjectClass *type)
{
	if (!IsSlotNumber(slot) || type == nullptr)
		return false;
	for (const FObjectClass *&entry : WeaponSlots.Slots[slot])
	{
		if (entry == type)
			return true;
		if (entry == nullptr)
		{
			entry = type;
			return true;
		}
	}
	return false;
}

bool WPN_SlotAddByName(int slot, const char *className)
{
	return WPN_SlotAdd(slot, FObjectClass::FindClassNamed(className));
}

ESlotAddResult WPN_SlotAddUnique(int slot, const FObjectClass *type)
{
	if (type == nullptr)
		return SLOTADD_Refused;
	for (int other = 0; other < NumWeaponSlots; ++other)
	{
		if (SlotHolds(other, type))
			return SLOTADD_AlreadyPresent;
	}
	return WPN_SlotAdd(slot, type) ? SLOTADD_Added : SLOTADD_Refused;
}

bool WPN_FindSlotOfClass(const FObjectClass *type, int *slot, int *index)
{
	if (type == nullptr)
		return false;
	for (int s = 0; s < NumWeaponSlots; ++s)
	{
		for (int i = 0; i < WeaponsPerSlot; ++i)
		{
			if (WeaponSlots.Slots[s][i] != type)
				continue;
			*slot = s;
			*index = i;
			return true;
		}
	}
	return false;
}

bool WPN_FindSlotOf(FPlayer *player, int *slot, int *index)
{
	if (player->nextWeapon != NoWeaponChange)
		return player->nextWeapon != nullptr && WPN_FindSlotOfClass(player->nextWeapon->FetchClass(), slot, index);
	AWeapon *ready = player->activeWeapon;
	if (ready == nullptr)
		return false;
	if (WPN_FindSlotOfClass(ready->FetchClass(), slot, index))
		return true;
	return (ready->WeaponFlags & AWeapon::POWERED_UP) && WPN_FindSlotOfClass(ready->SisterWeaponType, slot, index);
}

AWeapon *WPN_CycleNext(FPlayer *player)
{
	return CycleFrom(player, 1, SlotPositions - 1);
}

AWeapon *WPN_CyclePrev(FPlayer *player)
{
	return CycleFrom(player, -1, 0);
}

AWeapon *WPN_SelectFromSlot(int slot, FPlayer *player)
{
	AWeapon *ready = player->activeWeapon;
	if (!IsSlotNumber(slot))
		return ready;
	if (ready != nullptr)
	{
		const FObjectClass *own = ready->FetchClass();
		const FObjectClass *sister = (ready->WeaponFlags & AWeapon::POWERED_UP) ? ready->SisterWeaponType : nullptr;
		for (int i = 0; i < WeaponsPerSlot; ++i)
		{
			const FObjectClass *entry = WeaponSlots.Slots[slot][i];
			if (entry == nullptr || (entry != own && entry != sister))
				continue;
			if (AWeapon *weapon = SelectBelow(player, slot, i))
				return weapon;
		}
	}
	for (int i = WeaponsPerSlot - 1; i >= 0; --i)
	{
		if (AWeapon *weapon = SelectableWeapon(player, WeaponSlots.Slots[slot][i]))
			return weapon;
	}
	return ready;
}

int WPN_LoadSlots(FConfigFile *config)
{
	WPN_ClearAllSlots();
	int count = 0;
	const char *key;
	const char *value;
	while (config->NextEntry(key, value))
	{
		const int slot = SlotOfKey(key);
		if (slot < 0)
			continue;
		WPN_SlotClear(slot);
		AddWordsToSlot(slot, value);
		++count;
	}
	return count;
}

void WPN_SaveSlots(FConfigFile *config)
{
	for (int slot = 0; slot < NumWeaponSlots; ++slot)
	{
		FRefString value;
		for (const FObjectClass *type : WeaponSlots.Slots[slot])
		{
			if (type == nullptr)
				break;
			if (!value.IsEmpty())
				value += ' ';
			value += NameOf(type);
		}
		if (value.IsEmpty())
			continue;
		FRefString key;
		key.Printf("Slot[%d]", slot);
		config->SetEntryValue(key.GetChars(), value.GetChars());
	}
}

CONSOLE_COMMAND(setslot)
{
	if (RefusedBeforeSection("setslot"))
		return;
	int slot = 0;
	if (args.ArgCount() < 2 || !ParseSlotNumber(args.Arg(1), &slot))
	{
		PrintSlots();
		return;
	}
	WPN_SlotClear(slot);
	if (args.ArgCount() == 2)
	{
		C_Print("Slot %d cleared\n", slot);
		return;
	}
	for (int i = 2; i < args.ArgCount(); ++i)
		AddNamedToSlot(slot, args.Arg(i));
}

CONSOLE_COMMAND(addslot)
{
	int slot = 0;
	if (args.ArgCount() != 3 || !ParseSlotNumber(args.Arg(1), &slot))
	{
		C_Print("Usage: addslot <slot> <weapon>\n");
		return;
	}
	AddNamedToSlot(slot, args.Arg(2));
}

CONSOLE_COMMAND(addslotdefault)
{
	if (RefusedBeforeSection("addslotdefault"))
		return;
	int slot = 0;
	if (args.ArgCount() != 3 || !ParseSlotNumber(args.Arg(1), &slot))
	{
		C_Print("Usage: addslotdefault <slot> <weapon>\n");
		return;
	}
	const FObjectClass *type = FObjectClass::FindClassNamed(args.Arg(2));
	if (type == nullptr || !type->IsDescendantOf(&AWeapon::StaticClass))
	{
		C_Print("%s is not a weapon\n", args.Arg(2));
		return;
	}
	if (WPN_SlotAddUnique(slot, type) == SLOTADD_Refused)
		C_Print("Could not add %s to slot %d\n", NameOf(type), slot);
}

CONSOLE_COMMAND(weaponsection)
{
	if (args.ArgCount() != 2 || !IsSafeSectionName(args.Arg(1)))
	{
		C_Print("Usage: weaponsection <ini name>\n");
		return;
	}
	const char *name = args.Arg(1);
	WeaponSectionName = FRefString(name, strnlen(name, MaxWeaponSectionLength));
	LoadVariantSection(WeaponSectionName);
}

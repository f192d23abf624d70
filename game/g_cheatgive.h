// The item helpers the cheats share: looking up inventory classes without
// creating names from peer text, the bodies a cheat may act on, and giving
// whole item categories. Internal to the game module (the give and take
// commands in g_cheatgive.cpp, the numbered cheats in g_cheat.cpp), whose
// public side is g_cheats.h.
#pragma once

#include <cstdint>
#include <initializer_list>

class AActor;
class AInventory;
class APlayerPawn;
class FObjectClass;

namespace CheatItems
{
// The categories give takes, in the order "all" gives them.
enum EItemCategory
{
	CAT_Health,
	CAT_Backpack,
	CAT_Ammo,
	CAT_Armor,
	CAT_Keys,
	CAT_Weapons,
	CAT_Artifacts,
	CAT_PuzzlePieces,
	CAT_Count,
};

// Whether the player is this machine's: only its messages are its own.
bool IsLocal(int player);
// An inventory class of that name that can be spawned, or null.
FObjectClass *FindInventoryClass(const char *name);
// The player's body when its health is 0 or more, or above 0; else null.
APlayerPawn *LivingBody(int player);
APlayerPawn *HealthyBody(int player);
bool IsKindOf(AInventory *item, const FObjectClass *type);
// The owner's item of exactly that class, or null.
AInventory *FindItem(AActor *owner, const FObjectClass *type);
// The class's default actor, or null when it has none of an actor's size.
const AActor *ClassDefaults(const FObjectClass *type);
// The health the body's class starts with.
int32_t DefaultHealth(AActor *body);
// Sets the body's and the player record's health together.
void SetHealth(int player, AActor *body, int32_t health);
// Removes the power-up when carried, else gives it; true when it was given.
bool TogglePowerup(int player, AActor *body, const char *className);
// An item of the inventory class spawned at the body, or null (a class that
// is no item is removed again).
AInventory *SpawnCheatItem(AActor *body, FObjectClass *type);
// Applies a give amount of 1 or more to a spawned item.
void ScaleCheatItem(AInventory *item, int amount);
// The body tries to pick the item up; an item not taken is destroyed.
void OfferToBody(AInventory *item, AActor *body);
// Gives one item of the inventory class of that name, when there is one.
void GiveNamed(int player, const char *className, int amount);
// Gives the categories of the list; the body must be alive.
void GiveCategories(int player, std::initializer_list<EItemCategory> categories, int amount);
}  // namespace CheatItems

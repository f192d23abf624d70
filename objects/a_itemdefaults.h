// The numbered default properties that write item, armour, power-up and
// weapon fields, set through the class being defined (actordefs/defaults.h).
#pragma once

#include "actordefs/defaults.h"

// Item, armour bonus and power-up fields: 9, 16, 81..98.
void SetInventoryDefault(EDefaultProperty number, const FDefaultValue &value);
// The power-up class a power-up giver gives (15), and the duration and
// blend colour of a power-up or a giver (94, 95).
void SetPowerupDefault(EDefaultProperty number, const FDefaultValue &value);
// Weapon fields: 7, 8, 11..14, 100..109, 116.
void SetWeaponDefault(EDefaultProperty number, const FDefaultValue &value);
// Turns the ammunition and sister weapon names a weapon class's defaults
// hold into classes; with check, a name of no class, an ammunition class
// that is not a direct child of the ammunition base, or a sister that is no
// weapon is a recoverable error naming both classes.
void WPN_ResolveTypeNames(FObjectClass *weaponType, bool check);

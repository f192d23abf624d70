// The numbered default properties of weapons, and the late binding of the
// classes that weapon defaults name. Ammunition and twin classes may be
// defined after the weapon that names them, so their names wait in fields of
// their own until every definition is read; the class fields only ever hold
// classes.
#include "objects/a_itemdefaults.h"

#include "actordefs/info.h"
#include "core/m_error.h"
#include "core/name.h"
#include "objects/inventory/a_inventory.h"

namespace
{
// An empty text names no class.
FNameRef PendingName(const FDefaultValue &value)
{
	if (value.Text == nullptr || *value.Text == '\0')
		return FNameRef();
	return FNameRef(EPredefinedName(value.Int));
}

// A native table that gives a weapon property to a class that is no weapon
// is a fault of the program: the field does not exist in that class.
DEFAULTS_ACCESS AWeapon *WeaponBeingDefined(EDefaultProperty number)
{
	if (ClassBeingDefined == nullptr || !ClassBeingDefined->IsDescendantOf(&AWeapon::StaticClass))
		I_DieWithError("Property %d sets a weapon field, but %s is no weapon", int(number),
		               ClassBeingDefined != nullptr ? ClassBeingDefined->TypeName.GetText() : "(none)");
	return reinterpret_cast<AWeapon *>(DefaultsBeingDefined);
}

const FObjectClass *ClassOfPendingName(FNameRef name)
{
	if (name.GetIndex() == 0)
		return nullptr;
	return FObjectClass::FindClassByName(name);
}

// The class a pending name stands for, checked when asked. Null for no name.
const FObjectClass *ResolveAmmoName(FNameRef name, const FObjectClass *weaponType, bool check)
{
	const FObjectClass *type = ClassOfPendingName(name);
	if (!check || name.GetIndex() == 0)
		return type;
	if (type == nullptr)
		I_RaiseError("Unknown ammo type '%s' in '%s'\n", name.GetText(), weaponType->TypeName.GetText());
	if (type->ParentClass != &AAmmo::StaticClass)
		I_RaiseError("Invalid ammo type '%s' in '%s'\n", name.GetText(), weaponType->TypeName.GetText());
	return type;
}

const FObjectClass *ResolveSisterName(FNameRef name, const FObjectClass *weaponType, bool check)
{
	const FObjectClass *type = ClassOfPendingName(name);
	if (!check || name.GetIndex() == 0)
		return type;
	if (type == nullptr)
		I_RaiseError("Unknown sister weapon type '%s' in '%s'\n", name.GetText(), weaponType->TypeName.GetText());
	if (!type->IsDescendantOf(&AWeapon::StaticClass))
		I_RaiseError("Invalid sister weapon type '%s' in '%s'\n", name.GetText(), weaponType->TypeName.GetText());
	return type;
}
}  // namespace

DEFAULTS_ACCESS void SetWeaponDefault(EDefaultProperty number, const FDefaultValue &value)
{
	AWeapon *d = WeaponBeingDefined(number);
	const int32_t v = value.Int;
	switch (number)
	{
	case DP_WeaponUpSound: d->UpSound = uint16_t(v); break;
	case DP_WeaponReadySound: d->ReadySound = uint16_t(v); break;
	case DP_WeaponAmmoType1: d->AmmoTypeName1 = PendingName(value); break;
	case DP_WeaponAmmoType2: d->AmmoTypeName2 = PendingName(value); break;
	case DP_WeaponSisterWeapon: d->SisterWeaponTypeName = PendingName(value); break;
	case DP_WeaponProjectileType: d->ProjectileType = value.Class; break;
	case DP_WeaponFlags: d->WeaponFlags = uint32_t(v); break;
	case DP_WeaponFlagsSet: d->WeaponFlags |= uint32_t(v); break;
	case DP_WeaponAmmoGive1: d->AmmoGive1 = v; break;
	case DP_WeaponAmmoGive2: d->AmmoGive2 = v; break;
	case DP_WeaponAmmoUse1: d->AmmoUse1 = v; break;
	case DP_WeaponAmmoUse2: d->AmmoUse2 = v; break;
	case DP_WeaponKickback: d->Kickback = v; break;
	case DP_WeaponYAdjust: d->YAdjust = v; break;
	case DP_WeaponSelectionOrder: d->SelectionOrder = v; break;
	case DP_WeaponBotCombatDistance: d->BotCombatDist = v; break;
	default: break;  // 116 belongs to weapon subclasses with fields of their own
	}
}

DEFAULTS_ACCESS void WPN_ResolveTypeNames(FObjectClass *weaponType, bool check)
{
	if (weaponType->Defaults == nullptr || !weaponType->IsDescendantOf(&AWeapon::StaticClass))
		return;
	auto *d = reinterpret_cast<AWeapon *>(weaponType->Defaults);
	if (d->AmmoTypeName1.GetIndex() != 0)
		d->AmmoType1 = ResolveAmmoName(d->AmmoTypeName1, weaponType, check);
	if (d->AmmoTypeName2.GetIndex() != 0)
		d->AmmoType2 = ResolveAmmoName(d->AmmoTypeName2, weaponType, check);
	if (d->SisterWeaponTypeName.GetIndex() != 0)
		d->SisterWeaponType = ResolveSisterName(d->SisterWeaponTypeName, weaponType, check);
	d->AmmoTypeName1 = d->AmmoTypeName2 = d->SisterWeaponTypeName = FNameRef();
}

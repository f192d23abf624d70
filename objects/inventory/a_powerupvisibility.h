// The power-up kinds that change how their owner is seen: the three
// invisibility kinds, which also dim the owner's weapon layers through the
// weapon-sprite hook. The invulnerability's ghost weapon and its colour per
// game are in a_powerupvisibility.cpp too; the class is in a_inventory.h.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "objects/inventory/a_inventory.h"
#include "render/r_light.h"

struct FActorClassInfo;

// The owner is drawn fuzzy and monsters aim poorly at it (SHADOW). Each tic
// the look is put on again, so another kind that ends cannot take it away.
class APowerInvisibility : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerInvisibility, APowerup)
public:
	static constexpr int32_t Duration = 2100;
	static constexpr fixed_t LookAlpha = 0x3333;

	// What a kind of the family makes of its owner and its weapon.
	struct FLook
	{
		uint32_t Style;    // packed blend style
		fixed_t Alpha;     // the weapon's, and the owner's unless the kind says else
		bool Ghost;        // the owner also gets GHOST
	};

	void TickEffect() override;
	EWeaponSpriteAnswer AdjustWeaponSprite(FWeaponSpriteLook &look) override;
	void StartEffect() override;
	void StopEffect() override;

protected:
	// Whether the weapon shows its invisible look in this tic: always but in
	// the off tics of the closing blink.
	bool WeaponLookShown() const;
	virtual FLook Look() const;
	virtual fixed_t OwnerAlpha() const;
};

// Translucent, and missiles pass through it (GHOST).
class APowerGhost : public APowerInvisibility
{
	DECLARE_OBJECT_CLASS(APowerGhost, APowerInvisibility)
public:
	static constexpr int32_t Duration = 2100;
	static constexpr fixed_t LookAlpha = 0x6800;

protected:
	FLook Look() const override;
};

// A second shadow taken while the first runs stacks: the owner vanishes
// wholly from the next tic, and its weapon is drawn in the inverse map.
class APowerShadow : public APowerInvisibility
{
	DECLARE_OBJECT_CLASS(APowerShadow, APowerInvisibility)
public:
	static constexpr int32_t Duration = 1925;
	static constexpr fixed_t LookAlpha = 0x4000;
	static constexpr fixed_t StackedOwnerAlpha = 0;
	// The special colormap a stacked shadow's weapon is drawn with.
	static constexpr int32_t StackedWeaponColormap = InverseFixedColormap;

	// While not stacked, a repeat is always taken and stacks; once stacked,
	// the usual rule applies.
	bool MergePickup(AInventory *offered) override;
	EWeaponSpriteAnswer AdjustWeaponSprite(FWeaponSpriteLook &look) override;

	// The stacked flag lives in an archived actor field.
	bool IsStacked() const { return counter1 != 0; }

protected:
	FLook Look() const override;
	fixed_t OwnerAlpha() const override;
};

extern FActorClassInfo APowerInvisibilityClassInfo;
extern FActorClassInfo APowerGhostClassInfo;
extern FActorClassInfo APowerShadowClassInfo;

// The invulnerability's blend for the running game: a colormap marker, or 0.
uint32_t INV_InvulnerableBlendForGame(uint32_t gameType);

// The power-up kinds that change their owner's damage, blend, sight, weapon
// or player flags (the weapon and invulnerability kinds are declared with the items). The player parts act only on a player pawn with a player:
// a definition can give any of these to a monster.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "core/name.h"
#include "objects/inventory/a_inventory.h"

struct FActorClassInfo;

// A count that rises from its start and never ends; the blend fades in two
// steps over the first tics.
class APowerStrength : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerStrength, APowerup)
public:
	static constexpr int32_t Duration = 1;
	static constexpr uint32_t DefaultBlend = 0x80FF0000;
	// The blend's steps: its count falls by one each FadeShift tics from
	// FadeSteps, and each step group spans FadeGroup counts.
	static constexpr int32_t FadeSteps = 12;
	static constexpr int32_t FadeShift = 6;
	static constexpr int32_t FadeGroupRound = 7;
	static constexpr int32_t FadeGroupShift = 3;
	static constexpr int32_t FadeDivisor = 9;

	void Tick() override;
	bool MergePickup(AInventory *offered) override;
	uint32_t ScreenBlend() override;
	void StartEffect() override;
};

// Drowning does no harm and refills the air.
class APowerIronFeet : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerIronFeet, APowerup)
public:
	static constexpr int32_t Duration = 2100;
	static constexpr uint32_t DefaultBlend = 0x2000FF00;

	void ReduceDamage(int32_t damage, FNameRef damageType, int32_t &newDamage) override;

protected:
	// Whether this kind takes the whole damage of the type.
	virtual bool Absorbs(FNameRef damageType) const;
};

// Fire too; breathes audibly.
class APowerMask : public APowerIronFeet
{
	DECLARE_OBJECT_CLASS(APowerMask, APowerIronFeet)
public:
	static constexpr int32_t Duration = 2800;
	static constexpr int32_t BreathPeriodMask = 63;  // level tics between breaths, less one

	void TickEffect() override;

protected:
	bool Absorbs(FNameRef damageType) const override;
};

// The player sees every sector fully lit, unless a special colormap (an
// invulnerability's) is shown.
class APowerLightAmp : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerLightAmp, APowerup)
public:
	static constexpr int32_t Duration = 4200;
	static constexpr int32_t LitColormap = 1;
	static constexpr int32_t FirstSpecialColormap = 32;

	void TickEffect() override;
	void StopEffect() override;
};

// Looked for by other code; no effect of their own.
class APowerMinotaur : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerMinotaur, APowerup)
public:
	static constexpr int32_t Duration = 875;
};
class APowerScanner : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerScanner, APowerup)
public:
	static constexpr int32_t Duration = 2800;
};

// Kinds that only set a bit of their player's flag word for other code.
class APowerFrightener : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerFrightener, APowerup)
public:
	static constexpr int32_t Duration = 2100;
	void StartEffect() override;
	void StopEffect() override;
};
class APowerDrain : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerDrain, APowerup)
public:
	static constexpr int32_t Duration = 2100;
	void StartEffect() override;
	void StopEffect() override;
};
class APowerRegeneration : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerRegeneration, APowerup)
public:
	static constexpr int32_t Duration = 4200;
	void StartEffect() override;
	void StopEffect() override;
};
// Never counts down.
class APowerHighJump : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerHighJump, APowerup)
public:
	static constexpr int32_t Duration = 0;
	void StartEffect() override;
	void StopEffect() override;
};

// Scales damage by the class's damage factors: dealt by the owner (damage)
// or taken by it (protection). Products past the int32 range saturate.
class APowerDamage : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerDamage, APowerup)
public:
	static constexpr int32_t Duration = 875;
	static constexpr fixed_t DefaultFactor = 4 * FRACUNIT;

	void ScaleDamage(int32_t damage, FNameRef damageType, int32_t &newDamage, bool passive) override;
	void StartEffect() override;
	void StopEffect() override;

	// The class's factor for the type, else for no type, else the default.
	fixed_t FactorFor(FNameRef damageType, fixed_t fallback);
	static int32_t ScaledDamage(int32_t damage, fixed_t factor);

protected:
	virtual bool ActsOnTaken() const;
	virtual fixed_t FallbackFactor() const;
	// Whether the factor changes the damage in this kind's direction, which
	// is when the active sound plays.
	virtual bool FactorShows(fixed_t factor) const;
};

class APowerProtection : public APowerDamage
{
	DECLARE_OBJECT_CLASS(APowerProtection, APowerDamage)
public:
	static constexpr fixed_t DefaultFactor = FRACUNIT / 4;

protected:
	bool ActsOnTaken() const override;
	fixed_t FallbackFactor() const override;
	bool FactorShows(fixed_t factor) const override;
};

extern FActorClassInfo APowerStrengthClassInfo;
extern FActorClassInfo APowerIronFeetClassInfo;
extern FActorClassInfo APowerMaskClassInfo;
extern FActorClassInfo APowerLightAmpClassInfo;
extern FActorClassInfo APowerMinotaurClassInfo;
extern FActorClassInfo APowerScannerClassInfo;
extern FActorClassInfo APowerFrightenerClassInfo;
extern FActorClassInfo APowerDrainClassInfo;
extern FActorClassInfo APowerRegenerationClassInfo;
extern FActorClassInfo APowerHighJumpClassInfo;
extern FActorClassInfo APowerDamageClassInfo;
extern FActorClassInfo APowerProtectionClassInfo;
extern FActorClassInfo APowerWeaponLevel2ClassInfo;
extern FActorClassInfo APowerInvulnerableClassInfo;

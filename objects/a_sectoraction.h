// Sector actions: things attached to a sector (its ActionChain) that run
// their special when something enters, leaves, touches the planes of or
// crosses the fake planes of the sector.
#pragma once

#include <cstdint>

#include "play/actors/actor.h"

// The events an action is told of; an action runs for the bits of its class.
enum ESectorActionEvent : uint32_t
{
	SECSPAC_Enter = 0x1,
	SECSPAC_Exit = 0x2,
	SECSPAC_HitFloor = 0x4,
	SECSPAC_HitCeiling = 0x8,
	SECSPAC_Use = 0x10,
	SECSPAC_UseWall = 0x20,
	SECSPAC_EyesDive = 0x40,      // eyes go below the fake floor
	SECSPAC_EyesSurface = 0x80,   // eyes come above the fake floor
	SECSPAC_EyesBelowC = 0x100,   // eyes go below the fake ceiling
	SECSPAC_EyesAboveC = 0x200,   // eyes come above the fake ceiling
	SECSPAC_HitFakeFloor = 0x400, // feet go through the fake floor
};

// The base of the event classes. The next action of the sector's chain is
// the tracer (seektarget); the newest action is the sector's ActionChain.
// AMBUSH lets crossing monsters set it off, DORMANT crossing projectiles;
// players always can.
class ASectorAction : public AActor
{
	DECLARE_OBJECT_CLASS(ASectorAction, AActor)
public:
	// Called on the first action of a sector's chain; whether any action
	// of the chain from this one on ran its special. Every action of the
	// chain is told, newest first.
	virtual bool TriggerAction(AActor *triggerer, uint32_t events);
	// The event bit the class reacts to; 0 for the base.
	virtual uint32_t EventBit() const;
	// Runs the special when the triggerer may set this action off; whether
	// the special acted.
	bool CheckTrigger(AActor *triggerer);

	// Joins the head of its sector's chain.
	void BeginPlay() override;
	// Leaves its sector's chain first.
	void Destroy() override;
	// Activated actions ignore projectiles, deactivated ones take them.
	void Activate(AActor *activator) override;
	void Deactivate(AActor *activator) override;

	ASectorAction *NextAction() const;

private:
	bool MayTrigger(const AActor *triggerer) const;
	void UnlinkFromSector();
};

#define QUORL_SECTOR_ACTION_CLASS(cls)              \
	class cls : public ASectorAction                 \
	{                                                \
		DECLARE_OBJECT_CLASS(cls, ASectorAction)     \
	public:                                          \
		uint32_t EventBit() const override;          \
	};

QUORL_SECTOR_ACTION_CLASS(ASecActEnter)
QUORL_SECTOR_ACTION_CLASS(ASecActExit)
QUORL_SECTOR_ACTION_CLASS(ASecActHitFloor)
QUORL_SECTOR_ACTION_CLASS(ASecActHitCeil)
QUORL_SECTOR_ACTION_CLASS(ASecActUse)
QUORL_SECTOR_ACTION_CLASS(ASecActUseWall)
QUORL_SECTOR_ACTION_CLASS(ASecActEyesDive)
QUORL_SECTOR_ACTION_CLASS(ASecActEyesSurface)
QUORL_SECTOR_ACTION_CLASS(ASecActEyesBelowC)
QUORL_SECTOR_ACTION_CLASS(ASecActEyesAboveC)
QUORL_SECTOR_ACTION_CLASS(ASecActHitFakeFloor)

#undef QUORL_SECTOR_ACTION_CLASS

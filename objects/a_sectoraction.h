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

class ASectorAction : public AActor
{
	DECLARE_OBJECT_CLASS(ASectorAction, AActor)
public:
	// Called on the first action of a sector's chain; whether any action
	// of the chain from this one on ran its special.
	virtual bool TriggerAction(AActor *triggerer, uint32_t events);
};

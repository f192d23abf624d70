// What power-ups leave in the world: the fading after-image of a fast
// player. The power-up and giver classes themselves are items and live with
// the others in a_inventory.h.
#pragma once

#include "core/basictypes.h"
#include "play/actors/actor.h"

struct FActorClassInfo;

// An after-image that fades out and removes itself; the speed power-up
// gives it its owner's look.
class APlayerSpeedTrail : public AActor
{
	DECLARE_OBJECT_CLASS(APlayerSpeedTrail, AActor)
public:
	// The alpha it starts with and what it loses each tic.
	static constexpr fixed_t StartAlpha = 0x9999;
	static constexpr fixed_t FadeStep = 0x1333;

	// Only fades: an after-image neither moves nor animates.
	void Tick() override;
};
extern FActorClassInfo APlayerSpeedTrailClassInfo;

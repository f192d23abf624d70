// The actor classes: AActor, the base of every map object, and APlayerPawn,
// the body of a player. Their state arrives with the actor code; for now they
// are thinkers with class records, so actors can be made, found by name and
// cleaned up.
#pragma once

#include "core/dthinker.h"

class AActor : public DThinker
{
	DECLARE_OBJECT_CLASS(AActor, DThinker)
};

class APlayerPawn : public AActor
{
	DECLARE_OBJECT_CLASS(APlayerPawn, AActor)
};

// The marker of a map thing whose class is unknown or shows nothing.
#pragma once

#include "play/actors/actor.h"

class AUnknown : public AActor
{
	DECLARE_OBJECT_CLASS(AUnknown, AActor)
};

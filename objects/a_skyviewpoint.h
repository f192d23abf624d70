// The sky viewpoint: a map thing through which a sector's sky shows another
// part of the map. Sectors point at it as their floor and ceiling sky boxes.
#pragma once

#include "play/actors/actor.h"

class ASkyViewpoint : public AActor
{
	DECLARE_OBJECT_CLASS(ASkyViewpoint, AActor)
};

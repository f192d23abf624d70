// The map markers that push things away from them (PointPusher) or pull
// things towards them (PointPuller) in the sectors of a pusher special.
#pragma once

#include "play/actors/actor.h"

class APointPusher : public AActor
{
	DECLARE_OBJECT_CLASS(APointPusher, AActor)
};

class APointPuller : public AActor
{
	DECLARE_OBJECT_CLASS(APointPuller, AActor)
};

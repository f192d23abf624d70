// Class records of the actor classes.
#include "play/actors/actor.h"

DEFINE_OBJECT_CLASS(AActor, target, previoustarget, alerttarget, seektarget, summoner, patrolgoal, invchain)
DEFINE_OBJECT_CLASS(APlayerPawn, invBarFirst, invBarSelected)

// The actor class's own record: the five native states other code names by
// number (AActor::ENativeState). Its defaults function arrives with the actor
// code; until then the class's defaults are all zero.
#include "actordefs/info.h"

#include "objects/a_commonactions.h"
#include "play/actors/actor.h"

FActorState AActorStates[AActor::NumNativeActorStates] = {
	NativeState("TNT1", 'A', -1, nullptr, nullptr),
	NativeState("TNT1", 'E', 1050, P_HideAboveCeiling, nullptr),
	NativeState("TNT1", 'A', 1, nullptr, nullptr),
	NativeState("----", 'A', 5, A_GenericFreezeDeath, &AActorStates[AActor::S_ActorFreezeChunks]),
	NativeState("----", 'A', 1, A_FreezeDeathChunks, &AActorStates[AActor::S_ActorFreezeChunks]),
};

FActorClassInfo AActorClassInfo = {
	&AActor::StaticClass, AActorStates, nullptr, nullptr, AActor::NumNativeActorStates, GAMEFILTER_Any, 0, -1,
	nullptr, nullptr, nullptr, nullptr};

static FNativeActorClassInfo AActorClassInfoEntry(&AActorClassInfo);

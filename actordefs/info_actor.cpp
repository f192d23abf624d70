// The actor class's own record: the five native states other code names by
// number (AActor::ENativeState) and the defaults every actor class starts
// from (the rest of the actor's default instance is zero).
#include "actordefs/info.h"

#include "actordefs/defaults.h"
#include "core/basictypes.h"
#include "objects/a_commonactions.h"
#include "play/actors/actor.h"

FActorState AActorStates[AActor::NumNativeActorStates] = {
	NativeState("TNT1", 'A', -1, nullptr, nullptr),
	NativeState("TNT1", 'E', 1050, P_HideAboveCeiling, nullptr),
	NativeState("TNT1", 'A', 1, nullptr, nullptr),
	NativeState("----", 'A', 5, A_GenericFreezeDeath, &AActorStates[AActor::S_ActorFreezeChunks]),
	NativeState("----", 'A', 1, A_FreezeDeathChunks, &AActorStates[AActor::S_ActorFreezeChunks]),
};

namespace
{
// Entry 1 of the render-style table: the normal style.
constexpr int32_t NormalRenderStyle = 1;
// 0.7 of a bounce's speed is kept.
constexpr int32_t DefaultBounceFactor = 45875;

void SetActorClassDefaults()
{
	SetDefaultInt(DP_XScale, FRACUNIT);
	SetDefaultInt(DP_YScale, FRACUNIT);
	SetDefaultInt(DP_SpawnState, AActor::S_ActorSpawn);
	SetDefaultInt(DP_Health, 1000);
	SetDefaultInt(DP_ReactionTime, 8);
	SetDefaultInt(DP_Radius, 20 * FRACUNIT);
	SetDefaultInt(DP_Height, 16 * FRACUNIT);
	SetDefaultInt(DP_Mass, 100);
	SetDefaultInt(DP_RenderStyle, NormalRenderStyle);
	SetDefaultInt(DP_Alpha, FRACUNIT);
	SetDefaultInt(DP_MinMissileChance, 200);
	SetDefaultInt(DP_MeleeRange, 44 * FRACUNIT);
	SetDefaultInt(DP_MaxDropOffHeight, 24 * FRACUNIT);
	SetDefaultInt(DP_MaxStepHeight, 24 * FRACUNIT);
	SetDefaultInt(DP_BounceFactor, DefaultBounceFactor);
	SetDefaultInt(DP_BounceCount, -1);
	SetDefaultInt(DP_FloatSpeed, 4 * FRACUNIT);
	SetDefaultInt(DP_Gravity, FRACUNIT);
}
}  // namespace

FActorClassInfo AActorClassInfo = {
	&AActor::StaticClass, AActorStates, nullptr, nullptr, AActor::NumNativeActorStates, GAMEFILTER_Any, 0, -1,
	nullptr, nullptr, nullptr, SetActorClassDefaults};

static FNativeActorClassInfo AActorClassInfoEntry(&AActorClassInfo);

// The ice chunks' records and their two state actions. A chunk's tics are
// drawn anew in each state it passes through, so chunks of one corpse melt
// away at different times.
#include "objects/mapthings/a_icechunk.h"

#include <iterator>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/m_random.h"
#include "core/name.h"
#include "objects/a_commonactions.h"
#include "play/actors/p_actortic.h"
#include "play/world/p_terrain.h"

// Two state tables drive these actors, and each calls its action from its own states. Plain chunks
// run through four frames, with A_IceChunkTics replacing the table's duration in the last three.
// The head settles into one state that repeats, where A_IceChunkHeadCheck decides whether it
// stays.
DEFINE_OBJECT_CLASS(AIceChunk)
DEFINE_OBJECT_CLASS(AIceChunkHead)

namespace
{
FRandomStream IceSetTicsRandom("IceSetTics");

constexpr int32_t IceChunkTics = 10;

// The first state has no action, so its 10 tics stand unless other code sets them. The last has no
// successor, which ends the chunk.
FActorState IceChunkStates[] = {
	NativeState("ICEC", 'A', IceChunkTics, nullptr, &IceChunkStates[1]),
	NativeState("ICEC", 'B', IceChunkTics, A_IceChunkTics, &IceChunkStates[2]),
	NativeState("ICEC", 'C', IceChunkTics, A_IceChunkTics, &IceChunkStates[3]),
	NativeState("ICEC", 'D', IceChunkTics, A_IceChunkTics, nullptr),
};

// The second state names itself as its successor, so the check runs again every 10 tics for as
// long as the head exists.
FActorState IceChunkHeadStates[] = {
	NativeState("PLAY", 'A', 0, nullptr, &IceChunkHeadStates[1]),
	NativeState("ICEC", 'A', IceChunkTics, A_IceChunkHeadCheck, &IceChunkHeadStates[1]),
};

constexpr fixed_t ChunkRadius = 3 * FRACUNIT;
constexpr fixed_t ChunkHeight = 4 * FRACUNIT;
constexpr int32_t ChunkMass = 5;

void SetIceChunkDefaults()
{
	SetDefaultInt(DP_SpawnState, 0);
	SetDefaultInt(DP_Radius, ChunkRadius);
	SetDefaultInt(DP_Height, ChunkHeight);
	SetDefaultInt(DP_Mass, ChunkMass);
	SetDefaultInt(DP_Gravity, LowGravityFactor);
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_DROPOFF));
	SetDefaultInt(DP_Flags2, int32_t(AActor::MF2_FLOORCLIP | AActor::MF2_NOTELEPORT | AActor::MF2_CANNOTPUSH));
}

void SetIceChunkHeadDefaults()
{
	SetDefaultInt(DP_SpawnState, 0);
	SetDefaultInt(DP_Radius, ChunkRadius);
	SetDefaultInt(DP_Height, ChunkHeight);
	SetDefaultInt(DP_Mass, ChunkMass);
	SetDefaultInt(DP_DamageType, NAME_Ice);
	SetDefaultInt(DP_Gravity, LowGravityFactor);
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_DROPOFF));
	// Unlike the plain chunk, the head gets neither MF2_FLOORCLIP nor MF2_NOTELEPORT.
	SetDefaultInt(DP_Flags2, int32_t(AActor::MF2_CANNOTPUSH));
}

// The state count is taken from the array, so a state added to the table needs no second edit
// here.
FActorClassInfo IceChunkInfo = {&AIceChunk::StaticClass, IceChunkStates, nullptr, nullptr,
                                int32_t(std::size(IceChunkStates)), GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr,
                                SetIceChunkDefaults};
FNativeActorClassInfo IceChunkInfoEntry(&IceChunkInfo);
FActorClassInfo IceChunkHeadInfo = {&AIceChunkHead::StaticClass, IceChunkHeadStates, nullptr, nullptr,
                                    int32_t(std::size(IceChunkHeadStates)), GAMEFILTER_Any, 0, -1, nullptr, nullptr,
                                    nullptr, SetIceChunkHeadDefaults};
FNativeActorClassInfo IceChunkHeadInfoEntry(&IceChunkHeadInfo);
}  // namespace

void A_IceChunkTics(AActor *actor)
{
	// The mask keeps the draw within 0..63, giving 70 to 133 tics before the floor is considered.
	int32_t tics = (IceSetTicsRandom.NextByte() & IceChunkTicsMask) + IceChunkBaseTics;
	const FNameRef floorDamage = P_GetFloorTerrain(actor).damagetype;
	// A fire floor quarters the time, rounding down, to 17 to 33 tics; an ice floor doubles it to
	// 140 to 266.
	if (floorDamage == NAME_Fire)
		tics >>= 2;
	else if (floorDamage == NAME_Ice)
		tics <<= 1;
	actor->statetics = tics;
}

void A_IceChunkHeadCheck(AActor *actor)
{
	if (actor->playerrecord == nullptr)
		actor->Destroy();
}

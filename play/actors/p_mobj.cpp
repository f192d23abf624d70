// Creating actors: the one place every actor comes into existence, with its
// spawn state, its place in the map, its spawn height and the level's totals.
// Heights are summed in 64 bits and wrapped back to 32, never overflowed.
#include "play/actors/p_mobj.h"

#include <array>

#include "actordefs/classmeta.h"
#include "actordefs/info.h"
#include "core/m_error.h"
#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/g_level.h"
#include "game/g_skill.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "render/r_things.h"

// A sine of amplitude 8.0 over 64 phases, in exactly these values: they are
// part of the game's determinism.
constexpr fixed_t BobWave[BobPhases] = {
	0,       51389,   102283,  152192,  200636,  247147,  291278,  332604,  370727,  405280,  435929,
	462380,  484378,  501712,  514213,  521763,  524287,  521763,  514213,  501712,  484378,  462380,
	435929,  405280,  370727,  332604,  291278,  247147,  200636,  152192,  102283,  51389,   -1,
	-51390,  -102284, -152193, -200637, -247148, -291279, -332605, -370728, -405281, -435930, -462381,
	-484380, -501713, -514215, -521764, -524288, -521764, -514214, -501713, -484379, -462381, -435930,
	-405280, -370728, -332605, -291279, -247148, -200637, -152193, -102284, -51389,
};

namespace
{
// Each entry is the step from the previous phase into this one, and the added BobPhases - 1 makes
// phase 0 look back to phase 63: delta[0] = 0 - (-51389) = 51389. The steps round the whole circle
// therefore add up to 0.
constexpr std::array<fixed_t, BobPhases> MakeBobWaveDelta()
{
	std::array<fixed_t, BobPhases> delta{};
	for (int i = 0; i < BobPhases; ++i)
		delta[i] = BobWave[i] - BobWave[(i + BobPhases - 1) % BobPhases];
	return delta;
}

// Spawns made while BotController.runActive is set draw from the second stream, so they do not
// advance the first.
FRandomStream SpawnRandom("SpawnActor");
FRandomStream BotSpawnRandom("BotSpawnActor");

// A random spawn height needs more room than this above the floor; it then
// lands at least this far up.
constexpr fixed_t RandomSpawnMinSpace = 48 * FRACUNIT;
constexpr fixed_t RandomSpawnFloor = 40 * FRACUNIT;

bool IsDestroyed(const AActor *actor)
{
	return (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

// Unsigned addition wraps where signed would overflow, and a negative b works through two's
// complement. The low 32 bits are kept: 0x7FFFFFFF plus 1 becomes the lowest fixed_t.
fixed_t WrappedSum(fixed_t a, int64_t b)
{
	return fixed_t(uint32_t(uint64_t(int64_t(a)) + uint64_t(b)));
}

// The spawn state without its action and without the fast rule.
void ShowSpawnState(AActor *actor)
{
	FActorState *state = actor->spawnlabelstate;
	actor->curstate = state;
	if (state == nullptr)
		return;
	actor->statetics = state->GetTics();
	P_ShowStateBrightness(actor, state);
	if (state->Sprite == KeepSpriteNumber)
		return;
	actor->spriteindex = uint16_t(state->Sprite);
	actor->frameindex = state->GetFrame();
}


// Reads FloorZ, CeilingZ and height, so these must be set first. Only an absolute z records
// spawnspotz; the three special heights leave it as it was.
void PlaceAtSpawnHeight(AActor *actor, fixed_t z, FRandomStream &random)
{
	if (z == FloorSpawnZ)
	{
		actor->Z = actor->FloorZ;
		return;
	}
	if (z == CeilingSpawnZ)
	{
		actor->Z = WrappedSum(actor->CeilingZ, -int64_t(actor->height));
		return;
	}
	if (z == RandomSpawnZ)
	{
		const int64_t space = int64_t(actor->CeilingZ) - actor->height - actor->FloorZ;
		// A space of exactly 48 still goes to the floor, and no random number is drawn then.
		if (space <= RandomSpawnMinSpace)
		{
			actor->Z = actor->FloorZ;
			return;
		}
		// With a space of 128 units and a draw of 128, above is (128 - 40) * 128 / 256 = 44, so
		// the actor stands 84 over the floor. Dividing by 256 keeps its top below the ceiling even
		// for a draw of 255.
		const int64_t above = ((space - RandomSpawnFloor) * random.NextByte()) >> 8;
		actor->Z = WrappedSum(actor->FloorZ, RandomSpawnFloor + above);
		return;
	}
	actor->Z = z;
	// Kept in whole units relative to the floor: z 100 over a floor at 24 gives 76.
	actor->spawnspotz = int16_t((int64_t(z) - actor->FloorZ) >> FRACBITS);
}
}  // namespace

void P_ShowStateBrightness(AActor *actor, const FActorState *state)
{
	// Clears the flag as well as setting it, so brightness does not carry over from an earlier
	// state.
	if (state->IsBright())
		actor->drawflags |= RF_FullBright;
	else
		actor->drawflags &= ~RF_FullBright;
}

void P_TakeSectorFloorAndCeiling(AActor *actor)
{
	FSector *sector = actor->cursector;
	if (sector == nullptr)
	{
		actor->FloorZ = actor->dropfloorz = actor->CeilingZ = 0;
		actor->floorsource = actor->ceilingsource = nullptr;
		actor->floortexture = actor->ceilingtexture = 0;
		return;
	}
	// The planes are evaluated at the actor's own x and y, so a slope gives the height under its
	// centre.
	actor->FloorZ = actor->dropfloorz = sector->FloorPlane.HeightAt(actor->X, actor->Y);
	actor->CeilingZ = sector->CeilingPlane.HeightAt(actor->X, actor->Y);
	actor->floorsource = actor->ceilingsource = sector;
	actor->floortexture = sector->FloorTexture;
	actor->ceilingtexture = sector->CeilingTexture;
}

const std::array<fixed_t, BobPhases> BobWaveDelta = MakeBobWaveDelta();

bool P_MapSpawning = false;

AActor *P_CreateActor(const FObjectClass *type, fixed_t x, fixed_t y, fixed_t z, bool allowReplace)
{
	if (type == nullptr)
		I_RaiseError("Tried to spawn a class-less actor\n");
	if (type->ActorInfo == nullptr)
		I_RaiseError("%s is not an actor\n", type->TypeName.GetText());
	// From here on type is the replacement, so the fast speed and the player test below go by that
	// class.
	if (allowReplace)
		type = type->ActorInfo->GetReplacement()->Class;

	AActor *actor = static_cast<AActor *>(type->CreateObject());
	FRandomStream &random = BotController.runActive ? BotSpawnRandom : SpawnRandom;
	actor->pictureoverride = 0xFFFF;
	actor->X = actor->ticstartx = x;
	actor->Y = actor->ticstarty = y;
	actor->Z = actor->ticstartz = z;
	const bool monster = (actor->flagword3 & AActor::MF3_ISMONSTER) != 0;
	if (monster && P_IsFastActor(actor))
		actor->reactiontime = 0;
	if (monster)
	{
		// Draws come in a fixed order: this one, the random height, then the bob phase. Reordering
		// them changes what later spawns get.
		actor->lastlookat.Player = random.NextByte() % 8;
		actor->TIDtoHate = 0;
	}
	ShowSpawnState(actor);
	actor->touchlist = nullptr;
	if (G_GetSkillValue(SKILLP_FastMonsters) != 0)
		actor->speed = type->Meta.GetFixed(ACMETA_FastSpeed, actor->speed);

	// Linking precedes the height lookup, which reads cursector; the placement below then needs
	// those heights.
	P_LinkThingIntoMap(actor, P_MapSpawning);
	if (!P_MapSpawning && type->IsDescendantOf(&APlayerPawn::StaticClass))
		P_SetInitialFloorCeiling(actor);
	else
		P_TakeSectorFloorAndCeiling(actor);
	actor->spawnspotx = int16_t(x >> FRACBITS);
	actor->spawnspoty = int16_t(y >> FRACBITS);
	PlaceAtSpawnHeight(actor, z, random);

	if ((actor->flagword2 & AActor::MF2_FLOATBOB) != 0)
	{
		actor->bobphase = uint8_t(random.NextByte());
		// The mask wraps the phase, which needs BobPhases to be a power of two. Bob phase 10 at
		// level time 5 gives 14; 0 at time 0 gives 63. The bob is added after placement, so
		// spawnspotz excludes it.
		const uint32_t phase = uint32_t(actor->bobphase + LevelState.LevelTime - 1) & (BobPhases - 1);
		actor->Z = WrappedSum(actor->Z, BobWave[phase]);
	}
	if ((actor->flagword2 & AActor::MF2_FLOORCLIP) == 0 || (actor->flagword3 & AActor::MF3_KEEPFOOTCLIP) == 0)
		actor->footclip = 0;  // no terrain clips feet yet
	actor->UpdateWaterLevel(actor->Z, false);
	if (!P_MapSpawning)
	{
		actor->BeginPlay();
		// BeginPlay can destroy the actor, so this test stands before the totals: an actor that
		// removed itself is not counted.
		if (IsDestroyed(actor))
			return nullptr;
	}
	if ((actor->flagword1 & AActor::MF_COUNTKILL) != 0 && (actor->flagword1 & AActor::MF_FRIENDLY) == 0)
		++LevelState.TotalMonsters;
	if ((actor->flagword1 & AActor::MF_COUNTITEM) != 0)
		++LevelState.TotalItems;
	return actor;
}

AActor *P_CreateActorByName(const char *name, fixed_t x, fixed_t y, fixed_t z, bool allowReplace)
{
	// Checked here so that the error can give the name, which P_CreateActor never sees.
	FObjectClass *type = FObjectClass::FindClassByName(FNameRef(name));
	if (type == nullptr)
		I_RaiseError("Attempt to spawn actor of unknown type '%s'\n", name);
	return P_CreateActor(type, x, y, z, allowReplace);
}

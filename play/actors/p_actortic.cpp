// The actor tic and its movement.
#include "play/actors/p_actortic.h"

#include <climits>

#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_moveshared.h"
#include "play/actors/p_player.h"
#include "play/world/p_terrain.h"

using namespace MoveShared;

namespace
{
void ResetEyeHeightSpeed(AActor *actor)
{
	FPlayer *player = BodyPlayer(actor);
	if (player == nullptr)
		return;
	const int64_t standard = int64_t(P_ClassViewHeight(actor->FetchClass())) + player->CrouchViewDelta;
	player->eyeHeightSpeed = fixed_t((standard - player->ViewHeight) >> 3);
}
}  // namespace

void AActor::AdjustFloorClip()
{
	if ((flagword3 & MF3_KEEPFOOTCLIP) != 0)
		return;
	const fixed_t old = footclip;
	fixed_t shallowest = INT32_MAX;
	for (const FSecnode *node = touchlist; node != nullptr; node = node->thingNext)
	{
		const FSector *sector = node->sector;
		if (sector->FloorPlane.HeightAt(X, Y) != Z)
			continue;
		const fixed_t clip = P_TerrainOfFlat(sector->FloorTexture).footclip;
		if (clip < shallowest)
			shallowest = clip;
	}
	footclip = shallowest == INT32_MAX ? 0 : shallowest;
	FPlayer *player = BodyPlayer(this);
	if (player == nullptr || footclip == old)
		return;
	player->ViewHeight = WrapAdd(player->ViewHeight, WrapSub(footclip, old));
	ResetEyeHeightSpeed(this);
}

const FTerrainRecord &P_GetFloorTerrain(const AActor *actor)
{
	int texture = actor->floortexture;
	if (texture == 0 && actor->cursector != nullptr)
		texture = actor->cursector->FloorTexture;
	return P_TerrainOfFlat(texture);
}

// What the archive knows of players: which objects are their bodies, and the
// travel rule, by which a stored body read while players travel between
// levels stands for the player's current body and leaves it its identity.
#include "core/farchive.h"

#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"

namespace
{
int PlayerOfBody(DObject *object)
{
	if (!object->FetchClass()->IsDescendantOf(&AActor::StaticClass))
		return -1;
	const AActor *actor = static_cast<AActor *>(object);
	const FPlayer *player = actor->playerrecord;
	if (player == nullptr || player < G_Players || player >= G_Players + MAXPLAYERS)
		return -1;
	if (static_cast<const AActor *>(player->body) != actor)
		return -1;
	return int(player - G_Players);
}

bool IsSomePlayersBody(const DObject *object)
{
	for (const FPlayer &player : G_Players)
	{
		if (player.body != nullptr && static_cast<const DObject *>(player.body) == object)
			return true;
	}
	return false;
}

FObjectClass *TravelBodyClass() { return &APlayerPawn::StaticClass; }

DObject *CurrentBody(int player) { return G_Players[player].body; }

void SetCurrentBody(int player, DObject *body) { G_Players[player].body = static_cast<APlayerPawn *>(body); }

// The items read with the stored body are made to name it as their owner
// again before it is destroyed.
void ReleaseStoredBody(DObject *object)
{
	AActor *stored = static_cast<AActor *>(object);
	for (AInventory *item = stored->invchain; item != nullptr; item = item->invchain)
		item->Owner = stored;
}

[[maybe_unused]] const bool Registered = (FArchive::SetPlayerHooks(FArchivePlayerHooks{
	PlayerOfBody, IsSomePlayersBody, TravelBodyClass, CurrentBody, SetCurrentBody, ReleaseStoredBody}), true);
}  // namespace

// Respawning: a player who waits to be spawned gets a body at a start spot,
// and the body left behind joins the body queue. A single player without
// respawning goes back to the last savegame, or to the start of the map.
//
// Everything here runs inside the game tic and draws only from its own
// random stream, so every machine picks the same spots.
#include <cstring>

#include "core/m_fixed.h"
#include "core/m_misc.h"
#include "core/m_random.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/g_bodyqueue.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_save.h"
#include "maps/p_setup.h"
#include "maps/p_level.h"
#include "platform/i_error.h"
#include "play/actors/actor.h"
#include "play/actors/p_map.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "render/r_translate.h"

namespace
{
FRandomStream DeathmatchSpawnRandom("DMSpawn");

// Spots drawn before a deathmatch respawn settles for a blocked one.
constexpr int DeathmatchSpawnTries = 20;

// Translation lists of a packed translation id (list in bits 16-23): the two
// player lists, and the corpses' copies, one per body-queue slot.
constexpr uint32_t PlayerTranslationList = 1;
constexpr uint32_t PlayerTranslationListExtra = 2;
constexpr uint32_t CorpseTranslationList = 6;

constexpr uint32_t PackTranslation(uint32_t list, uint32_t index) { return (list << 16) | index; }

fixed_t MapUnits(int16_t units) { return fixed_t(units) * FRACUNIT; }

// Differences of map coordinates wrap at 32 bits, as on the device.
fixed_t Difference(fixed_t a, fixed_t b) { return fixed_t(uint32_t(a) - uint32_t(b)); }

fixed_t FloorHeightAt(fixed_t x, fixed_t y)
{
	const FSubsector *subsector = R_SubsectorAtPoint(x, y);
	// Without a map there is no floor to stand on but height 0.
	if (subsector == nullptr || subsector->Sector == nullptr)
		return 0;
	const FSectorPlane &plane = subsector->Sector->FloorPlane;
	const fixed_t along = fixed_t(uint32_t(FixedMul(plane.A, x)) + uint32_t(FixedMul(plane.B, y)));
	return FixedMul(plane.InvC, fixed_t(uint32_t(-int64_t(plane.D)) - uint32_t(along)));
}

// The editor number of the start a player spawns from: players 5 to 8 have
// their own range, which the third game moved.
int16_t PlayerEditorNumber(int player)
{
	if (player < 4)
		return int16_t(player + 1);
	if (GameProfile.GameType == GAME_Talvo)
		return int16_t(9100 + player - 4);
	return int16_t(4001 + player - 4);
}

// Whether the player can spawn at the spot. A player with a body (the one it
// leaves behind) tries that body there, standing on the floor; without one,
// only a player of lower number standing exactly there blocks the spot.
bool SpotIsFree(int player, const FThingRecord &spot)
{
	const fixed_t x = MapUnits(spot.X);
	const fixed_t y = MapUnits(spot.Y);
	AActor *body = G_Players[player].body;
	if (body == nullptr)
	{
		for (int other = 0; other < player; ++other)
		{
			const AActor *otherBody = G_Players[other].body;
			if (otherBody != nullptr && otherBody->X == x && otherBody->Y == y)
				return false;
		}
		return true;
	}

	const fixed_t oldZ = body->Z;
	const uint32_t oldFlags = body->flagword1;
	body->flagword1 |= AActor::MF_SOLID;
	body->Z = fixed_t(uint32_t(FloorHeightAt(x, y)) + uint32_t(MapUnits(spot.Height)));
	const bool fits = P_TestThingPosition(body, x, y);
	body->Z = oldZ;
	body->flagword1 = oldFlags;
	return fits;
}

// The corpse keeps its player's colours even after the player changes them:
// it gets a copy of its own, in the slot's corpse translation.
void KeepCorpseColours(AActor *body, int slot)
{
	const uint32_t list = (body->translation >> 16) & 0xFF;
	if (list != PlayerTranslationList && list != PlayerTranslationListExtra)
		return;
	const uint32_t corpse = PackTranslation(CorpseTranslationList, uint32_t(slot));
	const FTranslationTable *colours = R_GetTranslation(body->translation);
	FTranslationTable *copy = R_GetTranslation(corpse);
	if (colours != nullptr && copy != nullptr)
		*copy = *colours;
	body->translation = corpse;
}

// The oldest body gives way once every slot is taken.
void QueueBody(AActor *body)
{
	const int slot = BodyQueueSlot % BODYQUESIZE;
	if (BodyQueueSlot >= BODYQUESIZE && BodyQueue[slot] != nullptr)
		BodyQueue[slot]->Destroy();
	BodyQueue[slot] = body;
	KeepCorpseColours(body, slot);
	++BodyQueueSlot;
	body->playerrecord = nullptr;
}

// Dying where the level allows no respawn ends the attempt: back to the last
// savegame, or to the start of the map when there is none to go back to.
void ReloadOrRestart()
{
	if (!LastSaveGameName.IsEmpty() && FileExists(LastSaveGameName.GetChars()))
	{
		G_RequestLoadGame(LastSaveGameName.GetChars());
		return;
	}
	LastSaveGameName = "";
	char mapName[sizeof(LevelState.MapName)];
	memcpy(mapName, LevelState.MapName, sizeof(mapName));
	mapName[sizeof(mapName) - 1] = '\0';
	const bool demoPlayback = Game.DemoPlayback;
	G_BeginNewGame(mapName, false);
	Game.DemoPlayback = demoPlayback;
}

// A blocked start borrows the first free start of another player, whose
// type names the spawning player for as long as the spawn takes.
void PlaceCoopPlayer(int player)
{
	FThingRecord &own = Level.PlayerStartSpots[player];
	if (SpotIsFree(player, own))
	{
		P_PlacePlayer(&own, false);
		return;
	}
	for (FThingRecord &start : Level.PlayerStartSpots)
	{
		if (!SpotIsFree(player, start))
			continue;
		const int16_t type = start.Type;
		start.Type = PlayerEditorNumber(player);
		P_PlacePlayer(&start, false);
		start.Type = type;
		return;
	}
	P_PlacePlayer(&own, false);
}

fixed_t DistanceToNearestLivingBody(const FThingRecord &start)
{
	const fixed_t x = MapUnits(start.X);
	const fixed_t y = MapUnits(start.Y);
	fixed_t nearest = 0x7FFFFFFF;
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		const AActor *body = G_Players[i].body;
		if (!G_PlayerInGame[i] || body == nullptr || body->health <= 0)
			continue;
		const fixed_t distance = P_RoughDistance(Difference(body->X, x), Difference(body->Y, y));
		if (distance < nearest)
			nearest = distance;
	}
	return nearest;
}

// Null when every start has a living body right on it.
FThingRecord *FarthestDeathmatchStart()
{
	FThingRecord *best = nullptr;
	fixed_t bestDistance = 0;
	for (int32_t s = 0; s < Level.DeathmatchSpots.Size(); ++s)
	{
		const fixed_t distance = DistanceToNearestLivingBody(Level.DeathmatchSpots[s]);
		if (distance <= bestDistance)
			continue;
		best = &Level.DeathmatchSpots[s];
		bestDistance = distance;
	}
	return best;
}

FThingRecord *DrawDeathmatchStart(int player)
{
	FThingRecord *start = nullptr;
	for (int attempt = 0; attempt < DeathmatchSpawnTries; ++attempt)
	{
		start = &Level.DeathmatchSpots[DeathmatchSpawnRandom.NextByte() % Level.DeathmatchSpots.Size()];
		if (SpotIsFree(player, *start))
			break;
	}
	return start;
}
}  // namespace

void G_RespawnPlayer(int player)
{
	if (!Game.MultiplayerGame && (LevelState.Flags2 & LEVEL2_AllowRespawn) == 0)
	{
		ReloadOrRestart();
		return;
	}

	AActor *leftBehind = G_Players[player].body;
	if (leftBehind != nullptr)
		QueueBody(leftBehind);

	if (deathmatch != 0)
	{
		G_PlaceDeathmatchPlayer(player);
		return;
	}
	PlaceCoopPlayer(player);
}

void G_PlaceDeathmatchPlayer(int player)
{
	if (Level.DeathmatchSpots.Size() <= 0 || Level.DeathmatchSpots.data() == nullptr)
		I_RaiseError("No deathmatch starts");

	FThingRecord *start = sv_spawnfarthest && G_Players[player].body != nullptr ? FarthestDeathmatchStart()
	                                                                           : DrawDeathmatchStart(player);
	// Every start has a living body on it: the player's own start will do.
	if (start == nullptr)
	{
		P_PlacePlayer(&Level.PlayerStartSpots[player], false);
		return;
	}
	start->Type = PlayerEditorNumber(player);
	P_PlacePlayer(start, false);
}

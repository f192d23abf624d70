// Players between levels: the clean-up of a player at the end of a level, the
// reset of a player record for a (re)spawn, and the bodies that travel with
// their inventory to the next level and take over from the bodies that map
// loading spawns there.
//
// The travelling bodies wait in a stat list that the level change does not
// clear, and pass through two more on arrival so that each step can tell the
// bodies and items that already arrived from those still on their way.
#include "game/g_level.h"

#include <cstring>
#include <vector>

#include "core/dthinker.h"
#include "game/d_gameflags.h"
#include "game/g_game.h"
#include "game/g_gamevars.h"
#include "maps/p_setup.h"
#include "objects/a_morph.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_map.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "render/r_blendstyle.h"
#include "scripting/p_script.h"

namespace
{
constexpr int STAT_ARRIVED_ITEMS = 37;

// Tics of invulnerability a respawned deathmatch player gets.
constexpr int RespawnProtectionTics = 70;

bool IsDeathmatch() { return deathmatch != 0; }

bool HasFlag(const AInventory *item, uint32_t flag) { return (item->ItemFlags & flag) != 0; }

bool IsKindOf(AInventory *item, const FObjectClass *type) { return item->FetchClass()->IsDescendantOf(type); }

void StripForReset(AActor *body)
{
	P_DestroyInventoryItemsWhere(body, [](AInventory *item) { return !HasFlag(item, AInventory::UNDROPPABLE); });
	for (AInventory *item = body->invchain; item != nullptr; item = item->invchain)
	{
		if (IsKindOf(item, &ATalvoArmor::StaticClass))
			memset(static_cast<ATalvoArmor *>(item)->SlotValues, 0, ATalvoArmor::NumPieces * sizeof(fixed_t));
	}
}

// The protection tints no screen; the marker, set after the power-up's own
// start cleared it, tells its blinking apart from an invulnerability pickup.
void GiveRespawnProtection(AActor *body)
{
	P_GiveNewItem(body, &APowerInvulnerable::StaticClass);
	for (AInventory *item = body->invchain; item != nullptr; item = item->invchain)
	{
		if (!IsKindOf(item, &APowerInvulnerable::StaticClass))
			continue;
		auto *protection = static_cast<APowerup *>(item);
		protection->EffectTics = RespawnProtectionTics;
		protection->BlendColor = 0;
	}
	body->effectbits |= APowerInvulnerable::RespawnProtectionMarker;
}

// A travelling body takes the place of the one map loading spawned for its
// player, where a temporary body at the player's start shows it should be.
void ArriveInLevel(APlayerPawn *traveller, FPlayer *player, int playerNumber)
{
	AActor *spawned = player->body;
	P_PlacePlayer(&Level.PlayerStartSpots[playerNumber], true);
	AActor *temporary = player->body;
	if (temporary != nullptr)
	{
		traveller->X = temporary->X;
		traveller->Y = temporary->Y;
		traveller->Z = temporary->Z;
		// The floor and ceiling it stood on belong to the level left behind.
		traveller->FloorZ = temporary->FloorZ;
		traveller->CeilingZ = temporary->CeilingZ;
		traveller->dropfloorz = temporary->dropfloorz;
		traveller->floorsource = temporary->floorsource;
		traveller->floortexture = temporary->floortexture;
		traveller->ceilingsource = temporary->ceilingsource;
		traveller->ceilingtexture = temporary->ceilingtexture;
		if (!GameFlow.KeepFacing)
		{
			traveller->Angle = temporary->Angle;
			traveller->Pitch = temporary->Pitch;
		}
	}
	player->body = traveller;
	traveller->playerrecord = player;
	// The spawned and the temporary body may be the traveller itself when
	// map loading placed nobody: it must survive its own replacement.
	if (spawned != nullptr && spawned != traveller)
	{
		DObject::SubstitutePointers(spawned, traveller);
		spawned->Destroy();
	}
	if (temporary != nullptr && temporary != traveller && temporary != spawned)
		temporary->Destroy();

	P_LinkThingIntoMap(traveller);
	traveller->LinkToTIDHash();
	if (temporary == nullptr)
		P_TakeSectorFloorAndCeiling(traveller);
	if (traveller->spawnlabelstate != nullptr)
		P_EnterState(traveller, traveller->spawnlabelstate);
	for (AInventory *item = traveller->invchain; item != nullptr; item = item->invchain)
	{
		item->MoveToStatList(STAT_ARRIVED_ITEMS);
		P_LinkThingIntoMap(item);
		item->AfterTravel();
	}
	if (LevelState.SnapshotRestored)
		P_StartScriptsOfType(SCRIPT_Return, traveller, 0, 0, 0);
}
}  // namespace

void G_PlayerLeaveLevel(int playerNumber, int changeMode, bool resetInventory)
{
	FPlayer &player = G_Players[playerNumber];
	// A player never takes a borrowed body to the next level.
	if (player.morphTimeLeft != 0)
		P_RestorePlayerForm(&player, true);
	AActor *body = player.body;
	if (body == nullptr)
		return;

	const bool losePowers = IsDeathmatch() || changeMode != 0;
	P_DestroyInventoryItemsWhere(body, [losePowers](AInventory *item) {
		return IsKindOf(item, &APowerup::StaticClass) && (losePowers || !HasFlag(item, AInventory::HUBPOWER));
	});

	AWeapon *ready = player.activeWeapon;
	if (ready != nullptr && (ready->WeaponFlags & AWeapon::POWERED_UP) && ready->SisterWeapon == player.nextWeapon)
		player.activeWeapon = player.nextWeapon;
	// Invisibility and fading belong to the level being left too.
	body->renderstyle = STYLE_Normal;
	body->flagword1 &= ~AActor::MF_SHADOW;
	body->alpha = FRACUNIT;
	// Screen flashes, lighting and poison belong to the level being left.
	player.inventoryBarTics = 0;
	player.painFlashCount = player.pickupFlashCount = 0;
	player.gunLight = player.fixedLightmap = 0;
	player.poisonLeft = 0;

	if (changeMode != 0)
		P_DestroyInventoryItemsWhere(body, [](AInventory *item) { return HasFlag(item, AInventory::INTERHUBSTRIP); });
	if (changeMode == 2 && !(LevelState.Flags2 & LEVEL2_KeepFullInventory))
	{
		for (AInventory *item = body->invchain; item != nullptr; item = item->invchain)
		{
			if (HasFlag(item, AInventory::INVBAR) && item->Amount > 1)
				item->Amount = 1;
		}
	}

	if (!resetInventory)
		return;
	StripForReset(body);
	player.activeWeapon = nullptr;
	player.nextWeapon = NoWeaponChange;
	player.weaponPieces = 0;
	player.weaponBeforeMorph = nullptr;
	player.body->GiveStartItems();
}

void G_ResetPlayerForRespawn(int playerNumber)
{
	FPlayer &player = G_Players[playerNumber];
	int32_t fragCounts[MAXPLAYERS];
	memcpy(fragCounts, player.frags, sizeof(fragCounts));
	const int32_t frags = player.fragScore;
	const int32_t kills = player.monstersKilled;
	const int32_t items = player.itemsFound;
	const int32_t secrets = player.secretsFound;
	const uint8_t classIndex = player.classIndex;
	const FBotSkill botSkill = player.botSkill;
	const FUserInfo userInfo = player.playerInfo;
	APlayerPawn *body = player.body;
	FObjectClass *type = player.bodyClass;
	const FRefString logMessage = player.logMessage;
	const uint32_t cheats = player.stateFlags & PLF_CHASECAM;

	player.Reset();

	memcpy(player.frags, fragCounts, sizeof(fragCounts));
	player.fragScore = frags;
	player.monstersKilled = kills;
	player.itemsFound = items;
	player.secretsFound = secrets;
	player.classIndex = classIndex;
	player.botSkill = botSkill;
	player.playerInfo = userInfo;
	player.body = body;
	player.bodyClass = type;
	player.logMessage = logMessage;
	player.stateFlags = (player.stateFlags & ~PLF_CHASECAM) | cheats;
	// Buttons still held from before the spawn must not fire at once.
	player.previousButtons = 255;
	player.fireHeld = true;
	player.lifeState = PST_Live;

	if (Game.GameState != GS_TitleLevel)
	{
		if (body != nullptr)
			body->GiveStartItems();
		player.nextWeapon = player.activeWeapon;
	}
	if (player.botDriven)
		BotController.ClearPlayerBotFields(&player);
	if (body != nullptr && sv_respawnprotect && (IsDeathmatch() || alwaysapplydmflags))
		GiveRespawnProtection(body);
}

void G_PrepareTravel()
{
	if (IsDeathmatch())
		return;
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		APlayerPawn *body = G_Players[i].body;
		if (!G_PlayerInGame[i] || body == nullptr || G_Players[i].lifeState != PST_Live)
			continue;
		P_UnlinkThing(body);
		P_FreeSavedSectorList();
		// The TID goes with the body and is linked again on arrival.
		const int16_t tid = body->TID;
		body->UnlinkFromTIDHash();
		body->TID = tid;
		body->MoveToStatList(STAT_TRAVELLING);
		for (AInventory *item = body->invchain; item != nullptr; item = item->invchain)
		{
			item->MoveToStatList(STAT_TRAVELLING);
			P_UnlinkThing(item);
			P_FreeSavedSectorList();
		}
	}
}

void G_CompleteTravel()
{
	// Moving a body changes the list being walked: collect them first.
	std::vector<APlayerPawn *> travellers;
	FThinkerWalker walker(&APlayerPawn::StaticClass, STAT_TRAVELLING);
	for (DThinker *thinker = walker.Next(); thinker != nullptr; thinker = walker.Next())
		travellers.push_back(static_cast<APlayerPawn *>(thinker));

	for (APlayerPawn *traveller : travellers)
	{
		traveller->MoveToStatList(STAT_HUB_TRAVELLERS);
		FPlayer *player = traveller->playerrecord;
		const int playerNumber = player != nullptr ? int(player - G_Players) : -1;
		if (playerNumber < 0 || playerNumber >= MAXPLAYERS || player->body == nullptr)
		{
			// Map loading found no start for its player. The body is in no
			// sector or blockmap list of this level to leave.
			traveller->flagword1 |= AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP;
			traveller->Destroy();
			continue;
		}
		ArriveInLevel(traveller, player, playerNumber);
	}
}

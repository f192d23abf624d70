// The player record's own operations: its reset, its savegame form, taking
// over a record read back from a savegame, the log text and the spawn mask of
// the player's class. A record lives for the whole run while its bodies come
// and go, so everything here works on the record alone and never frees what
// it points to.
#include "play/actors/p_player.h"

#include <cstdio>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "console/c_console.h"
#include "core/farchive.h"
#include "core/m_error.h"
#include "core/m_fixed.h"
#include "core/objectclass.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "game/d_userinfotext.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_weaponlayers.h"
#include "video/v_font.h"

namespace {

// Loading clears the held buttons to all set, so nothing held when the game
// was saved counts as newly pressed on the first tic.
constexpr uint16_t AllButtonsHeld = 0xFFFF;

void ArchiveBotPointers(FArchive &arc, FPlayer &player)
{
	arc.ArchiveObjectRef(player.botGoal);
	arc.ArchiveObjectRef(player.botPrevGoal);
	arc.ArchiveObjectRef(player.botEnemy);
	arc.ArchiveObjectRef(player.botThreat);
	arc.ArchiveObjectRef(player.botAlly);
	arc.ArchiveObjectRef(player.botLastAlly);
}

void ClearBotPointers(FPlayer &player)
{
	player.botGoal = player.botPrevGoal = nullptr;
	player.botEnemy = player.botThreat = nullptr;
	player.botAlly = player.botLastAlly = nullptr;
}

void ArchiveBotBlock(FArchive &arc, FPlayer &player)
{
	arc.SerializeInt32(player.botAngle);
	ArchiveBotPointers(arc, player);
	arc.SerializeInt32(player.botSkill.Aiming).SerializeInt32(player.botSkill.Perfection);
	arc.SerializeInt32(player.botSkill.Reaction).SerializeInt32(player.botSkill.Isp);
	arc.SerializeInt32(player.botWaitTics).SerializeInt32(player.botRespawnDelay);
	arc.SerializeInt32(player.botStrafeTics).SerializeInt32(player.botReactionTics);
	arc.SerializeInt32(player.botFightTics).SerializeInt32(player.botRoamTics);
	arc.SerializeInt32(player.botRocketTics);
	arc.SerializeByte(player.botFirstShot).SerializeByte(player.botStrafeLeft).SerializeByte(player.botLookAround);
	arc.SerializeInt32(player.botLastX).SerializeInt32(player.botLastY);
}

void ArchiveWeaponLayers(FArchive &arc, FPlayer &player)
{
	for (FPlayerSprite &layer : player.weaponLayers)
		P_SerializeWeaponLayer(arc, layer);
}

// A savegame is outside data: the class number indexes the class list, the
// life state picks what the game flow does with the player.
void CheckLoadedRecord(const FPlayer &player)
{
	if (player.classIndex >= P_PlayerClassCount())
		I_RaiseError("Player %s has class number %u; only %d player classes exist\n", player.playerInfo.Name,
		             unsigned(player.classIndex), int(P_PlayerClassCount()));
	if (player.lifeState > PST_Entering)
		I_RaiseError("Player %s has unknown life state %u\n", player.playerInfo.Name, unsigned(player.lifeState));
	// A layer below -1 would count down past 0 and never leave its state.
	for (int i = 0; i < NUMWEAPONLAYERS; ++i)
	{
		if (!P_IsValidLayerTics(player.weaponLayers[i].tics))
			I_RaiseError("Player %s has weapon layer %d with %d tics\n", player.playerInfo.Name, i,
			             int(player.weaponLayers[i].tics));
	}
	// The body class is what the next placement creates and treats as a
	// player body.
	if (player.bodyClass != nullptr && !player.bodyClass->IsDescendantOf(&APlayerPawn::StaticClass))
		I_RaiseError("Player %s has body class %s, which is no player class\n", player.playerInfo.Name,
		             player.bodyClass->TypeName.GetText());
}

// The eye offset is never archived: it follows from the crouch scale and the
// class's eye height.
fixed_t CrouchEyeOffsetOf(const FPlayer &player)
{
	return -FixedMul(FRACUNIT - player.crouchScale, P_ClassViewHeight(player.bodyClass));
}

// The player number of a record in the global array, or -1 for a scratch
// record.
int SlotOf(const FPlayer &player)
{
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (&G_Players[i] == &player)
			return i;
	}
	return -1;
}

}  // namespace

void FPlayer::Reset()
{
	*this = FPlayer{};
}

void FPlayer::SetLogText(const char *text)
{
	logMessage = text;
}

void FPlayer::SetLogNumber(int32_t n)
{
	char lumpName[16];
	snprintf(lumpName, sizeof(lumpName), "LOG%d", int(n));
	const int lump = W_FindLumpNum(lumpName);
	if (lump < 0)
		return;
	logMessage = ConstructStringFromLump(lump);
	FRefString line;
	line += TextColorEscapeByte;
	line += 'F';
	line += logMessage;
	line += '\n';
	C_AddConsoleText(-1, line.GetChars());
}

void FPlayer::Serialize(FArchive &arc)
{
	arc.SerializeClass(bodyClass);
	arc.ArchiveObjectRef(body);
	arc.ArchiveObjectRef(viewTarget);

	arc.SerializeByte(lifeState);
	arc.SerializeInt16(ticCmd.Consistency);
	arc.ArchiveUserCmd(ticCmd.UserCmd);
	D_ArchiveUserInfo(arc, playerInfo);

	arc.SerializeFloat(wantedFov).SerializeFloat(currentFov);
	arc.SerializeInt32(eyeZ).SerializeInt32(eyeHeight).SerializeInt32(eyeHeightSpeed);
	arc.SerializeInt32(bobAmount).SerializeInt32(bobVelX).SerializeInt32(bobVelY);
	arc.SerializeByte(flightEndedAloft);

	arc.SerializeInt32(health).SerializeInt32(inventoryBarTics).SerializeInt32(weaponPieces);
	arc.SerializeByte(reservedByte);
	arc.SerializeInt32(fragScore);
	arc.SerializeByte(fragStreak).SerializeByte(multiFragCount);
	arc.SerializeInt32(lastFragTime);

	arc.ArchiveObjectRef(activeWeapon);
	arc.ArchiveObjectRef(nextWeapon);
	arc.SerializeInt32(stateFlags);
	arc.SerializeInt16(refireCount).SerializeInt16(outOfSync);

	arc.SerializeInt32(monstersKilled).SerializeInt32(itemsFound).SerializeInt32(secretsFound);
	arc.SerializeInt32(painFlashCount).SerializeInt32(pickupFlashCount).SerializeInt32(hazardTics);
	arc.SerializeInt32(poisonLeft);
	arc.ArchiveObjectRef(poisonSource);
	arc.ArchiveObjectRef(lastAttacker);

	arc.SerializeInt32(gunLight).SerializeInt32(fixedLightmap).SerializeInt32(morphTimeLeft);
	arc.ArchiveObjectRef(weaponBeforeMorph);
	arc.SerializeInt32(peckTics).SerializeInt32(jumpDelayTics).SerializeInt32(respawnTime).SerializeInt32(airRunsOut);

	arc.SerializeByte(quickTurnTics).SerializeInt16(previousButtons).SerializeByte(botDriven);
	arc.SerializeFloat(blendRed).SerializeFloat(blendGreen).SerializeFloat(blendBlue).SerializeFloat(blendAlpha);
	arc.SerializeInt16(accuracy).SerializeInt16(stamina);
	arc.SerializeString(logMessage);

	for (int32_t &count : frags)
		arc.SerializeInt32(count);
	ArchiveWeaponLayers(arc, *this);

	arc.SerializeByte(classIndex);
	arc.SerializeInt32(crouchScale);
	arc.SerializeByte(crouchToggle).SerializeByte(crouchMotion);
	arc.SerializeInt32(crouchEyeDelta);

	if (botDriven)
		ArchiveBotBlock(arc, *this);
	else
		ClearBotPointers(*this);

	if (!arc.IsLoading())
		return;
	CheckLoadedRecord(*this);
	previousButtons = AllButtonsHeld;
	crouchEyeOffset = CrouchEyeOffsetOf(*this);
}

void FPlayer::AssignFromArchive(const FPlayer &source, const char *name)
{
	const FUserInfo liveInfo = playerInfo;
	const uint32_t chaseCamera = stateFlags & PLF_CHASECAM;
	*this = source;
	stateFlags |= chaseCamera;
	// A human player keeps the settings of whoever sits at this slot now; a
	// bot's settings are its definition's, stored with it.
	if (!botDriven)
	{
		playerInfo = liveInfo;
		return;
	}
	const int slot = SlotOf(*this);
	if (slot >= 0)
		BotController.ClaimStoredBot(slot, name);
}

DEFAULTS_ACCESS uint32_t FPlayer::GetClassSpawnMask() const
{
	const FObjectClass *type = P_PlayerClassType(classIndex);
	if (type == nullptr || type->Defaults == nullptr || !type->IsDescendantOf(&APlayerPawn::StaticClass))
		return 0;
	return reinterpret_cast<const APlayerPawn *>(type->Defaults)->spawnclass;
}

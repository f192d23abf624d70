// The eight player records, the player-class list and the player operations
// the game flow, network, savegames and cheats use.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "core/name.h"
#include "core/refstring.h"
#include "game/d_ticcmd.h"
#include "game/d_userinfo.h"
#include "play/actors/p_playerclasses.h"

class AActor;
class APlayerPawn;
class AWeapon;
class FArchive;
class FObjectClass;
struct FActorState;

// Layers of the weapon sprite drawn over the view: 0 the weapon, 1 its
// flash, 2..4 extra.
constexpr int NUMWEAPONLAYERS = 5;
enum : int32_t { PLAYERSPRITE_Weapon = 0, PLAYERSPRITE_Flash = 1 };

// One weapon-sprite layer. The weapon layer's offsetY is the weapon's height.
struct FPlayerSprite
{
	FActorState *state;        // null: the layer is off
	int32_t tics;              // -1 stays forever
	fixed_t offsetX;
	fixed_t offsetY;
};

// The weapon layer's offsetY fully raised and fully lowered.
constexpr fixed_t WEAPONTOP = 0x206000;
constexpr fixed_t WEAPONBOTTOM = 0x800000;

struct FBotSkill
{
	int32_t Aiming;
	int32_t Perfection;
	int32_t Reaction;
	int32_t Isp;
};

// Life states; respawn requested and enter anew both mean the player waits to
// be spawned.
enum EPlayerState : uint8_t
{
	PST_Live = 0,
	PST_Dead = 1,
	PST_Reborn = 2,
	PST_Entering = 3,
};

// The player's state flags (FPlayer::stateFlags), set by the cheats and the
// power-ups and read by the game, the play code and the renderer.
enum EPlayerStateFlags : uint32_t
{
	PLF_NOCLIP = 0x1,
	// No damage below 1000; the air supply is refilled.
	PLF_GODMODE = 0x2,
	PLF_LEADBOOTS = 0x4,
	PLF_NOTARGET = 0x8,
	PLF_FLYCHEAT = 0x10,
	// The third-person camera; the one bit that a respawn or a new level keeps.
	PLF_CHASECAM = 0x20,
	PLF_FROZEN = 0x40,
	PLF_VIEWTOBODY = 0x80,
	PLF_FRIGHTENER = 0x400,
	PLF_INSTANTSWITCH = 0x800,
	PLF_LOCKED = 0x1000,
	PLF_PREDICTING = 0x2000,
	PLF_WEAPONREADY = 0x4000,
	// The user of the time freeze, whom the frozen world does not stop.
	PLF_TIMEFREEZE = 0x8000,
	PLF_DRAIN = 0x10000,
	PLF_REGENERATION = 0x20000,
	PLF_HIGHJUMP = 0x40000,
};

// The number of bot timers; each counts down by one a tic while not 0.
constexpr int NUMBOTTIMERS = 7;

struct FPlayer
{
	// Replaces every object pointer of the record that equals old; a null
	// replacement clears them. Objects are matched by address: DObject is the
	// first part of every object class, so a DObject pointer passes as is.
	void FixPointers(const void *old, void *replacement);
	// Every field 0 or null and the log text empty; frees nothing the record
	// points to.
	void Reset();
	void SetLogText(const char *text);
	// The text of the lump "LOG<n>" becomes the log text and is shown in the
	// console; without that lump nothing changes.
	void SetLogNumber(int32_t n);
	// Writes or reads the record's archived fields. A class number outside
	// the player-class list or an unknown life state read back is a
	// recoverable error that names the player.
	void Serialize(FArchive &arc);
	// Takes over a record read from an archive, keeping this slot's own
	// settings (unless the stored player was a bot) and chase camera; name is
	// the stored player's name.
	void AssignFromArchive(const FPlayer &source, const char *name);
	// The map-thing option bits the player's class spawns; 0 (every thing)
	// when the class number lies outside the player-class list.
	uint32_t GetClassSpawnMask() const;

	APlayerPawn *body{};
	uint8_t lifeState{};         // EPlayerState
	FTicCmd ticCmd{};            // the command acted on this tic
	FUserInfo playerInfo{};
	FObjectClass *bodyClass{};
	float wantedFov{};
	float currentFov{};          // approaches wantedFov each tic
	fixed_t eyeZ{};              // height of the view this tic; 1 before any view was set up
	fixed_t eyeHeight{};         // above the body's feet
	fixed_t eyeHeightSpeed{};    // how fast eyeHeight returns to the class's after a step, landing or blow
	fixed_t bobAmount{};
	fixed_t bobVelX{}, bobVelY{};  // the momentum the view bob follows
	uint8_t flightEndedAloft{};
	uint8_t quickTurnTics{};
	uint16_t previousButtons{};  // previous tic's button bits
	uint8_t fireHeld{};
	int32_t health{};
	int32_t inventoryBarTics{};
	uint8_t classIndex{};
	uint32_t weaponPieces{};
	uint8_t reservedByte{};      // kept for the archive layout
	int32_t frags[MAXPLAYERS]{}; // how often this player killed each player
	int32_t fragScore{};
	int32_t lastFragTime{};
	uint8_t multiFragCount{};
	uint8_t fragStreak{};
	AWeapon *activeWeapon{};
	AWeapon *nextWeapon{};       // NoWeaponChange when no change is pending
	uint32_t stateFlags{};       // EPlayerStateFlags; the chase camera survives a reset
	int16_t refireCount{};
	int16_t outOfSync{};         // game tics since the first consistency mismatch, 0 when none
	int32_t monstersKilled{};
	int32_t itemsFound{};
	int32_t secretsFound{};
	int32_t painFlashCount{};
	int32_t pickupFlashCount{};
	int32_t hazardTics{};
	int32_t poisonLeft{};
	AActor *poisonSource{};
	AActor *lastAttacker{};
	int32_t gunLight{};          // 0..20
	int32_t fixedLightmap{};     // 0 none
	FPlayerSprite weaponLayers[NUMWEAPONLAYERS]{};
	int32_t morphTimeLeft{};
	AWeapon *weaponBeforeMorph{};
	int32_t peckTics{};
	int32_t jumpDelayTics{};     // tics until the next jump is allowed
	int32_t respawnTime{};
	AActor *viewTarget{};        // the body when null
	int32_t airRunsOut{};
	int16_t accuracy{};
	int16_t stamina{};           // raises the maximum health
	FNameRef lastHurtType{};
	// A bot's body angle and pitch, saved around the bot controller's tic.
	angle_t botViewAngle{};
	angle_t botViewPitch{};
	angle_t botAngle{};
	AActor *botGoal{};
	AActor *botPrevGoal{};
	AActor *botEnemy{};
	AActor *botThreat{};
	AActor *botAlly{};
	AActor *botLastAlly{};
	FBotSkill botSkill{};
	int32_t botWaitTics{};
	int32_t botRespawnDelay{};
	int32_t botStrafeTics{};
	int32_t botReactionTics{};
	int32_t botFightTics{};
	int32_t botRoamTics{};
	int32_t botRocketTics{};
	uint8_t botDriven{};
	uint8_t botFirstShot{};
	uint8_t botStrafeLeft{};
	uint8_t botLookAround{};
	fixed_t botLastX{}, botLastY{};
	float blendRed{}, blendGreen{}, blendBlue{}, blendAlpha{};
	FRefString logMessage{};
	int8_t crouchToggle{};       // 1 stand up, -1 crouch down
	int8_t crouchMotion{};       // 1 rising, -1 lowering
	fixed_t crouchScale{};       // FRACUNIT standing
	fixed_t crouchEyeOffset{};
	fixed_t crouchEyeDelta{};
};

// nextWeapon's "no change pending": the archive's all-ones marker at the
// host's pointer width, compared against and archived, never dereferenced.
inline AWeapon *const NoWeaponChange = reinterpret_cast<AWeapon *>(~uintptr_t(0));

extern FPlayer G_Players[MAXPLAYERS];
// Nonzero while that player is in the game.
extern uint8_t G_PlayerInGame[MAXPLAYERS];

// Sets each player body's sprite and scale from its skin.
void P_ApplyPlayerSkins();
// Enters a state chain on a weapon layer (p_weaponlayers.h has the rest of
// the layer machine): states follow one another while they last no tics,
// each action running with the body; a null state turns the layer off.
void P_SetWeaponSprite(FPlayer *player, int32_t layer, FActorState *state);
// Clears the weapon layers and raises the ready weapon of a new body.
void P_ResetWeaponLayers(FPlayer *player);
// Advances the weapon layers one tic.
void P_TickWeaponLayers(FPlayer *player);
// Starts lowering the active weapon: its down state on the weapon layer.
void P_LowerActiveWeapon(FPlayer *player);
// Makes the pending weapon the active one and starts raising it; with no
// change pending, the active weapon goes to its ready state at the top.
void P_RaiseNextWeapon(FPlayer *player);
// The eye height of a player class's body above its feet.
fixed_t P_ClassViewHeight(const FObjectClass *type);

// The falling damage of an actor landing hard.
void P_LandingDamage(AActor *actor);
// One tic of a present player: the tic command moves the body.
void P_RunPlayerTic(FPlayer *player);
// Around each drawn frame: the local player moved ahead by the commands the
// game has not run yet, and put back afterwards.
void P_RunPrediction();
void P_RestoreAfterPrediction();
// Places the chase camera behind the viewer: position and sector.
void P_PlaceChaseCamera(AActor *viewer);
extern fixed_t ChaseCameraX, ChaseCameraY, ChaseCameraZ;
struct FSector;
extern FSector *ChaseCameraSector;
// Where the weapon is drawn this frame, between tics by the fraction (16.16):
// offsets on the 320 x 200 weapon frame.
void P_WeaponBobOffset(FPlayer *player, fixed_t fraction, fixed_t &x, fixed_t &y);

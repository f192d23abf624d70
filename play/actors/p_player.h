// The eight player records, the player-class list and the player operations
// the game flow, network, savegames and cheats use.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "game/d_ticcmd.h"
#include "game/d_userinfo.h"

class AActor;
class APlayerPawn;
class AWeapon;
class FArchive;
class FObjectClass;
struct FActorState;

// Layers of the weapon sprite drawn over the view.
constexpr int NUMWEAPONLAYERS = 5;

struct FWeaponLayer
{
	FActorState *State;
};

struct FBotSkill
{
	int32_t Aiming;
	int32_t Perfection;
	int32_t Reaction;
	int32_t Isp;
};

// Player states; reborn and entering both mean the player waits to be
// spawned.
enum EPlayerState : uint8_t
{
	PST_Live = 0,
	PST_Dead = 1,
	PST_Reborn = 2,
	PST_Entering = 3,
};

// The player's state flags (FPlayer::Cheats), set by the cheats and the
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

struct FPlayer
{
	// Replaces every object pointer of the record that equals old; a null
	// replacement clears them. Objects are matched by address: DObject is the
	// first part of every object class, so a DObject pointer passes as is.
	void FixPointers(const void *old, void *replacement);
	void Reset();
	void SetLogText(const char *text);
	// Writes or reads the record's archived fields.
	void Serialize(FArchive &arc);
	// Takes over a record read from an archive, keeping this slot's own
	// settings; name is the stored player's name.
	void AssignFromArchive(const FPlayer &source, const char *name);

	APlayerPawn *Body;
	AActor *Camera;            // the body when null
	uint8_t PlayerState;       // EPlayerState
	FTicCmd Cmd;               // the command acted on this tic
	FUserInfo UserInfo;
	float FOV;
	fixed_t ViewHeight;
	int32_t Health;
	int32_t Frags;
	int32_t FragCounts[MAXPLAYERS];
	int32_t KillCount;
	int32_t ItemCount;
	int32_t SecretCount;
	uint8_t ClassIndex;
	FObjectClass *Class;
	AWeapon *ReadyWeapon;
	AWeapon *PendingWeapon;
	FWeaponLayer WeaponLayers[NUMWEAPONLAYERS];
	int32_t MorphTics;
	int32_t InventoryBarTics;
	uint32_t Cheats;           // ECheatBits; the chase camera survives a reset
	float BlendR, BlendG, BlendB, BlendA;
	uint8_t IsBot;
	// A bot's body angle and pitch, saved around the bot controller's tic.
	angle_t BotSavedAngle;
	angle_t BotSavedPitch;
	FBotSkill BotSkill;
	uint16_t Inconsistent;     // game tic of the first consistency mismatch, 0 when none
	uint8_t OldButtons;        // previous tic's button bits
	bool AttackDown;
	fixed_t CrouchFactor;      // FRACUNIT standing
	fixed_t CrouchOffset;
	fixed_t CrouchViewDelta;
	int8_t CrouchDir;
	int8_t CrouchRequest;      // 1 stand up, -1 crouch down
	fixed_t eyeZ;              // height of the view this tic; 1 before any view was set up
	fixed_t eyeHeightSpeed;    // how fast ViewHeight returns to the class's after a step or landing
	fixed_t bobVelX, bobVelY;  // the momentum the view bob follows
	int32_t jumpDelayTics;     // tics until the next jump is allowed
};

extern FPlayer G_Players[MAXPLAYERS];
// Nonzero while that player is in the game.
extern uint8_t G_PlayerInGame[MAXPLAYERS];

struct FPlayerClassEntry
{
	FObjectClass *Type;
};

extern FPlayerClassEntry *PlayerClassList;
extern int32_t PlayerClassCount;

// Fills the player-class list with the current game's built-in classes.
void P_SetupBuiltinPlayerClasses();
// Sets each player body's sprite and scale from its skin.
void P_ApplyPlayerSkins();
void P_SetWeaponSprite(FPlayer *player, int32_t layer, FActorState *state);
// Clears the weapon layers and raises the ready weapon of a new body.
void P_ResetWeaponLayers(FPlayer *player);
// The eye height of a player class's body above its feet.
fixed_t P_ClassViewHeight(const FObjectClass *type);
// The map-thing option bits the player's class spawns; 0 spawns every thing.
uint32_t P_ClassSpawnMask(int32_t player);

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

// The generic action functions: sounds and messages, spawning, monster and
// weapon attacks, jumps and checks, inventory, appearance and movement, and
// the fixed actions old-style decorations wire up. Any actor's states may
// name them; each reads its arguments through DEF_GetActionParamIndex.
#pragma once

#include "core/m_random.h"

class AActor;

void A_PlaySound(AActor *actor);
void A_PlayWeaponSound(AActor *actor);
void A_StopSoundEx(AActor *actor);
void A_PlaySoundEx(AActor *actor);
void A_Print(AActor *actor);
void A_SetBlend(AActor *actor);
void A_SpawnItem(AActor *actor);
void A_SpawnItemEx(AActor *actor);
void A_SpawnDebris(AActor *actor);
void A_ThrowGrenade(AActor *actor);
void A_Burst(AActor *actor);
void A_CustomMissile(AActor *actor);
void A_CustomBulletAttack(AActor *actor);
void A_CustomRailgun(AActor *actor);
void A_CustomMeleeAttack(AActor *actor);
void A_CustomComboAttack(AActor *actor);
void A_BasicAttack(AActor *actor);
void A_Explode(AActor *actor);
void A_RadiusThrust(AActor *actor);
void A_FireBullets(AActor *actor);
void A_FireCustomMissile(AActor *actor);
void A_CustomPunch(AActor *actor);
void A_RailAttack(AActor *actor);
void A_Jump(AActor *actor);
void A_JumpIf(AActor *actor);
void A_JumpIfCloser(AActor *actor);
void A_JumpIfHealthLower(AActor *actor);
void A_JumpIfInventory(AActor *actor);
void A_JumpIfInTargetInventory(AActor *actor);
void A_JumpIfTargetInLOS(AActor *actor);
void A_JumpIfNoAmmo(AActor *actor);
void A_CheckFloor(AActor *actor);
void A_CheckSight(AActor *actor);
void A_PlayerSkinCheck(AActor *actor);
void A_GiveInventory(AActor *actor);
void A_GiveToTarget(AActor *actor);
void A_TakeInventory(AActor *actor);
void A_TakeFromTarget(AActor *actor);
void A_DropInventory(AActor *actor);
void A_SelectWeapon(AActor *actor);
void A_FadeIn(AActor *actor);
void A_FadeOut(AActor *actor);
void A_Recoil(AActor *actor);
void A_SetGravity(AActor *actor);
void A_SetTranslucent(AActor *actor);
void A_SeekerMissile(AActor *actor);
void A_CountdownArg(AActor *actor);
void A_Respawn(AActor *actor);
void A_ChangeFlag(AActor *actor);
void A_SetSolid(AActor *actor);
void A_UnsetSolid(AActor *actor);
void A_SetFloat(AActor *actor);
void A_UnsetFloat(AActor *actor);
void A_Stop(AActor *actor);
void A_ClearTarget(AActor *actor);
void A_StopSound(AActor *actor);
void A_BulletAttack(AActor *actor);
void A_KillChildren(AActor *actor);
void A_KillMaster(AActor *actor);
void A_MeleeAttack(AActor *actor);
void A_MissileAttack(AActor *actor);
void A_ScreamAndUnblock(AActor *actor);
void A_ActiveAndUnblock(AActor *actor);
void A_ActiveSound(AActor *actor);

// The streams of the generic actions; every one exists from start-up and
// travels with savegames and demos, drawn from or not.
extern FRandomStream CustomActorfireRandom;
extern FRandomStream CustomMeleeRandom;
extern FRandomStream CustomBulletRandom;
extern FRandomStream CustomJumpRandom;
extern FRandomStream CustomWpBulletRandom;
extern FRandomStream CustomWpJumpRandom;
extern FRandomStream CustomWpPunchRandom;
extern FRandomStream ThrowGrenadeRandom;
extern FRandomStream CustomRailgunRandom;
extern FRandomStream SpawnDebrisRandom;
extern FRandomStream SpawnItemExRandom;
extern FRandomStream BurstRandom;

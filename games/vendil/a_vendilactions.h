// Action functions of the fourth game's native actors that definitions can
// name: humanoids, sentinels, the alarm and turret, and the assault gun.
#pragma once

class AActor;

void A_LightInverse(AActor *actor);
void A_TossGib(AActor *actor);
void A_SentinelBob(AActor *actor);
void A_SentinelRefire(AActor *actor);
void A_Tracer2(AActor *actor);
void A_SetShadow(AActor *actor);
void A_ClearShadow(AActor *actor);
void A_GetHurt(AActor *actor);
void A_TurretLook(AActor *actor);
void A_KlaxonBlare(AActor *actor);
void A_CheckTerrain(AActor *actor);
void A_Countdown(AActor *actor);
void A_AlertMonsters(AActor *actor);
void A_ClearSoundTarget(AActor *actor);
void A_FireAssaultGun(AActor *actor);
void A_FLoopActiveSound(AActor *actor);
void A_LoopActiveSound(AActor *actor);
void A_ItBurnsItBurns(AActor *actor);
void A_CrispyPlayer(AActor *actor);
void A_DropFire(AActor *actor);

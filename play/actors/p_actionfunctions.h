// Action functions of the actor machinery: lights, target acquisition,
// chasing, the generic monster actions and the weapon layers' actions.
#pragma once

class AActor;

void A_Light(AActor *actor);
void A_Chase(AActor *actor);
void A_ExtChase(AActor *actor);
void A_LookEx(AActor *actor);
void A_FastChase(AActor *actor);
void A_Wander(AActor *actor);
void A_Look2(AActor *actor);
void A_MonsterRail(AActor *actor);
void A_Light0(AActor *actor);
void A_Light1(AActor *actor);
void A_Light2(AActor *actor);
void A_WeaponReady(AActor *actor);
void A_Lower(AActor *actor);
void A_Raise(AActor *actor);
void A_ReFire(AActor *actor);
void A_CheckReload(AActor *actor);
void A_GunFlash(AActor *actor);
void A_Pain(AActor *actor);
void A_XScream(AActor *actor);
void A_Look(AActor *actor);
void A_FaceTarget(AActor *actor);
void A_Scream(AActor *actor);
void A_VileChase(AActor *actor);
void A_BossDeath(AActor *actor);
void A_Die(AActor *actor);
void A_Detonate(AActor *actor);

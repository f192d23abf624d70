// Stand-ins for the fourth game until its actors are built: the sigil class
// exists so that it can be looked for, and no piece is ever given.
#include "games/vendil/a_sigil.h"
#include "games/vendil/a_vendilactions.h"
#include "games/vendil/p_conversation.h"

DEFINE_OBJECT_CLASS(ASigil)  // STANDIN

int P_GiveSigilPiece(AActor *) { return 0; }  // STANDIN

void P_LoadDialogues(const char *) {}  // STANDIN
void P_FreeDialogues() {}  // STANDIN
void P_OpenDialogue(AActor *, AActor *, bool, bool) {}  // STANDIN

void A_LightInverse(AActor *) {}  // STANDIN
void A_TossGib(AActor *) {}  // STANDIN
void A_SentinelBob(AActor *) {}  // STANDIN
void A_SentinelRefire(AActor *) {}  // STANDIN
void A_Tracer2(AActor *) {}  // STANDIN
void A_SetShadow(AActor *) {}  // STANDIN
void A_ClearShadow(AActor *) {}  // STANDIN
void A_GetHurt(AActor *) {}  // STANDIN
void A_TurretLook(AActor *) {}  // STANDIN
void A_KlaxonBlare(AActor *) {}  // STANDIN
void A_CheckTerrain(AActor *) {}  // STANDIN
void A_Countdown(AActor *) {}  // STANDIN
void A_AlertMonsters(AActor *) {}  // STANDIN
void A_ClearSoundTarget(AActor *) {}  // STANDIN
void A_FireAssaultGun(AActor *) {}  // STANDIN
void A_FLoopActiveSound(AActor *) {}  // STANDIN
void A_LoopActiveSound(AActor *) {}  // STANDIN
void A_ItBurnsItBurns(AActor *) {}  // STANDIN
void A_CrispyPlayer(AActor *) {}  // STANDIN
void A_DropFire(AActor *) {}  // STANDIN

// Stand-ins for the first game's native actions until its actors are built:
// every one does nothing.
#include "games/tesk/a_teskactions.h"

void A_M_Saw(AActor *) {}  // STANDIN
void A_BrainPain(AActor *) {}  // STANDIN
void A_BrainScream(AActor *) {}  // STANDIN
void A_BrainDie(AActor *) {}  // STANDIN
void A_BrainAwake(AActor *) {}  // STANDIN
void A_BrainSpit(AActor *) {}  // STANDIN
void A_SpawnSound(AActor *) {}  // STANDIN
void A_SpawnFly(AActor *) {}  // STANDIN
void A_BrainExplode(AActor *) {}  // STANDIN

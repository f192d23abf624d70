// Stand-ins for the third game's native actions until its actors are built:
// every one does nothing.
#include "games/talvo/a_talvoactions.h"

void A_CentaurDefend(AActor *) {}  // STANDIN
void A_IceGuyDie(AActor *) {}  // STANDIN
void A_BishopMissileWeave(AActor *) {}  // STANDIN
void A_CStaffMissileSlither(AActor *) {}  // STANDIN

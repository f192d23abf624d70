// Action functions of the third game's native actors that definitions can
// name.
#pragma once

class AActor;

void A_CentaurDefend(AActor *actor);
void A_IceGuyDie(AActor *actor);
void A_BishopMissileWeave(AActor *actor);
void A_CStaffMissileSlither(AActor *actor);

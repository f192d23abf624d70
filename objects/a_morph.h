// Morphing players into other bodies and back.
#pragma once

#include <cstdint>

class FObjectClass;
struct FPlayer;

// Turns the player into the class's body; true on success.
bool P_TransformPlayer(FPlayer *player, FObjectClass *morphClass);
// Gives a morphed player its own body back; true on success.
bool P_RestorePlayerForm(FPlayer *player, bool force);

class AActor;
class AMorphedMonster;

// Turns a monster into the class's morphed form (a descendant of
// AMorphedMonster); true on success.
bool P_TransformMonster(AActor *actor, FObjectClass *morphClass);
// Gives a morphed monster its true form back once its time has come; true
// when the morphed form is gone.
bool P_RestoreMonsterForm(AMorphedMonster *morphed);
// The health of the actor's class defaults (its own without defaults).
int32_t ClassDefaultHealth(AActor *actor);

// The fourth game's sigil: a weapon assembled from up to five pieces, which
// the game flow's cheats test for and add pieces to.
#pragma once

#include "objects/inventory/a_inventory.h"

class AActor;

class ASigil : public AWeapon
{
	DECLARE_OBJECT_CLASS(ASigil, AWeapon)
public:
	int32_t NumPieces;
};

// Adds a piece to the actor's sigil and returns how many it had before: the
// first piece (0) when it carries none, 5 unchanged when it is complete.
int P_GiveSigilPiece(AActor *actor);

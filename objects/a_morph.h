// Morphing players into other bodies and back.
#pragma once

class FObjectClass;
struct FPlayer;

// Turns the player into the class's body; true on success.
bool P_TransformPlayer(FPlayer *player, FObjectClass *morphClass);
// Gives a morphed player its own body back; true on success.
bool P_RestorePlayerForm(FPlayer *player, bool force);

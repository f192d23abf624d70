// Cheats as the net command executor applies them to the player who sent
// them: numbered cheats, giving and taking items, suicide and morphing.
#pragma once

class FObjectClass;
struct FInputEvent;

// Applies cheat number cheat to the player (0..7).
void G_ApplyCheat(int player, int cheat);
// Gives or takes the item or item category of that name; an amount of 0
// means the default amount.
void G_CheatGive(int player, const char *name, int amount);
void G_CheatTake(int player, const char *name, int amount);
// Gives one item of the class, with an amount of 1 or more as its amount.
void G_CheatGiveOne(int player, FObjectClass *type, int amount);
// Kills the player's body.
void G_CheatSuicide(int player);
// Morphs the player into the class, or back when already morphed; the text
// to show, empty when nothing happened.
const char *G_MorphMessage(int player, FObjectClass *morphClass, bool keep);

// The cheat key sequences typed during play; true when the key was consumed.
bool G_CheatKeyResponder(const FInputEvent *event);
// Forgets what was typed of every sequence (a new game type, or a test).
void G_ResetCheatSequences();

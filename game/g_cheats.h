// Cheats as the net command executor applies them to the player who sent
// them (numbered cheats, giving and taking items, suicide and morphing), the
// cheat numbers they share with the cheat keys and the console commands.
#pragma once

#include <cstdint>

class FObjectClass;
struct FInputEvent;

// The numbered cheats, as the cheat net command carries them: the cheat keys,
// the console commands and the executor share these numbers.
enum ECheat : uint8_t
{
	CHT_God = 0,
	CHT_NoClip = 1,
	CHT_NoTarget = 2,
	CHT_Chainsaw = 3,
	CHT_GiveAllAndKeys = 4,
	CHT_GiveAll = 5,
	CHT_PowerInvulnerable = 6,
	CHT_PowerStrength = 7,
	CHT_PowerInvisibility = 8,
	CHT_PowerIronFeet = 9,
	CHT_RevealMap = 10,
	CHT_PowerLightAmp = 11,
	CHT_PowerShadow = 12,
	CHT_PowerMask = 13,
	CHT_PowerTargeter = 14,
	CHT_MedicalItems = 15,
	CHT_AmmoSatchel = 16,
	CHT_Upgrades = 17,
	CHT_GodAndHealth = 18,
	CHT_KillMonsters = 19,
	CHT_ChaseCam = 20,
	CHT_Fly = 21,
	CHT_Morph = 22,
	CHT_WeaponLevel2 = 23,
	CHT_Health = 24,
	CHT_Keys = 25,
	CHT_TakeWeapons = 26,
	CHT_Suicide = 27,
	CHT_Artifacts = 28,
	CHT_PuzzlePieces = 29,
	CHT_Mdk = 30,
	CHT_OgreArmor = 31,
	CHT_LeadBoots = 32,
	CHT_HealthTraining = 33,
	CHT_SigilPiece = 34,
	CHT_Resurrect = 35,
	CHT_Thaw = 36,
	CHT_Freeze = 37,
	CHT_Count
};

// Applies cheat number cheat to the player (0..7); numbers outside ECheat
// (a peer's packet) are ignored.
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

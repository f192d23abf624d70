// The cheats as the net command executor applies them to the player who sent
// them: the numbered cheats, suicide and morphing. Giving and taking items is
// in g_cheatgive.cpp.
//
// Every node runs these for the same player in the same tic. A node that
// would refuse the cheat to its own user refuses it here too, silently: a
// modified peer must not be able to cheat for everyone.
#include "game/g_cheats.h"

#include <algorithm>
#include <cstring>

#include "actordefs/d_dehacked.h"
#include "actordefs/defaults.h"
#include "console/c_cmds.h"
#include "console/c_console.h"
#include "console/c_print.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/stringtable.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/g_cheatgive.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "games/vendil/a_sigil.h"
#include "objects/inventory/a_inventory.h"
#include "objects/a_morph.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "render/r_translate.h"

using namespace CheatItems;

namespace
{
// A text in capitals and underscores is a string-table key.
const char *MessageText(const char *text)
{
	// The first character outside A-Z, 0-9 and the underscore ends the search, and the text is
	// returned as it stands. "STSTR_NCON" runs to its end and is looked up; "LEAD BOOTS ON" stops
	// at its first space. A new plain message therefore needs a space, a small letter or a
	// punctuation mark.
	for (const char *c = text; *c != '\0'; ++c)
	{
		if (!((*c >= 'A' && *c <= 'Z') || *c == '_' || (*c >= '0' && *c <= '9')))
			return text;
	}
	return LANG_Lookup(text);
}

// Runs on every node, so players other than the sender see the message too, with the sender's name
// in front.
void ShowMessage(int player, const char *text)
{
	if (text == nullptr || text[0] == '\0')
		return;
	if (IsLocal(player))
		C_Print("%s\n", text);
	else
		C_Print("%s is a cheater: %s\n", G_Players[player].playerInfo.Name, text);
}

// On receipt the guard holds for everything but the chase camera outside a
// deathmatch level, which the chase command sends unguarded, and the freeze,
// a game setting that the net command rules leave to the arbitrator.
bool RefusedOnReceipt(ECheat cheat)
{
	// These exemptions have to come before the guard test, because the guard would refuse both
	// cheats along with the rest.
	if (cheat == CHT_Freeze)
		return false;
	if (cheat == CHT_ChaseCam && !(deathmatch != 0 && Game.GameState == GS_Level))
		return false;
	return C_CheatGuardHolds();
}

// The bit is flipped first and then tested, so the returned text describes the new state. It may
// be a string-table key, which the caller resolves.
const char *FlipCheatBit(FPlayer &record, uint32_t bit, const char *on, const char *off)
{
	record.stateFlags ^= bit;
	return (record.stateFlags & bit) != 0 ? on : off;
}

// A morphed player is only turned back, and morphClass is not looked at; the next use morphs
// again. An unknown class or a refused change gives an empty string, not null.
const char *ToggleMorph(int player, const char *morphClass)
{
	FPlayer &record = G_Players[player];
	if (record.morphTimeLeft != 0)
		return P_RestorePlayerForm(&record, false) ? "You feel like yourself again." : "";
	FObjectClass *type = FObjectClass::FindClassNamed(morphClass);
	if (type == nullptr)
		return "";
	return P_TransformPlayer(&record, type) ? "You feel strange..." : "";
}

// The cheat's row asks only for a body, so the tests for a morphed player and for health are made
// here.
void DestroyArsenal(int player, AActor *body)
{
	if (G_Players[player].morphTimeLeft != 0 || body->health <= 0)
		return;
	P_DestroyInventoryItemsWhere(body, [](AInventory *item) {
		if (!IsKindOf(item, &AWeapon::StaticClass))
			return false;
		const AWeapon *weapon = static_cast<AWeapon *>(item);
		const bool wimpy = (weapon->WeaponFlags & AWeapon::WIMPY_WEAPON) != 0;
		// True means destroy. A weapon is kept only when it is both marked wimpy and without a
		// first ammo type; a wimpy weapon that uses ammo goes with the others.
		return !(wimpy && weapon->AmmoType1 == nullptr);
	});
}

void GiveSigilPiece(int player, AActor *body)
{
	// The piece is given before the search, so a sigil that this call has just put into the
	// inventory is found as well. A result of 5 removes the sigil again; any other result makes it
	// the player's next weapon.
	const int before = P_GiveSigilPiece(body);
	AInventory *sigil = nullptr;
	for (AInventory *item = body->invchain; item != nullptr && sigil == nullptr; item = item->invchain)
	{
		if (IsKindOf(item, &ASigil::StaticClass))
			sigil = item;
	}
	if (sigil == nullptr)
		return;
	if (before == 5)
		sigil->Destroy();
	else
		G_Players[player].nextWeapon = static_cast<AWeapon *>(sigil);
}

// Brings a dead player back in the same body: life state and health first, then the class
// defaults, the spawn state, the colours and the weapon layers. A living player or a missing body
// leaves everything as it was.
DEFAULTS_ACCESS void Resurrect(int player)
{
	FPlayer &record = G_Players[player];
	APlayerPawn *body = record.body;
	if (record.lifeState != PST_Dead || body == nullptr)
		return;
	// A player whose view has passed to a chunk has no whole body left to revive, so this test
	// must come before anything is changed.
	const FObjectClass *chunk = FObjectClass::FindClassNamed("PlayerChunk");
	if (chunk != nullptr && body->FetchClass()->IsDescendantOf(chunk))
	{
		if (IsLocal(player))
			C_Print("Unable to resurrect. Player is no longer connected to its body.\n");
		return;
	}
	record.lifeState = PST_Live;
	SetHealth(player, body, DefaultHealth(body));
	record.eyeHeight = P_ClassViewHeight(body->FetchClass());
	// The flag words and the height go back to the class's own values as a whole, which also drops
	// any flags the body gained during play.
	if (const AActor *defaults = ClassDefaults(body->FetchClass()))
	{
		body->flagword1 = defaults->flagword1;
		body->flagword2 = defaults->flagword2;
		body->flagword3 = defaults->flagword3;
		body->flagword4 = defaults->flagword4;
		body->height = defaults->height;
	}
	// The killing blow's kind would still pick death states for it.
	body->damagetype = 0;
	if (body->spawnlabelstate != nullptr)
		P_EnterState(body, body->spawnlabelstate);
	// The translation table's number goes in the upper 16 bits and the player's number in the
	// lower 16, so player 3 gets entry 3 of the players' table.
	body->translation = uint32_t(TRANSLATION_Players) << 16 | uint32_t(player);
	P_ResetWeaponLayers(&record);
	// Done last, since ending a morph can change the player's body and the steps above work on the
	// pointer fetched at the start.
	if (record.morphTimeLeft != 0)
		P_RestorePlayerForm(&record, false);
}

// Only bit 2 is flipped here; bit 1 is just read. The message says "on" when the two differ: flags
// 0 become 2 and give "on", flags 1 become 3 and give "off", and a second flip before bit 1
// changes reverses the answer.
const char *ToggleFreeze()
{
	BotController.freezeFlags ^= 2;
	const bool requested = (BotController.freezeFlags & 2) != 0;
	const bool current = (BotController.freezeFlags & 1) != 0;
	return requested != current ? "Freeze mode on" : "Freeze mode off";
}

// What a cheat needs before its effect runs; without it, nothing happens and
// nothing is said.
enum ECheatNeeds : uint8_t
{
	NEED_Nothing,
	NEED_Body,          // any body, dead or alive
	NEED_LiveBody,      // a body and a living player
	NEED_LivingBody,    // a body with health 0 or more
	NEED_HealthyBody,   // a body with health above 0
};

// The player a cheat acts on.
struct FCheatTarget
{
	int Player;
	FPlayer &Record;
	// May be null. An effect whose row needs nothing must test it before use, as Mdk and
	// GodAndHealth do.
	APlayerPawn *Body;
	APlayerPawn *Living;
	// Taken from the life state when the target is built; an effect that changes the life state
	// does not change this copy.
	bool Alive;
};

// A cheat's effect: the message to show, or null for none. A row with a fixed
// message shows that instead.
using FCheatEffect = const char *(*)(const FCheatTarget &target);

struct FCheatRow
{
	// Not used to find the row, which is picked by index; it lets the compiler check that the row
	// stands in its place.
	ECheat Cheat;
	ECheatNeeds Needs;
	FCheatEffect Effect;
	const char *Message;
};

// Runs before the effect, so effects may use the pointer that their row's need covers without
// testing it again.
bool NeedsMet(ECheatNeeds needs, const FCheatTarget &target)
{
	switch (needs)
	{
	case NEED_Nothing:
		return true;
	case NEED_Body:
		return target.Body != nullptr;
	case NEED_LiveBody:
		return target.Body != nullptr && target.Alive;
	case NEED_LivingBody:
		return target.Living != nullptr;
	case NEED_HealthyBody:
		return HealthyBody(target.Player) != nullptr;
	}
	return false;
}

const char *FlipGod(const FCheatTarget &t) { return FlipCheatBit(t.Record, PLF_GODMODE, "STSTR_DQDON", "STSTR_DQDOFF"); }
const char *FlipNoClip(const FCheatTarget &t) { return FlipCheatBit(t.Record, PLF_NOCLIP, "STSTR_NCON", "STSTR_NCOFF"); }
const char *FlipNoTarget(const FCheatTarget &t) { return FlipCheatBit(t.Record, PLF_NOTARGET, "notarget ON", "notarget OFF"); }
// The body flies as the flight power-up makes it fly, and stops as it does.
const char *FlipFly(const FCheatTarget &t)
{
	const char *message = FlipCheatBit(t.Record, PLF_FLYCHEAT, "You feel lighter", "Gravity weighs you down");
	// Tests the state after the flip, so the body's flags follow the new setting. The row requires
	// a body, which is why it is used untested.
	if ((t.Record.stateFlags & PLF_FLYCHEAT) != 0)
	{
		t.Body->flagword1 |= AActor::MF_NOGRAVITY;
		t.Body->flagword2 |= AActor::MF2_FLIGHTMODE;
	}
	else
	{
		t.Body->flagword1 &= ~AActor::MF_NOGRAVITY;
		t.Body->flagword2 &= ~AActor::MF2_FLIGHTMODE;
	}
	return message;
}
const char *FlipOgreArmor(const FCheatTarget &t)
{
	return FlipCheatBit(t.Record, PLF_FRIGHTENER, "\"Quake with fear!\"", "No more ogre armor");
}
const char *FlipLeadBoots(const FCheatTarget &t)
{
	return FlipCheatBit(t.Record, PLF_LEADBOOTS, "LEAD BOOTS ON", "LEAD BOOTS OFF");
}

// God mode that also fills the health of a player turning it on.
const char *GodAndHealth(const FCheatTarget &t)
{
	// The bit must be read before FlipGod changes it: clear here means god mode is about to go on.
	// Turning it off leaves the health alone.
	if ((t.Record.stateFlags & PLF_GODMODE) == 0 && t.Alive && t.Body != nullptr)
		SetHealth(t.Player, t.Body, DehackedMiscValues.GodHealth);
	return FlipGod(t);
}

const char *GiveChainsaw(const FCheatTarget &t)
{
	// A player who already has one gets no second, but the row's fixed message is shown either
	// way.
	if (FindItem(t.Living, FindInventoryClass("Chainsaw")) == nullptr)
		GiveNamed(t.Player, "Chainsaw", 0);
	return nullptr;
}

const char *GiveAllAndKeys(const FCheatTarget &t)
{
	GiveCategories(t.Player, {CAT_Backpack, CAT_Weapons, CAT_Ammo, CAT_Keys, CAT_Armor}, 1);
	return nullptr;
}

const char *GiveAll(const FCheatTarget &t)
{
	GiveCategories(t.Player, {CAT_Backpack, CAT_Weapons, CAT_Ammo, CAT_Armor}, 1);
	return nullptr;
}

// The powerup cheats: each toggles its powerup; strength also costs 100
// health when it is given.
template <ECheat cheat>
const char *TogglePowerupOf(const FCheatTarget &t)
{
	// Indexed by cheat number, so the order must follow ECheat. The first six entries and entry
	// 10, the map cheat, are null because those numbers have effects of their own.
	static constexpr const char *PowerupClasses[15] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
		"PowerInvulnerable", "PowerStrength", "PowerInvisibility", "PowerIronFeet", nullptr, "PowerLightAmp",
		"PowerShadow", "PowerMask", "PowerTargeter"};
	// The toggle stands on the left so that it runs for every powerup; the health is taken only
	// when it reports true and the cheat is strength.
	if (TogglePowerup(t.Player, t.Living, PowerupClasses[cheat]) && cheat == CHT_PowerStrength)
		P_AddHealth(t.Living, -100);
	return nullptr;
}

const char *RevealMap(const FCheatTarget &)
{
	// The flag belongs to the level and not to the sender, so a second use by any player turns it
	// off again.
	LevelState.Flags2 ^= LEVEL2_MapRevealed;
	return nullptr;
}

const char *GiveMedicalItems(const FCheatTarget &t)
{
	GiveNamed(t.Player, "MedPatch", 0);
	GiveNamed(t.Player, "MedicalKit", 0);
	GiveNamed(t.Player, "SurgeryKit", 0);
	return nullptr;
}

const char *GiveAmmoSatchel(const FCheatTarget &t)
{
	GiveNamed(t.Player, "AmmoSatchel", 0);
	return nullptr;
}

const char *GiveUpgrades(const FCheatTarget &t)
{
	GiveNamed(t.Player, "UpgradeStamina", 10);
	GiveNamed(t.Player, "UpgradeAccuracy", 0);
	return nullptr;
}

const char *KillMonsters(const FCheatTarget &)
{
	// Static because the pointer is used after the return; the next call overwrites it. The
	// longest result, an 11-character number with " Monsters Killed", takes 28 bytes with its
	// terminator.
	static char text[48];
	const int32_t killed = P_KillAllMonsters();
	snprintf(text, sizeof(text), "%d Monster%s Killed", killed, killed == 1 ? "" : "s");
	return text;
}

const char *FlipChaseCam(const FCheatTarget &t)
{
	const char *message = FlipCheatBit(t.Record, PLF_CHASECAM, "chasecam ON", "chasecam OFF");
	R_ResetViewInterpolation();
	return message;
}

const char *Morph(const FCheatTarget &t)
{
	return ToggleMorph(t.Player, GameProfile.GameType == GAME_Morvane ? "ChickenPlayer" : "PigPlayer");
}

const char *ToggleWeaponLevel2(const FCheatTarget &t)
{
	const FObjectClass *type = FindInventoryClass("PowerWeaponLevel2");
	// Carrying the powerup means the cheat is on, so it is destroyed and nothing is given;
	// otherwise a new one is given.
	if (AInventory *carried = FindItem(t.Living, type))
	{
		carried->Destroy();
		return "TXT_CHEATPOWEROFF";
	}
	GiveNamed(t.Player, "PowerWeaponLevel2", 0);
	return "TXT_CHEATPOWERON";
}

const char *FillHealth(const FCheatTarget &t)
{
	SetHealth(t.Player, t.Body, DefaultHealth(t.Body));
	return nullptr;
}

const char *GiveKeyCategory(const FCheatTarget &t)
{
	GiveCategories(t.Player, {CAT_Keys}, 0);
	return nullptr;
}

const char *TakeArsenal(const FCheatTarget &t)
{
	DestroyArsenal(t.Player, t.Body);
	return nullptr;
}

const char *Suicide(const FCheatTarget &t)
{
	G_CheatSuicide(t.Player);
	return nullptr;
}

const char *GiveArtifactCategory(const FCheatTarget &t)
{
	GiveCategories(t.Player, {CAT_Artifacts}, 25);
	return nullptr;
}

const char *GivePuzzleCategory(const FCheatTarget &t)
{
	GiveCategories(t.Player, {CAT_PuzzlePieces}, 0);
	return nullptr;
}

const char *Mdk(const FCheatTarget &t)
{
	AActor *body = t.Body;
	// The row needs nothing, so that a player without a body gets this answer instead of silence.
	if (body == nullptr)
	{
		if (IsLocal(t.Player))
			C_Print("What do you want to kill outside of a game?\n");
		return nullptr;
	}
	// In deathmatch the cheat does nothing and says nothing.
	if (deathmatch == 0)
		P_FireHitscanNamedPuff(body, body->Angle, 8192 * FRACUNIT, angle_t(body->Pitch), 1000000, FNameRef(),
			"BulletPuff");
	return nullptr;
}

const char *GiveHealthTraining(const FCheatTarget &t)
{
	GiveNamed(t.Player, "HealthTraining", 0);
	return nullptr;
}

const char *GiveSigil(const FCheatTarget &t)
{
	GiveSigilPiece(t.Player, t.Living);
	return nullptr;
}

const char *ResurrectPlayer(const FCheatTarget &t)
{
	Resurrect(t.Player);
	return nullptr;
}

const char *Thaw(const FCheatTarget &t)
{
	// One mask clears both bits and leaves the player's other state flags as they are.
	t.Record.stateFlags &= ~(PLF_FROZEN | PLF_LOCKED);
	return nullptr;
}

const char *Freeze(const FCheatTarget &) { return ToggleFreeze(); }

constexpr const char *Stuff = "you got the stuff!";

// One row per cheat number, in number order.
constexpr FCheatRow CheatRows[CHT_Count] = {
	{CHT_God, NEED_Nothing, FlipGod, nullptr},
	{CHT_NoClip, NEED_Nothing, FlipNoClip, nullptr},
	{CHT_NoTarget, NEED_Nothing, FlipNoTarget, nullptr},
	{CHT_Chainsaw, NEED_LivingBody, GiveChainsaw, "STSTR_CHOPPERS"},
	{CHT_GiveAllAndKeys, NEED_HealthyBody, GiveAllAndKeys, "STSTR_KFAADDED"},
	{CHT_GiveAll, NEED_HealthyBody, GiveAll, "STSTR_FAADDED"},
	{CHT_PowerInvulnerable, NEED_LivingBody, TogglePowerupOf<CHT_PowerInvulnerable>, "STSTR_BEHOLDX"},
	{CHT_PowerStrength, NEED_LivingBody, TogglePowerupOf<CHT_PowerStrength>, "STSTR_BEHOLDX"},
	{CHT_PowerInvisibility, NEED_LivingBody, TogglePowerupOf<CHT_PowerInvisibility>, "STSTR_BEHOLDX"},
	{CHT_PowerIronFeet, NEED_LivingBody, TogglePowerupOf<CHT_PowerIronFeet>, "STSTR_BEHOLDX"},
	{CHT_RevealMap, NEED_Nothing, RevealMap, "STSTR_BEHOLDX"},
	{CHT_PowerLightAmp, NEED_LivingBody, TogglePowerupOf<CHT_PowerLightAmp>, "STSTR_BEHOLDX"},
	{CHT_PowerShadow, NEED_LivingBody, TogglePowerupOf<CHT_PowerShadow>, "STSTR_BEHOLDX"},
	{CHT_PowerMask, NEED_LivingBody, TogglePowerupOf<CHT_PowerMask>, "STSTR_BEHOLDX"},
	{CHT_PowerTargeter, NEED_LivingBody, TogglePowerupOf<CHT_PowerTargeter>, "STSTR_BEHOLDX"},
	{CHT_MedicalItems, NEED_HealthyBody, GiveMedicalItems, Stuff},
	{CHT_AmmoSatchel, NEED_HealthyBody, GiveAmmoSatchel, Stuff},
	{CHT_Upgrades, NEED_HealthyBody, GiveUpgrades, Stuff},
	{CHT_GodAndHealth, NEED_Nothing, GodAndHealth, nullptr},
	{CHT_KillMonsters, NEED_Nothing, KillMonsters, nullptr},
	{CHT_ChaseCam, NEED_Nothing, FlipChaseCam, nullptr},
	{CHT_Fly, NEED_Body, FlipFly, nullptr},
	{CHT_Morph, NEED_Body, Morph, nullptr},
	{CHT_WeaponLevel2, NEED_LivingBody, ToggleWeaponLevel2, nullptr},
	{CHT_Health, NEED_LiveBody, FillHealth, "TXT_CHEATHEALTH"},
	{CHT_Keys, NEED_HealthyBody, GiveKeyCategory, "TXT_CHEATKEYS"},
	{CHT_TakeWeapons, NEED_Body, TakeArsenal, "TXT_CHEATARSENAL"},
	{CHT_Suicide, NEED_Body, Suicide, "TXT_CHEATGODLIKE"},
	{CHT_Artifacts, NEED_HealthyBody, GiveArtifactCategory, "TXT_CHEATARTIFACTS3"},
	{CHT_PuzzlePieces, NEED_HealthyBody, GivePuzzleCategory, "TXT_CHEATARTIFACTS3"},
	{CHT_Mdk, NEED_Nothing, Mdk, nullptr},
	{CHT_OgreArmor, NEED_Nothing, FlipOgreArmor, nullptr},
	{CHT_LeadBoots, NEED_Nothing, FlipLeadBoots, nullptr},
	{CHT_HealthTraining, NEED_HealthyBody, GiveHealthTraining, "YOU GOT THE MIDAS TOUCH, BABY"},
	{CHT_SigilPiece, NEED_LivingBody, GiveSigil, nullptr},
	{CHT_Resurrect, NEED_Nothing, ResurrectPlayer, nullptr},
	{CHT_Thaw, NEED_Nothing, Thaw, "Frozen player properties turned off"},
	{CHT_Freeze, NEED_Nothing, Freeze, nullptr},
};

// Evaluated by the compiler. It also catches a missing row: the array's unfilled tail is zeroed,
// so its Cheat reads 0 and differs from its index.
constexpr bool RowsInNumberOrder()
{
	for (int cheat = 0; cheat < CHT_Count; ++cheat)
	{
		if (CheatRows[cheat].Cheat != cheat)
			return false;
	}
	return true;
}
static_assert(RowsInNumberOrder(), "CheatRows is indexed by cheat number");

// The numbered cheat's effect; the message to show, or null for none.
const char *RunCheat(int player, ECheat cheat)
{
	FPlayer &record = G_Players[player];
	const FCheatTarget target{player, record, record.body, LivingBody(player), record.lifeState == PST_Live};
	// Not range-checked here; G_ApplyCheat has already checked both numbers.
	const FCheatRow &row = CheatRows[cheat];
	if (!NeedsMet(row.Needs, target))
		return nullptr;
	const char *said = row.Effect(target);
	// A fixed message wins over the effect's own and is shown even when the effect found nothing
	// to do.
	return row.Message != nullptr ? row.Message : said;
}
}  // namespace

void G_ApplyCheat(int player, int cheat)
{
	// Comes first because both numbers are used as array indexes further on.
	if (player < 0 || player >= MAXPLAYERS || cheat < 0 || cheat >= CHT_Count)
		return;
	if (RefusedOnReceipt(ECheat(cheat)))
		return;
	const char *message = RunCheat(player, ECheat(cheat));
	if (message != nullptr)
		ShowMessage(player, MessageText(message));
}

void G_CheatSuicide(int player)
{
	if (player < 0 || player >= MAXPLAYERS)
		return;
	AActor *body = G_Players[player].body;
	if (body == nullptr)
		return;
	// The body is made open to damage for this one blow, whatever its flags were. Afterwards the
	// shootable flag is cleared, while the invulnerable flag stays off.
	body->flagword1 |= AActor::MF_SHOOTABLE;
	body->flagword2 &= ~AActor::MF2_INVULNERABLE;
	P_InflictDamage(body, nullptr, nullptr, KillAllDamageAmount, NAME_Suicide, 0);
	body->flagword1 &= ~AActor::MF_SHOOTABLE;
}

const char *G_MorphMessage(int player, FObjectClass *morphClass, bool keep)
{
	if (player < 0 || player >= MAXPLAYERS || C_CheatGuardHolds())
		return "";
	FPlayer &record = G_Players[player];
	if (record.morphTimeLeft != 0)
	{
		// Read before the player is restored, because afterwards the body no longer has the
		// morphed class.
		const FObjectClass *current = record.body != nullptr ? record.body->FetchClass() : nullptr;
		if (!P_RestorePlayerForm(&record, false))
			return "";
		// The transform is the last test, so it runs only when a different class is wanted. A
		// PigPlayer asking for PigPlayer is just turned back; one asking for ChickenPlayer is
		// turned back and morphed again. If that second morph fails, the player stays restored.
		if (keep || morphClass == nullptr || morphClass == current || !P_TransformPlayer(&record, morphClass))
			return "You feel like yourself again.";
		return "You feel even stranger.";
	}
	// With no morph running, keep has no effect.
	if (morphClass != nullptr && P_TransformPlayer(&record, morphClass))
		return "You feel strange...";
	return "";
}

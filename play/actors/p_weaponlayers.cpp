// The weapon layer machine. A layer enters states until one has a duration,
// running each state's action with the player's body; the actions (raise,
// lower, refire, flash) enter layer states in turn, so the entry is
// re-entrant and bounded both in the length of one chain and in nesting.
#include "play/actors/p_weaponlayers.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "actordefs/info.h"
#include "console/c_cvars.h"
#include "core/farchive.h"
#include "core/m_fixed.h"
#include "core/m_print.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/g_level.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/wpn_ammo.h"
#include "play/actors/actor.h"
#include "play/actors/p_enemy.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "render/r_main.h"
#include "render/r_sprites.h"
#include "render/r_things.h"
#include "sound/s_sound.h"

// 0 normal; 1 every weapon state lasts one tic; 2 and above the weapon
// layer's states with an action last one tic and those without none.
CVAR(Int, sv_fastweapons, 0, CVF_ServerInfo)
// A human player who only watches the bots: his weapon never fires.
CVAR(Bool, bot_observer, false, 0)

FWeaponBobState WeaponBob;

namespace
{
// The sound channel of weapon sounds.
constexpr int WeaponSoundChannel = 1;
// The fine-angle steps the bob advances per tic of hub time.
constexpr uint32_t BobStepsPerTic = 128;
// The sideways swing covers the whole circle, the dip half of it: the
// weapon always dips downward.
constexpr uint32_t SwingMask = FineAngles - 1;
// Over half a circle the sine is not negative, which keeps the dip on one side. Both masks work
// only while FineAngles is a power of two.
constexpr uint32_t DipMask = FineAngles / 2 - 1;
// The smoothed bob moves a fortieth of the way, at least this much.
constexpr int64_t BobSmoothingDivisor = 40;

// Classes whose zero-tic layer loop was already reported: one line each.
std::unordered_set<const FObjectClass *> ReportedLayerLoops;
// How deep layer entries are inside one another's actions right now.
int32_t LayerEntryDepth = 0;

// Counts one entry for as long as the object lives, so each return path of EnterLayerChain gives
// its level back. A copy would count down without having counted up, hence no copying.
class FLayerEntryDepth
{
public:
	FLayerEntryDepth() { ++LayerEntryDepth; }
	~FLayerEntryDepth() { --LayerEntryDepth; }
	FLayerEntryDepth(const FLayerEntryDepth &) = delete;
	FLayerEntryDepth &operator=(const FLayerEntryDepth &) = delete;
};

bool IsValidLayer(int32_t layer)
{
	return layer >= 0 && layer < NUMWEAPONLAYERS;
}

// The fast modes also replace a duration of -1, so a state that would otherwise stay for good
// moves on. In mode 2 the flash layer still gets one tic per state.
int32_t FastWeaponTics(int32_t layer, const FActorState *state)
{
	const int32_t mode = sv_fastweapons;
	if (mode <= 0)
		return state->GetTics();
	if (mode == 1 || layer != PLAYERSPRITE_Weapon)
		return 1;
	return state->Action != nullptr ? 1 : 0;
}

// Zero offsets leave the layer where it is.
void TakeStateOffsets(FPlayerSprite &sprite, const FActorState *state)
{
	// State offsets are whole units: 5 becomes 5 * FRACUNIT. A state therefore cannot move a layer
	// to offset 0 this way.
	if (const int32_t x = state->GetOffsetX(); x != 0)
		sprite.offsetX = x * FRACUNIT;
	if (const int32_t y = state->GetOffsetY(); y != 0)
		sprite.offsetY = y * FRACUNIT;
}

// The class whose states the layer runs, for the report of a loop.
const FObjectClass *LoopingClass(FPlayer *player)
{
	if (player->activeWeapon != nullptr)
		return player->activeWeapon->FetchClass();
	if (player->body != nullptr)
		return player->body->FetchClass();
	return nullptr;
}

void ReportLayerLoop(FPlayer *player)
{
	// A null class is remembered like any other, so loops without a weapon and body share one
	// report.
	const FObjectClass *type = LoopingClass(player);
	if (!ReportedLayerLoops.insert(type).second)
		return;
	C_PrintAtLevel(PL_WARNING, "%s: a chain of zero-tic weapon states does not end; it rests a tic.\n",
	               type != nullptr ? type->TypeName.GetText() : "weapon");
}

// One tic is enough: the next countdown reaches 0 and enters the following state. The state's
// action is not run, and a null state simply leaves the layer off.
void RestLayer(FPlayerSprite &sprite, FActorState *state)
{
	sprite.state = state;
	sprite.tics = 1;
}

// Writes the state without entering a chain, so no action runs, and the tics and offsets keep
// their old values.
void TurnLayerOff(FPlayer *player, int32_t layer)
{
	player->weaponLayers[layer].state = nullptr;
}

// The shared chain of both entries; withActions selects the weapon rules.
void EnterLayerChain(FPlayer *player, int32_t layer, FActorState *state, bool withActions)
{
	FPlayerSprite &sprite = player->weaponLayers[layer];
	// Tested before the counter goes up. The zero-tic count below is local to one call, so it
	// cannot stop actions that keep entering layers inside one another.
	if (LayerEntryDepth >= MaxNestedLayerEntries)
	{
		RestLayer(sprite, state);
		return;
	}
	const FLayerEntryDepth depth;
	for (int32_t zeroTicStates = 0; state != nullptr; ++zeroTicStates)
	{
		if (zeroTicStates >= MaxZeroTicLayerStates)
		{
			ReportLayerLoop(player);
			RestLayer(sprite, state);
			return;
		}
		// State, tics and offsets must be in place before the action runs, since the action may
		// overwrite them, either directly or by entering this layer again.
		sprite.state = state;
		sprite.tics = withActions ? FastWeaponTics(layer, state) : state->GetTics();
		TakeStateOffsets(sprite, state);
		if (withActions && state->Action != nullptr)
		{
			// Set anew for each action, since a nested entry leaves its own state here.
			CurrentActionState = state;
			if (player->body != nullptr)
				state->Action(player->body);
			// The action may have turned the layer off, as A_Lower does for a player without
			// health; reading NextState below would then go through null.
			if (sprite.state == nullptr)
				return;
		}
		// Continues from the layer's state and not from the local one, because the action may have
		// moved the layer. A nested entry of this layer leaves nonzero tics or no state, so the
		// outer chain ends as well.
		state = sprite.state->NextState;
		if (sprite.tics != 0)
			return;
	}
	sprite.state = nullptr;
}

// Lets the layers of a player who died by fire keep running without a weapon; in other cases
// P_TickWeaponLayers turns them off.
bool BurnsWithoutWeapon(const FPlayer *player)
{
	return player->health < 1 && player->body != nullptr && player->body->damagetype == NAME_Fire;
}

bool HoldsPoweredTwinPower(const FPlayer *player)
{
	return player->body != nullptr && player->body->FindInventory(&APowerWeaponLevel2::StaticClass) != nullptr;
}

// Only leads from a weapon to its powered twin. A powered weapon whose sister lacks POWERED_UP is
// returned as it is, even when the power is gone.
AWeapon *PoweredChoice(const FPlayer *player, AWeapon *weapon)
{
	if (weapon == nullptr || weapon->SisterWeapon == nullptr)
		return weapon;
	if ((weapon->SisterWeapon->WeaponFlags & AWeapon::POWERED_UP) == 0 || !HoldsPoweredTwinPower(player))
		return weapon;
	return weapon->SisterWeapon;
}

void PlayWeaponSound(FPlayer *player, uint16_t sound)
{
	if (sound == 0 || player->body == nullptr)
		return;
	S_PlayId(player->body, WeaponSoundChannel, sound, 1.0f, ATTN_NORM);
}

// A human watching the bots never fires.
bool MayFire(const FPlayer *player)
{
	return player->botDriven || !bot_observer;
}

void AlertByFiring(FPlayer *player, const AWeapon *weapon)
{
	if ((weapon->WeaponFlags & AWeapon::NOALERT) != 0 || player->body == nullptr)
		return;
	P_AlertMonstersBySound(player->body, player->body, false);
}

// Starts one attack; the checks that differ are the caller's.
void StartAttack(FPlayer *player, AWeapon *weapon, bool alternate)
{
	P_EnterMissileState(player->body);
	// Set before the state is entered, because actions in that chain, such as A_GunFlash and
	// A_ReFire, read it to tell the two attacks apart.
	weapon->bAltFire = alternate;
	// Read before the chain runs, since its actions can change the count.
	const bool refire = player->refireCount != 0;
	P_SetWeaponSprite(player, PLAYERSPRITE_Weapon, alternate ? weapon->AltFireState(refire) : weapon->FireState(refire));
	AlertByFiring(player, weapon);
}

// The fire rule of one button: a held button does not fire again for a
// NOAUTOFIRE weapon.
bool FiresOnHeldButton(const FPlayer *player, const AWeapon *weapon)
{
	// The button counts as held until P_CheckWeaponInput sees neither fire button down. A_ReFire
	// does not ask this, so a weapon's own refire states work regardless.
	return !(player->fireHeld != 0 && (weapon->WeaponFlags & AWeapon::NOAUTOFIRE) != 0);
}

// False means there is nothing to draw, and out is then left untouched. The offsets go out without
// the bob, which P_WeaponBobOffset supplies separately.
bool ReadWeaponLayer(FPlayer *player, int layer, FWeaponSprite &out)
{
	if (player == nullptr || !IsValidLayer(layer))
		return false;
	const FPlayerSprite &sprite = player->weaponLayers[layer];
	if (sprite.state == nullptr)
		return false;
	const FSpriteFrame *frame = R_GetSpriteFrame(int(sprite.state->Sprite), sprite.state->GetFrame());
	if (frame == nullptr)
		return false;
	out.Picture = frame->Texture[0];
	out.X = sprite.offsetX;
	out.Y = sprite.offsetY;
	out.FullBright = sprite.state->IsBright();
	return true;
}

// The object below exists for its constructor, which hands the reader to the renderer during
// static initialization.
struct FWeaponLayerRegistration
{
	FWeaponLayerRegistration() { R_WeaponLayerReader = ReadWeaponLayer; }
} WeaponLayerRegistration;

fixed_t SmoothedToward(fixed_t smoothed, fixed_t target)
{
	const int64_t difference = int64_t(target) - smoothed;
	// Within one unit the target is taken exactly, which keeps the minimum step from overshooting
	// and lets the value come to rest at 0.
	if (difference <= FRACUNIT && difference >= -FRACUNIT)
		return target;
	// From 0 towards 80 units the step is 2 units. From 70 towards 80 a fortieth would be a
	// quarter unit, so the minimum of one unit applies and gives 71.
	int64_t step = difference / BobSmoothingDivisor;
	if (step > -FRACUNIT && step < FRACUNIT)
		step = difference > 0 ? FRACUNIT : -FRACUNIT;
	return fixed_t(int64_t(smoothed) + step);
}
}  // namespace

void P_SetWeaponSprite(FPlayer *player, int32_t layer, FActorState *state)
{
	if (player == nullptr || !IsValidLayer(layer))
		return;
	// Cleared before the chain and not after it, because an A_WeaponReady inside the chain sets
	// the flag again.
	if (layer == PLAYERSPRITE_Weapon)
		player->stateFlags &= ~PLF_WEAPONREADY;
	EnterLayerChain(player, layer, state, true);
}

void P_SetSpriteLayerState(FPlayer *player, int32_t layer, FActorState *state)
{
	if (player == nullptr || !IsValidLayer(layer))
		return;
	// Unlike P_SetWeaponSprite this leaves PLF_WEAPONREADY as it was, since no action would run to
	// set it again.
	EnterLayerChain(player, layer, state, false);
}

void P_ForgetLayerLoopReports()
{
	ReportedLayerLoops.clear();
}

void P_TickWeaponLayers(FPlayer *player)
{
	// With empty hands both layers go off, but a pending weapon is raised in this same tic. Its
	// first countdown comes with the next call.
	if (player->activeWeapon == nullptr && !BurnsWithoutWeapon(player))
	{
		player->stateFlags &= ~PLF_WEAPONREADY;
		TurnLayerOff(player, PLAYERSPRITE_Weapon);
		TurnLayerOff(player, PLAYERSPRITE_Flash);
		if (player->nextWeapon != NoWeaponChange)
			P_RaiseNextWeapon(player);
		return;
	}
	for (int32_t layer = 0; layer < NUMWEAPONLAYERS; ++layer)
	{
		FPlayerSprite &sprite = player->weaponLayers[layer];
		// Tics of -1 mark a state that stays until something else changes the layer.
		if (sprite.state == nullptr || sprite.tics == -1)
			continue;
		// A state entered with 3 tics is left on the third call. A null NextState turns the layer
		// off.
		if (--sprite.tics == 0)
			P_SetWeaponSprite(player, layer, sprite.state->NextState);
	}
	FPlayerSprite &flash = player->weaponLayers[PLAYERSPRITE_Flash];
	// Copied after the countdown, so the flash follows wherever this tic's actions moved the
	// weapon.
	flash.offsetX = player->weaponLayers[PLAYERSPRITE_Weapon].offsetX;
	flash.offsetY = player->weaponLayers[PLAYERSPRITE_Weapon].offsetY;
	// Comes last so that a weapon whose ready state was entered in the loop above can fire in the
	// same tic.
	if ((player->stateFlags & PLF_WEAPONREADY) != 0)
		P_CheckWeaponInput(player);
}

void P_ResetWeaponLayers(FPlayer *player)
{
	// Naming the held weapon as the pending one makes the call below treat it as a change: it is
	// selected afresh from its Select state, with its sound and the choice of the powered twin.
	player->nextWeapon = player->activeWeapon;
	for (int32_t layer = 0; layer < NUMWEAPONLAYERS; ++layer)
		TurnLayerOff(player, layer);
	P_RaiseNextWeapon(player);
}

void P_RaiseNextWeapon(FPlayer *player)
{
	FPlayerSprite &weaponLayer = player->weaponLayers[PLAYERSPRITE_Weapon];
	// With no change pending the current weapon goes straight to the top and its ready state,
	// without a raise.
	if (player->nextWeapon == NoWeaponChange)
	{
		weaponLayer.offsetY = WEAPONTOP;
		AWeapon *active = player->activeWeapon;
		P_SetWeaponSprite(player, PLAYERSPRITE_Weapon, active != nullptr ? active->ReadyState() : nullptr);
		return;
	}
	AWeapon *weapon = PoweredChoice(player, player->nextWeapon);
	if (weapon != nullptr)
		PlayWeaponSound(player, weapon->UpSound);
	player->activeWeapon = weapon;
	// Both fields must be settled before the Select state is entered. An A_Raise in that chain
	// would otherwise still see a pending change and send the new weapon to Deselect.
	player->nextWeapon = NoWeaponChange;
	// At WEAPONTOP the first A_Raise already finishes the raise and enters the ready state.
	weaponLayer.offsetY = (player->stateFlags & PLF_INSTANTSWITCH) != 0 ? WEAPONTOP : WEAPONBOTTOM;
	P_SetWeaponSprite(player, PLAYERSPRITE_Weapon, weapon != nullptr ? weapon->SelectState() : nullptr);
}

void P_LowerActiveWeapon(FPlayer *player)
{
	if (player->activeWeapon == nullptr)
		return;
	P_SetWeaponSprite(player, PLAYERSPRITE_Weapon, player->activeWeapon->DeselectState());
}

void P_CheckWeaponInput(FPlayer *player)
{
	AWeapon *weapon = player->activeWeapon;
	if (weapon == nullptr)
		return;
	// A pending change does not hold back a morphed player. For others it leads to Deselect, whose
	// A_Lower brings in the next weapon.
	const bool mayAct = player->morphTimeLeft != 0 || player->nextWeapon == NoWeaponChange;
	if (!mayAct || player->health <= 0)
	{
		P_SetWeaponSprite(player, PLAYERSPRITE_Weapon, weapon->DeselectState());
		return;
	}
	const uint8_t buttons = player->ticCmd.UserCmd.ButtonBits;
	// When both buttons are down the primary attack wins.
	if ((buttons & BT_Attack) != 0)
	{
		if (!FiresOnHeldButton(player, weapon))
			return;
		// Set even if the attack then fails for lack of ammunition, so a NOAUTOFIRE weapon waits
		// for a release either way.
		player->fireHeld = 1;
		P_StartPrimaryFire(player);
		return;
	}
	if ((buttons & BT_AltAttack) != 0)
	{
		if (!FiresOnHeldButton(player, weapon))
			return;
		player->fireHeld = 1;
		P_StartAltFire(player);
		return;
	}
	player->fireHeld = 0;
}

void P_StartPrimaryFire(FPlayer *player)
{
	AWeapon *weapon = player->activeWeapon;
	if (!MayFire(player) || weapon == nullptr)
		return;
	// Without ammunition no state is entered and the body shows no attack; the check itself may
	// already have begun a switch.
	if (!WPN_HasAmmo(weapon, FIREMODE_Primary, true, false))
		return;
	StartAttack(player, weapon, false);
}

void P_StartAltFire(FPlayer *player)
{
	AWeapon *weapon = player->activeWeapon;
	// The AltFire state is looked up before the ammunition, so pressing the button on a weapon
	// without an alternate attack cannot cause an automatic switch.
	if (!MayFire(player) || weapon == nullptr || weapon->FindState(NAME_AltFire) == nullptr)
		return;
	if (!WPN_HasAmmo(weapon, FIREMODE_Alternate, true, false))
		return;
	StartAttack(player, weapon, true);
}

void P_EnterMissileState(AActor *body)
{
	if (body == nullptr || body->missilelabelstate == nullptr)
		return;
	P_EnterState(body, body->missilelabelstate);
}

void P_EnterMeleeState(AActor *body)
{
	if (body == nullptr || body->meleelabelstate == nullptr)
		return;
	P_EnterState(body, body->meleelabelstate);
}

bool P_IsValidLayerTics(int32_t tics)
{
	return tics >= -1;
}

void P_SerializeWeaponLayer(FArchive &arc, FPlayerSprite &layer)
{
	// The order and width of these four values are the savegame layout. Tics are not checked here;
	// P_IsValidLayerTics is the test for them.
	SerializeState(arc, layer.state);
	arc.SerializeInt32(layer.tics).SerializeInt32(layer.offsetX).SerializeInt32(layer.offsetY);
}

void P_WeaponBobOffset(FPlayer *player, fixed_t, fixed_t &x, fixed_t &y)
{
	// Cleared first so that each early return means no bob.
	x = y = 0;
	const AWeapon *weapon = player != nullptr ? player->activeWeapon : nullptr;
	if (weapon == nullptr || (weapon->WeaponFlags & AWeapon::DONTBOB) != 0)
		return;
	// While the weapon is not ready the target is 0, so the bob runs on for some calls after
	// firing starts and then stops.
	const fixed_t target = (player->stateFlags & PLF_WEAPONREADY) != 0 ? player->bobAmount : 0;
	// The smoothed value only decides whether there is a bob at all; the size below comes from
	// bobAmount itself. It moves once per call, so its pace follows how often this is called.
	WeaponBob.Smoothed = SmoothedToward(WeaponBob.Smoothed, target);
	if (WeaponBob.Smoothed == 0)
		return;
	// Unsigned, so the product may wrap: the masks keep only low bits. A full swing takes
	// FineAngles / 128 tics.
	const uint32_t index = uint32_t(LevelState.HubTime) * BobStepsPerTic;
	// At index 0 x is the full bobAmount and y is 0; a quarter circle later x is 0 and the dip is
	// deepest. One full swing therefore holds two dips.
	x = FixedMul(player->bobAmount, FineSineTable[(index & SwingMask) + FineAngles / 4]);
	y = FixedMul(player->bobAmount, FineSineTable[index & DipMask]);
}

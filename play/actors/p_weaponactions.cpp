// The generic weapon actions the weapon layers' states call: ready, raise,
// lower, refire, reload check, flash and the gun light. Each runs with the
// player's body; any definition state may name them, so each first makes
// sure there is a player (and, where it reads it, an active weapon).
#include "play/actors/p_actionfunctions.h"

#include <algorithm>
#include <climits>

#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "core/m_random.h"
#include "core/name.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/wpn_ammo.h"
#include "play/actors/actor.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_weaponlayers.h"
#include "sound/s_sound.h"

namespace
{
FRandomStream WeaponReadySoundRandom("WpnReadySnd");

constexpr int WeaponSoundChannel = 1;
// READYSNDHALF plays the ready sound on draws below this.
constexpr int HalfChanceDraw = 128;

// Null for a null actor as well as for one without a player, so callers need a single test.
FPlayer *PlayerOf(AActor *actor)
{
	return actor != nullptr ? actor->playerrecord : nullptr;
}

// The player when he also holds an active weapon, else null.
FPlayer *ArmedPlayerOf(AActor *actor)
{
	FPlayer *player = PlayerOf(actor);
	return player != nullptr && player->activeWeapon != nullptr ? player : nullptr;
}

// Compares with the marker and not with null, because P_RaiseNextWeapon takes a null nextWeapon as
// a change to empty hands.
bool ChangePending(const FPlayer *player)
{
	return player->nextWeapon != NoWeaponChange;
}

EWeaponFireMode CurrentFireMode(const AWeapon *weapon)
{
	return weapon->bAltFire ? FIREMODE_Alternate : FIREMODE_Primary;
}

// Layer heights come from savegames too: the sums stay inside 32 bits.
fixed_t MovedHeight(fixed_t height, fixed_t by)
{
	return fixed_t(std::clamp<int64_t>(int64_t(height) + by, INT32_MIN, INT32_MAX));
}

// An attack animation of the body ends when the weapon is ready again.
void EndAttackAnimation(AActor *body)
{
	// Only a body still in its Missile or Melee run is sent back to its spawn state; one in some
	// other state is left there.
	const bool attacking = P_StateInRun(body->missilelabelstate, body->curstate) ||
	                       P_StateInRun(body->meleelabelstate, body->curstate);
	if (attacking && body->spawnlabelstate != nullptr)
		P_EnterState(body, body->spawnlabelstate);
}

void PlayReadySound(AActor *body, FPlayer *player, AWeapon *weapon)
{
	// The layer's state is set before its action runs, so this holds only in the first Ready
	// state. Later frames of a ready loop that call A_WeaponReady too stay silent.
	if (weapon->ReadySound == 0 || player->weaponLayers[PLAYERSPRITE_Weapon].state != weapon->FindState(NAME_Ready))
		return;
	// The flag is tested first, so other weapons take no draw from the stream. A draw of 127 plays
	// the sound and 128 does not.
	if ((weapon->WeaponFlags & AWeapon::READYSNDHALF) != 0 && WeaponReadySoundRandom.NextByte() >= HalfChanceDraw)
		return;
	S_PlayId(body, WeaponSoundChannel, weapon->ReadySound, 1.0f, ATTN_NORM);
}

void SetGunLight(AActor *actor, int32_t light)
{
	if (FPlayer *player = PlayerOf(actor))
		player->gunLight = light;
}
}  // namespace

void A_WeaponReady(AActor *actor)
{
	FPlayer *player = ArmedPlayerOf(actor);
	if (player == nullptr)
		return;
	EndAttackAnimation(actor);
	PlayReadySound(actor, player, player->activeWeapon);
	FPlayerSprite &layer = player->weaponLayers[PLAYERSPRITE_Weapon];
	// The state's own offsets were taken before this action ran, so these lines override them.
	layer.offsetY = WEAPONTOP;
	layer.offsetX = 0;
	// P_SetWeaponSprite clears this flag whenever it enters the weapon layer, so a ready state has
	// to call this action for P_TickWeaponLayers to read the fire buttons.
	player->stateFlags |= PLF_WEAPONREADY;
}

void A_Raise(AActor *actor)
{
	FPlayer *player = PlayerOf(actor);
	if (player == nullptr)
		return;
	// A change asked for during the raise turns the weapon round at once. Without an active weapon
	// the layer simply stays as it is.
	if (ChangePending(player))
	{
		if (player->activeWeapon != nullptr)
			P_SetWeaponSprite(player, PLAYERSPRITE_Weapon, player->activeWeapon->DeselectState());
		return;
	}
	FPlayerSprite &layer = player->weaponLayers[PLAYERSPRITE_Weapon];
	// A smaller offset is higher on screen. At 10 units below WEAPONTOP the first call leaves 4;
	// the second would overshoot by 2, so the height is set to WEAPONTOP exactly and the ready
	// state follows.
	layer.offsetY = MovedHeight(layer.offsetY, -WeaponRaiseSpeed);
	if (layer.offsetY > WEAPONTOP)
		return;
	layer.offsetY = WEAPONTOP;
	AWeapon *weapon = player->activeWeapon;
	P_SetWeaponSprite(player, PLAYERSPRITE_Weapon, weapon != nullptr ? weapon->ReadyState() : nullptr);
}

void A_Lower(AActor *actor)
{
	FPlayer *player = PlayerOf(actor);
	if (player == nullptr)
		return;
	FPlayerSprite &layer = player->weaponLayers[PLAYERSPRITE_Weapon];
	// A morphed player or one with instant switching skips the gradual descent and goes on to the
	// swap in this same call.
	if (player->morphTimeLeft != 0 || (player->stateFlags & PLF_INSTANTSWITCH) != 0)
		layer.offsetY = WEAPONBOTTOM;
	else
	{
		layer.offsetY = MovedHeight(layer.offsetY, WeaponRaiseSpeed);
		if (layer.offsetY < WEAPONBOTTOM)
			return;
	}
	// A dead player's weapon is held at the bottom and no other is raised.
	if (player->lifeState == PST_Dead)
	{
		layer.offsetY = WEAPONBOTTOM;
		return;
	}
	if (player->health > 0)
	{
		// The flash layer is cleared first so that the old weapon's flash does not show over the
		// next one.
		P_SetWeaponSprite(player, PLAYERSPRITE_Flash, nullptr);
		P_RaiseNextWeapon(player);
		return;
	}
	player->stateFlags &= ~PLF_WEAPONREADY;
	// Turning the layer off directly is noticed by EnterLayerChain, which tests for a null state
	// after each action.
	layer.state = nullptr;
}

void A_ReFire(AActor *actor)
{
	FPlayer *player = ArmedPlayerOf(actor);
	if (player == nullptr)
		return;
	AWeapon *weapon = player->activeWeapon;
	const uint8_t buttons = player->ticCmd.UserCmd.ButtonBits;
	const bool mayRefire = !ChangePending(player) && player->health != 0;
	// bAltFire still holds the mode of the last attack, so only the button of that same mode can
	// continue it.
	if ((buttons & BT_Attack) != 0 && !weapon->bAltFire && mayRefire)
	{
		// Counted before the attack starts, because StartAttack picks the refire state from a
		// nonzero count: the first repeat goes from 0 to 1.
		++player->refireCount;
		P_StartPrimaryFire(player);
		return;
	}
	if ((buttons & BT_AltAttack) != 0 && weapon->bAltFire && mayRefire)
	{
		++player->refireCount;
		P_StartAltFire(player);
		return;
	}
	player->refireCount = 0;
	// The answer is not needed. The call is made because running out of ammunition for the last
	// fire mode may start an automatic switch.
	WPN_HasAmmo(weapon, CurrentFireMode(weapon), true, false);
}

void A_CheckReload(AActor *actor)
{
	FPlayer *player = ArmedPlayerOf(actor);
	if (player == nullptr)
		return;
	WPN_HasAmmo(player->activeWeapon, CurrentFireMode(player->activeWeapon), true, false);
}

void A_GunFlash(AActor *actor)
{
	FPlayer *player = ArmedPlayerOf(actor);
	if (player == nullptr)
		return;
	P_EnterMeleeState(actor);
	AWeapon *weapon = player->activeWeapon;
	// An alternate attack without an AltFlash state borrows Flash. If that is missing too, the
	// null state turns the flash layer off.
	FActorState *flash = weapon->bAltFire ? weapon->FindState(NAME_AltFlash) : nullptr;
	if (flash == nullptr)
		flash = weapon->FindState(NAME_Flash);
	P_SetWeaponSprite(player, PLAYERSPRITE_Flash, flash);
}

void A_Light0(AActor *actor)
{
	SetGunLight(actor, 0);
}

void A_Light1(AActor *actor)
{
	SetGunLight(actor, 1);
}

void A_Light2(AActor *actor)
{
	SetGunLight(actor, 2);
}

void A_Light(AActor *actor)
{
	const int32_t index = DEF_GetActionParamIndex(1);
	// Without the parameter the light keeps its value, and the expression is evaluated only once a
	// player is known.
	if (index < 0 || PlayerOf(actor) == nullptr)
		return;
	const int32_t value = DEF_EvaluateExpressionInt(ActionCallWords.ActionArgumentWords[unsigned(index)], actor);
	// A value of 25 becomes 20 and one of -3 becomes 0.
	SetGunLight(actor, std::clamp(value, 0, MaxGunLight));
}

// The weapon sprite layers of a player: entering state chains, the per-tic
// countdown, raising, lowering and firing the weapon, the layers' savegame
// form, the bob the renderer adds, and the layers as the renderer reads them.
// The layer calls the rest of the engine already makes (P_SetWeaponSprite,
// P_TickWeaponLayers, P_RaiseNextWeapon, ...) are declared in p_player.h.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class AActor;
class FArchive;
struct FActorState;
struct FPlayer;
struct FPlayerSprite;

// How far the weapon layer's height moves per raise or lower call.
constexpr fixed_t WeaponRaiseSpeed = 6 * FRACUNIT;
// A chain of zero-tic layer states that loops back would run without end;
// after this many in one call the layer rests in its state for a tic.
constexpr int32_t MaxZeroTicLayerStates = 1000;
// Actions that enter layer states from within layer actions (a zero-tic
// Fire with a refire) recurse; past this depth the layer rests for a tic.
constexpr int32_t MaxNestedLayerEntries = 64;
// The most light an A_Light call gives the player's view.
constexpr int32_t MaxGunLight = 20;

// The same chain as P_SetWeaponSprite with each state's own duration and
// offsets, running no actions and ignoring sv_fastweapons.
void P_SetSpriteLayerState(FPlayer *player, int32_t layer, FActorState *state);
// Reads the fire buttons while the weapon is ready.
void P_CheckWeaponInput(FPlayer *player);
// Begin an attack of the active weapon: nothing without ammunition for it
// (which may start an automatic switch) or, for the alternate attack,
// without an AltFire state.
void P_StartPrimaryFire(FPlayer *player);
void P_StartAltFire(FPlayer *player);
// The body's Missile or Melee label state, when it has one.
void P_EnterMissileState(AActor *body);
void P_EnterMeleeState(AActor *body);

// One layer in a savegame: the state, then tics and offsets as 32-bit values.
void P_SerializeWeaponLayer(FArchive &arc, FPlayerSprite &layer);
// Whether a layer's tics read from a savegame can be counted: below -1 a
// layer would count down without ever reaching 0.
bool P_IsValidLayerTics(int32_t tics);

// Lets the next zero-tic layer loop of every class be reported again.
void P_ForgetLayerLoopReports();

// The bob gate the renderer smooths: one amount for every player, since
// only one view is drawn. Drawing state only, never archived.
struct FWeaponBobState
{
	fixed_t Smoothed = 0;
};
extern FWeaponBobState WeaponBob;

// The line specials that act on things by thing id: changing ids and
// specials, pushing, raising, removing, hurting, stopping, making monsters
// hate each other or walk to goals, cameras, player properties,
// conversations, puzzle items and messages. They run from lines, scripts and
// thing specials alike, so each works without a line, and tid 0 names the
// activator (most return 0 without one).
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "play/world/p_lnspec.h"

// The push limit of thrustthing without its no-limit argument (16.16).
constexpr fixed_t ThrustThingLimit = 30 * FRACUNIT;
// healthing's maximum for a maximum argument of 1: the "Max Soulsphere"
// value's default.
constexpr int32_t MaxSoulsphereHealth = 200;
// The damage of a force field and the speed it throws back with.
constexpr int32_t ForceFieldDamage = 16;
constexpr fixed_t ForceFieldThrust = 512000;
// The damage of damagething with amount 0 and of thing_destroy's extreme
// argument is that of P_InflictDamage's kill-all amount.

// The hate types of thing_hate.
enum EHateType : int32_t
{
	HATE_Normal = 0,      // only the hatee, sight checks kept
	HATE_Hunt = 1,
	HATE_HuntNoSight = 2,
	HATE_HuntPlayers = 3,
	HATE_HuntPlayersNoSight = 4,
	HATE_IgnorePlayers = 5,
	HATE_IgnorePlayersNoSight = 6,
};

// The properties of setplayerproperty; 13, 14 and others do nothing.
enum EPlayerProperty : int32_t
{
	PROP_Frozen = 0,
	PROP_NoTarget = 1,
	PROP_InstantWeaponSwitch = 2,
	PROP_Fly = 3,
	PROP_TotallyFrozen = 4,
	PROP_Invulnerability = 5,
	PROP_Strength = 6,
	PROP_Invisibility = 7,
	PROP_RadiationSuit = 8,
	PROP_AllMap = 9,
	PROP_Infrared = 10,
	PROP_WeaponLevel2 = 11,
	PROP_Flight = 12,
	PROP_Speed = 15,
};

QUORL_LINE_SPECIAL(LS_ThingRaise);             // 17
QUORL_LINE_SPECIAL(LS_ThingStop);              // 19
QUORL_LINE_SPECIAL(LS_ThrustThing);            // 72
QUORL_LINE_SPECIAL(LS_DamageThing);            // 73
QUORL_LINE_SPECIAL(LS_ThingSetSpecial);        // 127
QUORL_LINE_SPECIAL(LS_ThrustThingZ);           // 128
QUORL_LINE_SPECIAL(LS_ThingActivate);          // 130
QUORL_LINE_SPECIAL(LS_ThingDeactivate);        // 131
QUORL_LINE_SPECIAL(LS_ThingRemove);            // 132
QUORL_LINE_SPECIAL(LS_ThingDestroy);           // 133
QUORL_LINE_SPECIAL(LS_ThingChangeTid);         // 176
QUORL_LINE_SPECIAL(LS_ThingHate);              // 177
QUORL_LINE_SPECIAL(LS_ThingSetTranslation);    // 180
QUORL_LINE_SPECIAL(LS_ThingSetGoal);           // 229
QUORL_LINE_SPECIAL(LS_HealThing);              // 248
QUORL_LINE_SPECIAL(LS_NoiseAlert);             // 173
QUORL_LINE_SPECIAL(LS_ChangeCamera);           // 237
QUORL_LINE_SPECIAL(LS_StartConversation);      // 18
QUORL_LINE_SPECIAL(LS_UsePuzzleItem);          // 129
QUORL_LINE_SPECIAL(LS_CommunicatorMessage);    // 174
QUORL_LINE_SPECIAL(LS_ForceField);             // 33
QUORL_LINE_SPECIAL(LS_SetPlayerProperty);      // 191

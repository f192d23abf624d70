// The thing specials. Each walk takes the list of things of its tid before
// it acts: removing a monster removes the items it carries (which may carry
// the tid too) and changing a tid to itself links the thing back into the
// chain being walked, so a live walk could skip things or never end. A
// thing destroyed meanwhile is passed over.
#include "play/world/p_thingspecials.h"

#include <algorithm>
#include <vector>

#include "actordefs/defaults.h"
#include "core/dobject.h"
#include "core/m_misc.h"
#include "core/m_print.h"
#include "core/objectclass.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "games/vendil/p_conversation.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/a_powerupkinds.h"
#include "objects/inventory/a_powerupmovement.h"
#include "objects/inventory/a_powerupvisibility.h"
#include "play/actors/actor.h"
#include "play/actors/p_actortic.h"
#include "play/actors/p_enemy.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/world/p_sectordamage.h"
#include "render/r_main.h"
#include "render/r_translate.h"
#include "render/r_tables.h"
#include "sound/s_sound.h"

namespace
{
constexpr int SoundChannelVoice = 2;
constexpr int SoundChannelRaise = 4;
constexpr int32_t ChatPrintLevel = 3;

// Tells whether Destroy has been called on a thing. Lists taken by ThingsOf hold plain pointers,
// so this flag is read from things that may have been destroyed since the list was made.
bool IsGone(const AActor *actor)
{
	return (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

bool Has1(const AActor *actor, uint32_t flag)
{
	return (actor->flagword1 & flag) != 0;
}

// The things of a nonzero tid in chain order.
std::vector<AActor *> ThingsOf(int32_t tid)
{
	std::vector<AActor *> found;
	// The mask picks the chain, so NumTIDChains has to be a power of two. Things with different
	// tids can share a chain, which is why each TID is still compared.
	for (AActor *actor = AActor::TIDHash[tid & (AActor::NumTIDChains - 1)]; actor != nullptr; actor = actor->tidnext)
	{
		if (actor->TID == tid)
			found.push_back(actor);
	}
	return found;
}

AActor *FirstOf(int32_t tid)
{
	// Things without a tid carry 0, so 0 is no id to search for; callers get null and decide
	// themselves what that means.
	if (tid == 0)
		return nullptr;
	for (AActor *actor = AActor::TIDHash[tid & (AActor::NumTIDChains - 1)]; actor != nullptr; actor = actor->tidnext)
	{
		if (actor->TID == tid)
			return actor;
	}
	return nullptr;
}

// Runs act on each thing of the tid still in the game; how many it ran on.
template <typename FAct>
int32_t ForEachOf(int32_t tid, FAct act)
{
	int32_t count = 0;
	for (AActor *actor : ThingsOf(tid))
	{
		// Tested just before each call, not while the list is made, because act on an earlier
		// thing may have destroyed this one. Such a thing is not counted either.
		if (IsGone(actor))
			continue;
		act(actor);
		++count;
	}
	return count;
}

// The class's default actor, or null when it has none of an actor's size.
const AActor *ClassDefaults(const FObjectClass *type)
{
	// The size test keeps the cast below from reading past the end of a smaller class's default
	// block.
	if (type == nullptr || type->Defaults == nullptr || type->Size < sizeof(AActor))
		return nullptr;
	return reinterpret_cast<const AActor *>(type->Defaults);
}

// True just for the thing its player record names as its body now. A thing can hold a playerrecord
// and fail this, so a set pointer alone is not enough to treat it as the live player.
bool IsOwnBody(const AActor *actor)
{
	return actor->playerrecord != nullptr && actor->playerrecord->body == actor;
}

// A class of another game, looked for without making its name.
const FObjectClass *NamedClass(const char *name)
{
	return FObjectClass::FindClassNamed(name);
}

bool DerivesFrom(AActor *actor, const FObjectClass *ancestor)
{
	return ancestor != nullptr && actor->FetchClass()->IsDescendantOf(ancestor);
}

// Brings a 64-bit sum back to 32 bits by stopping at the ends of the range instead of wrapping, so
// a huge push or heal keeps its sign.
int32_t Saturate(int64_t value)
{
	return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Brings a corpse back to life in place. The result is 0 only when the restored body does not fit
// where it lies; a thing that is no corpse at rest, or has no Raise state or class defaults, is
// left alone and still gives 1.
DEFAULTS_ACCESS int32_t RaiseThing(AActor *thing)
{
	FActorState *raise = thing->FindState(NAME_Raise);
	// A statetics of -1 marks a state that never runs out, so a corpse still playing its death
	// frames is not raised.
	if (!Has1(thing, AActor::MF_CORPSE) || thing->statetics != -1 || raise == nullptr)
		return 1;
	const AActor *defaults = ClassDefaults(thing->FetchClass());
	if (defaults == nullptr)
		return 1;
	// The position test must see the thing solid and at its full living size, so these fields are
	// changed first and the old values kept to put back if there is no room.
	const uint32_t flags1 = thing->flagword1;
	const fixed_t radius = thing->radius, height = thing->height;
	thing->flagword1 |= AActor::MF_SOLID;
	thing->MomX = thing->MomY = 0;
	thing->radius = defaults->radius;
	thing->height = defaults->height;
	if (!P_TestThingPosition(thing, thing->X, thing->Y))
	{
		thing->flagword1 = flags1;
		thing->radius = radius;
		thing->height = height;
		return 0;
	}
	S_PlayNamed(thing, SoundChannelRaise, "vile/raise", 1.0f, ATTN_NORM);
	// When the state is not entered, the flags, health and monster total below stay untouched.
	if (!P_EnterState(thing, raise))
		return 1;
	thing->flagword1 = defaults->flagword1;
	thing->flagword2 = defaults->flagword2;
	thing->flagword3 = defaults->flagword3;
	thing->flagword4 = defaults->flagword4;
	thing->health = defaults->health;
	thing->target = thing->previoustarget = nullptr;
	// The raised monster can be killed once more, so the level total grows by one under the same
	// hostile-monster condition that RemoveCounted uses to lower it.
	if ((defaults->flagword1 & AActor::MF_COUNTKILL) != 0 && (defaults->flagword1 & AActor::MF_FRIENDLY) == 0)
		++LevelState.TotalMonsters;
	return 1;
}

void StopThing(AActor *thing)
{
	thing->MomX = thing->MomY = thing->MomZ = 0;
	// The view bob speed is kept in the player record apart from the body's momentum, so it has to
	// be cleared as well.
	if (IsOwnBody(thing))
		thing->playerrecord->bobVelX = thing->playerrecord->bobVelY = 0;
}

// Limits one momentum axis, not the combined speed: a sum of 35 * FRACUNIT becomes 30 * FRACUNIT,
// and -35 becomes -30. With noLimit only the 32-bit range holds it.
fixed_t ClampThrust(int64_t momentum, bool noLimit)
{
	if (noLimit)
		return Saturate(momentum);
	return fixed_t(std::clamp<int64_t>(momentum, -ThrustThingLimit, ThrustThingLimit));
}

void ThrustThing(AActor *thing, int32_t fine, int32_t force, bool noLimit)
{
	// The cosine is the sine a quarter turn further on, so the table has to run a quarter past the
	// full circle. Both are widened to 64 bits so that the product with force cannot overflow
	// before it is clamped.
	const int64_t cosine = FineSineTable[fine + FineAngles / 4], sine = FineSineTable[fine];
	thing->MomX = ClampThrust(int64_t(thing->MomX) + int64_t(force) * cosine, noLimit);
	thing->MomY = ClampThrust(int64_t(thing->MomY) + int64_t(force) * sine, noLimit);
}

// The level totals lose what a removed thing counted for.
void RemoveCounted(AActor *thing)
{
	// A monster already dead stays in the total, since it was there to be killed; only a living
	// hostile one is taken off. The counting has to come before Destroy, while the fields still
	// describe the thing.
	if (Has1(thing, AActor::MF_COUNTKILL) && !Has1(thing, AActor::MF_FRIENDLY) && thing->health >= 1)
		--LevelState.TotalMonsters;
	if (Has1(thing, AActor::MF_COUNTITEM))
		--LevelState.TotalItems;
	thing->Destroy();
}

void ChangeTid(AActor *thing, int32_t tid)
{
	// The chain is chosen from TID, so the thing leaves its chain while the old number stands and
	// joins another only after the new one is written.
	thing->UnlinkFromTIDHash();
	thing->TID = int16_t(tid);
	thing->LinkToTIDHash();
}

// Picks the translation for a value: -1 copies the activator's, 1 to 65534 name a level-scripted
// table counted from 0 in the low half (value 5 gives index 4), and the rest, including -1 without
// an activator, go back to the class default.
DEFAULTS_ACCESS uint32_t TranslationFor(AActor *thing, AActor *activator, int32_t value)
{
	if (value == -1 && activator != nullptr)
		return activator->translation;
	if (value >= 1 && value <= 65534)
		return (uint32_t(TRANSLATION_LevelScripted) << 16) | uint32_t(value - 1);
	const AActor *defaults = ClassDefaults(thing->FetchClass());
	return defaults != nullptr ? defaults->translation : thing->translation;
}

// A thing can be chosen as a hatee only while it can be shot, is alive and is not dormant. Haters
// are tested less strictly, so a dormant one can be given a target for later.
bool IsHateable(const AActor *thing)
{
	return (thing->flagword1 & AActor::MF_SHOOTABLE) != 0 && thing->health > 0 &&
	       (thing->flagword2 & AActor::MF2_DORMANT) == 0;
}

void SetFlag(uint32_t &word, uint32_t flag, bool on)
{
	word = on ? word | flag : word & ~flag;
}

// The hater's flags for the hate type.
void TakeHateSettings(AActor *hater, int32_t hateeTid, int32_t type)
{
	if (type != HATE_Normal)
	{
		// The hated tid is remembered besides any single target, and the last-look record is
		// cleared so that nothing found under the former tid lingers.
		hater->TIDtoHate = int16_t(hateeTid);
		hater->lastlookat.Player = 0;
		hater->lastlookat.Actor = nullptr;
		if (hateeTid != 0)
		{
			// Targets that do not carry the hated tid are dropped at once; one that already
			// carries it is kept.
			if (hater->target != nullptr && hater->target->TID != hateeTid)
				hater->target = nullptr;
			if (hater->previoustarget != nullptr && hater->previoustarget->TID != hateeTid)
				hater->previoustarget = nullptr;
		}
	}
	const bool noSight = type == HATE_HuntNoSight || type == HATE_HuntPlayersNoSight ||
	                     type == HATE_IgnorePlayersNoSight;
	// SetFlag clears as well as sets, so a later call with another type undoes the flags of an
	// earlier one. HATE_Normal clears all three.
	SetFlag(hater->flagword3, AActor::MF3_NOSIGHTCHECK, type != HATE_Normal && noSight);
	SetFlag(hater->flagword3, AActor::MF3_HUNTPLAYERS, type == HATE_HuntPlayers || type == HATE_HuntPlayersNoSight);
	SetFlag(hater->flagword4, AActor::MF4_NOHATEPLAYERS,
	        type == HATE_IgnorePlayers || type == HATE_IgnorePlayersNoSight);
}

void TakeHatee(AActor *hater, AActor *hatee, FActorState *see)
{
	if (hater->target != nullptr)
		hater->previoustarget = hater->target;
	hater->target = hatee;
	// A dormant or dead hater gets the new target but is not put into its See state, which would
	// set it moving.
	if ((hater->flagword2 & AActor::MF2_DORMANT) == 0 && hater->health > 0)
		P_EnterState(hater, see);
}

// The player watches the camera (a revert argument makes the view return to
// the body when the camera goes), or, without one, the fallback again.
void ViewThrough(FPlayer &player, AActor *camera, AActor *fallback, bool revert)
{
	AActor *view = camera != nullptr ? camera : fallback;
	if (player.viewTarget != view)
	{
		player.viewTarget = view;
		if (view != nullptr)
			R_RemovePastViewer(view);
	}
	// Going back to the fallback view ends the return-to-body request. A camera without revert
	// leaves the flag as it was.
	if (camera == nullptr)
		player.stateFlags &= ~uint32_t(PLF_VIEWTOBODY);
	else if (revert)
		player.stateFlags |= PLF_VIEWTOBODY;
}

int PlayerNumberOf(const FPlayer *record)
{
	// Matches by address, so only a record that lives in G_Players gets a number.
	for (int number = 0; number < MAXPLAYERS; ++number)
	{
		if (&G_Players[number] == record)
			return number;
	}
	return -1;
}

DEFAULTS_ACCESS int64_t DefaultHealthOf(AActor *thing)
{
	const AActor *defaults = ClassDefaults(thing->FetchClass());
	// Without class defaults the largest int stands in, so the minimum taken in LS_DamageThing
	// puts no class limit on the healing.
	return defaults != nullptr ? defaults->health : INT32_MAX;
}

// Indexed directly by property numbers 0 to 4, so the order has to follow PROP_Frozen to
// PROP_TotallyFrozen in EPlayerProperty.
constexpr uint32_t PropertyFlags[] = {PLF_FROZEN, PLF_NOTARGET, PLF_INSTANTSWITCH, PLF_FLYCHEAT, PLF_LOCKED};

// The power-up class of a property, or null for those that are none.
const FObjectClass *PowerupOfProperty(int32_t property)
{
	switch (property)
	{
	case PROP_Invulnerability: return &APowerInvulnerable::StaticClass;
	case PROP_Strength: return &APowerStrength::StaticClass;
	case PROP_Invisibility: return &APowerInvisibility::StaticClass;
	case PROP_RadiationSuit: return &APowerIronFeet::StaticClass;
	case PROP_Infrared: return &APowerLightAmp::StaticClass;
	case PROP_WeaponLevel2: return &APowerWeaponLevel2::StaticClass;
	case PROP_Flight: return &APowerFlight::StaticClass;
	case PROP_Speed: return &APowerSpeed::StaticClass;
	default: return nullptr;
	}
}

void SetPlayerFlag(FPlayer &player, int32_t property, bool set)
{
	SetFlag(player.stateFlags, PropertyFlags[property], set);
	// Flying needs the body's own movement flags too; a player without a body just gets the player
	// flag.
	if (property != PROP_Fly || player.body == nullptr)
		return;
	SetFlag(player.body->flagword1, AActor::MF_NOGRAVITY, set);
	SetFlag(player.body->flagword2, AActor::MF2_FLIGHTMODE, set);
}

void SetPlayerPowerup(FPlayer &player, const FObjectClass *type, bool set)
{
	if (player.body == nullptr)
		return;
	if (set)
	{
		P_GiveNewItem(player.body, type);
		return;
	}
	if (AInventory *item = player.body->FindInventory(type))
		item->Destroy();
}

// Accepts 0 to 12 and 15. ApplyPlayerProperty relies on this check: other numbers would reach
// PowerupOfProperty and come back as a null class.
bool IsKnownProperty(int32_t property)
{
	return (property >= PROP_Frozen && property <= PROP_Flight) || property == PROP_Speed;
}

void ApplyPlayerProperty(int player, int32_t property, bool set)
{
	if (property >= PROP_Frozen && property <= PROP_TotallyFrozen)
	{
		SetPlayerFlag(G_Players[player], property, set);
		return;
	}
	if (property == PROP_AllMap)
	{
		// The revealed map is a flag of the level and not of a player, so it changes only when the
		// player concerned is the one at this console.
		if (player == Game.ConsolePlayerNumber)
			SetFlag(LevelState.Flags2, LEVEL2_MapRevealed, set);
		return;
	}
	SetPlayerPowerup(G_Players[player], PowerupOfProperty(property), set);
}
}  // namespace

// With a tid the result is 1 if RaiseThing gave 1 for at least one thing, and 0 if all were
// blocked or none carries the tid.
int32_t LS_ThingRaise(FLine *, AActor *activator, bool, int32_t tid, int32_t, int32_t, int32_t, int32_t)
{
	if (tid == 0)
		return activator != nullptr ? RaiseThing(activator) : 0;
	int32_t raised = 0;
	ForEachOf(tid, [&](AActor *thing) { raised |= RaiseThing(thing) != 0 ? 1 : 0; });
	return raised;
}

int32_t LS_ThingStop(FLine *, AActor *activator, bool, int32_t tid, int32_t, int32_t, int32_t, int32_t)
{
	if (tid != 0)
		return ForEachOf(tid, StopThing) > 0 ? 1 : 0;
	if (activator == nullptr)
		return 0;
	StopThing(activator);
	return 1;
}

int32_t LS_ThrustThing(FLine *, AActor *activator, bool, int32_t angle, int32_t force, int32_t noLimit,
                       int32_t tid, int32_t)
{
	// Turns a byte angle, 256 to the circle, into a fine-table index of 32 steps each: 64, a
	// quarter turn, becomes 2048. The mask makes larger and negative angles wrap.
	const int32_t fine = (angle & 0xFF) << 5;
	auto thrust = [&](AActor *thing) { ThrustThing(thing, fine, force, noLimit != 0); };
	if (tid != 0)
	{
		ForEachOf(tid, thrust);
		return 1;
	}
	if (activator == nullptr)
		return 0;
	thrust(activator);
	return 1;
}

int32_t LS_DamageThing(FLine *, AActor *activator, bool, int32_t amount, int32_t code, int32_t, int32_t, int32_t)
{
	if (activator == nullptr)
		return 0;
	if (amount < 0)
	{
		// Widened before the sign is changed, because the lowest 32-bit amount has no positive
		// counterpart. The player's body goes through P_AddHealth, while other things stop at
		// their class health: 50 healed by 20 with a default of 60 gives 60.
		const int64_t heal = -int64_t(amount);
		if (IsOwnBody(activator))
		{
			P_AddHealth(activator, Saturate(heal));
			return 1;
		}
		activator->health = Saturate(std::min<int64_t>(int64_t(activator->health) + heal, DefaultHealthOf(activator)));
		return 1;
	}
	P_InflictDamage(activator, nullptr, nullptr, amount != 0 ? amount : KillAllDamageAmount, P_DamageTypeOfCode(code),
	                0);
	return 1;
}

int32_t LS_ThingSetSpecial(FLine *, AActor *activator, bool, int32_t tid, int32_t special, int32_t arg1,
                           int32_t arg2, int32_t arg3)
{
	auto set = [&](AActor *thing) {
		// Only the low byte of the number is kept, and only the first three arguments are
		// replaced.
		thing->Special = uint8_t(special & 0xFF);
		thing->args[0] = arg1;
		thing->args[1] = arg2;
		thing->args[2] = arg3;
	};
	if (tid != 0)
		ForEachOf(tid, set);
	else if (activator != nullptr)
		set(activator);
	return 1;
}

int32_t LS_ThrustThingZ(FLine *, AActor *activator, bool, int32_t tid, int32_t force, int32_t down, int32_t add,
                        int32_t)
{
	// The force counts in quarter units per tic: 4 << 14 is 65536, which is 1.0 in 16.16. Without
	// add the speed replaces the thing's MomZ, so it also cancels a fall.
	int64_t speed = int64_t(force) << 14;
	if (down != 0)
		speed = -speed;
	auto thrust = [&](AActor *thing) {
		thing->MomZ = Saturate(add != 0 ? int64_t(thing->MomZ) + speed : speed);
	};
	if (tid != 0)
	{
		ForEachOf(tid, thrust);
		return 1;
	}
	if (activator == nullptr)
		return 0;
	thrust(activator);
	return 1;
}

int32_t LS_ThingActivate(FLine *, AActor *activator, bool, int32_t tid, int32_t, int32_t, int32_t, int32_t)
{
	if (tid != 0)
		return ForEachOf(tid, [&](AActor *thing) { thing->Activate(activator); }) > 0 ? 1 : 0;
	if (activator == nullptr)
		return 0;
	// With tid 0 the activator is both the thing switched and the one named as the cause.
	activator->Activate(activator);
	return 1;
}

int32_t LS_ThingDeactivate(FLine *, AActor *activator, bool, int32_t tid, int32_t, int32_t, int32_t, int32_t)
{
	if (tid != 0)
		return ForEachOf(tid, [&](AActor *thing) { thing->Deactivate(activator); }) > 0 ? 1 : 0;
	if (activator == nullptr)
		return 0;
	activator->Deactivate(activator);
	return 1;
}

int32_t LS_ThingRemove(FLine *, AActor *activator, bool, int32_t tid, int32_t, int32_t, int32_t, int32_t)
{
	auto remove = [](AActor *thing) {
		// A player's current body is passed over, as the player record still points to it.
		if (!IsOwnBody(thing))
			RemoveCounted(thing);
	};
	// ForEachOf leaves out destroyed things by itself, but the activator needs its own test, or
	// the level totals could be lowered twice for one thing.
	if (tid != 0)
		ForEachOf(tid, remove);
	else if (activator != nullptr && !IsGone(activator))
		remove(activator);
	return 1;
}

int32_t LS_ThingDestroy(FLine *, AActor *activator, bool, int32_t tid, int32_t extreme, int32_t, int32_t, int32_t)
{
	if (tid == 0)
	{
		P_KillAllMonsters();
		return 1;
	}
	ForEachOf(tid, [&](AActor *thing) {
		// Without extreme the damage equals the health left, such as 60 for a thing with 60, and
		// the activator is passed along as the source.
		if (Has1(thing, AActor::MF_SHOOTABLE))
			P_InflictDamage(thing, nullptr, activator, extreme != 0 ? KillAllDamageAmount : thing->health, NAME_None,
			                0);
	});
	return 1;
}

int32_t LS_ThingChangeTid(FLine *, AActor *activator, bool, int32_t oldTid, int32_t newTid, int32_t, int32_t,
                          int32_t)
{
	if (oldTid != 0)
		ForEachOf(oldTid, [&](AActor *thing) { ChangeTid(thing, newTid); });
	else if (activator != nullptr && !IsGone(activator))
		ChangeTid(activator, newTid);
	return 1;
}

// Sets haters on hatees in three steps: collect the hatees, collect the haters, then give each
// hater its settings and perhaps a target. Hater tid 0 means the activator, which may not be a
// player; hatee tid 0 makes the activator the hatee.
int32_t LS_ThingHate(FLine *, AActor *activator, bool, int32_t haterTid, int32_t hateeTid, int32_t type, int32_t,
                     int32_t)
{
	std::vector<AActor *> hatees;
	if (hateeTid != 0)
	{
		for (AActor *thing : ThingsOf(hateeTid))
		{
			if (IsHateable(thing))
				hatees.push_back(thing);
		}
	}
	std::vector<AActor *> haters;
	if (haterTid != 0)
	{
		for (AActor *thing : ThingsOf(haterTid))
		{
			if (Has1(thing, AActor::MF_SHOOTABLE) && thing->health > 0)
				haters.push_back(thing);
		}
	}
	else
	{
		if (activator == nullptr)
			return 1;
		if (activator->playerrecord != nullptr)
			return 0;
		haters.push_back(activator);
	}
	// A tid that matches no hateable thing still changes the haters' settings, but no target is
	// handed out. This also keeps the modulo below from dividing by zero.
	const bool noHatee = hateeTid != 0 && hatees.empty();
	size_t previous = 0;  // the hatee taken last, in the order of hatees
	for (AActor *hater : haters)
	{
		FActorState *see = hater->FindState(NAME_See);
		// Tested again for each hater, since putting an earlier one into its See state may run
		// actions that destroy others.
		if (IsGone(hater) || see == nullptr)
			continue;
		TakeHateSettings(hater, hateeTid, type);
		if (noHatee)
			continue;
		AActor *hatee = nullptr;
		if (hateeTid == 0)
			hatee = activator != hater ? activator : nullptr;
		else if (type == HATE_Normal)
			hatee = hatees[0] != hater ? hatees[0] : nullptr;
		else
		{
			// Deals the hatees out in turn so that a group spreads over them. With three hatees
			// the haters get index 1, then 2, then 0. A hater skips itself and destroyed things,
			// and the last step comes back to the previous hatee, so a single one can serve all.
			for (size_t step = 1; step <= hatees.size(); ++step)
			{
				const size_t index = (previous + step) % hatees.size();
				if (hatees[index] != hater && !IsGone(hatees[index]))
				{
					hatee = hatees[index];
					previous = index;
					break;
				}
			}
		}
		if (hatee == nullptr || IsGone(hatee))
			continue;
		// For the other types a target is forced only on a hater that has a goal and is not
		// already after it; the rest keep just the settings made above.
		if (type != HATE_Normal && (hater->patrolgoal == nullptr || hater->patrolgoal == hater->target))
			continue;
		TakeHatee(hater, hatee, see);
	}
	return 1;
}

int32_t LS_ThingSetTranslation(FLine *, AActor *activator, bool, int32_t tid, int32_t value, int32_t, int32_t,
                               int32_t)
{
	if (tid != 0)
		return ForEachOf(tid, [&](AActor *thing) { thing->translation = TranslationFor(thing, activator, value); }) > 0
		           ? 1
		           : 0;
	if (activator == nullptr)
		return 0;
	activator->translation = TranslationFor(activator, activator, value);
	return 1;
}

int32_t LS_ThingSetGoal(FLine *, AActor *, bool, int32_t tid, int32_t goalTid, int32_t delay, int32_t dontChase,
                        int32_t)
{
	if (tid == 0)
		return 0;
	AActor *goal = nullptr;
	// Only a thing derived from PatrolPoint can be a goal. Goal tid 0, or no such thing, leaves
	// goal null, which takes away the goal the monsters had.
	if (const FObjectClass *patrolPoint = NamedClass("PatrolPoint"); patrolPoint != nullptr && goalTid != 0)
	{
		for (AActor *thing : ThingsOf(goalTid))
		{
			if (DerivesFrom(thing, patrolPoint))
			{
				goal = thing;
				break;
			}
		}
	}
	return ForEachOf(tid, [&](AActor *thing) {
		if (!Has1(thing, AActor::MF_SHOOTABLE))
			return;
		SetFlag(thing->flagword5, AActor::MF5_CHASEGOAL, dontChase != 0);
		thing->patrolgoal = goal;
		// The delay is given in seconds and stored in tics, so 3 becomes 3 * TICRATE. A monster
		// that already has a target is not held back.
		if (thing->target == nullptr)
			thing->reactiontime = Saturate(int64_t(delay) * TICRATE);
	}) > 0 ? 1 : 0;
}

int32_t LS_HealThing(FLine *, AActor *activator, bool, int32_t amount, int32_t maximum, int32_t, int32_t, int32_t)
{
	if (activator == nullptr)
		return 0;
	if (maximum == 0 || !IsOwnBody(activator))
	{
		P_AddHealth(activator, amount);
		return 1;
	}
	// A maximum of 1 stands for the soulsphere limit and larger ones are taken as they are: health
	// 180 with amount 50 and maximum 1 ends at 200. Health already at or over the limit is not
	// lowered.
	const int32_t most = maximum == 1 ? MaxSoulsphereHealth : maximum;
	if (activator->health >= most)
		return 1;
	activator->health = Saturate(std::min<int64_t>(int64_t(activator->health) + amount, most));
	// The player record holds its own copy of the health, which has to stay equal to the body's.
	activator->playerrecord->health = activator->health;
	return 1;
}

int32_t LS_NoiseAlert(FLine *, AActor *activator, bool, int32_t targetTid, int32_t emitterTid, int32_t, int32_t,
                      int32_t)
{
	AActor *target = targetTid != 0 ? FirstOf(targetTid) : activator;
	// Equal tids reuse the target found above, so both 0 means the activator twice. Target tid 5
	// with emitter tid 0 makes the activator the source of the sound.
	AActor *emitter = emitterTid == targetTid ? target : emitterTid != 0 ? FirstOf(emitterTid) : activator;
	// Without a thing for the monsters to hear of there is no alert.
	if (target != nullptr && emitter != nullptr)
		P_AlertMonstersBySound(target, emitter, false);
	return 1;
}

int32_t LS_ChangeCamera(FLine *, AActor *activator, bool, int32_t tid, int32_t who, int32_t revert, int32_t,
                        int32_t)
{
	// Tid 0 or an unmatched tid gives null, which sends the viewers back to their own bodies.
	// Everyone in the game is switched when who is nonzero, and also when the activator is not a
	// player.
	AActor *camera = FirstOf(tid);
	if (activator != nullptr && activator->playerrecord != nullptr && who == 0)
	{
		ViewThrough(*activator->playerrecord, camera, activator, revert != 0);
		return 1;
	}
	for (int number = 0; number < MAXPLAYERS; ++number)
	{
		if (!G_PlayerInGame[number])
			continue;
		ViewThrough(G_Players[number], camera, G_Players[number].body, revert != 0);
	}
	return 1;
}

int32_t LS_StartConversation(FLine *, AActor *activator, bool, int32_t tid, int32_t faceTalker, int32_t, int32_t,
                             int32_t)
{
	AActor *talker = FirstOf(tid);
	// The talker must be alive, out of combat and have a dialogue, and the other side must be a
	// living player's current body; otherwise nothing is started.
	if (talker == nullptr || talker->health <= 0 || (talker->flagword4 & AActor::MF4_INCOMBAT) != 0 ||
	    talker->dialoguenode == nullptr)
		return 0;
	if (activator == nullptr || !IsOwnBody(activator) || activator->health <= 0)
		return 0;
	P_EnterConversationState(talker, CONVERSATION_Greetings);
	P_OpenDialogue(talker, activator, faceTalker != 0, true);
	return 1;
}

int32_t LS_UsePuzzleItem(FLine *, AActor *activator, bool, int32_t number, int32_t, int32_t, int32_t, int32_t)
{
	if (activator == nullptr)
		return 0;
	for (AInventory *item = activator->invchain; item != nullptr; item = item->invchain)
	{
		if (!item->FetchClass()->IsDescendantOf(&APuzzleItem::StaticClass) ||
		    static_cast<APuzzleItem *>(item)->PuzzleItemNumber != number)
			continue;
		if (activator->UseInventory(item))
			return 1;
		// Only the first item with the number is tried. If it is refused, or none is carried, the
		// failure sound plays and the result is 0.
		break;
	}
	S_PlayNamed(activator, SoundChannelVoice, "*puzzfail", 1.0f, ATTN_NORM);
	return 0;
}

int32_t LS_CommunicatorMessage(FLine *, AActor *activator, bool backSide, int32_t voice, int32_t frontOnly,
                               int32_t kind, int32_t keepLog, int32_t)
{
	if ((frontOnly != 0 && backSide) || activator == nullptr || activator->playerrecord == nullptr)
		return 0;
	const FObjectClass *communicator = NamedClass("Communicator");
	if (communicator == nullptr || activator->FindInventory(communicator) == nullptr)
		return 0;
	char sound[32];
	// Voice 12 gives "svox/voc12". The longest int makes 19 characters, which fits the buffer.
	snprintf(sound, sizeof(sound), "svox/voc%d", voice);
	if (keepLog == 0)
		activator->playerrecord->SetLogNumber(voice);
	// The log entry above belongs to the player wherever he plays, while sound and text are only
	// for the console that is looking through him.
	if (!P_IsPlayerViewActor(activator, Game.ConsolePlayerNumber))
		return 1;
	// Stops a message still playing on the voice channel, so that two do not overlap.
	S_HaltOriginSound(nullptr, SoundChannelVoice);
	S_LocalSound(SoundChannelVoice, sound, 1.0f, ATTN_NORM);
	if (kind == 0)
		C_PrintAtLevel(ChatPrintLevel, "Incoming Message\n");
	else if (kind == 1)
		C_PrintAtLevel(ChatPrintLevel, "Incoming Message from ZudazIvud\n");
	return 1;
}

int32_t LS_ForceField(FLine *, AActor *activator, bool, int32_t, int32_t, int32_t, int32_t, int32_t)
{
	if (activator == nullptr)
		return 1;
	P_InflictDamage(activator, nullptr, nullptr, ForceFieldDamage, NAME_None, 0);
	// Throws the activator against the way he faces, not away from the line, since a script may
	// call this without one.
	P_ThrustActor(activator, activator->Angle + ANGLE_180, ForceFieldThrust);
	return 1;
}

int32_t LS_SetPlayerProperty(FLine *, AActor *activator, bool, int32_t who, int32_t set, int32_t property, int32_t,
                             int32_t)
{
	if (who == 0 && (activator == nullptr || activator->playerrecord == nullptr))
		return 0;
	if (!IsKnownProperty(property))
		return 0;
	if (who == 0)
	{
		// One player is changed by number and not by record, because ApplyPlayerProperty has to
		// compare it with the console player.
		const int player = PlayerNumberOf(activator->playerrecord);
		if (player < 0)
			return 0;
		ApplyPlayerProperty(player, property, set != 0);
		return 1;
	}
	for (int player = 0; player < MAXPLAYERS; ++player)
	{
		if (G_PlayerInGame[player])
			ApplyPlayerProperty(player, property, set != 0);
	}
	return 1;
}

// What the actor class itself does in its virtual operations. Native classes
// override them; the generic code only ever calls through the table.
#include "play/actors/actor.h"

#include <cstdlib>

#include "actordefs/classmeta.h"
#include "actordefs/d_dehacked.h"
#include "actordefs/defaults.h"
#include "actordefs/d_expressions.h"
#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/d_net.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_sight.h"

namespace
{
FRandomStream SpawnMapThingRandom("SpawnMapThing");
FRandomStream ReflectRandom("Reflect");
FRandomStream MissileDamageRandom("MissileDamage");

// Angles span a full turn in 32 bits, so 0x20000000, one eighth of 2^32, is 45 degrees.
constexpr angle_t Angle45 = 0x20000000;
// One whole degree as an angle, and the offset that turns a draw of 0..15
// into -8..+7 degrees.
constexpr angle_t AngleDegree = 11930464;
constexpr angle_t ReflectSpreadOffset = 95443712;
// A shield reflects missiles that arrive within this many 256ths of a turn
// of where it faces (about 63 degrees).
constexpr int64_t ShieldReflectLimit = 45;

bool IsMonster(const AActor *actor)
{
	return (actor->flagword3 & AActor::MF3_ISMONSTER) != 0;
}

bool IsDormant(const AActor *actor)
{
	return (actor->flagword2 & AActor::MF2_DORMANT) != 0;
}

bool IsPendingDestroy(const AActor *actor)
{
	return (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

// Activation and deactivation only touch monsters that live or stand frozen.
bool CanBeActivated(const AActor *actor)
{
	return IsMonster(actor) && (actor->health > 0 || (actor->flagword1 & AActor::MF_ICECORPSE) != 0);
}

// Classes of later games' natives are looked for by name, never created: a
// game without them has no actor of them.
bool IsOfClassNamed(AActor *actor, const char *name)
{
	const FNameRef typeName(name, ENameLookup::NoCreate);
	if (typeName == NAME_None)
		return false;
	const FObjectClass *type = FObjectClass::FindClassByName(typeName);
	return type != nullptr && actor->FetchClass()->IsDescendantOf(type);
}

// The flag is read from the class's default actor, because a parent class has no living actor to
// ask. A null type answers false, which is what ends the climb in SpeciesClass at the top of the
// class tree.
DEFAULTS_ACCESS bool IsMonsterClass(const FObjectClass *type)
{
	if (type == nullptr || type->Defaults == nullptr || type->ActorInfo == nullptr)
		return false;
	return (reinterpret_cast<const AActor *>(type->Defaults)->flagword3 & AActor::MF3_ISMONSTER) != 0;
}
}  // namespace

// The flag has to be cleared first, since AActor::Deactivate returns at once for an actor that is
// already dormant and would then never set statetics to -1. An actor that CanBeActivated turns
// down only loses the flag here.
void AActor::BeginPlay()
{
	if (!IsDormant(this))
		return;
	flagword2 &= ~MF2_DORMANT;
	Deactivate(nullptr);
}

void AActor::PostMapSpawn()
{
	// Starts the first state at a random point so that equal actors do not animate in step: with
	// 10 tics a draw of 23 gives 23 % 10 + 1 = 4. The result is at least 1, and counts of 0 or -1
	// are left as they are.
	if (statetics > 0 && (flagword4 & MF4_SYNCHRONIZED) == 0)
		statetics = SpawnMapThingRandom.NextByte() % statetics + 1;
	const angle_t step = MapAngleStep();
	// Rounds down to a multiple of the step, so 50 degrees becomes 45 with the default step. An
	// override that returns 0 keeps the exact map angle, and the test also guards the modulo
	// against a zero divisor.
	if (step != 0)
		Angle -= Angle % step;
	flagword1 &= ~MF_DROPPED;
	ApplyMapThingFlags();
}

void AActor::ApplyMapThingFlags()
{
	if ((spawnoptions & MTF_AMBUSH) != 0)
		flagword1 |= MF_AMBUSH;
	if ((spawnoptions & MTF_DORMANT) != 0)
		Deactivate(nullptr);
	if ((spawnoptions & MTF_STANDSTILL) != 0)
		flagword4 |= MF4_STANDSTILL;
	if ((spawnoptions & MTF_FRIENDLY) != 0)
	{
		// Has to be read before MF_FRIENDLY is set, or the comparison could never hold. Only a
		// monster that was counted and not yet friendly leaves the level's total, so none is
		// subtracted twice.
		const bool counted = (flagword1 & (MF_COUNTKILL | MF_FRIENDLY)) == MF_COUNTKILL;
		flagword1 |= MF_FRIENDLY;
		if (counted)
		{
			flagword1 &= ~MF_COUNTKILL;
			--LevelState.TotalMonsters;
		}
	}
	if ((spawnoptions & MTF_SHADOW) != 0)
	{
		// When both shadow options are set this branch wins and the other style is not applied.
		alpha = FRACUNIT / 4;
		flagword1 |= MF_SHADOW;
		renderstyle = RenderStyleTable[6];
	}
	else if ((spawnoptions & MTF_ALTSHADOW) != 0)
		renderstyle = RenderStyleTable[0];
}

// One tic lets the held state run out at the next tic, undoing the -1 that Deactivate stored to
// keep it from advancing.
void AActor::Activate(AActor *)
{
	if (!CanBeActivated(this) || !IsDormant(this))
		return;
	flagword2 &= ~MF2_DORMANT;
	statetics = 1;
}

void AActor::Deactivate(AActor *)
{
	if (!CanBeActivated(this) || IsDormant(this))
		return;
	flagword2 |= MF2_DORMANT;
	statetics = -1;
}

angle_t AActor::MapAngleStep()
{
	return Angle45;
}

void AActor::PreExplode() {}

// The parameters are references that already hold the caller's values, so an empty body means
// those values stand.
void AActor::GetExplodeParms(int32_t &, int32_t &, bool &) {}

// Returns the damage still to be dealt, or -1 for a player in god mode hit below the limit. That
// test comes before the poison, so such a player is not poisoned either. A poisonous hit delivers
// part of its harm through P_PoisonPlayer and keeps half of the direct amount, rounded down: 25
// becomes 12.
int32_t AActor::ApplySpecialDamage(AActor *victim, int32_t amount)
{
	FPlayer *player = victim->playerrecord;
	if (player == nullptr)
		return amount;
	if (amount < GodModeDamageLimit && (player->stateFlags & PLF_GODMODE) != 0)
		return -1;
	const int32_t poison = FetchClass()->Meta.GetInt(ACMETA_PoisonDamage, 0);
	if (poison <= 0)
		return amount;
	P_PoisonPlayer(player, this, target, poison);
	return amount >> 1;
}

// Answers 0 for an actor that takes no damage, the unchanged amount when the type may hurt it, and
// -1 when the actor has only typed death states and none fits this type.
int32_t AActor::FilterDamageByDeathType(int32_t amount, FNameRef damageType)
{
	if ((flagword5 & MF5_NODAMAGE) != 0)
		return 0;
	// A plain death state serves every damage type, and an actor without typed ones makes no
	// distinction, so the search below is needed only for actors with typed deaths alone.
	if (FindState(NAME_Death) != nullptr || !HasDeathSubLabels())
		return amount;
	if (damageType != NAME_Ice)
		return FindSubState(NAME_Death, damageType.GetIndex(), true) != nullptr ? amount : -1;
	if (FindSubState(NAME_Death, NAME_Ice, true) != nullptr)
		return amount;
	// From here on an ice hit has no death state of its own and depends on the generic freezing,
	// which these settings switch off and which the last line grants to players and monsters only.
	if (DehackedMiscValues.NoAutofreeze != 0 || (flagword4 & MF4_NOICEDEATH) != 0)
		return -1;
	return playerrecord != nullptr || IsMonster(this) ? amount : -1;
}

void AActor::DropClassItems() {}

fixed_t AActor::GetSinkSpeed()
{
	return FRACUNIT;
}

fixed_t AActor::GetRiseSpeed()
{
	return 2 * FRACUNIT;
}

void AActor::LandedOnFloor() {}

// The angle sums wrap in 32 bits, as angles do.
int32_t AActor::ReflectAngle(AActor *reflector, angle_t &angle)
{
	// A result of 1 leaves the angle as it came; 0 means a new angle has been written.
	if ((flagword2 & MF2_DONTREFLECT) != 0)
		return 1;
	if ((reflector->flagword4 & MF4_SHIELDREFLECT) != 0)
	{
		// The signed cast folds the wrapped difference into the half turn on either side: 10
		// degrees against a shield facing 350 gives 20, not -340. Widening to 64 bits lets llabs
		// take exactly half a turn, whose magnitude does not fit in 32 bits.
		const int64_t difference = int32_t(angle - reflector->Angle);
		if ((std::llabs(difference) >> 24) > ShieldReflectLimit)
			return 1;
		if (IsOfClassNamed(reflector, "HolySpirit"))
			return 1;
		angle = ReflectRandom.NextByte() >= 128 ? angle - Angle45 : angle + Angle45;
		return 0;
	}
	if ((reflector->flagword4 & MF4_DEFLECT) != 0)
	{
		angle = ReflectRandom.NextByte() < 128 ? angle + Angle45 : angle - Angle45;
		return 0;
	}
	angle += angle_t(ReflectRandom.NextByte() % 16) * AngleDegree - ReflectSpreadOffset;
	return 0;
}

bool AActor::AcceptBlast(AActor *)
{
	return true;
}

bool AActor::AcceptSearchTarget(AActor *candidate)
{
	if (playerrecord == nullptr)
		return false;
	const bool otherPlayer = candidate->playerrecord != nullptr && candidate != this;
	if (!IsMonster(candidate) && !otherPlayer)
		return false;
	if ((candidate->flagword1 & MF_SHOOTABLE) == 0 || IsDormant(candidate))
		return false;
	if (candidate->seektarget == this && IsOfClassNamed(candidate, "Minotaur"))
		return false;
	if (Game.NetworkGame && deathmatch == 0 && otherPlayer)
		return false;
	// The sight check runs last, only for candidates that have passed every test above.
	return P_HasLineOfSight(this, candidate, 0);
}

void AActor::ChargeImpact(AActor *victim)
{
	flagword1 &= ~MF_SKULLFLY;
	MomX = MomY = MomZ = 0;
	if (health <= 0)
		return;
	if (IsDormant(this))
	{
		P_EnterState(this, spawnlabelstate);
		// Entering a state can destroy the actor, so statetics is written only if it is still
		// there. The -1 keeps the dormant actor in its spawn state.
		if (!IsPendingDestroy(this))
			statetics = -1;
		return;
	}
	// Mask 7 and base 1 multiply the damage by 1 to 8, so a damage of 3 gives 3 to 24.
	const int32_t amount = GetMissileDamage(7, 1);
	P_InflictDamage(victim, this, this, amount, NAME_Melee, 0);
	P_TraceBleedFrom(amount, victim, this);
	// The hit may have destroyed the charging actor itself, and then no state may be entered.
	if (IsPendingDestroy(this))
		return;
	P_EnterState(this, seelabelstate != nullptr ? seelabelstate : spawnlabelstate);
}

int32_t AActor::MissileContactRule(AActor *)
{
	return -1;
}

void AActor::Touch(AActor *) {}

// Repeats the blow while it still lowers a positive health, since one may not be enough, and stops
// once health no longer changes, so an actor that cannot be hurt does not loop forever. True means
// that the actor was alive when called, not that it died.
bool AActor::KillAllDamage()
{
	if (health < 1)
		return false;
	flagword1 |= MF_SHOOTABLE;
	flagword2 &= ~(MF2_DORMANT | MF2_INVULNERABLE);
	for (;;)
	{
		const int32_t before = health;
		P_InflictDamage(this, nullptr, nullptr, KillAllDamageAmount, NAME_Massacre, 0);
		if (health == before || health <= 0)
			break;
	}
	return true;
}

FObjectClass *AActor::SpeciesClass()
{
	FObjectClass *type = FetchClass();
	if (!IsMonsterClass(type))
		return type;
	// Climbs to the topmost ancestor reached through monster classes alone, so variants derived
	// from one monster share a species. The first parent that is no monster ends the climb.
	while (IsMonsterClass(type->ParentClass))
		type = type->ParentClass;
	return type;
}

// Only 0x40000000..0x7FFFFFFF name an expression: a negative damage (a
// healing missile) has bit 30 set too and is a plain amount.
int32_t AActor::GetMissileDamage(int32_t mask, int32_t base)
{
	if (damage >= DamageExpressionFlag)
		return DEF_EvaluateExpressionInt(damage & DamageExpressionMask, this);
	if (damage == 0)
		return 0;
	// A zero mask gives a fixed amount and takes no draw, so the random stream does not advance.
	if (mask == 0)
		return base * damage;
	return damage * ((MissileDamageRandom.NextByte() & mask) + base);
}

// Damage and poison: the protections and modifiers a hit passes through,
// the push-back to the exact integer, the player's bookkeeping (the no-kill
// sector, team hits, armour, the healing items of three games, voodoo
// dolls), poison, and pain, wounds and retaliation. Draws come from seeded
// streams and are worked out from the stream's own formula.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "actordefs/classmeta.h"
#include "core/name.h"
#include "core/sc_man.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "game/g_cheats.h"
#include "game/g_level.h"
#include "game/g_playercmds.h"
#include "game/g_skill.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_player.h"
#include "sound/namemap.h"
#include "tests/play/actors/actors_support.h"
#include "tests/support/actorrecords.h"
#include "tests/support/skilltext.h"

// A monster whose deaths are counted, with its killer and inflictor.
class ADamageDummy : public ATestImp
{
	DECLARE_OBJECT_CLASS(ADamageDummy, ATestImp)
public:
	// The base class's Die is not called, so none of its death handling runs. Health, state and
	// flags stay as the hit left them and can be checked afterwards.
	void Die(AActor *source, AActor *inflictor) override
	{
		++Deaths;
		Killer = source;
		KilledBy = inflictor;
	}
	// Answers from a plain field, so a test decides whether an attacker is taken as a target. The
	// default is no, which keeps retaliation out of tests that are not about it.
	bool IsHostileTarget(AActor *) override { return Hostile; }
	int Deaths = 0;
	bool Hostile = false;
	AActor *Killer = nullptr;
	AActor *KilledBy = nullptr;
};
DEFINE_OBJECT_CLASS(ADamageDummy)

// Armour that halves every hit and passes it on.
class ADamageHalvingArmor : public AInventory
{
	DECLARE_OBJECT_CLASS(ADamageHalvingArmor, AInventory)
public:
	void ReduceDamage(int32_t damage, FNameRef type, int32_t &newDamage) override
	{
		// The division drops the remainder, so 11 would become 5.
		newDamage = damage / 2;
		// newDamage goes in by value as the amount and by reference as the result, so the base
		// class starts from the halved figure and not from the original.
		AInventory::ReduceDamage(newDamage, type, newDamage);
	}
};
DEFINE_OBJECT_CLASS(ADamageHalvingArmor)

// A charm that sets the damage its carrier deals (active) or takes
// (passive) to a fixed value, -1 leaving it alone, and passes it on.
class ADamageCharm : public AInventory
{
	DECLARE_OBJECT_CLASS(ADamageCharm, AInventory)
public:
	void ScaleDamage(int32_t damage, FNameRef type, int32_t &newDamage, bool passive) override
	{
		// One charm serves both directions: passive picks the carrier's own protection, otherwise
		// its attack counts. Zero is a real setting that cancels the hit, which is why "leave
		// alone" has to be negative.
		const int32_t set = passive ? Taken : Dealt;
		newDamage = set >= 0 ? set : damage;
		AInventory::ScaleDamage(newDamage, type, newDamage, passive);
	}
	int32_t Dealt = -1, Taken = -1;
};
DEFINE_OBJECT_CLASS(ADamageCharm)

// A kit that heals its owner's player by Heal on each use (0: a use that
// succeeds without healing).
class ADamageKit : public AInventory
{
	DECLARE_OBJECT_CLASS(ADamageKit, AInventory)
public:
	// Heals the player's record and not the body. Where a test finds both equal afterwards, the
	// damage code has brought them together. The owner must have a playerrecord.
	bool UseItem(bool) override
	{
		++Uses;
		Owner->playerrecord->health += Heal;
		return true;
	}
	// Static, so kits of the two classes derived in the test share one heal amount and one count
	// of uses. A test has to reset both before each case.
	static inline int32_t Heal = 0;
	static inline int Uses = 0;
};
DEFINE_OBJECT_CLASS(ADamageKit)

// An item that notes who touched it.
class ADamageTouchProbe : public AActor
{
	DECLARE_OBJECT_CLASS(ADamageTouchProbe, AActor)
public:
	// Replaces the normal touch without calling it, so the item is not picked up and the test sees
	// only whether the reach check let the toucher through.
	void Touch(AActor *toucher) override { ToucherSeen = toucher; }
	AActor *ToucherSeen = nullptr;
};
DEFINE_OBJECT_CLASS(ADamageTouchProbe)

namespace
{
void DestroySelf(AActor *actor)
{
	actor->Destroy();
}

// A monster's own pain, wound and see states, and a pain state that
// removes the monster.
FActorState DummyStates[] = {
	NativeState("TDMY", 'A', 10, nullptr, &DummyStates[0]),  // spawn
	NativeState("TDMY", 'B', 4, nullptr, &DummyStates[1]),   // see
	NativeState("TDMY", 'C', 4, nullptr, &DummyStates[1]),   // pain
	NativeState("TDMY", 'D', 4, nullptr, &DummyStates[1]),   // pain.fire
	NativeState("TDMY", 'E', 4, nullptr, &DummyStates[1]),   // wound
	NativeState("TDMY", 'F', 4, DestroySelf, nullptr),       // pain that destroys
};
// References into the table, not copies, so their addresses can be compared with an actor's
// curstate. Their order must follow that of DummyStates.
FActorState &SpawnState = DummyStates[0], &SeeState = DummyStates[1], &PainState = DummyStates[2],
            &FirePainState = DummyStates[3], &WoundState = DummyStates[4], &DestroyingPainState = DummyStates[5];

void DummyDefaults()
{
	// The expected healths of monsters below start from this 60: a plain hit of 10 leaves 50.
	SetDefaultInt(DP_Health, 60);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE));
	SetDefaultInt(DP_SpawnState, 0);
	SetDefaultInt(DP_SeeState, 1);
}
FActorClassInfo DummyInfo = {&ADamageDummy::StaticClass, DummyStates, nullptr, nullptr, int32_t(std::size(DummyStates)),
                             GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, DummyDefaults};
FActorClassInfo ArmorInfo = {&ADamageHalvingArmor::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any,
                             0, -1, nullptr, nullptr, nullptr, nullptr};
FActorClassInfo ProbeInfo = {&ADamageTouchProbe::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any,
                             0, -1, nullptr, nullptr, nullptr, nullptr};
FActorClassInfo CharmInfo = {&ADamageCharm::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any,
                             0, -1, nullptr, nullptr, nullptr, nullptr};
FActorClassInfo KitInfo = {&ADamageKit::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any,
                           0, -1, nullptr, nullptr, nullptr, nullptr};

// An item class of that name, derived once for the program from base.
FObjectClass *ItemClassNamed(const char *name, FObjectClass &base)
{
	const FNameRef typeName(name);
	// The class outlives the test that made it, so a later call finds it by name and base is then
	// ignored.
	if (FObjectClass *type = FObjectClass::FindClassByName(typeName))
		return type;
	// The derived class adds no fields, so it takes over the base's size.
	return base.DeriveClass(typeName, base.Size);
}

// Holds one world and the globals that the damage code reads. The world lives for a whole test, so
// actors spawned for one case are still there in the next, and the tests cut the links that would
// carry over.
class Damage : public ::testing::Test
{
protected:
	Damage()
	{
		World.State.Hold(G_Players).Keep(LastHitDamageType).Keep(LastHitWasTeamHit);
		// The setting is read out as a plain integer and assigned back on exit; skill below is
		// handled the same way.
		const int32_t savedDeathmatch = *deathmatch;
		World.State.OnExit([savedDeathmatch] { deathmatch = savedDeathmatch; });
		const int32_t savedSkill = *skill;
		World.State.OnExit([savedSkill] { skill = savedSkill; });
		World.State.Keep(GameProfile).Keep(ADamageKit::Heal).Keep(ADamageKit::Uses);
		World.State.OnExit([] { G_FreeSkillDefs(); });
		KeepEveryStreamSeed(World.State);
		for (FActorClassInfo *info : {&DummyInfo, &ArmorInfo, &KitInfo, &ProbeInfo, &CharmInfo})
		{
			World.State.Hold(info->Class->ActorInfo, info);
			// The info is attached to its class and its earlier defaults are put under the scope
			// before BuildDefaults makes new ones. Built first, the new defaults would be what is
			// kept.
			HoldBuiltDefaults(World.State, info);
			info->BuildDefaults();
		}
		// Fire sits beneath the general pain label, so a fire hit finds its own state and other
		// types fall back to PainState. No death state is given here; tests that need one set the
		// labels again.
		World.SetLabels(DummyInfo, {{NAME_Spawn, &SpawnState, {}},
		                            {NAME_See, &SeeState, {}},
		                            {NAME_Pain, &PainState, {{NAME_Fire, &FirePainState, {}}}},
		                            {NAME_Wound, &WoundState, {}}});
		skill = 0;
		deathmatch = 0;
		GameProfile.GameType = GAME_Tesk;
		GameProfile.DefaultKickback = 100;
		LevelState.TeamDamage = 1.0f;
		UseSkill("");
	}

	static void UseSkill(const std::string &properties)
	{
		// Freeing the old definitions first makes the new skill the sole one, number 0, which the
		// constructor selects with skill = 0.
		G_FreeSkillDefs();
		ReadSkillText("skill test " + properties);
	}

	ADamageDummy *Monster()
	{
		ADamageDummy *monster = World.Spawn<ADamageDummy>();
		monster->curstate = &SpawnState;
		// A chance of 0 keeps ordinary hits from causing a flinch. Tests about pain raise it
		// themselves.
		monster->painchance = 0;
		monster->mass = 100;
		return monster;
	}

	// Player 1's body, at 100 health on both sides.
	APlayerPawn *Body(int number = 1)
	{
		APlayerPawn *body = World.Spawn<APlayerPawn>();
		FPlayer &player = G_Players[number];
		// Player and body point at each other. A second body for the same player replaces the
		// first in the record, but the first keeps its own playerrecord until the test clears it.
		player.body = body;
		body->playerrecord = &player;
		body->flagword1 |= AActor::MF_SHOOTABLE;
		// Both healths have to start equal, because the damage code works on the two together and
		// the tests compare them.
		body->health = player.health = 100;
		body->mass = 100;
		return body;
	}

	AInventory *Give(AActor *owner, FObjectClass &type, int32_t amount)
	{
		AInventory *item = World.Spawn<AInventory>(type);
		item->Amount = amount;
		owner->AddInventory(item);
		return item;
	}

	FActorFixture World;
};

enum ETargetKind
{
	TK_Monster,
	TK_Body,
	// Shares a player's record without being the body that record points to.
	TK_Doll,
};

enum EInflictorKind
{
	IK_None,
	IK_Plain,
	IK_Spectral,         // SPECTRAL, health -2: spares spectral monsters
	IK_FoilInvul,
	IK_PierceArmor,
};

TEST_F(Damage, ProtectionsAndModifiersDecideWhatIsTaken)
{
	constexpr uint32_t Invulnerable = AActor::MF2_INVULNERABLE;
	constexpr uint32_t Dormant = AActor::MF2_DORMANT;
	constexpr uint32_t Spectral = AActor::MF4_SPECTRAL;
	constexpr uint32_t FireResist = AActor::MF4_FIRERESIST;
	// Flags2 and Flags4 go on the target, while the inflictor's flags follow from its kind. Cheats
	// are written to player 1 in every case, so none are left over from the case before.
	struct FCase
	{
		const char *Name;
		ETargetKind Target;
		uint32_t Flags2, Flags4;
		uint32_t GameType;
		int32_t Damage;
		FNameRef Type;
		EInflictorKind Inflictor;
		uint32_t Cheats;
		const char *Skill;
		bool Armor;
		int32_t Health;       // the target's after the hit
		bool PassedLastHit;   // LastHitDamageType was written
	};
	// Worked figures: fire resistance turns 11 into 5, as the half is dropped, and leaves 55.
	// Crushing has a factor of one half, so 10 becomes 5. The skill's 2.5 makes 25 of 10 and
	// leaves a body 75. In the kill-all cases the health is simply 60 less the full damage. God
	// mode stops 999, while 1000 takes the body from 100 to -900.
	const FCase cases[] = {
		{"a plain hit", TK_Monster, 0, 0, GAME_Tesk, 10, NAME_None, IK_Plain, 0, "", false, 50, true},
		{"kill-all damage gets past INVULNERABLE", TK_Monster, Invulnerable, 0, GAME_Tesk, 1000000, NAME_None,
		 IK_None, 0, "", false, 60 - 1000000, true},
		{"just below it does not", TK_Monster, Invulnerable, 0, GAME_Tesk, 999999, NAME_None, IK_None, 0, "", false,
		 60, false},
		{"FOILINVUL gets past INVULNERABLE", TK_Monster, Invulnerable, 0, GAME_Tesk, 10, NAME_None, IK_FoilInvul, 0,
		 "", false, 50, true},
		{"god mode holds below 1000", TK_Body, 0, 0, GAME_Tesk, 999, NAME_None, IK_None, PLF_GODMODE, "", false, 100,
		 true},
		{"god mode gives way at 1000", TK_Body, 0, 0, GAME_Tesk, 1000, NAME_None, IK_None, PLF_GODMODE, "", false,
		 -900, true},
		{"a god's body and a missile below 1000", TK_Body, 0, 0, GAME_Tesk, 999, NAME_None, IK_Plain, PLF_GODMODE,
		 "", false, 100, true},
		{"an invulnerable body in the third game", TK_Body, Invulnerable, 0, GAME_Talvo, 10, NAME_None, IK_Plain, 0,
		 "", false, 100, false},
		{"an invulnerable body elsewhere", TK_Body, Invulnerable, 0, GAME_Tesk, 10, NAME_None, IK_Plain, 0, "",
		 false, 100, true},
		{"a spectral monster and a plain missile", TK_Monster, 0, Spectral, GAME_Tesk, 10, NAME_None, IK_Plain, 0,
		 "", false, 60, false},
		{"a spectral monster and a -2 spectral missile", TK_Monster, 0, Spectral, GAME_Tesk, 10, NAME_None,
		 IK_Spectral, 0, "", false, 60, true},
		{"a spectral monster and kill-all damage", TK_Monster, 0, Spectral, GAME_Tesk, 1000000, NAME_None, IK_None,
		 0, "", false, 60 - 1000000, true},
		{"dormant", TK_Monster, Dormant, 0, GAME_Tesk, 10, NAME_None, IK_Plain, 0, "", false, 60, true},
		{"fire resistance halves fire", TK_Monster, 0, FireResist, GAME_Tesk, 11, NAME_Fire, IK_Plain, 0, "", false,
		 55, true},
		{"the class factor of crushing", TK_Monster, 0, 0, GAME_Tesk, 10, NAME_Crush, IK_Plain, 0, "", false, 55,
		 true},
		{"a class factor to nothing ends the hit", TK_Monster, 0, 0, GAME_Tesk, 10, NAME_Slime, IK_Plain, 0, "",
		 false, 60, true},
		{"the skill's factor on a body", TK_Body, 0, 0, GAME_Tesk, 10, NAME_None, IK_None, 0, "damagefactor 2.5",
		 false, 75, true},
		{"no skill factor on a monster", TK_Monster, 0, 0, GAME_Tesk, 10, NAME_None, IK_None, 0, "damagefactor 2.5",
		 false, 50, true},
		{"armour halves", TK_Body, 0, 0, GAME_Tesk, 10, NAME_None, IK_Plain, 0, "", true, 95, true},
		{"PIERCEARMOR passes it", TK_Body, 0, 0, GAME_Tesk, 10, NAME_None, IK_PierceArmor, 0, "", true, 90, true},
		{"a doll hurts the body and takes its health", TK_Doll, 0, 0, GAME_Tesk, 10, NAME_None, IK_Plain, 0, "",
		 false, 90, true},
		{"an invulnerable doll", TK_Doll, Invulnerable, 0, GAME_Tesk, 10, NAME_None, IK_FoilInvul, 0, "", false, 77,
		 true},
		{"a doll of a god", TK_Doll, 0, 0, GAME_Tesk, 10, NAME_None, IK_Plain, PLF_GODMODE, "", false, 77, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// A second fixture for each case. Its scope takes DamageFactors back when the case ends,
		// so no case leaves the next a pointer to its local map. The actors are still spawned in
		// World.
		FActorFixture world;
		FNameMap factors;
		// Factors are fixed-point numbers, so FRACUNIT / 2 halves the damage and 0 cancels it.
		factors.Insert(uint32_t(NAME_Crush))->Value = FRACUNIT / 2;
		factors.Insert(uint32_t(NAME_Slime))->Value = 0;
		world.State.Hold(DummyInfo.DamageFactors, &factors);
		GameProfile.GameType = c.GameType;
		UseSkill(c.Skill);
		AActor *target = nullptr;
		APlayerPawn *body = c.Target == TK_Monster ? nullptr : Body();
		G_Players[1].stateFlags = c.Cheats;
		if (c.Target == TK_Monster)
			target = Monster();
		else if (c.Target == TK_Body)
			target = body;
		else
		{
			target = World.Spawn<APlayerPawn>();
			target->playerrecord = &G_Players[1];
			target->flagword1 |= AActor::MF_SHOOTABLE;
			// Differs from the player's 100 so that the result tells what happened: 90 means the
			// doll took over the body's health after the hit, 77 that it was left alone.
			target->health = 77;
		}
		target->flagword2 |= c.Flags2;
		target->flagword4 |= c.Flags4;
		// Used with body targets only, as body is null when the target is a monster.
		if (c.Armor)
			Give(body, ADamageHalvingArmor::StaticClass, 1);
		AActor *inflictor = nullptr;
		if (c.Inflictor != IK_None)
		{
			inflictor = World.Spawn<ATestBarrel>();
			inflictor->flagword1 = 0;
			// Every inflictor gets -2, but it matters only together with SPECTRAL.
			inflictor->health = -2;
			if (c.Inflictor == IK_Spectral)
				inflictor->flagword4 |= Spectral;
			if (c.Inflictor == IK_FoilInvul)
				inflictor->flagword3 |= AActor::MF3_FOILINVUL;
			if (c.Inflictor == IK_PierceArmor)
				inflictor->flagword5 |= AActor::MF5_PIERCEARMOR;
		}
		// No case uses this type, so if the variable equals the case's type after the hit, the hit
		// must have written it.
		LastHitDamageType = NAME_Extreme;
		P_InflictDamage(target, inflictor, nullptr, c.Damage, c.Type, 0);
		EXPECT_EQ(target->health, c.Health);
		EXPECT_EQ(LastHitDamageType == c.Type, c.PassedLastHit);
		if (body != nullptr && c.Target == TK_Body)
		{
			// The player's health stops at 0 while the body's goes below it: after 1000 damage
			// they stand at 0 and -900.
			EXPECT_EQ(G_Players[1].health, std::max(c.Health, 0));
		}
		if (c.Target == TK_Monster)
		{
			EXPECT_EQ(static_cast<ADamageDummy *>(target)->Deaths, c.Health <= 0 ? 1 : 0);
		}
		// The actors stay in World after the case, so the link to player 1 is cut before the next
		// case uses that record again.
		target->playerrecord = nullptr;
		if (body != nullptr)
			body->playerrecord = nullptr;
	}
}

TEST_F(Damage, TheSourcesItemsThenTheTargetsScaleTheHit)
{
	struct FCase
	{
		const char *Name;
		int32_t Damage;
		int32_t Dealt, Taken;
		int32_t Health;
		bool WentOn;  // reached the end of the hit (the target woke up)
	};
	// The source's charm goes first: 10 becomes 20, then the target's makes it 5, leaving 55. A
	// hit ends when a charm brings it down to 0. The last case starts at 0, so its charm changes
	// nothing and the hit goes on.
	const FCase cases[] = {
		{"the source's charm sets it", 10, 20, -1, 40, true},
		{"the target's charm comes after", 10, 20, 5, 55, true},
		{"a charm that takes it to 0 ends the hit", 10, 0, -1, 60, false},
		{"a target's charm to 0 ends it too", 10, -1, 0, 60, false},
		{"a hit of 0 left as it was goes on", 0, -1, 0, 60, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		ADamageDummy *target = Monster();
		ADamageDummy *attacker = Monster();
		// A hit that runs to its end sets the reaction time to 0, so an 8 that is still there
		// shows that it stopped early.
		target->reactiontime = 8;
		static_cast<ADamageCharm *>(Give(attacker, ADamageCharm::StaticClass, 1))->Dealt = c.Dealt;
		static_cast<ADamageCharm *>(Give(target, ADamageCharm::StaticClass, 1))->Taken = c.Taken;
		P_InflictDamage(target, nullptr, attacker, c.Damage, NAME_None, 0);
		EXPECT_EQ(target->health, c.Health);
		EXPECT_EQ(target->reactiontime == 0, c.WentOn);
	}
}

TEST_F(Damage, TheDeathStatesFilterTheHit)
{
	// The general death label has no state and only fire has one beneath it. An untyped hit
	// therefore finds no death state, which is what makes it refused in the first case.
	World.SetLabels(DummyInfo, {{NAME_Spawn, &SpawnState, {}}, {NAME_Death, nullptr, {{NAME_Fire, &WoundState, {}}}}});
	struct FCase
	{
		const char *Name;
		FNameRef Type;
		uint32_t Flags5;
		int32_t Health;
		bool WentOn;
	};
	// NODAMAGE is not a refusal: health stays at 60, but the reaction time is still cleared as
	// after any completed hit.
	const FCase cases[] = {
		{"a type its deaths exclude is refused", NAME_None, 0, 60, false},
		{"a type it can die of", NAME_Fire, 0, 50, true},
		{"NODAMAGE takes 0 and goes on", NAME_Fire, AActor::MF5_NODAMAGE, 60, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		ADamageDummy *target = Monster();
		target->flagword5 |= c.Flags5;
		target->reactiontime = 8;
		P_InflictDamage(target, nullptr, nullptr, 10, c.Type, 0);
		EXPECT_EQ(target->health, c.Health);
		EXPECT_EQ(target->reactiontime == 0, c.WentOn);
	}
}

TEST_F(Damage, DeadTargetsTakeNothingAndFrozenCorpsesShatter)
{
	struct FCase
	{
		const char *Name;
		bool Inflictor;
		FNameRef Type;
		bool Shatters;
	};
	const FCase cases[] = {
		{"a missile", true, NAME_None, true},
		{"ice from a missile keeps it", true, NAME_Ice, false},
		{"ice from nowhere shatters it", false, NAME_Ice, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		ADamageDummy *corpse = Monster();
		corpse->health = 0;
		corpse->flagword1 |= AActor::MF_ICECORPSE;
		corpse->MomX = corpse->MomY = corpse->MomZ = FRACUNIT;
		// A state with -1 tics never ends. Shattering sets it to 1, so the corpse leaves that
		// state on its next tic, and stops its movement. An untouched corpse keeps both values.
		corpse->statetics = -1;
		P_InflictDamage(corpse, c.Inflictor ? World.Spawn<ATestBarrel>() : nullptr, nullptr, 5, c.Type, 0);
		EXPECT_EQ(corpse->health, 0);
		EXPECT_EQ(corpse->statetics, c.Shatters ? 1 : -1);
		EXPECT_EQ(corpse->MomX, c.Shatters ? 0 : FRACUNIT);
		// Its health was already 0, so shattering must not count as another death.
		EXPECT_EQ(corpse->Deaths, 0);
	}
}

// The thrust of a hit from due west, so that MomX is the whole push.
TEST_F(Damage, ThrustToTheExactInteger)
{
	AWeapon *weapon = World.Spawn<AWeapon>();
	weapon->Kickback = 150;
	struct FCase
	{
		const char *Name;
		int32_t Damage, Mass, Kickback;
		bool FromSource, StaffKick, Above, NoGravity;
		uint32_t Seed;  // of "ActorTakeDamage"
		fixed_t MomX, MomZ;
	};
	const uint32_t oddSeed = 0x00100000;   // first draw 1: falls forward
	const uint32_t evenSeed = 0x00200000;  // first draw 2: pushed back
	// The push is damage x 8192 x kickback / mass, capped at 0xA0000, which is 10 units. 10 x 8192
	// x 100 / 100 gives 81920, or 1.25 units, and a kickback of 150 gives 122880. With mass
	// counted as 1, one point makes 819200 and meets the cap. Falling forward turns the push round
	// and makes it four times as strong: -4 x 81920 is -327680.
	const FCase cases[] = {
		{"mass 100, 10 points, kickback 100", 10, 100, 100, false, false, false, false, evenSeed, 81920, 0},
		{"mass 0 counts as 1", 1, 0, 100, false, false, false, false, evenSeed, 0xA0000, 0},
		{"a light hit on mass 0", 0, 0, 100, false, false, false, false, evenSeed, 0, 0},
		{"capped at 10 units", 300, 100, 100, false, false, false, false, evenSeed, 0xA0000, 0},
		// 2^18 x 8192 x 100 wraps to 0 in 32 bits; one more point wraps to
		// 819200, divided by 100.
		{"a product that wraps to nothing", 262144, 100, 100, false, false, false, false, evenSeed, 0, 0},
		{"a product that wraps small", 262145, 100, 100, false, false, false, false, evenSeed, 8192, 0},
		// 0x7FFFFFFF x 8192 x 100 wraps to -819200: negative, capped.
		{"damage at the int32 limit", 0x7FFFFFFF, 100, 100, false, false, false, false, evenSeed, 0xA0000, 0},
		// 2^18 x 8192 wraps to the lowest int32, which over -1 overflows.
		{"the lowest product over mass -1", 262144, -1, 1, false, false, false, false, evenSeed, 0xA0000, 0},
		{"negative mass gives a negative push, capped", 10, -100, 100, false, false, false, false, evenSeed, 0xA0000,
		 0},
		{"the player's weapon's kickback", 10, 100, 150, true, false, false, false, evenSeed, 122880, 0},
		{"kickback 0 pushes nothing", 10, 100, 0, true, false, false, false, evenSeed, 0, 0},
		{"falling forward from a ledge", 10, 100, 100, false, false, true, false, oddSeed, -327680, 0},
		{"pushed back from a ledge", 10, 100, 100, false, false, true, false, evenSeed, 81920, 0},
		{"NOGRAVITY does not fall forward", 10, 100, 100, false, false, true, true, oddSeed, 81920, 0},
		{"the kicking weapon's fixed push", 10, 100, 150, true, true, false, false, evenSeed, 10 * FRACUNIT, 5 * FRACUNIT},
		{"its push without gravity", 10, 100, 150, true, true, false, true, evenSeed, 10 * FRACUNIT, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FRandomStream *stream = World.Seeded("ActorTakeDamage", c.Seed);
		ADamageDummy *target = Monster();
		// The ledge cases need a hit that kills, so 10 points meet 5 health. Elsewhere the target
		// should survive, which it does in all but the case at the int32 limit.
		target->health = c.Above ? 5 : 1000000000;
		target->mass = c.Mass;
		target->Z = c.Above ? 65 * FRACUNIT : 0;
		if (c.NoGravity)
			target->flagword1 |= AActor::MF_NOGRAVITY;
		AActor *shooter = World.Spawn<ATestBarrel>();
		// The shooter stands exactly west, so the push has no Y part and its rounding can be
		// checked on MomX alone.
		shooter->X = -64 * FRACUNIT;
		shooter->flagword1 = 0;
		AActor *inflictor = shooter;
		if (c.FromSource)
		{
			// The weapon's kickback counts only when the source has a player with an active
			// weapon. Without one the game profile's default is used, so a case sets one or the
			// other.
			shooter->playerrecord = &G_Players[2];
			G_Players[2].activeWeapon = weapon;
			weapon->Kickback = c.Kickback;
			weapon->WeaponFlags = c.StaffKick ? uint32_t(AWeapon::STAFF2_KICKBACK) : 0u;
		}
		else
		{
			GameProfile.DefaultKickback = c.Kickback;
		}
		P_InflictDamage(target, inflictor, shooter, c.Damage, NAME_None, 0);
		EXPECT_EQ(target->MomX, c.MomX);
		EXPECT_EQ(target->MomY, 0);
		EXPECT_EQ(target->MomZ, c.MomZ);
		// A ledge hit draws once for the fall, whatever NOGRAVITY says, and
		// kills; a hit that is survived draws once for pain.
		const int draws = c.Above || target->health > 0 ? 1 : 0;
		// Comparing seeds checks the number of draws as well as their effect; one draw too many
		// would disturb all later play from this stream.
		EXPECT_EQ(stream->GetSeed(), StreamSeedAfter(c.Seed, draws));
		shooter->playerrecord = nullptr;
		G_Players[2].activeWeapon = nullptr;
	}
}

TEST_F(Damage, ThrustComesFromTheSourceOnlyWhenAsked)
{
	ADamageDummy *target = Monster();
	target->health = 1000;
	AActor *missile = World.Spawn<ATestBarrel>();
	missile->flagword1 = 0;
	missile->X = -64 * FRACUNIT;  // west of the target
	AActor *shooter = World.Spawn<ATestBarrel>();
	shooter->flagword1 = 0;
	shooter->Y = -64 * FRACUNIT;  // south of it
	P_InflictDamage(target, missile, shooter, 10, NAME_None, 0);
	// The missile lies to the west, so the push goes east. The shooter in the south has no part in
	// it.
	EXPECT_EQ(target->MomX, 81920);
	EXPECT_EQ(target->MomY, 0);
	target->MomX = 0;
	// With the flag the direction comes from the shooter, so the same push of 81920 now goes
	// north. The momentum was cleared before the hit, since pushes add up.
	P_InflictDamage(target, missile, shooter, 10, NAME_None, DMG_ThrustFromSource);
	EXPECT_EQ(target->MomX, 0);
	EXPECT_EQ(target->MomY, 81920);
	target->MomY = 0;
	missile->flagword2 |= AActor::MF2_NODAMAGETHRUST;
	P_InflictDamage(target, missile, shooter, 10, NAME_None, 0);
	EXPECT_EQ(target->MomX, 0);
	// Three hits of 10 from 1000: the last one gave no push but still did its damage.
	EXPECT_EQ(target->health, 970);
}

TEST_F(Damage, PlayersTeamHitsAndTheNoKillSector)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	FSector noKill{};
	noKill.Special = 75;
	struct FCase
	{
		const char *Name;
		bool NoKillSector;
		bool Teammate;
		float TeamFactor;
		int32_t Damage;
		int32_t Health;  // the player's
		bool TeamHit;
	};
	// A team factor of 0.5 turns 31 into 15, the half dropped, and leaves 85. A factor that is not
	// a number counts as 0, and one of 1e30 gives the largest damage instead of an undefined
	// conversion. Kill-all damage skips the factor, so even 0 does not stop it.
	const FCase cases[] = {
		{"a sector of type 75 leaves 1", true, false, 1.0f, 500, 1, false},
		{"and lets a lighter hit through", true, false, 1.0f, 30, 70, false},
		{"a monster is no teammate", false, false, 0.0f, 30, 70, false},
		{"team factor 0", false, true, 0.0f, 30, 100, true},
		{"team factor 0.5", false, true, 0.5f, 31, 85, true},
		{"team factor nan", false, true, nan, 30, 100, true},
		{"team factor out of range saturates", false, true, 1e30f, 30, 0, true},
		{"kill-all damage is never scaled", false, true, 0.0f, 1000000, 0, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		LevelState.TeamDamage = c.TeamFactor;
		APlayerPawn *body = Body(1);
		body->cursector = c.NoKillSector ? &noKill : nullptr;
		AActor *shooter = c.Teammate ? static_cast<AActor *>(Body(2)) : Monster();
		P_InflictDamage(body, nullptr, shooter, c.Damage, NAME_None, 0);
		EXPECT_EQ(G_Players[1].health, c.Health);
		EXPECT_EQ(LastHitWasTeamHit, c.TeamHit);
		// A hit scaled down to nothing ends before the player's bookkeeping, so there is no
		// attacker or flash to check.
		if (c.Health != 100)
		{
			EXPECT_EQ(G_Players[1].lastAttacker, shooter);
			// The flash grows by the damage really taken: 500 points in the type 75 sector are cut
			// to 99 and so is the flash.
			EXPECT_EQ(G_Players[1].painFlashCount, std::min(100, 100 - c.Health));
		}
		// The sector is a local of this test, while the body stays in World beyond it.
		body->cursector = nullptr;
		body->playerrecord = nullptr;
		shooter->playerrecord = nullptr;
		// Clears the flash, attacker and health, which would otherwise add to the next case's
		// figures.
		G_Players[1] = FPlayer{};
		G_Players[2] = FPlayer{};
	}
}

TEST_F(Damage, HealingItemsCoverABlowThatWouldKill)
{
	// The items are found by class name, so plain keepsakes derived under those names are enough.
	FObjectClass *small = ItemClassNamed("ArtiHealth", ATestKeepsake::StaticClass);
	FObjectClass *large = ItemClassNamed("ArtiSuperHealth", ATestKeepsake::StaticClass);
	struct FCase
	{
		const char *Name;
		bool AutoUse;
		int32_t Small, Large;
		int32_t Damage;
		int32_t Health;
		int32_t SmallLeft, LargeLeft;
	};
	// A small item is worth 25 and a large one 100. Three small ones cover 160, as 100 + 75 - 160
	// leaves 15. Against 110 one small item will do, so the large one is kept. Two small and one
	// large cover 230 with 20 left. A single small one reaches 125, short of 160, so it is not
	// wasted and the player dies.
	const FCase cases[] = {
		{"three small items cover 160", true, 3, 0, 160, 15, 0, 0},
		{"small ones are left alone without auto-use", false, 3, 0, 160, 0, 3, 0},
		{"a large one is used without auto-use", false, 0, 2, 160, 40, 0, 1},
		{"small ones first when they cover it", true, 4, 1, 110, 15, 3, 1},
		{"mixed: every small one, then a large one", true, 2, 1, 230, 20, 0, 0},
		{"not enough of either", true, 1, 0, 160, 0, 1, 0},
		{"no item is needed", true, 3, 1, 60, 40, 3, 1},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// Without auto-use only deathmatch uses the items.
		UseSkill(c.AutoUse ? "autousehealth" : "");
		deathmatch = c.AutoUse ? 0 : 1;
		APlayerPawn *body = Body();
		if (c.Small > 0)
			Give(body, *small, c.Small);
		if (c.Large > 0)
			Give(body, *large, c.Large);
		P_InflictDamage(body, nullptr, nullptr, c.Damage, NAME_None, 0);
		EXPECT_EQ(G_Players[1].health, c.Health);
		// A survivor's body matches the player. A dead player stands at 0 while the body shows the
		// full blow: 160 damage leaves it at -60.
		EXPECT_EQ(body->health, c.Health > 0 ? c.Health : 100 + c.Health - c.Damage);
		const AInventory *smallLeft = body->FindInventory(small);
		const AInventory *largeLeft = body->FindInventory(large);
		EXPECT_EQ(smallLeft != nullptr ? smallLeft->Amount : 0, c.SmallLeft);
		EXPECT_EQ(largeLeft != nullptr ? largeLeft->Amount : 0, c.LargeLeft);
		body->playerrecord = nullptr;
		G_Players[1] = FPlayer{};
	}
	deathmatch = 0;
}

TEST_F(Damage, TheFourthGamesKitsHealBelowHalfAndStopWhenTheyDoNot)
{
	FObjectClass *kit = ItemClassNamed("MedicalKit", ADamageKit::StaticClass);
	FObjectClass *patch = ItemClassNamed("MedPatch", ADamageKit::StaticClass);
	struct FCase
	{
		const char *Name;
		int32_t Heal;
		int32_t Damage;
		int32_t Health;
		int Uses;
	};
	// The limit is half of 100. After 75 damage the player has 25, and three uses of 10 bring 35,
	// 45 and 55, where it stops. With no healing each of the two classes is tried once and then
	// given up, hence two uses in place of ten.
	const FCase cases[] = {
		{"above half nothing is used", 10, 40, 60, 0},
		{"kits until half", 10, 75, 55, 3},
		{"a use that does not heal ends the class", 0, 75, 25, 2},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		ADamageKit::Heal = c.Heal;
		ADamageKit::Uses = 0;
		APlayerPawn *body = Body();
		Give(body, *kit, 5);
		Give(body, *patch, 5);
		P_InflictDamage(body, nullptr, nullptr, c.Damage, NAME_None, 0);
		EXPECT_EQ(G_Players[1].health, c.Health);
		EXPECT_EQ(body->health, c.Health);
		EXPECT_EQ(ADamageKit::Uses, c.Uses);
		body->playerrecord = nullptr;
		G_Players[1] = FPlayer{};
	}
}

TEST_F(Damage, APlayersHitIsRemembered)
{
	APlayerPawn *body = Body(1);
	ADamageDummy *monster = Monster();
	G_Players[1].botDriven = 1;
	// 90 + 30 would be 120, so the flash is held at its limit of 100.
	G_Players[1].painFlashCount = 90;
	P_InflictDamage(body, nullptr, monster, 30, NAME_Fire, 0);
	EXPECT_EQ(G_Players[1].health, 70);
	EXPECT_EQ(G_Players[1].painFlashCount, 100);
	EXPECT_EQ(G_Players[1].lastHurtType, FNameRef(NAME_Fire));
	EXPECT_EQ(G_Players[1].lastAttacker, monster);
	EXPECT_EQ(G_Players[1].botLookAround, 1);
	body->playerrecord = nullptr;
}

TEST_F(Damage, ADollWithoutABodyDiesItself)
{
	AActor *doll = World.Spawn<APlayerPawn>();
	// The doll points to the player's record, but no body is set in that record, so there is
	// nobody to pass the hit on to. The doll then takes it itself and the player's health follows.
	doll->playerrecord = &G_Players[1];
	doll->flagword1 |= AActor::MF_SHOOTABLE;
	doll->health = G_Players[1].health = 30;
	P_InflictDamage(doll, nullptr, nullptr, 10, NAME_None, 0);
	EXPECT_EQ(doll->health, 20);
	EXPECT_EQ(G_Players[1].health, 20);
	P_InflictDamage(doll, nullptr, nullptr, 25, NAME_Fire, 0);
	EXPECT_EQ(doll->health, -5);
	EXPECT_EQ(G_Players[1].health, 0);
	// Holds the damage of the killing blow, not the 20 points of health that were left.
	EXPECT_EQ(doll->counter1, 25);
	// The death itself clears the type again when no death state wants it.
	EXPECT_EQ(LastHitDamageType.GetIndex(), int32_t(NAME_Fire));
	EXPECT_EQ(G_Players[1].lifeState, PST_Dead);
	doll->playerrecord = nullptr;
}

TEST_F(Damage, PoisonIsCappedScaledForTeammatesAndPainsEvery64Tics)
{
	APlayerPawn *body = Body(1);
	APlayerPawn *mate = Body(2);
	ADamageDummy *monster = Monster();
	FPlayer &player = G_Players[1];
	P_PoisonPlayer(&player, monster, monster, 60);
	P_PoisonPlayer(&player, monster, monster, 60);
	// Two doses of 60 would make 120; the limit is 100.
	EXPECT_EQ(player.poisonLeft, 100);
	EXPECT_EQ(player.poisonSource, monster);
	player.poisonLeft = 0;
	LevelState.TeamDamage = 0.5f;
	P_PoisonPlayer(&player, mate, mate, 21);
	// 21 x 0.5 is 10.5, with the fraction dropped.
	EXPECT_EQ(player.poisonLeft, 10);
	EXPECT_EQ(player.poisonSource, mate);
	LevelState.TeamDamage = std::numeric_limits<float>::quiet_NaN();
	P_PoisonPlayer(&player, mate, mate, 21);
	// A factor that is not a number adds no poison, and god mode below adds none either, so the 10
	// stays.
	EXPECT_EQ(player.poisonLeft, 10);
	player.stateFlags = PLF_GODMODE;
	P_PoisonPlayer(&player, monster, monster, 21);
	EXPECT_EQ(player.poisonLeft, 10);
	player.stateFlags = 0;

	World.SetLabels(DummyInfo, {{NAME_Pain, &PainState, {}}});
	body->curstate = &SpawnState;
	const APlayerPawn *savedBody = body;
	(void)savedBody;
	struct FStep
	{
		int32_t Tic;
		bool AllowPain;
		int32_t Health;
	};
	// Not a multiple of 64, so the hits below cause no pain and only the health changes.
	LevelState.HubTime = 63;
	P_PoisonDamage(&player, monster, 5, true);
	EXPECT_EQ(player.health, 95);
	EXPECT_EQ(body->health, 95);
	EXPECT_EQ(player.lastAttacker, monster);
	monster->damagetype = NAME_Fire;
	P_PoisonDamage(&player, monster, 200, true);
	EXPECT_EQ(player.health, 0);
	// 95 less the full 200. Poison, like a direct hit, stops the player's health at 0 but lets the
	// body's go below.
	EXPECT_EQ(body->health, -105);
	EXPECT_EQ(body->counter1, 200);
	// The death clears the source's type again: the body has no fire death.
	EXPECT_EQ(body->damagetype, 0);
	EXPECT_EQ(player.lifeState, PST_Dead);
	P_PoisonDamage(&player, monster, 5, true);
	EXPECT_EQ(body->health, -105) << "the dead take no more poison";
	body->playerrecord = mate->playerrecord = nullptr;
	player.body = nullptr;
	P_PoisonDamage(&player, monster, 5, true);  // no body: nothing to hurt
	EXPECT_EQ(player.health, 0);
}

TEST_F(Damage, PoisonPainsTheBodyOnTicsOf64WhenAllowed)
{
	struct FCase
	{
		int32_t Tic;
		bool AllowPain;
		bool Pained;
	};
	// Pain needs both a tic divisible by 64, which includes 0, and the caller's permission. Tic
	// 128 fails for want of permission alone.
	const FCase cases[] = {{64, true, true}, {63, true, false}, {128, false, false}, {0, true, true}};
	// The next line dereferences the pointer, so the test has to end here if the class has no
	// info.
	ASSERT_NE(APlayerPawn::StaticClass.ActorInfo, nullptr);
	World.SetLabels(*APlayerPawn::StaticClass.ActorInfo, {{NAME_Pain, &PainState, {{NAME_Fire, &FirePainState, {}}}}});
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Tic);
		APlayerPawn *body = Body(1);
		body->curstate = &SpawnState;
		// The body's own damage type picks the typed pain state, which is why a pained body is
		// expected in FirePainState.
		body->damagetype = NAME_Fire;
		LevelState.HubTime = c.Tic;
		P_PoisonDamage(&G_Players[1], nullptr, 5, c.AllowPain);
		EXPECT_EQ(body->health, 95);
		EXPECT_EQ(body->curstate, c.Pained ? &FirePainState : &SpawnState);
		body->playerrecord = nullptr;
	}
}

TEST_F(Damage, PainWoundsAndRetaliation)
{
	struct FCase
	{
		const char *Name;
		int32_t Chance;
		uint32_t Flags1, Flags5;
		FNameRef Type;
		// 16 leaves 6 after the hit and 17 leaves 7, so the wound state is taken at 6 and not
		// above it.
		int32_t Health;  // before a 10-point hit
		FActorState *State;
		bool JustHit;
		int Draws;  // from "ActorTakeDamage"
	};
	// Seed 0x00800000: the first draw is 8.
	const FCase cases[] = {
		{"a draw below the chance flinches", 9, 0, 0, NAME_None, 60, &PainState, true, 1},
		{"a draw at the chance does not", 8, 0, 0, NAME_None, 60, &SeeState, false, 1},
		{"the typed pain state", 255, 0, 0, NAME_Fire, 60, &FirePainState, true, 1},
		{"NOPAIN draws nothing", 255, 0, AActor::MF5_NOPAIN, NAME_None, 60, &SeeState, false, 0},
		{"SKULLFLY draws but does not flinch", 255, AActor::MF_SKULLFLY, 0, NAME_None, 60, &SeeState, false, 1},
		{"a wound at woundhealth", 255, 0, 0, NAME_None, 16, &WoundState, false, 0},
		{"no wound above it", 0, 0, 0, NAME_None, 17, &SeeState, false, 1},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FRandomStream *stream = World.Seeded("ActorTakeDamage", 0x00800000);
		ADamageDummy *target = Monster();
		ADamageDummy *attacker = Monster();
		target->painchance = int16_t(c.Chance);
		target->health = c.Health;
		target->flagword1 |= c.Flags1;
		target->flagword5 |= c.Flags5;
		target->reactiontime = 8;
		// The attacker is already the target, so nothing is replaced; the hit merely renews the
		// lock and wakes a target that is still in its spawn state.
		target->target = attacker;
		P_InflictDamage(target, nullptr, attacker, 10, c.Type, 0);
		EXPECT_EQ(target->curstate, c.State);
		EXPECT_EQ((target->flagword1 & AActor::MF_JUSTHIT) != 0, c.JustHit);
		EXPECT_EQ(stream->GetSeed(), StreamSeedAfter(0x00800000, c.Draws));
		// A wound ends the hit before the part that draws for pain and retaliates, so neither of
		// these fields is expected to change.
		if (c.State != &WoundState)
		{
			EXPECT_EQ(target->reactiontime, 0);
			EXPECT_EQ(target->targetlock, 100);
		}
	}
}

TEST_F(Damage, PainChanceMapsOverrideThePlainChance)
{
	FNameMap chances;
	// An entry for the type wins over the plain chance even when it is 0, so fire never causes
	// pain despite the 255. Untyped damage has no entry and falls back to the 255.
	chances.Insert(uint32_t(NAME_Fire))->Value = 0;
	World.State.Hold(DummyInfo.PainChances, &chances);
	World.Seeded("ActorTakeDamage", 0x00800000);
	ADamageDummy *target = Monster();
	target->painchance = 255;
	P_InflictDamage(target, nullptr, nullptr, 10, NAME_Fire, 0);
	EXPECT_EQ(target->curstate, &SpawnState);
	P_InflictDamage(target, nullptr, nullptr, 10, NAME_None, 0);
	EXPECT_EQ(target->curstate, &PainState);
}

TEST_F(Damage, ANewAttackerIsTakenOnlyWhenHostile)
{
	struct FCase
	{
		const char *Name;
		bool Hostile;
		bool HasPrevious, PreviousIsBody, PreviousDead;
		int16_t TIDtoHate;
		bool PreviousReplaced;
	};
	// The old target becomes the previous one if that place is empty, if it holds a monster and no
	// TID is hated, or if it holds a dead player's body. A living player's body is not pushed out,
	// so the monster can still go back to it.
	const FCase cases[] = {
		{"not hostile: nothing changes", false, false, false, false, 0, false},
		{"no previous target", true, false, false, false, 0, true},
		{"a previous monster", true, true, false, false, 0, true},
		{"a previous monster while hating a TID", true, true, false, false, 5, false},
		{"a previous player's body is kept", true, true, true, false, 0, false},
		{"a dead previous player's body", true, true, true, true, 0, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		ADamageDummy *target = Monster();
		ADamageDummy *old = Monster();
		ADamageDummy *attacker = Monster();
		AActor *previous = nullptr;
		if (c.HasPrevious)
			previous = c.PreviousIsBody ? static_cast<AActor *>(Body(3)) : Monster();
		if (previous != nullptr && c.PreviousDead)
			previous->health = 0;
		target->Hostile = c.Hostile;
		target->target = old;
		target->previoustarget = previous;
		target->TIDtoHate = c.TIDtoHate;
		P_InflictDamage(target, nullptr, attacker, 1, NAME_None, 0);
		EXPECT_EQ(target->target, c.Hostile ? attacker : old);
		EXPECT_EQ(target->previoustarget, c.PreviousReplaced ? old : previous);
		EXPECT_EQ(target->curstate, c.Hostile ? &SeeState : &SpawnState);
		EXPECT_EQ(target->targetlock, c.Hostile ? 100 : 0);
		if (previous != nullptr)
			previous->playerrecord = nullptr;
	}
}

TEST_F(Damage, LightningAndPoisonCloudsHaveTheirOwnDraws)
{
	FObjectClass *lightning = ClassNamedOrDerived("Lightning");
	FObjectClass *cloud = ClassNamedOrDerived("PoisonCloud");
	struct FCase
	{
		const char *Name;
		FObjectClass *Inflictor;
		// Cases without lightning start this stream at 0 and expect it to stay there.
		uint32_t LightningSeed;
		bool Monster;
		FActorState *State;
		bool FullBright;
		int LightningDraws, PoisonDraws;
	};
	// Draws: seed 0x05F00000 gives 95, 0x06000000 gives 96.
	const FCase cases[] = {
		{"lightning at 95 flinches", lightning, 0x05F00000, true, &PainState, false, 1, 0},
		{"lightning above glows, a monster howls", lightning, 0x06000000, true, &SpawnState, true, 2, 0},
		{"a glowing non-monster draws no howl", lightning, 0x06000000, false, &SpawnState, true, 1, 0},
		{"a poison cloud flinches, a monster howls", cloud, 0, true, &PainState, false, 0, 1},
		{"a poison cloud and a non-monster", cloud, 0, false, &PainState, false, 0, 0},
		{"a plain missile", &ATestBarrel::StaticClass, 0, true, &PainState, false, 0, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// Seed 0 gives a first draw of 0, below the chance of 255, so the ordinary pain draw
		// cannot fail and the inflictor alone decides the outcome.
		World.Seeded("ActorTakeDamage", 0);
		FRandomStream *flash = World.Seeded("LightningDamage", c.LightningSeed);
		FRandomStream *poison = World.Seeded("PoisonDamage", 0x12345678);
		ADamageDummy *target = Monster();
		target->painchance = 255;
		// Cleared first and then set on demand, so the case does not depend on what the class
		// defaults contain.
		target->flagword3 &= ~AActor::MF3_ISMONSTER;
		if (c.Monster)
			target->flagword3 |= AActor::MF3_ISMONSTER;
		AActor *inflictor = World.Spawn(*c.Inflictor);
		inflictor->flagword1 = 0;
		inflictor->flagword2 |= AActor::MF2_NODAMAGETHRUST;
		P_InflictDamage(target, inflictor, nullptr, 1, NAME_None, 0);
		EXPECT_EQ(target->curstate, c.State);
		EXPECT_EQ((target->drawflags & 0x10) != 0, c.FullBright);
		EXPECT_EQ(flash->GetSeed(), StreamSeedAfter(c.LightningSeed, c.LightningDraws));
		EXPECT_EQ(poison->GetSeed(), StreamSeedAfter(0x12345678, c.PoisonDraws));
	}
}

TEST_F(Damage, APainStateThatDestroysTheTargetEndsTheHit)
{
	World.SetLabels(DummyInfo, {{NAME_Spawn, &SpawnState, {}},
	                            {NAME_See, &SeeState, {}},
	                            {NAME_Pain, &DestroyingPainState, {}}});
	ADamageDummy *target = Monster();
	ADamageDummy *attacker = Monster();
	target->painchance = 255;
	target->reactiontime = 8;
	// A target that lived on would take up the attacker and lose its reaction time. Both staying
	// away shows that the hit stopped right after the pain state's action.
	target->Hostile = true;
	P_InflictDamage(target, nullptr, attacker, 1, NAME_None, 0);
	EXPECT_NE(target->ObjectFlags & OF_PendingDestroy, 0u);
	EXPECT_EQ(target->reactiontime, 8);
	EXPECT_EQ(target->target, nullptr);
	P_InflictDamage(target, nullptr, attacker, 1, NAME_None, 0);
	// The first hit took 1 from 60 before the pain state ran, and the second must change nothing.
	EXPECT_EQ(target->health, 59) << "a destroyed target takes nothing more";
}

TEST_F(Damage, TheSuicideCheatGetsPastInvulnerability)
{
	APlayerPawn *body = Body(1);
	// The body starts unshootable, invulnerable and in god mode, each of which stands in the way
	// of an ordinary hit. The cheat has to get past all three, and the body must not be left
	// shootable afterwards.
	body->flagword1 &= ~AActor::MF_SHOOTABLE;
	body->flagword2 |= AActor::MF2_INVULNERABLE;
	G_Players[1].stateFlags = PLF_GODMODE;
	G_CheatSuicide(1);
	EXPECT_LE(body->health, 0);
	EXPECT_EQ(LastHitDamageType, FNameRef(NAME_Suicide));
	EXPECT_EQ(body->flagword1 & AActor::MF_SHOOTABLE, 0u);
	EXPECT_EQ(body->flagword2 & AActor::MF2_INVULNERABLE, 0u);
	body->playerrecord = nullptr;
}

TEST_F(Damage, DeathCreditsTheSourceAndKeepsTheKillingBlow)
{
	ADamageDummy *target = Monster();
	ADamageDummy *attacker = Monster();
	AActor *missile = World.Spawn<ATestBarrel>();
	missile->flagword1 = 0;
	missile->flagword2 |= AActor::MF2_NODAMAGETHRUST;
	// 70 points against 60 health. The attacker is credited as the killer and the missile as the
	// inflictor, while counter1 keeps the whole 70.
	P_InflictDamage(target, missile, attacker, 70, NAME_Fire, 0);
	EXPECT_EQ(target->Deaths, 1);
	EXPECT_EQ(target->Killer, attacker);
	EXPECT_EQ(target->KilledBy, missile);
	EXPECT_EQ(target->counter1, 70);
	EXPECT_EQ(target->damagetype, int32_t(NAME_Fire));
	P_InflictDamage(target, missile, attacker, 70, NAME_Fire, 0);
	// The dummy's Die leaves its health below 0, and that alone must turn the second hit away.
	EXPECT_EQ(target->Deaths, 1) << "the dead are not killed again";
}

TEST_F(Damage, ItemsAreTouchedOnlyWithinReachAndAlive)
{
	struct FCase
	{
		const char *Name;
		double ItemZ;
		int32_t Health;
		bool Touched;
	};
	// Both ends count as within reach: from 32 units below the toucher's feet up to its height of
	// 56. Half a unit beyond either end is refused.
	const FCase cases[] = {
		{"at the feet", 0, 100, true},
		{"at the top", 56, 100, true},
		{"above the top", 56.5, 100, false},
		{"32 below", -32, 100, true},
		{"further below", -32.5, 100, false},
		{"a dead toucher", 0, 0, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		ADamageTouchProbe *item = World.Spawn<ADamageTouchProbe>();
		// Scaled by hand to keep the half units: -32.5 becomes -2129920.
		item->Z = fixed_t(c.ItemZ * 65536.0);
		ADamageDummy *toucher = Monster();
		toucher->height = 56 * FRACUNIT;
		toucher->health = c.Health;
		P_TryTouchItem(item, toucher);
		EXPECT_EQ(item->ToucherSeen, c.Touched ? toucher : nullptr);
	}
}

TEST_F(Damage, ABotsGoalIsClearedWhenItsBodyTouchesIt)
{
	APlayerPawn *body = Body(1);
	body->height = 56 * FRACUNIT;
	ADamageTouchProbe *item = World.Spawn<ADamageTouchProbe>();
	G_Players[1].botDriven = 1;
	G_Players[1].botGoal = item;
	P_TryTouchItem(item, body);
	// Reaching the goal moves it to botPrevGoal and empties botGoal. The item is still touched as
	// usual, so the bot's bookkeeping does not replace the pickup.
	EXPECT_EQ(G_Players[1].botGoal, nullptr);
	EXPECT_EQ(G_Players[1].botPrevGoal, item);
	EXPECT_EQ(item->ToucherSeen, body);
	body->playerrecord = nullptr;
}
}  // namespace

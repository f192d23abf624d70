// The actions that change the running actor itself, run from parsed
// definitions on a one-room level: flag setters, stopping and forgetting
// targets, fading, translucency modes, gravity, recoil, seeker steering,
// argument countdowns, killing children and masters past armour, and the
// respawn at the map spot.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "actordefs/d_actions.h"
#include "actordefs/d_genericactions.h"
#include "actordefs/defaults.h"
#include "core/dthinker.h"
#include "core/name.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "play/world/a_teleport.h"
#include "render/r_blendstyle.h"
#include "render/r_tables.h"
#include "render/r_things.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/support/levelfixture.h"
#include "tests/support/skilltext.h"

// Carried, it takes every point of damage that armour may take.
class ALifeActWard : public AInventory
{
	DECLARE_OBJECT_CLASS(ALifeActWard, AInventory)
public:
	// The reduced amount goes back through the reference, so a body wearing this loses no health
	// to damage that asks its inventory first. Lost health in the master test therefore means the
	// armour was bypassed.
	void ReduceDamage(int32_t, FNameRef, int32_t &newDamage) override { newDamage = 0; }
};
class ALifeActPawn : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(ALifeActPawn, APlayerPawn)
};
DEFINE_OBJECT_CLASS(ALifeActWard)
DEFINE_OBJECT_CLASS(ALifeActPawn)

namespace
{
// A full circle is 2^32 angle units, so a degree is 4294967296 / 360 = 11930464.7, cut to a whole
// number. Eighty of them fall about 57 units short of the true 80 degrees, far inside the
// tolerance used below.
constexpr angle_t OneDegree = 11930464;
constexpr fixed_t FullAlpha = FRACUNIT;
constexpr int EveryStat = 128;

void PawnDefaults()
{
	SetDefaultInt(DP_Radius, 16 * FRACUNIT);
	SetDefaultInt(DP_Height, 56 * FRACUNIT);
	SetDefaultInt(DP_Health, 100);
	// Without MF_SHOOTABLE the damage code passes the body by, and the armour check would succeed
	// whether the ward worked or not.
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE));
}

FActorClassInfo WardInfo = TestClassInfo(ALifeActWard::StaticClass, nullptr);
FActorClassInfo PawnInfo = TestClassInfo(ALifeActPawn::StaticClass, PawnDefaults);

// Tests hold plain pointers to actors that an action may have removed. The flag tells a removed
// one apart, and must be read before DObject::DestroyPendingObjects runs.
bool IsGone(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

int LiveActorsOf(const FObjectClass *type)
{
	FThinkerWalker walker(&AActor::StaticClass, EveryStat);
	int count = 0;
	// The class must match exactly, so subclasses are not counted, and actors already marked for
	// destruction are skipped even if the walker still meets them.
	while (DThinker *thinker = walker.Next())
		count += thinker->FetchClass() == type && !IsGone(thinker) ? 1 : 0;
	return count;
}

class LifeAction : public testing::Test
{
protected:
	LifeAction() : World(ActionRoomMap())
	{
		PrepareActorInfoOnce();
		FScopedState &state = World.State;
		state.Hold(CurrentActionState).Hold(ActionCallWords).Keep(LastHitDamageType).Keep(LastHitWasTeamHit);
		state.Hold(G_Players).Hold(G_PlayerInGame).Hold(Game, FGameState{});
		// Thinkers sit in global lists, not in the fixture. Left there, this test's actors would
		// be met by the next test's walkers.
		state.OnExit([] { DThinker::ClearAllThinkers(); });
		World.UseClass(WardInfo);
		World.UseClass(PawnInfo);
		// A player's body takes damage at the normal skill's factor.
		UseSkillText(World.State, "skill normal");
	}

	// The package's action declarations must be parsed before Define uses their names. The check
	// stands here and not in the constructor because a fatal assertion needs a function returning
	// void; when it fails, the test body is not run.
	void SetUp() override { ASSERT_EQ(ParseDefinitions(PackageActions(), "actors/actions.txt"), ""); }

	// Defines ACTOR name with the body's properties, a Spawn and a Death
	// state and one state per call; the calls' states in order.
	std::vector<const FActorState *> Define(const char *name, const std::string &body,
	                                        const std::vector<std::string> &calls)
	{
		// The body goes in ahead of the States block, so its lines need their own leading space
		// and line end, as in " Health 60\n Monster\n". The duration of -1 keeps an actor in its
		// state for good, so no state changes by itself.
		std::string text = std::string("ACTOR ") + name + "\n{\n Radius 16\n Height 56\n" + body +
		                   " States\n {\n Spawn:\n  TNT1 A -1\n  Stop\n Death:\n  TNT1 B -1\n  Stop\n Calls:\n";
		// One frame letter makes one state per call. A line with two letters would make two states
		// and shift the calls after it.
		for (const std::string &call : calls)
			text += "  TNT1 A -1 " + call + "\n";
		text += "  Stop\n }\n}\n";
		EXPECT_EQ(ParseDefinitions(text, "DECORATE"), "");
		std::vector<const FActorState *> states;
		// A class that was not made gives an empty list, which the callers' size checks turn into
		// a stop before anything is indexed.
		FObjectClass *type = ClassNamed(name);
		if (type == nullptr)
			return states;
		// The states of a label lie side by side in the order written, so call i is the label's
		// first state plus i.
		const FActorState *first = type->ActorInfo->FindState(FNameRef("Calls").GetIndex());
		for (size_t i = 0; first != nullptr && i < calls.size(); ++i)
			states.push_back(first + i);
		return states;
	}

	AActor *SpawnNamed(const char *name, double x, double y)
	{
		FObjectClass *type = ClassNamed(name);
		EXPECT_NE(type, nullptr) << name;
		return type != nullptr ? World.Spawn(*type, x, y) : nullptr;
	}

	// Runs the action without entering its state: the actor's curstate stays as it was unless the
	// action itself changes it, which the countdown and respawn tests rely on.
	static void Run(const FActorState *state, AActor *actor)
	{
		// The action function receives only the actor, so the state it runs from, and with it the
		// call's arguments, has to be reachable through this global. It is cleared afterwards so
		// that no later action sees a stale state.
		CurrentActionState = const_cast<FActorState *>(state);
		state->Action(actor);
		CurrentActionState = nullptr;
	}

	// Members are destroyed in reverse order, so World goes first, while the definitions its
	// actors were made from are still in place.
	FDefinitionsScope Definitions;
	FLevelFixture World;
};
}  // namespace

TEST_F(LifeAction, FlagSettersStopAndClearTarget)
{
	const auto calls = Define("LifeFlags", "", {"A_SetSolid", "A_UnsetSolid", "A_SetFloat", "A_UnsetFloat"});
	ASSERT_EQ(calls.size(), 4u);
	struct FCase
	{
		const char *Name;
		int Call;
		// Both hold only the three watched bits. The extra bit in some rows shows that a setter
		// leaves its neighbour alone: unsetting solid from solid and float must leave float.
		uint32_t Before, After;
	} cases[] = {
		{"set solid", 0, 0, AActor::MF_SOLID},
		{"unset solid", 1, AActor::MF_SOLID | AActor::MF_FLOAT, AActor::MF_FLOAT},
		{"set float", 2, AActor::MF_SOLID, AActor::MF_SOLID | AActor::MF_FLOAT},
		{"unset float takes the floating move too", 3, AActor::MF_FLOAT | AActor::MF_INFLOAT | AActor::MF_SOLID,
		 AActor::MF_SOLID},
	};
	AActor *actor = SpawnNamed("LifeFlags", 100, 100);
	ASSERT_NE(actor, nullptr);
	constexpr uint32_t Watched = AActor::MF_SOLID | AActor::MF_FLOAT | AActor::MF_INFLOAT;
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// Replaces just the watched bits and keeps the rest of the actor's flags, so one actor can
		// serve the whole table.
		actor->flagword1 = (actor->flagword1 & ~Watched) | c.Before;
		Run(calls[size_t(c.Call)], actor);
		EXPECT_EQ(actor->flagword1 & Watched, c.After);
	}

	const auto more = Define("LifeStopper", "", {"A_Stop", "A_ClearTarget"});
	AActor *other = SpawnNamed("LifeStopper", 200, 100);
	other->MomX = other->MomY = other->MomZ = 5 * FRACUNIT;
	// The three links are set to a real actor first; had they started null, the checks after
	// A_ClearTarget would pass without it doing anything.
	other->target = other->previoustarget = other->alerttarget = actor;
	Run(more[0], other);
	EXPECT_EQ(other->MomX, 0);
	EXPECT_EQ(other->MomY, 0);
	EXPECT_EQ(other->MomZ, 0);
	Run(more[1], other);
	EXPECT_EQ(other->target, nullptr);
	EXPECT_EQ(other->previoustarget, nullptr);
	EXPECT_EQ(other->alerttarget, nullptr);
}

// Ten steps of a tenth leave 6 of 65536: still there, gone on the eleventh.
TEST_F(LifeAction, FadeOutRemovesOnTheEleventhCallAndFadeInHasNoCeiling)
{
	const auto calls = Define("LifeFader", "", {"A_FadeOut", "A_FadeOut(0)", "A_FadeOut(0.5)", "A_FadeIn(0.75)",
	                                            "A_FadeIn"});
	ASSERT_EQ(calls.size(), 5u);
	// No argument and 0 both mean a tenth: 0.1 of 65536 is 6553 after truncation, ten steps take
	// 65530 and leave 6, and the eleventh falls below zero.
	for (int call : {0, 1})
	{
		SCOPED_TRACE(call);
		AActor *actor = SpawnNamed("LifeFader", 100, 100);
		actor->alpha = FullAlpha;
		actor->renderstyle = STYLE_Normal;
		for (int i = 0; i < 10; ++i)
			Run(calls[size_t(call)], actor);
		EXPECT_FALSE(IsGone(actor));
		EXPECT_EQ(actor->alpha, 6);
		// The force-opaque bit lives in the style's top byte. While it is set the alpha is
		// ignored, so fading has to clear it and keep the other bits.
		EXPECT_EQ(actor->renderstyle, STYLE_Normal & ~(uint32_t(STYLEF_ForceOpaque) << 24))
			<< "the alpha takes effect";
		Run(calls[size_t(call)], actor);
		EXPECT_TRUE(IsGone(actor));
	}

	AActor *halves = SpawnNamed("LifeFader", 100, 100);
	halves->alpha = FullAlpha;
	Run(calls[2], halves);
	EXPECT_FALSE(IsGone(halves));
	// Half is exactly 32768, so the second call lands on 0 and not below it: an alpha of 0 already
	// removes the actor.
	Run(calls[2], halves);
	EXPECT_TRUE(IsGone(halves));

	AActor *brighter = SpawnNamed("LifeFader", 100, 100);
	brighter->alpha = FullAlpha;
	brighter->renderstyle = STYLE_Normal;
	Run(calls[3], brighter);
	// 0.75 is 49152, giving 65536 + 49152 = 114688, and the default step then adds 6553 for
	// 121241. Neither sum is held to full alpha.
	EXPECT_EQ(brighter->alpha, FullAlpha + 49152);
	EXPECT_EQ(brighter->renderstyle & (uint32_t(STYLEF_ForceOpaque) << 24), 0u);
	Run(calls[4], brighter);
	EXPECT_EQ(brighter->alpha, FullAlpha + 49152 + 6553);
}

TEST_F(LifeAction, TranslucencyModesAndGravityLimits)
{
	struct FCase
	{
		// The rows cover the default mode, modes 0, 1 and 2, a mode past those that falls to
		// additive, and alphas outside 0 to 1, which are held to the nearer end: 3 becomes 1 and
		// -1 becomes 0.
		const char *Call;
		fixed_t Alpha;
		uint32_t Style;
	} translucency[] = {
		{"A_SetTranslucent(0.5)", FRACUNIT / 2, STYLE_Translucent},
		{"A_SetTranslucent(0.5, 0)", FRACUNIT / 2, STYLE_Translucent},
		{"A_SetTranslucent(0.25, 2)", FRACUNIT / 4, RenderStyleTable[2]},
		{"A_SetTranslucent(1, 1)", FRACUNIT, STYLE_Add},
		{"A_SetTranslucent(1, 5)", FRACUNIT, STYLE_Add},
		{"A_SetTranslucent(3, 0)", FRACUNIT, STYLE_Translucent},
		{"A_SetTranslucent(-1, 0)", 0, STYLE_Translucent},
	};
	std::vector<std::string> texts;
	for (const FCase &c : translucency)
		texts.push_back(c.Call);
	const auto calls = Define("LifeGhost", "", texts);
	ASSERT_EQ(calls.size(), std::size(translucency));
	AActor *actor = SpawnNamed("LifeGhost", 100, 100);
	for (size_t i = 0; i < std::size(translucency); ++i)
	{
		SCOPED_TRACE(translucency[i].Call);
		actor->renderstyle = STYLE_Normal;
		// None of the rows expects 12345, so an action that left the alpha alone would fail.
		actor->alpha = 12345;
		Run(calls[i], actor);
		EXPECT_EQ(actor->alpha, translucency[i].Alpha);
		EXPECT_EQ(actor->renderstyle, translucency[i].Style);
	}

	const auto gravity = Define("LifeFeather", "", {"A_SetGravity(2)", "A_SetGravity(-1)", "A_SetGravity(0.5)"});
	AActor *feather = SpawnNamed("LifeFeather", 100, 100);
	const fixed_t expected[] = {FRACUNIT, 0, FRACUNIT / 2};
	for (size_t i = 0; i < gravity.size(); ++i)
	{
		SCOPED_TRACE(i);
		// The same actor takes the calls in turn, so the results also show that the argument
		// replaces the gravity and does not scale the last one: after 0, 0.5 still gives a half.
		Run(gravity[i], feather);
		EXPECT_EQ(feather->gravity, expected[i]);
	}
}

TEST_F(LifeAction, RecoilPushesAgainstTheFacing)
{
	const auto calls = Define("LifeKicker", "", {"A_Recoil(10)"});
	AActor *actor = SpawnNamed("LifeKicker", 100, 100);
	struct FCase
	{
		angle_t Angle;
		// The push alone, in map units: ten units opposite the facing, which at 45 degrees is 10 x
		// 0.7071 = 7.07 on both axes.
		double X, Y;
	} cases[] = {{0, -10, 0}, {ANGLE_90, 0, -10}, {ANGLE_180, 10, 0}, {ANGLE_45, -7.07, -7.07}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Angle);
		actor->Angle = c.Angle;
		// Starting with one unit of speed shows that the push is added to the momentum and does
		// not replace it: facing 0 gives 1 - 10 = -9.
		actor->MomX = FRACUNIT;
		actor->MomY = 0;
		Run(calls[0], actor);
		EXPECT_NEAR(double(actor->MomX) / FRACUNIT, 1 + c.X, 0.01);
		EXPECT_NEAR(double(actor->MomY) / FRACUNIT, c.Y, 0.01);
	}
}

// 120 is held to 90: a target 100 degrees round is past the threshold, so
// the turn is half of it held to 5 degrees; 80 degrees round turns at once.
TEST_F(LifeAction, SeekerMissileLimitsItsDegrees)
{
	const auto calls = Define("LifeSeeker", " Speed 10\n +MISSILE\n +NOGRAVITY\n +SEEKERMISSILE\n",
	                          {"A_SeekerMissile(120, 5)", "A_SeekerMissile(0, 0)"});
	ASSERT_EQ(calls.size(), 2u);
	struct FCase
	{
		const char *Name;
		int Call;
		// A point 100 units away at 100 degrees is (100 cos 100, 100 sin 100) = (-17.36, 98.48);
		// the mirrored x puts it at 80 degrees. The two decimals are why the direct turn is
		// allowed half a degree, while the capped turn must be exact.
		double TargetX, TargetY;  // from the missile at (200, 100)
		angle_t Turn;
		angle_t Tolerance;
	} cases[] = {
		{"past the threshold", 0, -17.36, 98.48, 5 * OneDegree, 0},
		{"within the threshold", 0, 17.36, 98.48, 80 * OneDegree, OneDegree / 2},
		{"no threshold, no turn", 1, -17.36, 98.48, 0, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		AActor *missile = SpawnNamed("LifeSeeker", 200, 100);
		AActor *target = World.Spawn<ALevelWalker>(200 + c.TargetX, 100 + c.TargetY);
		missile->Angle = 0;
		// The steering follows seektarget, which is separate from the target link that names a
		// missile's owner.
		missile->seektarget = target;
		Run(calls[size_t(c.Call)], missile);
		// The unsigned difference read as signed gives the short way round, so an angle one unit
		// under zero is off by -1 and not by four billion. Widening to 64 bits keeps std::abs
		// defined for the lowest 32-bit value.
		const int64_t error = int64_t(int32_t(missile->Angle - c.Turn));
		EXPECT_LE(std::abs(error), int64_t(c.Tolerance)) << missile->Angle;
		missile->Destroy();
		target->Destroy();
	}
}

TEST_F(LifeAction, CountdownArgEndsByKindOfActor)
{
	const auto calls = Define("LifeCounter", "", {"A_CountdownArg(1)", "A_CountdownArg(2)", "A_CountdownArg(0)",
	                                              "A_CountdownArg(6)"});
	ASSERT_EQ(calls.size(), 4u);
	struct FCase
	{
		const char *Name;
		int Call;
		int32_t Arg0, Arg1;
		// The action's argument counts from 1 while args counts from 0, so 1 must lower args[0]
		// only and 2 must lower args[1] only.
		int32_t Arg0After, Arg1After;
	} counts[] = {
		{"1 counts argument 0", 0, 3, 3, 2, 3},
		{"2 counts argument 1", 1, 3, 3, 3, 2},
		{"0 does nothing", 2, 3, 3, 3, 3},
		{"6 does nothing", 3, 3, 3, 3, 3},
	};
	AActor *actor = SpawnNamed("LifeCounter", 100, 100);
	// A count that has not run out must leave the actor in this state.
	const FActorState *spawn = actor->curstate;
	for (const FCase &c : counts)
	{
		SCOPED_TRACE(c.Name);
		actor->args[0] = c.Arg0;
		actor->args[1] = c.Arg1;
		Run(calls[size_t(c.Call)], actor);
		EXPECT_EQ(actor->args[0], c.Arg0After);
		EXPECT_EQ(actor->args[1], c.Arg1After);
		EXPECT_EQ(actor->curstate, spawn);
	}

	// From 0 to -1: a shootable monster dies, anything else not a missile
	// goes to its Death state, a missile explodes.
	AActor *monster = SpawnNamed("LifeCounter", 100, 100);
	monster->flagword1 |= AActor::MF_SHOOTABLE;
	monster->health = 40;
	// The end is tested on the value before the step, so a count already at 0 ends now and is left
	// at -1.
	monster->args[0] = 0;
	Run(calls[0], monster);
	EXPECT_EQ(monster->args[0], -1);
	EXPECT_LE(monster->health, 0);

	AActor *thing = SpawnNamed("LifeCounter", 150, 100);
	thing->flagword1 &= ~AActor::MF_SHOOTABLE;
	thing->args[0] = 0;
	Run(calls[0], thing);
	EXPECT_EQ(thing->curstate, thing->FindState(NAME_Death));

	AActor *missile = SpawnNamed("LifeCounter", 200, 100);
	// Shootable as well as a missile, to show which kind wins: the explosion is chosen and the
	// health of 40 stays untouched.
	missile->flagword1 |= AActor::MF_MISSILE | AActor::MF_SHOOTABLE;
	missile->health = 40;
	missile->args[0] = 0;
	Run(calls[0], missile);
	EXPECT_EQ(missile->flagword1 & AActor::MF_MISSILE, 0u) << "exploded";
	EXPECT_EQ(missile->health, 40) << "not shot";
}

// Every child dies, a child killed before is not hurt again, the others
// live; a master dies past the armour a player's body wears.
TEST_F(LifeAction, KillChildrenAndMasterPastArmour)
{
	const auto calls = Define("LifeMaster", " Health 100\n +SOLID\n +SHOOTABLE\n", {"A_KillChildren", "A_KillMaster"});
	ASSERT_EQ(calls.size(), 2u);
	AActor *master = SpawnNamed("LifeMaster", 100, 100);
	std::vector<AActor *> children;
	for (double x : {200.0, 260.0, 320.0})
	{
		AActor *child = SpawnNamed("LifeMaster", x, 100);
		// Master, children and stranger share one class, so this link alone decides who dies.
		child->summoner = master;
		children.push_back(child);
	}
	// A second kill would push the health below 0, so finding exactly 0 afterwards proves that the
	// dead child was skipped.
	children[2]->health = 0;
	AActor *stranger = SpawnNamed("LifeMaster", 400, 100);

	Run(calls[0], master);
	EXPECT_LE(children[0]->health, 0);
	EXPECT_LE(children[1]->health, 0);
	EXPECT_EQ(children[2]->health, 0);
	EXPECT_EQ(stranger->health, 100);
	EXPECT_EQ(master->health, 100);

	auto *body = static_cast<ALifeActPawn *>(World.Spawn<ALifeActPawn>(100, 200));
	FPlayer *player = &G_Players[0];
	// Player record and body point at each other and start with equal health, because damage to a
	// player's body works on both.
	body->playerrecord = player;
	player->body = body;
	player->health = body->health = 100;
	G_PlayerInGame[0] = 1;
	auto *ward = static_cast<ALifeActWard *>(World.Spawn<ALifeActWard>(0, 0));
	ward->JoinOwner(body);
	// The ward works for damage that armour may take.
	P_InflictDamage(body, nullptr, nullptr, 10, FNameRef(NAME_None), 0);
	// Fatal on purpose: if the ward did not stop an ordinary 10 points, the death further down
	// would say nothing about getting past armour.
	ASSERT_EQ(body->health, 100);

	Run(calls[1], stranger);
	EXPECT_EQ(body->health, 100) << "no master, nothing";
	AActor *child = SpawnNamed("LifeMaster", 300, 200);
	child->summoner = body;
	Run(calls[1], child);
	EXPECT_LE(body->health, 0) << "past the armour";
	EXPECT_EQ(child->health, 100);
}

TEST_F(LifeAction, RespawnAtTheMapSpot)
{
	const auto calls = Define("LifeReborn", " Health 60\n Monster\n", {"A_Respawn", "A_Respawn(0)", "A_Respawn(1)"});
	ASSERT_EQ(calls.size(), 3u);
	struct FCase
	{
		const char *Name;
		int Call;
		bool Friendly;
		bool Occupied;
		bool Respawns;
		int Fogs;
		// How much the level's monster total grows. A respawned monster counts as one more to
		// kill; a friendly one does not.
		int TotalRise;
	} cases[] = {
		{"a monster", 0, false, false, true, 1, 1},
		{"without fog", 1, false, false, true, 0, 1},
		{"with fog", 2, false, false, true, 1, 1},
		{"a friend keeps its side and the total", 0, true, false, true, 1, 0},
		{"an occupied spot", 0, false, true, false, 0, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// Placed away from the map spot at (100, 100), so the position checks can only pass if the
		// action moved it.
		AActor *actor = SpawnNamed("LifeReborn", 400, 200);
		actor->spawnspotx = 100;
		actor->spawnspoty = 100;
		// Dead: lying, not solid, not shootable, not counted, hidden.
		actor->health = -5;
		// A corpse is low. Respawning has to restore the class's 56 units, or the monster would
		// come back with the body of a corpse.
		actor->height = 8 * FRACUNIT;
		actor->flagword1 = (actor->flagword1 & ~(AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_COUNTKILL)) |
		                   AActor::MF_CORPSE | (c.Friendly ? AActor::MF_FRIENDLY : 0u);
		actor->drawflags |= RF_Invisible;
		// Its side stays its own; what its class does not set goes.
		actor->flagword2 |= AActor::MF2_DORMANT;
		actor->flagword3 |= AActor::MF3_NOSIGHTCHECK | AActor::MF3_HUNTPLAYERS;
		actor->flagword4 |= AActor::MF4_NOHATEPLAYERS;
		P_EnterState(actor, actor->FindState(NAME_Death));
		// Null unless the spot is occupied. The failing branch below uses it unchecked, so a row
		// that does not respawn must also be an occupied one.
		AActor *blocker = c.Occupied ? World.Spawn<ALevelCrate>(100, 100) : nullptr;
		// Both counts are read after the actor is spawned and just before the call, so neither the
		// spawn nor fog left by earlier rows enters the differences.
		const int32_t total = LevelState.TotalMonsters;
		const int fogs = LiveActorsOf(&ATeleportFog::StaticClass);

		Run(calls[size_t(c.Call)], actor);

		EXPECT_EQ(LevelState.TotalMonsters - total, c.TotalRise);
		EXPECT_EQ(LiveActorsOf(&ATeleportFog::StaticClass) - fogs, c.Fogs);
		EXPECT_EQ((actor->flagword1 & AActor::MF_FRIENDLY) != 0, c.Friendly);
		if (c.Respawns)
		{
			EXPECT_EQ(actor->X, Units(100));
			EXPECT_EQ(actor->Y, Units(100));
			EXPECT_EQ(actor->Z, 0);
			EXPECT_EQ(actor->height, Units(56));
			EXPECT_EQ(actor->health, 60);
			EXPECT_NE(actor->flagword1 & AActor::MF_SOLID, 0u);
			EXPECT_NE(actor->flagword1 & AActor::MF_SHOOTABLE, 0u);
			EXPECT_EQ(actor->flagword1 & AActor::MF_CORPSE, 0u);
			EXPECT_EQ(actor->drawflags & RF_Invisible, 0u);
			EXPECT_EQ(actor->curstate, actor->spawnlabelstate);
			EXPECT_EQ(actor->flagword2 & AActor::MF2_DORMANT, 0u);
			EXPECT_EQ(actor->flagword3 & (AActor::MF3_NOSIGHTCHECK | AActor::MF3_HUNTPLAYERS),
			          AActor::MF3_NOSIGHTCHECK | AActor::MF3_HUNTPLAYERS);
			EXPECT_NE(actor->flagword4 & AActor::MF4_NOHATEPLAYERS, 0u);
		}
		else
		{
			EXPECT_EQ(actor->health, -5);
			EXPECT_EQ(actor->flagword1 & AActor::MF_SOLID, 0u) << "may try again later";
			EXPECT_EQ(actor->curstate, actor->FindState(NAME_Death));
			blocker->Destroy();
			// The refused attempt left the actor dead but intact, so the same call succeeds once
			// the crate is gone.
			Run(calls[size_t(c.Call)], actor);
			EXPECT_EQ(actor->health, 60) << "the next try, with the spot free";
		}
		// A respawned body would otherwise stand on the map spot and block the next row.
		actor->Destroy();
		DObject::DestroyPendingObjects();
	}
}

// These actions change the actor, never the answer of a running chain.
TEST_F(LifeAction, NothingReachesARunningChain)
{
	const auto calls = Define("LifeQuiet", " Health 50\n +SHOOTABLE\n",
	                          {"A_SetSolid", "A_Stop", "A_ClearTarget", "A_FadeIn", "A_SetTranslucent(0.5)",
	                           "A_SetGravity(0.5)", "A_Recoil(2)", "A_SeekerMissile(10, 10)", "A_CountdownArg(1)",
	                           "A_KillChildren", "A_KillMaster"});
	AActor *actor = SpawnNamed("LifeQuiet", 100, 100);
	// High enough that the single A_CountdownArg(1) takes it to 4 without ending the count, which
	// would kill this shootable actor halfway through the list.
	actor->args[0] = 5;
	for (const FActorState *call : calls)
	{
		// The chain starts with the marker 2, so an action that reported success or failure would
		// overwrite it.
		StateChainRecord chain{nullptr, nullptr, 2};
		FActiveStateChainScope scope(&chain);
		Run(call, actor);
		// The states are contiguous, so the pointer difference is the index of the call that
		// failed.
		EXPECT_EQ(chain.Result, 2) << call - calls[0];
	}
	EXPECT_EQ(actor->args[0], 4);
	EXPECT_EQ(actor->health, 50);
}

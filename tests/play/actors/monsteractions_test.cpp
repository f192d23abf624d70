// The attack decisions of monsters with their own attack logic (the missile
// start, the charge distance, a friend in the line of fire) and the generic
// monster actions: the rail that trails a moving target, the pain, death and
// gib sounds, dying on command, the cooperative boss's boost and the
// explosions with their hooks, floor splash and alert.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actordefs/defaults.h"
#include "core/m_random.h"
#include "core/name.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "maps/p_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_monsteractions.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "render/r_tables.h"
#include "sound/s_soundtable.h"
#include "tests/play/actors/actors_support.h"
#include "tests/play/actors/movement_support.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/levelfixture.h"
#include "tests/support/skilltext.h"

// What the explosions and the rail hand on (recorders.cmake routes the calls
// here); while Recording is off they pass straight through.
namespace
{
// The wrappers below write here during an action and the tests read it afterwards. FActionLevel
// puts in a fresh copy with Recording on when it is built and a blank one when it goes, so no case
// sees the calls of the case before and other tests in the program get the real functions.
struct FActionCalls
{
	bool Recording = false;
	std::vector<std::string> Log;
	// Angle and pitch are copied while the call runs, so they show where the shooter faced as it
	// fired, whatever the action does to it later.
	angle_t RailAngle = 0;
	int32_t RailPitch = 0;
	FRailAttack Rail;
	FSector *AlertSector = nullptr;
	AActor *AlertTarget = nullptr;
	// Read inside the alert call, which lets a test tell that the stamp had already moved on
	// before the flood began.
	int32_t WalkStampAtAlert = 0;
};
FActionCalls ActionCalls;

// The class hooks write to this same list as the wrappers, so the order of hook, blast, splash and
// alert can be compared as one sequence.
void Note(const std::string &line)
{
	ActionCalls.Log.push_back(line);
}
}  // namespace

extern "C" {
// These names follow the linker's wrap convention: a call to the symbol lands in __wrap_ and
// __real_ reaches the wrapped function. The rest of the name is the mangled signature, here two
// AActor pointers, two ints, a const char pointer and two bools. If a parameter type of
// P_BlastRadius changes, its symbol changes too, and the names here and in the linker's list must
// follow. The C linkage keeps them from being mangled again.
void __real__Z13P_BlastRadiusP6AActorS0_iiPKcbb(AActor *spot, AActor *source, int32_t damage, int32_t distance,
                                                 const char *type, bool hurtSource, bool doDamage);
void __real__Z19P_FloorImpactSplashP6AActor(AActor *actor);
void __real__Z17P_FloodSoundAlertP7FSectorP6AActorbi(FSector *sector, AActor *target, bool splash,
                                                     int32_t soundblocks);
void __real__Z10P_FireRailP6AActorRK11FRailAttack(AActor *shooter, const FRailAttack &rail);

// While recording, the blast is noted and not carried out, so nobody is hurt. The last two parts
// are added just for the unusual answers: a line that ends at "the source" also says that damage
// is done and that the source is the spot's target. Damage 50, distance 300 and hurtSource false
// give "blast 50 over 300 Fire sparing the source".
void __wrap__Z13P_BlastRadiusP6AActorS0_iiPKcbb(AActor *spot, AActor *source, int32_t damage, int32_t distance,
                                                 const char *type, bool hurtSource, bool doDamage)
{
	if (!ActionCalls.Recording)
		return __real__Z13P_BlastRadiusP6AActorS0_iiPKcbb(spot, source, damage, distance, type, hurtSource, doDamage);
	Note("blast " + std::to_string(damage) + " over " + std::to_string(distance) + " " + type +
	     (hurtSource ? " hurting the source" : " sparing the source") + (doDamage ? "" : " without damage") +
	     (source == spot->target ? "" : " for another source"));
}

void __wrap__Z19P_FloorImpactSplashP6AActor(AActor *actor)
{
	if (!ActionCalls.Recording)
		return __real__Z19P_FloorImpactSplashP6AActor(actor);
	Note("splash");
}

// "by splash" is written when the flag is set, so the expected "alert blocks 0" also asserts that
// splash was false.
void __wrap__Z17P_FloodSoundAlertP7FSectorP6AActorbi(FSector *sector, AActor *target, bool splash,
                                                     int32_t soundblocks)
{
	if (!ActionCalls.Recording)
		return __real__Z17P_FloodSoundAlertP7FSectorP6AActorbi(sector, target, splash, soundblocks);
	Note(std::string("alert") + (splash ? " by splash" : "") + " blocks " + std::to_string(soundblocks));
	ActionCalls.AlertSector = sector;
	ActionCalls.AlertTarget = target;
	ActionCalls.WalkStampAtAlert = Level.WalkStamp;
}

void __wrap__Z10P_FireRailP6AActorRK11FRailAttack(AActor *shooter, const FRailAttack &rail)
{
	if (!ActionCalls.Recording)
		return __real__Z10P_FireRailP6AActorRK11FRailAttack(shooter, rail);
	Note("rail");
	ActionCalls.RailAngle = shooter->Angle;
	ActionCalls.RailPitch = shooter->Pitch;
	// The attack arrives by reference and is copied whole, since the caller's object need not
	// outlive the call.
	ActionCalls.Rail = rail;
}
}

// An exploder whose class changes the explosion and says when its hook ran.
class AHookedExploder : public ALevelWalker
{
	DECLARE_OBJECT_CLASS(AHookedExploder, ALevelWalker)
public:
	void PreExplode() override { Note("pre-explode"); }
	// The parameters go both ways. The caller fills in the defaults, which are checked first, and
	// whatever stands in them on return is what the blast must use. All three are changed, so the
	// log shows whether each one was taken over.
	void GetExplodeParms(int32_t &damage, int32_t &distance, bool &hurtSource) override
	{
		EXPECT_EQ(damage, DefaultExplosionDamage);
		EXPECT_EQ(distance, DefaultExplosionDistance);
		EXPECT_TRUE(hurtSource);
		damage = 50;
		distance = 300;
		hurtSource = false;
	}
};
DEFINE_OBJECT_CLASS(AHookedExploder)

namespace
{
FActorClassInfo HookedExploderInfo = TestClassInfo(AHookedExploder::StaticClass, [] {
	SetDefaultInt(DP_Radius, 16 * FRACUNIT);
	SetDefaultInt(DP_Height, 56 * FRACUNIT);
});

// One long room (0,0)-(512,128), floor 0, ceiling 128.
FMapFixture LongRoom()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 512, 128, 0)};
	return {"one long room", rooms, MapFromPolygons(rooms, "WALL")};
}

// The level, its sound table, the held globals and the action recorder.
class FActionLevel : public FMoveLevel
{
public:
	// The globals are held before a test can change them, and the exit step clears the recorder.
	// Recording is turned on here, so a test needs no more than this object to catch the blasts,
	// splashes, alerts and rails.
	FActionLevel() : FMoveLevel(LongRoom())
	{
		KeepEveryStreamSeed(State);
		State.Hold(AimTarget).Hold(AimPitch).Hold(ShootZ).Hold(SoundTable);
		State.Keep(Game);
		State.OnExit([] { ActionCalls = FActionCalls{}; });
		ActionCalls = FActionCalls{};
		ActionCalls.Recording = true;
		UseClass(HookedExploderInfo);
		// Added before a test's own names, so none of those can get the index 0 that the sound
		// cases use for an actor without a sound.
		S_AddSoundRecord("{ no sound }", -1);
	}

	AActor *Walker(double x, double y = 64, fixed_t z = FloorSpawnZ) { return Spawn<ALevelWalker>(x, y, z); }

	// Player 0's body at the spot, its player in the game with that health.
	AActor *PlayerBody(double x, int32_t health)
	{
		AActor *body = SpawnPlayer(x, 64);
		body->health = G_Players[0].health = health;
		return body;
	}

	static int SoundId(const char *name) { return int(S_SoundIdOf(name)); }
	// Returns the index of the last name added, or 0 for an empty list. The hash is rebuilt after
	// the whole list, as a lookup by name goes through it.
	static int AddSounds(std::initializer_list<const char *> names)
	{
		int last = 0;
		for (const char *name : names)
			last = int(S_AddSoundRecord(name, -1));
		S_RebuildSoundHash();
		return last;
	}
};

void SetDeathmatch(FScopedState &state, int32_t value)
{
	// The old value is read before the write and captured by copy, because the exit step runs long
	// after this function has returned.
	const int32_t saved = deathmatch;
	state.OnExit([saved] { deathmatch.SetValueImmediate(UCVarValue::FromInt(saved), CVAR_Int); });
	deathmatch.SetValueImmediate(UCVarValue::FromInt(value), CVAR_Int);
}

double Degrees(angle_t angle)
{
	// An angle_t spreads the full circle over 32 bits, so 0x40000000 is 90 degrees. The divisor is
	// two to the 32nd.
	return double(angle) * 360.0 / 4294967296.0;
}

// The next draw of the stream is exactly this byte.
void NextDrawIs(const char *stream, int draw)
{
	// The byte goes into bits 20 to 27 of the seed: 108 (0x6C) gives 0x06C00000. This holds for
	// one draw, so nothing else may draw from the stream between this call and the tested one.
	FRandomStream::FindStream(stream)->SetSeed(uint32_t(draw) << 20);
}
}  // namespace

TEST(AttackDecision, MissileStartChargeDistanceAndFriendsInTheWay)
{
	enum EDecision
	{
		Missile,
		Charge,
		FriendBlocks,
	};
	struct FDecisionCase
	{
		const char *Name;
		EDecision Decision;
		double TargetX, TargetZ;  // the monster stands at x 64 on the floor
		// The cases set these against each other. Out of sight has a fresh hit and a draw of 255,
		// which would both fire, and still fails. The fresh hit in sight has reaction time 5 and a
		// draw of 0, which would both hold it back, and still fires.
		bool Sight, JustHit, Melee;
		int32_t ReactionTime;
		// A draw at or above the limit fires. Monster and target are 364 - 64 = 300 apart. Without
		// melee the limit is 300 - 192 = 108, so 107 holds and 108 fires. With melee it is 300 -
		// 64 = 236, cut to 200, so 199 holds and 200 fires.
		int Draw;  // the next "CheckMissileRange" draw; -1 none
		bool Expected;
	} cases[] = {
		// minmissilechance 200 at normal aggressiveness: the limit is the
		// distance less the offset, at most 200.
		{"out of sight", Missile, 364, 0, false, true, false, 0, 255, false},
		{"just hit fires at once", Missile, 364, 0, true, true, false, 5, 0, true},
		{"reaction time left", Missile, 364, 0, true, false, false, 1, 255, false},
		{"192 off without melee: below the limit", Missile, 364, 0, true, false, false, 0, 107, false},
		{"192 off without melee: at the limit", Missile, 364, 0, true, false, false, 0, 108, true},
		{"64 off with melee: below the limit", Missile, 364, 0, true, false, true, 0, 199, false},
		{"64 off with melee: at the limit", Missile, 364, 0, true, false, true, 0, 200, true},
		// The target's radius is 16: charging from 60 up to 128.
		{"short of the radius and margin", Charge, 64 + 59, 0, true, false, false, 0, -1, false},
		{"at the radius and margin", Charge, 64 + 60, 0, true, false, false, 0, -1, true},
		{"just short of the reach", Charge, 64 + 127, 0, true, false, false, 0, -1, true},
		{"at the reach", Charge, 64 + 128, 0, true, false, false, 0, -1, false},
		{"target's foot at the monster's top", Charge, 64 + 100, 56, true, false, false, 0, -1, true},
		{"target above the monster", Charge, 64 + 100, 57, true, false, false, 0, -1, false},
		{"target out of sight", Charge, 64 + 100, 0, false, false, false, 0, -1, false},
	};
	for (const FDecisionCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FActionLevel level;
		// The limits in the table hold for normal aggressiveness, which the skill decides.
		UseSkillText(level.State, "skill normal");
		FRecordingScope recording;
		// Nothing in the room blocks the view, so the cases out of sight need the recorder to give
		// the answer.
		PlayRecorder.SightAnswer = c.Sight;
		AActor *monster = level.Walker(64);
		AActor *target = level.Walker(c.TargetX, 64, Units(c.TargetZ));
		monster->minmissilechance = 200;
		monster->reactiontime = c.ReactionTime;
		// A non-null pointer is what marks the monster as having a melee attack, so an empty state
		// will do. It is static to outlive each level of the loop.
		static FActorState meleeState = {};
		monster->meleelabelstate = c.Melee ? &meleeState : nullptr;
		if (c.JustHit)
			monster->flagword1 |= AActor::MF_JUSTHIT;
		// The seed is set before the call without a target. That call must return before it draws,
		// or the byte meant for the second call would be gone.
		if (c.Draw >= 0)
			NextDrawIs("CheckMissileRange", c.Draw);
		if (c.Decision == Charge)
		{
			EXPECT_FALSE(P_InChargeRange(monster)) << "no target";
			monster->target = target;
			EXPECT_EQ(P_InChargeRange(monster), c.Expected);
			continue;
		}
		EXPECT_FALSE(P_CanFireMissile(monster)) << "no target";
		monster->target = target;
		EXPECT_EQ(P_CanFireMissile(monster), c.Expected);
		// The flag is checked just for a target in sight. For the case out of sight the table
		// fixes the answer alone and says nothing of the flag.
		if (c.JustHit && c.Sight)
		{
			EXPECT_EQ(monster->flagword1 & AActor::MF_JUSTHIT, 0u) << "the hit is used up";
		}
	}

	// A friendly monster's line of fire, by what stands in it.
	struct FFriendCase
	{
		const char *Name;
		bool ShooterFriendly;
		int InBetween;  // 0 nothing, 1 an ally, 2 a stranger
		bool Blocked;
	} friends[] = {
		{"an ally in the way", true, 1, true},
		{"a stranger in the way", true, 2, false},
		{"nothing in the way", true, 0, false},
		{"an unfriendly shooter never asks", false, 1, false},
	};
	for (const FFriendCase &c : friends)
	{
		SCOPED_TRACE(c.Name);
		FActionLevel level;
		AActor *shooter = level.Walker(64);
		AActor *target = level.Walker(400);
		if (c.ShooterFriendly)
			shooter->flagword1 |= AActor::MF_FRIENDLY;
		// All three stand at y 64, so an actor at x 200 is on the straight line from 64 to 400.
		// Left without the friendly flag it is the stranger.
		if (c.InBetween != 0)
		{
			AActor *between = level.Walker(200);
			if (c.InBetween == 1)
				between->flagword1 |= AActor::MF_FRIENDLY;
		}
		EXPECT_FALSE(P_FriendlyAimBlocked(shooter)) << "no target";
		shooter->target = target;
		EXPECT_EQ(P_FriendlyAimBlocked(shooter), c.Blocked);
	}
}

TEST(MonsterAction, RailTrailsAMovingTargetAndWobblesAtShadows)
{
	struct FRailCase
	{
		const char *Name;
		double TargetX, TargetY;
		fixed_t MomX, MomY;
		bool Shadow;
	} cases[] = {
		{"a still target", 400, 64, 0, 0, false},
		{"a target moving north: aimed behind it", 400, 100, 0, 8 * FRACUNIT, false},
		{"a shadow", 400, 64, 0, 0, true},
		// Three times these momenta leave 32 bits: the point stays where it is.
		{"momenta past 32 bits", 400, 64, -0x60000000, -0x50000000, false},
	};
	for (const FRailCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FActionLevel level;
		AActor *monster = level.Walker(64);
		AActor *target = level.Walker(c.TargetX, c.TargetY);
		// The damage must reach the rail unchanged. The flags are set beforehand so that the end
		// of the loop can see the ambush flag cleared and the stealthy monster's fadedir become 1.
		monster->damage = 500;
		monster->flagword1 |= AActor::MF_STEALTH | AActor::MF_AMBUSH;
		target->MomX = c.MomX;
		target->MomY = c.MomY;
		if (c.Shadow)
			target->flagword1 |= AActor::MF_SHADOW;
		A_MonsterRail(monster);
		EXPECT_TRUE(ActionCalls.Log.empty()) << "no target, no rail";
		monster->target = target;
		const uint32_t seed = 0x12345678;
		// Seeded after the call without a target, so the seed compared at the end counts the draws
		// of the second call alone.
		FRandomStream::FindStream("RailFace")->SetSeed(seed);
		A_MonsterRail(monster);
		// Exactly one rail is required before the recorded fields are looked at, as they would
		// hold their blank values without one.
		ASSERT_EQ(ActionCalls.Log, std::vector<std::string>{"rail"});
		// The aim point is the target's place less three tics of its momentum. For the target at
		// (400, 100) moving north by 8 that is y 76, 12 above the monster over 336 across, about 2
		// degrees, not the 6 degrees to the target itself. The sums are done in double, so the
		// huge momenta, three times 0x60000000, do not wrap and give about 39.7 degrees.
		const double dx = (double(target->X) - 3.0 * c.MomX - monster->X);
		const double dy = (double(target->Y) - 3.0 * c.MomY - monster->Y);
		double expected = std::atan2(dy, dx) * 180.0 / M_PI;
		if (c.Shadow)
		{
			// The wobble is the first draw less the second, each step being 0x200000 of the
			// circle, about 0.176 degrees. Two bytes differ by at most 255, so it stays within 45
			// degrees either way. The order of the draws sets its sign.
			const std::vector<int> draws = StreamDraws(seed, 2);
			expected += double(draws[0] - draws[1]) * 0x200000 * 360.0 / 4294967296.0;
		}
		// atan2 answers from -180 to 180 while the recorded angle runs from 0 to 360, so a turn is
		// added before the remainder is taken.
		expected = std::fmod(expected + 360.0, 360.0);
		EXPECT_NEAR(Degrees(ActionCalls.RailAngle), expected, 0.05);
		// A target without the shadow flag must leave the stream untouched. A needless draw would
		// shift the later draws of the stream.
		EXPECT_EQ(FRandomStream::FindStream("RailFace")->GetSeed(), StreamSeedAfter(seed, c.Shadow ? 2 : 0));
		EXPECT_EQ(ActionCalls.Rail.damage, 500);
		EXPECT_EQ(ActionCalls.Rail.sideOffset, 0);
		EXPECT_EQ(ActionCalls.Rail.color1, 0);
		EXPECT_EQ(ActionCalls.Rail.color2, 0);
		EXPECT_FALSE(ActionCalls.Rail.silent);
		EXPECT_EQ(ActionCalls.Rail.puffClass, FObjectClass::FindClassNamed("BulletPuff"));
		EXPECT_EQ(monster->fadedir, 1);
		EXPECT_EQ(monster->flagword1 & AActor::MF_AMBUSH, 0u);
	}
}

TEST(MonsterAction, PainDeathAndGibSoundsByName)
{
	enum EVoice
	{
		Pain,
		Scream,
		XScream,
		NoBloodScream,
	};
	struct FSoundCase
	{
		const char *Name;
		EVoice Action;
		bool Player;
		// The number in the name is the next quarter above the health: 24 gives "*pain25", 25
		// already "*pain50", 74 "*pain75" and 80 "*pain100".
		int32_t Health;
		// With a type the names are tried as "*pain50-Fire", "*pain-Fire" and "*pain50". The first
		// two need an entry in the table; the last is played even when the table lacks it, as the
		// case with nothing known shows.
		const char *HurtType;  // the player's last damage type; null none
		int32_t MorphTics;
		std::vector<const char *> Known;  // sound names the table knows besides the actor's own
		// For A_NoBloodScream, MF_NOBLOOD and a death sound are both needed to play that sound;
		// with either missing the gib sound comes instead. MF2_BOSS changes the attenuation of a
		// death sound but does not supply one.
		uint32_t Flags1, Flags2;
		bool OwnSound;  // the actor has its pain or death sound
		std::vector<std::string> Named;  // sounds played by name
		int Attenuation;  // of the actor's own sound; -1 none played
	} cases[] = {
		{"the typed base name first", Pain, true, 49, "Fire", 0, {"*pain50-Fire", "*pain-Fire"}, 0, 0, false,
		 {"*pain50-Fire"}, -1},
		{"then the typed generic pain", Pain, true, 49, "Fire", 0, {"*pain-Fire"}, 0, 0, false, {"*pain-Fire"}, -1},
		{"then the base name", Pain, true, 49, "Fire", 0, {}, 0, 0, false, {"*pain50"}, -1},
		{"no type: the base name", Pain, true, 80, nullptr, 0, {"*pain100-Fire"}, 0, 0, false, {"*pain100"}, -1},
		{"below 25", Pain, true, 24, nullptr, 0, {}, 0, 0, false, {"*pain25"}, -1},
		{"at 25", Pain, true, 25, nullptr, 0, {}, 0, 0, false, {"*pain50"}, -1},
		{"below 75", Pain, true, 74, nullptr, 0, {}, 0, 0, false, {"*pain75"}, -1},
		{"a morphed player's body howls as a monster", Pain, true, 49, "Fire", 35, {}, 0, 0, true, {}, 1},
		{"a monster's pain sound", Pain, false, 60, nullptr, 0, {}, 0, 0, true, {}, 1},
		{"a monster without one", Pain, false, 60, nullptr, 0, {}, 0, 0, false, {}, -1},
		{"a death sound", Scream, false, 0, nullptr, 0, {}, 0, 0, true, {}, 1},
		{"a boss is heard everywhere", Scream, false, 0, nullptr, 0, {}, 0, AActor::MF2_BOSS, true, {}, 4},
		{"no death sound", Scream, false, 0, nullptr, 0, {}, 0, AActor::MF2_BOSS, false, {}, -1},
		{"a monster's gibs", XScream, false, 0, nullptr, 0, {}, 0, 0, true, {"misc/gibbed"}, -1},
		{"a player's gibs", XScream, true, 0, nullptr, 0, {}, 0, 0, true, {"*gibbed"}, -1},
		{"a bloodless machine's death sound", NoBloodScream, false, 0, nullptr, 0, {}, AActor::MF_NOBLOOD, 0, true,
		 {}, 1},
		{"a bloodless machine without one", NoBloodScream, false, 0, nullptr, 0, {}, AActor::MF_NOBLOOD, 0, false,
		 {"misc/gibbed"}, -1},
		{"a bleeding monster gibs", NoBloodScream, false, 0, nullptr, 0, {}, 0, 0, true, {"misc/gibbed"}, -1},
	};
	for (const FSoundCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FActionLevel level;
		const int own = FActionLevel::AddSounds({"own voice"});
		for (const char *name : c.Known)
			S_AddSoundRecord(name, -1);
		// The names of the case went in after AddSounds had built the hash, so it is built once
		// more.
		S_RebuildSoundHash();
		AActor *actor = c.Player ? level.PlayerBody(64, c.Health) : level.Walker(64);
		actor->flagword1 |= c.Flags1;
		actor->flagword2 |= c.Flags2;
		actor->painsound = actor->deathsound = uint16_t(c.OwnSound ? own : 0);
		if (c.Player)
		{
			G_Players[0].lastHurtType = c.HurtType != nullptr ? FNameRef(c.HurtType) : FNameRef();
			G_Players[0].morphTimeLeft = c.MorphTics;
		}
		// Begun after the actors are set up, so what it records comes from the action.
		FMoveRecording recording;
		switch (c.Action)
		{
		case Pain: A_Pain(actor); break;
		case Scream: A_Scream(actor); break;
		case XScream: A_XScream(actor); break;
		case NoBloodScream: A_NoBloodScream(actor); break;
		}
		// Sounds asked for by name and sounds played by index land in two separate logs. Both are
		// compared in full, so a case that expects one kind also fails when the other is played as
		// well.
		EXPECT_EQ(MoveRecorder.Sounds, c.Named);
		std::vector<std::string> played;
		if (c.Attenuation >= 0)
			played.push_back("sound 2 " + std::to_string(own) + " attenuation " + std::to_string(c.Attenuation));
		EXPECT_EQ(PlayRecorder.Log, played);
	}
}

TEST(MonsterAction, DieTakesAllHealthAndTheBoostComesOnce)
{
	{
		FActionLevel level;
		AActor *monster = level.Walker(64);
		monster->health = 77;
		FRecordingScope recording;
		AActor *hit = nullptr;
		bool anonymous = false;
		// The log line holds the amount and the type but not the actors, so the hook keeps who was
		// hit and whether anyone was named as the cause.
		PlayRecorder.Damage = [&](AActor *target, AActor *inflictor, AActor *source, int32_t, const char *) {
			hit = target;
			anonymous = inflictor == nullptr && source == nullptr;
		};
		A_Die(monster);
		EXPECT_EQ(PlayRecorder.Log, std::vector<std::string>{"damage 77 None"});
		EXPECT_EQ(PlayRecorder.DamageFlags, 0u);
		EXPECT_EQ(hit, monster);
		EXPECT_TRUE(anonymous);
	}

	struct FBoostCase
	{
		const char *Name;
		bool Multiplayer;
		int32_t Deathmatch;
		int32_t Health;
		// The boost is five times the health, so 100 becomes 500. A third of the largest int,
		// 715827882, would become 3579139410, which does not fit, and the result stops at
		// 0x7FFFFFFF.
		int32_t Boosted;  // after the first call, and still after the second
	} cases[] = {
		{"a cooperative game", true, 0, 100, 500},
		{"single player", false, 0, 100, 100},
		{"deathmatch", true, 1, 100, 100},
		{"saturates", true, 0, 0x7FFFFFFF / 3, 0x7FFFFFFF},
	};
	for (const FBoostCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FActionLevel level;
		SetDeathmatch(level.State, c.Deathmatch);
		Game.MultiplayerGame = c.Multiplayer;
		AActor *boss = level.Walker(64);
		boss->health = c.Health;
		boss->counter1 = 0;
		A_BoostCoopHealth(boss);
		EXPECT_EQ(boss->health, c.Boosted);
		A_BoostCoopHealth(boss);
		EXPECT_EQ(boss->health, c.Boosted) << "once only";
		// counter1 is the mark that the boost was given, and it is what the second call goes by.
		// Where no boost is due it stays 0.
		EXPECT_EQ(boss->counter1, c.Boosted != c.Health ? 1 : 0);
	}
}

TEST(MonsterAction, ExplosionsHooksSplashAndAlert)
{
	enum EExplosion
	{
		Generic,
		Alerting,
		Detonate,
	};
	struct FExplosionCase
	{
		const char *Name;
		EExplosion Kind;
		bool Hooked;
		// The splash comes when the height is no more than the distance of the blast: 128 over 128
		// splashes and 129 does not. The hooked class splashes at 299 because its distance is 300,
		// so the changed distance counts, not the default.
		double Height;   // above the floor
		int32_t Damage;  // the actor's damage, for the detonation
		bool PlayerTarget;
		std::vector<std::string> Log;
	} cases[] = {
		{"the defaults, splashing", Generic, false, 128, 0, false,
		 {"blast 128 over 128 Fire hurting the source", "splash"}},
		{"just out of splash reach", Generic, false, 129, 0, false, {"blast 128 over 128 Fire hurting the source"}},
		{"the class changes the explosion", Generic, true, 299, 0, false,
		 {"pre-explode", "blast 50 over 300 Fire sparing the source", "splash"}},
		{"a player's explosion alerts", Alerting, true, 0, 0, true,
		 {"pre-explode", "blast 50 over 300 Fire sparing the source", "splash", "alert blocks 0"}},
		{"a monster's does not", Alerting, false, 0, 0, false, {"blast 128 over 128 Fire hurting the source", "splash"}},
		{"detonation: damage is the distance", Detonate, false, 20, 20, false,
		 {"blast 20 over 20 Fire hurting the source", "splash"}},
		{"detonation above its reach", Detonate, false, 21, 20, false, {"blast 20 over 20 Fire hurting the source"}},
		// 40000 units are past 32 bits of 16.16: the reach stays far, not
		// wrapped below the floor.
		{"a reach past 32 bits", Detonate, false, 1000, 40000, false,
		 {"blast 40000 over 40000 Fire hurting the source", "splash"}},
	};
	for (const FExplosionCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FActionLevel level;
		AActor *target = c.PlayerTarget ? level.PlayerBody(300, 100) : level.Walker(300);
		AActor *exploder = c.Hooked ? level.Spawn<AHookedExploder>(64, 64) : level.Walker(64);
		// Z is written directly, with no move that could refuse it, so the cases can go to 299 or
		// 1000 although the ceiling is at 128.
		exploder->Z = fixed_t(int64_t(exploder->FloorZ) + int64_t(c.Height * FRACUNIT));
		exploder->target = target;
		exploder->damagetype = FNameRef("Fire").GetIndex();
		exploder->damage = c.Damage;
		// Taken before the action. The alert must see a different stamp, so that marks left by an
		// earlier walk do not pass for its own.
		const int32_t stamp = Level.WalkStamp;
		switch (c.Kind)
		{
		case Generic: P_DoExplosion(exploder); break;
		case Alerting: A_ExplodeAlerting(exploder); break;
		case Detonate: A_Detonate(exploder); break;
		}
		EXPECT_EQ(ActionCalls.Log, c.Log);
		if (!c.PlayerTarget)
			continue;
		EXPECT_EQ(ActionCalls.AlertSector, exploder->cursector);
		EXPECT_EQ(ActionCalls.AlertTarget, target);
		EXPECT_NE(ActionCalls.WalkStampAtAlert, stamp) << "a fresh walk";
	}
}

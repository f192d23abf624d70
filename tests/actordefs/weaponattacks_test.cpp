// The weapon attack actions run from parsed definitions by a player's body
// holding a gun with ammunition: the bullets' counts, spreads, draws and
// refire, the custom missile's launch, turn, seeker target and spectral
// health, the punch that costs nothing when it meets no one and turns to
// whoever it hits, the rail's arguments, and the spending they all refuse.
// The aims, hitscans, rails and missile launches are watched at their seams
// (tests/CMakeLists.txt routes them here); the aim answers as a test says.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "actordefs/d_actions.h"
#include "actordefs/d_genericactions.h"
#include "actordefs/defaults.h"
#include "core/dthinker.h"
#include "core/m_fixed.h"
#include "core/name.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_bullet.h"
#include "play/actors/p_map.h"
#include "play/actors/p_missiles.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "sound/s_sound.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/actordefs/sound_seam.h"
#include "tests/support/levelfixture.h"

// Predicts from copies of the random streams the exact attacks an action must ask for, then
// compares them with those logged in Seam. Define turns a test's calls into states, a case sets
// Seam's aim answer and the ammunition, and Run calls one state's action on the body. The wrappers
// below log the requests and, save for launches, can keep them from the engine. Predictions must
// come before Run, which moves the real streams, and Forget must come between cases, as the logs
// only grow.
class AWpnAtkPawn : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(AWpnAtkPawn, APlayerPawn)
};
class AWpnAtkGun : public AWeapon
{
	DECLARE_OBJECT_CLASS(AWpnAtkGun, AWeapon)
};
class AWpnAtkAmmo : public AInventory
{
	DECLARE_OBJECT_CLASS(AWpnAtkAmmo, AInventory)
};
DEFINE_OBJECT_CLASS(AWpnAtkPawn)
DEFINE_OBJECT_CLASS(AWpnAtkGun)
DEFINE_OBJECT_CLASS(AWpnAtkAmmo)

namespace
{
// The damage type is held as its name's index and the puff as a class pointer, so the defaulted
// comparison matches a whole shot exactly, and a single draw out of step shows as a different
// angle, pitch or damage.
struct FShot
{
	angle_t Angle;
	fixed_t Distance;
	angle_t Pitch;
	int32_t Damage;
	int32_t DamageType;
	const FObjectClass *Puff;

	bool operator==(const FShot &) const = default;
};

struct FAim
{
	angle_t Angle;
	fixed_t Distance;
	angle_t VRange;
	bool AtFriends;

	bool operator==(const FAim &) const = default;
};

// X, Y and Z are the offsets handed to the launch, not places on the map: a plain shot records 0,
// 0, 0 although the body stands at 64, 64.
struct FLaunch
{
	fixed_t X, Y, Z;
	const FObjectClass *Type;
	angle_t Angle;

	bool operator==(const FLaunch &) const = default;
};

// A null Target means the aim met no one, which is how the punch cases swing at air.
struct FAimAnswer
{
	AActor *Target;
	angle_t Pitch;
};

// What the actions asked of the attack code while recording, and what it
// answers. Outside recording the calls pass on.
struct FAttackSeam
{
	bool Recording = false;
	std::vector<FShot> Shots;
	std::vector<FAim> Aims;
	std::vector<FRailAttack> Rails;
	std::vector<FLaunch> Launches;
	// Every aim finds this, when set; else the engine's aim runs.
	std::optional<FAimAnswer> Aim;
	// Runs inside each hitscan, where its damage would run actions.
	std::function<void()> OnShot;
	// The missile the last launch made (null when it was lost on its first
	// step), and what an aim after the launch's own (the first step's
	// actions may aim again) leaves behind.
	AActor *Missile = nullptr;
	// Written over the global AimTarget once a recorded launch returns, so an action that read the
	// global instead of the launch's own answer would pick up the wrong actor.
	AActor *AimAfterLaunch = nullptr;
};
FAttackSeam Seam;

// Equals the Speed 20 of TestMissile, which the seeker, ghost and wide missiles inherit; change
// the two together or the momentum checks fail.
constexpr fixed_t LaunchSpeed = 20 * FRACUNIT;

// The quarter turn is added to the index without wrapping, so this relies on the sine table
// running a quarter turn past the full circle: the largest index read is FineAngles * 5 / 4 - 1.
fixed_t Cosine(angle_t angle)
{
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}
fixed_t Sine(angle_t angle)
{
	return FineSineTable[angle >> AngleToFineShift];
}

}  // namespace

extern "C" {
// The linker's wrap option sends calls of a symbol to its __wrap_ name and leaves the engine's own
// function under __real_. The mangled names spell out the parameter types, so a changed signature
// in the engine means new names here; extern "C" keeps them from being mangled a second time.
angle_t __real__Z15P_FindAimTargetP6AActorjijb(AActor *, angle_t, fixed_t, angle_t, bool);
AActor *__real__Z13P_FireHitscanP6AActorjiji8FNameRefPK12FObjectClass(AActor *, angle_t, fixed_t, angle_t, int32_t,
                                                                       FNameRef, const FObjectClass *);
void __real__Z10P_FireRailP6AActorRK11FRailAttack(AActor *, const FRailAttack &);
AActor *__real__Z25P_SpawnPlayerMissileAngleP6AActoriiiPK12FObjectClassjPS0_(AActor *, fixed_t, fixed_t, fixed_t,
                                                                              const FObjectClass *, angle_t,
                                                                              AActor **);

// The engine's launch, recorded; afterwards the global aim result is
// overwritten as a first step's actions might.
AActor *__wrap__Z25P_SpawnPlayerMissileAngleP6AActoriiiPK12FObjectClassjPS0_(AActor *shooter, fixed_t x, fixed_t y,
                                                                              fixed_t z, const FObjectClass *type,
                                                                              angle_t angle, AActor **aimTarget)
{
	// The engine launches even while recording, because the tests inspect the missile it makes:
	// its angle, momentum, health and seeker target.
	AActor *missile =
	    __real__Z25P_SpawnPlayerMissileAngleP6AActoriiiPK12FObjectClassjPS0_(shooter, x, y, z, type, angle, aimTarget);
	if (!Seam.Recording)
		return missile;
	Seam.Launches.push_back({x, y, z, type, angle});
	Seam.Missile = missile;
	AimTarget = Seam.AimAfterLaunch;
	return missile;
}

angle_t __wrap__Z15P_FindAimTargetP6AActorjijb(AActor *shooter, angle_t angle, fixed_t distance, angle_t vrange,
                                                bool atFriends)
{
	if (!Seam.Recording)
		return __real__Z15P_FindAimTargetP6AActorjijb(shooter, angle, distance, vrange, atFriends);
	Seam.Aims.push_back({angle, distance, vrange, atFriends});
	// The request is logged before this choice, so with no answer set a test still sees what was
	// asked while the engine does the aiming. The punch at a wall depends on that mix of real aim
	// and recorded hitscan.
	if (!Seam.Aim)
		return __real__Z15P_FindAimTargetP6AActorjijb(shooter, angle, distance, vrange, atFriends);
	// The engine's aim leaves its target in a global as well as returning a pitch, so a prepared
	// answer has to fill in both.
	AimTarget = Seam.Aim->Target;
	AimPitch = Seam.Aim->Pitch;
	return AimPitch;
}

AActor *__wrap__Z13P_FireHitscanP6AActorjiji8FNameRefPK12FObjectClass(AActor *shooter, angle_t angle,
                                                                       fixed_t distance, angle_t pitch,
                                                                       int32_t damage, FNameRef damageType,
                                                                       const FObjectClass *puff)
{
	if (!Seam.Recording)
		return __real__Z13P_FireHitscanP6AActorjiji8FNameRefPK12FObjectClass(shooter, angle, distance, pitch,
		                                                                      damage, damageType, puff);
	Seam.Shots.push_back({angle, distance, pitch, damage, damageType.GetIndex(), puff});
	if (Seam.OnShot)
		Seam.OnShot();
	// No hitscan runs while recording, so the monster keeps its health from case to case. With
	// null returned, a punch that turns to its target must have taken that target from the aim,
	// not from what the shot struck.
	return nullptr;
}

void __wrap__Z10P_FireRailP6AActorRK11FRailAttack(AActor *shooter, const FRailAttack &rail)
{
	if (!Seam.Recording)
		return __real__Z10P_FireRailP6AActorRK11FRailAttack(shooter, rail);
	Seam.Rails.push_back(rail);
}
}

namespace
{
// Its address is what counts: the bullet cases clear the body's curstate and then expect to find
// it pointing here.
FActorState BodyMelee = NativeState("TNT1", 'B', 5, nullptr, nullptr);

void PawnDefaults()
{
	SetDefaultInt(DP_Radius, 16 * FRACUNIT);
	SetDefaultInt(DP_Height, 56 * FRACUNIT);
	SetDefaultInt(DP_Health, 100);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE));
}

FActorClassInfo PawnInfo = TestClassInfo(AWpnAtkPawn::StaticClass, PawnDefaults);
FActorClassInfo GunInfo = TestClassInfo(AWpnAtkGun::StaticClass, nullptr);
FActorClassInfo AmmoInfo = TestClassInfo(AWpnAtkAmmo::StaticClass, nullptr);

constexpr uint16_t AttackSound = 77;
constexpr int WeaponChannel = 1;
// A turn is 2^32 units, so a degree is 11930464.7, cut to a whole number. The loss adds up: 720 of
// these make 8589934080, which is 512 short of two turns and wraps to 0xFFFFFE00. 1024 of them,
// less two whole turns, leave 3626860544.
constexpr angle_t Degree = 11930464;
// A sixteenth of a turn, 22.5 degrees. Monster stands due east of the body, so this facing differs
// from the one toward it and a turn to the target can be seen.
constexpr angle_t BodyAngle = 0x10000000;

// The next draws of a stream from its seed, without moving it.
class FDrawReplay
{
public:
	// Takes the seed as it stands now, so it has to be built before the action runs; built later,
	// it would foretell the following attack.
	explicit FDrawReplay(const FRandomStream &stream) { Copy.SetSeed(stream.GetSeed()); }
	int Byte()
	{
		++Draws;
		return Copy.NextByte();
	}
	int Spread()
	{
		// The first draw gets its own statement because C++ leaves open which operand of a
		// subtraction is evaluated first, and swapped draws would flip the sign.
		const int first = Byte();
		return first - Byte();
	}
	uint32_t Seed() const { return Copy.GetSeed(); }
	// Shown only in a failure message. The checks compare Seed instead, which also catches a draw
	// too many or too few after the last shot.
	int Draws = 0;

private:
	FRandomStream Copy;
};

class WeaponAttackActions : public testing::Test
{
protected:
	WeaponAttackActions() : World(CorridorMap(4))
	{
		PrepareActorInfoOnce();
		FScopedState &state = World.State;
		state.Hold(G_Players).Hold(G_PlayerInGame).Hold(CurrentActionState).Hold(ActionCallWords);
		state.Hold(Seam).Hold(Seam.Recording, true).Hold(AimTarget).Hold(AimPitch);
		state.Hold(SoundCalls).Hold(LoopingSounds).Hold(RecordSoundCalls, true);
		// Both seeds are read before the fixed ones go in below, so what is put back on exit is
		// the state from before this test.
		const uint32_t bulletSeed = CustomWpBulletRandom.GetSeed();
		const uint32_t punchSeed = CustomWpPunchRandom.GetSeed();
		state.OnExit([bulletSeed, punchSeed] {
			CustomWpBulletRandom.SetSeed(bulletSeed);
			CustomWpPunchRandom.SetSeed(punchSeed);
		});
		state.OnExit([] { DThinker::ClearAllThinkers(); });
		// Fixed seeds give every run the same draws, so a failing case fails again in the same
		// way.
		CustomWpBulletRandom.SetSeed(0x1234567);
		CustomWpPunchRandom.SetSeed(0x7654321);
		for (FActorClassInfo *info : {&PawnInfo, &GunInfo, &AmmoInfo})
			World.UseClass(*info);
		World.UseClass(LevelWalkerInfo);
		EXPECT_EQ(ParseDefinitions(PackageActions(), "actors/actions.txt"), "");

		Body = World.Spawn<AWpnAtkPawn>(64, 64);
		Body->Angle = BodyAngle;
		Body->meleelabelstate = &BodyMelee;
		Player = &G_Players[0];
		Body->playerrecord = Player;
		Player->body = Body;
		Player->health = Body->health = 100;
		Player->nextWeapon = NoWeaponChange;
		G_PlayerInGame[0] = 1;
		Gun = static_cast<AWeapon *>(AWpnAtkGun::StaticClass.CreateObject());
		Body->AddInventory(Gun);
		Ammo = static_cast<AInventory *>(AWpnAtkAmmo::StaticClass.CreateObject());
		Body->AddInventory(Ammo);
		Ammo->Amount = Ammo->MaxAmount = 5;
		Gun->attacksound = AttackSound;
		Gun->Ammo1 = Ammo;
		// One shot per attack out of five: across the cases that start full, 4 left means the
		// attack was paid for and 5 that it was free or never made.
		Gun->AmmoUse1 = 1;
		Player->activeWeapon = Gun;
		Monster = World.Spawn<ALevelWalker>(300, 64);
	}

	// Parses ACTOR Tester with one state per call, and its puffs and
	// missiles; the calls' states.
	const FActorState *Define(const std::vector<std::string> &calls, const std::string &more = "")
	{
		// The extra classes go in front, so the puffs and missiles are defined before the calls
		// that name them. Tester has no states but these, so its owned states follow the order of
		// the calls and a case's State number indexes both lists.
		std::string text = more + "ACTOR Tester\n{\n States\n {\n Spawn:\n";
		for (const std::string &call : calls)
			text += "  TNT1 A 1 " + call + "\n";
		text += "  Stop\n }\n}\n";
		EXPECT_EQ(ParseDefinitions(text, "DECORATE"), "");
		FObjectClass *type = ClassNamed("Tester");
		// A failed parse is only noted by the EXPECT above, so a missing class comes back as null
		// and each test asserts on the result before indexing it.
		return type != nullptr ? type->ActorInfo->OwnedStates : nullptr;
	}

	// Runs the state's action as the body's weapon layer would.
	void Run(const FActorState &state, AActor *actor = nullptr)
	{
		CurrentActionState = const_cast<FActorState *>(&state);
		state.Action(actor != nullptr ? actor : Body);
		// Cleared so that nothing keeps pointing at the state; the refusal test passes a copy that
		// lives only for one turn of its loop.
		CurrentActionState = nullptr;
	}

	// Empties the logs only. The prepared aim, OnShot, AimAfterLaunch and the last Missile stay as
	// they were, so a case that depends on them must set them itself.
	void Forget()
	{
		Seam.Shots.clear();
		Seam.Aims.clear();
		Seam.Rails.clear();
		Seam.Launches.clear();
		SoundCalls.clear();
	}

	size_t AttackSounds() const
	{
		size_t count = 0;
		// Only a call matching in every field counts, so the right sound on another channel, or
		// from another actor, leaves the count at 0.
		for (const FSoundCall &call : SoundCalls)
			count += call == FSoundCall{"play", Body, WeaponChannel, AttackSound, ATTN_NORM} ? 1 : 0;
		return count;
	}

	// Members are destroyed in reverse order, so the level in World goes while the parsed
	// definitions its actors come from are still in place.
	FDefinitionsScope Definitions;
	FLevelFixture World;
	AWpnAtkPawn *Body = nullptr;
	FPlayer *Player = nullptr;
	AWeapon *Gun = nullptr;
	AInventory *Ammo = nullptr;
	AActor *Monster = nullptr;
};
}  // namespace

namespace
{
// The damage type belongs to the puff: shots made with this puff are expected to carry Ice, and
// those without a puff index 0.
const char *const Puffs = "ACTOR TestPuff\n{\n DamageType \"Ice\"\n}\n";

// The shots a spread of bullets makes from the body's aim, by the draws.
std::vector<FShot> SpreadShots(FDrawReplay &draws, int count, angle_t horizontal, angle_t vertical, angle_t pitch,
                               fixed_t range, int64_t damage, const FObjectClass *puff, int32_t damageType)
{
	std::vector<FShot> shots;
	for (int i = 0; i < count; ++i)
	{
		// Each bullet takes five draws in a fixed order: two for the angle, two for the pitch, one
		// for the damage. Unsigned arithmetic wraps as angles do, so a signed draw of -3 with a
		// step of one degree turns the shot three degrees back.
		const angle_t angle = BodyAngle + horizontal * angle_t(draws.Spread());
		const angle_t shotPitch = pitch + vertical * angle_t(draws.Spread());
		// Widened to 64 bits because the largest case multiplies 1000000000 by up to 3: twice that
		// still fits in 32 bits, while three times is cut to INT32_MAX.
		const int64_t scaled = damage * (1 + draws.Byte() % 3);
		shots.push_back({angle, range, shotPitch, int32_t(std::min<int64_t>(scaled, INT32_MAX)), damageType, puff});
	}
	return shots;
}
}  // namespace

TEST_F(WeaponAttackActions, FireBulletsCountsSpreadsAndRefire)
{
	const FActorState *states = Define(
		{
			"A_FireBullets(255, 25.5, 0, 10)",
			"A_FireBullets(255, 25.5, 1, 10)",
			"A_FireBullets(255, 25.5, -1, 10)",
			"A_FireBullets(255, 25.5, -2, 10)",
			"A_FireBullets(255, 25.5, 3, 10, \"TestPuff\", 1, 100.5)",
			"A_FireBullets(-255, -25.5, 2, 10, \"NoSuchPuff\", 0)",
			"A_FireBullets(183600, 0, 1, 10)",
			"A_FireBullets(0, 0, 100000, 1000000000)",
		},
		Puffs);
	ASSERT_NE(states, nullptr);
	const FObjectClass *puff = ClassNamed("TestPuff");
	const int32_t ice = FNameRef("Ice").GetIndex();
	constexpr angle_t AimedPitch = 0x123456;
	// Each step of the signed draw: 255 spread units are a degree.
	constexpr angle_t Step = Degree;
	// 25.5 spread units over 255 are a tenth of a degree per step of the draw: 11930464.7 / 10,
	// cut to 1193046.
	constexpr angle_t VerticalStep = 1193046;
	struct FCase
	{
		// State picks the call from the list above. Refire matters only to a count of 1: the same
		// call is accurate at refire 0 and spreads at refire 1, while a count of 0 stays accurate
		// even at refire 3.
		const char *Name;
		int State;
		int16_t Refire;
		// -1: one accurate shot; else that many spread shots.
		int Spread;
		angle_t Horizontal, Vertical;
		fixed_t Range;
		int64_t Damage;
		bool WithPuff;
		int32_t AmmoAfter;
	} const cases[] = {
		{"0 bullets: one accurate shot", 0, 3, -1, 0, 0, BulletRange, 10, false, 4},
		{"1 bullet at the start of a burst is accurate", 1, 0, -1, 0, 0, BulletRange, 10, false, 4},
		{"1 bullet while refiring spreads", 1, 1, 1, Step, VerticalStep, BulletRange, 10, false, 4},
		{"-1 always spreads one", 2, 0, 1, Step, VerticalStep, BulletRange, 10, false, 4},
		{"-2 fires nothing", 3, 0, 0, 0, 0, BulletRange, 10, false, 4},
		{"3 bullets with a puff and a range", 4, 0, 3, Step, VerticalStep, Units(100.5), 10, true, 4},
		// Negative spreads wrap round the circle; no ammunition spent.
		{"negative spreads", 5, 0, 2, 0u - Step, 0u - VerticalStep, BulletRange, 10, false, 5},
		// Two turns' worth of spread: 720 degrees less what the degree's
		// rounding leaves, wrapped.
		{"a spread past a turn", 6, 1, 1, 0xFFFFFE00u, 0, BulletRange, 10, false, 4},
		{"bullets bounded, damage saturated", 7, 0, 1024, 0, 0, BulletRange, 1000000000, false, 4},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		Forget();
		// Refilled for each case, since the attack before may have spent a shot.
		Ammo->Amount = 5;
		Player->refireCount = c.Refire;
		Body->curstate = nullptr;
		Seam.Aim = FAimAnswer{Monster, AimedPitch};
		FDrawReplay draws(CustomWpBulletRandom);
		std::vector<FShot> expected;
		const FObjectClass *shotPuff = c.WithPuff ? puff : nullptr;
		const int32_t damageType = c.WithPuff ? ice : 0;
		// An accurate shot flies along the body's angle at the aimed pitch and takes a single
		// draw, for its damage; a byte of 5 leaves 2 over 3 and so triples it.
		if (c.Spread < 0)
			expected.push_back({BodyAngle, c.Range, AimedPitch, int32_t(c.Damage * (1 + draws.Byte() % 3)), 0, nullptr});
		else
			expected = SpreadShots(draws, c.Spread, c.Horizontal, c.Vertical, AimedPitch, c.Range, c.Damage, shotPuff,
			                       damageType);

		Run(states[c.State]);
		EXPECT_EQ(Seam.Shots, expected);
		// Equal seeds prove that nothing more was drawn, which is the only check on the stream for
		// the -2 case, where no shot exists to compare.
		EXPECT_EQ(CustomWpBulletRandom.GetSeed(), draws.Seed()) << "draws: " << draws.Draws;
		// One aim serves the whole volley, be it 1024 bullets or none. The -2 case likewise still
		// aims, sounds and spends its shot.
		EXPECT_EQ(Seam.Aims, (std::vector<FAim>{{BodyAngle, AutoAimRange, 0, false}}));
		EXPECT_EQ(AttackSounds(), 1u);
		EXPECT_EQ(Ammo->Amount, c.AmmoAfter);
		EXPECT_EQ(Body->curstate, &BodyMelee) << "the body's attack animation";
	}
}

// Without a player, an argument block or the ammunition they ask for, the
// actions do nothing at all; asked not to spend, or without a weapon to
// spend from, they fire for free.
TEST_F(WeaponAttackActions, RefusedSpendsAndOtherActorsFireNothing)
{
	const FActorState *states = Define(
		{
			"A_FireBullets(1, 1, 3, 10)",
			"A_FireCustomMissile(\"TestMissile\")",
			"A_CustomPunch(10)",
			"A_RailAttack(40)",
			"A_FireBullets(1, 1, 3, 10, \"\", 0)",
			"A_FireCustomMissile(\"TestMissile\", 0, 0)",
			"A_CustomPunch(10, 0, 0)",
			"A_RailAttack(40, 0, 0)",
		},
		"ACTOR TestMissile\n{\n}\n");
	ASSERT_NE(states, nullptr);
	Seam.Aim = FAimAnswer{Monster, 0};
	// Counts across all three logs, so an action that made the wrong kind of attack as well as its
	// own would not pass unseen.
	auto attacks = [] { return Seam.Shots.size() + Seam.Rails.size() + Seam.Launches.size(); };
	struct FCase
	{
		const char *Name;
		int State;
		// Player false runs the action on the monster instead of the body, Block false takes away
		// the arguments, and Weapon false leaves the player with nothing in hand. The cases
		// without a weapon start at 0 shots, so an attack there cannot have been paid for.
		bool Player, Block, Weapon;
		int32_t Ammo;
		size_t Attacks;
		int32_t AmmoAfter;
	} const cases[] = {
		{"bullets: no ammunition", 0, true, true, true, 0, 0, 0},
		{"missile: no ammunition", 1, true, true, true, 0, 0, 0},
		{"punch: no ammunition", 2, true, true, true, 0, 0, 0},
		{"rail: no ammunition", 3, true, true, true, 0, 0, 0},
		{"bullets: not spending", 4, true, true, true, 0, 3, 0},
		{"missile: not spending", 5, true, true, true, 0, 1, 0},
		{"punch: not spending", 6, true, true, true, 0, 1, 0},
		{"rail: not spending", 7, true, true, true, 0, 1, 0},
		{"bullets: no weapon", 0, true, true, false, 0, 3, 0},
		{"rail: no weapon", 3, true, true, false, 0, 1, 0},
		{"bullets: a monster", 0, false, true, true, 5, 0, 5},
		{"missile: a monster", 1, false, true, true, 5, 0, 5},
		{"punch: a monster", 2, false, true, true, 5, 0, 5},
		{"rail: a monster", 3, false, true, true, 5, 0, 5},
		{"bullets: no block", 0, true, false, true, 5, 0, 5},
		{"missile: no block", 1, true, false, true, 5, 0, 5},
		{"punch: no block", 2, true, false, true, 5, 0, 5},
		{"rail: no block", 3, true, false, true, 5, 0, 5},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		Forget();
		Ammo->Amount = c.Ammo;
		Player->activeWeapon = c.Weapon ? Gun : nullptr;
		Body->curstate = nullptr;
		Body->Angle = BodyAngle;
		// Worked on as a copy, so that dropping the argument block for one case leaves the parsed
		// state whole for the others.
		FActorState state = states[c.State];
		if (!c.Block)
			state.ParameterIndex = 0;
		const uint32_t bulletSeed = CustomWpBulletRandom.GetSeed();
		Run(state, c.Player ? static_cast<AActor *>(Body) : Monster);
		EXPECT_EQ(attacks(), c.Attacks);
		EXPECT_EQ(Ammo->Amount, c.AmmoAfter);
		// A refusal must leave no trace: no sound, no animation, no turn and no bullet draw. The
		// punch's stream is not looked at here, since a punch draws before it learns whether it
		// can pay.
		if (c.Attacks == 0)
		{
			EXPECT_TRUE(SoundCalls.empty());
			EXPECT_TRUE(Seam.Aims.empty() || c.State == 2) << "only the punch aims before it spends";
			EXPECT_EQ(Body->curstate, nullptr);
			EXPECT_EQ(Body->Angle, BodyAngle);
			EXPECT_EQ(CustomWpBulletRandom.GetSeed(), bulletSeed);
		}
	}
}

TEST_F(WeaponAttackActions, FireCustomMissileTurnsSeeksAndMarksSpectral)
{
	const FActorState *states = Define(
		{
			"A_FireCustomMissile(\"TestMissile\", 10)",
			"A_FireCustomMissile(\"TestMissile\", 10, 1, 8, 32.5, 1)",
			"A_FireCustomMissile(\"TestSeeker\")",
			"A_FireCustomMissile(\"TestGhost\", -10)",
			"A_FireCustomMissile(\"NoSuchMissile\")",
			"A_FireCustomMissile(\"TestMissile\", 8589935616.0)",
			"A_FireCustomMissile(\"TestWide\")",
		},
		"ACTOR TestMissile\n{\n Radius 4\n Height 4\n Speed 20\n Health 1000\n +MISSILE\n +NOGRAVITY\n}\n"
		"ACTOR TestSeeker : TestMissile\n{\n +SEEKERMISSILE\n}\n"
		"ACTOR TestGhost : TestMissile\n{\n +SPECTRAL\n}\n"
		// Wider than the corridor: its first step is blocked.
		"ACTOR TestWide : TestMissile\n{\n Radius 100\n}\n");
	ASSERT_NE(states, nullptr);
	AActor *other = World.Spawn<ALevelWalker>(300, 200);
	// Offsets to the side are measured along this direction, a quarter turn clockwise of the
	// body's facing; the second call's 8 units are split into x and y by its cosine and sine.
	const angle_t right = BodyAngle - ANGLE_90;
	struct FCase
	{
		// Launch.Angle and MissileAngle part the two ways of using the angle argument. By default
		// the launch goes straight ahead and the missile is turned 10 degrees afterwards; with the
		// last argument at 1 the launch itself is made 10 degrees aside.
		const char *Name;
		int State;
		const char *Type;  // of the launch; null: none
		bool MissileMade;
		AActor *LaunchAimed;
		FLaunch Launch;
		angle_t MissileAngle;
		int32_t Health;
	} const cases[] = {
		{"aimed ahead, then turned", 0, "TestMissile", true, nullptr, {0, 0, 0, nullptr, BodyAngle},
		 BodyAngle + 10 * Degree, 1000},
		{"fired at the angle, from the side, high", 1, "TestMissile", true, nullptr,
		 {8 * Cosine(right), 8 * Sine(right), Units(32.5), nullptr, BodyAngle + 10 * Degree}, BodyAngle + 10 * Degree,
		 1000},
		// The launch's own aim, not what the first step left behind.
		{"a seeker takes what the launch aimed at", 2, "TestSeeker", true, Monster, {0, 0, 0, nullptr, BodyAngle},
		 BodyAngle, 1000},
		{"a spectral missile", 3, "TestGhost", true, nullptr, {0, 0, 0, nullptr, BodyAngle}, BodyAngle - 10 * Degree,
		 -1},
		{"an unknown class", 4, nullptr, false, nullptr, {}, 0, 0},
		{"a missile gone on its first step", 6, "TestWide", false, nullptr, {0, 0, 0, nullptr, BodyAngle}, 0, 0},
		// 2^33 + 2^10 degrees: the 2^33 make whole turns, the 2^10 leave
		// 1024 degrees' units less four turns.
		{"an angle of many turns", 5, "TestMissile", true, nullptr, {0, 0, 0, nullptr, BodyAngle},
		 BodyAngle + 3626860544u, 1000},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		Forget();
		const FObjectClass *type = c.Type != nullptr ? ClassNamed(c.Type) : nullptr;
		// Cleared because an unknown class never reaches the launch, and the missile of the case
		// before would otherwise be taken for its own.
		Seam.Missile = nullptr;
		Ammo->Amount = 5;
		Seam.Aim = FAimAnswer{c.LaunchAimed, 0};
		// A walker no case aims at, so a missile that seeks it can only have read the leftover
		// global.
		Seam.AimAfterLaunch = other;
		Run(states[c.State]);
		AActor *missile = Seam.Missile;
		EXPECT_EQ(missile != nullptr, c.MissileMade);
		std::vector<FLaunch> launches;
		if (c.Type != nullptr)
		{
			// The table leaves the class null, as the classes are looked up by name per case; it
			// is filled in on a copy before comparing.
			FLaunch launch = c.Launch;
			launch.Type = type;
			launches.push_back(launch);
		}
		EXPECT_EQ(Seam.Launches, launches);
		// Nothing is left to inspect when the class was unknown or the first step was blocked. The
		// blocked launch has still been matched above.
		if (missile == nullptr)
			continue;
		EXPECT_EQ(missile->Angle, c.MissileAngle);
		EXPECT_EQ(missile->seektarget, c.LaunchAimed);
		EXPECT_EQ(missile->health, c.Health);
		// Re-pointed along its angle with its length kept, as closely as the
		// sine table's steps allow.
		constexpr double TableSlack = 32;
		// The slack is in fixed-point steps, so 32 is about 0.0005 of a unit against a speed of
		// 20.
		EXPECT_NEAR(std::hypot(double(missile->MomX), double(missile->MomY)), double(LaunchSpeed), TableSlack);
		EXPECT_NEAR(missile->MomX, FixedMul(LaunchSpeed, Cosine(missile->Angle)), TableSlack);
		EXPECT_NEAR(missile->MomY, FixedMul(LaunchSpeed, Sine(missile->Angle)), TableSlack);
	}
	// Without the launch's aim a seeker seeks nothing, whatever is left over.
	Forget();
	Seam.Aim = FAimAnswer{nullptr, 0};
	// The reverse of the seeker case: now the leftover is a real monster and the launch met no
	// one, so the seeker's target has to stay null.
	Seam.AimAfterLaunch = Monster;
	Run(states[2]);
	ASSERT_NE(Seam.Missile, nullptr);
	EXPECT_EQ(Seam.Missile->seektarget, nullptr);
}

TEST_F(WeaponAttackActions, CustomPunchSpendsAndTurnsOnlyForAHit)
{
	const FActorState *states = Define(
		{
			"A_CustomPunch(10)",
			"A_CustomPunch(10, 1, 1, \"TestPuff\", 100.5)",
			"A_CustomPunch(1000000000)",
		},
		Puffs);
	ASSERT_NE(states, nullptr);
	const FObjectClass *puff = ClassNamed("TestPuff");
	const int32_t ice = FNameRef("Ice").GetIndex();
	AActor *other = World.Spawn<ALevelWalker>(64, 300);
	// Taken before any punch; the body only turns in this test and never moves, so the angle holds
	// for all the cases.
	const angle_t facingMonster = R_VectorAngle(Body->X, Body->Y, Monster->X, Monster->Y);
	struct FCase
	{
		const char *Name;
		int State;
		AActor *Aimed;
		int32_t Ammo;
		bool RandomDamage;
		int64_t Damage;
		fixed_t Range;
		bool WithPuff;
		// A hitscan whose damage runs an action that aims elsewhere.
		bool AimsAgain;
		bool Fired;
		int32_t AmmoAfter;
		angle_t AngleAfter;
	} const cases[] = {
		{"at air: nothing spent, no turn", 0, nullptr, 5, true, 10, MeleeAttackRange, false, false, true, 5, BodyAngle},
		{"at a monster", 0, Monster, 5, true, 10, MeleeAttackRange, false, false, true, 4, facingMonster},
		{"without the random factor, with a puff and range", 1, Monster, 5, false, 10, Units(100.5), true, false, true,
		 4, facingMonster},
		{"turns to the thing first aimed at", 0, Monster, 5, true, 10, MeleeAttackRange, false, true, true, 4,
		 facingMonster},
		{"refused: nothing fired", 0, Monster, 0, true, 10, MeleeAttackRange, false, false, false, 0, BodyAngle},
		{"at air without ammunition", 0, nullptr, 0, true, 10, MeleeAttackRange, false, false, true, 0, BodyAngle},
		{"damage saturated", 2, nullptr, 5, true, 1000000000, MeleeAttackRange, false, false, true, 5, BodyAngle},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		Forget();
		Ammo->Amount = c.Ammo;
		Body->Angle = BodyAngle;
		Seam.Aim = FAimAnswer{c.Aimed, 0x2000};
		// Changes the global target in the middle of the punch. The body must still turn to
		// Monster, so the action has to remember its target from before the hitscan.
		Seam.OnShot = c.AimsAgain ? std::function<void()>([other] { AimTarget = other; }) : nullptr;
		FDrawReplay draws(CustomWpPunchRandom);
		// The damage byte comes before the two for the angle, and without the random factor it is
		// not drawn at all, which shifts the angle's draws. The factor runs from 1 to 8, so
		// 1000000000 is cut to INT32_MAX from 3 upward.
		const int64_t damage = c.RandomDamage ? c.Damage * (1 + draws.Byte() % 8) : c.Damage;
		// A signed draw of 255 shifted by 18 is 66846720 units, so the swing strays at most about
		// 5.6 degrees to either side.
		const angle_t angle = BodyAngle + (angle_t(draws.Spread()) << 18);

		Run(states[c.State]);
		EXPECT_EQ(Seam.Aims, (std::vector<FAim>{{angle, c.Range, 0, false}}));
		std::vector<FShot> shots;
		if (c.Fired)
			shots.push_back({angle, c.Range, 0x2000, int32_t(std::min<int64_t>(damage, INT32_MAX)), c.WithPuff ? ice : 0,
			                 c.WithPuff ? puff : nullptr});
		EXPECT_EQ(Seam.Shots, shots);
		// Checked for the refused punch too: its draws and its aim are used up although no shot
		// follows.
		EXPECT_EQ(CustomWpPunchRandom.GetSeed(), draws.Seed());
		EXPECT_EQ(Ammo->Amount, c.AmmoAfter);
		EXPECT_EQ(Body->Angle, c.AngleAfter);
		// A punch at air is still fired, but silently; the sound, like the spending and the turn,
		// needs someone aimed at.
		EXPECT_EQ(AttackSounds(), c.Fired && c.Aimed != nullptr ? 1u : 0u);
	}
}

namespace
{
// Compares what the action's arguments decide, field by field. The plain test on maxDiff is exact
// here, as 0 and 2.5 have exact binary forms.
bool SameRail(const FRailAttack &a, const FRailAttack &b)
{
	return a.damage == b.damage && a.sideOffset == b.sideOffset && a.color1 == b.color1 && a.color2 == b.color2 &&
	       a.maxDiff == b.maxDiff && a.silent == b.silent && a.puffClass == b.puffClass;
}
}  // namespace

TEST_F(WeaponAttackActions, RailAttackPassesItsArguments)
{
	// The second call covers an argument written as a sum to work out, 40 * 2 giving 80, and the
	// colour "none", which arrives as -1. Its third argument, 0, turns spending off, so that case
	// keeps all 5 shots.
	const FActorState *states = Define(
		{
			"A_RailAttack(40)",
			"A_RailAttack(40 * 2, 8, 0, \"ff 80 00\", \"none\", 1, 2.5, \"TestPuff\")",
			"A_RailAttack(40, -8, 1, \"00 00 00\", \"00 00 ff\", 0, 0, \"NoSuchPuff\")",
		},
		Puffs);
	ASSERT_NE(states, nullptr);
	const FObjectClass *puff = ClassNamed("TestPuff");
	struct FCase
	{
		const char *Name;
		int State;
		FRailAttack Rail;
		int32_t AmmoAfter;
	} const cases[] = {
		{"the defaults", 0, {40, 0, 0, 0, 0.0f, false, nullptr}, 4},
		{"every argument", 1, {80, 8, 0xFF8000, -1, 2.5f, true, puff}, 5},
		// Black given is the random colour's 0, as the trail reads it.
		{"black and an unknown puff", 2, {40, -8, 0, 0x0000FF, 0.0f, false, nullptr}, 4},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		Forget();
		Ammo->Amount = 5;
		Run(states[c.State]);
		ASSERT_EQ(Seam.Rails.size(), 1u);
		EXPECT_TRUE(SameRail(Seam.Rails[0], c.Rail));
		EXPECT_EQ(Ammo->Amount, c.AmmoAfter);
		EXPECT_TRUE(Seam.Aims.empty()) << "the rail follows the body's own angle and pitch";
	}
}

// On the engine's own aim: a punch meets a monster in reach, spends and
// turns to it; one at a wall or out of reach meets nothing and costs nothing.
TEST_F(WeaponAttackActions, CustomPunchMeetsAMonsterButNotAWall)
{
	const FActorState *states = Define({"A_CustomPunch(10)"});
	ASSERT_NE(states, nullptr);
	AActor *near = World.Spawn<ALevelWalker>(110, 64);
	// Measured from 64, 64, where the case that hits puts the body; the two that miss keep their
	// own facing.
	const angle_t towardNear = R_VectorAngle(Units(64), Units(64), near->X, near->Y);
	struct FCase
	{
		const char *Name;
		double X, Y;
		// The near monster stands 46 units due east. Facing 3 degrees off it and straying up to
		// 5.6 more, a swing passes at most some 7 units beside its centre.
		angle_t Facing;
		bool Hit;
	} const cases[] = {
		{"a monster in reach", 64, 64, 3 * Degree, true},
		{"a wall", 30, 64, ANGLE_180, false},
		{"a monster out of reach", 64, 64, ANGLE_90, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		Forget();
		Ammo->Amount = 5;
		P_MoveThingTo(Body, Units(c.X), Units(c.Y), Body->Z);
		Body->Angle = c.Facing;
		// With no prepared answer the engine aims, but the hitscan is still only recorded, so the
		// near monster is never hurt.
		Seam.Aim.reset();
		Run(states[0]);
		ASSERT_EQ(Seam.Shots.size(), 1u);
		EXPECT_EQ(Ammo->Amount, c.Hit ? 4 : 5);
		EXPECT_EQ(Body->Angle, c.Hit ? towardNear : c.Facing);
		EXPECT_EQ(AttackSounds(), c.Hit ? 1u : 0u);
	}
}

// The whole way down: the engine's own aim and hitscan hurt the monster the
// body faces, by 5 times 1 to 3, with no puff class to be had.
TEST_F(WeaponAttackActions, BulletsOnTheEngineHitscanHurtTheMonsterAhead)
{
	// Both spreads are 0, so the bullet flies straight whether or not the player counts as
	// refiring.
	const FActorState *states = Define({"A_FireBullets(0, 0, 1, 5)"});
	ASSERT_NE(states, nullptr);
	// Sends the aim and the hitscan through to the engine, so the result is read from the
	// monster's health instead of the logs.
	Seam.Recording = false;
	Body->Angle = R_VectorAngle(Body->X, Body->Y, Monster->X, Monster->Y);
	const int32_t before = Monster->health;
	Run(states[0]);
	EXPECT_GE(before - Monster->health, 5);
	EXPECT_LE(before - Monster->health, 15);
	EXPECT_EQ(AimTarget, Monster);
	EXPECT_EQ(Ammo->Amount, 4);
}

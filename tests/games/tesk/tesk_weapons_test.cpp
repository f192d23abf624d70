// The first game's weapon actions run by a player's body holding a test gun
// with ammunition: what each spends, shows on the flash layer, does to the
// body's pose, plays and fires, and how many draws it takes from its
// stream; then the cases where the order or the arithmetic matters (the
// berserk fist, the saw's pull, the chaingun's and plasma rifle's flash
// frames, the rail's side offset and damage, the BFG's aim and its spray).
// The aims, shots, launches, sounds and damage are watched at their seams
// (tests/CMakeLists.txt routes them here).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/dthinker.h"
#include "core/m_fixed.h"
#include "core/name.h"
#include "core/sc_man.h"
#include "game/d_gameflags.h"
#include "game/g_game.h"
#include "games/tesk/a_teskactions.h"
#include "games/tesk/tesk_weapons.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/a_powerupkinds.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_bullet.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "render/r_tables.h"
#include "sound/s_sound.h"
#include "tests/support/levelfixture.h"

// Runs weapon actions directly on a player's body and compares what they did with expected values.
// The attack, sound and damage functions are replaced by wrappers that, while Seam.Recording is
// set, write each call into the shared Seam and return prepared answers; otherwise they pass the
// call on to the real function. The TeskWeaponActions fixture builds a small level, links a body,
// player, ammunition and gun, and turns recording on as its last step. Tests set the inputs, call
// an action and read back Seam, the ammunition, the flash layer and the body. Run adds a count of
// random draws by comparing stream seeds before and after the action.
class ATeskWpnPawn : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(ATeskWpnPawn, APlayerPawn)
};
class ATeskWpnGun : public AWeapon
{
	DECLARE_OBJECT_CLASS(ATeskWpnGun, AWeapon)
};
// Its only flash state is the last entry of its table, so one step past that flash would leave the
// array.
class ATeskWpnSingleFlashGun : public AWeapon
{
	DECLARE_OBJECT_CLASS(ATeskWpnSingleFlashGun, AWeapon)
};
class ATeskWpnAmmo : public AInventory
{
	DECLARE_OBJECT_CLASS(ATeskWpnAmmo, AInventory)
};
// The classes the weapons name; the package defines them for the game.
class ABulletPuff : public AActor
{
	DECLARE_OBJECT_CLASS(ABulletPuff, AActor)
};
class ARocket : public AActor
{
	DECLARE_OBJECT_CLASS(ARocket, AActor)
};
class APlasmaBall : public AActor
{
	DECLARE_OBJECT_CLASS(APlasmaBall, AActor)
};
class ABFGBall : public AActor
{
	DECLARE_OBJECT_CLASS(ABFGBall, AActor)
};
class ABFGExtra : public AActor
{
	DECLARE_OBJECT_CLASS(ABFGExtra, AActor)
};
DEFINE_OBJECT_CLASS(ATeskWpnPawn)
DEFINE_OBJECT_CLASS(ATeskWpnGun)
DEFINE_OBJECT_CLASS(ATeskWpnSingleFlashGun)
DEFINE_OBJECT_CLASS(ATeskWpnAmmo)
DEFINE_OBJECT_CLASS(ABulletPuff)
DEFINE_OBJECT_CLASS(ARocket)
DEFINE_OBJECT_CLASS(APlasmaBall)
DEFINE_OBJECT_CLASS(ABFGBall)
DEFINE_OBJECT_CLASS(ABFGExtra)

namespace
{
// One call the actions made of the attack, sound or damage code, as text
// ("aim a=... d=...", "bullet accurate", "sound 77", ...), in order.
struct FSeam
{
	// False until the fixture has finished its setup, so spawning and arming run the real
	// functions and leave nothing in Calls.
	bool Recording = false;
	std::vector<std::string> Calls;
	// What the next aims will find: the aim wrapper copies it into the global AimTarget. Null
	// means that the aim hits nothing, which is how a test begins.
	AActor *AimAnswer = nullptr;
	angle_t AimPitchAnswer = 0;
	// What the body's pitch and the player's aim distance were at the launch.
	int32_t LaunchPitch = 0;
	// Copied during the launch itself, because the BFG action puts the player's value back before
	// it returns and a later look would show only the restored one.
	angle_t LaunchAimDistance = 0;
	FPlayer *Player = nullptr;
	// Numbers are kept apart from the text in Calls so that a test can compare them exactly or by
	// range. Damages is filled by both the hitscan and the damage wrappers.
	std::vector<angle_t> AimAngles;
	std::vector<FRailAttack> Rails;
	std::vector<int32_t> Damages;
	std::vector<angle_t> ShotAngles;
};
FSeam Seam;

void Record(const std::string &call)
{
	Seam.Calls.push_back(call);
}

// A null class becomes "none", so an action that passes no class shows up as a text mismatch and
// not as a crash in the wrapper.
const char *ClassText(const FObjectClass *type)
{
	return type != nullptr ? type->TypeName.GetText() : "none";
}
}  // namespace

extern "C" {
// The names are the linker's wrap prefixes put before the mangled C++ names, and extern "C" keeps
// them from being mangled again. A mangled name encodes the parameter types, so changing the
// signature of one of these functions means changing its __real_ and __wrap_ names here as well.
angle_t __real__Z15P_FindAimTargetP6AActorjijb(AActor *, angle_t, fixed_t, angle_t, bool);
AActor *__real__Z13P_FireHitscanP6AActorjiji8FNameRefPK12FObjectClass(AActor *, angle_t, fixed_t, angle_t, int32_t,
                                                                       FNameRef, const FObjectClass *);
AActor *__real__Z22P_FireHitscanNamedPuffP6AActorjiji8FNameRefPKc(AActor *, angle_t, fixed_t, angle_t, int32_t,
                                                                   FNameRef, const char *);
void __real__Z12P_FireBulletP6AActorbPK12FObjectClass(AActor *, bool, const FObjectClass *);
void __real__Z14P_AutoAimSlopeP6AActor(AActor *);
void __real__Z10P_FireRailP6AActorRK11FRailAttack(AActor *, const FRailAttack &);
AActor *__real__Z22P_FirePlayerProjectileP6AActorPK12FObjectClass(AActor *, const FObjectClass *);
void __real__Z15P_InflictDamageP6AActorS0_S0_i8FNameRefj(AActor *, AActor *, AActor *, int32_t, FNameRef, uint32_t);
void __real__Z16P_TraceBleedFromiP6AActorS0_(int32_t, AActor *, AActor *);
void __real__Z8S_PlayIdP6AActoriifi(AActor *, int, int, float, int);
void __real__Z11S_PlayNamedP6AActoriPKcfi(AActor *, int, const char *, float, int);

angle_t __wrap__Z15P_FindAimTargetP6AActorjijb(AActor *shooter, angle_t angle, fixed_t distance, angle_t vrange,
                                                bool friends)
{
	if (!Seam.Recording)
		return __real__Z15P_FindAimTargetP6AActorjijb(shooter, angle, distance, vrange, friends);
	Record("aim " + std::to_string(distance) + " " + std::to_string(vrange));
	Seam.AimAngles.push_back(angle);
	// The aim gives its result through two globals as well as the return value, so all three are
	// set and agree, whichever of them the caller reads.
	AimTarget = Seam.AimAnswer;
	AimPitch = Seam.AimPitchAnswer;
	return AimPitch;
}

AActor *__wrap__Z13P_FireHitscanP6AActorjiji8FNameRefPK12FObjectClass(AActor *shooter, angle_t angle,
                                                                       fixed_t distance, angle_t pitch,
                                                                       int32_t damage, FNameRef type,
                                                                       const FObjectClass *puff)
{
	if (!Seam.Recording)
		return __real__Z13P_FireHitscanP6AActorjiji8FNameRefPK12FObjectClass(shooter, angle, distance, pitch,
		                                                                      damage, type, puff);
	Record(std::string("hitscan ") + std::to_string(distance) + " " + ClassText(puff));
	Seam.Damages.push_back(damage);
	Seam.ShotAngles.push_back(angle);
	// The damage runs the victim's actions, which may aim again.
	AimTarget = nullptr;
	return nullptr;
}

// Same record as the hitscan that takes a class, except that the puff arrives as a name. Both
// write the same text, so the expected rows do not depend on which of the two an action calls.
AActor *__wrap__Z22P_FireHitscanNamedPuffP6AActorjiji8FNameRefPKc(AActor *shooter, angle_t angle, fixed_t distance,
                                                                   angle_t pitch, int32_t damage, FNameRef type,
                                                                   const char *puff)
{
	if (!Seam.Recording)
		return __real__Z22P_FireHitscanNamedPuffP6AActorjiji8FNameRefPKc(shooter, angle, distance, pitch, damage,
		                                                                  type, puff);
	Record(std::string("hitscan ") + std::to_string(distance) + " " + puff);
	Seam.Damages.push_back(damage);
	Seam.ShotAngles.push_back(angle);
	AimTarget = nullptr;
	return nullptr;
}

void __wrap__Z12P_FireBulletP6AActorbPK12FObjectClass(AActor *actor, bool accurate, const FObjectClass *puff)
{
	if (!Seam.Recording)
		return __real__Z12P_FireBulletP6AActorbPK12FObjectClass(actor, accurate, puff);
	Record(std::string(accurate ? "bullet accurate " : "bullet spread ") + ClassText(puff));
}

void __wrap__Z14P_AutoAimSlopeP6AActor(AActor *actor)
{
	if (!Seam.Recording)
		return __real__Z14P_AutoAimSlopeP6AActor(actor);
	Record("autoaim");
	// This aim has no return value; its answer goes to AutoAimPitch only.
	AutoAimPitch = Seam.AimPitchAnswer;
}

void __wrap__Z10P_FireRailP6AActorRK11FRailAttack(AActor *shooter, const FRailAttack &rail)
{
	if (!Seam.Recording)
		return __real__Z10P_FireRailP6AActorRK11FRailAttack(shooter, rail);
	Record("rail");
	Seam.Rails.push_back(rail);
}

AActor *__wrap__Z22P_FirePlayerProjectileP6AActorPK12FObjectClass(AActor *body, const FObjectClass *type)
{
	if (!Seam.Recording)
		return __real__Z22P_FirePlayerProjectileP6AActorPK12FObjectClass(body, type);
	Record(std::string("missile ") + ClassText(type));
	// The pitch is read while the action is still running, which lets a test see a value that is
	// changed just for the launch.
	Seam.LaunchPitch = body->Pitch;
	Seam.LaunchAimDistance = Seam.Player != nullptr ? Seam.Player->playerInfo.AimDistance : 0;
	// No missile is made, so an action under test has to cope with a null result from the launch.
	return nullptr;
}

void __wrap__Z15P_InflictDamageP6AActorS0_S0_i8FNameRefj(AActor *target, AActor *inflictor, AActor *source,
                                                          int32_t damage, FNameRef type, uint32_t flags)
{
	if (!Seam.Recording)
		return __real__Z15P_InflictDamageP6AActorS0_S0_i8FNameRefj(target, inflictor, source, damage, type, flags);
	Record(std::string("damage ") + type.GetText());
	Seam.Damages.push_back(damage);
}

void __wrap__Z16P_TraceBleedFromiP6AActorS0_(int32_t damage, AActor *actor, AActor *attacker)
{
	if (!Seam.Recording)
		return __real__Z16P_TraceBleedFromiP6AActorS0_(damage, actor, attacker);
	Record("bleed");
}

void __wrap__Z8S_PlayIdP6AActoriifi(AActor *actor, int channel, int id, float volume, int attenuation)
{
	if (!Seam.Recording)
		return __real__Z8S_PlayIdP6AActoriifi(actor, channel, id, volume, attenuation);
	Record("sound " + std::to_string(id) + " ch" + std::to_string(channel));
}

void __wrap__Z11S_PlayNamedP6AActoriPKcfi(AActor *actor, int channel, const char *name, float volume,
                                          int attenuation)
{
	if (!Seam.Recording)
		return __real__Z11S_PlayNamedP6AActoriPKcfi(actor, channel, name, volume, attenuation);
	Record(std::string("sound ") + name + " ch" + std::to_string(channel));
}
}

namespace
{
// A full turn of 2^32 divided by 360, rounded down. Multiples therefore fall slightly short: 90 *
// Degree is 1073741760, which is 64 units below ANGLE_90.
constexpr angle_t Degree = 11930464;
// The gun and the body get different ids so that the recorded text tells which of the two supplied
// the attack sound.
constexpr uint16_t GunSound = 77;
constexpr uint16_t BodySound = 55;

// The gun: Ready, a two-state Fire run and two flash states of one sprite;
// the single-flash gun has one flash state at the end of its table.
enum
{
	// The order carries meaning: the second flash state must directly follow the first, as the
	// second fire state follows the first, because the tests expect the step between fire states
	// to be applied to the flash states.
	GunReady,
	GunFire1,
	GunFire2,
	GunFlash1,
	GunFlash2,
	GunStateCount
};
FActorState GunStates[GunStateCount] = {
	NativeState("PISG", 'A', 1, nullptr, &GunStates[GunReady]),
	NativeState("PISG", 'B', 4, nullptr, &GunStates[GunFire2]),
	NativeState("PISG", 'C', 4, nullptr, &GunStates[GunReady]),
	NativeState("PISF", 'A', 4, nullptr, &GunStates[GunFlash2], true),
	NativeState("PISF", 'B', 4, nullptr, nullptr, true),
};
// Index 0 is ready, 1 is fire and 2 is flash. The table ends at the flash, so adding 1 to its
// index gives 3, which is outside the array.
FActorState SingleFlashStates[3] = {
	NativeState("CHGG", 'A', 1, nullptr, &SingleFlashStates[0]),
	NativeState("CHGG", 'B', 4, nullptr, &SingleFlashStates[0]),
	NativeState("CHGF", 'A', 4, nullptr, nullptr, true),
};
// Stands alone and belongs to no class table. It serves as the body's firing pose and also as a
// flash state for which no owner can be found.
FActorState BodyMelee = NativeState("PLAY", 'F', 6, nullptr, nullptr);

void PawnDefaults()
{
	SetDefaultInt(DP_Radius, 16 * FRACUNIT);
	SetDefaultInt(DP_Height, 56 * FRACUNIT);
	SetDefaultInt(DP_Health, 100);
}

FActorClassInfo PawnInfo = TestClassInfo(ATeskWpnPawn::StaticClass, PawnDefaults);
// The table and its count go together: GunStateCount is the last enumerator, so a state added
// before it enlarges both the array and the count.
FActorClassInfo GunInfo = {&ATeskWpnGun::StaticClass, GunStates, nullptr, nullptr, GunStateCount, GAMEFILTER_Any,
                           0, -1, nullptr, nullptr, nullptr, nullptr};
FActorClassInfo SingleFlashInfo = {&ATeskWpnSingleFlashGun::StaticClass, SingleFlashStates, nullptr, nullptr, 3,
                                   GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, nullptr};
FActorClassInfo AmmoInfo = TestClassInfo(ATeskWpnAmmo::StaticClass, nullptr);
FActorClassInfo PuffInfo = TestClassInfo(ABulletPuff::StaticClass, nullptr);
FActorClassInfo RocketInfo = TestClassInfo(ARocket::StaticClass, nullptr);
FActorClassInfo PlasmaInfo = TestClassInfo(APlasmaBall::StaticClass, nullptr);
FActorClassInfo BFGBallInfo = TestClassInfo(ABFGBall::StaticClass, nullptr);
FActorClassInfo BFGExtraInfo = TestClassInfo(ABFGExtra::StaticClass, nullptr);
// The guns' states are found by the owner search, as the real weapons' are.
FNativeActorClassInfo GunEntry(&GunInfo);
FNativeActorClassInfo SingleFlashEntry(&SingleFlashInfo);

// A label level of Fire and Flash (in name order) for a gun's states.
FActorStateLabels *FireAndFlash(FActorState *fire, FActorState *flash)
{
	// The count passed to Allocate must match the entries filled in below. The caller owns the
	// result and releases it with DestroyStateLabels.
	FActorStateLabels *labels = FActorStateLabels::Allocate(2);
	labels->Labels[0] = {NAME_Fire, fire, nullptr};
	labels->Labels[1] = {NAME_Flash, flash, nullptr};
	return labels;
}

// The next draws of a stream from its seed, without moving it.
int DrawsBetween(uint32_t from, uint32_t to)
{
	FRandomStream copy;
	copy.SetSeed(from);
	// The bound of 2097152 steps leaves room for the largest case here, 1024 rays of 1024 dice,
	// which is 1048576 draws. If the target seed is not met within the bound the result is -1,
	// which matches no expected count.
	for (int draws = 0; draws < (1 << 21); ++draws)
	{
		// Compared before drawing, so equal seeds count as zero draws.
		if (copy.GetSeed() == to)
			return draws;
		copy.NextByte();
	}
	return -1;
}

// A seed whose first byte from the stream leaves the remainder asked for.
uint32_t SeedWithFirstByte(int modulus, int remainder)
{
	// Searches upward from 1 and has no upper limit, so the remainder must be one that a byte can
	// leave: below the modulus and not negative. Asking for remainder 10 of modulus 10 would loop
	// for ever.
	for (uint32_t seed = 1;; ++seed)
	{
		FRandomStream copy;
		copy.SetSeed(seed);
		if (copy.NextByte() % modulus == remainder)
			return seed;
	}
}

struct FStreamDraws
{
	// The order must match Streams, since Run fills the fields by position. An empty initialiser
	// sets all to zero, which rows use for actions that draw nothing.
	int Punch, Saw, FireSG2, FirePlasma, FireRail, BFGSpray;
	bool operator==(const FStreamDraws &) const = default;
};

FRandomStream *const Streams[] = {&PunchRandom,      &SawRandom,      &FireSG2Random,
                                  &FirePlasmaRandom, &FireRailRandom, &BFGSprayRandom};

class TeskWeaponActions : public testing::Test
{
protected:
	TeskWeaponActions() : World(CorridorMap(4))
	{
		FScopedState &state = World.State;
		// These globals are written by the actions, the wrappers or the setup, so they are
		// registered with the level's state before anything below changes them.
		state.Hold(G_Players).Hold(G_PlayerInGame).Hold(AimTarget).Hold(AimPitch).Hold(AutoAimPitch);
		state.Hold(Seam).Hold(RailgunSideOffset).Hold(CurrentActionState);
		// Both rule settings are copied as plain integers and put back by the exit handler, since
		// several tests assign to them directly.
		const int32_t savedDeathmatch = deathmatch;
		const int32_t savedFlags = dmflags2;
		state.OnExit([savedDeathmatch, savedFlags] {
			deathmatch = savedDeathmatch;
			dmflags2 = savedFlags;
		});
		state.OnExit([] { DThinker::ClearAllThinkers(); });
		deathmatch = 0;
		dmflags2 = 0;
		for (FActorClassInfo *info : {&PawnInfo, &GunInfo, &SingleFlashInfo, &AmmoInfo, &PuffInfo, &RocketInfo,
		                              &PlasmaInfo, &BFGBallInfo, &BFGExtraInfo})
			World.UseClass(*info);
		World.UseClass(LevelWalkerInfo);
		// Building the defaults drops labels; the guns get theirs afterwards.
		FActorStateLabels *gunLabels = FireAndFlash(&GunStates[GunFire1], &GunStates[GunFlash1]);
		FActorStateLabels *singleLabels = FireAndFlash(&SingleFlashStates[1], &SingleFlashStates[2]);
		state.Hold(GunInfo.StateLabels, gunLabels).Hold(SingleFlashInfo.StateLabels, singleLabels);
		// The labels were allocated here, so the exit handler takes the two pointers by value; the
		// constructor's local variables are gone when it runs.
		state.OnExit([gunLabels, singleLabels] {
			DestroyStateLabels(gunLabels);
			DestroyStateLabels(singleLabels);
		});
		// Gives each stream its own fixed seed, so a test that does not choose seeds still sees
		// the same draws on every run.
		for (size_t i = 0; i < std::size(Streams); ++i)
			Streams[i]->SetSeed(0x1000193u * uint32_t(i + 1));

		Body = World.Spawn<ATeskWpnPawn>(64, 64);
		Body->meleelabelstate = &BodyMelee;
		Body->attacksound = BodySound;
		Player = &G_Players[0];
		// Body and player point at each other, and their health agrees. Tests cut only the link
		// from body to player to run an action without a player.
		Body->playerrecord = Player;
		Player->body = Body;
		Player->health = Body->health = 100;
		Player->nextWeapon = NoWeaponChange;
		Player->playerInfo.AimDistance = 12 * Degree;
		G_PlayerInGame[0] = 1;
		Seam.Player = Player;
		// The ammunition must exist and be carried before Arm is called, because Arm stores this
		// pointer in the gun.
		Ammo = static_cast<AInventory *>(ATeskWpnAmmo::StaticClass.CreateObject());
		Body->AddInventory(Ammo);
		// Five rounds at one per shot. A test that fires more than five times has to refill, or
		// its later shots are refused.
		Ammo->Amount = Ammo->MaxAmount = 5;
		Gun = Arm(ATeskWpnGun::StaticClass);
		Monster = World.Spawn<ALevelWalker>(300, 64);
		// Comes last, so that nothing the setup does is mistaken for a call made by an action.
		Seam.Recording = true;
	}

	AWeapon *Arm(FObjectClass &type)
	{
		// Makes a new gun on each call and adds it to what the body already carries. All guns
		// share the one Ammo object, so the amount spent can be read there whichever gun fired.
		AWeapon *gun = static_cast<AWeapon *>(type.CreateObject());
		Body->AddInventory(gun);
		gun->attacksound = GunSound;
		gun->Ammo1 = Ammo;
		gun->AmmoUse1 = 1;
		Player->activeWeapon = gun;
		// The weapon layer starts at the first state of the gun's own table, which is the ready
		// state in both tables.
		Player->weaponLayers[PLAYERSPRITE_Weapon].state = gun->GetClass()->ActorInfo->OwnedStates;
		return gun;
	}

	uint32_t SeedOf(int stream) const { return Streams[stream]->GetSeed(); }

	FStreamDraws Run(void (*action)(AActor *), AActor *actor)
	{
		// The seeds are taken for all six streams, not just the expected one, so a draw from the
		// wrong stream is caught too.
		uint32_t before[std::size(Streams)];
		for (size_t i = 0; i < std::size(Streams); ++i)
			before[i] = Streams[i]->GetSeed();
		action(actor);
		int draws[std::size(Streams)];
		for (size_t i = 0; i < std::size(Streams); ++i)
			draws[i] = DrawsBetween(before[i], Streams[i]->GetSeed());
		return {draws[0], draws[1], draws[2], draws[3], draws[4], draws[5]};
	}

	// The flash layer's state as its index in the gun's table, -1 when off.
	int FlashShown() const
	{
		const FActorState *state = Player->weaponLayers[PLAYERSPRITE_Flash].state;
		if (state == nullptr)
			return -1;
		// A state that no class owns gives -2, which keeps it apart from a layer that is off.
		const FActorClassInfo *owner = FindStateOwner(state);
		return owner != nullptr ? int(state - owner->OwnedStates) : -2;
	}

	FLevelFixture World;
	ATeskWpnPawn *Body = nullptr;
	FPlayer *Player = nullptr;
	AWeapon *Gun = nullptr;
	AInventory *Ammo = nullptr;
	AActor *Monster = nullptr;
};

// The text that the aim wrapper writes after "aim ": the distance, then the vertical range. With
// 65536 as one map unit it reads "4194304 0".
const std::string Full = std::to_string(64 * FRACUNIT) + " 0";
// The saw reaches one fixed-point unit further than the fist, 4194305 against 4194304, so the two
// cannot be exchanged without a mismatch.
const std::string SawReach = std::to_string(64 * FRACUNIT + 1) + " 0";
const std::string Far = std::to_string(8192 * FRACUNIT);
const std::string Gunshot = "sound " + std::to_string(GunSound) + " ch1";

// One expected outcome per action. Calls is compared as a whole list, so an extra, missing or
// reordered call fails the row.
struct FActionRow
{
	const char *Name;
	void (*Action)(AActor *);
	bool WithPlayer;
	int Ammo;                       // before the call
	int Spent;                      // ammunition taken
	int Flash;                      // flash layer's state index, -1 off
	bool Pose;                      // the body entered its firing pose
	std::vector<std::string> Calls;  // aims, shots, sounds in order
	FStreamDraws Draws;
};

std::vector<std::string> Repeat(const std::vector<std::string> &calls, int times)
{
	std::vector<std::string> all;
	for (int i = 0; i < times; ++i)
		all.insert(all.end(), calls.begin(), calls.end());
	return all;
}

std::vector<std::string> Join(std::vector<std::string> first, const std::vector<std::string> &second)
{
	first.insert(first.end(), second.begin(), second.end());
	return first;
}

TEST_F(TeskWeaponActions, EachActionSpendsShowsPlaysAndFiresInItsOrder)
{
	const std::string bodySound = "sound " + std::to_string(BodySound) + " ch1";
	const std::string punch = "hitscan " + std::to_string(64 * FRACUNIT) + " BulletPuff";
	// Rows for an empty gun show where the ammunition check falls: pistol and chaingun stay
	// silent, while both shotguns have already played their sound before the shot is refused. The
	// super shotgun's 100 draws are five for each of 20 pellets; the shotgun's seven bullets draw
	// nothing from these streams because the bullet call itself is replaced. No aim target is set,
	// so the fist makes no hit sound and the saw plays id 0. Without a player, the pistol and fist
	// still attack but spend nothing.
	const std::vector<FActionRow> rows = {
	    {"Punch", A_Punch, true, 5, 1, -1, false, {"aim " + Full, punch}, {3, 0, 0, 0, 0, 0}},
	    {"Punch without player", A_Punch, false, 5, 0, -1, false, {"aim " + Full, punch}, {3, 0, 0, 0, 0, 0}},
	    {"Saw", A_Saw, true, 5, 1, -1, false,
	     {"aim " + SawReach, "hitscan " + std::to_string(64 * FRACUNIT + 1) + " BulletPuff", "sound 0 ch1"},
	     {0, 3, 0, 0, 0, 0}},
	    {"Saw without player", A_Saw, false, 5, 0, -1, false, {}, {}},
	    {"Pistol", A_FirePistol, true, 5, 1, GunFlash1, true, {Gunshot, "autoaim", "bullet accurate BulletPuff"}, {}},
	    {"Pistol without player", A_FirePistol, false, 5, 0, -1, false,
	     {bodySound, "autoaim", "bullet accurate BulletPuff"}, {}},
	    {"Pistol empty", A_FirePistol, true, 0, 0, -1, false, {}, {}},
	    {"Shotgun", A_FireShotgun, true, 5, 1, GunFlash1, true,
	     Join({Gunshot, "autoaim"}, Repeat({"bullet spread BulletPuff"}, 7)), {}},
	    {"Shotgun empty still sounds", A_FireShotgun, true, 0, 0, -1, false, {Gunshot}, {}},
	    {"Super shotgun", A_FireShotgun2, true, 5, 1, GunFlash1, true,
	     Join({Gunshot, "autoaim"}, Repeat({"hitscan " + Far + " BulletPuff"}, 20)), {0, 0, 100, 0, 0, 0}},
	    {"Super shotgun empty still sounds", A_FireShotgun2, true, 0, 0, -1, false, {Gunshot}, {}},
	    {"Super shotgun without player", A_FireShotgun2, false, 5, 0, -1, false, {}, {}},
	    {"Chaingun", A_FireCGun, true, 5, 1, GunFlash1, true, {Gunshot, "autoaim", "bullet accurate BulletPuff"}, {}},
	    {"Chaingun empty is silent", A_FireCGun, true, 0, 0, -1, false, {}, {}},
	    {"Rocket launcher", A_FireMissile, true, 5, 1, -1, false, {"missile Rocket"}, {}},
	    {"Rocket launcher empty", A_FireMissile, true, 0, 0, -1, false, {}, {}},
	    {"Plasma rifle", A_FirePlasma, true, 5, 1, GunFlash1 + 1, false, {"missile PlasmaBall"}, {0, 0, 0, 1, 0, 0}},
	    {"Railgun", A_FireRailgun, true, 5, 1, GunFlash1, false, {"rail"}, {0, 0, 0, 0, 1, 0}},
	    {"Railgun empty", A_FireRailgun, true, 0, 0, -1, false, {}, {}},
	    {"BFG", A_FireBFG, true, 5, 1, -1, false, {"missile BFGBall"}, {}},
	    {"BFG without player", A_FireBFG, false, 5, 0, -1, false, {}, {}},
	    {"BFG sound", A_BFGsound, false, 5, 0, -1, false, {"sound weapons/bfgf ch1"}, {}},
	    {"Open", A_OpenShotgun2, true, 5, 0, -1, false, {"sound weapons/sshoto ch1"}, {}},
	    {"Load", A_LoadShotgun2, true, 5, 0, -1, false, {"sound weapons/sshotl ch1"}, {}},
	    {"Close", A_CloseShotgun2, true, 5, 0, -1, false, {"sound weapons/sshotc ch1"}, {}},
	    {"Rail wait", A_RailWait, true, 5, 0, -1, false, {}, {}},
	};
	// The plasma rifle's first draw is odd (its second flash frame), the
	// railgun's even.
	uint32_t seeds[std::size(Streams)] = {11, 12, 13, SeedWithFirstByte(2, 1), SeedWithFirstByte(2, 0), 16};

	// Everything an action can change or depend on is set again for each row, so rows may be added
	// or reordered freely.
	for (const FActionRow &row : rows)
	{
		SCOPED_TRACE(row.Name);
		for (size_t i = 0; i < std::size(Streams); ++i)
			Streams[i]->SetSeed(seeds[i]);
		Ammo->Amount = row.Ammo;
		Body->playerrecord = row.WithPlayer ? Player : nullptr;
		// Cleared so that finding BodyMelee afterwards proves that this action set the pose, and
		// not an earlier row.
		Body->curstate = nullptr;
		Player->weaponLayers[PLAYERSPRITE_Weapon].state = &GunStates[GunReady];
		Player->weaponLayers[PLAYERSPRITE_Flash].state = nullptr;
		// Zero marks a first shot, which is why the pistol and chaingun rows expect accurate
		// bullets.
		Player->refireCount = 0;
		Seam.Calls.clear();
		const FStreamDraws draws = Run(row.Action, Body);
		EXPECT_EQ(Ammo->Amount, row.Ammo - row.Spent);
		EXPECT_EQ(FlashShown(), row.Flash);
		EXPECT_EQ(Body->curstate == &BodyMelee, row.Pose);
		EXPECT_EQ(Seam.Calls, row.Calls);
		EXPECT_EQ(draws, row.Draws);
	}
}

TEST_F(TeskWeaponActions, FistHitsTenfoldWithStrengthAndTurnsToWhatTheAimFound)
{
	Seam.AimAnswer = Monster;
	const angle_t toMonster = R_VectorAngle(Body->X, Body->Y, Monster->X, Monster->Y);
	// The plain fist must come first: the strength power stays in the inventory once added, so the
	// reverse order would make both passes berserk.
	for (const bool berserk : {false, true})
	{
		SCOPED_TRACE(berserk);
		if (berserk)
			Body->AddInventory(static_cast<AInventory *>(APowerStrength::StaticClass.CreateObject()));
		// A first byte with remainder 9 gives ten steps of two, so 20 damage, and tenfold with
		// strength, 200. The damage has to be the first draw of the punch for this seed to work.
		PunchRandom.SetSeed(SeedWithFirstByte(10, 9));
		// Facing 40 degrees away makes the later check on the angle meaningful, since an action
		// that did not turn the body would leave it there.
		Body->Angle = toMonster + 40 * Degree;
		Seam.Calls.clear();
		Seam.Damages.clear();
		A_Punch(Body);
		EXPECT_EQ(Seam.Damages, std::vector<int32_t>{berserk ? 200 : 20});
		// The hitscan forgot the aim; the punch kept its own copy.
		EXPECT_EQ(Seam.Calls.back(), "sound *fist ch1");
		EXPECT_EQ(Body->Angle, toMonster);
	}
}

TEST_F(TeskWeaponActions, PistolAndChaingunSpreadOnlyWhenRefiring)
{
	// Two actions with two refire counts make four shots, which the fixture's five rounds cover
	// without a refill.
	for (void (*action)(AActor *) : {A_FirePistol, A_FireCGun})
		for (const int refire : {0, 1})
		{
			Player->refireCount = int16_t(refire);
			Seam.Calls.clear();
			action(Body);
			EXPECT_EQ(Seam.Calls.back(), refire == 0 ? "bullet accurate BulletPuff" : "bullet spread BulletPuff");
		}
}

TEST_F(TeskWeaponActions, SawPullsTheFacingTowardWhatItCuts)
{
	Seam.AimAnswer = Monster;
	const angle_t toMonster = R_VectorAngle(Body->X, Body->Y, Monster->X, Monster->Y);
	// In degrees, Step is about 4.5 and Snap about 4.3. When the target is further off than a
	// step, the facing jumps to Snap short of it; when it is nearer, the facing moves by a whole
	// Step and may swing past.
	constexpr angle_t Step = 53687091, Snap = 51130563;
	struct FCase
	{
		int64_t D;  // angle to the thing less the facing
		angle_t Facing;
	};
	// With the thing 3 degrees to the left, the facing starts at -3 relative to it and ends at
	// +1.5, having gone past. At 30 degrees it lands about 4.3 short of the thing. Negative
	// differences mirror this, and a difference of zero still moves a full step to the left.
	const FCase cases[] = {
	    {3 * int64_t(Degree), toMonster - 3 * Degree + Step},
	    {30 * int64_t(Degree), toMonster - Snap},
	    {-3 * int64_t(Degree), toMonster + 3 * Degree - Step},
	    {-30 * int64_t(Degree), toMonster + Snap},
	    {0, toMonster + Step},
	    // Exactly half a turn counts as ahead to the left.
	    {int64_t(0x80000000u), toMonster - Snap},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.D);
		// The cast wraps a negative difference round the full turn, so subtracting -3 degrees puts
		// the facing 3 degrees beyond the thing.
		Body->Angle = toMonster - angle_t(c.D);
		// There are six cases and each cut spends a round, so five rounds would not last without
		// this refill.
		Ammo->Amount = 5;
		// Cleared before each cut, so that finding it set afterwards is the work of this call.
		Body->flagword1 &= ~AActor::MF_JUSTATTACKED;
		A_Saw(Body);
		EXPECT_EQ(Body->Angle, c.Facing);
		EXPECT_NE(Body->flagword1 & AActor::MF_JUSTATTACKED, 0u);
	}
	// A cut at nothing leaves the facing and the flag alone.
	Seam.AimAnswer = nullptr;
	Body->Angle = 0;
	Body->flagword1 &= ~AActor::MF_JUSTATTACKED;
	A_Saw(Body);
	EXPECT_EQ(Body->Angle, 0u);
	EXPECT_EQ(Body->flagword1 & AActor::MF_JUSTATTACKED, 0u);
}

TEST_F(TeskWeaponActions, ChaingunShowsItsSecondFlashForItsSecondShot)
{
	struct FCase
	{
		const char *Name;
		bool SingleFlash;
		int Layer;  // the weapon layer's state in the gun's table
		int Flash;  // the flash layer's state afterwards
	};
	// The flash step is the weapon layer's index less that of Fire. The second shot gives 2 - 1 =
	// 1 and so the second flash. Ready gives 0 - 1 = -1, which would reach back to a fire state,
	// so the first flash is expected. In the single-flash table a step of 1 from index 2 would
	// leave the array, so index 2 stays.
	const FCase cases[] = {
	    {"first shot", false, GunFire1, GunFlash1},
	    {"second shot", false, GunFire2, GunFlash2},
	    {"ready", false, GunReady, GunFlash1},
	    {"single flash at the table's end", true, 2, 2},
	    {"single flash, first shot", true, 1, 2},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		AWeapon *gun = c.SingleFlash ? Arm(ATeskWpnSingleFlashGun::StaticClass) : Arm(ATeskWpnGun::StaticClass);
		FActorState *table = gun->GetClass()->ActorInfo->OwnedStates;
		Player->weaponLayers[PLAYERSPRITE_Weapon].state = &table[c.Layer];
		// Turned off first, because a flash left by the previous case could otherwise pass for
		// this one's.
		Player->weaponLayers[PLAYERSPRITE_Flash].state = nullptr;
		Ammo->Amount = 5;
		A_FireCGun(Body);
		EXPECT_EQ(FlashShown(), c.Flash);
	}
	// A weapon layer in another class's table than Fire shows no second
	// frame: the two cannot be compared.
	Arm(ATeskWpnGun::StaticClass);
	Player->weaponLayers[PLAYERSPRITE_Weapon].state = &SingleFlashStates[2];
	A_FireCGun(Body);
	EXPECT_EQ(FlashShown(), GunFlash1);
}

TEST_F(TeskWeaponActions, FlashFrameStaysInsideTheArrayThatHoldsTheFlash)
{
	struct FCase
	{
		FActorState *Flash;
		int32_t Offset;
		const FActorState *Shown;
	};
	// A step is taken only when the resulting state still lies in the table that owns the flash;
	// otherwise the flash given is shown unchanged. From index 4 of the gun's five states a step
	// of 1 would give 5, so index 4 is kept.
	const FCase cases[] = {
	    {&GunStates[GunFlash1], 1, &GunStates[GunFlash2]},
	    {&GunStates[GunFlash1], 0, &GunStates[GunFlash1]},
	    {&GunStates[GunFlash2], 1, &GunStates[GunFlash2]},
	    {&SingleFlashStates[2], 1, &SingleFlashStates[2]},
	    // No class owns it: nothing to step inside.
	    {&BodyMelee, 1, &BodyMelee},
	};
	for (const FCase &c : cases)
	{
		P_SetFlashFrame(Gun, Player, c.Flash, c.Offset);
		EXPECT_EQ(Player->weaponLayers[PLAYERSPRITE_Flash].state, c.Shown);
	}
}

TEST_F(TeskWeaponActions, RailsCarryTheirSideOffsetOnceAndHurtLessInDeathmatch)
{
	struct FCase
	{
		void (*Action)(AActor *);
		int Deathmatch;
		int Ammo;
		std::vector<int32_t> Offsets;  // of the rails fired
		int32_t Damage;
	};
	// Left and right fire 10 units to either side. The last row has no ammunition, so no rail is
	// fired and its damage value is not compared with anything.
	const FCase cases[] = {
	    {A_FireRailgun, 0, 5, {0}, 150},
	    {A_FireRailgun, 1, 5, {0}, 100},
	    {A_FireRailgunLeft, 0, 5, {-10}, 150},
	    {A_FireRailgunRight, 1, 5, {10}, 100},
	    {A_FireRailgunLeft, 0, 0, {}, 0},
	};
	for (const FCase &c : cases)
	{
		deathmatch = c.Deathmatch;
		Ammo->Amount = c.Ammo;
		Seam.Rails.clear();
		c.Action(Body);
		std::vector<int32_t> offsets;
		for (const FRailAttack &rail : Seam.Rails)
		{
			// Offsets are collected and compared as a list afterwards, which also checks how many
			// rails were fired.
			offsets.push_back(rail.sideOffset);
			EXPECT_EQ(rail.damage, c.Damage);
			EXPECT_EQ(rail.puffClass, &ABulletPuff::StaticClass);
			EXPECT_FALSE(rail.silent);
		}
		EXPECT_EQ(offsets, c.Offsets);
		// A refused shot forgets the offset too: the next centre shot is
		// a centre shot.
		EXPECT_EQ(RailgunSideOffset, 0);
	}
}

TEST_F(TeskWeaponActions, BFGFiresLevelWhenAimingIsOffAndPutsTheAimBack)
{
	for (const bool noAim : {false, true})
	{
		SCOPED_TRACE(noAim);
		// Bit 0x100 is the one this test sets to switch aiming off; with it the launch must see
		// pitch 0 and the widest aim range.
		dmflags2 = noAim ? 0x100 : 0;
		Body->Pitch = 1234567;
		A_FireBFG(Body);
		// The first two checks look at the values during the launch, the next two at those after
		// the action returned. Both pairs are needed to show a temporary change that is undone.
		EXPECT_EQ(Seam.LaunchPitch, noAim ? 0 : 1234567);
		EXPECT_EQ(Seam.LaunchAimDistance, noAim ? AimRangeWidest : 12 * Degree);
		EXPECT_EQ(Body->Pitch, 1234567);
		EXPECT_EQ(Player->playerInfo.AimDistance, 12 * Degree);
	}
}

TEST_F(TeskWeaponActions, BFGSprayFansFortyRaysFromTheShooterAndRollFifteenDice)
{
	AActor *ball = World.Spawn<ALevelWalker>(100, 64);
	ball->Angle = ANGLE_90;
	Seam.AimAnswer = Monster;
	// With no target set, the ball has no shooter, so the spray must end before the first aim.
	A_BFGSpray(ball);
	EXPECT_TRUE(Seam.Calls.empty()) << "no shooter, no spray";

	ball->target = Body;
	const FStreamDraws draws = Run(A_BFGSpray, ball);
	// Forty rays of fifteen dice make 600 draws, all from the spray's own stream. Every ray rolls
	// because the prepared aim answer is the monster each time.
	EXPECT_EQ(draws, (FStreamDraws{0, 0, 0, 0, 0, 40 * 15}));
	ASSERT_EQ(Seam.AimAngles.size(), 40u);
	for (size_t i = 0; i < Seam.AimAngles.size(); ++i)
		EXPECT_EQ(Seam.AimAngles[i], ANGLE_90 - ANGLE_90 / 2 + angle_t(i) * (ANGLE_90 / 40));
	ASSERT_EQ(Seam.Damages.size(), 40u);
	for (const int32_t damage : Seam.Damages)
	{
		// The limits are those of fifteen dice with values from 1 to 8: 15 * 1 and 15 * 8.
		EXPECT_GE(damage, 15);
		EXPECT_LE(damage, 120);
	}
	// Each ray that finds something makes three calls in turn, aim, damage and bleed, so the first
	// three entries show the order for one ray.
	EXPECT_EQ(Seam.Calls[0], "aim " + std::to_string(1024 * FRACUNIT) + " " + std::to_string(32 * Degree));
	EXPECT_EQ(Seam.Calls[1], "damage BFGSplash");
	EXPECT_EQ(Seam.Calls[2], "bleed");
}
// A call's argument block as definitions store it, for the state that runs
// the action: plain words (sound ids, class names; 0 for none) before and
// after number expressions.
class FCallArguments
{
public:
	FCallArguments(FScopedState &state, const std::vector<int32_t> &before, const std::vector<std::string> &numbers,
	               const std::vector<int32_t> &after)
	{
		state.Hold(ActionCallWords);
		// The count is noted before any parsing, so that the exit handler can drop exactly the
		// expressions stored for this call.
		const size_t expressions = DEF_StoredExpressionCount();
		state.OnExit([expressions] { DEF_TruncateExpressions(expressions); });
		// One more than the position of the first word, so it must be worked out before the pushes
		// below. With 10 words already stored the index is 11.
		Call.ParameterIndex = int32_t(ActionCallWords.ActionArgumentWords.Size()) + 1;
		for (const int32_t word : before)
			ActionCallWords.ActionArgumentWords.Push(word);
		for (const std::string &number : numbers)
		{
			FScriptScanner sc;
			sc.SC_OpenFromMemory("arguments", number.data(), number.size());
			// What goes into the block is the value returned by the parser for the stored
			// expression, not the number itself, so the action has to evaluate it when it runs.
			ActionCallWords.ActionArgumentWords.Push(DEF_ParseExpression(sc, false, nullptr));
		}
		for (const int32_t word : after)
			ActionCallWords.ActionArgumentWords.Push(word);
		// The pointer leads into this object, so the object must stay in place for as long as an
		// action may read its arguments.
		CurrentActionState = &Call;
	}

	FActorState Call = NativeState("TNT1", 'A', 1, nullptr, nullptr);
};

TEST_F(TeskWeaponActions, BFGSprayCountsFromArgumentsFallBackBelowOneAndStopAtTheCap)
{
	AActor *ball = World.Spawn<ALevelWalker>(100, 64);
	ball->Angle = 0;
	ball->target = Body;
	Seam.AimAnswer = Monster;
	struct FCase
	{
		const char *Rays, *Dice;
		size_t Aims;
		int DiceDraws;  // per thing found
	};
	// Zero and negative counts fall back to 40 rays and 15 dice, and both counts stop at 1024. The
	// capped case makes 1024 * 1024 = 1048576 draws, which is still within the limit of
	// DrawsBetween.
	const FCase cases[] = {
	    {"3", "1", 3, 1}, {"0", "-5", 40, 15}, {"5000", "2000000000", 1024, 1024},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Rays);
		// A new state for each case, declared before the arguments that register with it, so one
		// case's words and expressions are released before the next case adds its own.
		FScopedState state;
		FCallArguments arguments(state, {0}, {c.Rays, c.Dice}, {});
		Seam.AimAngles.clear();
		Seam.Damages.clear();
		const FStreamDraws draws = Run(A_BFGSpray, ball);
		ASSERT_EQ(Seam.AimAngles.size(), c.Aims);
		EXPECT_EQ(draws.BFGSpray, int(c.Aims) * c.DiceDraws);
		// -45, -15 and +15 degrees, to the angle unit the step's division leaves.
		if (c.Aims == 3)
		{
			// Unsigned subtraction from zero wraps, which represents -45 degrees. The step is
			// 1073741824 / 3 = 357913941 with the remainder dropped, so the third angle lies a
			// fraction below +15 degrees.
			const angle_t first = 0u - ANGLE_90 / 2, step = ANGLE_90 / 3;
			EXPECT_EQ(Seam.AimAngles, (std::vector<angle_t>{first, first + step, first + 2 * step}));
		}
	}
}

TEST_F(TeskWeaponActions, SawDamageFromArgumentsSaturatesAndZeroMeansTwice)
{
	Seam.AimAnswer = Monster;
	struct FCase
	{
		const char *Factor;
		int32_t Damage;  // for a byte of 9: ten steps
	};
	// Ten steps times the factor: 7 gives 70, and zero is taken as 2 and gives 20. With 1000000000
	// the product is 10000000000, beyond the 32-bit range, so the damage must stop at INT32_MAX
	// and not wrap.
	const FCase cases[] = {{"0", 20}, {"7", 70}, {"1000000000", INT32_MAX}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Factor);
		FScopedState state;
		// The factor is the third argument: two plain words come before it and one after, all zero
		// for none.
		FCallArguments arguments(state, {0, 0}, {c.Factor}, {0});
		Ammo->Amount = 5;
		SawRandom.SetSeed(SeedWithFirstByte(10, 9));
		Seam.Damages.clear();
		A_Saw(Body);
		EXPECT_EQ(Seam.Damages, std::vector<int32_t>{c.Damage});
	}
}
}  // namespace

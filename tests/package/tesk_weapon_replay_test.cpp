// Each of the first game's weapons fired by player 1 on MAP02 of the
// generated data at a monster in front of the player: the ammunition falls
// by whole shots, the monster is hurt, and the weapon streams and the
// bullets' stream end where they ended when this was checked in, so that a
// change of draw order in any weapon action shows here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "actordefs/defaults.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "game/d_ticcmd.h"
#include "game/g_cheats.h"
#include "games/tesk/tesk_weapons.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "play/actors/p_tick.h"
#include "render/r_tables.h"
#include "tests/package/package_world.h"

namespace
{
struct FWeaponRun
{
	const char *Weapon;
	double Distance;  // of the target, map units
	int HeldTics;
};

const FWeaponRun Runs[] = {
    {"Fist", 40, 40},          {"Chainsaw", 40, 40},       {"Pistol", 128, 40},      {"Shotgun", 128, 40},
    {"SuperShotgun", 128, 60}, {"Chaingun", 128, 40},      {"RocketLauncher", 256, 40}, {"PlasmaRifle", 256, 40},
    {"BFG9000", 256, 60},
};

FRandomStream *const Streams[] = {&PunchRandom,      &SawRandom,      &FireSG2Random,
                                  &FirePlasmaRandom, &FireRailRandom, &BFGSprayRandom};

uint32_t StreamMix()
{
	uint32_t mix = FRandomStream::FindStream("GunShot")->GetSeed();
	for (FRandomStream *stream : Streams)
		mix = mix * 31u + stream->GetSeed();
	return mix;
}

void RunTics(int count, bool attack)
{
	for (int tic = 0; tic < count; ++tic)
	{
		G_Players[0].ticCmd.UserCmd = FUserCmd{};
		if (attack)
			G_Players[0].ticCmd.UserCmd.ButtonBits = BT_Attack;
		P_AdvanceWorldTic();
	}
}

DEFAULTS_ACCESS int32_t AmmoUseOf(const FObjectClass *type)
{
	return reinterpret_cast<const AWeapon *>(type->Defaults)->AmmoUse1;
}

TEST(TeskWeaponReplay, EveryWeaponSpendsWholeShotsHurtsItsTargetAndDrawsAsCheckedIn)
{
	FPackageWorld world("MAP02");
	APlayerPawn *body = world.Body();
	ASSERT_NE(body, nullptr) << world.Loading;
	FPlayer &player = world.Player();
	// The level's draws would hand later tests other draws than they get
	// when run alone.
	for (FRandomStream *stream = FRandomStream::GetFirst(); stream != nullptr; stream = stream->GetNext())
		world.State.OnExit([stream, seed = stream->GetSeed()] { stream->SetSeed(seed); });
	world.State.Hold(RandomGlobalSeed, 0x5eed).Keep(player.stateFlags);
	FRandomStream::SeedAll();
	player.stateFlags |= PLF_GODMODE | PLF_NOTARGET;

	std::vector<uint32_t> mixes;
	for (const FWeaponRun &run : Runs)
	{
		SCOPED_TRACE(run.Weapon);
		FObjectClass *type = FObjectClass::FindClassNamed(run.Weapon);
		ASSERT_NE(type, nullptr);
		G_CheatGiveOne(0, type, 1);
		auto *weapon = static_cast<AWeapon *>(body->FindInventory(type));
		ASSERT_NE(weapon, nullptr);
		if (weapon->Ammo1 != nullptr)
			weapon->Ammo1->Amount = weapon->Ammo1->MaxAmount;
		player.nextWeapon = weapon;
		for (int tic = 0; tic < 200 && player.activeWeapon != weapon; ++tic)
			RunTics(1, false);
		ASSERT_EQ(player.activeWeapon, weapon);
		RunTics(20, false);

		const double angle = double(body->Angle) / 4294967296.0 * 2 * M_PI;
		AActor *target = world.Spawn("BaronOfHell", body->X / 65536.0 + run.Distance * std::cos(angle),
		                             body->Y / 65536.0 + run.Distance * std::sin(angle));
		ASSERT_NE(target, nullptr);
		target->health = 100000;
		const int32_t ammoBefore = weapon->Ammo1 != nullptr ? weapon->Ammo1->Amount : 0;
		RunTics(run.HeldTics, true);
		RunTics(40, false);
		if (weapon->Ammo1 != nullptr)
		{
			const int32_t spent = ammoBefore - weapon->Ammo1->Amount;
			EXPECT_GT(spent, 0);
			EXPECT_EQ(spent % AmmoUseOf(type), 0) << spent;
		}
		EXPECT_LT(target->health, 100000);
		mixes.push_back(StreamMix());
		target->Destroy();
	}
	const std::vector<uint32_t> checkedIn = {3210664744u, 4076140570u, 2338069701u, 3345093843u, 1002886139u,
	                                          2553731337u, 2553731337u, 47461763u,   921268021u};
	EXPECT_EQ(mixes, checkedIn);
}
}  // namespace

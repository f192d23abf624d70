// The player's bullet and auto-aim: the draws of the bullet stream, the
// spread, and the aim's retries either side with their early stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/m_random.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "play/actors/actor.h"
#include "play/actors/p_bullet.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_map.h"
#include "play/actors/p_player.h"
#include "tests/play/actors/actors_support.h"

// The aim and the hitscan belong to the hitscan code; the tests answer and
// record them (recorders.cmake routes the calls here).
namespace
{
struct FAimCall
{
	angle_t Angle;
	fixed_t Distance;
};
struct FHitscanCall
{
	angle_t Angle;
	fixed_t Distance;
	angle_t Pitch;
	int32_t Damage;
	FNameRef DamageType;
	std::string Puff;
};
// While set, answers the aim: the pitch, and the target it leaves.
std::function<angle_t(angle_t angle, AActor *&target)> AimAnswer;
std::vector<FAimCall> AimCalls;
std::vector<FHitscanCall> HitscanCalls;
bool RecordHitscans = false;
}  // namespace

extern "C" {
angle_t __real__Z15P_FindAimTargetP6AActorjijb(AActor *actor, angle_t angle, fixed_t distance, angle_t vrange,
                                               bool aimAtFriends);
AActor *__real__Z22P_FireHitscanNamedPuffP6AActorjiji8FNameRefPKc(AActor *actor, angle_t angle, fixed_t distance,
                                                                  angle_t pitch, int32_t damage, FNameRef damageType,
                                                                  const char *puff);

angle_t __wrap__Z15P_FindAimTargetP6AActorjijb(AActor *actor, angle_t angle, fixed_t distance, angle_t vrange,
                                               bool aimAtFriends)
{
	if (!AimAnswer)
		return __real__Z15P_FindAimTargetP6AActorjijb(actor, angle, distance, vrange, aimAtFriends);
	AimCalls.push_back({angle, distance});
	return AimAnswer(angle, AimTarget);
}

AActor *__wrap__Z22P_FireHitscanNamedPuffP6AActorjiji8FNameRefPKc(AActor *actor, angle_t angle, fixed_t distance,
                                                                  angle_t pitch, int32_t damage, FNameRef damageType,
                                                                  const char *puff)
{
	if (!RecordHitscans)
		return __real__Z22P_FireHitscanNamedPuffP6AActorjiji8FNameRefPKc(actor, angle, distance, pitch, damage,
		                                                                 damageType, puff);
	HitscanCalls.push_back({angle, distance, pitch, damage, damageType, puff != nullptr ? puff : ""});
	return nullptr;
}
}

namespace
{
class Bullets : public testing::Test
{
protected:
	void SetUp() override
	{
		KeepEveryStreamSeed(Fixture.State);
		Fixture.State.Hold(AutoAimPitch).Hold(AimTarget);
		Fixture.State.OnExit([] {
			AimAnswer = nullptr;
			AimCalls.clear();
			HitscanCalls.clear();
			RecordHitscans = false;
		});
		RecordHitscans = true;
		Shooter = Fixture.Spawn<AActor>(ATestImp::StaticClass);
		Shooter->Angle = 0x10000000;
	}

	FActorFixture Fixture;
	AActor *Shooter = nullptr;
};
}  // namespace

TEST_F(Bullets, DamageThenSpreadFromTheStream)
{
	for (const uint32_t seed : {0x12345678u, 0xFFFFFFFFu, 0u, 0x9E3779B9u})
	{
		for (const bool accurate : {true, false})
		{
			SCOPED_TRACE(std::to_string(seed) + (accurate ? " accurate" : " spread"));
			HitscanCalls.clear();
			FRandomStream *stream = Fixture.Seeded("GunShot", seed);
			AutoAimPitch = 0xFFF00000;
			P_FireBullet(Shooter, accurate, &ATestBarrel::StaticClass);
			const std::vector<int> draws = StreamDraws(seed, 3);
			ASSERT_EQ(HitscanCalls.size(), 1u);
			const FHitscanCall &call = HitscanCalls[0];
			EXPECT_EQ(call.Damage, 5 * (draws[0] % 3 + 1));
			const angle_t spread = accurate ? 0 : uint32_t(draws[1] - draws[2]) << 18;
			EXPECT_EQ(call.Angle, angle_t(0x10000000 + spread));
			EXPECT_EQ(call.Distance, BulletRange);
			EXPECT_EQ(call.Pitch, 0xFFF00000u);
			EXPECT_EQ(call.DamageType.GetIndex(), 0);
			EXPECT_EQ(call.Puff, "TestBarrel");
			EXPECT_EQ(stream->GetSeed(), StreamSeedAfter(seed, accurate ? 1 : 3));
		}
	}
}

TEST_F(Bullets, AimTriesEitherSideUntilATargetIsFound)
{
	AActor *target = Fixture.Spawn<AActor>(ATestImp::StaticClass);
	FPlayer player;
	const angle_t ahead = Shooter->Angle;
	const angle_t left = ahead + AutoAimRetryAngle;
	const angle_t right = ahead - AutoAimRetryAngle;
	struct FCase
	{
		const char *Name;
		std::vector<angle_t> TargetsAt;
		bool Player;
		uint32_t LevelFlags;
		angle_t AutoAim;
		std::vector<angle_t> Tries;
	} const cases[] = {
		{"a target ahead", {ahead, left}, false, 0, 0, {ahead}},
		{"a target to the left", {left, right}, false, 0, 0, {ahead, left}},
		{"a target to the right", {right}, false, 0, 0, {ahead, left, right}},
		{"no target", {}, false, 0, 0, {ahead, left, right}},
		{"free look with little auto-aim", {right}, true, LEVEL_AllowFreelook, FreeAimAutoAimLimit, {ahead}},
		{"free look with more auto-aim", {right}, true, LEVEL_AllowFreelook, FreeAimAutoAimLimit + 1,
		 {ahead, left, right}},
		{"no free look", {right}, true, LEVEL_NoFreelook, 0, {ahead, left, right}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		AimCalls.clear();
		LevelState.Flags = c.LevelFlags;
		player.playerInfo.AimDistance = c.AutoAim;
		Shooter->playerrecord = c.Player ? &player : nullptr;
		AimAnswer = [&](angle_t angle, AActor *&found) {
			found = std::find(c.TargetsAt.begin(), c.TargetsAt.end(), angle) != c.TargetsAt.end() ? target : nullptr;
			return angle ^ 0x5A5A;
		};
		P_AutoAimSlope(Shooter);
		std::vector<angle_t> tries;
		for (const FAimCall &call : AimCalls)
		{
			tries.push_back(call.Angle);
			EXPECT_EQ(call.Distance, AutoAimRange);
		}
		EXPECT_EQ(tries, c.Tries);
		EXPECT_EQ(AutoAimPitch, c.Tries.back() ^ 0x5A5A);
	}
}

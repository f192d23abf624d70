// Blood decal sprays: the number of sprays and their decal by damage with
// the draws they take, their spread, the actors and settings that leave no
// blood, the tint of a blood colour, the spray away from an attacker (a
// falling one, one right above the victim) and the random spray.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "actordefs/classmeta.h"
#include "play/actors/actor.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_player.h"
#include "objects/decals.h"
#include "tests/play/actors/actors_support.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/levelfixture.h"

namespace
{
// One full turn in radians. The engine's angles divide the same turn into 2^32 steps, and the two
// converters below rely on that ratio.
constexpr double Tau = 2 * M_PI;

// One room (0,0)-(256,256), floor 0 and ceiling 128.
FMapFixture BloodRoom()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 0)};
	return {"blood room", rooms, MapFromPolygons(rooms, "WALL")};
}

class FBloodLevel : public FLevelFixture
{
public:
	// Each setting is read before it is changed and handed back through State when the level goes.
	// The bleed stream, the splat switch and the walker's blood colour outlive a level, so a value
	// left behind would reach the next test. The colour is set to 0 so that decals are untinted
	// unless a test asks otherwise.
	FBloodLevel() : FLevelFixture(BloodRoom())
	{
		const bool splats = cl_bloodsplats;
		State.OnExit([splats] { cl_bloodsplats = splats; });
		cl_bloodsplats = true;
		const uint32_t seed = TraceBleedRandom.GetSeed();
		State.OnExit([seed] { TraceBleedRandom.SetSeed(seed); });
		const int32_t colour = ALevelWalker::StaticClass.Meta.GetInt(ACMETA_BloodColor, 0);
		State.OnExit([colour] { ALevelWalker::StaticClass.Meta.SetInt(ACMETA_BloodColor, colour); });
		ALevelWalker::StaticClass.Meta.SetInt(ACMETA_BloodColor, 0);
	}
};

// The draws are kept raw. The test centres them on 128 and shifts them by the damage, so this
// holds only what the stream supplied.
struct FSpray
{
	const char *Decal;
	int AngleDraw, PitchDraw;
};

// What the sprays of the damage are, from the draws of the seed; the
// number of draws they take in drawsTaken.
std::vector<FSpray> ExpectedSprays(int32_t damage, uint32_t seed, int &drawsTaken)
{
	// Seven draws cover the longest case: one that picks the decal, then an angle and a pitch for
	// each of three sprays.
	const std::vector<int> draws = StreamDraws(seed, 7);
	size_t next = 0;
	int count = 1;
	const char *decal = "BloodSplat";
	// Damage from 11 to 14 matches none of the branches. It keeps the single splat and spends no
	// draw on the count.
	if (damage <= 10)
	{
		// The deciding draw is spent even when nothing is sprayed. With damage 5, a draw of 100
		// gives no spray and one draw taken, while 160 gives one spray and three draws taken.
		count = draws[next++] <= 159 ? 0 : 1;
	}
	else if (damage >= 15 && damage < 25)
	{
		count = 2;
	}
	else if (damage >= 25)
	{
		// One draw settles both count and decal: 24 gives three splats, 23 a single smear.
		const int draw = draws[next++];
		count = draw > 23 ? 3 : 1;
		decal = draw > 23 ? "BloodSplat" : "BloodSmear";
	}
	std::vector<FSpray> sprays;
	for (int i = 0; i < count; ++i, next += 2)
		sprays.push_back({decal, draws[next], draws[next + 1]});
	drawsTaken = int(next);
	return sprays;
}

// The shift sets how wide a spray may stray. The lowest draw is 128 below the centre, which at
// shift 18 is 1/128 of a turn (about 2.8 degrees), at 19 twice that and at 20 about 11 degrees.
int ShiftFor(int32_t damage)
{
	return damage < 15 ? 18 : damage < 25 ? 19 : 20;
}

double Radians(uint32_t angle)
{
	return angle * Tau / 4294967296.0;
}

// Takes the angle as signed, so a small upward pitch stays a small negative number instead of
// nearly a full turn.
double SignedRadians(int32_t angle)
{
	return angle * Tau / 4294967296.0;
}
}  // namespace

TEST(BloodDecal, CountDecalAndSpreadFollowTheDamageAndItsDraws)
{
	// A bleeder near the middle of the room (off the cell edges, which
	// would nudge the sprays' start), its middle 28 up, spraying east level:
	// every spray meets the east wall, 136 units off.
	bool sawNone = false, sawSmear = false, sawThree = false;
	// The damages fall in each bracket of ExpectedSprays, with 10 on the upper edge of the lowest
	// one.
	for (int32_t damage : {5, 10, 12, 20, 30})
	{
		for (uint32_t seed = 1; seed <= 24; ++seed)
		{
			SCOPED_TRACE("damage " + std::to_string(damage) + ", seed " + std::to_string(seed * 0x01234567u));
			FBloodLevel level;
			AActor *bleeder = level.Spawn<ALevelWalker>(120, 124);
			TraceBleedRandom.SetSeed(seed * 0x01234567u);
			int drawsTaken = 0;
			const std::vector<FSpray> expected = ExpectedSprays(damage, seed * 0x01234567u, drawsTaken);
			FRecordingScope recording;
			P_SprayBloodDecals(damage, bleeder->X, bleeder->Y, Units(28), bleeder, 0, 0);
			// Comparing seeds checks the number of draws, even for a case that leaves no decal to
			// look at.
			EXPECT_EQ(TraceBleedRandom.GetSeed(), StreamSeedAfter(seed * 0x01234567u, drawsTaken));
			// This has to stop the test on a mismatch, because the loop below indexes the recorded
			// decals by the expected count.
			ASSERT_EQ(PlayRecorder.Decals.size(), expected.size());
			for (size_t i = 0; i < expected.size(); ++i)
			{
				const FRecordedDecal &decal = PlayRecorder.Decals[i];
				// The subtraction may go negative, so it is made unsigned before the shift and
				// wraps round the turn. For damage 30 a draw of 192 gives 64 << 20, or 5.625
				// degrees, which moves the hit about 13.4 units north.
				const double a = Radians(uint32_t(expected[i].AngleDraw - 128) << ShiftFor(damage));
				const double p = SignedRadians(int32_t(uint32_t(expected[i].PitchDraw - 128) << ShiftFor(damage)));
				EXPECT_EQ(decal.Name, expected[i].Decal);
				EXPECT_NEAR(decal.X / 65536.0, 256, 1.0);
				// The wall is 256 - 120 = 136 units east, so the sideways shift is 136 * tan(a).
				// The path along the floor is longer, 136 / cos(a), and the height below is worked
				// out over that length.
				EXPECT_NEAR(decal.Y / 65536.0, 124 + 136 * std::tan(a), 1.0);
				// A positive pitch looks down.
				EXPECT_NEAR(decal.Z / 65536.0, 28 - 136 * std::tan(p) / std::cos(a), 1.0);
				EXPECT_NE(decal.Side, nullptr);
				EXPECT_EQ(decal.Colour, 0u);
			}
			sawNone |= expected.empty();
			sawSmear |= !expected.empty() && std::string(expected[0].Decal) == "BloodSmear";
			sawThree |= expected.size() == 3;
		}
	}
	// The seeds reach every branch.
	EXPECT_TRUE(sawNone);
	EXPECT_TRUE(sawSmear);
	EXPECT_TRUE(sawThree);
}

TEST(BloodDecal, NoSprayNorDrawForBloodlessActorsOrWithSplatsOff)
{
	struct FCase
	{
		const char *Name;
		// Runs on the spawned bleeder once the level exists, so the fixture has already saved the
		// splat setting that the first case turns off.
		std::function<void(AActor *)> Setup;
	};
	const std::vector<FCase> cases = {
		{"splats off", [](AActor *) { cl_bloodsplats = false; }},
		{"NOBLOOD", [](AActor *a) { a->flagword1 |= AActor::MF_NOBLOOD; }},
		{"NOBLOODDECALS", [](AActor *a) { a->flagword5 |= AActor::MF5_NOBLOODDECALS; }},
		{"INVULNERABLE", [](AActor *a) { a->flagword2 |= AActor::MF2_INVULNERABLE; }},
		{"DORMANT", [](AActor *a) { a->flagword2 |= AActor::MF2_DORMANT; }},
		{"a player in god mode", [](AActor *a) {
			 // God mode is a flag of the player, not of the actor, so the walker borrows the first
			 // player's record.
			 a->playerrecord = &G_Players[0];
			 G_Players[0].stateFlags |= PLF_GODMODE;
		 }},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FBloodLevel level;
		level.State.Keep(G_Players[0].stateFlags);
		AActor *bleeder = level.Spawn<ALevelWalker>(128, 128);
		c.Setup(bleeder);
		TraceBleedRandom.SetSeed(0x55AA55AA);
		FRecordingScope recording;
		// Damage 30 yields at least one spray whatever is drawn, so an empty record can't be down
		// to chance.
		P_SprayBloodDecals(30, bleeder->X, bleeder->Y, Units(28), bleeder, 0, 0);
		// The borrowed record is let go before the level is torn down, so the walker no longer
		// points at a player by then.
		bleeder->playerrecord = nullptr;
		EXPECT_TRUE(PlayRecorder.Decals.empty());
		EXPECT_EQ(TraceBleedRandom.GetSeed(), 0x55AA55AAu);
	}

	// A player out of god mode bleeds as anyone.
	FBloodLevel level;
	level.State.Keep(G_Players[0].stateFlags);
	AActor *bleeder = level.Spawn<ALevelWalker>(128, 128);
	bleeder->playerrecord = &G_Players[0];
	G_Players[0].stateFlags &= ~uint32_t(PLF_GODMODE);
	FRecordingScope recording;
	// Damage 12 gives exactly one spray without a deciding draw, so no seed has to be set.
	P_SprayBloodDecals(12, bleeder->X, bleeder->Y, Units(28), bleeder, 0, 0);
	bleeder->playerrecord = nullptr;
	EXPECT_EQ(PlayRecorder.Decals.size(), 1u);
}

TEST(BloodDecal, BloodColourTintsTheDecalAtHalfStrength)
{
	struct FCase
	{
		uint32_t BloodColour;
		uint32_t Tint;
	};
	// Each colour channel is halved on its own and rounded down: FF becomes 7F, and 01, 02, 03
	// become 00, 01, 01. A blood colour of 0 means no tint, so its flag is absent too.
	const std::vector<FCase> cases = {
		{0, 0},
		{0xFF8040, DECAL_TintPresent | 0x7F4020},
		{0x010203, DECAL_TintPresent | 0x000101},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.BloodColour);
		FBloodLevel level;
		// This must follow the fixture, whose constructor saves the old colour and then writes 0.
		ALevelWalker::StaticClass.Meta.SetInt(ACMETA_BloodColor, int32_t(c.BloodColour));
		AActor *bleeder = level.Spawn<ALevelWalker>(128, 128);
		FRecordingScope recording;
		P_SprayBloodDecals(12, bleeder->X, bleeder->Y, Units(28), bleeder, 0, 0);
		ASSERT_EQ(PlayRecorder.Decals.size(), 1u);
		EXPECT_EQ(PlayRecorder.Decals[0].Colour, c.Tint);
	}
}

TEST(BloodDecal, SprayAwayFromTheAttackerAlongItsFall)
{
	struct FCase
	{
		const char *Name;
		double AttackerX, AttackerY;
		double MomZ;
		uint32_t AttackerFlags3;
		bool Sprays;
		angle_t Angle;
		int32_t Pitch;
	};
	// Turns a rise or fall over a distance into an angle where pi is 2^31, negated because a
	// positive pitch looks down. A fall of 20 over 64 units gives about 17.4 degrees downward.
	const auto pitchFor = [](double momZ, double distance) {
		return -int32_t(std::atan2(momZ * 65536, distance * 65536) * 2147483648.0 / M_PI);
	};
	const std::vector<FCase> cases = {
		{"standing attacker to the west", 64, 128, 0, 0, true, 0, 0},
		{"attacker to the south", 128, 64, 0, 0, true, 0x40000000u, 0},
		{"falling attacker", 64, 128, -20, 0, true, 0, pitchFor(-20, 64)},
		{"climbing attacker", 64, 128, 8, 0, true, 0, pitchFor(8, 64)},
		{"falling right onto the victim", 128, 128, -20, 0, true, 0, 0x40000000},
		{"a bloodless attacker", 64, 128, 0, AActor::MF3_BLOODLESSIMPACT, false, 0, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FBloodLevel level;
		AActor *victim = level.Spawn<ALevelWalker>(128, 128);
		AActor *attacker = level.Spawn<ALevelItem>(c.AttackerX, c.AttackerY);
		attacker->MomZ = Units(c.MomZ);
		attacker->flagword3 |= c.AttackerFlags3;
		FRecordingScope recording;
		P_TraceBleedFrom(30, victim, attacker);
		// The pitch is compared as text, so the expected value must match to the last unit. The
		// bleed call is logged in every case; a bloodless attacker only loses the decals.
		const std::vector<std::string> sprays = {"bleed 30", "blood decals 30 angle " + std::to_string(c.Angle) +
		                                                          " pitch " + std::to_string(c.Pitch)};
		EXPECT_EQ(PlayRecorder.Log, c.Sprays ? sprays : std::vector<std::string>{"bleed 30"});
	}

	// A falling attacker's blood runs down the wall behind the victim.
	FBloodLevel level;
	AActor *victim = level.Spawn<ALevelWalker>(128, 128);
	AActor *attacker = level.Spawn<ALevelItem>(64, 128);
	// Falling 8 over a distance of 64 is a slope of one in eight, so the blood sinks about 16
	// units on the 128 to the east wall, give or take the spray's own spread.
	attacker->MomZ = Units(-8);
	TraceBleedRandom.SetSeed(0x80000000u);
	FRecordingScope recording;
	P_TraceBleedFrom(12, victim, attacker);
	ASSERT_EQ(PlayRecorder.Decals.size(), 1u);
	EXPECT_NEAR(PlayRecorder.Decals[0].X / 65536.0, 256, 1.0);
	EXPECT_GT(PlayRecorder.Decals[0].Z, 0);
	EXPECT_LT(PlayRecorder.Decals[0].Z, Units(22));
}

TEST(BloodDecal, RandomSprayDrawsAngleThenPitch)
{
	FBloodLevel level;
	AActor *bleeder = level.Spawn<ALevelWalker>(128, 128);
	constexpr uint32_t Seed = 0x3C3C3C3C;
	TraceBleedRandom.SetSeed(Seed);
	FRecordingScope recording;
	P_TraceBleedRandom(12, bleeder);
	// The first two draws aim the spray and the other two are its own spread.
	const std::vector<int> draws = StreamDraws(Seed, 4);
	// The angle draw fills the top byte, so 64 means a quarter turn. The pitch stays within 128 *
	// 65536 of level, which is about 0.7 degrees.
	EXPECT_EQ(PlayRecorder.Log, std::vector<std::string>{"blood decals 12 angle " +
	                                                     std::to_string(uint32_t(draws[0]) << 24) + " pitch " +
	                                                     std::to_string((draws[1] - 128) * 65536)});
	// Then the one spray's own two draws.
	EXPECT_EQ(TraceBleedRandom.GetSeed(), StreamSeedAfter(Seed, 4));
}

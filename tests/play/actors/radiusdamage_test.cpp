// Radius damage and thrust: the damage each thing is passed and the momenta
// it is given, to the exact integer, for both fall-offs, the source's own
// share (splashfactor), the flags that spare things or withhold parts of the
// effect, a reach far past the grid and an explosion set off inside another.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "actordefs/classmeta.h"
#include "console/c_cvars.h"
#include "play/actors/actor.h"
#include "play/actors/p_blastradius.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_player.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/levelfixture.h"

namespace
{
// One room (0,0)-(1024,1024), floor 0, ceiling 128.
FMapFixture BlastRoom()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 1024, 1024, 0)};
	return {"blast room", rooms, MapFromPolygons(rooms, "WALL")};
}

// Sets the variable as a change at run time does: stored, then its
// callback (which the test program may not have enabled yet).
void SetSplashFactor(FScopedState &state, float value)
{
	const float saved = splashfactor;
	state.Keep(SplashInverse);
	state.OnExit([saved] { splashfactor.SetValueImmediate(UCVarValue::FromFloat(saved), CVAR_Float); });
	splashfactor.SetValueImmediate(UCVarValue::FromFloat(value), CVAR_Float);
	if (!C_AreCVarCallbacksEnabled())
		splashfactor.GetCallback()(splashfactor);
}

// The calls that show what an explosion did.
std::vector<std::string> Effects()
{
	std::vector<std::string> effects;
	for (const std::string &line : PlayRecorder.Log)
	{
		if (line.rfind("damage", 0) == 0 || line.rfind("bleed", 0) == 0)
			effects.push_back(line);
	}
	return effects;
}

// A missile (radius 8, height 8) explodes at the spot; the walker (radius 16,
// height 56, mass 100) is the target.
struct FBlastScene
{
	FLevelFixture &Level;
	AActor *Spot;
	AActor *Target;
	AActor *Source = nullptr;
	bool HurtSource = true;
	bool DoDamage = true;
};

struct FBlastCase
{
	const char *Name;
	double SpotZ;
	double X, Y, Z;  // the target; Z on the floor unless said
	int32_t Damage, Distance;
	std::function<void(FBlastScene &)> Setup;
	std::vector<std::string> Effects;
	fixed_t MomX, MomY, MomZ;
	bool Blasted = false;
};

void RunBlastCase(const FBlastCase &c)
{
	SCOPED_TRACE(c.Name);
	FLevelFixture level(BlastRoom());
	FRecordingScope recording;
	PlayRecorder.SightAnswer = true;
	AActor *spot = level.Spawn<ALevelMissile>(512, 512, Units(c.SpotZ));
	AActor *target = level.Spawn<ALevelWalker>(c.X, c.Y, Units(c.Z));
	FBlastScene scene{level, spot, target};
	if (c.Setup)
		c.Setup(scene);
	P_BlastRadius(spot, scene.Source, c.Damage, c.Distance, "Fire", scene.HurtSource, scene.DoDamage);
	EXPECT_EQ(Effects(), c.Effects);
	EXPECT_EQ(target->MomX, c.MomX);
	EXPECT_EQ(target->MomY, c.MomY);
	EXPECT_EQ(target->MomZ, c.MomZ);
	EXPECT_EQ((target->flagword2 & AActor::MF2_BLASTED) != 0, c.Blasted);
}

using Strings = std::vector<std::string>;
const Strings Beside = {"damage 80 Fire", "bleed 80"};

void TargetIsSource(FBlastScene &scene)
{
	scene.Source = scene.Target;
}
}  // namespace

TEST(RadiusDamage, DamageAndMomentaByPlaceFlagsAndSplash)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const FBlastCase cases[] = {
		// 64 units east, the spot within its height: 48 units from its side.
		{"beside, the spot within its height", 16, 576, 512, 0, 128, 128, nullptr, Beside, 26214, 0, 157286},
		{"the spot above it", 100, 576, 512, 0, 128, 128, nullptr, {"damage 62 Fire", "bleed 62"}, 20606, 0, -741818},
		{"the spot below it", 16, 576, 512, 60, 128, 128, nullptr, {"damage 62 Fire", "bleed 62"}, 20606, 0, 741818},
		{"the spot over its box", 80, 520, 512, 0, 128, 128, nullptr, {"damage 104 Fire", "bleed 104"}, 34078, 0,
		 -886046},
		{"diagonal", 16, 560, 560, 0, 128, 128, nullptr, {"damage 96 Fire", "bleed 96"}, 22243, 22243, 188743},
		{"north, a longer reach", 40, 512, 700, 0, 100, 256, nullptr, {"damage 32 Fire", "bleed 32"}, 0, 10752,
		 -64512},
		{"west", 16, 400, 512, 0, 128, 128, nullptr, {"damage 32 Fire", "bleed 32"}, -10485, 0, 62914},
		{"out of reach", 16, 700, 512, 0, 128, 128, nullptr, {}, 0, 0, 0},
		{"mass 0 counts as 1", 16, 576, 512, 0, 128, 128, [](FBlastScene &s) { s.Target->mass = 0; }, Beside,
		 2621440, 0, 15728640},
		{"no sight", 16, 576, 512, 0, 128, 128, [](FBlastScene &) { PlayRecorder.SightAnswer = false; }, {}, 0, 0,
		 0},
		{"thrust only", 16, 576, 512, 0, 128, 128, [](FBlastScene &s) { s.DoDamage = false; }, {}, 26214, 0, 0,
		 true},
		{"thrust only on a player", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) {
			 s.DoDamage = false;
			 s.Target->playerrecord = &G_Players[0];
		 },
		 {}, 26214, 0, 0, false},
		// The classic fall-off: whole units, no thrust.
		{"classic fall-off from the spot", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) { s.Spot->flagword5 |= AActor::MF5_OLDRADIUSDMG; }, Beside, 0, 0, 0},
		{"classic fall-off of the thing", 100, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) { s.Target->flagword5 |= AActor::MF5_OLDRADIUSDMG; }, Beside, 0, 0, 0},
		{"classic fall-off out of reach", 16, 656, 512, 0, 128, 128,
		 [](FBlastScene &s) { s.Spot->flagword5 |= AActor::MF5_OLDRADIUSDMG; }, {}, 0, 0, 0},
		{"classic fall-off, the source at half splash", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) {
			 s.Spot->flagword5 |= AActor::MF5_OLDRADIUSDMG;
			 TargetIsSource(s);
			 SetSplashFactor(s.Level.State, 0.5f);
		 },
		 {"damage 40 Fire", "bleed 40"}, 0, 0, 0},
		{"classic fall-off, splash spares the others", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) {
			 s.Spot->flagword5 |= AActor::MF5_OLDRADIUSDMG;
			 SetSplashFactor(s.Level.State, 0.5f);
		 },
		 Beside, 0, 0, 0},
		// The source: half the damage and twice the thrust factor.
		{"the source at half splash", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) {
			 TargetIsSource(s);
			 SetSplashFactor(s.Level.State, 0.5f);
		 },
		 {"damage 40 Fire", "bleed 40"}, 26214, 0, 251658},
		{"the source at splash 1", 16, 576, 512, 0, 128, 128, TargetIsSource, Beside, 26214, 0, 251658},
		{"splash 0 resets to 1", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) {
			 TargetIsSource(s);
			 SetSplashFactor(s.Level.State, 0.0f);
		 },
		 Beside, 26214, 0, 251658},
		{"splash NaN resets to 1", 16, 576, 512, 0, 128, 128,
		 [nan](FBlastScene &s) {
			 TargetIsSource(s);
			 SetSplashFactor(s.Level.State, nan);
		 },
		 Beside, 26214, 0, 251658},
		{"the source spared", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) {
			 TargetIsSource(s);
			 s.HurtSource = false;
		 },
		 {}, 0, 0, 0},
		// The class's radius damage factor, 16.16.
		{"radius damage factor 0.5", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &) { ALevelWalker::StaticClass.Meta.SetFixed(ACMETA_RadiusDamageFactor, FRACUNIT / 2); },
		 {"damage 40 Fire", "bleed 40"}, 13107, 0, 78643},
		{"classic fall-off, radius damage factor 0.7", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) {
			 s.Spot->flagword5 |= AActor::MF5_OLDRADIUSDMG;
			 ALevelWalker::StaticClass.Meta.SetFixed(ACMETA_RadiusDamageFactor, 45875);  // 80 x 0.69999 = 55.99
		 },
		 {"damage 55 Fire", "bleed 55"}, 0, 0, 0},
		// Flags of the thing and the spot.
		{"NORADIUSDMG", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) { s.Target->flagword3 |= AActor::MF3_NORADIUSDMG; }, {}, 0, 0, 0},
		{"NORADIUSDMG against FORCERADIUSDMG", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) {
			 s.Target->flagword3 |= AActor::MF3_NORADIUSDMG;
			 s.Spot->flagword4 |= AActor::MF4_FORCERADIUSDMG;
		 },
		 Beside, 26214, 0, 157286},
		{"not shootable", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) { s.Target->flagword1 &= ~AActor::MF_SHOOTABLE; }, {}, 0, 0, 0},
		{"DONTHURTSPECIES spares its own class", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) {
			 s.Source = s.Level.Spawn<ALevelWalker>(900, 900);
			 s.Source->flagword4 |= AActor::MF4_DONTHURTSPECIES;
		 },
		 {}, 0, 0, 0},
		{"DONTHURTSPECIES does not spare a player", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) {
			 s.Source = s.Level.Spawn<ALevelWalker>(900, 900);
			 s.Source->flagword4 |= AActor::MF4_DONTHURTSPECIES;
			 s.Target->playerrecord = &G_Players[0];
		 },
		 Beside, 26214, 0, 157286},
		{"an ice corpse is not thrust", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) { s.Target->flagword1 |= AActor::MF_ICECORPSE; }, {"damage 80 Fire"}, 0, 0, 0},
		{"NODAMAGETHRUST", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) { s.Spot->flagword2 |= AActor::MF2_NODAMAGETHRUST; }, Beside, 0, 0, 0},
		{"BLOODLESSIMPACT", 16, 576, 512, 0, 128, 128,
		 [](FBlastScene &s) { s.Spot->flagword3 |= AActor::MF3_BLOODLESSIMPACT; }, {"damage 80 Fire"}, 26214, 0,
		 157286},
	};
	for (const FBlastCase &c : cases)
		RunBlastCase(c);
}

// Reach past every edge of the grid: 40000 units would wrap in 16.16 and
// must neither wrap nor walk cells off the grid.
TEST(RadiusDamage, ALongReachFromTheGridEdge)
{
	FLevelFixture level(BlastRoom());
	FRecordingScope recording;
	PlayRecorder.SightAnswer = true;
	AActor *spot = level.Spawn<ALevelMissile>(8, 8, Units(16));
	AActor *far = level.Spawn<ALevelWalker>(1000, 1000);
	AActor *near = level.Spawn<ALevelWalker>(40, 8);
	P_BlastRadius(spot, nullptr, 128, 40000, "Fire", true, true);
	EXPECT_EQ(Effects(), (Strings{"damage 127 Fire", "bleed 127", "damage 124 Fire", "bleed 124"}));
	EXPECT_EQ(far->MomX, 28934);
	EXPECT_EQ(far->MomY, 28934);
	EXPECT_EQ(far->MomZ, 245517);
	EXPECT_NE(near->MomX, 0);
}

// A thing that explodes as it is hit starts an explosion of its own inside
// the first: the outer one goes on with its own spot, damage and type, and
// each explosion reaches the things once.
TEST(RadiusDamage, AnExplosionInsideAnother)
{
	FLevelFixture level(BlastRoom());
	FRecordingScope recording;
	PlayRecorder.SightAnswer = true;
	AActor *spot = level.Spawn<ALevelMissile>(512, 512, Units(16));
	AActor *west = level.Spawn<ALevelWalker>(448, 512);
	AActor *east = level.Spawn<ALevelWalker>(576, 512);
	bool exploded = false;
	PlayRecorder.Damage = [&](AActor *target, AActor *, AActor *, int32_t, const char *) {
		if (target != west || exploded)
			return;
		exploded = true;
		P_BlastRadius(west, west, 50, 128, "Inner", false, true);
	};
	P_BlastRadius(spot, nullptr, 128, 128, "Outer", true, true);
	EXPECT_EQ(Effects(), (Strings{"damage 80 Outer", "damage 6 Inner", "bleed 6", "bleed 80", "damage 80 Outer",
	                              "bleed 80"}));
	EXPECT_EQ(east->MomX, 2048 + 26214);
	EXPECT_EQ(east->MomZ, 28672 + 157286);
	EXPECT_EQ(west->MomX, -26214);
}

// Cells are walked row by row from the bottom, each row from the left: the
// order in which things are hit is part of the simulation.
TEST(RadiusDamage, ThingsAreHitRowByRow)
{
	FLevelFixture level(BlastRoom());
	FRecordingScope recording;
	PlayRecorder.SightAnswer = true;
	AActor *spot = level.Spawn<ALevelMissile>(512, 512, Units(16));
	// Left of the spot and a row above it; right of it and in its row.
	AActor *upLeft = level.Spawn<ALevelWalker>(420, 620);
	AActor *right = level.Spawn<ALevelWalker>(610, 500);
	ASSERT_LT(P_BlockColumn(upLeft->X), P_BlockColumn(right->X));
	ASSERT_GT(P_BlockRow(upLeft->Y), P_BlockRow(right->Y));
	std::vector<AActor *> order;
	PlayRecorder.Damage = [&](AActor *target, AActor *, AActor *, int32_t, const char *) { order.push_back(target); };
	P_BlastRadius(spot, nullptr, 128, 200, "Fire", true, true);
	EXPECT_EQ(order, (std::vector<AActor *>{right, upLeft}));
}

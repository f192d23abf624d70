// The chase core through its front ends: dropping a dead target and going
// back to the spawn state, the target lock, the fast halving of state tics,
// JUSTATTACKED, the melee edge, the missile draw, the strafe and its reach,
// NOSIGHTCHECK put back after the better-target search, the active sound,
// and INCHASE cleared on the way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/m_random.h"
#include "core/sc_man.h"
#include "game/d_gameprofile.h"
#include "game/g_playercmds.h"
#include "game/g_skill.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_enemy.h"
#include "play/actors/p_player.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/levelfixture.h"
#include "tests/support/skilltext.h"

namespace
{
// One open rectangle. The monster stands at x 500 and the targets between 559 and 1200, all at y
// 500, so the difference in x is the whole distance.
FMapFixture BigRoom()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 2048, 1024, 0)};
	return {"big room", rooms, MapFromPolygons(rooms, "WALL")};
}

// No state has an action and the last three lead to the see state, so a change of curstate in a
// case comes from P_DoChase itself. The melee and missile entries are handed over through the
// options, not through labels.
FActorState ChaseStates[] = {
	NativeState("TNT1", 'A', 10, nullptr, &ChaseStates[0]),  // spawn
	NativeState("TNT1", 'B', 3, nullptr, &ChaseStates[1]),   // see
	NativeState("TNT1", 'C', 3, nullptr, &ChaseStates[1]),   // melee
	NativeState("TNT1", 'D', 3, nullptr, &ChaseStates[1]),   // missile
};

// Matches at the start of a line only, since rfind with position 0 cannot look further. Whatever
// follows the prefix is ignored.
long CountLog(const std::string &prefix)
{
	return std::count_if(PlayRecorder.Log.begin(), PlayRecorder.Log.end(),
	                     [&](const std::string &line) { return line.rfind(prefix, 0) == 0; });
}

struct FChaseScene
{
	AActor *Monster, *Target;
	FChaseOptions Options;
};

struct FChaseCase
{
	const char *Name;
	double TargetX;
	// May be null when the common scene is already what the case needs. Check is called without a
	// test and must be set.
	std::function<void(FChaseScene &)> Setup;
	std::function<void(FChaseScene &)> Check;
	int ChaseDraw = 255;  // the first "Chase" and "CheckMissileRange" draws
	bool Sight = true;
};

}  // namespace

TEST(Chase, FrontEndsAndTheCoreInOrder)
{
	const FChaseCase cases[] = {
		{"a dead target: back to the spawn state", 700,
		 [](FChaseScene &s) { s.Target->health = 0; },
		 [](FChaseScene &s) {
			 EXPECT_EQ(s.Monster->target, nullptr);
			 EXPECT_EQ(s.Monster->curstate, &ChaseStates[0]);
		 }},
		{"the target lock counts down", 700, [](FChaseScene &s) { s.Monster->targetlock = 5; },
		 [](FChaseScene &s) { EXPECT_EQ(s.Monster->targetlock, 4); }},
		{"nightmare fast halves the tics", 700,
		 [](FChaseScene &s) {
			 s.Options.NightmareFast = true;
			 // Half of 11 is rounded up, to 6.
			 s.Monster->statetics = 11;
		 },
		 [](FChaseScene &s) { EXPECT_EQ(s.Monster->statetics, 6); }},
		{"nightmare fast stops at 3 tics", 700,
		 [](FChaseScene &s) {
			 s.Options.NightmareFast = true;
			 // Half of 4 would be 2, so the lower limit of 3 decides.
			 s.Monster->statetics = 4;
		 },
		 [](FChaseScene &s) { EXPECT_EQ(s.Monster->statetics, 3); }},
		{"just attacked: a new direction and nothing else", 560,
		 [](FChaseScene &s) { s.Monster->flagword1 |= AActor::MF_JUSTATTACKED; },
		 [](FChaseScene &s) {
			 EXPECT_EQ(s.Monster->flagword1 & AActor::MF_JUSTATTACKED, 0u);
			 EXPECT_GE(CountLog("attempt move"), 1);
			 EXPECT_EQ(s.Monster->curstate, &ChaseStates[1]);
		 }},
		{"melee in reach", 500 + 59, nullptr,
		 [](FChaseScene &s) {
			 EXPECT_EQ(s.Monster->curstate, &ChaseStates[2]);
			 // The 5 is the attacksound given to the monster below, as the 9 in the later cases is
			 // its activesound.
			 EXPECT_EQ(CountLog("sound 1 5 attenuation 1"), 1);
		 }},
		{"melee at exactly meleerange + radius is refused", 500 + 60, nullptr,
		 [](FChaseScene &s) { EXPECT_NE(s.Monster->curstate, &ChaseStates[2]); }},
		{"missile: draw 8 at 200 units fires", 700, nullptr,
		 [](FChaseScene &s) {
			 EXPECT_EQ(s.Monster->curstate, &ChaseStates[3]);
			 // The attack leaves JUSTATTACKED set for the next call, where it has the effect
			 // tested in the case above.
			 EXPECT_NE(s.Monster->flagword1 & AActor::MF_JUSTATTACKED, 0u);
			 EXPECT_NE(s.Monster->flagword4 & AActor::MF4_INCOMBAT, 0u);
		 },
		 8},
		{"missile: draw 7 at 200 units holds", 700, nullptr,
		 [](FChaseScene &s) { EXPECT_EQ(s.Monster->curstate, &ChaseStates[1]); }, 7},
		{"missile: not while steps remain", 700, [](FChaseScene &s) { s.Monster->movesteps = 2; },
		 [](FChaseScene &s) { EXPECT_EQ(s.Monster->curstate, &ChaseStates[1]); }, 255},
		{"NOSIGHTCHECK is put back after the search", 700,
		 [](FChaseScene &s) {
			 s.Monster->TIDtoHate = 3;
			 s.Monster->flagword3 |= AActor::MF3_NOSIGHTCHECK;
		 },
		 [](FChaseScene &s) { EXPECT_NE(s.Monster->flagword3 & AActor::MF3_NOSIGHTCHECK, 0u); }, 255, false},
		{"active sound on draw 2", 700, [](FChaseScene &s) { s.Options.Missile = nullptr; },
		 [](FChaseScene &) { EXPECT_EQ(CountLog("sound 2 9"), 1); }, 2},
		{"no active sound on draw 3", 700, [](FChaseScene &s) { s.Options.Missile = nullptr; },
		 [](FChaseScene &) { EXPECT_EQ(CountLog("sound 2 9"), 0); }, 3},
		{"strafing within 640 units", 1000,
		 [](FChaseScene &s) {
			 s.Options.FastChase = true;
			 // With no missile and no active sound to draw for, the first "Chase" draw is left to
			 // the strafe.
			 s.Options.Missile = nullptr;
			 s.Options.PlayActive = false;
		 },
		 [](FChaseScene &s) {
			 EXPECT_EQ(s.Monster->spawnedtime, 3);
			 EXPECT_NE(s.Monster->MomY, 0);
		 },
		 99},
		{"no strafe draw beyond 640 units", 1200,
		 [](FChaseScene &s) {
			 s.Options.FastChase = true;
			 s.Options.Missile = nullptr;
			 s.Options.PlayActive = false;
		 },
		 [](FChaseScene &s) {
			 EXPECT_EQ(s.Monster->spawnedtime, 0);
			 // An unchanged seed proves that no draw was made, which is more than a draw that
			 // failed would show.
			 EXPECT_EQ(FRandomStream::FindStream("Chase")->GetSeed(), 99u << 20);
		 },
		 99},
	};
	for (const FChaseCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLevelFixture level(BigRoom());
		level.State.Hold(G_Players).Hold(G_PlayerInGame);
		GameProfile.GameType = GAME_Tesk;
		UseSkillText(level.State, "skill fast fastmonsters");
		FRandomStream &chase = *FRandomStream::FindStream("Chase");
		FRandomStream &missile = *FRandomStream::FindStream("CheckMissileRange");
		// The lambda captures the seed while it is being registered, before SetSeed below replaces
		// it, so the streams get back what they held before the case.
		for (FRandomStream *stream : {&chase, &missile})
			level.State.OnExit([stream, seed = stream->GetSeed()] { stream->SetSeed(seed); });
		FRecordingScope recording;
		PlayRecorder.SightAnswer = c.Sight;
		PlayRecorder.MoveAnswer = true;
		AActor *monster = level.Spawn<ALevelWalker>(500, 500);
		monster->spawnlabelstate = &ChaseStates[0];
		monster->seelabelstate = &ChaseStates[1];
		monster->meleelabelstate = nullptr;
		monster->curstate = &ChaseStates[1];
		// 44 plus a radius of 16 gives 60, the distance the melee cases probe: 59 is in reach and
		// 60 is not.
		monster->meleerange = Units(44);
		monster->minmissilechance = 200;
		monster->attacksound = 5;
		monster->activesound = 9;
		monster->speed = Units(8);
		monster->flagword5 |= AActor::MF5_NEVERFAST;
		AActor *target = level.Spawn<ALevelWalker>(c.TargetX, 500);
		monster->target = target;
		FChaseScene scene{monster, target, {}};
		scene.Options.Melee = &ChaseStates[2];
		scene.Options.Missile = &ChaseStates[3];
		if (c.Setup)
			c.Setup(scene);
		// The first draw is read from bit 20 upwards, so a draw of 8 needs the seed 0x00800000.
		// Seeding comes after the spawns and Setup, so nothing they draw can use up the chosen
		// number.
		chase.SetSeed(uint32_t(c.ChaseDraw) << 20);
		missile.SetSeed(uint32_t(c.ChaseDraw) << 20);
		P_DoChase(monster, scene.Options);
		// Checked in every case, so each way out of the chase has to clear the flag, including the
		// early ones for a dead target or a recent attack.
		EXPECT_EQ(monster->flagword1 & AActor::MF_INCHASE, 0u);
		c.Check(scene);
	}
}

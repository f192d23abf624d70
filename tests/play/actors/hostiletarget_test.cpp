// Whether a hurt monster turns on the one that hurt it: one table over the
// rules in their order, and the "SwitchTarget" draw, made only when the
// rule about a hated target is reached.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/m_random.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "tests/support/levelfixture.h"

namespace
{
// Two rooms 8 units apart: (0,0)-(128,128) and (136,0)-(264,128).
FMapFixture TwoClosedRooms()
{
	// The 8 units between x = 128 and x = 136 belong to neither room, so an actor in one has no
	// line of sight to an actor in the other.
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 128, 128, 0), TestRoom(136, 0, 264, 128, 0)};
	return {"two closed rooms", rooms, MapFromPolygons(rooms, "WALL")};
}

// The monster, the other and a third walker the monster may hold as its
// target: the third stands in view, or behind the wall when Hidden is set.
struct FHostileScene
{
	AActor *Monster, *Other, *Third, *Hidden;
};

// One row: Setup changes a freshly spawned scene, Hostile is the answer IsHostileTarget must give
// for Other, and Draws says whether the random stream must have moved. A row that leaves out the
// last two fields expects no draw.
struct FHostileCase
{
	const char *Name;
	std::function<void(FHostileScene &)> Setup;
	bool Hostile;
	bool Draws = false;
	int Draw = 0;  // the "SwitchTarget" draw when one is made
};

constexpr uint32_t Friendly = AActor::MF_FRIENDLY;

// A hated target is one whose TID equals the monster's TIDtoHate, here 7, and which the monster
// already holds as its target. Other is not given that TID, so the two actors compete.
void HateThird(FHostileScene &s, AActor *target)
{
	s.Monster->TIDtoHate = 7;
	target->TID = 7;
	s.Monster->target = target;
}
}  // namespace

TEST(HostileTarget, RulesInOrderAndTheSwitchDraw)
{
	const FHostileCase cases[] = {
		{"a plain monster", nullptr, true},
		{"itself", [](FHostileScene &s) { s.Other = s.Monster; }, false},
		{"not shootable", [](FHostileScene &s) { s.Other->flagword1 &= ~uint32_t(AActor::MF_SHOOTABLE); }, false},
		{"NOTARGETSWITCH with a target",
		 [](FHostileScene &s) {
			 s.Monster->flagword4 |= AActor::MF4_NOTARGETSWITCH;
			 s.Monster->target = s.Third;
		 },
		 false},
		{"NOTARGETSWITCH without one", [](FHostileScene &s) { s.Monster->flagword4 |= AActor::MF4_NOTARGETSWITCH; },
		 true},
		{"summoned by the other's kind", [](FHostileScene &s) { s.Monster->summoner = s.Third; }, false},
		{"the other summoned by the monster's kind", [](FHostileScene &s) { s.Other->summoner = s.Third; }, false},
		{"summoned, but the other is hated",
		 [](FHostileScene &s) {
			 // The summoner is Third, not Other. The rule still applies because the walkers are
			 // spawned from one class and it goes by the summoner's kind, not by the very actor;
			 // the matching TID 5 then overrides it.
			 s.Monster->summoner = s.Third;
			 s.Monster->TIDtoHate = 5;
			 s.Other->TID = 5;
		 },
		 true},
		{"summoned, but enemies",
		 [](FHostileScene &s) {
			 s.Monster->summoner = s.Third;
			 s.Monster->flagword1 |= Friendly;
		 },
		 true},
		{"summoned, hating different TIDs",
		 [](FHostileScene &s) {
			 s.Monster->summoner = s.Third;
			 s.Other->TIDtoHate = 3;
		 },
		 true},
		{"NOTARGET", [](FHostileScene &s) { s.Other->flagword3 |= AActor::MF3_NOTARGET; }, false},
		{"NOTARGET but hated",
		 [](FHostileScene &s) {
			 s.Other->flagword3 |= AActor::MF3_NOTARGET;
			 s.Monster->TIDtoHate = 5;
			 s.Other->TID = 5;
		 },
		 true},
		{"NOTARGET but an enemy",
		 [](FHostileScene &s) {
			 s.Other->flagword3 |= AActor::MF3_NOTARGET;
			 s.Other->flagword1 |= Friendly;
		 },
		 true},
		{"target locked", [](FHostileScene &s) { s.Monster->targetlock = 10; }, false},
		{"target locked, quick to retaliate",
		 [](FHostileScene &s) {
			 s.Monster->targetlock = 10;
			 s.Monster->flagword4 |= AActor::MF4_QUICKTORETALIATE;
		 },
		 true},
		{"allies",
		 [](FHostileScene &s) {
			 s.Monster->flagword1 |= Friendly;
			 s.Other->flagword1 |= Friendly;
		 },
		 false},
		{"no infighting", [](FHostileScene &) { LevelState.Flags2 |= LEVEL2_NoInfighting; }, false},
		{"no infighting, a player",
		 [](FHostileScene &s) {
			 LevelState.Flags2 |= LEVEL2_NoInfighting;
			 s.Other->playerrecord = &G_Players[0];
		 },
		 true},
		{"no infighting, an enemy",
		 [](FHostileScene &s) {
			 LevelState.Flags2 |= LEVEL2_NoInfighting;
			 s.Other->flagword1 |= Friendly;
		 },
		 true},
		{"hating the same TID",
		 [](FHostileScene &s) {
			 s.Monster->TIDtoHate = 4;
			 s.Other->TIDtoHate = 4;
		 },
		 false},
		{"a player, NOHATEPLAYERS",
		 [](FHostileScene &s) {
			 s.Other->playerrecord = &G_Players[0];
			 s.Monster->flagword4 |= AActor::MF4_NOHATEPLAYERS;
		 },
		 false},
		{"keeps a hated target in view", [](FHostileScene &s) { HateThird(s, s.Third); }, false, true, 127},
		{"a hated target out of view", [](FHostileScene &s) { HateThird(s, s.Hidden); }, true, true, 127},
		{"the draw lets it switch", [](FHostileScene &s) { HateThird(s, s.Third); }, true, true, 128},
		{"a dead hated target: no draw",
		 [](FHostileScene &s) {
			 HateThird(s, s.Third);
			 s.Third->health = 0;
		 },
		 true},
		{"an earlier rule decides: no draw",
		 [](FHostileScene &s) {
			 HateThird(s, s.Third);
			 s.Other->flagword3 |= AActor::MF3_NOTARGET;
		 },
		 false},
	};
	for (const FHostileCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// Built anew for each row, since setups write to LevelState and to the actors, and one row
		// must not see the changes of another.
		FLevelFixture level(TwoClosedRooms());
		FRandomStream &random = *FRandomStream::FindStream("SwitchTarget");
		// The seed is read into the lambda before the row sets its own, so the stream goes back to
		// where it was when the fixture ends.
		level.State.OnExit([&random, seed = random.GetSeed()] { random.SetSeed(seed); });
		// Monster, Other and Third stand in the first room; Hidden at (200,64) lies inside the
		// second, which spans x 136 to 264.
		FHostileScene scene{level.Spawn<ALevelWalker>(32, 32), level.Spawn<ALevelWalker>(96, 32),
		                    level.Spawn<ALevelWalker>(64, 96), level.Spawn<ALevelWalker>(200, 64)};
		// The first row has no setup, and calling an empty std::function throws.
		if (c.Setup)
			c.Setup(scene);
		// A seed of n << 20 makes the next draw n. The rows use 127 and 128 to pin the edge: 127
		// keeps the hated target in view, 128 switches.
		const uint32_t seed = uint32_t(c.Draw) << 20;
		random.SetSeed(seed);
		EXPECT_EQ(scene.Monster->IsHostileTarget(scene.Other), c.Hostile);
		// A draw steps the seed, so an unchanged seed shows that none was made.
		EXPECT_EQ(random.GetSeed() != seed, c.Draws);
	}
}

// The position test, the overlap test, the fit test and the line opening,
// on the position map of the level fixture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/c_cvars.h"
#include "core/dobject.h"
#include "game/d_gameprofile.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "maps/p_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/levelfixture.h"

// Checks the position test, the overlap test, the fit test and the line opening on a small map
// with steps, a pillar, a slope edge and an outer wall. Most position cases are table rows: a
// row's setup changes the map and spawns the actors, then one shared runner makes the call and
// compares the return value, the results left in the global PositionTest and the logged effects.
// Rows hold functions and line coordinates because the level they act on is built later, in the
// runner. Tests that need several calls on one level drive the fixture themselves. The line
// opening is read back from globals too.
EXTERN_CVAR(Int, infighting)

namespace
{
using FLineEnds = std::array<int, 4>;

// The shared wall between the start room and the first step room.
constexpr FLineEnds Gate = {256, 0, 256, 256};
// The boundary at x 384 between the floor at 24 and the floor at 49. A mover at x 378 touches both
// sides, which gives the floor of 49 and the drop-off of 24 that the second step case expects.
constexpr FLineEnds SecondStep = {384, 0, 384, 256};
constexpr FLineEnds SlopeEdge = {0, 256, 256, 256};
constexpr FLineEnds EastWall = {512, 0, 512, 256};
// Marks a height that a case doesn't check. Zero can't serve, since 0 is the real floor height of
// the start room and cases do expect it.
constexpr double Unset = NAN;

// Finds a line of the current level by its end points in map units. It needs a live FLevelFixture,
// and the result should not be kept past it: the tables store coordinates so that each case looks
// the line up in its own level.
FLine &LineAt(const FLineEnds &ends)
{
	return FLevelFixture::LineBetween(ends[0], ends[1], ends[2], ends[3]);
}

// A test's actors: the mover and the others by name.
struct FScene
{
	AActor *Mover = nullptr;
	// The keys are the names that a case gives in BlockThing. A name that is expected but was not
	// put here makes at() throw instead of comparing with null.
	std::map<std::string, AActor *> Things;
};

// The z is in fixed point, unlike x and y, which are in map units; callers wrap a height in Units.
// Left out, it is the floor spawn value.
AActor *Walker(FLevelFixture &level, double x, double y, fixed_t z = FloorSpawnZ)
{
	return level.Spawn<ALevelWalker>(x, y, z);
}

// A walker a player controls.
AActor *Player(FLevelFixture &level, double x, double y)
{
	// The start is an ordinary walker, so a player and a walker in paired cases differ by the
	// monster flag and the player record alone. That is what lets the monster-blocking and
	// player-blocking rows test the line flags and not some other property. The record is the
	// shared first one, and it is not pointed back at the body here.
	AActor *body = Walker(level, x, y);
	body->flagword3 &= ~AActor::MF3_ISMONSTER;
	body->playerrecord = &G_Players[0];
	return body;
}

// Here z is in map units, in contrast to Walker. The shooter becomes the missile's target, which
// the infighting and impact line cases rely on; without one the target is null.
AActor *Missile(FLevelFixture &level, double x, double y, double z, AActor *shooter = nullptr)
{
	AActor *missile = level.Spawn<ALevelMissile>(x, y, Units(z));
	missile->target = shooter;
	// Damage 5 through a stored expression, so that no draw decides it.
	missile->damage = AActor::DamageExpressionFlag | 1;
	// The 1 beside the flag is the index into PlayRecorder.Expressions. The runner sets that entry
	// to 5, so a hit is logged as "damage 5"; a test with its own recording has to set the entry
	// itself.
	return missile;
}

void SetInfighting(FScopedState &state, int value)
{
	// The old value is captured by copy and its restoring registered before the change, so that a
	// case cannot leak its setting into the next one. It comes back when the scoped state ends.
	const int saved = infighting;
	state.OnExit([saved] { infighting = saved; });
	infighting = value;
}

// The calls of the test that show its effects: damage, blood, specials.
std::vector<std::string> Effects()
{
	// Keeps the log's order, so a comparison also checks that damage comes before the blood. Lines
	// with other beginnings are dropped, which keeps the expected lists free of calls that the
	// cases are not about.
	std::vector<std::string> effects;
	for (const std::string &line : PlayRecorder.Log)
	{
		// rfind with position 0 can match at the start alone, so it is a prefix test: a line that
		// merely contains one of these words further on is not taken.
		if (line.rfind("damage", 0) == 0 || line.rfind("bleed", 0) == 0 || line.rfind("line special", 0) == 0)
			effects.push_back(line);
	}
	return effects;
}

// One row of a table. Setup and the target spot come first and are needed; the fields with
// defaults come last, so that a row can stop after the last one it cares about.
struct FPositionCase
{
	const char *Name;
	// Runs once per case, after the level is built and before recording starts. It may change
	// lines, level flags and the game type, and it returns the scene with the mover to test.
	std::function<FScene(FLevelFixture &)> Setup;
	double X, Y;
	bool Fits;
	// In map units. Floor is the highest floor the mover touches and Dropoff the lowest: at x 250
	// beside the gate it touches floors 0 and 24, so the row expects 24 and 0.
	double Floor = Unset, Ceiling = Unset, Dropoff = Unset;
	std::optional<FLineEnds> BlockLine = std::nullopt;
	// Null, the default, skips the check, while "" demands that no blocking thing is reported. The
	// charging monster uses the latter: its move fails, yet no thing is left in the result.
	const char *BlockThing = nullptr;  // a name of the scene, "" for none
	// Compared in every case, unlike the heights and the blocking line. Leaving this list or the
	// next one empty therefore claims that nothing was hurt or set off, or that no special line
	// was crossed.
	std::vector<std::string> Effects = {};
	std::vector<FLineEnds> Crossed = {};
};

void ExpectHeight(fixed_t actual, double expected, const char *what)
{
	// NaN compares unequal even to itself, so isnan is the way to recognise Unset; an equality
	// check would never skip.
	if (std::isnan(expected))
		return;
	// The actual value has 16 fraction bits, hence the division. The tolerance of 1/256 leaves
	// room for the rounding of sloped planes, whose heights rarely come out exact.
	EXPECT_NEAR(actual / 65536.0, expected, 1.0 / 256) << what;
}

void RunPositionCase(const FPositionCase &c)
{
	SCOPED_TRACE(c.Name);
	// The level comes first because everything below looks lines up in it, and it is new for each
	// case, so flags and specials set by one row do not reach the next.
	FLevelFixture level(PositionTestMap());
	// The game type is kept because some setups change it, and the ripper fields because they are
	// cleared just below. This has to come before Setup, or the changed game type would be the
	// value kept.
	level.State.Keep(GameProfile.GameType).Keep(PositionTest.RipperPass).Keep(PositionTest.LastRippedThing);
	PositionTest.RipperPass = false;
	PositionTest.LastRippedThing = nullptr;
	FScene scene = c.Setup(level);
	// Recording begins after Setup, so that calls made while spawning the scene do not count among
	// the effects of the test itself.
	FRecordingScope recording;
	PlayRecorder.Expressions[1] = 5;
	EXPECT_EQ(P_TestThingPosition(scene.Mover, Units(c.X), Units(c.Y)), c.Fits);
	const FPositionTest &test = PositionTest;
	ExpectHeight(test.TestFloorZ, c.Floor, "floor");
	ExpectHeight(test.TestCeilingZ, c.Ceiling, "ceiling");
	ExpectHeight(test.TestDropoffZ, c.Dropoff, "drop-off");
	if (c.BlockLine)
	{
		// Compares addresses, so the very line object of this level must be reported, not one with
		// equal contents.
		EXPECT_EQ(test.TestBlockLine, &LineAt(*c.BlockLine)) << "blocking line";
	}
	if (c.BlockThing != nullptr)
	{
		EXPECT_EQ(test.TestBlockThing, *c.BlockThing != 0 ? scene.Things.at(c.BlockThing) : nullptr) << "thing";
	}
	EXPECT_EQ(Effects(), c.Effects);
	std::vector<FLine *> crossed;
	for (const FLineEnds &ends : c.Crossed)
		crossed.push_back(&LineAt(ends));
	// The vectors must agree in order and length, so a line reported twice fails as well.
	EXPECT_EQ(test.CrossedSpecialLines, crossed);
}

FScene WalkerAt(FLevelFixture &level, double x, double y)
{
	return {Walker(level, x, y), {}};
}

// The gate gets the line flags; the mover comes from the start room.
std::function<FScene(FLevelFixture &)> AtTheGate(uint32_t flags, std::function<AActor *(FLevelFixture &)> mover)
{
	// The flags and the mover's function are captured by copy, since the returned function runs
	// long after this call. The flags are added to those the map gave the line, which stay as they
	// were.
	return [flags, mover](FLevelFixture &level) {
		LineAt(Gate).Flags |= flags;
		return FScene{mover(level), {}};
	};
}

AActor *GateWalker(FLevelFixture &level) { return Walker(level, 240, 40); }
AActor *GatePlayer(FLevelFixture &level) { return Player(level, 240, 40); }
// At z 10 it lies below the floor of 24 behind the gate, yet the passing rows expect true. The
// position test thus reports the floor but does not fail for its height; weighing the two is left
// to whoever called it.
AActor *GateMissile(FLevelFixture &level) { return Missile(level, 240, 40, 10); }
AActor *GateFloater(FLevelFixture &level) { return level.Spawn<ALevelSkull>(240, 40); }
}  // namespace

TEST(PositionTest, FloorsCeilingsAndLines)
{
	// The gate rows pair up: one flag is tried with an actor it stops and with one it lets
	// through, so that a flag that stops everything, or nothing, fails one of the two.
	const FPositionCase cases[] = {
		{"open floor", [](FLevelFixture &l) { return WalkerAt(l, 64, 40); }, 64, 40, true, 0, 128, 0},
		{"onto a step of 24", [](FLevelFixture &l) { return WalkerAt(l, 240, 40); }, 250, 40, true, 24, 128, 0, Gate},
		{"onto a further step of 25", [](FLevelFixture &l) { return WalkerAt(l, 370, 40); }, 378, 40, true, 49, 128, 24,
		 SecondStep},
		{"from the step, the lower floor is the drop-off", [](FLevelFixture &l) { return WalkerAt(l, 270, 40); }, 262,
		 40, true, 24, 128, 0},
		{"into the pillar", [](FLevelFixture &l) { return WalkerAt(l, 64, 128); }, 84, 128, false, Unset, Unset, Unset,
		 FLineEnds{96, 96, 96, 160}},
		{"a special line is reported", [](FLevelFixture &l) {
			 LineAt(Gate).Special = 70;
			 return WalkerAt(l, 240, 40);
		 }, 250, 40, true, 24, 128, 0, Gate, nullptr, {}, {Gate}},
		{"blocking: blocks a walker", AtTheGate(LF_Blocking, GateWalker), 262, 40, false, Unset, Unset, Unset, Gate},
		{"blocking: a missile passes", AtTheGate(LF_Blocking, GateMissile), 262, 40, true, 24},
		{"blocking everything: a missile too", AtTheGate(LF_BlockEverything, GateMissile), 262, 40, false, Unset,
		 Unset, Unset, Gate},
		{"monster-blocking: blocks a walker", AtTheGate(LF_BlockMonsters, GateWalker), 262, 40, false},
		{"monster-blocking: a player passes", AtTheGate(LF_BlockMonsters, GatePlayer), 262, 40, true, 24},
		{"player-blocking: blocks a player", AtTheGate(LF_BlockPlayers, GatePlayer), 262, 40, false},
		{"player-blocking: a walker passes", AtTheGate(LF_BlockPlayers, GateWalker), 262, 40, true, 24},
		{"floater-blocking: blocks a floater", AtTheGate(LF_BlockFloaters, GateFloater), 262, 40, false},
		{"floater-blocking: a walker passes", AtTheGate(LF_BlockFloaters, GateWalker), 262, 40, true, 24},
		{"railing: 32 above the higher floor", AtTheGate(LF_Railing, GateWalker), 262, 40, true, 56, 128, 0, Gate},
		{"railing: a missile passes over", AtTheGate(LF_Railing, GateMissile), 262, 40, true, 24},
		{"railing, fourth game: not from the lower floor", [](FLevelFixture &l) {
			 // The walker starts on floor 0 while the opening's floor is 24, so the railing's 32
			 // are not added and 24 is expected. The next row starts at x 272, on the floor of 24,
			 // and expects 24 + 32 = 56.
			 GameProfile.GameType = GAME_Vendil;
			 return AtTheGate(LF_Railing, GateWalker)(l);
		 }, 262, 40, true, 24},
		{"railing, fourth game: from the floor the opening is at", [](FLevelFixture &l) {
			 GameProfile.GameType = GAME_Vendil;
			 LineAt(Gate).Flags |= LF_Railing;
			 return WalkerAt(l, 272, 40);
		 }, 250, 40, true, 56},
		{"railing, fourth game on an extended map: as in the others", [](FLevelFixture &l) {
			 GameProfile.GameType = GAME_Vendil;
			 // The same start as the first row for this game, but the flag of an extended map
			 // brings the 32 back, so 56 is expected from the lower floor too.
			 LevelState.Flags |= LEVEL_ExtendedMap;
			 return AtTheGate(LF_Railing, GateWalker)(l);
		 }, 262, 40, true, 56},
		{"a steep slope is a wall", [](FLevelFixture &l) {
			 // The slope passes through height 0 at y 256 and rises 1.5 per unit. The walker
			 // starts at y 230 and stays clear of it there, so the slope edge stops it as a wall
			 // would.
			 FLevelFixture::SlopeFloor(FLevelFixture::SectorAt(64, 300), 256, 0, 1.5);
			 return WalkerAt(l, 64, 230);
		 }, 64, 262, false, Unset, Unset, Unset, SlopeEdge},
		{"a steep slope lets on a walker that touches one", [](FLevelFixture &l) {
			 // The same slope and the same target; only the start at y 290, already on the slope,
			 // differs. The floor at y 262 is 6 units past the edge: 6 * 1.5 = 9.
			 FLevelFixture::SlopeFloor(FLevelFixture::SectorAt(64, 300), 256, 0, 1.5);
			 return WalkerAt(l, 64, 290);
		 }, 64, 262, true, 9, 128, 0},
		{"a slope just short of 45 degrees is no wall", [](FLevelFixture &l) {
			 // A rise of 1 per unit must still be walkable, so with the 1.5 above the two rows
			 // hold the limit between them. The floor is 6 * 1 = 6.
			 FLevelFixture::SlopeFloor(FLevelFixture::SectorAt(64, 300), 256, 0, 1);
			 return WalkerAt(l, 64, 230);
		 }, 64, 262, true, 6, 128, 0},
		{"no clipping: the spot's sector alone", [](FLevelFixture &l) {
			 LineAt(Gate).Flags |= LF_Blocking;
			 l.Spawn<ALevelCrate>(270, 40);
			 // Both the blocking gate and the crate would stop a plain walker. The drop-off of 24
			 // shows that the gate's line is skipped as well: a walker with clipping at the same
			 // spot gets 0 from the lower side.
			 AActor *ghost = Walker(l, 240, 40);
			 ghost->flagword1 |= AActor::MF_NOCLIP;
			 return FScene{ghost, {}};
		 }, 262, 40, true, 24, 128, 24},
		{"blasted into a wall", [](FLevelFixture &l) {
			 AActor *blasted = Walker(l, 480, 40);
			 blasted->flagword2 |= AActor::MF2_BLASTED;
			 return FScene{blasted, {}};
		 }, 500, 40, false, Unset, Unset, Unset, EastWall, nullptr, {"damage 3 Melee"}},
		{"an impact line, hit by a missile: its shooter sets it off", [](FLevelFixture &l) {
			 LineAt(EastWall).Special = 80;
			 AActor *shooter = Walker(l, 64, 200);
			 AActor *missile = Missile(l, 490, 40, 10, shooter);
			 // With this flag on the missile, the special is logged under the shooter's name. The
			 // next row differs by one level flag, and the missile itself is named instead.
			 missile->flagword2 |= AActor::MF2_ACTIVATEIMPACT;
			 return FScene{missile, {}};
		 }, 506, 40, false, Unset, Unset, Unset, EastWall, nullptr, {"line special 3 by LevelWalker from side 0"}},
		{"an impact line on a level where missiles set it off", [](FLevelFixture &l) {
			 LineAt(EastWall).Special = 80;
			 LevelState.Flags2 |= LEVEL2_MissilesActivateImpact;
			 AActor *shooter = Walker(l, 64, 200);
			 AActor *missile = Missile(l, 490, 40, 10, shooter);
			 missile->flagword2 |= AActor::MF2_ACTIVATEIMPACT;
			 return FScene{missile, {}};
		 }, 506, 40, false, Unset, Unset, Unset, EastWall, nullptr, {"line special 3 by LevelMissile from side 0"}},
		{"a wall pushed by a walker", [](FLevelFixture &l) {
			 LineAt(EastWall).Special = 80;
			 AActor *pusher = Walker(l, 480, 40);
			 // Both flags are set, but the expected log holds a single activation, the one for
			 // pushing: a walker's contact must not count as an impact too.
			 pusher->flagword2 |= AActor::MF2_CANPUSHWALLS | AActor::MF2_ACTIVATEIMPACT;
			 return FScene{pusher, {}};
		 }, 500, 40, false, Unset, Unset, Unset, EastWall, nullptr, {"line special 4 by LevelWalker from side 0"}},
	};
	for (const FPositionCase &c : cases)
		RunPositionCase(c);
}

TEST(PositionTest, ThingsInTheWay)
{
	// Builds the setup of a missile fired at a walker. The species is decided by the shooter,
	// found through the missile's target, so the missile's own class stays the same in all these
	// rows. The shooter stands at y 200, out of the way.
	auto withTarget = [](int infight, uint32_t levelFlags, bool hatedTid, bool otherSpecies) {
		return [=](FLevelFixture &l) {
			SetInfighting(l.State, infight);
			// The level flags come on top of the console setting and win over it: with the setting
			// at 0 a level of total infighting still brings damage, and with it at 1 a level
			// without infighting still prevents it.
			LevelState.Flags2 |= levelFlags;
			AActor *shooter = otherSpecies ? static_cast<AActor *>(l.Spawn<ALevelSkull>(64, 200)) : Walker(l, 64, 200);
			AActor *victim = Walker(l, 64, 64);
			if (hatedTid)
			{
				// The two numbers must be equal for the exception to hold. The row runs with
				// infighting at -1, so the damage it expects can come from the match alone.
				victim->TID = 5;
				shooter->TIDtoHate = 5;
			}
			return FScene{Missile(l, 64, 100, 10, shooter), {{"victim", victim}}};
		};
	};
	const FPositionCase cases[] = {
		{"a bridge's top for a monster", [](FLevelFixture &l) {
			 // The start room's floor is 0, so the expected drop-off of 8 can come only from the
			 // bridge. The floor stays at 0 although the bridge is what blocks.
			 AActor *bridge = l.Spawn<ALevelBridge>(64, 64);
			 return FScene{Walker(l, 64, 112), {{"bridge", bridge}}};
		 }, 64, 110, false, 0, 128, 8, std::nullopt, "bridge"},
		{"a crate 20 high is a step for a player", [](FLevelFixture &l) {
			 AActor *crate = l.Spawn<ALevelCrate>(64, 70);
			 return FScene{Player(l, 64, 40), {{"crate", crate}}};
		 }, 64, 40, false, Unset, Unset, Unset, std::nullopt, "crate"},
		{"a crate with a thing 10 above the player's head", [](FLevelFixture &l) {
			 // Its bottom is 10 above the head, so it is in the way only because the player's
			 // height is raised during the check. It is expected as the blocking thing although a
			 // second crate stands on the floor at the same spot.
			 AActor *hanging = l.Spawn<ALevelCrate>(64, 70, Units(66));
			 hanging->flagword1 |= AActor::MF_NOGRAVITY;
			 l.Spawn<ALevelCrate>(64, 70);
			 return FScene{Player(l, 64, 40), {{"hanging", hanging}}};
		 }, 64, 40, false, Unset, Unset, Unset, std::nullopt, "hanging"},
		{"a missile above a thing", [](FLevelFixture &l) {
			 Walker(l, 64, 64);
			 return FScene{Missile(l, 64, 100, 60), {}};
		 }, 64, 80, true},
		{"a missile below a thing", [](FLevelFixture &l) {
			 // The walker's feet are at 40 and the missile flies at 20, so it passes underneath.
			 // Without the no-gravity flag the walker would not count as a floating thing.
			 AActor *floating = Walker(l, 64, 64, Units(40));
			 floating->flagword1 |= AActor::MF_NOGRAVITY;
			 return FScene{Missile(l, 64, 100, 20), {}};
		 }, 64, 80, true},
		{"a missile into a thing", [](FLevelFixture &l) {
			 AActor *victim = Walker(l, 64, 64);
			 return FScene{Missile(l, 64, 100, 20), {{"victim", victim}}};
		 }, 64, 80, false, Unset, Unset, Unset, std::nullopt, "victim", {"damage 5 None", "bleed 5"}},
		{"same species, no infighting", withTarget(-1, 0, false, false), 64, 80, false, Unset, Unset, Unset,
		 std::nullopt, "victim", {}},
		{"same species, no infighting, but the hated TID", withTarget(-1, 0, true, false), 64, 80, false, Unset, Unset,
		 Unset, std::nullopt, "victim", {"damage 5 None", "bleed 5"}},
		{"same species, normal infighting", withTarget(0, 0, false, false), 64, 80, false, Unset, Unset, Unset,
		 std::nullopt, "victim", {}},
		{"another species, normal infighting", withTarget(0, 0, false, true), 64, 80, false, Unset, Unset, Unset,
		 std::nullopt, "victim", {"damage 5 None", "bleed 5"}},
		{"same species, total infighting", withTarget(1, 0, false, false), 64, 80, false, Unset, Unset, Unset,
		 std::nullopt, "victim", {"damage 5 None", "bleed 5"}},
		{"same species, a level of total infighting", withTarget(0, LEVEL2_TotalInfighting, false, false), 64, 80,
		 false, Unset, Unset, Unset, std::nullopt, "victim", {"damage 5 None", "bleed 5"}},
		{"same species, a level without infighting", withTarget(1, LEVEL2_NoInfighting, false, false), 64, 80, false,
		 Unset, Unset, Unset, std::nullopt, "victim", {}},
		{"a blasted monster into another", [](FLevelFixture &l) {
			 AActor *blasted = Walker(l, 64, 100);
			 blasted->flagword2 |= AActor::MF2_BLASTED;
			 blasted->MomX = Units(10);
			 return FScene{blasted, {{"victim", Walker(l, 64, 64)}}};
		 }, 64, 90, false, Unset, Unset, Unset, std::nullopt, "victim",
		 {"damage 2 None", "bleed 2", "damage 0 None", "bleed 2"}},
		{"a blasted monster too slow to hurt", [](FLevelFixture &l) {
			 AActor *blasted = Walker(l, 64, 100);
			 blasted->flagword2 |= AActor::MF2_BLASTED;
			 blasted->MomX = Units(1);
			 return FScene{blasted, {{"victim", Walker(l, 64, 64)}}};
		 }, 64, 90, false, Unset, Unset, Unset, std::nullopt, "victim", {}},
		{"a charging monster slams", [](FLevelFixture &l) {
			 AActor *skull = l.Spawn<ALevelSkull>(64, 100);
			 skull->flagword1 |= AActor::MF_SKULLFLY;
			 skull->damage = AActor::DamageExpressionFlag | 1;
			 return FScene{skull, {{"victim", Walker(l, 64, 64)}}};
		 }, 64, 90, false, Unset, Unset, Unset, std::nullopt, "", {"damage 5 Melee", "bleed 5"}},
		{"items do not block", [](FLevelFixture &l) {
			 l.Spawn<ALevelItem>(64, 64);
			 return WalkerAt(l, 64, 100);
		 }, 64, 80, true, 0, 128, 0},
	};
	for (const FPositionCase &c : cases)
		RunPositionCase(c);
}

// A ripper damages what it passes through once, while that stays the last
// thing it ripped, and goes on.
TEST(PositionTest, ARipperHurtsEachThingOnce)
{
	FLevelFixture level(PositionTestMap());
	level.State.Keep(PositionTest.RipperPass).Keep(PositionTest.LastRippedThing);
	AActor *first = Walker(level, 64, 64);
	AActor *second = Walker(level, 64, 200);
	AActor *ripper = level.Spawn<ALevelRipper>(64, 100, Units(20));
	ripper->damage = AActor::DamageExpressionFlag | 1;
	PositionTest.RipperPass = true;
	PositionTest.LastRippedThing = nullptr;
	FRecordingScope recording;
	PlayRecorder.Expressions[1] = 4;
	const std::vector<std::string> hurt = {"damage 4 None", "bleed 4"};
	// The steps share one level and run in order, as the last ripped thing carries over. At 84 the
	// first walker is still the last one and is spared; 180 puts the second in its place, so at 82
	// the first is hurt again.
	struct FStep
	{
		double Y;
		AActor *Ripped;
		std::vector<std::string> Effects;
	} steps[] = {
		{80, first, hurt},
		{84, first, {}},
		{180, second, hurt},
		{82, first, hurt},
	};
	for (const FStep &step : steps)
	{
		// Clears the log but keeps the ripper's memory, so each step sees its own effects and the
		// memory is tested across steps.
		PlayRecorder.Log.clear();
		EXPECT_TRUE(P_TestThingPosition(ripper, Units(64), Units(step.Y))) << step.Y;
		EXPECT_EQ(PositionTest.LastRippedThing, step.Ripped) << step.Y;
		EXPECT_EQ(Effects(), step.Effects) << step.Y;
	}
	// The last step left this walker as the last ripped thing, which is what makes the check below
	// meaningful. Destroying alone only marks it; the pending objects must be freed as well.
	first->Destroy();
	DObject::DestroyPendingObjects();
	EXPECT_EQ(PositionTest.LastRippedThing, nullptr) << "no result names a freed thing";
}

TEST(PositionTest, APushableThingIsPushedAndBlocks)
{
	FLevelFixture level(PositionTestMap());
	AActor *crate = level.Spawn<ALevelPushable>(64, 64);
	AActor *walker = Walker(level, 64, 100);
	walker->MomX = Units(8);
	walker->MomY = Units(-4);
	EXPECT_FALSE(P_TestThingPosition(walker, Units(64), Units(90)));
	EXPECT_EQ(PositionTest.TestBlockThing, crate);
	// The crate receives a quarter of the walker's momentum on each axis: 8 / 4 = 2 and -4 / 4 =
	// -1. The walker is still refused the spot.
	EXPECT_EQ(crate->MomX, Units(2));
	EXPECT_EQ(crate->MomY, Units(-1));
	walker->flagword2 |= AActor::MF2_CANNOTPUSH;
	EXPECT_FALSE(P_TestThingPosition(walker, Units(64), Units(90)));
	EXPECT_EQ(crate->MomX, Units(2));
}

// The player's height is raised while things are checked and is back after
// every kind of result.
TEST(PositionTest, APlayersRaisedHeightIsRestored)
{
	FLevelFixture level(PositionTestMap());
	level.Spawn<ALevelCrate>(64, 200);
	AActor *body = Player(level, 64, 40);
	const fixed_t height = body->height;
	// The three spots give different results: 40 is where the body stands, 190 is 10 units from
	// the crate, and 130 lies between. An early return that skipped the restoring would show at
	// one of them.
	for (double y : {40.0, 190.0, 130.0})
	{
		P_TestThingPosition(body, Units(body->X / 65536.0), Units(y));
		EXPECT_EQ(body->height, height) << y;
	}
}

TEST(PositionTest, OverlapFindsTheHighestSolidThing)
{
	FLevelFixture level(PositionTestMap());
	AActor *mover = Walker(level, 64, 64);
	AActor *low = level.Spawn<ALevelCrate>(70, 70);
	// Stands with its feet at 20, level with the top of the crate, so it is the highest solid
	// thing the mover overlaps. The corpse, the item and the walker at 100 must not be picked in
	// its place.
	AActor *high = Walker(level, 60, 60, Units(20));
	high->flagword1 |= AActor::MF_NOGRAVITY;
	AActor *corpse = Walker(level, 64, 66);
	corpse->flagword1 |= AActor::MF_CORPSE;
	Walker(level, 64, 64, Units(100))->flagword1 |= AActor::MF_NOGRAVITY;  // above the mover
	level.Spawn<ALevelItem>(64, 64);

	EXPECT_FALSE(P_TestThingOverlap(mover, false));
	EXPECT_EQ(PositionTest.OverlapThing, high);
	EXPECT_FALSE(P_TestThingOverlap(mover, true));
	// With the second argument true the search may stop at the first solid thing found. Which one
	// that is depends on the search order, so either is accepted.
	EXPECT_TRUE(PositionTest.OverlapThing == low || PositionTest.OverlapThing == high);
	EXPECT_EQ(PositionTest.TestFlags, 1u) << "the flag stays in the test's flag word";

	mover->flagword1 |= AActor::MF_NOCLIP;
	EXPECT_TRUE(P_TestThingOverlap(mover, false));
	EXPECT_EQ(PositionTest.OverlapThing, nullptr);
	mover->flagword1 &= ~AActor::MF_NOCLIP;
	// Away from the crowd and clipping again, the mover overlaps nothing, so the true result now
	// comes from the place and not from the flag.
	P_MoveThingTo(mover, Units(200), Units(200), 0);
	EXPECT_TRUE(P_TestThingOverlap(mover, false));
}

// The fit test takes off the bob offset of the map time that the actor was
// given, whatever the hub's time.
TEST(PositionTest, TheFitTestTakesOffTheBobOfTheMapTime)
{
	FLevelFixture level(PositionTestMap());
	AActor *floater = level.Spawn<ALevelCrate>(64, 64);
	floater->flagword1 |= AActor::MF_TAKESITEMS;
	floater->flagword2 |= AActor::MF2_FLOATBOB;
	floater->bobphase = 10;
	LevelState.LevelTime = 5;
	LevelState.HubTime = 40;
	// Index 10 + 5 - 1 = 14, from the level time. The hub time of 40 would give 49 instead. The
	// mask wraps the index and works because the table's size is a power of two.
	const fixed_t bob = BobWave[(10 + 5 - 1) & (BobPhases - 1)];
	// With an offset of 0 the rows could not tell whether it was taken off at all, so the test
	// stops here.
	ASSERT_GT(bob, 0);
	struct FCase
	{
		const char *Name;
		fixed_t Z;
		bool Fits;
	} cases[] = {
		{"on the floor with its bob", bob, true},
		{"below the floor once the bob is off", bob - 1, false},
		{"its top at the ceiling", Units(128) - Units(20) + bob, true},
		{"its top through the ceiling", Units(128) - Units(20) + bob + 1, false},
	};
	for (const FCase &c : cases)
	{
		floater->Z = c.Z;
		EXPECT_EQ(P_ActorFitsHere(floater), c.Fits) << c.Name;
		EXPECT_NE(floater->flagword1 & AActor::MF_TAKESITEMS, 0u) << "the flag is back";
	}
	AActor *wall = Walker(level, 64, 64);
	// At this z the first row fitted, so the refusal must come from the walker standing in the
	// same place and not from the floor or ceiling.
	floater->Z = bob;
	EXPECT_FALSE(P_ActorFitsHere(floater)) << "the position test fails first, " << wall;
}

TEST(PositionTest, RefreshingTakesTheTestsFloorAndCeiling)
{
	FLevelFixture level(PositionTestMap());
	// At x 262 the walker stands on the step but still touches the gate at 256, so its floor is 24
	// and its drop-off is the 0 of the start room. The floor's sector is the one behind the gate.
	AActor *walker = Walker(level, 262, 40);
	EXPECT_TRUE(P_RefreshFloorCeiling(walker));
	EXPECT_EQ(walker->FloorZ, Units(24));
	EXPECT_EQ(walker->dropfloorz, 0);
	EXPECT_EQ(walker->CeilingZ, Units(128));
	EXPECT_EQ(walker->floorsource, &FLevelFixture::SectorAt(300, 40));
}

namespace
{
// Makes a level plane: no tilt in x or y, and the distance is the negated height, so 16 units
// become -16 * 65536. The negation is done in 64 bits so that the lowest height doesn't overflow.
void SetPlane(FSectorPlane &plane, fixed_t height)
{
	plane = {0, 0, FRACUNIT, fixed_t(-int64_t(height)), FRACUNIT};
}
}  // namespace

TEST(LineOpening, FloorsAndCeilingsAtThePoint)
{
	FLevelFixture level(PositionTestMap());
	FLine &line = LineAt(SlopeEdge);
	FSector &front = *line.FrontSector, &back = *line.BackSector;
	// The reference points below are named by side, so a line facing the other way would turn the
	// expectations around. The test stops if it does.
	ASSERT_EQ(&front, &FLevelFixture::SectorAt(64, 64));
	const fixed_t frontSide[2] = {Units(128), Units(200)}, backSide[2] = {Units(128), Units(300)};
	const fixed_t *none = nullptr;
	struct FCase
	{
		const char *Name;
		fixed_t FrontFloor, BackFloor;   // flat floors
		double FrontRise, BackRise;      // or floors sloped through the front or back floor at the line
		fixed_t FrontCeiling, BackCeiling;
		const fixed_t *Reference;
		fixed_t Top, Bottom, LowFloor;
		bool TopFront, BottomFront;
	} cases[] = {
		{"flat, the back higher", 0, Units(16), 0, 0, Units(128), Units(128), frontSide, Units(128), Units(16), 0, false,
		 false},
		{"the front ceiling lower", 0, 0, 0, 0, Units(100), Units(128), frontSide, Units(100), 0, 0, true, true},
		{"within 1/256 the floors are level: the flat front", 0, 256, 0, 0, Units(128), Units(128), backSide,
		 Units(128), 0, 256, false, true},
		{"beyond 1/256 the higher floor", 0, 257, 0, 0, Units(128), Units(128), frontSide, Units(128), 257, 0, false,
		 false},
		{"no reference, equal floors: the back", Units(8), Units(8), 0, 0, Units(128), Units(128), none, Units(128),
		 Units(8), Units(8), false, false},
		{"the front sloped: the flat back from the front", Units(8), Units(8), 0.5, 0, Units(128), Units(128),
		 frontSide, Units(128), Units(8), Units(8), false, false},
		{"the front sloped: the flat back from the back", Units(8), Units(8), 0.5, 0, Units(128), Units(128), backSide,
		 Units(128), Units(8), Units(8), false, false},
		{"the back sloped: the flat front", Units(8), Units(8), 0, -0.5, Units(128), Units(128), backSide, Units(128),
		 Units(8), Units(8), false, true},
		{"both sloped: the reference's side, front", Units(8), Units(8), 0.5, -0.5, Units(128), Units(128), frontSide,
		 Units(128), Units(8), Units(8), false, true},
		{"both sloped: the reference's side, back", Units(8), Units(8), 0.5, -0.5, Units(128), Units(128), backSide,
		 Units(128), Units(8), Units(8), false, false},
	};
	for (const FCase &c : cases)
	{
		// Both planes are made flat first because the sectors are shared by all rows: a slope left
		// by the row before would otherwise stay. A slope is then laid through the same height at
		// y 256, where the opening is measured, so it changes the tilt and not the expected
		// height.
		SetPlane(front.FloorPlane, c.FrontFloor);
		SetPlane(back.FloorPlane, c.BackFloor);
		if (c.FrontRise != 0)
			FLevelFixture::SlopeFloor(front, 256, c.FrontFloor / 65536.0, c.FrontRise);
		if (c.BackRise != 0)
			FLevelFixture::SlopeFloor(back, 256, c.BackFloor / 65536.0, c.BackRise);
		SetPlane(front.CeilingPlane, c.FrontCeiling);
		SetPlane(back.CeilingPlane, c.BackCeiling);
		if (c.Reference != nullptr)
			P_ComputeLineOpening(&line, Units(128), Units(256), c.Reference[0], c.Reference[1]);
		else
			P_ComputeLineOpening(&line, Units(128), Units(256));
		// Sloped planes meet the heights to within the rounding of their
		// coefficients, well inside 1/256.
		EXPECT_NEAR(OpeningTop, c.Top, 200) << c.Name;
		// The tolerance of 200 is under 1/256 of a unit, which is 256 in fixed point. It must stay
		// below that, or the rows with floors 256 and 257 apart could not be told from each other.
		EXPECT_NEAR(OpeningBottom, c.Bottom, 200) << c.Name;
		EXPECT_NEAR(OpeningLowFloor, c.LowFloor, 200) << c.Name;
		EXPECT_EQ(OpeningRange, OpeningTop - OpeningBottom) << c.Name;
		EXPECT_EQ(OpeningTopSector, c.TopFront ? &front : &back) << c.Name;
		EXPECT_EQ(OpeningBottomSector, c.BottomFront ? &front : &back) << c.Name;
	}

	// A one-sided line says only that there is no opening.
	const fixed_t top = OpeningTop, bottom = OpeningBottom, low = OpeningLowFloor;
	// Relies on the values of the last row still standing in the globals. That row left a range of
	// 120 units, so the 0 is set by this call, while the other values must be those of before.
	P_ComputeLineOpening(&LineAt(EastWall), Units(512), Units(64));
	EXPECT_EQ(OpeningRange, 0);
	EXPECT_EQ(OpeningTop, top);
	EXPECT_EQ(OpeningBottom, bottom);
	EXPECT_EQ(OpeningLowFloor, low);
	EXPECT_EQ(OpeningBottomSector, &back);
}

namespace
{
// A missile whose contact rule runs a position test of its own, as a
// touch, a damage callback or a line special may.
class ATestProbingMissile : public ALevelMissile
{
	DECLARE_OBJECT_CLASS(ATestProbingMissile, ALevelMissile)
public:
	static inline int Probes = 0;
	int32_t MissileContactRule(AActor *victim) override
	{
		// Counted because the outer checks would pass just as well if the contact rule were never
		// called; the test demands exactly one call.
		++Probes;
		// The spot lies beyond the second step, on the floor of 49, while the outer test expects
		// 24 and 0. Any value the inner test left behind would therefore show in the outer
		// results.
		EXPECT_TRUE(P_TestThingPosition(victim, Units(450), Units(200)));
		EXPECT_EQ(PositionTest.TestFloorZ, Units(49)) << "the inner test has its own results";
		return 1;
	}
};
DEFINE_OBJECT_CLASS(ATestProbingMissile)
FActorClassInfo ProbingMissileInfo = {&ATestProbingMissile::StaticClass, nullptr, nullptr, nullptr, 0,
                                      GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, nullptr};
}  // namespace

TEST(PositionTest, ATestInsideACallbackLeavesTheOuterTestsValues)
{
	FLevelFixture level(PositionTestMap());
	level.UseClass(ProbingMissileInfo);
	LineAt(Gate).Special = 70;
	// Stands near the missile's target spot, so that the outer test meets it and calls the contact
	// rule partway through.
	Walker(level, 244, 60);
	AActor *missile = level.Spawn<ATestProbingMissile>(240, 40, Units(10));
	ATestProbingMissile::Probes = 0;
	EXPECT_TRUE(P_TestThingPosition(missile, Units(250), Units(40)));
	EXPECT_EQ(ATestProbingMissile::Probes, 1);
	const FPositionTest &test = PositionTest;
	EXPECT_EQ(test.TestThing, missile);
	EXPECT_EQ(test.TestX, Units(250));
	EXPECT_EQ(test.TestFloorZ, Units(24));
	EXPECT_EQ(test.TestDropoffZ, 0);
	EXPECT_EQ(test.TestBlockLine, &LineAt(Gate));
	// The gate's special was set to get this list filled: the inner test touches no gate, so a
	// list it had cleared or replaced would differ here.
	EXPECT_EQ(test.CrossedSpecialLines, std::vector<FLine *>{&LineAt(Gate)});
}

// Try-move: the step, drop-off, ceiling and floor-picture rules, the lines a
// move sets off and the sector actions it tells.
#include "play/actors/p_trymove.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/d_gameflags.h"
#include "game/g_level.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_player.h"
#include "tests/play/actors/movement_support.h"

namespace
{
// Turns a recorded trigger into text such as "70 kind 3 side 0", where the kind is the number of
// the enum value, so that gtest can print what differs.
std::string Describe(const FLineTrigger &trigger)
{
	return std::to_string(trigger.Line->Special) + " kind " + std::to_string(int(trigger.Kind)) + " side " +
	       std::to_string(trigger.Side);
}

// Keeps the order in which the lines were set off, so comparing the result with a case's
// LineTriggers checks the order and the count as well as the content.
std::vector<std::string> Triggers()
{
	std::vector<std::string> out;
	for (const FLineTrigger &trigger : MoveRecorder.Lines)
		out.push_back(Describe(trigger));
	return out;
}

// One row of the table: Setup builds the mover in a fresh level, then the row gives the
// destination and what must hold afterwards. The heights are checked after refused moves too, so a
// refused move must leave the right floor and drop-off behind.
struct FMoveCase
{
	const char *Name;
	std::function<AActor *(FMoveLevel &)> Setup;
	double ToX, ToY;
	// Handed to P_AttemptMove as its last argument. It is set just for the two refused-player
	// rows, where the floor named by floorsource is taken for the move.
	bool OnFloor;
	bool Moved;
	double Z, FloorZ, CeilingZ, DropoffZ;
	std::vector<std::string> LineTriggers;
	std::vector<uint32_t> SectorEvents;
};

// The flags are added to those the class already has, so a row changes one rule and leaves the
// rest of the walker's behaviour as it is.
AActor *Walker(FMoveLevel &level, double x, double y, uint32_t flags2 = 0, uint32_t flags5 = 0)
{
	AActor *walker = level.Spawn<ALevelWalker>(x, y);
	walker->flagword2 |= flags2;
	walker->flagword5 |= flags5;
	return walker;
}

// The line between A and N (y 256) and between A and W (x 0) carry these.
constexpr uint8_t TeleportSpecial = 70;
constexpr uint8_t DoorSpecial = 12;

// Has to run inside Setup, when the level and its lines exist. Both lines are marked although a
// row crosses one of them, so its one-entry list also shows that the other line stays quiet.
void MarkCrossingLines()
{
	FLevelFixture::LineBetween(0, 256, 256, 256).Special = TeleportSpecial;
	FLevelFixture::LineBetween(0, 0, 0, 256).Special = DoorSpecial;
}

// Must build exactly the same text as Describe; a change of wording in one of them makes the rows
// with line triggers fail.
std::string Crossing(uint8_t special, ELineActivation kind, int side)
{
	return std::to_string(special) + " kind " + std::to_string(int(kind)) + " side " + std::to_string(side);
}
}  // namespace

TEST(TryMove, StepsLedgesAndLinesByMover)
{
	// The side of the line the mover came from, as the line runs.
	const int northSide = 0, fromNorth = 1, eastSide = 0;
	// A move updates FloorZ without lifting the body: on the 24-unit step Z stays 0 while FloorZ
	// becomes 24 and the drop-off stays 0. The next room is 24 + 25 = 49 high and so out of a
	// walker's reach. At y 10 the walker's box hangs over the floor at -30, which is why the
	// blasted walker ends with a drop-off of -30 and the others keep 0.
	const std::vector<FMoveCase> cases = {
	    {"a 24-unit step is climbed", [](FMoveLevel &l) { return Walker(l, 240, 128); }, 250, 128, false, true, 0,
	     24, 128, 0, {}, {}},
	    {"a 25-unit step is not", [](FMoveLevel &l) { return Walker(l, 370, 128); }, 380, 128, false, false, 24, 24,
	     128, 24, {}, {}},
	    {"a missile stops at a 1-unit rise", [](FMoveLevel &l) { return l.Spawn<ALevelMissile>(448, 240); }, 448,
	     250, false, false, 49, 49, 128, 49, {}, {}},
	    {"the 30-unit ledge refuses a walker", [](FMoveLevel &l) { return Walker(l, 128, 20); }, 128, 10, false,
	     false, 0, 0, 128, 0, {}, {}},
	    {"a blasted walker goes over it",
	     [](FMoveLevel &l) { return Walker(l, 128, 20, AActor::MF2_BLASTED); }, 128, 10, false, true, 0, 0, 128, -30,
	     {}, {}},
	    {"an avoiding walker does not",
	     [](FMoveLevel &l) { return Walker(l, 128, 20, AActor::MF2_BLASTED, AActor::MF5_AVOIDINGDROPOFF); }, 128, 10,
	     false, false, 0, 0, 128, 0, {}, {}},
	    {"a floor picture keeper stays off the step",
	     [](FMoveLevel &l) { return Walker(l, 240, 128, AActor::MF2_CANTLEAVEFLOORPIC); }, 250, 128, false, false, 0,
	     0, 128, 0, {}, {}},
	    {"a floor hugger climbs to the floor",
	     [](FMoveLevel &l) {
		     AActor *missile = l.Spawn<ALevelMissile>(240, 128);
		     // The hugger flag lets the missile take a 24-unit rise, where the plain missile above
		     // stops at 1 unit. It also differs from the walker in ending with Z at 24, on the new
		     // floor.
		     missile->flagword3 |= AActor::MF3_FLOORHUGGER;
		     return missile;
	     },
	     250, 128, false, true, 24, 24, 128, 0, {}, {}},
	    {"a player steps onto a crate with CANPASS",
	     [](FMoveLevel &l) {
		     // At x 115 the player is 25 units from the crate's centre, so their boxes overlap.
		     // The move is allowed, but Z and FloorZ stay 0: the move itself does not lift the
		     // player onto the crate.
		     l.Spawn<ALevelCrate>(140, 128);
		     return l.SpawnPlayer(100, 128);
	     },
	     115, 128, false, true, 0, 0, 128, 0, {}, {}},
	    {"and not with compat_nopassover",
	     [](FMoveLevel &l) {
		     l.Spawn<ALevelCrate>(140, 128);
		     // The spawns and the path are those of the row before, so this bit alone turns the
		     // move into a refusal. The loop has saved the flags before Setup runs.
		     EffectiveCompatFlags |= 0x10;
		     return l.SpawnPlayer(100, 128);
	     },
	     115, 128, false, false, 0, 0, 128, 0, {}, {}},
	    {"a monster crosses a teleport line by monster-cross",
	     [](FMoveLevel &l) {
		     MarkCrossingLines();
		     return Walker(l, 128, 248);
	     },
	     128, 264, false, true, 0, 0, 128, 0, {Crossing(TeleportSpecial, ACT_MonsterCross, northSide)}, {}},
	    {"and a door line by generic monster-cross",
	     [](FMoveLevel &l) {
		     MarkCrossingLines();
		     return Walker(l, 8, 128);
	     },
	     -8, 128, false, true, 0, 0, 128, 0, {Crossing(DoorSpecial, ACT_GenericMonsterCross, eastSide)}, {}},
	    {"a player crosses both by cross, from the south",
	     [](FMoveLevel &l) {
		     MarkCrossingLines();
		     return l.SpawnPlayer(128, 248);
	     },
	     128, 264, false, true, 0, 0, 128, 0, {Crossing(TeleportSpecial, ACT_Cross, northSide)}, {}},
	    {"and from the north with the other side",
	     [](FMoveLevel &l) {
		     MarkCrossingLines();
		     // The same line is crossed the other way, from y 264 to 248; only the reported side
		     // changes, from 0 to 1.
		     return l.SpawnPlayer(128, 264);
	     },
	     128, 248, false, true, 0, 0, 128, 0, {Crossing(TeleportSpecial, ACT_Cross, fromNorth)}, {}},
	    {"the sectors left and entered are told",
	     [](FMoveLevel &l) {
		     // Both sectors get an action and no line gets a special, so the trigger list stays
		     // empty. The exit must come before the entry, and the entry carries the floor hit as
		     // well, since the walker arrives at Z 0 on a floor at 0.
		     l.AttachAction(FLevelFixture::SectorAt(128, 128));
		     l.AttachAction(FLevelFixture::SectorAt(128, 300));
		     return Walker(l, 128, 248);
	     },
	     128, 264, false, true, 0, 0, 128, 0, {}, {SECSPAC_Exit, SECSPAC_Enter | SECSPAC_HitFloor}},
	    {"a predicted player triggers nothing",
	     [](FMoveLevel &l) {
		     MarkCrossingLines();
		     l.AttachAction(FLevelFixture::SectorAt(128, 300));
		     AActor *body = l.SpawnPlayer(128, 248);
		     // The flag is set after the spawn on the player record. The move itself still
		     // succeeds; just the line trigger and the sector event are held back.
		     G_Players[0].stateFlags |= PLF_PREDICTING;
		     return body;
	     },
	     128, 264, false, true, 0, 0, 128, 0, {}, {}},
	    // The body's floor is taken as B's (24 up) for the move; a monster
	    // blocks it.
	    {"a refused player is put back on its height",
	     [](FMoveLevel &l) {
		     Walker(l, 140, 128);
		     AActor *body = l.SpawnPlayer(100, 128);
		     // B's floor at 24 lifts the body for the attempt. The walker at x 140 then refuses
		     // the move, and the body must be back at Z 0, matching its FloorZ.
		     body->floorsource = &FLevelFixture::SectorAt(300, 128);
		     return body;
	     },
	     115, 128, true, false, 0, 0, 128, 0, {}, {}},
	    {"a refused predicted player keeps the height it was given",
	     [](FMoveLevel &l) {
		     Walker(l, 140, 128);
		     AActor *body = l.SpawnPlayer(100, 128);
		     body->floorsource = &FLevelFixture::SectorAt(300, 128);
		     // With prediction the lift is not undone: Z stays 24 while FloorZ is still 0. This
		     // flag is the one difference from the row above.
		     G_Players[0].stateFlags |= PLF_PREDICTING;
		     return body;
	     },
	     115, 128, true, false, 24, 0, 128, 0, {}, {}},
	};
	for (const FMoveCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoveLevel level;
		// Saves the flags before Setup can change them, so the bit set by the compat row does not
		// reach the rows after it.
		level.State.Keep(EffectiveCompatFlags);
		FMoveRecording recording;
		AActor *mover = c.Setup(level);
		ASSERT_NE(mover, nullptr);
		// Taken before the move, because a successful move overwrites X and Y and the side check
		// below needs the starting point.
		const fixed_t startX = mover->X, startY = mover->Y;
		EXPECT_EQ(P_AttemptMove(mover, Units(c.ToX), Units(c.ToY), false, c.OnFloor), c.Moved);
		EXPECT_EQ(mover->Z, Units(c.Z));
		EXPECT_EQ(mover->FloorZ, Units(c.FloorZ));
		EXPECT_EQ(mover->CeilingZ, Units(c.CeilingZ));
		EXPECT_EQ(mover->dropfloorz, Units(c.DropoffZ));
		EXPECT_EQ(Triggers(), c.LineTriggers);
		// Checks the recorded side against the geometry as well: it must be the side of the line
		// on which the mover started, not the one it ended on.
		for (const FLineTrigger &trigger : MoveRecorder.Lines)
			EXPECT_EQ(trigger.Side, P_LineSideOfPoint(startX, startY, trigger.Line));
		EXPECT_EQ(AMoveSectorAction::Events, c.SectorEvents);
	}
}

// Four special lines meet at the corner (256, 256): a move across it finds
// them all. Refused or not, they are set off from the last found to the
// first; a special that takes the mover away ends the walk.
TEST(TryMove, CornerLinesFromLastToFirst)
{
	// The end points of the four lines; (256, 256) is an end of each.
	const int corner[][4] = {{256, 0, 256, 256}, {256, 256, 256, 512}, {0, 256, 256, 256}, {256, 256, 384, 256}};
	struct FCornerCase
	{
		const char *Name;
		bool Missile;
		bool Teleports;
		size_t Expected;
	};
	const FCornerCase cases[] = {
	    {"a player crossing", false, false, 4},
	    {"a refused impact missile", true, false, 4},
	    {"a crossing that teleports", false, true, 1},
	};
	for (const FCornerCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoveLevel level;
		FMoveRecording recording;
		// The lines get the specials 80 to 83, so each one is non-zero and can be told from the
		// others.
		uint8_t special = 80;
		for (const auto &line : corner)
			FLevelFixture::LineBetween(line[0], line[1], line[2], line[3]).Special = special++;
		AActor *mover;
		if (c.Missile)
		{
			mover = level.Spawn<ALevelMissile>(250, 250);
			mover->flagword2 |= AActor::MF2_ACTIVATEIMPACT;
		}
		else
		{
			mover = level.SpawnPlayer(248, 248);
		}
		// Plays a special that moves the mover elsewhere while the lines are being walked. After
		// the first trigger the mover is at (64, 64), so three of the four lines found must stay
		// quiet.
		if (c.Teleports)
			MoveRecorder.OnLine = [mover](const FLineTrigger &) { P_MoveThingTo(mover, Units(64), Units(64), 0); };
		// The missile's box (radius 8) reaches the lines from nearer.
		const double to = c.Missile ? 258 : 264;
		EXPECT_EQ(TryMoveTo(mover, to, to), !c.Missile);
		// A copy of what the move found. It must hold four lines in the teleport case too, where
		// one is set off: the lines are collected first and triggered afterwards.
		const std::vector<FLine *> found = PositionTest.CrossedSpecialLines;
		ASSERT_EQ(found.size(), 4u);
		ASSERT_EQ(MoveRecorder.Lines.size(), c.Expected);
		for (size_t i = 0; i < c.Expected; ++i)
		{
			// With four lines found, trigger 0 must be found[3] and trigger 3 must be found[0].
			EXPECT_EQ(MoveRecorder.Lines[i].Line, found[found.size() - 1 - i]);
			EXPECT_EQ(MoveRecorder.Lines[i].Kind, c.Missile ? ACT_Impact : ACT_Cross);
		}
	}
}

// A flying player's probe bobs with the map time, as its vertical move does
// (not with the hub's time): at map time 20 the bob (1/8 unit up) reaches a
// crate hanging 1/10 unit above its head.
TEST(TryMove, ProbeBobsWithTheMapTime)
{
	for (const bool mapTime : {true, false})
	{
		SCOPED_TRACE(mapTime ? "map time 20" : "hub time 20");
		FMoveLevel level;
		// The body's feet are at 20 and its head at 76, so the crate's underside at 76.1 is just
		// out of reach until the bob of 0.125 lifts the head to 76.125.
		AActor *crate = level.Spawn<ALevelCrate>(128, 128, Units(76.1));
		AActor *body = level.SpawnPlayer(128, 128);
		body->flagword1 |= AActor::MF_NOGRAVITY;
		body->Z = Units(20);
		(mapTime ? LevelState.LevelTime : LevelState.HubTime) = 20;
		EXPECT_EQ(P_ProbeVerticalMove(body), mapTime ? crate : nullptr);
		// The probe has to put the body back, whether it met something or not.
		EXPECT_EQ(body->Z, Units(20));
	}
}

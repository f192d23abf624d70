// Player bodies on their starts: which players get one, what a temporary body
// takes over, the old spot on a respawn, the body queue and the scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dthinker.h"
#include "game/d_gameflags.h"
#include "game/g_bodyqueue.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "tests/play/actors/actors_support.h"
#include "tests/play/actors/recorders.h"

namespace
{
// The script runs of the recorded calls: a body's start armour also moves
// things and sounds.
std::vector<std::string> ScriptRuns(const std::vector<std::string> &log)
{
	// Keeps the recorded order, so a caller can compare the result with the exact list of runs it
	// expects.
	std::vector<std::string> runs;
	for (const std::string &entry : log)
	{
		// A search from the back that may start only at position 0 is a prefix test: "scripts of
		// type 2" passes, while an entry with the word further in does not.
		if (entry.rfind("scripts", 0) == 0)
			runs.push_back(entry);
	}
	return runs;
}

FSectorPlane FlatPlane(int32_t height)
{
	// The plane is level because its first two terms are zero. With the third at one, the fourth
	// is the negated height: for 128 it is -128 units, which puts the plane at z = 128.
	return {0, 0, FRACUNIT, -height * FRACUNIT, FRACUNIT};
}

// A level of one flat room with player 0 as the one player marked present. Tests place that player
// through Place and may change Start first.
class PlayerPlacement : public testing::Test
{
protected:
	void SetUp() override
	{
		Fixture.State.Hold(Level).Hold(G_Players).Hold(G_PlayerInGame).Hold(BodyQueue).Hold(Game, FGameState{});
		// The actors leave their sectors before the level is put back.
		Fixture.State.OnExit([] { DThinker::ClearAllThinkers(); });
		const int savedFlags = dmflags2;
		// The saved value is captured by copy because the callback runs after SetUp has returned
		// and its locals are gone.
		Fixture.State.OnExit([=] { dmflags2 = savedFlags; });
		Level.Sectors = TLevelArray<FSector>(1);
		Level.Subsectors = TLevelArray<FSubsector>(1);
		Level.Sectors[0].FloorPlane = FlatPlane(0);
		Level.Sectors[0].CeilingPlane = FlatPlane(128);
		Level.Subsectors[0].Sector = &Level.Sectors[0];
		G_PlayerInGame[0] = 1;
		Start = {};
		Start.X = 100;
		Start.Y = 200;
		Start.Angle = 100;  // faces 90 degrees: starts turn in 45-degree steps
		Start.Type = 1;
	}

	// Puts player 0 on Start in the given life state and returns the body the player record then
	// names. Placing changes the life state itself (an entering player comes out live), so each
	// call has to set it anew.
	APlayerPawn *Place(uint8_t lifeState, bool temporary)
	{
		G_Players[0].lifeState = lifeState;
		P_PlacePlayer(&Start, temporary);
		return G_Players[0].body;
	}

	FActorFixture Fixture;
	FThingRecord Start;
};

TEST_F(PlayerPlacement, OnlyPresentPlayersGetBodies)
{
	// Start type 2 belongs to player 1, whom SetUp does not mark as present, so this start must
	// leave that player without a body.
	FThingRecord second = Start;
	second.Type = 2;
	P_PlacePlayer(&second, false);
	EXPECT_EQ(G_Players[1].body, nullptr);
	APlayerPawn *body = Place(PST_Entering, false);
	ASSERT_NE(body, nullptr);
	EXPECT_EQ(body->X, 100 * FRACUNIT);
	EXPECT_EQ(body->Y, 200 * FRACUNIT);
	// The start's 100 degrees hold two whole steps of 45, and 2 * 0x20000000 is 0x40000000, a
	// quarter turn.
	EXPECT_EQ(body->Angle, 0x40000000u);
	EXPECT_EQ(body->translation, 0x10000u);
	EXPECT_EQ(G_Players[0].viewTarget, body);
	EXPECT_EQ(G_Players[0].lifeState, PST_Live);
}

TEST_F(PlayerPlacement, ATemporaryBodyTakesNoInventory)
{
	struct FCase
	{
		const char *Name;
		bool Temporary;
		bool Moved;
	} cases[] = {{"a temporary body", true, false}, {"a lasting body", false, true}};
	for (const FCase &c : cases)
	{
		APlayerPawn *old = Place(PST_Entering, false);
		ATestKeepsake *item = Fixture.Spawn<ATestKeepsake>();
		// The item is linked by hand in both directions, so the checks below can follow the chain
		// head and the owner separately.
		old->invchain = item;
		item->Owner = old;
		APlayerPawn *body = Place(PST_Live, c.Temporary);
		ASSERT_NE(body, old) << c.Name;
		// Comparing the two booleans checks both outcomes: the lasting body must have the item,
		// and the temporary one must not.
		EXPECT_EQ(body->invchain == item, c.Moved) << c.Name;
		EXPECT_EQ(item->Owner == body, c.Moved) << c.Name;
		// Both bodies and the item let go of each other, so that the next round starts without
		// links from this one.
		old->invchain = nullptr;
		body->invchain = nullptr;
		item->Owner = nullptr;
	}
}

// A cooperative respawn carries the dead body's items over; in deathmatch
// they stay with the corpse and go.
TEST_F(PlayerPlacement, ARespawnTakesTheOldInventoryOnlyOutsideDeathmatch)
{
	// SetUp does not hold these two settings, so the test saves them and puts them back itself.
	const int savedDeathmatch = deathmatch;
	const int savedFlags = dmflags;
	Fixture.State.OnExit([=] {
		deathmatch = savedDeathmatch;
		dmflags = savedFlags;
	});
	dmflags = 0;
	for (int match : {0, 1})
	{
		SCOPED_TRACE(match);
		deathmatch = match;
		APlayerPawn *old = Place(PST_Entering, false);
		ATestKeepsake *item = Fixture.Spawn<ATestKeepsake>();
		old->AddInventory(item);
		APlayerPawn *body = Place(PST_Reborn, false);
		ASSERT_NE(body, old);
		// The old chain ends up empty in both modes: in the cooperative round the item has moved,
		// in deathmatch it has been destroyed.
		EXPECT_EQ(old->invchain, nullptr);
		EXPECT_EQ(body->FindInventory(&ATestKeepsake::StaticClass) == item, match == 0);
		EXPECT_EQ((item->ObjectFlags & OF_PendingDestroy) != 0, match != 0);
	}
}

TEST_F(PlayerPlacement, ARespawnKeepsTheOldSpotWhenAskedAndSwapsTheBodyQueue)
{
	APlayerPawn *old = Place(PST_Entering, false);
	// The old body leaves the start at (100, 200), so the new body's position tells which spot was
	// used. The angle is no multiple of 45 degrees and so cannot have come from a start.
	old->X = 300 * FRACUNIT;
	old->Y = 400 * FRACUNIT;
	old->Angle = 0x12345678;
	// The queue slot and the watcher's target both name the old body before the respawn, but only
	// the target may be redirected.
	BodyQueue[5] = old;
	AActor *watcher = Fixture.Spawn<AActor>(ATestImp::StaticClass);
	watcher->target = old;

	sv_samespawnspot = true;
	// Recording begins after the first placement, so the log holds the respawn's script run and
	// not the entering one.
	FRecordingScope recording;
	APlayerPawn *body = Place(PST_Reborn, false);
	ASSERT_NE(body, nullptr);
	EXPECT_EQ(body->X, 300 * FRACUNIT);
	EXPECT_EQ(body->Y, 400 * FRACUNIT);
	EXPECT_EQ(body->Angle, 0x12345678u);
	EXPECT_EQ(watcher->target, body) << "references move to the new body";
	EXPECT_EQ(BodyQueue[5], old) << "the corpse stays in the queue";
	EXPECT_EQ(ScriptRuns(PlayRecorder.Log), std::vector<std::string>{"scripts of type 2"});

	sv_samespawnspot = false;
	// The body being replaced now stands at 0, so an X of 100 can only come from the start.
	body->X = 0;
	APlayerPawn *again = Place(PST_Reborn, false);
	EXPECT_EQ(again->X, 100 * FRACUNIT) << "the start without the setting";
}

TEST_F(PlayerPlacement, EnterScripts)
{
	struct FCase
	{
		const char *Name;
		uint8_t LifeState;
		bool Temporary;
		std::vector<std::string> Log;
	} cases[] = {
		{"entering", PST_Entering, false, {"scripts of type 4"}},
		{"alive", PST_Live, false, {"scripts of type 4"}},
		{"dead", PST_Dead, false, {}},
		{"temporary", PST_Entering, true, {}},
	};
	for (const FCase &c : cases)
	{
		// Each case needs a log of its own: the first two expect the same single entry, and the
		// last two expect none.
		FRecordingScope recording;
		Place(c.LifeState, c.Temporary);
		EXPECT_EQ(ScriptRuns(PlayRecorder.Log), c.Log) << c.Name;
	}
}
}  // namespace

// The game tic and respawning: when game actions take effect, how the
// players' commands and consistency values follow the tic repeat factor, the
// turbo notice's turns, the body queue, and the choice of start spots in
// co-op and deathmatch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/dthinker.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "core/w_wad.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/g_bodyqueue.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_save.h"
#include "maps/p_setup.h"
#include "platform/i_error.h"
#include "play/actors/actor.h"
#include "play/actors/p_map.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "tests/support/capture.h"
#include "tests/support/mapwriter.h"
#include "tests/support/objectclasses.h"
#include "tests/support/outputtext.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"
#include "tests/game/placeplayer_seam.h"
#include "tests/game/position_seam.h"

namespace
{
// Counts its own Tick calls, so a test can tell whether the tic ran the level's thinkers.
class DTicCounter : public DThinker
{
	DECLARE_OBJECT_CLASS(DTicCounter, DThinker)
public:
	void Tick() override { ++Tics; }
	int Tics = 0;
};
DEFINE_OBJECT_CLASS(DTicCounter)

// Server settings set from code go to the other nodes once the game runs;
// during start-up they are stored at once.
void SetServerSettings(int deathmatchMode, bool spawnFarthest)
{
	const int state = Game.GameState;
	const bool networkGame = Game.NetworkGame;
	Game.GameState = GS_Startup;
	Game.NetworkGame = false;
	deathmatch = deathmatchMode;
	dmflags = 0;
	sv_spawnfarthest = spawnFarthest;
	Game.GameState = state;
	Game.NetworkGame = networkGame;
}

// Puts every game-wide value the game tic and the respawn code read into a
// quiet state (no network, no demo, nothing ticking) and back afterwards.
class FGameWorld : public ::testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		DThinker::ClearAllThinkers();
		State.Hold(G_Players).Hold(G_PlayerInGame).Hold(Level.PlayerStartSpots).Hold(Level.DeathmatchSpots);
		State.Keep(Net).Keep(Game).Keep(GameProfile.GameType);
		memset(Net.ReceivedTicCmds, 0, sizeof(Net.ReceivedTicCmds));
		memset(Net.ConsistencyValues, 0, sizeof(Net.ConsistencyValues));
		memset(BodyQueue, 0, sizeof(BodyQueue));
		BodyQueueSlot = 0;
		Game.GameState = GS_FullConsole;
		Game.PendingAction = GA_Nothing;
		Net.GameTicCount = 0;
		Net.TicRepeatFactor = 1;
		SetServerSettings(0, false);
	}

	void TearDown() override
	{
		// Respawn points these global hooks at its own functions; left set, they would still be
		// called in tests of other fixtures.
		PlacePlayerWatcher = nullptr;
		PositionTestAnswer = nullptr;
		DThinker::ClearAllThinkers();
		// The queue may still hold pointers to bodies this test made, so it is emptied along with
		// the thinkers before the next test can follow one.
		memset(BodyQueue, 0, sizeof(BodyQueue));
		BodyQueueSlot = 0;
		MultiplayerDemo = false;
		SetServerSettings(0, false);
		LevelState.Flags2 = 0;
		LastSaveGameName = "";
	}

	// Links player and body both ways and marks the player as in the game. x and y are
	// fixed-point, so callers multiply map units by FRACUNIT.
	static APlayerPawn *MakeBody(int player, fixed_t x, fixed_t y)
	{
		// Actors come from the allocator as they are; the actor code will
		// give them their defaults.
		APlayerPawn *body = new APlayerPawn;
		body->X = x;
		body->Y = y;
		body->Z = 0;
		body->Angle = 0;
		body->Pitch = 0;
		body->radius = 16 * FRACUNIT;
		body->height = 56 * FRACUNIT;
		// MF_SOLID is off here, so the respawn tests can see that it is on only while the body is
		// tried on a spot.
		body->flagword1 = 0;
		body->health = 100;
		body->alerttarget = nullptr;
		body->invchain = nullptr;
		body->translation = 0;
		body->playerrecord = &G_Players[player];
		G_Players[player].body = body;
		G_PlayerInGame[player] = 1;
		return body;
	}

	// The players, the level's starts, the network and game states and the
	// game type come back after TearDown.
	FScopedState State;
};

using GameTic = FGameWorld;

// Works out on its own the value the tic should have stored: position and angles added to the
// random mix, then XORed with health and cut to the low 16 bits.
uint16_t ExpectedConsistency(const AActor *body)
{
	// Read when this is called, which is after the tic, so the comparison holds only while the mix
	// has not changed since the tic took it.
	uint32_t sum = FRandomStream::ConsistencyMix();
	if (body == nullptr)
		return uint16_t(sum);
	for (uint32_t part : {uint32_t(body->X), uint32_t(body->Y), uint32_t(body->Z), body->Angle, uint32_t(body->Pitch)})
		sum += part;
	return uint16_t(sum ^ uint32_t(body->health));
}

// Runs one tic as the tic runner does and moves on to the next.
void RunTic()
{
	G_RunGameTic();
	++Net.GameTicCount;
}
}  // namespace

TEST_F(GameTic, ADeferredNewGameWaitsOneTicWhileTheOldStateStillTicks)
{
	Game.GameState = GS_Level;
	DTicCounter *level = new DTicCounter;
	Game.PendingAction = GA_DeferredNewGame;

	RunTic();

	// One tic turns the request into GA_NewGame and stops there, and the counter's single Tick
	// shows that the old level ran in that same tic.
	EXPECT_EQ(Game.PendingAction, GA_NewGame);
	EXPECT_EQ(level->Tics, 1);
}

TEST_F(GameTic, ActionsThatEndThemselvesAreDoneWithinTheTic)
{
	struct FCase
	{
		int Action;
	} cases[] = {{GA_SaveGame}, {GA_AutoSave}, {GA_Screenshot}, {GA_ToggleMap}, {GA_FullConsole}};
	FTempDir dir;
	for (const FCase &c : cases)
	{
		SaveFileName = dir.File("quorlsav0.qls").c_str();
		strcpy(SaveDescription, "before the bridge");
		ScreenshotFileName = dir.File("shot").c_str();
		Game.PendingAction = c.Action;

		FOutputCapture out(1);
		RunTic();
		out.Finish();

		EXPECT_EQ(Game.PendingAction, GA_Nothing) << c.Action;
		if (c.Action == GA_SaveGame)
		{
			EXPECT_TRUE(SaveFileName.IsEmpty());
			// Compares the full buffer by length, since a string comparison would stop at the
			// first zero and miss old text behind it.
			EXPECT_EQ(std::string(SaveDescription, SaveDescriptionSize), std::string(SaveDescriptionSize, '\0'));
		}
		if (c.Action == GA_Screenshot)
		{
			EXPECT_TRUE(ScreenshotFileName.IsEmpty());
		}
	}
	SaveFileName = "";
	ScreenshotFileName = "";
}

TEST_F(GameTic, StartUpWithNothingToDoTurnsIntoTheFullScreenConsole)
{
	Game.GameState = GS_Startup;
	// The state changes within this tic, while the matching action is left pending for the next
	// one.
	RunTic();
	EXPECT_EQ(Game.GameState, GS_FullConsole);
	EXPECT_EQ(Game.PendingAction, GA_FullConsole);

	// A game asked for during start-up keeps the start-up state.
	Game.GameState = GS_Startup;
	Game.PendingAction = GA_DeferredNewGame;
	RunTic();
	EXPECT_EQ(Game.GameState, GS_Startup);
	EXPECT_EQ(Game.PendingAction, GA_NewGame);
}

TEST_F(GameTic, WithARepeatFactorCommandsCopyEveryTicButConsistencyRunsOnCommandTicsOnly)
{
	Net.TicRepeatFactor = 2;
	Game.NetworkGame = true;
	Game.MultiplayerGame = true;
	APlayerPawn *body = MakeBody(0, 3 * FRACUNIT, -7 * FRACUNIT);
	constexpr uint16_t Untouched = 0xBEEF;

	for (int tic = 0; tic < 6; ++tic)
	{
		// Two tics share a slot with a factor of 2: tics 0 and 1 use slot 0, tics 2 and 3 slot 1.
		// In tic 3 the speed 103 must reach the player, but slot 1 keeps the marker because 3 % 2
		// is not 0.
		const int slot = tic / 2;
		Net.ReceivedTicCmds[0][slot].UserCmd.ForwardSpeed = int16_t(100 + tic);
		// Written afresh before each tic, so a value stored on an odd tic would show even though
		// the even tic had filled the same slot.
		Net.ConsistencyValues[0][slot] = Untouched;

		RunTic();

		EXPECT_EQ(G_Players[0].ticCmd.UserCmd.ForwardSpeed, 100 + tic) << tic;
		const uint16_t expected = tic % 2 == 0 ? ExpectedConsistency(body) : Untouched;
		EXPECT_EQ(Net.ConsistencyValues[0][slot], expected) << tic;
	}
}

TEST_F(GameTic, ConsistencySumsWrapAndOnlyNetworkPlayersAreFollowed)
{
	struct FCase
	{
		const char *Name;
		bool NetworkGame;
		bool Bot;
		bool MultiplayerDemo;
		bool Body;
		bool Followed;
	} cases[] = {
		{"network player", true, false, false, true, true},
		{"network player without a body", true, false, false, false, true},
		{"bot", true, true, false, true, false},
		{"multi-player demo", true, false, true, true, false},
		{"single machine", false, false, false, true, false},
	};
	for (const FCase &c : cases)
	{
		Game.NetworkGame = c.NetworkGame;
		MultiplayerDemo = c.MultiplayerDemo;
		G_Players[1].botDriven = c.Bot;
		G_PlayerInGame[1] = 1;
		APlayerPawn *body = nullptr;
		if (c.Body)
		{
			// X plus Y is 0xFFFFFFFE, already past the signed range, and Z, angle and pitch wrap
			// the sum to 0xAFFEFFFE. With a mix of 0 the stored value would be 0xFFFE ^ 0x5A5A =
			// 0xA5A4.
			body = MakeBody(1, 0x7FFFFFFF, 0x7FFFFFFF);
			body->Z = -FRACUNIT;
			body->Angle = 0xC0000000;
			body->Pitch = -0x10000000;
			body->health = 0x5A5A;
		}
		Net.ConsistencyValues[1][Net.GameTicCount % TicRingSize] = 0xBEEF;

		G_RunGameTic();

		const uint16_t expected = c.Followed ? ExpectedConsistency(body) : 0xBEEF;
		EXPECT_EQ(Net.ConsistencyValues[1][Net.GameTicCount % TicRingSize], expected) << c.Name;
		// Cut before the body goes, so that the next case cannot find a destroyed body; the case
		// without a body depends on this being null.
		G_Players[1].body = nullptr;
		if (body != nullptr)
			body->Destroy();
		DObject::DestroyPendingObjects();
	}
}

TEST_F(GameTic, AMismatchIsMarkedOnlyOnceTheRingHasGoneRound)
{
	Game.NetworkGame = true;
	G_PlayerInGame[0] = 1;
	for (int factor : {1, 2})
	{
		Net.TicRepeatFactor = factor;
		const int backup = TicRingSize * factor;
		// All three are multiples of the factor, so each is a command tic, and they land on the
		// last slot, slot 0 and slot 1. With a factor of 2 the marks expected are 0, 0 and 2.
		for (int tic : {backup - factor, backup, backup + factor})
		{
			Net.GameTicCount = tic;
			G_Players[0].outOfSync = 0;
			const int slot = (tic / factor) % TicRingSize;
			Net.ReceivedTicCmds[0][slot].Consistency = 0x1234;
			Net.ConsistencyValues[0][slot] = 0x4321;

			G_RunGameTic();

			// The mark is the distance past the first full round of the ring, not a plain yes or
			// no; exactly at the end of that round a mismatch is still ignored.
			EXPECT_EQ(G_Players[0].outOfSync, tic > backup ? tic - backup : 0) << factor << " " << tic;
		}
	}
}

TEST_F(GameTic, TurboIsAnnouncedForEachPlayerInTurn)
{
	// The speeds lie on both sides of the limit: 12800 passes in silence, 12801 is announced.
	const struct
	{
		int Player;
		const char *Name;
		int16_t ForwardSpeed;
	} players[] = {{0, "Arn", 12801}, {1, "Bel", 12800}, {5, "Fen", 25600}};
	for (const auto &p : players)
	{
		G_PlayerInGame[p.Player] = 1;
		strcpy(G_Players[p.Player].playerInfo.Name, p.Name);
		// Each slot of the ring gets the same command, so the speed holds whichever slot a tic
		// reads.
		for (FTicCmd &cmd : Net.ReceivedTicCmds[p.Player])
			cmd.UserCmd.ForwardSpeed = p.ForwardSpeed;
	}

	std::vector<std::string> expected;
	FOutputCapture out(1);
	// 512 tics make two rounds of 256. Player number p has a turn at tic p * 32 of a round, so
	// Fen, number 5, is named at 160 and 416, and Bel's turns at 32 and 288 print nothing.
	for (int tic = 0; tic < 512; ++tic)
	{
		if (tic == 0 || tic == 256)
			expected.push_back("Arn is turbo!");
		if (tic == 5 * 32 || tic == 256 + 5 * 32)
			expected.push_back("Fen is turbo!");
		RunTic();
	}
	EXPECT_EQ(SplitLines(out.Finish()), expected);
}

// ---- Respawning ------------------------------------------------------------

namespace
{
// Keeps the type as it was at the moment of placement, because a borrowed co-op start has its own
// type back by the time the test looks.
struct FPlacement
{
	FThingRecord *Start;
	int16_t TypeThen;
};
std::vector<FPlacement> Placements;

void RecordPlacement(FThingRecord *start, bool temporary)
{
	EXPECT_FALSE(temporary);
	Placements.push_back({start, start->Type});
}

// Spots (in map units) where no body fits; every test also checks that the
// body stands solid on the spot while it is tried.
std::vector<std::pair<int, int>> BlockedSpots;
std::vector<fixed_t> TriedHeights;

// Stands in for the position test through PositionTestAnswer. It notes the body's height during
// the try, which is put back afterwards and could not be seen later.
bool FitsUnlessBlocked(AActor *actor, fixed_t x, fixed_t y)
{
	EXPECT_TRUE(actor->flagword1 & AActor::MF_SOLID);
	TriedHeights.push_back(actor->Z);
	for (const auto &spot : BlockedSpots)
	{
		if (spot.first * FRACUNIT == x && spot.second * FRACUNIT == y)
			return false;
	}
	return true;
}

class Respawn : public FGameWorld
{
protected:
	void SetUp() override
	{
		FGameWorld::SetUp();
		Placements.clear();
		BlockedSpots.clear();
		TriedHeights.clear();
		PlacePlayerWatcher = RecordPlacement;
		PositionTestAnswer = FitsUnlessBlocked;
		Game.MultiplayerGame = true;
		// Start i lies at x = 100 * (i + 1). The first four have types 1 to 4 and the rest count
		// from 4001, so start 6 is at x = 700 with type 4003.
		for (int i = 0; i < MAXPLAYERS; ++i)
			Level.PlayerStartSpots[i] = {int16_t(100 * (i + 1)), 0, 0, 0, int16_t(i < 4 ? i + 1 : 4001 + i - 4), 0, 0, 0, {}};
	}

	// Deathmatch starts at x = 10, 20, ... map units.
	void SetDeathmatchStarts(int count)
	{
		Level.DeathmatchSpots = TLevelArray<FThingRecord>(size_t(count));
		Starts = Level.DeathmatchSpots.data();
		for (int i = 0; i < count; ++i)
			Starts[i] = {int16_t(10 * (i + 1)), 0, 0, 0, 11, 0, 0, 0, {}};
	}

	// The starts the next draws from "DMSpawn" pick.
	std::vector<int> NextDraws(int count)
	{
		// Draws from a separate stream with the same seed, so looking ahead leaves the real stream
		// where it was. Each byte is reduced by the number of starts: with 7 starts a byte of 200
		// gives start 4.
		FRandomStream copy;
		copy.SetSeed(FRandomStream::FindStream("DMSpawn")->GetSeed());
		std::vector<int> draws;
		for (int i = 0; i < 20; ++i)
			draws.push_back(copy.NextByte() % count);
		return draws;
	}

	FThingRecord *Starts = nullptr;  // the level's deathmatch starts
};
}  // namespace

TEST_F(Respawn, TheThirtyThirdBodyDestroysTheFirst)
{
	std::vector<APlayerPawn *> bodies;
	// Runs one more time than the queue has slots, so the last body comes round to slot 0 and
	// pushes out the first.
	for (int i = 0; i <= BODYQUESIZE; ++i)
	{
		APlayerPawn *body = MakeBody(0, 0, 0);
		// The upper half names a translation list and the lower half an entry in it. Body 1 is in
		// list 3, which the queue must leave alone; the others are in list 1, entry 0.
		body->translation = i == 1 ? ((3u << 16) | 9u) : ((1u << 16) | 0u);
		bodies.push_back(body);
		G_RespawnPlayer(0);
		EXPECT_EQ(body->playerrecord, nullptr);
	}

	EXPECT_TRUE(bodies[0]->ObjectFlags & OF_PendingDestroy);
	EXPECT_EQ(BodyQueue[0], bodies[BODYQUESIZE]);
	for (int i = 1; i < BODYQUESIZE; ++i)
	{
		EXPECT_EQ(BodyQueue[i], bodies[i]) << i;
		EXPECT_FALSE(bodies[i]->ObjectFlags & OF_PendingDestroy) << i;
	}
	// Player colours move to the corpse list at the body's slot; others stay.
	EXPECT_EQ(bodies[1]->translation, (3u << 16) | 9u);
	EXPECT_EQ(bodies[2]->translation, (6u << 16) | 2u);
	EXPECT_EQ(bodies[BODYQUESIZE]->translation, (6u << 16) | 0u);
}

TEST_F(Respawn, ABlockedCoopStartBorrowsAnotherWithoutKeepingItsType)
{
	struct FCase
	{
		const char *Name;
		int Player;
		uint32_t GameType;
		std::vector<int> Blocked;  // start indexes
		int Expected;
		// The start's type while the player was placed: the player's own number even on another
		// start. Player index 4 on start 1 shows 4001 there, or 9100 in the third game.
		int16_t TypeThen;
	} cases[] = {
		{"own start free", 2, GAME_Tesk, {}, 2, 3},
		{"first free start", 2, GAME_Tesk, {0, 2}, 1, 3},
		{"fifth player", 4, GAME_Tesk, {4, 0}, 1, 4001},
		{"fifth player in the third game", 4, GAME_Talvo, {4, 0}, 1, 9100},
		{"every start blocked", 6, GAME_Tesk, {0, 1, 2, 3, 4, 5, 6, 7}, 6, 4003},
	};
	for (const FCase &c : cases)
	{
		GameProfile.GameType = c.GameType;
		Placements.clear();
		BlockedSpots.clear();
		for (int index : c.Blocked)
			BlockedSpots.push_back({Level.PlayerStartSpots[index].X, 0});
		Level.PlayerStartSpots[c.Player].Height = 24;
		FThingRecord before[MAXPLAYERS];
		memcpy(before, Level.PlayerStartSpots, sizeof(before));
		APlayerPawn *body = MakeBody(c.Player, 5, 6);
		body->Z = 77;

		G_RespawnPlayer(c.Player);

		ASSERT_EQ(Placements.size(), 1u) << c.Name;
		EXPECT_EQ(Placements[0].Start, &Level.PlayerStartSpots[c.Expected]) << c.Name;
		EXPECT_EQ(Placements[0].TypeThen, c.Expected == c.Player ? before[c.Player].Type : c.TypeThen) << c.Name;
		EXPECT_EQ(memcmp(before, Level.PlayerStartSpots, sizeof(before)), 0) << c.Name;
		// The body was tried on the floor at the start's height and got its
		// own height and flags back.
		EXPECT_EQ(TriedHeights.at(0), 24 * FRACUNIT) << c.Name;
		EXPECT_EQ(body->Z, 77);
		EXPECT_FALSE(body->flagword1 & AActor::MF_SOLID);
		Level.PlayerStartSpots[c.Player].Height = 0;
	}
}

TEST_F(Respawn, WithoutABodyOnlyALowerPlayerStandingOnTheStartBlocksIt)
{
	MakeBody(0, Level.PlayerStartSpots[2].X * FRACUNIT, 0);
	MakeBody(5, Level.PlayerStartSpots[3].X * FRACUNIT, 0);
	// In the game but without bodies, so there is nothing to try on a spot; with BlockedSpots
	// empty, only the other players' positions can decide.
	G_PlayerInGame[2] = G_PlayerInGame[3] = 1;

	G_RespawnPlayer(2);
	G_RespawnPlayer(3);

	ASSERT_EQ(Placements.size(), 2u);
	// Player 1's body stands on player 3's start, so player 3 takes the first
	// start nobody stands on; player 6's body does not block player 4.
	EXPECT_EQ(Placements[0].Start, &Level.PlayerStartSpots[0]);
	EXPECT_EQ(Placements[0].TypeThen, 3);
	EXPECT_EQ(Placements[1].Start, &Level.PlayerStartSpots[3]);
}

TEST_F(Respawn, DeathmatchTakesTheFirstFreeDrawOrElseTheTwentieth)
{
	SetServerSettings(1, false);
	SetDeathmatchStarts(7);
	FRandomStream::FindStream("DMSpawn")->SetSeed(0x1234567);
	const std::vector<int> draws = NextDraws(7);

	struct FCase
	{
		const char *Name;
		int FreeDraw;  // the position among the draws of the only free start; -1 none
	} cases[] = {{"first draw", 0}, {"a later draw", 12}, {"none free", -1}};
	for (const FCase &c : cases)
	{
		// Each respawn moves the stream on, so it is wound back to make the draws match the list
		// above.
		FRandomStream::FindStream("DMSpawn")->SetSeed(0x1234567);
		Placements.clear();
		BlockedSpots.clear();
		int expected = draws[19];
		for (int s = 0; s < 7; ++s)
		{
			// The free start may also turn up before the given draw; the test still holds, since
			// it compares the start chosen and not the number of draws.
			if (c.FreeDraw >= 0 && s == draws[c.FreeDraw])
				expected = s;
			else
				BlockedSpots.push_back({Starts[s].X, 0});
		}
		for (int s = 0; s < 7; ++s)
			Starts[s].Type = 11;
		MakeBody(1, 0, 0);

		G_RespawnPlayer(1);

		ASSERT_EQ(Placements.size(), 1u) << c.Name;
		EXPECT_EQ(Placements[0].Start, &Starts[expected]) << c.Name;
		// The start keeps the player's number afterwards.
		EXPECT_EQ(Starts[expected].Type, 2) << c.Name;
	}
}

TEST_F(Respawn, FarthestModeNeverPicksAStartWithALivingBodyOnIt)
{
	SetServerSettings(1, true);
	SetDeathmatchStarts(4);  // x = 10, 20, 30, 40

	struct FCase
	{
		const char *Name;
		std::vector<int> LivingX;  // map units, the other players' bodies
		// The start chosen is the one whose nearest living body is farthest away. For a body at 25
		// the distances are 15, 5, 5 and 15, and the first 15 wins; with a body on each start all
		// are 0 and the player's own start is used.
		int Expected;              // deathmatch start index; -1 the player's own start
	} cases[] = {
		{"nobody alive: the first start", {}, 0},
		{"away from the living", {10}, 3},
		{"first of equals", {25}, 0},
		{"a living body on every start", {10, 20, 30, 40}, -1},
	};
	for (const FCase &c : cases)
	{
		DThinker::ClearAllThinkers();
		for (FPlayer &player : G_Players)
			player = FPlayer{};
		memset(G_PlayerInGame, 0, sizeof(G_PlayerInGame));
		Placements.clear();
		for (int s = 0; s < 4; ++s)
			Starts[s].Type = 11;
		// The respawning player's own body is dead, so it must not count among the living.
		MakeBody(0, 1000 * FRACUNIT, 0)->health = 0;
		for (size_t i = 0; i < c.LivingX.size(); ++i)
			MakeBody(int(i) + 1, c.LivingX[i] * FRACUNIT, 0);

		G_RespawnPlayer(0);

		ASSERT_EQ(Placements.size(), 1u) << c.Name;
		if (c.Expected < 0)
		{
			EXPECT_EQ(Placements[0].Start, &Level.PlayerStartSpots[0]) << c.Name;
			EXPECT_EQ(Placements[0].TypeThen, 1) << c.Name;
			continue;
		}
		EXPECT_EQ(Placements[0].Start, &Starts[c.Expected]) << c.Name;
		EXPECT_EQ(Placements[0].TypeThen, 1) << c.Name;
	}
}

TEST_F(Respawn, AMapWithoutDeathmatchStartsIsAnError)
{
	SetServerSettings(1, false);
	MakeBody(0, 0, 0);
	try
	{
		G_RespawnPlayer(0);
		ADD_FAILURE() << "nothing raised";
	}
	catch (const CRecoverableError &error)
	{
		EXPECT_STREQ(error.GetMessage(), "No deathmatch starts");
	}
	EXPECT_TRUE(Placements.empty());
}

TEST_F(Respawn, ASinglePlayerWithoutRespawnReloadsTheLastSaveOrRestarts)
{
	Game.MultiplayerGame = false;
	FTempDir dir;
	const std::string saved = dir.Write("quorlsav3.qls", "saved");
	// Restarting needs the map to exist.
	FWadListNode *files = nullptr;
	W_AppendFileList(&files, dir.Write("map.wad", BuildMapWad("MAP01", SquareRoomMap().Map)).c_str());
	W_InitMultipleFiles(&files);
	G_SetLevelMapName("MAP01");
	struct FCase
	{
		const char *Name;
		std::string LastSave;
		uint32_t Flags2;
		int Action;
		// A name whose file is gone is emptied and the level restarts with no action pending.
		// Where the level allows respawning, the savegame is not used even though it exists.
		bool NameKept;
		bool Placed;
	} cases[] = {
		{"a savegame to go back to", saved, 0, GA_LoadGame, true, false},
		{"the savegame is gone", dir.File("gone.qls"), 0, GA_Nothing, false, false},
		{"no savegame", "", 0, GA_Nothing, false, false},
		{"the level lets players respawn", saved, LEVEL2_AllowRespawn, GA_Nothing, true, true},
	};
	for (const FCase &c : cases)
	{
		Game.PendingAction = GA_Nothing;
		Placements.clear();
		LastSaveGameName = c.LastSave.c_str();
		LevelState.Flags2 = c.Flags2;
		MakeBody(0, 0, 0);

		G_RespawnPlayer(0);

		EXPECT_EQ(Game.PendingAction, c.Action) << c.Name;
		EXPECT_STREQ(LastSaveGameName.GetChars(), c.NameKept ? c.LastSave.c_str() : "") << c.Name;
		EXPECT_EQ(Placements.size(), c.Placed ? 1u : 0u) << c.Name;
	}
	Wads.Clear();
}

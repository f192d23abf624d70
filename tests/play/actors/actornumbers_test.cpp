// The current game's map numbers and spawn ids, the listing of map numbers and
// the summon commands with their cheat guard.
#include <gtest/gtest.h>

#include <string>

#include "actordefs/info.h"
#include "console/c_cheatguard.h"
#include "core/dthinker.h"
#include "console/c_dispatch.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/p_player.h"
#include "play/world/a_pointpusher.h"
#include "tests/play/actors/actors_support.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"

namespace
{
std::string Printed(const char *command)
{
	FOutputCapture output(1);
	C_RunCommand(command, 0);
	return output.Finish();
}

// Bytes queued by the local player. The length is passed on explicitly because the stream contains
// zero bytes, which would end a C string early.
std::string LocalStream()
{
	size_t length = 0;
	const uint8_t *bytes = D_GetLocalNetCmds(&length);
	return length == 0 ? std::string() : std::string(reinterpret_cast<const char *>(bytes), length);
}

class ActorNumbers : public testing::Test
{
protected:
	void SetUp() override
	{
		Fixture.State.Keep(SpawnIDClasses).Hold(Game, FGameState{});
		// Commands typed during start-up wait for its end.
		Game.GameState = GS_Level;
		// The tests build the number map under other game types and filters, so it is built again
		// on the way out for whatever runs next.
		Fixture.State.OnExit([] { InitActorNumbers(); });
		FActorClassInfo *puller = APointPuller::StaticClass.ActorInfo;
		Fixture.State.Keep(puller->GameFilter);
		Numbered = ClassNamedOrDerived("NumberedImp");
		Fixture.State.Keep(Numbered->ActorInfo->EditorNumber).Keep(Numbered->ActorInfo->SpawnID);
	}

	FActorFixture Fixture;
	FObjectClass *Numbered = nullptr;
};

TEST_F(ActorNumbers, GamesFiltersSpawnIdsAndTheLastRecordWins)
{
	APointPuller::StaticClass.ActorInfo->GameFilter = GAMEFILTER_Vendil;
	struct FCase
	{
		uint32_t Game;
		bool PullerPresent;
	} cases[] = {{GAME_Tesk, false}, {GAME_Vendil, true}};
	for (const FCase &c : cases)
	{
		GameProfile.GameType = c.Game;
		// Filters are applied while the map is built, so a change of GameType shows only after
		// this call.
		InitActorNumbers();
		EXPECT_EQ(FindClassByEditorNum(5001), &APointPusher::StaticClass) << c.Game;
		EXPECT_EQ(FindClassByEditorNum(5002) != nullptr, c.PullerPresent) << c.Game;
	}

	// A class made at run time comes after the native ones: it takes the
	// number, with a warning, and its spawn id.
	GameProfile.GameType = GAME_Tesk;
	Numbered->ActorInfo->EditorNumber = 5001;
	Numbered->ActorInfo->SpawnID = 200;
	// Opened before the rebuild, because the warning about the number being taken over is printed
	// during it.
	FOutputCapture output(1);
	InitActorNumbers();
	const std::string text = output.Finish();
	EXPECT_EQ(FindClassByEditorNum(5001), Numbered);
	EXPECT_EQ(SpawnIDClasses[200], Numbered);
	EXPECT_NE(text.find("5001"), std::string::npos) << text;

	const std::string listing = Printed("dumpmapthings");
	// The number is right-aligned in six columns, followed by a blank and the class name.
	const size_t pusherLine = listing.find("  5001 NumberedImp\n");
	EXPECT_NE(pusherLine, std::string::npos) << listing;
	EXPECT_EQ(listing.find("PointPusher"), std::string::npos) << "listed once: " << listing;
	// Ascending numbers.
	int previous = -1;
	for (size_t at = 0; at < listing.size();)
	{
		const size_t end = listing.find('\n', at);
		// Reads just the six columns of the number; atoi skips the padding blanks.
		const int number = atoi(listing.substr(at, 6).c_str());
		EXPECT_GE(number, previous) << listing;
		previous = number;
		// If the last line has no newline, the scan must stop here: npos + 1 wraps to 0 and would
		// start the listing over.
		at = end == std::string::npos ? listing.size() : end + 1;
	}
}

TEST_F(ActorNumbers, AnEmptyMapListsNothing)
{
	ClearEditorNumberMap();
	EXPECT_EQ(Printed("dumpmapthings"), "No map things registered\n");
}

class Summon : public testing::Test
{
protected:
	void SetUp() override
	{
		Fixture.State.Hold(Game, FGameState{}).Keep(Net);
		Fixture.State.OnExit([] { D_ClearLocalNetCmds(); });
		Game.GameState = GS_Level;
		Net.TicRepeatFactor = 1;
		// The tic is begun before the clearing, so each test starts with an empty command stream.
		D_BeginNetCmdTic();
		D_ClearLocalNetCmds();
	}

	FActorFixture Fixture;
};

TEST_F(Summon, SendsTheClassesOwnNameUnderItsCommand)
{
	struct FCase
	{
		const char *Command;
		ENetCommand Id;
	} cases[] = {
		{"summon testimp", NCMD_SUMMON},
		{"summonfriend TESTIMP", NCMD_SUMMONFRIEND},
		{"summonfoe TestImp", NCMD_SUMMONFOE},
	};
	for (const FCase &c : cases)
	{
		D_ClearLocalNetCmds();
		EXPECT_EQ(Printed(c.Command), "") << c.Command;
		// The length of 8 takes in the terminating zero, so a command is nine bytes: the id, seven
		// letters and the zero.
		EXPECT_EQ(LocalStream(), std::string(1, char(c.Id)) + std::string("TestImp", 8)) << c.Command;
	}
}

TEST_F(Summon, UnknownNamesNoArgumentAndTheCheatGuard)
{
	EXPECT_EQ(Printed("summon NoSuchThingAtAll"), "Unknown class 'NoSuchThingAtAll'\n");
	EXPECT_EQ(Printed("summon"), "");
	EXPECT_EQ(LocalStream(), "");
	// sv_cheats is off: a network game refuses cheats.
	ASSERT_FALSE(sv_cheats);
	Game.NetworkGame = true;
	const std::string refused = Printed("summon TestImp");
	EXPECT_NE(refused, "");
	EXPECT_EQ(LocalStream(), "") << "nothing is sent without sv_cheats";
}
}  // namespace

namespace
{
// A level plane solves c * z + d = 0 with no slope in x or y, so d is the negated height: 256
// gives d = -256 and z = 256 throughout.
FSectorPlane FlatPlane(int32_t height)
{
	return {0, 0, FRACUNIT, -height * FRACUNIT, FRACUNIT};
}

// Builds the bytes the summon commands send (id, name, zero), files them as received from player 0
// and runs them, so the executor is tested without the sending side.
void RunSummonCommand(ENetCommand id, const char *name)
{
	std::string bytes(1, char(id));
	bytes += name;
	bytes += '\0';
	ReceivedNetCmds[0][0].Store(reinterpret_cast<const uint8_t *>(bytes.data()), uint32_t(bytes.size()));
	D_RunPlayerNetCommands(0, 0);
}

TEST_F(Summon, TheExecutorSpawnsInFrontOfTheSender)
{
	Fixture.State.Hold(Level).Hold(G_Players).Hold(G_PlayerInGame);
	// The actors leave their sectors before the level is put back.
	Fixture.State.OnExit([] { DThinker::ClearAllThinkers(); });
	Level.Sectors = TLevelArray<FSector>(1);
	// One subsector that leads to one sector, so a spawned thing can end up in no other list than
	// the one read below.
	Level.Subsectors = TLevelArray<FSubsector>(1);
	Level.Sectors[0].FloorPlane = FlatPlane(0);
	Level.Sectors[0].CeilingPlane = FlatPlane(256);
	Level.Subsectors[0].Sector = &Level.Sectors[0];
	G_PlayerInGame[0] = 1;
	APlayerPawn *body = Fixture.Spawn<APlayerPawn>();
	body->X = 64 * FRACUNIT;
	body->Z = 16 * FRACUNIT;
	body->radius = 16 * FRACUNIT;
	body->Angle = 0;
	body->playerrecord = &G_Players[0];
	G_Players[0].body = body;
	struct FCase
	{
		ENetCommand Id;
		bool Friendly;
		int32_t Monsters;  // the level's total afterwards
	} cases[] = {{NCMD_SUMMON, false, 1}, {NCMD_SUMMONFRIEND, true, 0}, {NCMD_SUMMONFOE, false, 1}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(int(c.Id));
		LevelState.TotalMonsters = 0;
		// Emptied for each row, so that the head of the list afterwards is the actor just
		// summoned, not the body or an earlier imp.
		Level.Sectors[0].ThingList = nullptr;
		RunSummonCommand(c.Id, "TestImp");
		AActor *spawned = Level.Sectors[0].ThingList;
		ASSERT_NE(spawned, nullptr);
		EXPECT_EQ(spawned->FetchClass(), &ATestImp::StaticClass);
		// The body's radius and twice the imp's (20) in front, 8 units up.
		EXPECT_EQ(spawned->X, (64 + 16 + 40) * FRACUNIT);
		EXPECT_EQ(spawned->Y, 0);
		// The body stands at 16, so 8 units up gives 24.
		EXPECT_EQ(spawned->Z, 24 * FRACUNIT);
		EXPECT_EQ((spawned->flagword1 & AActor::MF_FRIENDLY) != 0, c.Friendly);
		// Player 0 is stored as 1, which leaves 0 to mean no ally.
		EXPECT_EQ(spawned->allyplayer, c.Friendly ? 1 : 0);
		// A summoned friend must not raise the number of monsters to kill, while the other two
		// commands count theirs.
		EXPECT_EQ(LevelState.TotalMonsters, c.Monsters);
	}
}
}  // namespace

// What the sector under a player's body does to the player tic by tic: the
// damaging floor types, the generalised damage bits, the damage amount and
// code a script gives a sector, the exit floor, iron feet and their random
// escapes; secrets; the forcewater setting; the damage-code table; and the
// deathmatch time limit.
#include "play/world/p_sectordamage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/c_cvars.h"
#include "core/m_random.h"
#include "core/stringtable.h"
#include "game/d_gameflags.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/a_powerupkinds.h"
#include "play/actors/p_player.h"
#include "play/world/p_specials.h"
#include "tests/play/world/hazard_recorders.h"
#include "tests/support/capture.h"
#include "tests/support/levelfixture.h"

// Calls the sector and time-limit rules directly, without running game tics, and checks what they
// do. For the player tests FHazardRoom puts player 0 in a room; the test sets the sector and the
// clock by hand, applies the sector under a recording scope and compares the logged calls with the
// expected ones. The floor cases come from a table, and ExpectedCalls works out what each row must
// log. Settings and global state are saved before a test changes them and put back when its
// fixture goes.
EXTERN_CVAR(String, secretmessage)
EXTERN_CVAR(Bool, forcewater)

namespace
{
constexpr uint32_t HazardSeed = 0x1234567;
// Tics 0 to 64 are 65 calls: a 32-tic rhythm hits at 0, 32 and 64, and a 16-tic rhythm hits five
// times.
constexpr int LastTic = 64;

enum EFeet
{
	FEET_None,
	FEET_IronFeet,
	FEET_Mask,  // a kind derived from iron feet
};

// One row holds the floor and player to set up, then what the run must show.
struct FHazardCase
{
	const char *Name;
	uint16_t Special;
	int16_t Amount, Code;
	EFeet Feet;
	bool Above;  // one unit above the floor, out of water
	bool Deathmatch, NoExit;
	int32_t Health;
	// Expected: the call on the tics where level time & Mask is 0 (Mask -1:
	// never), whether a draw decides each tic, whether the exit is asked
	// for every tic, hazardTics after the run.
	int32_t Mask;
	// Several calls of one tic are parted by '|', in the order they are made.
	const char *Call;
	bool Leak;
	bool Exit;
	// The hazard floors raise this count on every tic instead of making a call: 2 a tic over 65
	// tics gives 130.
	int32_t HazardTics;
};

// As a plain mask -1 would still match tic 0, so ExpectedCalls tests for this value first.
constexpr int32_t Never = -1;

// The exit floor rows sit on both sides of the health limit: 10 asks for the exit, 11 does not.
// The row with 11 expects no exit on any tic although three hits of 20 are logged, so it relies on
// recorded damage leaving the health alone.
const FHazardCase HazardCases[] = {
	{"slime 68", 68, 0, 0, FEET_None, false, false, false, 100, 31, "damage 20 Slime", false, false, 0},
	{"slime 80 with iron feet leaks", 80, 0, 0, FEET_IronFeet, false, false, false, 100, 31, "damage 20 Slime", true,
	 false, 0},
	{"slime 80 with a mask leaks", 80, 0, 0, FEET_Mask, false, false, false, 100, 31, "damage 20 Slime", true, false,
	 0},
	{"slime 80 one unit above", 80, 0, 0, FEET_None, true, false, false, 100, Never, "", false, false, 0},
	{"slime 69", 69, 0, 0, FEET_None, false, false, false, 100, 31, "damage 10 Slime", false, false, 0},
	{"slime 69 with iron feet", 69, 0, 0, FEET_IronFeet, false, false, false, 100, Never, "", false, false, 0},
	{"slime 71", 71, 0, 0, FEET_None, false, false, false, 100, 31, "damage 5 Slime", false, false, 0},
	{"slime 104 with iron feet", 104, 0, 0, FEET_IronFeet, false, false, false, 100, Never, "", false, false, 0},
	{"fire 82 with iron feet", 82, 0, 0, FEET_IronFeet, false, false, false, 100, 15, "damage 5 Fire|splash", false,
	 false, 0},
	{"fire 83", 83, 0, 0, FEET_None, false, false, false, 100, 15, "damage 8 Fire|splash", false, false, 0},
	{"hazard 105", 105, 0, 0, FEET_None, false, false, false, 100, Never, "", false, false, 2 * (LastTic + 1)},
	{"hazard 116", 116, 0, 0, FEET_None, false, false, false, 100, Never, "", false, false, 4 * (LastTic + 1)},
	{"hazard 116 with iron feet", 116, 0, 0, FEET_IronFeet, false, false, false, 100, Never, "", false, false, 0},
	{"instant death 115 with iron feet", 115, 0, 0, FEET_IronFeet, false, false, false, 100, 0, "damage 999 None",
	 false, false, 0},
	{"healing 196", 196, 0, 0, FEET_None, false, false, false, 50, 31, "heal 1", false, false, 0},
	{"exit floor, healthy", 75, 0, 0, FEET_None, false, false, false, 11, 31, "damage 20 None", false, false, 0},
	{"exit floor, low", 75, 0, 0, FEET_None, false, false, false, 10, 31, "damage 20 None", false, true, 0},
	{"exit floor, deathmatch", 75, 0, 0, FEET_None, false, true, false, 10, 31, "damage 20 None", false, true, 0},
	{"exit floor, deathmatch without exits", 75, 0, 0, FEET_None, false, true, true, 10, 31, "damage 20 None", false,
	 false, 0},
	{"exit floor, no exits outside deathmatch", 75, 0, 0, FEET_None, false, false, true, 10, 31, "damage 20 None",
	 false, true, 0},
	{"unlisted classic type", 70, 0, 0, FEET_None, false, false, false, 100, Never, "", false, false, 0},
	{"generalised fire", 0x100, 0, 0, FEET_None, false, false, false, 100, 31, "damage 5 Fire", false, false, 0},
	{"generalised fire with iron feet", 0x100, 0, 0, FEET_IronFeet, false, false, false, 100, Never, "", false, false,
	 0},
	{"generalised slime", 0x209, 0, 0, FEET_None, false, false, false, 100, 31, "damage 10 Slime", false, false, 0},
	{"generalised strong slime with iron feet", 0x300, 0, 0, FEET_IronFeet, false, false, false, 100, 31,
	 "damage 20 Slime", true, false, 0},
	{"amount 60 with iron feet", 0, 60, 13, FEET_IronFeet, false, false, false, 100, 0, "damage 60 Slime", false,
	 false, 0},
	{"amount 30 with iron feet leaks", 0, 30, 14, FEET_IronFeet, false, false, false, 100, 31, "damage 30 Fire", true,
	 false, 0},
	{"amount 30", 0, 30, 14, FEET_None, false, false, false, 100, 31, "damage 30 Fire", false, false, 0},
	{"amount 10", 0, 10, 1000, FEET_None, false, false, false, 100, 31, "damage 10 Massacre", false, false, 0},
	{"amount 10 with iron feet", 0, 10, 13, FEET_IronFeet, false, false, false, 100, Never, "", false, false, 0},
	{"amount 0", 0, 0, 13, FEET_None, false, false, false, 100, Never, "", false, false, 0},
	{"amount -5 heals no one", 0, -5, 13, FEET_None, false, false, false, 100, Never, "", false, false, 0},
};

FMapFixture RoomMap(const std::vector<FMapPolygon> &rooms)
{
	return {"hazard", rooms, MapFromPolygons(rooms, "WALL")};
}

// The reference stream starts from the same seed as the game's stream, so its draws foretell which
// hits get through the iron feet. The number of draws goes back in draws, for the check of the
// seed after the run.
std::vector<std::string> ExpectedCalls(const FHazardCase &c, int &draws)
{
	FRandomStream reference;
	reference.SetSeed(HazardSeed);
	std::vector<std::string> calls;
	draws = 0;
	for (int tic = 0; tic <= LastTic; ++tic)
	{
		bool passes = true;
		// A draw is taken on every tic, not just on those of the rhythm, so a leaking row takes
		// 65. Only a byte of 0 to 4 lets the hit through.
		if (c.Leak)
		{
			passes = reference.NextByte() <= 4;
			++draws;
		}
		if (c.Mask != Never && passes && (tic & c.Mask) == 0)
		{
			std::string call = c.Call;
			// At tic 16 "damage 5 Fire|splash" becomes "16: damage 5 Fire" here and "16: splash"
			// after the loop; a call without a bar skips the loop.
			for (size_t bar; (bar = call.find('|')) != std::string::npos; call = call.substr(bar + 1))
				calls.push_back(std::to_string(tic) + ": " + call.substr(0, bar));
			calls.push_back(std::to_string(tic) + ": " + call);
		}
		// The exit does not follow the rhythm, and on a tic that also hurts it comes after the
		// damage.
		if (c.Exit)
			calls.push_back(std::to_string(tic) + ": leave 0");
	}
	return calls;
}

// Player 0 standing in one square room. Inside this struct Level means the fixture and not the
// global level; as the first member it is built before the body is spawned and is destroyed last.
struct FHazardRoom
{
	FLevelFixture Level{RoomMap({TestRoom(0, 0, 256, 256, 0)})};
	FPlayer &Player = G_Players[0];
	APlayerPawn *Body = nullptr;

	FHazardRoom()
	{
		// This has to come before the assignments below, so that the values put back are the old
		// ones.
		Level.State.Keep(G_Players[0]).Keep(LevelState).Keep(Game.ConsolePlayerNumber);
		for (FActorClassInfo *info :
		     {&AInventoryClassInfo, &APowerupClassInfo, &APowerIronFeetClassInfo, &APowerMaskClassInfo})
			Level.UseClass(*info);
		Body = Level.Spawn<APlayerPawn>(128, 128);
		Player.body = Body;
		Body->playerrecord = &Player;
		Player.viewTarget = Body;
		Game.ConsolePlayerNumber = 0;
	}
	// The feet are hung on the body by hand, so the chain is cut before the fixture takes the
	// level down.
	~FHazardRoom() { Body->invchain = nullptr; }
	FSector &Sector() { return *Body->cursector; }
};
}  // namespace

TEST(SectorDamageTest, EachFloorHurtsOnItsRhythm)
{
	for (const FHazardCase &c : HazardCases)
	{
		SCOPED_TRACE(c.Name);
		FHazardRoom room;
		FRandomStream *stream = FRandomStream::FindStream("PlayerInSpecialSector");
		ASSERT_NE(stream, nullptr);
		// The captures copy the seed and the settings here, before the lines below change them;
		// the lambda runs when the room goes at the end of the row.
		room.Level.State.OnExit([stream, seed = stream->GetSeed(), dm = int(deathmatch), flags = int(dmflags)] {
			stream->SetSeed(seed);
			deathmatch = dm;
			dmflags = flags;
		});
		deathmatch = c.Deathmatch ? 1 : 0;
		dmflags = c.NoExit ? 0x400 : 0;
		stream->SetSeed(HazardSeed);
		AActor *feet = nullptr;
		if (c.Feet != FEET_None)
		{
			// The item goes straight into the chain without a pickup and is the only one in it.
			feet = room.Level.Spawn(c.Feet == FEET_Mask ? APowerMask::StaticClass : APowerIronFeet::StaticClass, 16, 16);
			room.Body->invchain = static_cast<AInventory *>(feet);
		}
		if (c.Above)
			room.Body->Z += Units(1);
		room.Sector().Special = c.Special;
		room.Sector().DamageAmount = c.Amount;
		room.Sector().DamageCode = c.Code;
		room.Player.health = c.Health;
		// God mode is on in every row and the damage calls are expected all the same; the check at
		// the end shows which floor takes it away.
		room.Player.stateFlags = PLF_GODMODE;
		room.Player.hazardTics = 0;
		std::vector<std::string> seen;
		{
			FHazardRecordingScope recording;
			for (int tic = 0; tic <= LastTic; ++tic)
			{
				// No game tic runs here, so the clock that the rhythm is read from is set by hand.
				LevelState.HubTime = tic;
				// Emptying the log first lets every call that follows be marked with this tic.
				HazardRecorder.Calls.clear();
				P_ApplySectorToPlayer(&room.Player);
				for (const std::string &call : HazardRecorder.Calls)
					seen.push_back(std::to_string(tic) + ": " + call);
			}
		}
		int draws = 0;
		const std::vector<std::string> expected = ExpectedCalls(c, draws);
		EXPECT_EQ(seen, expected);
		// The seed shows what the calls may hide: a floor that draws once too often, or draws
		// where none is due, can log the right calls and still upset every later draw from the
		// stream.
		FRandomStream reference;
		reference.SetSeed(HazardSeed);
		for (int i = 0; i < draws; ++i)
			reference.NextByte();
		EXPECT_EQ(stream->GetSeed(), reference.GetSeed()) << "draws " << draws;
		EXPECT_EQ(room.Player.hazardTics, c.HazardTics);
		const bool godAfter = (room.Player.stateFlags & PLF_GODMODE) != 0;
		// Of the floors in the table only the exit floor, 75, strips god mode.
		EXPECT_EQ(godAfter, c.Special != 75 || c.Above);
	}
}

TEST(SectorDamageTest, DamageCodesNameTheirTypes)
{
	// Codes in a gap, such as 19, and codes outside the table, such as -1 and 32767, give None.
	const struct
	{
		int32_t Code;
		const char *Type;
	} cases[] = {{9, "BFGSplash"}, {12, "Drowning"}, {13, "Slime"}, {14, "Fire"}, {15, "Crush"}, {16, "Telefrag"},
	             {17, "Falling"}, {18, "Suicide"}, {20, "Exit"}, {22, "Melee"}, {23, "Railgun"}, {24, "Ice"},
	             {25, "Disintegrate"}, {26, "Poison"}, {27, "Electric"}, {1000, "Massacre"}, {0, "None"},
	             {19, "None"}, {-1, "None"}, {32767, "None"}};
	for (const auto &c : cases)
		EXPECT_STREQ(P_DamageTypeOfCode(c.Code).GetText(), c.Type) << c.Code;
	// The index is pinned as well as the text, so a shift in the numbering of names fails here.
	EXPECT_EQ(P_DamageTypeOfCode(1000).GetIndex(), 131);
}

TEST(SecretTest, FoundOnceAndAnnouncedOnlyToTheView)
{
	for (const bool viewed : {true, false})
	{
		SCOPED_TRACE(viewed ? "the console player's view" : "another view");
		FHazardRoom room;
		AActor *other = room.Level.Spawn<ALevelWalker>(32, 32);
		if (!viewed)
			room.Player.viewTarget = other;
		LevelState.FoundSecrets = 2;
		room.Player.secretsFound = 1;
		// The secret bit sits on top of slime 69; finding the secret clears the bit and must leave
		// the slime in place.
		room.Sector().Special = 0x400 | 69;
		room.Player.stateFlags = 0;
		FHazardRecordingScope recording;
		// Slime 69 would hurt on tic 0, so starting at 1 keeps damage out of the log. Running
		// three tics shows that the secret counts only once, for the player and for the level.
		for (int tic = 1; tic <= 3; ++tic)
		{
			LevelState.HubTime = tic;
			P_ApplySectorToPlayer(&room.Player);
		}
		EXPECT_EQ(room.Sector().Special, 69);
		EXPECT_EQ(room.Player.secretsFound, 2);
		EXPECT_EQ(LevelState.FoundSecrets, 3);
		const std::vector<std::string> announced = {std::string("message ") + *secretmessage,
		                                            "sound misc/secret 0 1.000000 1"};
		EXPECT_EQ(HazardRecorder.Calls, viewed ? announced : std::vector<std::string>{});
	}
}

TEST(SecretTest, ForceWaterMarksTheControlSectorsOnlyInALevel)
{
	// Three rooms each with its own control sector: a plain transfer, one
	// marked to ignore it and one already under water.
	FLevelFixture level(RoomMap({TestRoom(0, 0, 128, 128, 0), TestRoom(128, 0, 256, 128, 0),
	                             TestRoom(256, 0, 384, 128, 0), TestRoom(384, 0, 512, 128, 0),
	                             TestRoom(512, 0, 640, 128, 0), TestRoom(640, 0, 768, 128, 0)}));
	// In a level a server setting goes out as a net command, and the test
	// program runs no callbacks: the value is stored at once and its callback
	// run, as the command's arrival would.
	const auto setForceWater = [](bool on) {
		forcewater.SetValueImmediate(UCVarValue::FromBool(on), CVAR_Bool);
		forcewater.GetCallback()(forcewater);
	};
	level.State.Keep(Game.GameState).OnExit([was = bool(forcewater)] {
		// Only the value is put back; the callback does not run again.
		forcewater.SetValueImmediate(UCVarValue::FromBool(was), CVAR_Bool);
	});
	FSector *rooms = &Level.Sectors[0];
	// Sectors 3 to 5 become the control sectors of rooms 0 to 2. The two flags below go on the
	// rooms, while forced reads the marks on the control sectors.
	for (int i = 0; i < 3; ++i)
		rooms[i].HeightSector = &rooms[i + 3];
	rooms[1].MoreFlags |= SECF_IgnoreHeightSec;
	rooms[2].MoreFlags |= SECF_UnderWater;
	const auto forced = [&] {
		std::vector<bool> marks;
		for (int i = 3; i < 6; ++i)
			marks.push_back((rooms[i].MoreFlags & SECF_ForcedUnderWater) != 0);
		return marks;
	};
	Game.GameState = GS_Level;
	setForceWater(true);
	EXPECT_EQ(forced(), (std::vector<bool>{true, false, false}));
	setForceWater(false);
	EXPECT_EQ(forced(), (std::vector<bool>{false, false, false}));
	// The sectors are still there, but outside a level the callback must not mark them.
	Game.GameState = GS_TitlePages;
	setForceWater(true);
	EXPECT_EQ(forced(), (std::vector<bool>{false, false, false}));
	for (int i = 0; i < 6; ++i)
		rooms[i].HeightSector = nullptr;
}

TEST(TimeLimitTest, EndsTheDeathmatchLevelAtTheLimit)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	// At 35 tics a second 1.5 minutes are 1.5 x 60 x 35 = 3150 tics, and the level ends from that
	// time on. The negative limit is tried at time 0, where a limit of 0 tics would already count
	// as reached. The limit of 1e30 minutes is more tics than 32 bits hold, so it has to be capped
	// at a time the level can still reach.
	const struct
	{
		const char *Name;
		int Deathmatch;
		float Minutes;
		int32_t LevelTime;
		bool Ends;
	} cases[] = {
		{"1.5 minutes, a tic short", 1, 1.5f, 3149, false},
		{"1.5 minutes, at the limit", 1, 1.5f, 3150, true},
		{"1.5 minutes, past it", 1, 1.5f, 5000, true},
		{"not deathmatch", 0, 1.5f, 5000, false},
		{"no limit", 1, 0.0f, 5000, false},
		{"a negative limit", 1, -1.0f, 0, false},
		{"a NaN limit", 1, nan, 5000, false},
		{"a limit beyond every map time", 1, 1e30f, 0x7FFFFFFF, true},
	};
	FScopedState state;
	state.Keep(LevelState).OnExit([dm = int(deathmatch), limit = float(timelimit)] {
		deathmatch = dm;
		timelimit = limit;
	});
	const std::string announcement = std::string(LANG_Lookup("TXT_TIMELIMIT")) + "\n";
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		deathmatch = c.Deathmatch;
		timelimit = c.Minutes;
		LevelState.LevelTime = c.LevelTime;
		FOutputCapture out(1);
		{
			FHazardRecordingScope recording;
			P_CheckTimeLimit();
			EXPECT_EQ(HazardRecorder.Calls, c.Ends ? std::vector<std::string>{"leave 0"} : std::vector<std::string>{});
		}
		EXPECT_EQ(out.Finish(), c.Ends ? announcement : "");
	}
	// A result of 0 means no limit, so NaN and negative settings switch the limit off instead of
	// ending the level at once.
	EXPECT_EQ(P_TimeLimitTics(1.5f), 3150);
	EXPECT_EQ(P_TimeLimitTics(nan), 0);
	EXPECT_EQ(P_TimeLimitTics(-1.0f), 0);
}

// Creating actors (spawn heights, the bob table, totals, replacement and the
// errors) and placing map things (records to outcomes, then the generated
// MAP02 through the real level set-up).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "actordefs/info.h"
#include "core/dthinker.h"
#include "core/m_error.h"
#include "core/w_wad.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_playercmds.h"
#include "game/g_skill.h"
#include "maps/p_level.h"
#include "maps/p_setup.h"
#include "play/actors/a_unknown.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/world/a_pointpusher.h"
#include "play/world/po_man.h"
#include "render/r_sprites.h"
#include "tests/play/actors/actors_support.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"

// An imp that keeps every map angle as given, not in 45-degree steps.
class ATestTurret : public ATestImp
{
	DECLARE_OBJECT_CLASS(ATestTurret, ATestImp)
public:
	angle_t MapAngleStep() override { return 0; }
};
DEFINE_OBJECT_CLASS(ATestTurret)

namespace
{
// MapThings attaches this record to the class and builds the defaults from it for each test, so it
// takes no part in InitActorInfo's start-up work here.
FActorClassInfo TurretInfo = {&ATestTurret::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                              nullptr, nullptr, nullptr, nullptr};

// The native classes' records, sprites and defaults, once per program as at
// start-up.
void PrepareNativeClassesOnce()
{
	RegisterClassesOnce();
	// The static's initializer runs once per program, so each test can call this first, whatever
	// order the tests run in. The classes must be registered before their records are initialized.
	static const bool prepared = [] {
		InitActorInfo();
		return true;
	}();
	(void)prepared;
}

// The flag words of a class's default instance, which is never constructed.
DEFAULTS_ACCESS uint32_t &DefaultFlags3(FObjectClass &type)
{
	// Returns a reference into the raw defaults memory, so a caller can save the word, change it
	// for actors created later and put it back. The defaults must have been built already.
	return reinterpret_cast<AActor *>(type.Defaults)->flagword3;
}
DEFAULTS_ACCESS uint32_t &DefaultFlags5(FObjectClass &type)
{
	return reinterpret_cast<AActor *>(type.Defaults)->flagword5;
}

std::string RaisedError(const std::function<void()> &action)
{
	// Catches CRecoverableError only; another exception type escapes to the test. An empty result
	// means nothing was raised, so a match with a non-empty message also proves that the error
	// happened.
	try
	{
		action();
	}
	catch (const CRecoverableError &error)
	{
		return error.GetMessage();
	}
	return "";
}

// In every ticking stat: bodies leave the fresh stat for their own.
template <typename T>
int CountThinkers()
{
	int count = 0;
	FThinkerWalker walker(&T::StaticClass, MAX_STATNUM + 1);
	while (walker.Next() != nullptr)
		++count;
	return count;
}

class ActorCreation : public testing::Test
{
protected:
	void SetUp() override
	{
		// The state is undone in reverse order: the thinkers are cleared by a step registered
		// after Hold(Level), and so run before it is restored. Keep that order when adding to this
		// list.
		Fixture.State.Hold(Level).Hold(G_Players).Hold(G_PlayerInGame).Hold(P_MapSpawning);
		// The actors leave their sectors before the level is put back.
		Fixture.State.OnExit([] { DThinker::ClearAllThinkers(); });
		Fixture.State.Hold(ImpInfo.Replacement).Hold(BarrelInfo.Replacee);
		MakeOneSectorLevel(0, 128);
	}

	FActorFixture Fixture;
};

TEST_F(ActorCreation, SpawnHeights)
{
	struct FCase
	{
		const char *Name;
		int32_t Ceiling;
		fixed_t Z;
		fixed_t Low, High;  // the range Z must fall in
		// In whole map units. Only an explicit height is remembered here; the special spawn
		// heights leave it 0.
		int16_t SpotZ;
	} cases[] = {
		// The imp is 16 high.
		{"on the floor", 128, FloorSpawnZ, 0, 0, 0},
		{"from the ceiling", 128, CeilingSpawnZ, 112 * FRACUNIT, 112 * FRACUNIT, 0},
		{"48 units of room: on the floor", 64, RandomSpawnZ, 0, 0, 0},
		{"49 units of room: 40 to 49 up", 65, RandomSpawnZ, 40 * FRACUNIT, 49 * FRACUNIT, 0},
		{"an absolute height sets the spot", 128, 24 * FRACUNIT, 24 * FRACUNIT, 24 * FRACUNIT, 24},
	};
	for (const FCase &c : cases)
	{
		// Each case gets a new level, since the ceiling differs and the actor is expected at the
		// head of the sector's list.
		MakeOneSectorLevel(0, c.Ceiling);
		// The class spawned is the barrel, and the numbers follow from a height of 16: hung from a
		// ceiling of 128 it stands at 128 - 16 = 112. For the random height, 64 - 16 = 48 units of
		// room give the floor, while 65 - 16 = 49 allow 40 to 49.
		AActor *actor = P_CreateActor(&ATestBarrel::StaticClass, 0, 0, c.Z, false);
		ASSERT_NE(actor, nullptr) << c.Name;
		EXPECT_GE(actor->Z, c.Low) << c.Name;
		EXPECT_LE(actor->Z, c.High) << c.Name;
		EXPECT_EQ(actor->spawnspotz, c.SpotZ) << c.Name;
		EXPECT_EQ(actor->FloorZ, 0) << c.Name;
		EXPECT_EQ(actor->CeilingZ, c.Ceiling * FRACUNIT) << c.Name;
		EXPECT_EQ(actor->cursector, &Level.Sectors[0]) << c.Name;
		EXPECT_EQ(Level.Sectors[0].ThingList, actor) << "linked into its sector: " << c.Name;
		// The actor has to go before the next case rebuilds the level, because its cursector
		// points into Level.Sectors.
		actor->Destroy();
	}
}

TEST_F(ActorCreation, TheBobTableAndItsDifferences)
{
	// Entry i is 8 units times the sine of i/64 of a turn, cut to a whole number: entry 1 is
	// 524288 * sin(2π/64) = 51389.2, stored as 51389.
	const fixed_t printed[] = {0, 51389, 102283, 152192, 200636, 247147, 291278, 332604, 370727, 405280,
	                           435929, 462380, 484378, 501712, 514213, 521763, 524287};
	for (int i = 0; i <= 16; ++i)
		EXPECT_EQ(BobWave[i], printed[i]) << i;
	// The halves are not exact mirrors: entry 32 is -1 and not 0, and entry 48 is -524288 against
	// 524287 at entry 16. One half cannot be derived from the other.
	EXPECT_EQ(BobWave[32], -1);
	EXPECT_EQ(BobWave[48], -524288);
	EXPECT_EQ(BobWave[63], -51389);
	int64_t sum = 0;
	for (int i = 0; i < BobPhases; ++i)
	{
		// Adding 63 modulo 64 steps back one entry and wraps at the start: for i = 0 it picks
		// entry 63, giving 0 - (-51389) = 51389. Because of the wrap, the differences cancel out
		// over a cycle.
		EXPECT_EQ(BobWaveDelta[i], BobWave[i] - BobWave[(i + 63) % 64]) << i;
		sum += BobWaveDelta[i];
	}
	EXPECT_EQ(sum, 0) << "a full cycle comes back";
	EXPECT_EQ(BobWaveDelta[0], 51389);
}

TEST_F(ActorCreation, TotalsReplacementAndFastMonsters)
{
	LevelState.TotalMonsters = LevelState.TotalItems = 0;
	AActor *imp = P_CreateActor(&ATestImp::StaticClass, 0, 0, FloorSpawnZ, false);
	ASSERT_NE(imp, nullptr);
	EXPECT_EQ(LevelState.TotalMonsters, 1);
	EXPECT_EQ(imp->pictureoverride, 0xFFFF);
	EXPECT_EQ(imp->curstate, &ImpStates[0]);
	EXPECT_EQ(imp->statetics, 10);

	// A fast monster reacts at once.
	uint32_t &flags3 = DefaultFlags3(ATestImp::StaticClass);
	uint32_t &flags5 = DefaultFlags5(ATestImp::StaticClass);
	AActor *fast = nullptr;
	{
		// The flags are set on the class defaults so that creation itself sees them. The scope
		// ends right after the spawn and puts them back, so the imps created below are ordinary
		// again.
		FScopedState fastDefaults;
		fastDefaults.Keep(flags3).Keep(flags5);
		flags3 |= AActor::MF3_ISMONSTER;
		flags5 |= AActor::MF5_ALWAYSFAST;
		fast = P_CreateActor(&ATestImp::StaticClass, 0, 0, FloorSpawnZ, false);
	}
	EXPECT_EQ(fast->reactiontime, 0);
	// Only the range is checked: any player index from 0 to 7 will do.
	EXPECT_LT(fast->lastlookat.Player, 8);

	// Replacement is followed only when allowed.
	ImpInfo.Replacement = &BarrelInfo;
	// Both directions of the replacement are linked; SetUp holds both fields, so the link ends
	// with the test. The last argument of P_CreateActor decides whether it is followed.
	BarrelInfo.Replacee = &ImpInfo;
	AActor *replaced = P_CreateActor(&ATestImp::StaticClass, 0, 0, FloorSpawnZ, true);
	AActor *kept = P_CreateActor(&ATestImp::StaticClass, 0, 0, FloorSpawnZ, false);
	EXPECT_EQ(replaced->FetchClass(), &ATestBarrel::StaticClass);
	EXPECT_EQ(kept->FetchClass(), &ATestImp::StaticClass);
	// The first imp, the fast one and the one kept make three; the imp replaced by a barrel adds
	// nothing.
	EXPECT_EQ(LevelState.TotalMonsters, 3);
}

TEST_F(ActorCreation, TheThreeErrors)
{
	// A bad class raises an error instead of returning null. The whole message is compared,
	// including its closing newline.
	EXPECT_EQ(RaisedError([] { P_CreateActor(nullptr, 0, 0, 0, false); }), "Tried to spawn a class-less actor\n");
	EXPECT_EQ(RaisedError([] { P_CreateActor(&DThinker::StaticClass, 0, 0, 0, false); }), "Thinker is not an actor\n");
	EXPECT_EQ(RaisedError([] { P_CreateActorByName("NoSuchActorAnywhere", 0, 0, 0, false); }),
	          "Attempt to spawn actor of unknown type 'NoSuchActorAnywhere'\n");
}

class MapThings : public ActorCreation
{
protected:
	void SetUp() override
	{
		// The base fixture goes first, so the level and player tables are already held when the
		// native classes and map thing state are set up.
		ActorCreation::SetUp();
		PrepareNativeClassesOnce();
		Fixture.State.Hold(PolyobjectCount).Keep(SpriteTable).Keep(ImpStates);
		// The imp's pictures are not loaded: it shows the sprite that draws
		// nothing, which counts as drawn.
		for (FActorState &state : ImpStates)
			state.Sprite = 0;
		const int savedDeathmatch = deathmatch;
		const bool savedNoMonsters = sv_nomonsters;
		// Captures by value, because this runs at teardown, when the locals of SetUp are gone.
		Fixture.State.OnExit([=] {
			deathmatch = savedDeathmatch;
			sv_nomonsters = savedNoMonsters;
			P_FreePolySpots();
		});
		Fixture.State.Hold(Game, FGameState{});
		deathmatch = 0;
		sv_nomonsters = false;
		// The free below is registered after this hold and so runs before it: the defaults built
		// for this test are released first, then the old pointer returns. The record must be
		// attached before BuildDefaults is called.
		Fixture.State.Hold(ATestTurret::StaticClass.ActorInfo, &TurretInfo).Hold(ATestTurret::StaticClass.Defaults);
		Fixture.State.OnExit([] {
			// Released with free and not delete, as the defaults are raw memory on which no
			// constructor ran.
			free(ATestTurret::StaticClass.Defaults);
			ATestTurret::StaticClass.Defaults = nullptr;
		});
		TurretInfo.BuildDefaults();
		RegisterEditorNumber(3002, &ATestTurret::StaticClass);
		RegisterEditorNumber(3001, &ATestImp::StaticClass);
		RegisterEditorNumber(5001, &APointPusher::StaticClass);
		Fixture.State.OnExit([] {
			RemoveEditorNumber(3001);
			RemoveEditorNumber(3002);
			RemoveEditorNumber(5001);
		});
	}

	// Places a thing of all skills and modes; what was created, if anything.
	AActor *Place(FThingRecord thing, std::string *printed = nullptr)
	{
		// A new actor is linked at the head of the sector's list, so a changed head is the actor
		// just placed. A thing that makes no actor, or none linked into sector 0, gives null.
		AActor *before = Level.Sectors[0].ThingList;
		FOutputCapture output(1);
		// The record was passed by value, so placing works on a copy and the caller's record can
		// be reused.
		P_PlaceMapThing(&thing, 0);
		const std::string text = output.Finish();
		if (printed != nullptr)
			*printed = text;
		AActor *after = Level.Sectors[0].ThingList;
		return after != before ? after : nullptr;
	}
};

FThingRecord Thing(int16_t type, int16_t angle = 0, uint16_t options = 0xFFFF)
{
	// Position is in whole map units, and the default options have every bit set, so no skill or
	// mode filter drops the thing.
	FThingRecord thing{};
	thing.X = 16;
	thing.Y = -32;
	thing.Type = type;
	thing.Angle = angle;
	thing.Options = options;
	return thing;
}

TEST_F(MapThings, RecordsToOutcomes)
{
	EXPECT_EQ(Place(Thing(0)), nullptr);
	EXPECT_EQ(Place(Thing(-1)), nullptr);

	// Deathmatch starts are handed over after the last thing.
	EXPECT_EQ(Place(Thing(11)), nullptr);
	// A second start at the same spot is kept as well, so two are expected after the hand-over.
	EXPECT_EQ(Place(Thing(11)), nullptr);
	P_FinishMapThings();
	EXPECT_EQ(Level.DeathmatchSpots.Size(), 2);
	EXPECT_EQ(Level.DeathmatchSpots[0].X, 16);

	// Polyobject anchors are spots but not spawn points.
	Place(Thing(9300, 90));
	Place(Thing(9301));
	Place(Thing(9303));
	// The count covers the 9301 and 9303 spots; the 9300 anchor does not raise it.
	EXPECT_EQ(PolyobjectCount, 2);
	ASSERT_NE(PolySpotList, nullptr);
	// New spots go to the head of the list, so it reads backwards: 9303, 9301, then the 9300
	// anchor with its angle of 90.
	EXPECT_EQ(PolySpotList->Type, 9303);
	EXPECT_EQ(PolySpotList->X, 16 * FRACUNIT);
	EXPECT_EQ(PolySpotList->Next->Next->Angle, 90);

	// Angles: 359 degrees, and a negative angle is the same turn.
	struct FAngleCase
	{
		int16_t Degrees;
		// Degrees are brought into 0 to 359 and scaled so that a full turn is 2^32: -90 becomes
		// 270, or 0xC0000000. For -32768 the remainder is -8, which becomes 352.
		angle_t Angle;
	} angles[] = {{0, 0}, {90, 0x40000000u}, {359, 0xFF49F49Fu}, {-90, 0xC0000000u}, {270, 0xC0000000u},
	              {-32768, angle_t((uint64_t(((-32768 % 360) + 360) % 360) << 32) / 360)}};
	for (const FAngleCase &c : angles)
	{
		// Uses the turret, since an imp would round 359 to a 45-degree step.
		AActor *actor = Place(Thing(3002, c.Degrees));
		ASSERT_NE(actor, nullptr) << c.Degrees;
		EXPECT_EQ(actor->Angle, c.Angle) << c.Degrees;
	}

	// The record's fields reach the actor; the TID is hashed.
	FThingRecord tagged = Thing(3001, 45, 0x0007 | 0x100);
	tagged.TID = 77;
	tagged.Height = 8;
	tagged.Special = 80;
	tagged.Args[0] = 3;
	AActor *actor = Place(tagged);
	ASSERT_NE(actor, nullptr);
	EXPECT_EQ(actor->TID, 77);
	// The table has 128 buckets picked by the low bits, so TID 77 lands in bucket 77, with the
	// newest actor at its head.
	EXPECT_EQ(AActor::TIDHash[77 & 127], actor);
	// The height counts from the floor, which is at 0 here. Z is in fixed point, while the spawn
	// spot below stays in whole units and the angle in degrees.
	EXPECT_EQ(actor->Z, 8 * FRACUNIT);
	EXPECT_EQ(actor->spawnspotx, 16);
	EXPECT_EQ(actor->spawnspotz, 8);
	EXPECT_EQ(actor->spawnangle, 45);
	// The option word is kept whole: 0x0007 | 0x100 = 0x0107.
	EXPECT_EQ(actor->spawnoptions, 0x0107);
	EXPECT_EQ(actor->Special, 80);
	EXPECT_EQ(actor->args[0], 3);

	// A class whose Spawn state shows "TNT1" stays what it is.
	std::string text;
	AActor *pusher = Place(Thing(5001), &text);
	ASSERT_NE(pusher, nullptr);
	EXPECT_EQ(pusher->FetchClass(), &APointPusher::StaticClass);
	EXPECT_EQ(text.find("has no frames"), std::string::npos) << text;

	// An unknown number becomes the Unknown marker.
	AActor *unknown = Place(Thing(12345), &text);
	ASSERT_NE(unknown, nullptr);
	EXPECT_EQ(unknown->FetchClass(), &AUnknown::StaticClass);
	EXPECT_NE(text.find("Unknown type 12345 at (16, -32)"), std::string::npos) << text;
}

TEST_F(MapThings, FiltersAndSkipRules)
{
	struct FCase
	{
		const char *Name;
		int Deathmatch;
		bool Multiplayer;
		bool NoMonsters;
		// Bit 0x0100 admits the thing to single player, 0x0200 to cooperative and 0x0400 to
		// deathmatch; the low 7 covers the skills. So 0x0607 is missing from single player, and
		// 0x0307 from deathmatch.
		uint16_t Options;
		bool Placed;
	} cases[] = {
		{"single player", 0, false, false, 0x0107, true},
		{"not in single player", 0, false, false, 0x0607, false},
		{"cooperative", 0, true, false, 0x0207, true},
		{"deathmatch", 1, true, false, 0x0407, true},
		{"no deathmatch bit", 1, true, false, 0x0307, false},
		{"monsters off", 0, false, true, 0x0107, false},
	};
	uint32_t &flags3 = DefaultFlags3(ATestImp::StaticClass);
	Fixture.State.Keep(flags3);
	// The last case needs the imp to count as a monster, or sv_nomonsters would not drop it. Keep
	// puts the flag back.
	flags3 |= AActor::MF3_ISMONSTER;
	for (const FCase &c : cases)
	{
		deathmatch = c.Deathmatch;
		Game.MultiplayerGame = c.Multiplayer;
		sv_nomonsters = c.NoMonsters;
		EXPECT_EQ(Place(Thing(3001, 0, c.Options)) != nullptr, c.Placed) << c.Name;
	}
}

TEST_F(MapThings, PlayerStartsAndBodies)
{
	G_PlayerInGame[0] = 1;
	G_Players[0].lifeState = PST_Entering;
	FThingRecord first = Thing(1, 90);
	FThingRecord second = Thing(1, 180);
	second.X = 64;
	FThingRecord otherPosition = Thing(1);
	// The first argument names another start position, so this start must not replace the one for
	// position 0, whose X stays 64.
	otherPosition.Args[0] = 2;
	// Player 2 is not in the game: the start is recorded in slot 1, but no body is made.
	FThingRecord absent = Thing(2);
	Place(first);
	Place(second);
	Place(otherPosition);
	Place(absent);
	EXPECT_EQ(Level.PlayerStartSpots[0].X, 64) << "the last start of the position wins";
	EXPECT_EQ(Level.PlayerStartSpots[1].Type, 2);
	// Both starts of player 1 at position 0 make a body. The later one becomes the player's own,
	// at X 64 and facing 180 degrees; the earlier one stays in the level as a spare.
	EXPECT_EQ(CountThinkers<APlayerPawn>(), 2) << "only the present player gets bodies";
	APlayerPawn *body = G_Players[0].body;
	ASSERT_NE(body, nullptr);
	EXPECT_EQ(body->X, 64 * FRACUNIT);
	EXPECT_EQ(body->Angle, 0x80000000u);
	EXPECT_EQ(body->playerrecord, &G_Players[0]);
	// For player index 0 the value is 1, so this field is not the plain index.
	EXPECT_EQ(body->allyplayer, 1);
	EXPECT_EQ(G_Players[0].lifeState, PST_Live);
	EXPECT_EQ(G_Players[0].viewTarget, body);
	EXPECT_EQ(G_Players[0].eyeHeight, 41 * FRACUNIT);

	// No bodies are placed from starts in deathmatch.
	deathmatch = 1;
	Game.MultiplayerGame = true;
	Place(Thing(1));
	// Still the two bodies from before: the deathmatch start added none.
	EXPECT_EQ(CountThinkers<APlayerPawn>(), 2);
}

// The generated MAP02 through the real level set-up, on two skills.
TEST(MapThingsOfTheGeneratedData, SecondMapSpawnsItsThings)
{
	PrepareNativeClassesOnce();
	FScopedState state;
	state.Hold(Level).Hold(G_Players).Hold(G_PlayerInGame).Hold(LevelState).Hold(Game, FGameState{});
	state.Keep(GameProfile).Keep(AActor::TIDHash).Keep(SpawnIDClasses);
	const int savedSkill = skill;
	state.OnExit([=] {
		skill = savedSkill;
		P_ReleaseLevelData();
		G_UnloadMapInfo();
		G_FreeSkillDefs();
		Wads.Clear();
	});
	GameProfile.GameType = GAME_Tesk;
	FWadListNode *files = nullptr;
	W_AppendFileList(&files, QUORL_PACKAGE_PATH);
	W_AppendFileList(&files, QUORL_GAMEDATA_PATH);
	// The files must be open before the map info is parsed, because it is read from them.
	W_InitMultipleFiles(&files);
	G_ParseMapInfo();
	InitActorNumbers();
	// The sprite pictures are not loaded here: the marker's sprite counts as
	// drawn.
	const int marker = R_FindSpriteName("UNKN");
	ASSERT_GT(marker, 1);
	const uint8_t frames = SpriteTable.Records[marker].NumFrames;
	// The sprite table is not held by this test's state, so the old frame count is saved above and
	// put back by its own exit step.
	SpriteTable.Records[marker].NumFrames = 1;
	state.OnExit([=] { SpriteTable.Records[marker].NumFrames = frames; });

	struct FCase
	{
		int Skill;
		// One unknown thing appears on both skills and a second on skill 3 only, so the counts
		// also show that the skill filter works on real map data.
		int Unknowns;
	} cases[] = {{2, 1}, {3, 2}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Skill);
		skill = c.Skill;
		G_PlayerInGame[0] = 1;
		// Set again on each pass, since spawning the body turns the state to PST_Live and the next
		// level must see a player entering.
		G_Players[0].lifeState = PST_Entering;
		FOutputCapture output(1);
		P_PrepareLevel("MAP02", 0);
		const std::string text = output.Finish();
		EXPECT_EQ(text.find("has no frames"), std::string::npos) << text;

		int bodies = 0, pushers = 0, pullers = 0, unknowns = 0;
		bool unknownInFront = false;
		FThinkerWalker walker(&AActor::StaticClass, MAX_STATNUM + 1);
		while (DThinker *thinker = walker.Next())
		{
			AActor *actor = static_cast<AActor *>(thinker);
			const FObjectClass *type = actor->FetchClass();
			// Classes are compared exactly, so a subclass is not counted; each comparison adds 0
			// or 1.
			bodies += type == &APlayerPawn::StaticClass;
			pushers += type == &APointPusher::StaticClass;
			pullers += type == &APointPuller::StaticClass;
			unknowns += type == &AUnknown::StaticClass;
			// This marker stands 128 - (-48) = 176 units north of the player start and is expected
			// on both skills.
			unknownInFront |= type == &AUnknown::StaticClass && actor->X == -432 * FRACUNIT &&
			                  actor->Y == 128 * FRACUNIT;
			if (type == &APlayerPawn::StaticClass)
			{
				EXPECT_EQ(actor->X, -432 * FRACUNIT);
				EXPECT_EQ(actor->Y, -48 * FRACUNIT);
				EXPECT_EQ(actor->playerrecord, &G_Players[0]);
			}
		}
		EXPECT_EQ(bodies, 1);
		EXPECT_EQ(pushers, 1);
		EXPECT_EQ(pullers, 1);
		EXPECT_EQ(unknowns, c.Unknowns);
		EXPECT_TRUE(unknownInFront);
		EXPECT_EQ(Level.DeathmatchSpots.Size(), 1);
		P_ReleaseLevelData();
		// The body belonged to the level just released, so the pointer must not be carried into
		// the next pass.
		G_Players[0].body = nullptr;
	}
}
}  // namespace

// The jump and check actions run from parsed definitions on a one-room
// level: one table of conditions that jump or not, with the draws of the
// jump stream; A_Jump's equal weights; the chain's result, the field of view
// past its range and an argument block at the very front of the words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "actordefs/d_actions.h"
#include "actordefs/d_genericactions.h"
#include "actordefs/d_jumpactions.h"
#include "core/dthinker.h"
#include "core/m_random.h"
#include "core/name.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "render/r_sprites.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/support/levelfixture.h"

namespace
{
// Cases that count draws start the jump stream here, so the seed it ends on shows how many numbers
// were taken.
constexpr uint32_t FixedSeed = 0x1234567;
// The table's targets stand relative to this point: 150 units ahead is x 250, and 64 units behind
// is x 36.
constexpr double MoverX = 100, MoverY = 128;

// Where the mover, looking east, has its target: at 64 units and that many
// degrees to its left.
struct FScene
{
	// When false only the mover's target pointer is null; the target actor is still spawned and
	// stands in place, where a player's aim can find it.
	bool HasTarget = true;
	double TargetDegrees = 0;
	double TargetDistance = 64;
	int32_t Health = 1000;
	fixed_t Lift = 0;           // above the floor
	int32_t Carried = -1;       // JumpActItem units the mover holds, -1 none
	int32_t TargetCarried = -1; // the same for the target
	bool PlayerBody = false;    // the mover is player 0's body
	// An index into Skins, which the condition table fills with two records; it may be out of
	// range on purpose.
	int32_t Skin = 0;
	bool PlayerInGame = false;
	bool CameraOnTarget = false; // player 0 looks through the target
};

struct FCase
{
	const char *Name;
	const char *Call;
	FScene Scene;
	const char *Lands;  // the label jumped to, null for none
	int Draws;          // of the jump stream
};

class JumpActions : public testing::Test
{
protected:
	// Saves the shared globals before a test changes them. The jump stream's seed is read here and
	// put back at exit, as the tests reseed the stream; Skins is kept because the condition table
	// empties and refills it.
	JumpActions() : World(ActionRoomMap())
	{
		PrepareActorInfoOnce();
		FScopedState &state = World.State;
		state.Hold(CurrentActionState).Hold(ActionCallWords).Hold(ActiveStateChain);
		state.Hold(G_Players).Hold(G_PlayerInGame).Keep(Skins);
		const uint32_t seed = CustomJumpRandom.GetSeed();
		state.OnExit([seed] { CustomJumpRandom.SetSeed(seed); });
		state.OnExit([] { DThinker::ClearAllThinkers(); });
	}

	// ASSERT_EQ returns from the function it stands in, which a constructor does not allow. If
	// parsing fails here, gtest skips the test body. The actions must be parsed before Define,
	// whose text calls them by name.
	void SetUp() override { ASSERT_EQ(ParseDefinitions(PackageActions(), "actors/actions.txt"), ""); }

	// JumpActor with one state per call after its labels.
	const FActorState *Define(const std::vector<std::string> &calls)
	{
		// Builds the actor's text with one state per call under the Calls label, in the given
		// order, so the returned pointer can be indexed: states[i] runs calls[i]. The item's
		// maximum of 5 is what a requested amount of 0 is measured against.
		std::string text = "ACTOR JumpActItem : Inventory { Inventory.MaxAmount 5 }\n"
		                   "ACTOR JumpActor : PlayerPawn\n{\n Radius 16\n Height 56\n Health 1000\n States\n {\n"
		                   " Spawn:\n  TNT1 A -1\n  Stop\n Yes:\n  TNT1 B -1\n  Stop\n Two:\n  TNT1 C -1\n  Stop\n"
		                   " Three:\n  TNT1 D -1\n  Stop\n Calls:\n";
		for (const std::string &call : calls)
			text += "  TNT1 A 1 " + call + "\n";
		text += "  Stop\n }\n}\n";
		EXPECT_EQ(ParseDefinitions(text, "DECORATE"), "");
		// Label and Stage read Type, so Define must come before either. A class that failed to
		// parse gives null here, and the tests check the result before indexing it.
		Type = ClassNamed("JumpActor");
		if (Type == nullptr)
			return nullptr;
		return Type->ActorInfo->FindState(FNameRef("Calls").GetIndex());
	}

	const FActorState *Label(const char *name) const
	{
		return Type->ActorInfo->FindState(FNameRef(name).GetIndex());
	}

	// A negative amount gives no item at all, while 0 gives an item holding no units. The
	// ammunition test needs the second case, to have an empty ammo item to point at.
	void Give(AActor *owner, int32_t amount)
	{
		if (amount < 0)
			return;
		auto *item = static_cast<AInventory *>(World.Spawn(*ClassNamed("JumpActItem"), 0, 0));
		item->Amount = amount;
		item->JoinOwner(owner);
	}

	// A fresh mover and target laid out as the scene says.
	AActor *Stage(const FScene &scene)
	{
		// The actors of the last scene would still stand in the room, where an aim could find
		// them, and the player records below could still point at them.
		for (AActor *old : {Mover, Target})
			if (old != nullptr)
				old->Destroy();
		for (FPlayer &player : G_Players)
			player = FPlayer{};
		for (uint8_t &inGame : G_PlayerInGame)
			inGame = 0;
		// Spawned at an angle of 0, which is east. The lift is added to the height the spawn
		// chose, so a lift of 0 leaves the mover on the floor.
		AActor *mover = World.Spawn(*Type, MoverX, MoverY);
		mover->Angle = 0;
		mover->health = scene.Health;
		mover->Z += scene.Lift;
		// Turns degrees into an offset with positive angles to the left of east. At 40 degrees and
		// 64 units the target stands about 49 east and 41 north of the mover, near (149, 169).
		const double radians = scene.TargetDegrees * std::numbers::pi / 180;
		AActor *target = World.Spawn<ALevelWalker>(MoverX + scene.TargetDistance * std::cos(radians),
		                                           MoverY + scene.TargetDistance * std::sin(radians));
		mover->target = scene.HasTarget ? target : nullptr;
		Mover = mover;
		Target = target;
		Give(mover, scene.Carried);
		Give(target, scene.TargetCarried);
		FPlayer &player = G_Players[0];
		G_PlayerInGame[0] = scene.PlayerInGame ? 1 : 0;
		player.viewTarget = scene.CameraOnTarget ? target : nullptr;
		player.playerInfo.Skin = scene.Skin;
		// The cast holds because JumpActor derives from PlayerPawn. Both links are set, from the
		// pawn to the record and back; without them the mover counts as a monster even when the
		// player is in the game.
		if (scene.PlayerBody)
		{
			mover->playerrecord = &player;
			player.body = static_cast<APlayerPawn *>(mover);
		}
		return mover;
	}

	// Calls the state's action directly and does not tick the actor, so a changed curstate can
	// come only from the jump. CurrentActionState is where the action finds its arguments, so it
	// must be set before the call.
	static void Run(const FActorState &state, AActor *actor)
	{
		CurrentActionState = const_cast<FActorState *>(&state);
		state.Action(actor);
		CurrentActionState = nullptr;
	}

	// World is declared after the definitions and therefore destroyed first, so the actors go
	// while their class still exists.
	FDefinitionsScope Definitions;
	FLevelFixture World;
	FObjectClass *Type = nullptr;
	AActor *Mover = nullptr;
	AActor *Target = nullptr;
};
}  // namespace

TEST_F(JumpActions, EachConditionJumpsOnlyWhenItHolds)
{
	// The helpers below each change a few fields of a default scene: a target 64 units straight
	// ahead, health 1000, nothing carried and no player in the game.
	const FScene plain;
	FScene noTarget;
	noTarget.HasTarget = false;
	auto at = [](double degrees, double distance = 64) {
		FScene scene;
		scene.TargetDegrees = degrees;
		scene.TargetDistance = distance;
		return scene;
	};
	auto health = [](int32_t value) {
		FScene scene;
		scene.Health = value;
		return scene;
	};
	auto carrying = [](int32_t amount, bool onTarget = false) {
		FScene scene;
		(onTarget ? scene.TargetCarried : scene.Carried) = amount;
		return scene;
	};
	FScene lifted;
	lifted.Lift = FRACUNIT;
	FScene watched;
	watched.PlayerInGame = true;
	watched.CameraOnTarget = true;
	// The player is in the game but has no view target, so A_CheckSight finds nobody looking and
	// jumps.
	FScene blind;
	blind.PlayerInGame = true;
	auto skin = [](int32_t number, bool body = true) {
		FScene scene;
		scene.PlayerBody = body;
		scene.PlayerInGame = true;
		scene.Skin = number;
		return scene;
	};

	// A player's body means by its target whatever its auto-aim finds.
	auto aiming = [](double degrees, double distance, bool hasTarget) {
		FScene scene;
		scene.PlayerBody = true;
		scene.PlayerInGame = true;
		scene.TargetDegrees = degrees;
		scene.TargetDistance = distance;
		scene.HasTarget = hasTarget;
		return scene;
	};

	// The limits are tested from both sides. Health 1000 is below 1001 but not below 1000. A field
	// of 90 degrees reaches 45 to each side, so 40 is inside and 50 outside; 359 reaches 179.5,
	// which leaves out a target at 180. For a player's body the aim decides: it finds a target
	// ahead although none is set, and ignores a set one behind.
	const FCase cases[] = {
		{"chance 256 draws nothing", "A_Jump(256, \"Yes\")", plain, "Yes", 0},
		{"chance 0 draws one and stays", "A_Jump(0, \"Yes\")", plain, nullptr, 1},
		{"a negative chance draws one and stays", "A_Jump(-3, \"Yes\")", plain, nullptr, 1},
		{"to None", "A_Jump(256, \"None\")", plain, nullptr, 0},
		{"a condition not 0", "A_JumpIf(2 > 1, \"Yes\")", plain, "Yes", 0},
		{"a condition of 0", "A_JumpIf(0, \"Yes\")", plain, nullptr, 0},
		{"health below the value", "A_JumpIfHealthLower(1001, \"Yes\")", health(1000), "Yes", 0},
		{"health at the value", "A_JumpIfHealthLower(1000, \"Yes\")", health(1000), nullptr, 0},
		{"a target closer", "A_JumpIfCloser(100, \"Yes\")", at(0, 64), "Yes", 0},
		{"a target farther", "A_JumpIfCloser(100, \"Yes\")", at(0, 150), nullptr, 0},
		{"a player's aim finds one closer", "A_JumpIfCloser(100, \"Yes\")", aiming(0, 64, false), "Yes", 0},
		{"a player's aim finds one farther", "A_JumpIfCloser(50, \"Yes\")", aiming(0, 64, false), nullptr, 0},
		{"a player's aim past his target", "A_JumpIfCloser(100, \"Yes\")", aiming(180, 64, true), nullptr, 0},
		{"closer without a target", "A_JumpIfCloser(100, \"Yes\")", noTarget, nullptr, 0},
		{"enough carried", "A_JumpIfInventory(\"JumpActItem\", 3, \"Yes\")", carrying(3), "Yes", 0},
		{"too few carried", "A_JumpIfInventory(\"JumpActItem\", 3, \"Yes\")", carrying(2), nullptr, 0},
		{"amount 0 asks for full", "A_JumpIfInventory(\"JumpActItem\", 0, \"Yes\")", carrying(5), "Yes", 0},
		{"amount 0, not full", "A_JumpIfInventory(\"JumpActItem\", 0, \"Yes\")", carrying(4), nullptr, 0},
		{"not carried", "A_JumpIfInventory(\"JumpActItem\", 0, \"Yes\")", plain, nullptr, 0},
		{"an unknown class", "A_JumpIfInventory(\"NoSuchJumpItem\", 0, \"Yes\")", carrying(5), nullptr, 0},
		{"the target carries", "A_JumpIfInTargetInventory(\"JumpActItem\", 1, \"Yes\")", carrying(1, true), "Yes", 0},
		{"the target's, without one", "A_JumpIfInTargetInventory(\"JumpActItem\", 1, \"Yes\")", noTarget, nullptr,
		 0},
		{"in view, 40 of 90 degrees", "A_JumpIfTargetInLOS(\"Yes\", 90)", at(40), "Yes", 0},
		{"in view, 40 to the right", "A_JumpIfTargetInLOS(\"Yes\", 90)", at(-40), "Yes", 0},
		{"out of view, 50 of 90 degrees", "A_JumpIfTargetInLOS(\"Yes\", 90)", at(50), nullptr, 0},
		{"field 0 limits nothing", "A_JumpIfTargetInLOS(\"Yes\", 0)", at(170), "Yes", 0},
		{"field 720 is a full turn", "A_JumpIfTargetInLOS(\"Yes\", 720)", at(170), "Yes", 0},
		{"field 359 still limits", "A_JumpIfTargetInLOS(\"Yes\", 359)", at(180), nullptr, 0},
		{"a negative field is 0", "A_JumpIfTargetInLOS(\"Yes\", -90)", at(170), "Yes", 0},
		{"a player's aim ignores the field", "A_JumpIfTargetInLOS(\"Yes\", 1)", aiming(4, 64, false), "Yes", 0},
		{"a monster's field of 1 degree", "A_JumpIfTargetInLOS(\"Yes\", 1)", at(4), nullptr, 0},
		{"a player's aim finds nothing behind", "A_JumpIfTargetInLOS(\"Yes\", 0)", aiming(180, 64, true), nullptr,
		 0},
		{"in view without a target", "A_JumpIfTargetInLOS(\"Yes\", 0)", noTarget, nullptr, 0},
		{"on the floor", "A_CheckFloor(\"Yes\")", plain, "Yes", 0},
		{"above the floor", "A_CheckFloor(\"Yes\")", lifted, nullptr, 0},
		{"a player's camera sees it", "A_CheckSight(\"Yes\")", watched, nullptr, 0},
		{"a player without a camera", "A_CheckSight(\"Yes\")", blind, "Yes", 0},
		{"no player at all", "A_CheckSight(\"Yes\")", plain, "Yes", 0},
		{"ammunition asked of a monster", "A_JumpIfNoAmmo(\"Yes\")", plain, nullptr, 0},
		{"a player without a weapon", "A_JumpIfNoAmmo(\"Yes\")", skin(0), nullptr, 0},
		{"another game's skin", "A_PlayerSkinCheck(\"Yes\")", skin(1), "Yes", 0},
		{"this game's skin", "A_PlayerSkinCheck(\"Yes\")", skin(0), nullptr, 0},
		{"a skin past the table", "A_PlayerSkinCheck(\"Yes\")", skin(2), nullptr, 0},
		{"a negative skin", "A_PlayerSkinCheck(\"Yes\")", skin(-1), nullptr, 0},
		{"a skin on a monster", "A_PlayerSkinCheck(\"Yes\")", skin(1, false), nullptr, 0},
	};
	// The calls go into one actor in table order, so states[i] belongs to cases[i]; adding a row
	// needs no other change.
	std::vector<std::string> calls;
	for (const FCase &c : cases)
		calls.push_back(c.Call);
	const FActorState *states = Define(calls);
	ASSERT_NE(states, nullptr);
	// Index 0 becomes a skin of this game and index 1 one of another game. With two records, the
	// rows for skins 2 and -1 fall just outside the table.
	Skins.Clear();
	FSkinRecord own{};
	Skins.Push(own);
	FSkinRecord foreign{};
	foreign.OtherGame = true;
	Skins.Push(foreign);

	for (size_t i = 0; i < std::size(cases); ++i)
	{
		const FCase &c = cases[i];
		SCOPED_TRACE(c.Name);
		AActor *mover = Stage(c.Scene);
		// Read before the run, since a row without a label expects the mover still to be in this
		// state.
		const FActorState *spawn = mover->curstate;
		// Reseeded for each row, so the draws of one row cannot shift the seed expected of the
		// next.
		CustomJumpRandom.SetSeed(FixedSeed);
		Run(states[i], mover);
		EXPECT_EQ(mover->curstate, c.Lands != nullptr ? Label(c.Lands) : spawn);
		EXPECT_EQ(CustomJumpRandom.GetSeed(), SeedAfterDraws(FixedSeed, c.Draws));
	}
}

// Chance 128 draws once to fail and twice to jump; the second draw picks
// among three states with equal weight.
TEST_F(JumpActions, AJumpAmongSeveralStatesWeighsThemEqually)
{
	// Of 3000 tries a chance of 128 in 256 lets about 1500 jump, and three equal labels get about
	// 500 each. The tolerances allow for scatter, but the fixed seed makes every run give the same
	// counts.
	const FActorState *states = Define({"A_Jump(128, \"Yes\", \"Two\", \"Three\")"});
	ASSERT_NE(states, nullptr);
	AActor *mover = Stage(FScene{});
	const FActorState *spawn = mover->curstate;
	CustomJumpRandom.SetSeed(FixedSeed);
	int stayed = 0, yes = 0, two = 0, three = 0;
	for (int i = 0; i < 3000; ++i)
	{
		// Without this, a mover that jumped earlier would look as if it had jumped again, and the
		// check of the draws would fail.
		mover->curstate = const_cast<FActorState *>(spawn);
		// The stream runs on from one try to the next instead of being reseeded, or all 3000 tries
		// would have the same outcome.
		const uint32_t before = CustomJumpRandom.GetSeed();
		Run(*states, mover);
		const bool jumped = mover->curstate != spawn;
		EXPECT_EQ(CustomJumpRandom.GetSeed(), SeedAfterDraws(before, jumped ? 2 : 1));
		stayed += jumped ? 0 : 1;
		yes += mover->curstate == Label("Yes") ? 1 : 0;
		two += mover->curstate == Label("Two") ? 1 : 0;
		three += mover->curstate == Label("Three") ? 1 : 0;
	}
	// The four counts add up to 3000 only if no try landed in some other state.
	EXPECT_EQ(stayed + yes + two + three, 3000);
	EXPECT_NEAR(stayed, 1500, 150);
	for (const int picked : {yes, two, three})
		EXPECT_NEAR(picked, 500, 100);
}

// A jump is never the chain's success: the result is cleared whether it
// jumps or not, and a jump moves the chain on, not the actor.
TEST_F(JumpActions, InsideAChainAJumpMovesTheChainAndClearsItsResult)
{
	const FActorState *states =
		Define({"A_JumpIf(1, \"Yes\")", "A_JumpIf(0, \"Yes\")", "A_JumpIfNoAmmo(\"Yes\")", "A_CheckFloor(\"Yes\")"});
	ASSERT_NE(states, nullptr);
	FScene scene;
	scene.PlayerBody = true;
	scene.PlayerInGame = true;
	AActor *mover = Stage(scene);
	const FActorState *spawn = mover->curstate;
	const struct
	{
		// The position in the list given to Define, used below to index the states.
		int Call;
		const char *Lands;
	} cases[] = {{0, "Yes"}, {1, nullptr}, {2, nullptr}, {3, "Yes"}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Call);
		FActorState *calling = const_cast<FActorState *>(&states[c.Call]);
		// The result starts at 1, so a 0 afterwards proves that the action cleared it. The chain
		// starts at the calling state, which is also what it must still hold when nothing jumps.
		StateChainRecord chain{calling, mover, 1};
		FActiveStateChainScope scope(&chain);
		Run(*calling, mover);
		EXPECT_EQ(chain.Result, 0);
		EXPECT_EQ(chain.State, c.Lands != nullptr ? Label(c.Lands) : calling);
		// The actor stays where it was even when the chain has moved to a label.
		EXPECT_EQ(mover->curstate, spawn);
	}
}

// Without its argument block no jump action acts, but each still clears the
// chain's result.
TEST_F(JumpActions, WithoutArgumentsNothingJumps)
{
	// This definition is here only so that Type exists for Stage; the actions below run from the
	// bare state.
	const FActorState *states = Define({"A_CheckFloor(\"Yes\")"});
	ASSERT_NE(states, nullptr);
	AActor *mover = Stage(FScene{});
	const FActorState *spawn = mover->curstate;
	FActorState bare = NativeState("TNT1", 'A', 0, nullptr, nullptr);
	StateChainRecord chain{&bare, mover, 1};
	FActiveStateChainScope scope(&chain);
	for (FActionFunction action : {A_Jump, A_JumpIf, A_JumpIfCloser, A_JumpIfHealthLower, A_JumpIfInventory,
	                               A_JumpIfInTargetInventory, A_JumpIfTargetInLOS, A_JumpIfNoAmmo, A_CheckFloor,
	                               A_CheckSight, A_PlayerSkinCheck})
	{
		// Set anew for each action, or the 0 left by one would hide that the next had not cleared
		// it.
		chain.Result = 1;
		CurrentActionState = &bare;
		action(mover);
		CurrentActionState = nullptr;
		EXPECT_EQ(chain.Result, 0);
		EXPECT_EQ(chain.State, &bare);
		EXPECT_EQ(mover->curstate, spawn);
	}
}

// Word 0 of the argument words is a block like any other.
TEST_F(JumpActions, AnArgumentBlockAtTheFrontOfTheWordsWorks)
{
	// The first call's words come ahead of the second's, which keeps the second block away from
	// the front until the swaps put it there.
	auto *calls = const_cast<FActorState *>(Define({"A_JumpIf(0, \"Yes\")", "A_JumpIfCloser(100, \"Yes\")"}));
	ASSERT_NE(calls, nullptr);
	++calls;
	TArray<int32_t> &words = ActionCallWords.ActionArgumentWords;
	const unsigned first = unsigned(calls->ParameterIndex - 1);
	// Two neighbouring words are swapped. If the block began at word 1 the two swaps would
	// overlap, and the second would move a word the first had just placed.
	ASSERT_GT(first, 1u);
	std::swap(words[0], words[first]);
	std::swap(words[1], words[first + 1]);
	// ParameterIndex is one-based, so 1 means the block at word 0. The other words were swapped
	// and not lost, though a state whose block was moved must not be run now.
	calls->ParameterIndex = 1;
	AActor *mover = Stage(FScene{});
	Run(*calls, mover);
	EXPECT_EQ(mover->curstate, Label("Yes"));
}

// Half a field of 90 degrees is 90 * 11930464 / 2 = 536870880, where 11930464 is one degree in
// whole 32-bit angle units. A result of 0 means no limit, and negative fields, fields of a full
// turn or more, NaN and infinity all give it. They have to be caught before the conversion, as
// turning an out-of-range double into an integer is undefined in C++. 359.9 degrees still fits and
// keeps its limit.
TEST_F(JumpActions, TheFieldOfViewStaysInsideOneTurn)
{
	const struct
	{
		double Degrees;
		angle_t Half;
	} cases[] = {
		{90, angle_t(90 * 11930464u / 2)},
		{0, 0},
		{-90, 0},
		{360, 0},
		{720, 0},
		{1e300, 0},
		{std::numeric_limits<double>::quiet_NaN(), 0},
		{std::numeric_limits<double>::infinity(), 0},
		{359.9, angle_t(uint32_t(359.9 * 11930464.0) / 2)},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Degrees);
		EXPECT_EQ(DEF_HalfFieldOfView(c.Degrees), c.Half);
	}
}

// Only the ready weapon of a player's body counts, and never from inside a
// chain: an item's chain has no weapon of its own to run out of.
TEST_F(JumpActions, NoAmmoAsksThePlayersReadyWeapon)
{
	const FActorState *states = Define({"A_JumpIfNoAmmo(\"Yes\")"});
	ASSERT_NE(states, nullptr);
	// The gun is parsed apart from JumpActor, so Type still names the mover's class for Stage.
	ASSERT_EQ(ParseDefinitions("ACTOR JumpActGun : Weapon {}\n", "DECORATE"), "");
	const struct
	{
		const char *Name;
		int32_t Ammo;
		bool InChain;
		bool Jumps;
	} cases[] = {
		{"empty", 0, false, true},
		{"one shot left", 1, false, false},
		{"empty, inside a chain", 0, true, false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FScene scene;
		scene.PlayerBody = true;
		scene.PlayerInGame = true;
		// The units carried serve as the gun's ammunition. With 0 the item exists but is empty, so
		// Ammo1 below is set in all three cases.
		scene.Carried = c.Ammo;
		AActor *mover = Stage(scene);
		const FActorState *spawn = mover->curstate;
		auto *gun = static_cast<AWeapon *>(World.Spawn(*ClassNamed("JumpActGun"), 0, 0));
		gun->JoinOwner(mover);
		gun->Ammo1 = mover->FindInventory(ClassNamed("JumpActItem"));
		// A shot costs one unit: an amount of 0 is too little and 1 is just enough.
		gun->AmmoUse1 = 1;
		// Must follow Stage, which resets every player record and would drop the weapon again.
		G_Players[0].activeWeapon = gun;
		auto *calling = const_cast<FActorState *>(states);
		StateChainRecord chain{calling, mover, 1};
		// The record exists in every case but becomes the active chain only where the case asks
		// for it.
		FActiveStateChainScope scope(c.InChain ? &chain : nullptr);
		Run(*states, mover);
		EXPECT_EQ(mover->curstate, c.Jumps ? Label("Yes") : spawn);
		// Inside a chain a jump would move this record and not the actor, so curstate alone could
		// not show that nothing jumped.
		EXPECT_EQ(chain.State, calling);
	}
}

// The boss death (the map's special actions by class and replaced class,
// the level's boss flags, the last-of-its-kind gate with frozen bosses, the
// floor, door, kill-all and exit actions and when the exit is refused) and
// item drops (the chance draw, the drop styles, amounts, the item's own
// drop action and the toss draws).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/dthinker.h"
#include "core/m_random.h"
#include "core/name.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "game/g_mapinfo.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_monsteractions.h"
#include "play/actors/p_player.h"
#include "play/world/p_doors.h"
#include "play/world/p_floors.h"
#include "play/world/p_lnspec.h"
#include "tests/play/actors/actors_support.h"
#include "tests/support/levelfixture.h"

// The floor, door, exit and kill-all calls of the boss death, logged while
// recording (recorders.cmake routes them here) and otherwise passed on.
namespace
{
// While this is false the wrappers below hand each call to the real function, so other tests in
// the same program keep working floors, doors and exits.
bool RecordBossCalls = false;
// Holds the calls in the order they were made, which lets a case check that monsters are killed
// before the door opens.
std::vector<std::string> BossLog;

// The variable waits for the next game while a level runs.
void SetDeathmatch(int32_t value)
{
	deathmatch.SetValueImmediate(UCVarValue::FromInt(value), CVAR_Int);
}

// Saves a console variable's value and assigns it back when the state is released. The variable is
// captured by reference, so it has to outlive the state.
template <typename TCVar>
void KeepCVar(FScopedState &state, TCVar &cvar)
{
	const auto saved = *cvar;
	state.OnExit([&cvar, saved] { cvar = saved; });
}
}  // namespace

extern "C" {
// These follow the linker's symbol wrapping: calls to a wrapped symbol land in __wrap_ plus its
// name, and __real_ plus its name reaches the original. The names are the mangled C++ ones, hence
// extern "C" to stop them being mangled again. The mangling spells out the parameter types, so a
// changed signature needs a new name here and in the wrapper.
bool __real__Z13EV_StartFloor10EFloorTypeP5FLineiiiii(EFloorType type, FLine *line, int32_t tag, fixed_t speed,
                                                       fixed_t height, int32_t crush, int32_t change);
bool __real__Z12EV_StartDoor9EDoorKindP5FLineP6AActoriiiii(EDoorKind kind, FLine *line, AActor *activator,
                                                            int32_t tag, fixed_t speed, int32_t openWait,
                                                            int32_t lock, int32_t lightTag);
void __real__Z12G_LeaveLevelib(int startPosition, bool keepFacing);
int32_t __real__Z17P_KillAllMonstersv();

// Reports success without moving a floor. The arguments a boss death leaves at their neutral
// values are logged only when they differ, so an unexpected line, height, crush or change makes
// the text mismatch.
bool __wrap__Z13EV_StartFloor10EFloorTypeP5FLineiiiii(EFloorType type, FLine *line, int32_t tag, fixed_t speed,
                                                       fixed_t height, int32_t crush, int32_t change)
{
	if (!RecordBossCalls)
		return __real__Z13EV_StartFloor10EFloorTypeP5FLineiiiii(type, line, tag, speed, height, crush, change);
	BossLog.push_back("floor " + std::to_string(int(type)) + " tag " + std::to_string(tag) + " speed " +
	                  std::to_string(speed) + (line == nullptr ? "" : " with a line") +
	                  (height == 0 && crush == -1 && change == 0 ? "" : " with more"));
	return true;
}

// Works as the floor wrapper does: the plain text stands for a door started without line,
// activator, wait, lock or light tag, and anything else adds a suffix that no case expects.
bool __wrap__Z12EV_StartDoor9EDoorKindP5FLineP6AActoriiiii(EDoorKind kind, FLine *line, AActor *activator,
                                                            int32_t tag, fixed_t speed, int32_t openWait,
                                                            int32_t lock, int32_t lightTag)
{
	if (!RecordBossCalls)
		return __real__Z12EV_StartDoor9EDoorKindP5FLineP6AActoriiiii(kind, line, activator, tag, speed, openWait,
		                                                             lock, lightTag);
	BossLog.push_back("door " + std::to_string(int(kind)) + " tag " + std::to_string(tag) + " speed " +
	                  std::to_string(speed) + (line == nullptr && activator == nullptr ? "" : " with a user") +
	                  (openWait == 0 && lock == 0 && lightTag == 0 ? "" : " with more"));
	return true;
}

// Keeps the level running, so the test can go on to read the log after an exit.
void __wrap__Z12G_LeaveLevelib(int startPosition, bool keepFacing)
{
	if (!RecordBossCalls)
		return __real__Z12G_LeaveLevelib(startPosition, keepFacing);
	BossLog.push_back("exit " + std::to_string(startPosition) + (keepFacing ? " keeping the facing" : ""));
}

// Nothing is killed and the count returned is 0, so monsters spawned for a case stay as they were.
int32_t __wrap__Z17P_KillAllMonstersv()
{
	if (!RecordBossCalls)
		return __real__Z17P_KillAllMonstersv();
	BossLog.push_back("kill monsters");
	return 0;
}
}

namespace
{
// The slot in LineSpecialHandlers that FBossWorld points at RecordSpecial.
constexpr int TestSpecial = 200;

int32_t RecordSpecial(FLine *line, AActor *activator, bool backSide, int32_t arg0, int32_t arg1, int32_t arg2,
                      int32_t arg3, int32_t arg4)
{
	// The activator's own class name goes into the entry, so a replacement shows up under its name
	// even when the action was listed for the class it replaces.
	std::string entry = "special by " + std::string(activator->FetchClass()->TypeName.GetText());
	for (int32_t arg : {arg0, arg1, arg2, arg3, arg4})
		entry += " " + std::to_string(arg);
	// A boss death has no line to pass, so this suffix marks a wrong call.
	if (line != nullptr || backSide)
		entry += " with a line";
	BossLog.push_back(entry);
	return 1;
}

// A replacement of each boss class, for the rows that kill one.
FObjectClass *ReplacementOf(FScopedState &state, const char *original)
{
	// The replacement of BaronOfHell, for example, is called BossTestNewBaronOfHell.
	FObjectClass *replacer = ClassNamedOrDerived((std::string("BossTestNew") + original).c_str());
	FObjectClass *replaced = ClassNamedOrDerived(original);
	// Both links are saved before they are overwritten. They belong to the classes, which outlast
	// the case, and a link left in place would make later cases see a replaced boss.
	state.Keep(replacer->ActorInfo->Replacee).Keep(replaced->ActorInfo->Replacement);
	replacer->ActorInfo->Replacee = replaced->ActorInfo;
	replaced->ActorInfo->Replacement = replacer->ActorInfo;
	return replacer;
}

// The actors, the players, the level's flags and map definition, the line
// special of the test and the variables of the exit.
class FBossWorld
{
public:
	// Everything global is handed to the state first and changed afterwards, so the saved values
	// are those from before the test. The world starts as a cooperative game with one living
	// player and no flags that could refuse an exit; a case then changes what it needs.
	FBossWorld()
	{
		World.State.Hold(G_Players).Hold(G_PlayerInGame).Keep(LineSpecialHandlers);
		const int32_t savedDeathmatch = deathmatch;
		World.State.OnExit([savedDeathmatch] { SetDeathmatch(savedDeathmatch); });
		KeepCVar(World.State, dmflags);
		KeepCVar(World.State, alwaysapplydmflags);
		// Recording also ends with the world, so the wrappers pass calls through again.
		World.State.OnExit([] {
			RecordBossCalls = false;
			BossLog.clear();
		});
		SetDeathmatch(0);
		dmflags = 0;
		alwaysapplydmflags = false;
		LineSpecialHandlers[TestSpecial] = RecordSpecial;
		G_PlayerInGame[0] = 1;
		G_Players[0].health = 100;
		// The level reads its special actions through this pointer, so actions added to Definition
		// later are seen at once.
		LevelState.LevelDef = &Definition;
		RecordBossCalls = true;
		BossLog.clear();
	}
	// Appends one action with the arguments 1 to 5, which RecordSpecial then prints in order.
	void AddAction(const char *className, uint8_t special)
	{
		Actions.push_back({FNameRef(className), special, {1, 2, 3, 4, 5}, nullptr});
		// Adding to the vector may move its elements, which would leave earlier links pointing at
		// the old storage. So each link and the head are set again on each call; the last element
		// keeps its null Next.
		for (size_t i = 0; i + 1 < Actions.size(); ++i)
			Actions[i].Next = &Actions[i + 1];
		Definition.SpecialActions = &Actions[0];
	}

	// A health of 0 makes the monster count as dead without running its death. The monster flag is
	// set by hand, so the bare test classes qualify as well.
	AActor *Monster(FObjectClass *type, int32_t health)
	{
		AActor *actor = World.Spawn(*type);
		actor->health = health;
		actor->flagword3 |= AActor::MF3_ISMONSTER;
		return actor;
	}

	FActorFixture World;
	FLevelDef Definition = {};
	// Owns the nodes of the list that Definition points into, so it should grow through AddAction
	// alone.
	std::vector<FSpecialAction> Actions;
};
}  // namespace

// Each row builds a fresh world, lets one boss die through A_BossDeath and compares the whole log,
// so both missing and surplus calls fail.
TEST(BossDeath, SpecialActionsFlagsGateAndExit)
{
	// What else stands in the level beside the dying boss. A living or frozen monster of the same
	// class holds the actions back; a dead one or a living one of another class does not.
	enum ESecond
	{
		NoSecond,
		SecondAlive,
		SecondFrozen,
		SecondDead,
		SecondOfOtherClass,
	};
	struct FBossCase
	{
		const char *Name;
		const char *Boss;   // the class of the dying boss
		bool Replacement;   // a class replacing it dies instead
		// A boss flag counts only for its own monster. With the Map07 flag, Fatso lowers the floor
		// and Arachnotron raises one, even if the open-door flag is set too. A baron with its own
		// flag beside Map07 exits, although the lower-floor flag is set.
		uint32_t Flags;     // the level's
		std::vector<const char *> ActionClasses;  // special actions for these classes
		ESecond Second;
		bool PlayerAlive;
		// The exit is refused only when NoExit is joined by one of the other two. NoExit alone, or
		// deathmatch alone, still lets the level end.
		bool NoExit, Deathmatch, AlwaysApply;
		// Empty when the death must have no effect at all.
		std::vector<std::string> Log;
	} cases[] = {
		{"no flags, no actions", "Fatso", false, 0, {}, NoSecond, true, false, false, false, {}},
		{"an action for the class", "BossTestThing", false, 0, {"BossTestThing"}, NoSecond, true, false, false, false,
		 {"special by BossTestThing 1 2 3 4 5"}},
		{"an action for the replaced class", "BossTestThing", true, 0, {"BossTestThing"}, NoSecond, true, false,
		 false, false, {"special by BossTestNewBossTestThing 1 2 3 4 5"}},
		{"an action for the replacement itself", "BossTestThing", true, 0, {"BossTestNewBossTestThing"}, NoSecond,
		 true, false, false, false, {"special by BossTestNewBossTestThing 1 2 3 4 5"}},
		{"every action of the class, in order", "BossTestThing", false, 0,
		 {"BossTestThing", "Other", "BossTestThing"}, NoSecond, true, false, false, false,
		 {"special by BossTestThing 1 2 3 4 5", "special by BossTestThing 1 2 3 4 5"}},
		{"a second one alive stops the actions", "BossTestThing", false, LEVEL_BaronSpecial, {"BossTestThing"},
		 SecondAlive, true, false, false, false, {}},
		{"a frozen second one too", "BaronOfHell", false, LEVEL_BaronSpecial, {}, SecondFrozen, true, false, false,
		 false, {}},
		{"a dead second one does not", "BaronOfHell", false, LEVEL_BaronSpecial, {}, SecondDead, true, false, false,
		 false, {"exit 0"}},
		{"another class does not", "BaronOfHell", false, LEVEL_BaronSpecial, {}, SecondOfOtherClass, true, false,
		 false, false, {"exit 0"}},
		{"no player alive", "BaronOfHell", false, LEVEL_BaronSpecial, {}, NoSecond, false, false, false, false, {}},
		{"a flag of another monster", "BaronOfHell", false, LEVEL_CyberdemonSpecial, {}, NoSecond, true, false,
		 false, false, {}},
		{"each flag on its monster: cyberdemon", "Cyberdemon", false, LEVEL_CyberdemonSpecial, {}, NoSecond, true,
		 false, false, false, {"exit 0"}},
		{"spider mastermind", "SpiderMastermind", false, LEVEL_SpiderMastermindSpecial, {}, NoSecond, true, false,
		 false, false, {"exit 0"}},
		{"iron lich", "Ironlich", false, LEVEL_IronlichSpecial, {}, NoSecond, true, false, false, false, {"exit 0"}},
		{"minotaur", "Minotaur", false, LEVEL_MinotaurSpecial, {}, NoSecond, true, false, false, false, {"exit 0"}},
		{"sorcerer", "Sorcerer2", false, LEVEL_DSparilSpecial, {}, NoSecond, true, false, false, false, {"exit 0"}},
		{"a replacement counts as its original", "BaronOfHell", true, LEVEL_BaronSpecial, {}, NoSecond, true, false,
		 false, false, {"exit 0"}},
		{"a class named like none of them", "BossTestThing", false, LEVEL_BaronSpecial, {}, NoSecond, true, false,
		 false, false, {}},
		{"map07: the first lowers the floor", "Fatso", false, LEVEL_Map07Special, {}, NoSecond, true, false, false,
		 false, {"floor 0 tag 666 speed 65536"}},
		{"map07: the second raises by texture", "Arachnotron", true, LEVEL_Map07Special | LEVEL_SpecialOpenDoor, {},
		 NoSecond, true, false, false, false, {"floor 13 tag 667 speed 65536"}},
		{"map07 with another boss flag exits", "BaronOfHell", false,
		 LEVEL_Map07Special | LEVEL_BaronSpecial | LEVEL_SpecialLowerFloor, {}, NoSecond, true, false, false, false,
		 {"exit 0"}},
		{"lower floor", "BaronOfHell", false, LEVEL_BaronSpecial | LEVEL_SpecialLowerFloor, {}, NoSecond, true, false,
		 false, false, {"floor 0 tag 666 speed 65536"}},
		{"open door", "BaronOfHell", false, LEVEL_BaronSpecial | LEVEL_SpecialOpenDoor, {}, NoSecond, true, false,
		 false, false, {"door 1 tag 666 speed 524288"}},
		{"kill the monsters first", "BaronOfHell", false,
		 LEVEL_BaronSpecial | LEVEL_SpecialKillMonsters | LEVEL_SpecialOpenDoor, {}, NoSecond, true, false, false,
		 false, {"kill monsters", "door 1 tag 666 speed 524288"}},
		{"actions, then the flags", "BaronOfHell", false, LEVEL_BaronSpecial, {"BaronOfHell"}, NoSecond, true, false,
		 false, false, {"special by BaronOfHell 1 2 3 4 5", "exit 0"}},
		{"no exit in deathmatch", "BaronOfHell", false, LEVEL_BaronSpecial, {}, NoSecond, true, true, true, false,
		 {}},
		{"no exit when the flags always apply", "BaronOfHell", false, LEVEL_BaronSpecial, {}, NoSecond, true, true,
		 false, true, {}},
		{"no-exit alone in a cooperative game", "BaronOfHell", false, LEVEL_BaronSpecial, {}, NoSecond, true, true,
		 false, false, {"exit 0"}},
		{"deathmatch without no-exit", "BaronOfHell", false, LEVEL_BaronSpecial, {}, NoSecond, true, false, true,
		 false, {"exit 0"}},
	};
	for (const FBossCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FBossWorld world;
		// From here on boss is the class that really dies, so a second monster of the same kind
		// would be of the replacing class too.
		FObjectClass *boss = c.Replacement ? ReplacementOf(world.World.State, c.Boss) : ClassNamedOrDerived(c.Boss);
		LevelState.Flags = c.Flags;
		for (const char *name : c.ActionClasses)
			world.AddAction(name, TestSpecial);
		G_Players[0].health = c.PlayerAlive ? 100 : 0;
		// The second player is in the game but dead in each row. One living player must therefore
		// be enough, and merely being in the game must not count as alive.
		G_PlayerInGame[1] = 1;
		G_Players[1].health = 0;
		sv_noexit = c.NoExit;
		SetDeathmatch(c.Deathmatch ? 1 : 0);
		alwaysapplydmflags = c.AlwaysApply;
		// The dying boss has health 0 and is spawned before the second monster.
		AActor *dying = world.Monster(boss, 0);
		switch (c.Second)
		{
		case NoSecond: break;
		case SecondAlive: world.Monster(boss, 10); break;
		// Health is 0 here as well, so only the ice flag sets this monster apart from the dead
		// one.
		case SecondFrozen: world.Monster(boss, 0)->flagword1 |= AActor::MF_ICECORPSE; break;
		case SecondDead: world.Monster(boss, 0); break;
		// It is alive with health 10, so its class is the only reason it does not hold the actions
		// back.
		case SecondOfOtherClass: world.Monster(ClassNamedOrDerived("BossTestBystander"), 10); break;
		}
		A_BossDeath(dying);
		EXPECT_EQ(BossLog, c.Log);
	}
}

// Items to drop: a plain one, ammunition with and without its own drop
// amount, a weapon, one that deals with its own drop and one that goes
// away in its drop action.
class ADropTestItem : public AInventory
{
	DECLARE_OBJECT_CLASS(ADropTestItem, AInventory)
};
class ADropTestAmmo : public AAmmo
{
	DECLARE_OBJECT_CLASS(ADropTestAmmo, AAmmo)
};
class ADropTestMeteredAmmo : public AAmmo
{
	DECLARE_OBJECT_CLASS(ADropTestMeteredAmmo, AAmmo)
};
class ADropTestGun : public AWeapon
{
	DECLARE_OBJECT_CLASS(ADropTestGun, AWeapon)
};
class ADropTestSelfDealer : public AInventory
{
	DECLARE_OBJECT_CLASS(ADropTestSelfDealer, AInventory)
public:
	// Returning true tells P_DropItem that the item has handled its own drop. The test then
	// expects no toss and a null result.
	bool RunDropAction(AActor *dropper) override
	{
		Dropper = dropper;
		return true;
	}
	// The item is not handed back to the test, so the dropper it was given is kept in the class
	// instead.
	static inline AActor *Dropper = nullptr;
};
class ADropTestVanisher : public AInventory
{
	DECLARE_OBJECT_CLASS(ADropTestVanisher, AInventory)
public:
	// Destroys the item but returns false, so the return value alone does not say that the item is
	// gone. P_DropItem has to notice and must neither toss it nor return it.
	bool RunDropAction(AActor *) override
	{
		Destroy();
		return false;
	}
};
DEFINE_OBJECT_CLASS(ADropTestItem)
DEFINE_OBJECT_CLASS(ADropTestAmmo)
DEFINE_OBJECT_CLASS(ADropTestMeteredAmmo)
DEFINE_OBJECT_CLASS(ADropTestGun)
DEFINE_OBJECT_CLASS(ADropTestSelfDealer)
DEFINE_OBJECT_CLASS(ADropTestVanisher)

namespace
{
// Gives the test items a body and turns gravity off, so that the drop can be seen to turn it on
// again.
void ItemSize()
{
	SetDefaultInt(DP_Radius, 10 * FRACUNIT);
	SetDefaultInt(DP_Height, 16 * FRACUNIT);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_NOGRAVITY));
}
// The amounts are chosen to tell the rules apart. A plain item keeps its 3, ammunition of 11 drops
// as 5, a class with a drop amount of 4 gives just that, and the gun's 20 and 7 become 10 and 3,
// rounded down.
FActorClassInfo DropItemInfos[] = {
	TestClassInfo(ADropTestItem::StaticClass,
	              [] {
		              ItemSize();
		              SetDefaultInt(DP_ItemAmount, 3);
	              }),
	TestClassInfo(ADropTestAmmo::StaticClass,
	              [] {
		              ItemSize();
		              SetDefaultInt(DP_ItemAmount, 11);
	              }),
	TestClassInfo(ADropTestMeteredAmmo::StaticClass,
	              [] {
		              ItemSize();
		              SetDefaultInt(DP_ItemAmount, 11);
		              SetDefaultInt(DP_AmmoDropAmount, 4);
	              }),
	TestClassInfo(ADropTestGun::StaticClass,
	              [] {
		              ItemSize();
		              SetDefaultInt(DP_WeaponAmmoGive1, 20);
		              SetDefaultInt(DP_WeaponAmmoGive2, 7);
	              }),
	TestClassInfo(ADropTestSelfDealer::StaticClass, ItemSize),
	TestClassInfo(ADropTestVanisher::StaticClass, ItemSize),
};

FMapFixture DropRoom()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 0)};
	return {"one room", rooms, MapFromPolygons(rooms, "WALL")};
}
}  // namespace

TEST(DropItem, ChanceStylesAmountsOwnActionsAndToss)
{
	// The kinds of toss differ in the draws they take: none, five for the common one and four for
	// the other.
	enum EToss
	{
		NoToss,
		CommonToss,
		VendilToss,
	};
	struct FDropCase
	{
		const char *Name;
		FObjectClass *Type;
		// The class's own amount applies for 0 and, in the gun's row, for -1; a positive amount
		// such as 9 replaces it. The item drops when the draw is not above Chance, so chance 0
		// still succeeds at draw 0.
		int32_t Amount, Chance;
		int FirstDraw;
		bool NoTossDrops;
		// 0 lets the game decide, 1 forces the common style and 2 forces the fourth game's,
		// whatever Game says.
		int32_t DropStyle;
		EGameType Game;
		bool Dropped;       // an item comes back
		// The common style drops from 28, the other from 24, and without a toss the item lies at
		// the feet. Rows that expect nothing back never reach this check.
		double Height;      // above the dropper's feet
		int32_t Expected;   // the amount, or the first weapon's ammunition
		EToss Toss;
	} cases[] = {
		{"chance 255 at the highest draw", &ADropTestItem::StaticClass, 0, 255, 255, false, 0, GAME_Tesk, true, 28, 3,
		 CommonToss},
		{"chance 0 at draw 0", &ADropTestItem::StaticClass, 0, 0, 0, false, 0, GAME_Tesk, true, 28, 3, CommonToss},
		{"chance 0 above it", &ADropTestItem::StaticClass, 0, 0, 1, false, 0, GAME_Tesk, false, 0, 0, NoToss},
		{"a draw above the chance", &ADropTestItem::StaticClass, 0, 100, 101, false, 0, GAME_Tesk, false, 0, 0,
		 NoToss},
		{"an amount asked for", &ADropTestItem::StaticClass, 9, 255, 0, false, 0, GAME_Tesk, true, 28, 9, CommonToss},
		{"ammunition drops half", &ADropTestAmmo::StaticClass, 0, 255, 0, false, 0, GAME_Tesk, true, 28, 5,
		 CommonToss},
		{"or its class's drop amount", &ADropTestMeteredAmmo::StaticClass, 0, 255, 0, false, 0, GAME_Tesk, true, 28, 4,
		 CommonToss},
		{"a weapon gives half its ammunition", &ADropTestGun::StaticClass, -1, 255, 0, false, 0, GAME_Tesk, true, 28,
		 10, CommonToss},
		{"no toss: the feet, still", &ADropTestItem::StaticClass, 0, 255, 0, true, 0, GAME_Tesk, true, 0, 3, NoToss},
		{"the fourth game's style by game", &ADropTestItem::StaticClass, 0, 255, 0, false, 0, GAME_Vendil, true, 24, 3,
		 VendilToss},
		{"the common style forced", &ADropTestItem::StaticClass, 0, 255, 0, false, 1, GAME_Vendil, true, 28, 3,
		 CommonToss},
		{"the fourth game's style forced", &ADropTestItem::StaticClass, 0, 255, 0, false, 2, GAME_Tesk, true, 24, 3,
		 VendilToss},
		{"an item that deals with its drop", &ADropTestSelfDealer::StaticClass, 0, 255, 0, false, 0, GAME_Tesk, false,
		 28, 0, NoToss},
		{"an item gone in its drop action", &ADropTestVanisher::StaticClass, 0, 255, 0, false, 0, GAME_Tesk, false, 28,
		 0, NoToss},
	};
	for (const FDropCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLevelFixture level(DropRoom());
		for (FActorClassInfo &info : DropItemInfos)
			level.UseClass(info);
		// The drop stream is seeded by hand below, so the seeds are saved first.
		KeepEveryStreamSeed(level.State);
		// Dropper is static and would otherwise keep pointing at an actor of a level that has
		// gone.
		level.State.Keep(GameProfile).Keep(ADropTestSelfDealer::Dropper);
		KeepCVar(level.State, compat_notossdrops);
		KeepCVar(level.State, sv_dropstyle);
		GameProfile.GameType = c.Game;
		compat_notossdrops = c.NoTossDrops;
		sv_dropstyle = c.DropStyle;
		AActor *source = level.Spawn<ALevelWalker>(64, 64);
		// This comes before the stream is seeded, so it cannot disturb the draws counted below.
		EXPECT_EQ(P_DropItem(source, nullptr, 0, 255), nullptr) << "no class";
		// The rows count on this seed making the first draw equal to FirstDraw, which is the one
		// compared with the chance.
		const uint32_t seed = uint32_t(c.FirstDraw) << 20;
		FRandomStream *random = FRandomStream::FindStream("DropItem");
		random->SetSeed(seed);
		AInventory *item = P_DropItem(source, c.Type, c.Amount, c.Chance);
		EXPECT_EQ(item != nullptr, c.Dropped);
		// One draw for the chance and at most five for the toss, so draws[0] belongs to the chance
		// and the toss starts at draws[1].
		const std::vector<int> draws = StreamDraws(seed, 6);
		const int tossDraws = c.Toss == CommonToss ? 5 : c.Toss == VendilToss ? 4 : 0;
		// The chance draw is taken in each row, even at chance 255 or when the drop fails. A row
		// without a toss must therefore move the stream by exactly one.
		EXPECT_EQ(random->GetSeed(), StreamSeedAfter(seed, 1 + tossDraws));
		if (c.Type == &ADropTestSelfDealer::StaticClass)
		{
			EXPECT_EQ(ADropTestSelfDealer::Dropper, source);
		}
		// The rest looks into the item, which these rows do not have; their draws and result are
		// already checked.
		if (item == nullptr)
			continue;
		EXPECT_EQ(item->FetchClass(), c.Type);
		// The dropper stands on a floor at height 0, so the item's Z is its height above the feet.
		EXPECT_EQ(item->Z, Units(c.Height));
		// Both flags are masked but only the dropped one may remain, which shows that the item
		// falls although its class has no gravity.
		EXPECT_EQ(item->flagword1 & (AActor::MF_NOGRAVITY | AActor::MF_DROPPED), AActor::MF_DROPPED);
		// A weapon carries its worth in the ammunition it gives, so the gun is measured by that
		// instead of its item amount.
		const int32_t amount = c.Type == &ADropTestGun::StaticClass ? static_cast<AWeapon *>(item)->AmmoGive1
		                                                             : item->Amount;
		EXPECT_EQ(amount, c.Expected);
		if (c.Type == &ADropTestGun::StaticClass)
		{
			// Half of 7, rounded down.
			EXPECT_EQ(static_cast<AWeapon *>(item)->AmmoGive2, 3);
		}
		switch (c.Toss)
		{
		case NoToss:
			EXPECT_EQ(item->MomX, 0);
			EXPECT_EQ(item->MomY, 0);
			EXPECT_EQ(item->MomZ, 0);
			break;
		case CommonToss:
			// The difference of two draws is scaled by 1/256 of a unit: draws of 200 and 72 give
			// 128 * 256, half a unit per tic. Swapping the two would reverse the direction.
			EXPECT_EQ(item->MomX, (draws[1] - draws[2]) * 256);
			EXPECT_EQ(item->MomY, (draws[3] - draws[4]) * 256);
			// The fifth toss draw adds to a fixed 5 units upward, 1/64 of a unit for each step, so
			// a draw of 128 gives 7 in all.
			EXPECT_EQ(item->MomZ, draws[5] * 1024 + 5 * FRACUNIT);
			break;
		case VendilToss:
			// Only the low three bits of each draw count, so the speed is a whole number from -7
			// to 7 units. There is no upward part, which is why this toss takes one draw fewer.
			EXPECT_EQ(item->MomX, ((draws[1] & 7) - (draws[2] & 7)) * FRACUNIT);
			EXPECT_EQ(item->MomY, ((draws[3] & 7) - (draws[4] & 7)) * FRACUNIT);
			EXPECT_EQ(item->MomZ, 0);
			break;
		}
	}
}

// A crate is not an inventory item, so P_DropItem returns null here although the drop succeeds.
// The result alone cannot tell this from a failed chance.
TEST(DropItem, AThingThatIsNoItemIsMadeAndTossedButNotHandedBack)
{
	FLevelFixture level(DropRoom());
	KeepEveryStreamSeed(level.State);
	KeepCVar(level.State, compat_notossdrops);
	compat_notossdrops = false;
	AActor *source = level.Spawn<ALevelWalker>(64, 64);
	FRandomStream::FindStream("DropItem")->SetSeed(0);
	EXPECT_EQ(P_DropItem(source, &ALevelCrate::StaticClass, 0, 255), nullptr);
	int crates = 0;
	// With no pointer handed back, the crate is looked up among the level's thinkers by its class.
	FThinkerWalker walker(&ALevelCrate::StaticClass, MAX_STATNUM + 1);
	while (auto *crate = static_cast<AActor *>(walker.Next()))
	{
		++crates;
		EXPECT_NE(crate->flagword1 & AActor::MF_DROPPED, 0u);
		// Index 5 is the last draw of the common toss, after the chance draw and the four sideways
		// ones.
		EXPECT_EQ(crate->MomZ, StreamDraws(0, 6)[5] * 1024 + 5 * FRACUNIT);
	}
	// Also guards the checks in the loop, which would pass unnoticed if no crate had been made.
	EXPECT_EQ(crates, 1);
}

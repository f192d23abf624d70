// The thing specials through the checked entry of the special table: the
// activator rule of tid 0, raising corpses, pushes and their limits,
// removal and tid changes that touch the walked chain, hate types and the
// hatee walk, cameras, player properties, healing and damage.
#include "play/world/p_thingspecials.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "actordefs/defaults.h"
#include "core/dthinker.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/a_powerupkinds.h"
#include "objects/inventory/a_powerupmovement.h"
#include "objects/inventory/a_powerupvisibility.h"
#include "play/actors/p_player.h"
#include "play/world/p_lnspec.h"
#include "render/r_translate.h"
#include "tests/support/levelfixture.h"

namespace
{
// A monster with See, Pain and Raise states.
class AThingTestMonster : public AActor
{
	DECLARE_OBJECT_CLASS(AThingTestMonster, AActor)
};
}  // namespace

DEFINE_OBJECT_CLASS(AThingTestMonster)

namespace
{
enum : int32_t
{
	MonsterSpawn,
	MonsterSee,
	MonsterPain,
	MonsterRaise,
	MonsterDead,
	NumMonsterStates
};
// The rows follow the enum order above, because the class defaults store enum values as state
// numbers and the tests compare curstate with the address of a row. A new state needs its enum
// value and its row at the same position.
FActorState MonsterStates[NumMonsterStates] = {
	NativeState("TNT1", 'A', -1, nullptr, nullptr), NativeState("TNT1", 'B', -1, nullptr, nullptr),
	NativeState("TNT1", 'C', -1, nullptr, nullptr), NativeState("TNT1", 'D', -1, nullptr, nullptr),
	NativeState("TNT1", 'E', -1, nullptr, nullptr),
};

void MonsterDefaults()
{
	SetDefaultInt(DP_SpawnState, MonsterSpawn);
	SetDefaultInt(DP_SeeState, MonsterSee);
	SetDefaultInt(DP_PainState, MonsterPain);
	SetDefaultInt(DP_RaiseState, MonsterRaise);
	SetDefaultInt(DP_Radius, Units(16));
	SetDefaultInt(DP_Height, Units(56));
	// Several expected results rest on this 40: a hit of 5 leaves 35, healing stops at 40, a
	// raised corpse gets 40 back.
	SetDefaultInt(DP_Health, 40);
	// The raise and removal tests expect LevelState.TotalMonsters to move by one for such a
	// monster, so it has to be a counted kill.
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_COUNTKILL));
	SetDefaultInt(DP_FlagsSet3, int32_t(AActor::MF3_ISMONSTER));
}

FActorClassInfo MonsterInfo = {&AThingTestMonster::StaticClass, MonsterStates, nullptr, nullptr, NumMonsterStates,
                               GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, MonsterDefaults};

// One room (0,0)-(1024,1024).
FMapFixture ThingMap()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 1024, 1024, 0)};
	return {"things", rooms, MapFromPolygons(rooms, "WALL")};
}

struct FThingLevel
{
	// Members are built in declaration order, so the map is loaded before Line is looked up in it.
	// LineBetween is static and is handed no level, so swapping the two would look for the line
	// too early.
	FLevelFixture Level{ThingMap()};
	FLine &Line = FLevelFixture::LineBetween(0, 0, 1024, 0);

	FThingLevel()
	{
		// Player() writes into both of these globals, so they are kept for restoring when the
		// fixture goes. Otherwise the records would still point at bodies of a finished level.
		Level.State.Keep(G_Players).Keep(G_PlayerInGame);
		for (FActorClassInfo *info : {&MonsterInfo, &AInventoryClassInfo})
			Level.UseClass(*info);
		// A special run without an activator may act on every player in the game, so only those
		// that Player() adds may be marked as present.
		for (uint8_t &inGame : G_PlayerInGame)
			inGame = 0;
	}

	AActor *Thing(FObjectClass &type, double x, double y, int16_t tid)
	{
		AActor *thing = Level.Spawn(type, x, y);
		// The tid picks the hash bucket, so the thing leaves its old chain before the tid changes
		// and joins the new one afterwards. Linking puts it at the front, which the chain tests
		// below rely on.
		thing->UnlinkFromTIDHash();
		thing->TID = tid;
		thing->LinkToTIDHash();
		return thing;
	}
	AThingTestMonster *Monster(double x, double y, int16_t tid)
	{
		return static_cast<AThingTestMonster *>(Thing(AThingTestMonster::StaticClass, x, y, tid));
	}
	APlayerPawn *Player(int number, double x, double y, int16_t tid = 0)
	{
		APlayerPawn *body = static_cast<APlayerPawn *>(Thing(APlayerPawn::StaticClass, x, y, tid));
		// The record and the body point at each other, and the view starts at the body, which is
		// where the camera test expects it to return. Health is not matched here; a test that
		// needs both copies equal sets them itself.
		FPlayer &player = G_Players[number];
		player.body = body;
		body->playerrecord = &player;
		player.viewTarget = body;
		G_PlayerInGame[number] = 1;
		return body;
	}
};

int32_t RunSpecial(int32_t special, FLine *line, AActor *activator, std::vector<int32_t> args)
{
	// Missing arguments become 0 and anything past five is dropped, so {3} runs as 3, 0, 0, 0, 0.
	// The side is fixed to false; a test that needs the back side calls P_ExecuteLineSpecial
	// directly.
	args.resize(5);
	return P_ExecuteLineSpecial(special, line, activator, false, args[0], args[1], args[2], args[3], args[4]);
}

std::vector<AActor *> WithTid(int16_t tid)
{
	std::vector<AActor *> found;
	// A bucket mixes tids that share their low 7 bits, for example 5 and 133, so each entry's own
	// tid is compared too. The result keeps the chain order, newest link first.
	for (AActor *actor = AActor::TIDHash[tid & 127]; actor != nullptr; actor = actor->tidnext)
		if (actor->TID == tid)
			found.push_back(actor);
	return found;
}

bool IsGone(const AActor *actor)
{
	// The flag is read through the pointer, so this has to be asked while the removed object is
	// still in memory.
	return (actor->ObjectFlags & OF_PendingDestroy) != 0;
}
}  // namespace

// Tid 0 names the activator: without one most rows do nothing and say so,
// with or without a line.
TEST(ThingSpecialActivator, TidZeroActsOnTheActivatorAndMostRowsReturnZeroWithoutOne)
{
	struct FCase
	{
		int32_t Special;
		std::vector<int32_t> Args;
		int32_t WithoutActivator;
	};
	// Specials 127, 132, 176, 177 and 33 return 1 even with nobody to act on, so their result does
	// not prove that anything happened. The others return 0.
	const FCase cases[] = {
		{17, {0}, 0},         {19, {0}, 0},       {72, {0, 10, 0, 0}, 0}, {73, {5}, 0},
		{127, {0, 80}, 1},    {128, {0, 4}, 0},   {130, {0}, 0},          {131, {0}, 0},
		{132, {0}, 1},        {176, {0, 9}, 1},   {177, {3, 0, 0}, 1},    {180, {0, 3}, 0},
		{229, {0, 0}, 0},     {248, {5}, 0},      {129, {1}, 0},          {174, {1}, 0},
		{33, {}, 1},          {191, {0, 1, 0}, 0}, {18, {0}, 0},
	};
	for (bool withLine : {false, true})
	{
		for (const FCase &c : cases)
		{
			SCOPED_TRACE(c.Special);
			// Each case gets a fresh level, so no special can act on what an earlier one left
			// behind.
			FThingLevel level;
			EXPECT_EQ(RunSpecial(c.Special, withLine ? &level.Line : nullptr, nullptr, c.Args), c.WithoutActivator);
		}
	}

	FThingLevel level;
	AActor *monster = level.Monster(300, 300, 0);
	monster->MomX = Units(3);
	EXPECT_EQ(RunSpecial(19, nullptr, monster, {0}), 1);
	EXPECT_EQ(monster->MomX, 0);
	// Only the low 8 bits of the special number are kept: 0x1A5 becomes 0xA5. The arguments after
	// it move down two places, so 7 lands in args[0] and 9 in args[2].
	EXPECT_EQ(RunSpecial(127, nullptr, monster, {0, 0x1A5, 7, 8, 9}), 1);
	EXPECT_EQ(monster->Special, 0xA5);
	EXPECT_EQ(monster->args[0], 7);
	EXPECT_EQ(monster->args[2], 9);
	// The activator is renamed and must also be found in the chain of its new tid, which shows
	// that it was linked again and not just given a new number.
	EXPECT_EQ(RunSpecial(176, nullptr, monster, {0, 12}), 1);
	EXPECT_EQ(WithTid(12), std::vector<AActor *>{monster});
	EXPECT_EQ(RunSpecial(73, nullptr, monster, {5}), 1);
	EXPECT_EQ(monster->health, 35);
	// Negative damage heals: 35 + 100 would be 135, but the class's 40 is the ceiling.
	EXPECT_EQ(RunSpecial(73, nullptr, monster, {-100}), 1);
	EXPECT_EQ(monster->health, 40) << "healed up to the class's health";
	// INT_MIN has no positive counterpart in 32 bits, so turning this damage into healing must not
	// simply negate it.
	EXPECT_EQ(RunSpecial(73, nullptr, monster, {INT_MIN}), 1);
	EXPECT_EQ(monster->health, 40);
	EXPECT_EQ(RunSpecial(73, nullptr, monster, {0}), 1);
	EXPECT_LE(monster->health, 0) << "amount 0 kills";
}

TEST(ThingSpecialRaise, RaisesCorpsesThatFitAndLeavesTheRestAsTheyWere)
{
	FThingLevel level;
	// It shares tid 4 with the corpse, so the walk meets one thing it must leave alone and one it
	// can raise. One success is enough for a result of 1.
	AThingTestMonster *living = level.Monster(200, 200, 4);
	AThingTestMonster *corpse = level.Monster(400, 200, 4);
	AThingTestMonster *blocked = level.Monster(600, 200, 5);
	// The crate's centre is 10 units away, inside the monster's class radius of 16, so the blocked
	// corpse cannot return to full size here.
	level.Thing(ALevelCrate::StaticClass, 610, 200, 0);
	// Counted after all spawning, so the later + 1 comes from the raise alone.
	const int32_t monsters = LevelState.TotalMonsters;
	for (AThingTestMonster *dead : {corpse, blocked})
	{
		// The corpse is made by hand with changed flags, a shrunken size, an old target and some
		// momentum, so that whatever a raise restores or clears differs visibly from what was
		// there before.
		dead->flagword1 = (dead->flagword1 | AActor::MF_CORPSE) & ~(AActor::MF_SOLID | AActor::MF_SHOOTABLE);
		dead->health = -5;
		dead->height = Units(8);
		dead->radius = Units(4);
		dead->target = living;
		dead->MomX = Units(1);
	}
	EXPECT_EQ(RunSpecial(17, nullptr, nullptr, {4}), 1);
	EXPECT_EQ(living->health, 40);
	EXPECT_EQ(corpse->health, 40);
	EXPECT_EQ(corpse->curstate, &MonsterStates[MonsterRaise]);
	EXPECT_EQ(corpse->height, Units(56));
	EXPECT_EQ(corpse->target, nullptr);
	EXPECT_NE(corpse->flagword1 & AActor::MF_SHOOTABLE, 0u);
	EXPECT_EQ(corpse->flagword1 & AActor::MF_CORPSE, 0u);
	EXPECT_EQ(LevelState.TotalMonsters, monsters + 1);

	// A refused raise must leave flags, size and health exactly as they were, so the flags are
	// noted first.
	const uint32_t flags = blocked->flagword1;
	EXPECT_EQ(RunSpecial(17, nullptr, nullptr, {5}), 0);
	EXPECT_EQ(blocked->flagword1, flags);
	EXPECT_EQ(blocked->height, Units(8));
	EXPECT_EQ(blocked->radius, Units(4));
	EXPECT_EQ(blocked->health, -5);
	EXPECT_EQ(RunSpecial(17, nullptr, blocked, {0}), 0) << "tid 0: the activator's own result";
}

TEST(ThingSpecialThrust, PushesAlongTheByteAngleWithinTheLimitUnlessToldOtherwise)
{
	struct FCase
	{
		int32_t Angle, Force, NoLimit;
		fixed_t StartX;
		fixed_t ExpectX, ExpectY;
	};
	// A full turn is 256 steps: 0 is +x, 64 is +y and 128 is -x. The angle 64 + 256 is 320, whose
	// low 8 bits are 64 again. The last two rows start at the end of the range and must stay there
	// instead of wrapping to the other sign.
	const FCase cases[] = {
		{0, 10, 0, 0, Units(10), 0},
		{0, 100, 0, 0, ThrustThingLimit, 0},
		{128, 100, 0, 0, -ThrustThingLimit, 0},
		{64 + 256, 5, 0, 0, 0, Units(5)},  // only the low 8 bits
		{0, 100, 1, 0, Units(100), 0},
		{0, INT_MAX, 1, INT_MAX, INT_MAX, 0},
		{128, INT_MAX, 1, INT_MIN, INT_MIN, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Angle << " " << c.Force);
		FThingLevel level;
		AActor *first = level.Monster(200, 200, 3);
		AActor *second = level.Monster(400, 200, 3);
		first->MomX = second->MomX = c.StartX;
		// Here the tid is the last of the four arguments, and both things that carry it must be
		// pushed alike.
		EXPECT_EQ(RunSpecial(72, nullptr, nullptr, {c.Angle, c.Force, c.NoLimit, 3}), 1);
		for (AActor *thing : {first, second})
		{
			// Two fixed-point units of slack allow for rounding in the direction. The values are
			// compared as doubles so that a difference near INT_MAX or INT_MIN cannot overflow.
			EXPECT_NEAR(double(thing->MomX), double(c.ExpectX), 2.0);
			EXPECT_NEAR(double(thing->MomY), double(c.ExpectY), 2.0);
		}
	}
	FThingLevel level;
	AActor *thing = level.Monster(200, 200, 3);
	thing->MomZ = Units(1);
	// The force counts quarter units, so 2 << 14 is 32768, half a unit. The last argument 1 adds
	// it to the momentum already there, giving one and a half units.
	EXPECT_EQ(RunSpecial(128, nullptr, nullptr, {3, 2, 0, 1}), 1);
	EXPECT_EQ(thing->MomZ, Units(1) + (2 << 14));
	// The third argument 1 turns the push downwards, and the last argument 0 replaces the old
	// momentum instead of adding to it.
	EXPECT_EQ(RunSpecial(128, nullptr, nullptr, {3, 2, 1, 0}), 1);
	EXPECT_EQ(thing->MomZ, -(2 << 14));
	// INT_MAX quarter units do not fit in a fixed_t, so the result is held at INT_MAX.
	EXPECT_EQ(RunSpecial(128, nullptr, nullptr, {3, INT_MAX, 0, 0}), 1);
	EXPECT_EQ(thing->MomZ, INT_MAX);
}

// A walk over a tid survives what its actions do to the chain.
TEST(ThingSpecialRemove, RemovalAndTidChangesSurviveWhatTheyDoToTheWalkedChain)
{
	FThingLevel level;
	AActor *crate = level.Thing(ALevelCrate::StaticClass, 700, 700, 6);
	AActor *item = level.Thing(AInventory::StaticClass, 300, 300, 6);
	AActor *monster = level.Monster(300, 300, 6);
	// The monster now carries an item that is still on the same tid chain. Removing the monster
	// takes the item along, so a walk that had merely remembered its next entry would continue
	// from a removed object.
	monster->AddInventory(static_cast<AInventory *>(item));
	APlayerPawn *body = level.Player(0, 500, 500, 6);
	// The walk meets the body, the monster, the item and then the crate, the reverse of the order
	// they were linked in. The crate is the one behind the entries that vanish together.
	ASSERT_EQ(WithTid(6).front(), body);
	ASSERT_EQ(WithTid(6).size(), 4u);
	const int32_t monsters = LevelState.TotalMonsters;

	// Linking a thing again under tid 6 puts it back on the very chain being walked, so a careless
	// walk could meet the same things over and over.
	EXPECT_EQ(RunSpecial(176, nullptr, nullptr, {6, 6}), 1) << "a change to the same tid ends";
	EXPECT_EQ(WithTid(6).size(), 4u);

	EXPECT_EQ(RunSpecial(132, nullptr, nullptr, {6}), 1);
	EXPECT_TRUE(IsGone(monster));
	EXPECT_TRUE(IsGone(item));
	EXPECT_TRUE(IsGone(crate)) << "the thing after the removed items is reached";
	EXPECT_FALSE(IsGone(body)) << "a player's own body stays";
	EXPECT_EQ(LevelState.TotalMonsters, monsters - 1);
	// With tid 0 the player is the activator itself. The call still reports 1, yet the body is
	// kept.
	EXPECT_EQ(RunSpecial(132, nullptr, body, {0}), 1);
	EXPECT_FALSE(IsGone(body));
}

// The hate types' flags, and the hatee walk: each hater takes the next
// living shootable thing of the hatee tid after the previous one, wrapping,
// never itself.
TEST(ThingSpecialHate, TypesSetTheirFlagsAndHatersTakeTheNextHateeInTurn)
{
	struct FCase
	{
		int32_t Type;
		bool NoSight, Hunt, NoHate;
	};
	// Types 2, 4 and 6 skip the sight check, 3 and 4 hunt players, and 5 and 6 leave players out
	// of the hate.
	const FCase cases[] = {{0, false, false, false}, {1, false, false, false}, {2, true, false, false},
	                       {3, false, true, false},  {4, true, true, false},   {5, false, false, true},
	                       {6, true, false, true}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Type);
		FThingLevel level;
		AActor *hater = level.Monster(200, 200, 3);
		// Set beforehand so that the types without this flag must clear it; merely not setting it
		// would fail.
		hater->flagword3 |= AActor::MF3_NOSIGHTCHECK;
		AActor *hatee = level.Monster(600, 600, 4);
		hater->patrolgoal = hatee;
		EXPECT_EQ(RunSpecial(177, nullptr, nullptr, {3, 4, c.Type}), 1);
		EXPECT_EQ((hater->flagword3 & AActor::MF3_NOSIGHTCHECK) != 0, c.NoSight);
		EXPECT_EQ((hater->flagword3 & AActor::MF3_HUNTPLAYERS) != 0, c.Hunt);
		EXPECT_EQ((hater->flagword4 & AActor::MF4_NOHATEPLAYERS) != 0, c.NoHate);
		// Type 0 gives a target but remembers no tid, while the other types keep the hatee tid as
		// well.
		EXPECT_EQ(hater->TIDtoHate, c.Type == 0 ? 0 : 4);
		EXPECT_EQ(hater->target, hatee);
		EXPECT_EQ(hater->curstate, &MonsterStates[MonsterSee]);
	}

	// Three haters, two hatees of the same tid 5 as the haters' own: the walk
	// starts after the first hatee and wraps.
	FThingLevel level;
	std::vector<AActor *> things;
	for (int i = 0; i < 3; ++i)
		things.push_back(level.Monster(100 + 200 * i, 300, 5));
	// Chain order is the reverse of linking.
	const std::vector<AActor *> chain = WithTid(5);
	// The goal is a crate that is not in the chain, so a target found in the chain must come from
	// the hatee walk.
	for (AActor *thing : chain)
		thing->patrolgoal = level.Level.Spawn<ALevelCrate>(900, 900);
	// Each hater starts after the previous hatee and passes over itself: entry 0 takes 1, entry 1
	// takes 2, and entry 2 wraps round to 0.
	EXPECT_EQ(RunSpecial(177, nullptr, nullptr, {5, 5, 1}), 1);
	EXPECT_EQ(chain[0]->target, chain[1]);
	EXPECT_EQ(chain[1]->target, chain[2]);
	EXPECT_EQ(chain[2]->target, chain[0]);

	// Type 1 with one living thing of both tids: settings, no target.
	FThingLevel lone;
	AActor *only = lone.Monster(300, 300, 5);
	only->patrolgoal = lone.Level.Spawn<ALevelCrate>(900, 900);
	// The walk finds no candidate but the hater itself, so there is no target, but the tid to hate
	// is still stored and the result is 1.
	EXPECT_EQ(RunSpecial(177, nullptr, nullptr, {5, 5, 1}), 1);
	EXPECT_EQ(only->TIDtoHate, 5);
	EXPECT_EQ(only->target, nullptr);

	// Type 0 with hatee tid 0: the activator at once; a player activator
	// cannot be the hater.
	FThingLevel open;
	AActor *angry = open.Monster(300, 300, 7);
	APlayerPawn *body = open.Player(0, 600, 600);
	// As the hatee, tid 0 means the activator. In the second call tid 0 stands in the hater's
	// place and names the player, which is refused with 0.
	EXPECT_EQ(RunSpecial(177, nullptr, body, {7, 0, 0}), 1);
	EXPECT_EQ(angry->target, body);
	EXPECT_EQ(RunSpecial(177, nullptr, body, {0, 7, 0}), 0);
}

TEST(ThingSpecialCamera, ViewsTheCameraAndComesBackWithoutOne)
{
	FThingLevel level;
	APlayerPawn *first = level.Player(0, 200, 200);
	APlayerPawn *second = level.Player(1, 400, 200);
	AActor *camera = level.Thing(ALevelItem::StaticClass, 600, 600, 8);

	// The third argument 1 sets PLF_VIEWTOBODY beside the camera. Only the activator's view moves;
	// the second player keeps his own body.
	EXPECT_EQ(RunSpecial(237, nullptr, first, {8, 0, 1}), 1);
	EXPECT_EQ(G_Players[0].viewTarget, camera);
	EXPECT_NE(G_Players[0].stateFlags & PLF_VIEWTOBODY, 0u);
	EXPECT_EQ(G_Players[1].viewTarget, second);
	// Camera tid 0 returns the view to the player's own body and also clears the flag left by the
	// call before.
	EXPECT_EQ(RunSpecial(237, nullptr, first, {0, 0, 0}), 1);
	EXPECT_EQ(G_Players[0].viewTarget, first);
	EXPECT_EQ(G_Players[0].stateFlags & PLF_VIEWTOBODY, 0u);

	EXPECT_EQ(RunSpecial(237, nullptr, nullptr, {8, 0, 0}), 1) << "no activator: every player";
	EXPECT_EQ(G_Players[0].viewTarget, camera);
	EXPECT_EQ(G_Players[1].viewTarget, camera);
	EXPECT_EQ(RunSpecial(237, nullptr, nullptr, {0, 0, 0}), 1);
	EXPECT_EQ(G_Players[1].viewTarget, second);
}

TEST(ThingSpecialPlayerProperty, FlagsForTheActivatorOrEveryPlayerAndNothingForUnknownProperties)
{
	struct FCase
	{
		int32_t Property;
		uint32_t Flag;
	};
	const FCase cases[] = {{0, PLF_FROZEN},     {1, PLF_NOTARGET}, {2, PLF_INSTANTSWITCH},
	                       {3, PLF_FLYCHEAT},   {4, PLF_LOCKED}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Property);
		FThingLevel level;
		APlayerPawn *first = level.Player(0, 200, 200);
		level.Player(1, 400, 200);
		// The arguments are who, on or off, and the property. A first argument of 0 touches the
		// activator alone, and 1 reaches every player, so that form also works without an
		// activator.
		EXPECT_EQ(RunSpecial(191, nullptr, first, {0, 1, c.Property}), 1);
		EXPECT_EQ(G_Players[0].stateFlags & c.Flag, c.Flag);
		EXPECT_EQ(G_Players[1].stateFlags & c.Flag, 0u);
		EXPECT_EQ(RunSpecial(191, nullptr, nullptr, {1, 1, c.Property}), 1);
		EXPECT_EQ(G_Players[1].stateFlags & c.Flag, c.Flag);
		// Flying needs more than the player flag: the body itself must lose gravity and enter
		// flight mode.
		if (c.Property == 3)
		{
			EXPECT_NE(first->flagword1 & AActor::MF_NOGRAVITY, 0u);
			EXPECT_NE(first->flagword2 & AActor::MF2_FLIGHTMODE, 0u);
		}
		EXPECT_EQ(RunSpecial(191, nullptr, first, {1, 0, c.Property}), 1);
		EXPECT_EQ(G_Players[0].stateFlags & c.Flag, 0u);
	}
	FThingLevel level;
	APlayerPawn *body = level.Player(0, 200, 200);
	const uint32_t flags = G_Players[0].stateFlags;
	// Both ends of the int range are included because a property used as an index or shift count
	// must be checked before use. A refusal returns 0 and changes no player flag.
	for (int32_t property : {13, 14, 16, -1, INT_MIN, INT_MAX})
	{
		SCOPED_TRACE(property);
		EXPECT_EQ(RunSpecial(191, nullptr, body, {0, 1, property}), 0);
		EXPECT_EQ(G_Players[0].stateFlags, flags);
	}
	// Property 9 switches a flag of the level instead of one in the player record.
	EXPECT_EQ(RunSpecial(191, nullptr, body, {0, 1, 9}), 1);
	EXPECT_NE(LevelState.Flags2 & LEVEL2_MapRevealed, 0u);
	EXPECT_EQ(RunSpecial(191, nullptr, body, {0, 0, 9}), 1);
	EXPECT_EQ(LevelState.Flags2 & LEVEL2_MapRevealed, 0u);
}

TEST(ThingSpecialHealth, HealThingHoldsToTheMaximumAndCopiesToThePlayer)
{
	struct FCase
	{
		int32_t Amount, Maximum, Health, Expect;
	};
	// 100 + 50 reaches the maximum of 150 exactly. A maximum of 1 gives a ceiling of 200 here, so
	// 190 + 30 ends at 200. Health of 160, already above a maximum of 150, is not lowered, and
	// adding INT_MAX must not overflow.
	const FCase cases[] = {{50, 150, 100, 150}, {30, 150, 100, 130}, {30, 1, 190, 200}, {30, 150, 160, 160},
	                       {INT_MAX, 1, 100, 200}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Amount);
		FThingLevel level;
		APlayerPawn *body = level.Player(0, 200, 200);
		// Health is held both in the body and in the player record, so both start equal and both
		// are checked afterwards.
		body->health = G_Players[0].health = c.Health;
		EXPECT_EQ(RunSpecial(248, nullptr, body, {c.Amount, c.Maximum}), 1);
		EXPECT_EQ(body->health, c.Expect);
		EXPECT_EQ(G_Players[0].health, c.Expect);
	}
}

TEST(ThingSpecialGoal, SetGoalNeedsATidAndFindsNoPatrolPointInAGameWithout)
{
	FThingLevel level;
	AActor *walker = level.Monster(200, 200, 3);
	level.Thing(ALevelItem::StaticClass, 600, 600, 4);
	// A goal that is not null beforehand shows that the special really writes null when it finds
	// no patrol point.
	walker->patrolgoal = walker;
	// Even with an activator present, tid 0 is refused here. The second call finds the walker
	// through its tid 3, and its third argument, 2, becomes a wait of 2 * TICRATE tics.
	EXPECT_EQ(RunSpecial(229, nullptr, walker, {0, 4, 2, 1}), 0);
	EXPECT_EQ(RunSpecial(229, nullptr, nullptr, {3, 4, 2, 1}), 1);
	EXPECT_EQ(walker->patrolgoal, nullptr) << "no class named PatrolPoint here";
	EXPECT_EQ(walker->reactiontime, 2 * TICRATE);
	EXPECT_NE(walker->flagword5 & AActor::MF5_CHASEGOAL, 0u);
	EXPECT_EQ(RunSpecial(229, nullptr, nullptr, {9, 4, 2, 1}), 0);
}

TEST(ThingSpecialDestroy, TidZeroKillsEveryMonsterAndATidHurtsItsShootableThings)
{
	FThingLevel level;
	AActor *first = level.Monster(200, 200, 0);
	AActor *second = level.Monster(400, 200, 3);
	AActor *crate = level.Thing(ALevelCrate::StaticClass, 600, 200, 3);
	// Health of 25 instead of the class's 40 shows that the damage follows the thing's current
	// health.
	second->health = 25;
	EXPECT_EQ(RunSpecial(133, nullptr, nullptr, {3, 0}), 1);
	EXPECT_LE(second->health, 0) << "damage equal to its health";
	EXPECT_EQ(first->health, 40);
	EXPECT_FALSE(IsGone(crate)) << "not shootable";
	// Here tid 0 does not mean the activator, since there is none: it reaches the monster that the
	// call for tid 3 left at 40.
	EXPECT_EQ(RunSpecial(133, nullptr, nullptr, {0}), 1);
	EXPECT_LE(first->health, 0);
}

TEST(ThingSpecialTranslation, ScriptTranslationsTheActivatorsOrTheClassDefault)
{
	struct FCase
	{
		int32_t Value;
		bool WithActivator;
		uint32_t Expect;
	};
	// The upper 16 bits choose the kind of table and the lower 16 the entry. Script numbers count
	// from 1, so 1 gives entry 0 and 65534 gives entry 65533.
	const uint32_t scripted = uint32_t(TRANSLATION_LevelScripted) << 16;
	const FCase cases[] = {{1, false, scripted},          {65534, false, scripted | 65533},
	                       {-1, true, 0x30007},           {-1, false, 0},
	                       {0, true, 0},                  {65535, true, 0},
	                       {INT_MIN, true, 0}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Value);
		FThingLevel level;
		AActor *activator = level.Monster(200, 200, 0);
		AActor *thing = level.Monster(400, 200, 3);
		activator->translation = 0x30007;
		// The thing starts with a translation that no case expects, so a reset to the class
		// default of 0 is visible, and so is a copy of the activator's 0x30007.
		thing->translation = 0x10002;
		EXPECT_EQ(RunSpecial(180, nullptr, c.WithActivator ? activator : nullptr, {3, c.Value}), 1);
		EXPECT_EQ(thing->translation, c.Expect);
	}
	FThingLevel level;
	EXPECT_EQ(RunSpecial(180, nullptr, nullptr, {3, 1}), 0) << "no thing of the tid";
}

// A conversation starts only with a living talker out of combat that has a
// node, for a living player's own body; a refusal keeps a line's special.
TEST(ThingSpecialConversation, StartsOnlyForALivingPlayerAndAWillingTalker)
{
	struct FCase
	{
		const char *Name;
		int32_t Health;
		bool InCombat, Node, PlayerActivator, DeadPlayer;
		int32_t Expect;
	};
	const FCase cases[] = {
		{"willing", 40, false, true, true, false, 1},    {"in combat", 40, true, true, true, false, 0},
		{"no node", 40, false, false, true, false, 0},   {"dead talker", 0, false, true, true, false, 0},
		{"monster user", 40, false, true, false, false, 0}, {"dead user", 40, false, true, true, true, 0},
	};
	// The special needs a node pointer that is not null. Static storage gives it a stable, zeroed
	// and aligned block to point at instead of a real conversation.
	alignas(8) static char node[64];
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FThingLevel level;
		AActor *talker = level.Monster(400, 400, 3);
		talker->health = c.Health;
		if (c.InCombat)
			talker->flagword4 |= AActor::MF4_INCOMBAT;
		talker->dialoguenode = c.Node ? reinterpret_cast<FConversationNode *>(node) : nullptr;
		// The cast gives both branches the common type AActor *, as a player pawn and the test
		// monster are unrelated pointer types here.
		AActor *user = c.PlayerActivator ? static_cast<AActor *>(level.Player(0, 200, 200)) : level.Monster(200, 200, 0);
		user->health = c.DeadPlayer ? 0 : 100;
		EXPECT_EQ(RunSpecial(18, nullptr, user, {3, 1}), c.Expect);
		EXPECT_EQ(RunSpecial(18, nullptr, user, {0, 1}), 0) << "tid 0 names no talker";
	}
}

// Rows that need a class of another game or an item the activator lacks
// refuse: no "Communicator" class here, no puzzle item carried.
TEST(ThingSpecialRefusal, MessagesAndPuzzlesRefuseWhatTheActivatorCannotUse)
{
	FThingLevel level;
	APlayerPawn *body = level.Player(0, 200, 200);
	// A precondition of the refusals below: if that class were registered, special 174 could have
	// something to work with.
	ASSERT_EQ(FObjectClass::FindClassNamed("Communicator"), nullptr);
	for (bool backSide : {false, true})
	{
		// Called directly because RunSpecial fixes the side to false. The refusal must hold for
		// both sides, with and without a line.
		EXPECT_EQ(P_ExecuteLineSpecial(174, &level.Line, body, backSide, 3, 1, 0, 0, 0), 0);
		EXPECT_EQ(P_ExecuteLineSpecial(174, nullptr, body, backSide, 3, 0, 1, 1, 0), 0);
	}
	EXPECT_EQ(RunSpecial(129, nullptr, body, {4}), 0);
	AActor *monster = level.Monster(400, 400, 0);
	EXPECT_EQ(RunSpecial(174, nullptr, monster, {3}), 0) << "no player record";
}

TEST(ThingSpecialPlayerProperty, PowerupsAreGivenAsNewItemsAndTakenAway)
{
	struct FCase
	{
		int32_t Property;
		FObjectClass *Type;
	};
	const FCase cases[] = {{5, &APowerInvulnerable::StaticClass}, {6, &APowerStrength::StaticClass},
	                       {7, &APowerInvisibility::StaticClass}, {8, &APowerIronFeet::StaticClass},
	                       {10, &APowerLightAmp::StaticClass},    {11, &APowerWeaponLevel2::StaticClass},
	                       {12, &APowerFlight::StaticClass},      {15, &APowerSpeed::StaticClass}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Property);
		FThingLevel level;
		for (FActorClassInfo *info :
		     {&APowerupClassInfo, &APowerInvulnerableClassInfo, &APowerStrengthClassInfo,
		      &APowerInvisibilityClassInfo, &APowerIronFeetClassInfo, &APowerLightAmpClassInfo,
		      &APowerWeaponLevel2ClassInfo, &APowerFlightClassInfo, &APowerSpeedClassInfo})
			level.Level.UseClass(*info);
		// Runs when the fixture's scoped state unwinds, so that thinkers of these power classes do
		// not remain on the list for the next case.
		level.Level.State.OnExit([] { DThinker::ClearAllThinkers(); });
		APlayerPawn *first = level.Player(0, 200, 200);
		APlayerPawn *second = level.Player(1, 400, 200);
		EXPECT_EQ(RunSpecial(191, nullptr, first, {0, 1, c.Property}), 1);
		AInventory *given = first->FindInventory(c.Type);
		// Stops the test here on null, since the pointer is read again after the item has been
		// taken away.
		ASSERT_NE(given, nullptr);
		EXPECT_EQ(second->FindInventory(c.Type), nullptr);
		EXPECT_EQ(RunSpecial(191, nullptr, first, {0, 0, c.Property}), 1);
		// The same item that was given must be destroyed, not just dropped from the player's
		// inventory.
		EXPECT_TRUE(IsGone(given));
	}
}

TEST(ThingSpecialForceField, HurtsAndThrowsTheActivatorBack)
{
	FThingLevel level;
	AActor *monster = level.Monster(300, 300, 0);
	// Facing along +x makes the throw back a pure -x push, so MomY can be compared with exactly 0.
	monster->Angle = 0;
	EXPECT_EQ(RunSpecial(33, &level.Line, monster, {}), 1);
	EXPECT_EQ(monster->health, 40 - ForceFieldDamage);
	EXPECT_EQ(monster->MomX, -ForceFieldThrust);
	EXPECT_EQ(monster->MomY, 0);
}

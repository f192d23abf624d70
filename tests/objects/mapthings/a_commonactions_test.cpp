// The common action functions: the flag switches, the non-blocking step with
// what it drops, and the ice death from freezing through the shattering into
// chunks (their number, cap, placement and states) to a player's head.
#include "objects/a_commonactions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actordefs/d_dropitems.h"
#include "actordefs/info.h"
#include "core/dobject.h"
#include "core/m_random.h"
#include "objects/inventory/a_inventory.h"
#include "objects/mapthings/a_icechunk.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/world/p_lnspec.h"
#include "play/world/p_terrain.h"
#include "render/r_things.h"
#include "tests/objects/mapthings/commonactions_support.h"

namespace
{
using FAction = void (*)(AActor *);

TEST(FlagSwitch, EachSwitchChangesOnlyItsFlags)
{
	FCommonLevel level;
	constexpr uint32_t Invulnerable = AActor::MF2_INVULNERABLE, Reflective = AActor::MF2_REFLECTIVE;
	struct FCase
	{
		const char *What;
		FAction Action;
		// The starting words hold neighbouring bits besides the one being switched, such as
		// MF_SOLID or the draw bit 1. Whole words are compared afterwards, so touching a neighbour
		// fails the case.
		uint32_t Flags1, Flags2, Draw;
		// The shootable pair works on two words at once: one switch sets MF_SHOOTABLE and clears
		// MF2_NONSHOOTABLE, the other does the reverse.
		uint32_t ExpectFlags1, ExpectFlags2, ExpectDraw;
	} cases[] = {
		{"hide", A_HideThing, 0, 0, 0, 0, 0, RF_Invisible},
		{"unhide", A_UnHideThing, 0, 0, RF_Invisible | 1, 0, 0, 1},
		{"invulnerable", A_SetInvulnerable, 0, Reflective, 0, 0, Reflective | Invulnerable, 0},
		{"not invulnerable", A_UnSetInvulnerable, 0, Reflective | Invulnerable, 0, 0, Reflective, 0},
		{"reflective", A_SetReflective, 0, Invulnerable, 0, 0, Reflective | Invulnerable, 0},
		{"not reflective", A_UnSetReflective, 0, Reflective | Invulnerable, 0, 0, Invulnerable, 0},
		{"both", A_SetReflectiveInvulnerable, 0, AActor::MF2_FLOORCLIP, 0, 0,
		 AActor::MF2_FLOORCLIP | Reflective | Invulnerable, 0},
		{"neither", A_UnSetReflectiveInvulnerable, 0, AActor::MF2_FLOORCLIP | Reflective | Invulnerable, 0, 0,
		 AActor::MF2_FLOORCLIP, 0},
		{"shootable", A_SetShootable, AActor::MF_SOLID, AActor::MF2_NONSHOOTABLE, 0,
		 AActor::MF_SOLID | AActor::MF_SHOOTABLE, 0, 0},
		{"not shootable", A_UnSetShootable, AActor::MF_SOLID | AActor::MF_SHOOTABLE, 0, 0, AActor::MF_SOLID,
		 AActor::MF2_NONSHOOTABLE, 0},
		{"no gravity", A_NoGravity, AActor::MF_SOLID, 0, 0, AActor::MF_SOLID | AActor::MF_NOGRAVITY, 0, 0},
	};
	ACommonMonster *monster = level.Monster();
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		// One monster serves every case, so all the words are set anew and no case depends on the
		// one before.
		monster->flagword1 = c.Flags1;
		monster->flagword2 = c.Flags2;
		monster->drawflags = c.Draw;
		// Half gravity is neither the full value A_Gravity sets nor the eighth A_LowGravity sets,
		// so a switch that wrote either would be noticed. A_NoGravity must set its flag and leave
		// this value alone.
		monster->gravity = FRACUNIT / 2;
		c.Action(monster);
		EXPECT_EQ(monster->flagword1, c.ExpectFlags1);
		EXPECT_EQ(monster->flagword2, c.ExpectFlags2);
		EXPECT_EQ(monster->drawflags, c.ExpectDraw);
		EXPECT_EQ(monster->gravity, FRACUNIT / 2);
	}
}

TEST(FlagSwitch, GravityAndFloorClipSwitchesSetTheirValues)
{
	FCommonLevel level;
	ACommonMonster *monster = level.Monster();
	monster->flagword1 = AActor::MF_NOGRAVITY | AActor::MF_SOLID;
	monster->gravity = FRACUNIT / 2;
	A_Gravity(monster);
	EXPECT_EQ(monster->flagword1, AActor::MF_SOLID);
	EXPECT_EQ(monster->gravity, FRACUNIT);
	// The flag is put back so that A_LowGravity has something to clear; it must lift the
	// no-gravity state as well as set the value.
	monster->flagword1 |= AActor::MF_NOGRAVITY;
	A_LowGravity(monster);
	EXPECT_EQ(monster->flagword1, AActor::MF_SOLID);
	EXPECT_EQ(monster->gravity, FRACUNIT / 8);

	// The foot clip comes from the terrain of the floor it stands on.
	level.State.Hold(Terrains);
	const int texture = FLevelFixture::SectorAt(512, 512).FloorTexture;
	// Sized so that the floor's own texture number is a valid index into the map.
	Terrains.Reset(texture + 1);
	FTerrainRecord deep;
	deep.footclip = 10 * FRACUNIT;
	// The pushed record becomes terrain 1, since the table already has an entry 0 after Reset. The
	// map line below depends on that number.
	Terrains.TerrainTable.Push(deep);
	Terrains.FlatTerrainMap[unsigned(texture)] = 1;
	monster->flagword2 = 0;
	A_SetFloorClip(monster);
	EXPECT_EQ(monster->flagword2, AActor::MF2_FLOORCLIP);
	EXPECT_EQ(monster->footclip, 10 * FRACUNIT);
	// Both the flag and the clip depth must go; a depth left behind would outlast the switch.
	A_UnSetFloorClip(monster);
	EXPECT_EQ(monster->flagword2, 0u);
	EXPECT_EQ(monster->footclip, 0);
}

// A full circle is 2^32, so one of eight directions is 0x20000000, and direction 5 gives 5 *
// 0x20000000 = 0xA0000000. Values of 8 and above are no direction and leave the angle as it is.
TEST(FlagSwitch, FacingTheMovementDirectionTurnsBy45DegreesAStep)
{
	FCommonLevel level;
	ACommonMonster *monster = level.Monster();
	const struct
	{
		uint8_t Direction;
		angle_t Expect;
	} cases[] = {{0, 0}, {1, 0x20000000}, {2, 0x40000000}, {5, 0xA0000000}, {7, 0xE0000000},
	             {8, 0x12345678}, {200, 0x12345678}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(int(c.Direction));
		// No multiple of 45 degrees, so an angle that was left alone cannot be mistaken for one
		// that was set.
		monster->Angle = 0x12345678;
		monster->movedir = c.Direction;
		monster->FaceMovementDirection();
		EXPECT_EQ(monster->Angle, c.Expect);
	}
}

TEST(NoBlockingDropItem, TheListDropsInOrderElseTheClassDropsAndPlayersDropNothing)
{
	FCommonLevel level;
	const FObjectClass *item = &ACommonItem::StaticClass, *other = &ACommonOtherItem::StaticClass;
	// Without a list the class drops its own items.
	A_NoBlocking(level.Monster());
	EXPECT_TRUE(level.Recording.Calls.Drops.empty());
	EXPECT_EQ(ACommonMonster::ClassDrops, 1);

	// The second and third entries name no usable class. They must be passed over without ending
	// the list, so that the fourth still drops.
	DEF_SetItemList(&ACommonMonster::StaticClass, {{FNameRef("CommonItem"), 255, 5, nullptr},
	                                               {FNameRef(NAME_None), 255, 1, nullptr},
	                                               {FNameRef("NoSuchDropClass"), 255, 1, nullptr},
	                                               {FNameRef("CommonOtherItem"), 0, -1, nullptr}});
	DEF_SetItemList(&ACommonBody::StaticClass, {{FNameRef("CommonItem"), 255, 1, nullptr}});
	ACommonMonster *listed = level.Monster();
	A_NoBlocking(listed);
	// The count is asserted because the references below would otherwise index past the end of the
	// vector.
	ASSERT_EQ(level.Recording.Calls.Drops.size(), 2u);
	const FDropCall &first = level.Recording.Calls.Drops[0], &second = level.Recording.Calls.Drops[1];
	EXPECT_EQ(first.Source, listed);
	EXPECT_EQ(first.Type, item);
	EXPECT_EQ(first.Amount, 5);
	EXPECT_EQ(first.Chance, 255);
	EXPECT_EQ(second.Type, other);
	EXPECT_EQ(second.Amount, -1);
	// Chance 0 and amount -1 arrive just as listed, so A_NoBlocking neither rolls the chance nor
	// corrects the amount; both are left to the drop call.
	EXPECT_EQ(second.Chance, 0);
	// Still 1 from the first monster: a list replaces the class's own drops and does not add to
	// them.
	EXPECT_EQ(ACommonMonster::ClassDrops, 1);
	EXPECT_EQ(listed->flagword1 & AActor::MF_SOLID, 0u);
	level.Recording.Calls.Drops.clear();

	// A player class lists start items, which a body never drops.
	ACommonBody *body = level.Body();
	// Set by hand so that the check below proves the body stops blocking even though its list is
	// ignored.
	body->flagword1 |= AActor::MF_SOLID;
	A_NoBlocking(body);
	EXPECT_TRUE(level.Recording.Calls.Drops.empty());
	EXPECT_EQ(body->flagword1 & AActor::MF_SOLID, 0u);
}

TEST(NoBlockingDropItem, AListedItemIsMadeBesideTheCorpse)
{
	FCommonLevel level;
	// Lets the recorded call go on to the real drop, so there is an actual item in the level to
	// look at.
	level.Recording.PassOn = true;
	DEF_SetItemList(&ACommonMonster::StaticClass, {{FNameRef("CommonItem"), 255, 3, nullptr}});
	ACommonMonster *monster = level.Monster(300, 400);
	A_NoBlocking(monster);
	const std::vector<AActor *> items = FCommonLevel::ActorsOf(ACommonItem::StaticClass);
	ASSERT_EQ(items.size(), 1u);
	EXPECT_EQ(items[0]->X, monster->X);
	EXPECT_EQ(items[0]->Y, monster->Y);
	EXPECT_NE(items[0]->flagword1 & AActor::MF_DROPPED, 0u);
	EXPECT_EQ(static_cast<AInventory *>(items[0])->Amount, 3);
}

TEST(NoBlockingDropItem, AStealthyCorpseTurnsFullyVisible)
{
	FCommonLevel level;
	struct FCase
	{
		const char *What;
		uint32_t Flags1;
		fixed_t ExpectAlpha;
		int8_t ExpectFadeDirection;
	} cases[] = {
		{"stealthy", AActor::MF_STEALTH | AActor::MF_SOLID, FRACUNIT, 0},
		{"not stealthy", AActor::MF_SOLID, FRACUNIT / 4, -1},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		ACommonMonster *monster = level.Monster();
		monster->flagword1 = c.Flags1;
		// A quarter visible and fading out. The stealthy case must jump to full and stop fading,
		// and the other must keep both values.
		monster->alpha = FRACUNIT / 4;
		monster->fadedir = -1;
		A_NoBlocking(monster);
		EXPECT_EQ(monster->alpha, c.ExpectAlpha);
		EXPECT_EQ(monster->fadedir, c.ExpectFadeDirection);
		// MF_STEALTH itself stays set; only MF_SOLID is taken away.
		EXPECT_EQ(monster->flagword1, c.Flags1 & ~AActor::MF_SOLID);
	}
}

// Special 80's runs, by activator and arguments.
struct FSpecialRun
{
	FLine *Line;
	AActor *Activator;
	bool BackSide;
	std::vector<int32_t> Args;
};
// The handler is a plain function with no place for a context pointer, so its records go into a
// variable at namespace scope.
std::vector<FSpecialRun> SpecialRuns;
constexpr int RecordedSpecial = 80;

int32_t RecordSpecial(FLine *line, AActor *activator, bool backSide, int32_t a0, int32_t a1, int32_t a2, int32_t a3,
                      int32_t a4)
{
	SpecialRuns.push_back({line, activator, backSide, {a0, a1, a2, a3, a4}});
	return 1;
}

TEST(IceDeath, FreezingMakesAPushableCorpseForDrawnTicsAndRunsAMonsterSpecial)
{
	FCommonLevel level;
	// Puts the recorder in place of the handler for special 80, the number each actor below
	// carries.
	level.State.Hold(LineSpecialHandlers[RecordedSpecial], RecordSpecial).Hold(SpecialRuns);
	struct FCase
	{
		const char *What;
		bool Player;
		uint32_t Flags3;
		bool ExpectSpecial;
	} cases[] = {
		{"a monster runs its special", false, AActor::MF3_ISMONSTER, true},
		{"a thing that is no monster keeps it", false, 0, false},
		{"a player's body keeps it and its screen clears", true, AActor::MF3_ISMONSTER, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		SpecialRuns.clear();
		level.Recording.Calls.Sounds.clear();
		AActor *actor = c.Player ? static_cast<AActor *>(level.Body()) : level.Monster();
		actor->flagword1 = AActor::MF_STEALTH;
		actor->flagword2 = 0;
		actor->flagword3 = c.Flags3;
		actor->alpha = 0;
		actor->fadedir = 1;
		// The low height must be replaced by 56 units, so the frozen corpse can be hit and pushed
		// at its full size.
		actor->height = 3 * FRACUNIT;
		actor->Special = RecordedSpecial;
		for (int i = 0; i < 5; ++i)
			actor->args[i] = 10 + i;
		// Each counter starts at 7 in every case, so the monster cases also show that freezing
		// something else leaves the player's screen alone.
		G_Players[0].painFlashCount = G_Players[0].pickupFlashCount = G_Players[0].poisonLeft = 7;
		// The stream is seeded right before the call, and StreamDraws works out the same numbers
		// from the same seed. A draw taken in between would shift the sequence.
		FCommonLevel::Seed("FreezeDeath", 4321);
		const std::vector<int> draws = StreamDraws(4321, 2);

		A_FreezeDeath(actor);
		// With draws from 0 to 255 the corpse stays frozen between 75 and 585 tics.
		EXPECT_EQ(actor->statetics, 75 + draws[0] + draws[1]);
		// The stealth flag survives, so the visibility checks below prove that the alpha and the
		// fade are reset in spite of it.
		EXPECT_EQ(actor->flagword1, AActor::MF_STEALTH | AActor::MF_SOLID | AActor::MF_SHOOTABLE |
		                                AActor::MF_NOBLOOD | AActor::MF_ICECORPSE);
		EXPECT_EQ(actor->flagword2,
		          AActor::MF2_PUSHABLE | AActor::MF2_SLIDESONWALLS | AActor::MF2_CANPASS | AActor::MF2_TELESTOMP);
		EXPECT_EQ(actor->flagword3, c.Flags3 | AActor::MF3_CRASHED);
		EXPECT_EQ(actor->height, 56 * FRACUNIT);
		EXPECT_EQ(actor->alpha, FRACUNIT);
		EXPECT_EQ(actor->fadedir, 0);
		ASSERT_EQ(level.Recording.Calls.Sounds.size(), 1u);
		EXPECT_EQ(level.Recording.Calls.Sounds[0].Name, "misc/freeze");
		EXPECT_EQ(level.Recording.Calls.Sounds[0].Flags, 4);
		const int32_t expectCounters = c.Player ? 0 : 7;
		EXPECT_EQ(G_Players[0].painFlashCount, expectCounters);
		EXPECT_EQ(G_Players[0].pickupFlashCount, expectCounters);
		EXPECT_EQ(G_Players[0].poisonLeft, expectCounters);
		if (!c.ExpectSpecial)
		{
			EXPECT_TRUE(SpecialRuns.empty());
			EXPECT_EQ(actor->Special, RecordedSpecial);
			continue;
		}
		ASSERT_EQ(SpecialRuns.size(), 1u);
		EXPECT_EQ(SpecialRuns[0].Line, nullptr);
		EXPECT_EQ(SpecialRuns[0].Activator, actor);
		EXPECT_FALSE(SpecialRuns[0].BackSide);
		EXPECT_EQ(SpecialRuns[0].Args, (std::vector<int32_t>{10, 11, 12, 13, 14}));
		// Cleared once it has run, so a later step in the corpse's life cannot run the same
		// special again.
		EXPECT_EQ(actor->Special, 0);
	}
}

TEST(IceDeath, ASlidingCorpseRetriesEvery105TicsAndShattersOnceAtRest)
{
	FCommonLevel level;
	ACommonMonster *monster = level.Monster();
	monster->MomX = FRACUNIT;
	// Entering the state calls its action at once. The corpse is moving, so instead of shattering
	// the action sets the wait to 105 tics.
	ASSERT_TRUE(P_EnterState(monster, &AActorStates[AActor::S_ActorFreezeChunks]));
	for (int retry = 0; retry < 2; ++retry)
	{
		EXPECT_EQ(monster->statetics, 105);
		// The 105th countdown brings the action round again, which finds momentum and sets another
		// 105. That is why the check at the top holds on the second pass too.
		for (int tic = 0; tic < 105; ++tic)
			P_CountDownState(monster);
	}
	EXPECT_TRUE(FCommonLevel::ActorsOf(AIceChunk::StaticClass).empty());
	EXPECT_TRUE(level.Recording.Calls.Sounds.empty());
	EXPECT_EQ(ACommonMonster::Destroys, 0);

	monster->MomX = 0;
	// The wait was just renewed, so coming to rest has no effect until these tics are used up. The
	// corpse shatters on the last one, so the loop never counts down a destroyed monster.
	for (int tic = 0; tic < 105; ++tic)
		P_CountDownState(monster);
	EXPECT_FALSE(FCommonLevel::ActorsOf(AIceChunk::StaticClass).empty());
	EXPECT_EQ(ACommonMonster::Destroys, 1);
	ASSERT_EQ(level.Recording.Calls.Sounds.size(), 1u);
	EXPECT_EQ(level.Recording.Calls.Sounds[0].Name, "misc/icebreak");
	EXPECT_EQ(level.Recording.Calls.Sounds[0].Flags, 4);
}

void ClearChunks()
{
	// This takes every actor, not just chunks, so monsters from an earlier case go as well and
	// pointers to them must not be used afterwards.
	for (AActor *chunk : FCommonLevel::ActorsOf(AActor::StaticClass))
		chunk->Destroy();
	// Destroy only marks an object as pending; this call removes the marked ones, so the next
	// count starts from nothing.
	DObject::DestroyPendingObjects();
}

TEST(IceDeath, TheChunkCountFollowsTheCorpsesSizeAndTheDraw)
{
	FCommonLevel level;
	struct FCase
	{
		const char *What;
		fixed_t Radius, Height;
		uint32_t Seed;
		// The cases fit radius times height in whole units, divided by 32: 20 * 56 / 32 = 35, and
		// 8 * 16 / 32 = 4. Anything below 24 is raised to it, and one more chunk is always made,
		// hence 25. The huge corpse would come to 1875 and is capped.
		int Expect;  // -1: 35 + (spread % 8) + 1
	} cases[] = {
		{"radius 20, height 56", 20 * FRACUNIT, 56 * FRACUNIT, 1, -1},
		{"another draw", 20 * FRACUNIT, 56 * FRACUNIT, 77, -1},
		{"a third", 20 * FRACUNIT, 56 * FRACUNIT, 90001, -1},
		{"a small thing makes 25", 2 * FRACUNIT, 50 * FRACUNIT, 5, 25},
		{"a thing of no size too", 0, 0, 5, 25},
		{"four raised to 24", 8 * FRACUNIT, 16 * FRACUNIT, 5, 25},
		{"a huge corpse makes at most 1024", 500 * FRACUNIT, 120 * FRACUNIT, 5, 1024},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		ClearChunks();
		ACommonMonster *monster = level.Monster();
		monster->radius = c.Radius;
		monster->height = c.Height;
		FCommonLevel::Seed("FreezeDeathChunks", c.Seed);
		const std::vector<int> draws = StreamDraws(c.Seed, 2);
		// The remainder keeps the sign of the difference, so it runs from -7 to 7 and the count
		// from 29 to 43.
		const int expect = c.Expect >= 0 ? c.Expect : 35 + (draws[0] - draws[1]) % 8 + 1;
		A_FreezeDeathChunks(monster);
		const size_t made = FCommonLevel::ActorsOf(AIceChunk::StaticClass).size();
		EXPECT_EQ(made, size_t(expect));
		EXPECT_GE(made, 25u);
		// The upper bound holds only for the drawn cases; the capped corpse goes far beyond it.
		if (c.Expect < 0)
		{
			EXPECT_LE(made, 43u);
		}
		EXPECT_NE(monster->ObjectFlags & OF_PendingDestroy, 0u);
	}
}

TEST(IceDeath, TheFirstChunkLiesStartsAndFliesByTheDraws)
{
	FCommonLevel level;
	ACommonMonster *monster = level.Monster(400, 300);
	monster->alpha = FRACUNIT / 3;
	monster->renderstyle = 5;
	FCommonLevel::Seed("FreezeDeathChunks", 2024);
	// Two draws for the count, then per chunk: x, y, z, state, and two
	// differences of momentum.
	const std::vector<int> draws = StreamDraws(2024, 10);
	A_FreezeDeathChunks(monster);
	const std::vector<AActor *> chunks = FCommonLevel::ActorsOf(AIceChunk::StaticClass);
	ASSERT_FALSE(chunks.empty());
	const AActor *chunk = chunks[0];
	// Held in 64 bits because the momentum formula below multiplies two fixed-point values, which
	// would overflow 32 bits even for a small rise.
	const int64_t radius = 20 * FRACUNIT, height = 56 * FRACUNIT;
	// Draw 0 gives -128 * 20 / 128 = -20 units and draw 255 just under +20, so chunks lie within
	// the corpse's radius on each axis.
	EXPECT_EQ(chunk->X, fixed_t(400 * FRACUNIT + (((draws[2] - 128) * radius) >> 7)));
	EXPECT_EQ(chunk->Y, fixed_t(300 * FRACUNIT + (((draws[3] - 128) * radius) >> 7)));
	// Draw 0 puts the chunk at the feet and draw 255 at the full 56 units.
	const fixed_t rise = fixed_t((draws[4] * height) / 255);
	EXPECT_EQ(chunk->Z, rise);
	const FActorClassInfo *info = AIceChunk::StaticClass.ActorInfo;
	EXPECT_EQ(chunk->curstate, info->OwnedStates + draws[5] % 3);
	// Higher chunks fly up faster: one from the top gets 4 units a tic, one from half height gets
	// 2.
	EXPECT_EQ(chunk->MomZ, fixed_t((4 * int64_t(rise) * FRACUNIT) / height));
	// The difference of two draws spreads evenly around zero and reaches at most 255 * 512, just
	// under 2 units a tic.
	EXPECT_EQ(chunk->MomX, (draws[6] - draws[7]) * 512);
	EXPECT_EQ(chunk->MomY, (draws[8] - draws[9]) * 512);
	// The melting time comes from a different stream, IceSetTics, which is not seeded here. Only
	// its range can be checked: 70 plus 0 to 63.
	EXPECT_GE(chunk->statetics, 70);
	EXPECT_LE(chunk->statetics, 133);
	EXPECT_EQ(chunk->alpha, FRACUNIT / 3);
	EXPECT_EQ(chunk->renderstyle, 5u);
	EXPECT_EQ(chunk->gravity, FRACUNIT / 8);
}

TEST(IceDeath, AReplacementChunkClassWithOneStateStartsInItsSpawnState)
{
	FCommonLevel level;
	FActorClassInfo *chunkInfo = AIceChunk::StaticClass.ActorInfo;
	// Chunks are now made from the replacement class, which owns a single state. Picking one of
	// three states by the draw, as for the normal chunk, would reach past it.
	level.State.Hold(chunkInfo->Replacement, &OneStateChunkInfo);
	// Several seeds vary the state draw, so the result does not hang on one draw that happens to
	// pick state 0.
	for (uint32_t seed : {1u, 2u, 3u})
	{
		SCOPED_TRACE(seed);
		ClearChunks();
		FCommonLevel::Seed("FreezeDeathChunks", seed);
		A_FreezeDeathChunks(level.Monster());
		const std::vector<AActor *> chunks = FCommonLevel::ActorsOf(AOneStateChunk::StaticClass);
		ASSERT_GE(chunks.size(), 25u);
		for (const AActor *chunk : chunks)
			EXPECT_EQ(chunk->curstate, &OneStateChunkInfo.OwnedStates[0]);
	}
}

TEST(IceDeath, ChunksMeltFasterOnBurningFloorsAndSlowerOnIce)
{
	FCommonLevel level;
	level.State.Hold(Terrains);
	Terrains.Reset(3);
	FTerrainRecord fire, ice;
	fire.damagetype = NAME_Fire;
	ice.damagetype = NAME_Ice;
	Terrains.TerrainTable.Push(fire);
	Terrains.TerrainTable.Push(ice);
	// Pushed records are numbered from 1, so texture 1 burns and texture 2 is ice. Texture 3 is
	// given no terrain and counts as plain.
	Terrains.FlatTerrainMap[1] = 1;
	Terrains.FlatTerrainMap[2] = 2;
	struct FCase
	{
		const char *What;
		int32_t Texture;
		int Shift;  // + doubles, - quarters
	} cases[] = {{"plain floor", 3, 0}, {"fire", 1, -2}, {"ice", 2, 1}};
	AActor *chunk = level.Spawn(AIceChunk::StaticClass, 512, 512);
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		chunk->floortexture = c.Texture;
		// The same seed before each case gives the same base time, so the floor is the only
		// difference.
		FCommonLevel::Seed("IceSetTics", 99);
		const int base = (StreamDraws(99, 1)[0] & 63) + 70;
		A_IceChunkTics(chunk);
		// A base of 70 stays 70 on a plain floor, drops to 17 on fire and grows to 140 on ice.
		EXPECT_EQ(chunk->statetics, c.Shift >= 0 ? base << c.Shift : base >> -c.Shift);
	}
}

TEST(IceDeath, BossesRunTheirBossDeathAndEveryCorpseDropsAndGoes)
{
	FCommonLevel level;
	for (bool boss : {false, true})
	{
		SCOPED_TRACE(boss);
		// Both the records and the item lists are reset, so each pass expects exactly one drop of
		// its own.
		level.Recording.Calls = {};
		DEF_ClearItemLists();
		DEF_SetItemList(&ACommonMonster::StaticClass, {{FNameRef("CommonItem"), 255, 2, nullptr}});
		ACommonMonster *monster = level.Monster();
		monster->flagword4 = boss ? uint32_t(AActor::MF4_BOSSDEATH) : 0u;
		A_FreezeDeathChunks(monster);
		// Comparing the whole list checks that the boss death ran once for this monster, and not
		// at all without the flag.
		EXPECT_EQ(level.Recording.Calls.BossDeaths, boss ? std::vector<AActor *>{monster} : std::vector<AActor *>{});
		ASSERT_EQ(level.Recording.Calls.Drops.size(), 1u);
		EXPECT_EQ(level.Recording.Calls.Drops[0].Source, monster);
		EXPECT_NE(monster->ObjectFlags & OF_PendingDestroy, 0u);
	}
}

TEST(IceDeath, AShatteredPlayerLooksOnThroughAHeadThatTakesBodyAndInventory)
{
	FCommonLevel level;
	ACommonBody *body = level.Body();
	body->health = -20;
	body->Angle = 0x24681357;
	body->Pitch = 1000;
	body->alpha = FRACUNIT / 2;
	body->renderstyle = 3;
	auto *item = static_cast<AInventory *>(ACommonItem::StaticClass.CreateObject());
	body->AddInventory(item);
	// The player starts out looking through the body, so the check below shows that the view moves
	// to the head with everything else.
	G_Players[0].viewTarget = body;

	A_FreezeDeathChunks(body);
	const std::vector<AActor *> heads = FCommonLevel::ActorsOf(AIceChunkHead::StaticClass);
	ASSERT_EQ(heads.size(), 1u);
	AActor *head = heads[0];
	EXPECT_EQ(head->X, body->X);
	EXPECT_EQ(head->Y, body->Y);
	EXPECT_EQ(head->Z, body->Z + CommonBodyViewHeight);
	// The same rule as for the chunks, with the view height as the rise and the body's 56 units as
	// the full height.
	EXPECT_EQ(head->MomZ, fixed_t((4 * int64_t(CommonBodyViewHeight) * FRACUNIT) / (56 * FRACUNIT)));
	// The stream is not seeded here, so the test checks only what holds for any draws: a multiple
	// of 512 within 255 steps.
	EXPECT_EQ(head->MomX % 512, 0);
	EXPECT_LE(std::abs(head->MomX), 255 * 512);
	EXPECT_EQ(head->playerrecord, &G_Players[0]);
	// The link has to be cut on the body as well as set on the head, or two actors would claim the
	// same player.
	EXPECT_EQ(body->playerrecord, nullptr);
	EXPECT_EQ(G_Players[0].body, head);
	EXPECT_EQ(G_Players[0].viewTarget, head);
	EXPECT_EQ(item->Owner, head);
	// The chain has left the body before it is destroyed, and the item's owner was changed along
	// with it.
	EXPECT_EQ(body->invchain, nullptr);
	EXPECT_EQ(head->health, -20);
	EXPECT_EQ(head->Angle, angle_t(0x24681357));
	// The head keeps the body's direction but looks straight ahead, whatever the pitch was.
	EXPECT_EQ(head->Pitch, 0);
	EXPECT_EQ(head->alpha, FRACUNIT / 2);
	EXPECT_EQ(head->renderstyle, 3u);
	EXPECT_EQ(head->damagetype, int32_t(NAME_Ice));
	EXPECT_NE(body->ObjectFlags & OF_PendingDestroy, 0u);

	// The head stays while its player looks through it.
	A_IceChunkHeadCheck(head);
	EXPECT_EQ(head->ObjectFlags & OF_PendingDestroy, 0u);
	// Taking the player away is what lets the head go: the same check that left it alone above now
	// marks it for destruction.
	head->playerrecord = nullptr;
	A_IceChunkHeadCheck(head);
	EXPECT_NE(head->ObjectFlags & OF_PendingDestroy, 0u);
}
}  // namespace

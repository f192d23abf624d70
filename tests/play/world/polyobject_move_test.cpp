// Polyobject steps: shifts and turns that come back exactly, blocked steps
// undone in full after their pushes, the push force and the crush rules,
// what never blocks, things stopped by polyobject lines, and a polyobject
// moved far off the map.
#include "play/world/po_move.h"

#include <gtest/gtest.h>

#include <vector>

#include "maps/p_level.h"
#include "play/actors/p_map.h"
#include "play/world/po_actions.h"
#include "play/world/po_man.h"
#include "render/r_tables.h"
#include "tests/core/error_support.h"
#include "tests/play/world/polyobject_rooms.h"

namespace
{
// The slab (32,56)-(96,72) of tag 1 in the room (-256,-256)-(256,256).
class FSlabLevel : public FPolyLevel
{
public:
	explicit FSlabLevel(int16_t kind = PolySpawnFirstType) : FPolyLevel(SlabRoomMap({SlabOfKind(kind)})) {}
	FPolyobject &Poly() { return *PO_FindByTag(1); }

private:
	static FSlab SlabOfKind(int16_t kind)
	{
		FSlab slab;
		slab.Kind = kind;
		return slab;
	}
};

constexpr angle_t TurnStep = 1u << 21;  // 1/2048 of a turn
}  // namespace

TEST(PolyobjectMove, ShiftsAndTurnsComeBackExactly)
{
	FSlabLevel level;
	FPolyobject &poly = level.Poly();
	const FPolyShape start = ShapeOf(poly);
	ASSERT_TRUE(PO_MovePolyobj(1, Units(5), Units(-3), false));
	EXPECT_EQ(poly.SpotX, Units(69));
	EXPECT_EQ(poly.SegList[0]->StartVertex->Y, Units(53));
	EXPECT_EQ(poly.SegList[0]->Linedef->BboxRight, Units(101));
	EXPECT_NE(ShapeOf(poly), start);
	ASSERT_TRUE(PO_MovePolyobj(1, Units(-5), Units(3), false));
	EXPECT_EQ(ShapeOf(poly), start);

	// Turns set every vertex from its base offset: the sine table's angle 0
	// is a hair off the drawing, but every way round to it lands on the
	// same spot.
	ASSERT_TRUE(PO_RotatePolyobj(1, 0));
	const FPolyShape turnedToZero = ShapeOf(poly);
	ASSERT_TRUE(PO_RotatePolyobj(1, ANGLE_90));
	// A quarter turn counterclockwise round (64, 64): the south face runs north.
	EXPECT_NEAR(poly.SegList[0]->StartVertex->X / 65536.0, 72, 0.01);
	EXPECT_NEAR(poly.SegList[0]->StartVertex->Y / 65536.0, 32, 0.01);
	EXPECT_EQ(poly.Angle, ANGLE_90);
	ASSERT_TRUE(PO_RotatePolyobj(1, ANGLE_270));
	EXPECT_EQ(ShapeOf(poly), turnedToZero);
	for (int step = 0; step < 2048; ++step)
		ASSERT_TRUE(PO_RotatePolyobj(1, TurnStep));
	EXPECT_EQ(ShapeOf(poly), turnedToZero);

	EXPECT_EQ(RaisedMessage([] { PO_MovePolyobj(7, 0, 0, false); }), "PO_MovePolyobj: Invalid polyobj number: 7\n");
	EXPECT_EQ(RaisedMessage([] { PO_RotatePolyobj(7, 0); }), "PO_RotatePolyobj: Invalid polyobj number: 7\n");
}

TEST(PolyobjectMove, AShiftBlockedAtTheFirstSegPushesOnlyItsThings)
{
	FSlabLevel level;
	FPolyobject &poly = level.Poly();
	const FPolyShape start = ShapeOf(poly);
	// Across the south face and across the north face.
	AActor *south = level.Spawn<ALevelWalker>(64, 44);
	AActor *north = level.Spawn<ALevelWalker>(64, 84);
	EXPECT_FALSE(PO_MovePolyobj(1, Units(1), 0, false));
	EXPECT_EQ(ShapeOf(poly), start);
	EXPECT_EQ(south->MomY, -FRACUNIT);  // away from the face, 1.0 without a mover
	EXPECT_EQ(south->MomX, 0);
	EXPECT_EQ(north->MomX, 0);
	EXPECT_EQ(north->MomY, 0);
}

TEST(PolyobjectMove, ATurnBlockedOnlyAtTheLastSegIsUndoneInFullAfterItsPush)
{
	FSlabLevel level;
	FPolyobject &poly = level.Poly();
	const FPolyShape start = ShapeOf(poly);
	AActor *west = level.Spawn<ALevelWalker>(20, 64);
	EXPECT_FALSE(PO_RotatePolyobj(1, TurnStep));
	EXPECT_EQ(ShapeOf(poly), start);
	EXPECT_EQ(poly.Angle, 0u);
	EXPECT_LT(west->MomX, 0);
	// Still linked where it was: the line walk meets it in its cell.
	EXPECT_FALSE(P_TestThingPosition(west, Units(30), Units(64)));
}

TEST(PolyobjectMove, NonSolidAndNoclipThingsNeverBlockAndWalkersAreStoppedByItsLines)
{
	FSlabLevel level;
	AActor *item = level.Spawn<ALevelItem>(64, 48);
	AActor *ghost = level.Spawn<ALevelWalker>(64, 80);
	ghost->flagword1 |= AActor::MF_NOCLIP;
	EXPECT_TRUE(PO_MovePolyobj(1, 0, Units(1), false));
	EXPECT_EQ(item->MomY, 0);
	EXPECT_EQ(ghost->MomY, 0);

	AActor *walker = level.Spawn<ALevelWalker>(-100, -100);
	EXPECT_FALSE(P_TestThingPosition(walker, Units(64), Units(50)));
	EXPECT_TRUE(P_TestThingPosition(walker, Units(64), Units(20)));
	// Shifted away, the place is free and the new one taken.
	ASSERT_TRUE(PO_MovePolyobj(1, Units(-200), 0, true));
	EXPECT_TRUE(P_TestThingPosition(walker, Units(64), Units(50)));
	EXPECT_FALSE(P_TestThingPosition(walker, Units(-136), Units(50)));
}

TEST(PolyobjectMove, PushForceComesFromTheMoverAndIsKeptBetweenOneAndFour)
{
	FSlabLevel level;
	FPolyobject &poly = level.Poly();
	struct Case
	{
		const char *Why;
		bool Turning;
		int32_t Speed;  // 0: no mover
		fixed_t Force;
	} const cases[] = {
		{"no mover", false, 0, FRACUNIT},
		{"slide at 8", false, Units(8), FRACUNIT},
		{"slide at 16", false, Units(16), 2 * FRACUNIT},
		{"slide at 32", false, Units(32), 4 * FRACUNIT},
		{"slide at 64", false, Units(64), 4 * FRACUNIT},
		{"slide at 2", false, Units(2), FRACUNIT},
		{"turn 2^21", true, 1 << 21, FRACUNIT},
		{"turn 2^26", true, 1 << 26, 4 * FRACUNIT},
		{"turn 2^17", true, 1 << 17, FRACUNIT},
		{"turn of 0xF0000000", true, int32_t(0xF0000000u), FRACUNIT},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Why);
		AActor *thing = level.Spawn<ALevelWalker>(64, 44);
		DPolyAction *mover = nullptr;
		if (c.Speed != 0)
		{
			mover = c.Turning ? static_cast<DPolyAction *>(new DRotatePoly(1)) : new DMovePoly(1);
			mover->speed = c.Speed;
		}
		poly.Mover = mover;
		PO_PushThing(thing, poly.SegList[0], &poly);
		EXPECT_EQ(thing->MomX, 0);
		EXPECT_EQ(thing->MomY, -c.Force);
		poly.Mover = nullptr;
		if (mover != nullptr)
			mover->Destroy();
		thing->Destroy();
		RunTic();
	}
}

TEST(PolyobjectMove, CrushingHurtsOnlyWhatCannotGetAwayAndHurtingHurtsAlways)
{
	struct Case
	{
		int16_t Kind;
		bool AgainstWall;
		int32_t Damage;
	} const cases[] = {
		{PolySpawnFirstType, true, 0},  {PolySpawnFirstType, false, 0}, {PolySpawnCrushType, true, 3},
		{PolySpawnCrushType, false, 0}, {PolySpawnHurtType, true, 3},   {PolySpawnHurtType, false, 3},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Kind);
		SCOPED_TRACE(c.AgainstWall);
		FSlabLevel level(c.Kind);
		FPolyobject &poly = level.Poly();
		// The south face pushes south: against the room's south wall there
		// is nowhere to go.
		AActor *thing = level.Spawn<ALevelWalker>(0, c.AgainstWall ? -240 : 0);
		const int32_t health = thing->health;
		PO_PushThing(thing, poly.SegList[0], &poly);
		EXPECT_EQ(health - thing->health, c.Damage);
	}
}

// A polyobject moved far off the map is in no cell (its cell box is not
// clamped, the walk over it is) and comes back linked as before.
TEST(PolyobjectMove, AFarMoveLeavesEveryCellAndComesBack)
{
	FSlabLevel level;
	FPolyobject &poly = level.Poly();
	const FPolyShape start = ShapeOf(poly);
	ASSERT_TRUE(PO_MovePolyobj(1, 0x7F000000, 0x7F000000, false));
	EXPECT_GT(poly.CellLeft, Level.Blockmap.Columns);
	for (int32_t cell = 0; cell < Level.Blockmap.PolyLinks.Size(); ++cell)
		EXPECT_TRUE(PO_ForEachInCell(cell, [](FPolyobject *) { return false; }));
	ASSERT_TRUE(PO_MovePolyobj(1, -0x7F000000, -0x7F000000, false));
	EXPECT_EQ(ShapeOf(poly), start);
	AActor *walker = level.Spawn<ALevelWalker>(-100, -100);
	EXPECT_FALSE(P_TestThingPosition(walker, Units(64), Units(50)));
}

// The things of a cell are taken before any is pushed: one killed (and
// unlinked) by its push leaves the others of the cell to be pushed too.
TEST(PolyobjectMove, ThingsKilledByAPushLeaveTheRestOfTheirCellToBePushed)
{
	FSlabLevel level(PolySpawnHurtType);
	std::vector<AActor *> things;
	for (double x : {40.0, 64.0, 88.0})
	{
		AActor *thing = level.Spawn<ALevelWalker>(x, 44);
		thing->health = PolyCrushDamage;
		things.push_back(thing);
	}
	EXPECT_FALSE(PO_MovePolyobj(1, 0, Units(-1), false));
	for (AActor *thing : things)
	{
		EXPECT_EQ(thing->MomY, -FRACUNIT);
		EXPECT_LE(thing->health, 0);
	}
	RunTic();
}

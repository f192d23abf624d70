// Doors and platforms in savegames: read back mid-level they go on exactly
// as the ones that were written, and every value read back outside its
// range refuses the savegame, naming the class.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/dthinker.h"
#include "maps/p_level.h"
#include "play/world/p_doors.h"
#include "play/world/p_plats.h"
#include "tests/core/archive_support.h"
#include "tests/core/error_support.h"
#include "tests/play/world/mover_rooms.h"

namespace
{
// The plane's distances over the next tics.
std::vector<fixed_t> Course(const FSector &sector, bool ceiling, int tics)
{
	std::vector<fixed_t> course;
	for (int tic = 0; tic < tics; ++tic)
	{
		RunTic();
		course.push_back(ceiling ? sector.CeilingPlane.D : sector.FloorPlane.D);
	}
	return course;
}

// Writes the mover of the sector, runs the original on, then puts the
// plane back, reads the copy in its place and runs that on.
void ExpectSameCourseAfterReading(FSector &sector, bool ceiling, int tics)
{
	// The pointer serves only for writing: the run that follows may end and destroy this mover, so
	// nothing reads through it afterwards.
	DSectorEffect *original = ceiling ? sector.CeilingMover : sector.FloorMover;
	ASSERT_NE(original, nullptr);
	// Written before the first run, so that both runs start from the same tic and the same plane
	// distance.
	const FBytes bytes = WriteSectorEffect(original);
	const fixed_t planeAt = ceiling ? sector.CeilingPlane.D : sector.FloorPlane.D;
	const std::vector<fixed_t> first = Course(sector, ceiling, tics);

	// The original has to go first, or it and the copy would both move the same plane.
	DThinker::ClearAllThinkers();
	(ceiling ? sector.CeilingPlane.D : sector.FloorPlane.D) = planeAt;
	// The copy is then linked to the sector by hand, because callers look through that link
	// afterwards, as the moving door does to see that its mover is gone.
	DObject *copy = ReadSectorEffect(bytes);
	ASSERT_NE(copy, nullptr);
	(ceiling ? sector.CeilingMover : sector.FloorMover) = static_cast<DSectorEffect *>(copy);
	EXPECT_EQ(Course(sector, ceiling, tics), first);
}
}  // namespace

TEST(DoorArchive, MovingAndWaitingDoorsAndAStoppedLiftGoOnAsBefore)
{
	{
		SCOPED_TRACE("moving door");
		FMoverLevel level(DoorRoomsMap());
		FSector &door = level.Sector(DoorSector);
		ASSERT_TRUE(EV_StartDoor(DOOR_Raise, nullptr, nullptr, DoorTag, Units(4), 5, 0, DoorTag));
		// At 4 units a tic the ceiling has risen 40 of its 124 units. Left are 21 tics of opening,
		// 5 of waiting and 31 of closing, 57 in all, so the 60 compared tics reach the end of the
		// door.
		Course(door, true, 10);
		ExpectSameCourseAfterReading(door, true, 60);
		EXPECT_EQ(door.CeilingMover, nullptr);
	}
	{
		SCOPED_TRACE("waiting door");
		FMoverLevel level(DoorRoomsMap());
		FSector &door = level.Sector(DoorSector);
		ASSERT_TRUE(EV_StartDoor(DOOR_Raise, nullptr, nullptr, DoorTag, Units(62), 20, 0, 0));
		// Two tics of 62 units open the door, and three more use up part of its wait of 20. The
		// countdown must survive the reading, or the copy would begin to close on another tic.
		Course(door, true, 5);
		ASSERT_EQ(static_cast<DDoor *>(door.CeilingMover)->motion, DOORMOTION_WaitingOpen);
		ExpectSameCourseAfterReading(door, true, 40);
	}
	{
		SCOPED_TRACE("stopped lift");
		FMoverLevel level(LiftRoomsMap());
		FSector &lift = level.Sector(LiftSector);
		ASSERT_TRUE(EV_StartPlat(LiftTag, nullptr, PLAT_DownWaitUpStay, 0, Units(8), 3, 8, PLATCHANGE_None));
		Course(lift, false, 3);
		// A stopped lift stands still, so comparing courses would prove little. This block checks
		// the fields instead and then restarts the copy.
		EV_StopPlat(LiftTag);
		DPlat *plat = static_cast<DPlat *>(lift.FloorMover);
		const FBytes bytes = WriteSectorEffect(plat);
		// No tic has run since the writing, so the floor needs no putting back here.
		DThinker::ClearAllThinkers();
		DPlat *copy = dynamic_cast<DPlat *>(ReadSectorEffect(bytes));
		ASSERT_NE(copy, nullptr);
		lift.FloorMover = copy;
		EXPECT_EQ(copy->state, PLAT_Stopped);
		EXPECT_EQ(copy->savedState, PLAT_Down);
		EXPECT_EQ(copy->tag, LiftTag);
		EXPECT_EQ(copy->type, PLAT_DownWaitUpStay);
		// The restart goes by tag and resumes the saved state, so both must have been read back.
		// The 3 tics before the stop and the 4 after it make the 7 down, then come 3 of waiting
		// and 7 up.
		P_RestartStoppedPlats(LiftTag);
		EXPECT_EQ(RunAndDescribe(lift, false, 40, [](DSectorEffect *mover) {
			return std::to_string(static_cast<DPlat *>(mover)->state);
		}), "1 x4, 2 x3, 0 x7, done");
	}
}

// A door without its spot measures at the first vertex.
TEST(DoorArchive, ADoorWithoutItsSpotMeasuresAtTheFirstVertex)
{
	FMoverLevel level(DoorRoomsMap());
	FSector &door = level.Sector(DoorSector);
	ASSERT_TRUE(EV_StartDoor(DOOR_Open, nullptr, nullptr, DoorTag, Units(4), 0, 0, 0));
	// Cleared by hand and written at once, before a tic could use the missing spot.
	static_cast<DDoor *>(door.CeilingMover)->closedSpot = nullptr;
	const FBytes bytes = WriteSectorEffect(door.CeilingMover);
	DThinker::ClearAllThinkers();
	DDoor *copy = dynamic_cast<DDoor *>(ReadSectorEffect(bytes));
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->closedSpot, &Level.Vertices[0]);
}

TEST(DoorArchive, ValuesOutOfRangeRefuseTheSavegame)
{
	struct Case
	{
		const char *Why;
		// Chooses the map and the mover to start, and must agree with the class that Spoil casts
		// to.
		bool Door;
		std::function<void(DSectorEffect *)> Spoil;
		// Only a part of the message. The vertex case leaves out the number, which depends on how
		// many vertices the map has.
		const char *Want;
	} const cases[] = {
		{"door kind", true, [](DSectorEffect *e) { static_cast<DDoor *>(e)->kind = EDoorKind(5); }, "Door with kind 5"},
		{"door motion below", true, [](DSectorEffect *e) { static_cast<DDoor *>(e)->motion = EDoorMotion(-2); }, "Door with motion -2"},
		{"door motion above", true, [](DSectorEffect *e) { static_cast<DDoor *>(e)->motion = EDoorMotion(3); }, "Door with motion 3"},
		{"door vertex", true, [](DSectorEffect *e) { static_cast<DDoor *>(e)->closedSpot = &Level.Vertices[Level.Vertices.Size() - 1] + 1; }, "Door with vertex"},
		{"plat state", false, [](DSectorEffect *e) { static_cast<DPlat *>(e)->state = EPlatState(4); }, "Plat with state 4"},
		{"plat saved state", false, [](DSectorEffect *e) { static_cast<DPlat *>(e)->savedState = EPlatState(9); }, "Plat with saved state 9"},
		{"plat type", false, [](DSectorEffect *e) { static_cast<DPlat *>(e)->type = EPlatType(12); }, "Plat with type 12"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Why);
		FMoverLevel level(c.Door ? DoorRoomsMap() : LiftRoomsMap());
		DSectorEffect *effect = nullptr;
		if (c.Door)
		{
			ASSERT_TRUE(EV_StartDoor(DOOR_Open, nullptr, nullptr, DoorTag, Units(4), 0, 0, 0));
			effect = level.Sector(DoorSector).CeilingMover;
		}
		else
		{
			ASSERT_TRUE(EV_StartPlat(LiftTag, nullptr, PLAT_DownWaitUpStay, 0, Units(8), 3, 8, PLATCHANGE_None));
			effect = level.Sector(LiftSector).FloorMover;
		}
		// Spoiled after a proper start and written without a tic in between, so the bad value
		// reaches the bytes and never drives a plane.
		c.Spoil(effect);
		const FBytes bytes = WriteSectorEffect(effect);
		DThinker::ClearAllThinkers();
		const std::string message = SectorEffectRefusal(bytes);
		EXPECT_NE(message.find(c.Want), std::string::npos) << message;
		EXPECT_NE(message.find("Savegame"), std::string::npos) << message;
	}
}

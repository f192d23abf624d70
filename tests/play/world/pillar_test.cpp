// Pillars: where built pillars meet and opened ones part, the speeds that
// bring both planes there together, the ways without length, a plane held
// back by a thing in the way, and pillars in savegames.
#include "play/world/p_pillar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dthinker.h"
#include "maps/p_level.h"
#include "render/r_interpolate.h"
#include "tests/core/archive_support.h"
#include "tests/play/world/mover_recorders.h"
#include "tests/play/world/mover_rooms.h"
#include "tests/play/world/sequence_recorders.h"

namespace
{
void SetFloor(FSector &sector, double height)
{
	sector.FloorPlane.D = sector.FloorPlane.DistanceFor(0, 0, Units(height));
}

void SetCeiling(FSector &sector, double height)
{
	sector.CeilingPlane.D = sector.CeilingPlane.DistanceFor(0, 0, Units(height));
}

DPillar *PillarOf(FSector &sector)
{
	return static_cast<DPillar *>(sector.FloorMover);
}

// Tics until the pillar lets go of both planes; -1 when it never does.
int RunUntilFree(FSector &sector, int limit = 400)
{
	for (int tic = 0; tic < limit; ++tic)
	{
		if (sector.FloorMover == nullptr && sector.CeilingMover == nullptr)
			return tic;
		RunTic();
	}
	return -1;
}

// The lift rooms: pit floor -64, lift 0, ledge 32, ceilings 128.
class FPillarLevel : public FMoverLevel
{
public:
	FPillarLevel() : FMoverLevel(LiftRoomsMap()) {}
	FSector &Lift() { return Sector(LiftSector); }
};
}  // namespace

// Floor 0 and ceiling 128 unless said. Height 0 meets halfway, in 16.16; a
// height above the ceiling takes the ceiling up to it at once.
TEST(PillarBuild, BothPlanesMeetInTheSameTic)
{
	struct Case
	{
		const char *Why;
		double Ceiling, Height, Speed;
		double FloorStep, CeilingStep;
		double Meet;
		int Tics;
	} const cases[] = {
		{"halfway", 128, 0, 8, 8, 8, 64, 8},
		{"height 96: the ceiling a third as fast", 128, 96, 3, 3, 1, 96, 32},
		{"halfway to 129: 64.5", 129, 0, 8, 8, 8, 64.5, 9},
		{"above the ceiling", 128, 160, 8, 8, 0, 160, 20},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Why);
		FPillarLevel level;
		SetCeiling(level.Lift(), c.Ceiling);
		FSequenceRecordingScope sounds;
		ASSERT_TRUE(EV_StartPillar(PILLAR_Build, LiftTag, Units(c.Speed), Units(c.Height), 0, -1));
		const DPillar *pillar = PillarOf(level.Lift());
		ASSERT_NE(pillar, nullptr);
		EXPECT_EQ(level.Lift().CeilingMover, pillar);
		EXPECT_EQ(R_InterpolationCount(), 2);
		EXPECT_EQ(pillar->floorStep, Units(c.FloorStep));
		EXPECT_EQ(pillar->ceilingStep, Units(c.CeilingStep));
		ASSERT_FALSE(SequenceRecorder.Calls.empty());
		EXPECT_EQ(SequenceRecorder.Calls[0].Name, "Floor");
		EXPECT_EQ(RunUntilFree(level.Lift()), c.Tics);
		EXPECT_EQ(FloorAt(level.Lift()), c.Meet);
		EXPECT_EQ(CeilingAt(level.Lift()), c.Meet);
		EXPECT_EQ(R_InterpolationCount(), 0);
		EXPECT_EQ(SequenceRecorder.Calls.back().What, FSequenceCall::Stopped);
	}
}

// A closed lift opens by the given heights, or to the lowest neighbouring
// floor and the highest neighbouring ceiling; with nowhere to go both
// planes take the given speed and are done at once.
TEST(PillarOpen, BothPlanesPartInTheSameTic)
{
	struct Case
	{
		const char *Why;
		double Height, Height2;
		bool Nowhere;  // the neighbours level with the closed lift
		double FloorStep, CeilingStep;
		double Floor, Ceiling;
		int Tics;
	} const cases[] = {
		{"by heights", 32, 16, false, 4, 2, -32, 16, 8},
		{"to the neighbours", 0, 0, false, 2, 4, -64, 128, 32},
		{"nowhere to go", 0, 0, true, 4, 4, 0, 0, 1},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Why);
		FPillarLevel level;
		SetCeiling(level.Lift(), 0);
		if (c.Nowhere)
		{
			for (int side : {LiftPit, LiftLedge})
			{
				SetFloor(level.Sector(side), 0);
				SetCeiling(level.Sector(side), 0);
			}
		}
		ASSERT_TRUE(EV_StartPillar(PILLAR_Open, LiftTag, Units(4), Units(c.Height), Units(c.Height2), -1));
		const DPillar *pillar = PillarOf(level.Lift());
		ASSERT_NE(pillar, nullptr);
		EXPECT_EQ(pillar->floorStep, Units(c.FloorStep));
		EXPECT_EQ(pillar->ceilingStep, Units(c.CeilingStep));
		EXPECT_EQ(RunUntilFree(level.Lift()), c.Tics);
		EXPECT_EQ(FloorAt(level.Lift()), c.Floor);
		EXPECT_EQ(CeilingAt(level.Lift()), c.Ceiling);
	}
}

// A build skips a closed sector, an open one that is not closed, and both
// skip a sector with either plane busy.
TEST(PillarStarts, OnlySectorsOfTheRightShapeAndFreePlanesStart)
{
	FPillarLevel level;
	EXPECT_FALSE(EV_StartPillar(PILLAR_Open, LiftTag, Units(4), 0, 0, -1));
	EXPECT_FALSE(EV_StartPillar(EPillarType(2), LiftTag, Units(4), 0, 0, -1));
	EXPECT_FALSE(EV_StartPillar(PILLAR_Build, 77, Units(4), 0, 0, -1));
	ASSERT_TRUE(EV_StartPillar(PILLAR_Build, LiftTag, Units(64), 0, 0, -1));
	EXPECT_FALSE(EV_StartPillar(PILLAR_Build, LiftTag, Units(4), 0, 0, -1));
	EXPECT_EQ(RunUntilFree(level.Lift()), 1);
	EXPECT_FALSE(EV_StartPillar(PILLAR_Build, LiftTag, Units(4), 0, 0, -1));
	EXPECT_TRUE(EV_StartPillar(PILLAR_Open, LiftTag, Units(4), Units(8), Units(8), -1));
}

// A walker 56 high in the lift: a blocked plane stays where the tic found it
// and the other stops short; both try again every tic and meet once the
// walker is gone.
TEST(PillarBuild, ABlockedPlaneStaysAndTriesAgain)
{
	FPillarLevel level;
	AActor *walker = level.Spawn<ALevelWalker>(192, 64);
	ASSERT_TRUE(EV_StartPillar(PILLAR_Build, LiftTag, Units(8), 0, 0, -1));
	for (int tic = 0; tic < 12; ++tic)
		RunTic();
	EXPECT_EQ(FloorAt(level.Lift()), 40);
	EXPECT_EQ(CeilingAt(level.Lift()), 96);
	EXPECT_NE(level.Lift().FloorMover, nullptr);
	walker->Destroy();
	EXPECT_EQ(RunUntilFree(level.Lift()), 4);
	EXPECT_EQ(FloorAt(level.Lift()), 64);
	EXPECT_EQ(CeilingAt(level.Lift()), 64);
}

// A crushing pillar's blocked step, kept by the plane mover, is taken back
// to where the tic found it without crushing; a floor that opens is put
// back by the plane mover already, and the correction leaves it there.
TEST(PillarBuild, ACrushingPillarTakesABlockedPlaneBack)
{
	struct Case
	{
		EPillarType Type;
		bool FloorBlocked;
		double Floor, Ceiling;  // after the blocked tic
	} const cases[] = {
		{PILLAR_Build, true, 0, 120},
		{PILLAR_Build, false, 8, 128},
		{PILLAR_Open, true, 0, 8},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Type << (c.FloorBlocked ? " floor" : " ceiling"));
		FPillarLevel level;
		if (c.Type == PILLAR_Open)
			SetCeiling(level.Lift(), 0);
		ASSERT_TRUE(EV_StartPillar(c.Type, LiftTag, Units(8), Units(c.Type == PILLAR_Open ? 64 : 0), Units(64),
			10));
		FMoverRecordingScope recording;
		// The floor's step, then the ceiling's.
		MoverRecorder.Blocked = {c.FloorBlocked, !c.FloorBlocked, false};
		RunTic();
		EXPECT_EQ(FloorAt(level.Lift()), c.Floor);
		EXPECT_EQ(CeilingAt(level.Lift()), c.Ceiling);
		ASSERT_FALSE(MoverRecorder.Calls.empty());
		EXPECT_EQ(MoverRecorder.Calls.back().IsCeiling, !c.FloorBlocked);
		EXPECT_EQ(MoverRecorder.Calls.back().Crush, -1);
	}
}

TEST(PillarArchive, AMovingPillarGoesOnAsBeforeAndABadTypeIsRefused)
{
	FPillarLevel level;
	FSector &lift = level.Lift();
	ASSERT_TRUE(EV_StartPillar(PILLAR_Build, LiftTag, Units(3), Units(96), 0, -1));
	for (int tic = 0; tic < 5; ++tic)
		RunTic();
	const FBytes bytes = WriteSectorEffect(lift.FloorMover);
	const fixed_t floorAt = lift.FloorPlane.D, ceilingAt = lift.CeilingPlane.D;
	auto course = [&lift] {
		std::vector<fixed_t> planes;
		for (int tic = 0; tic < 40; ++tic, RunTic())
			planes.insert(planes.end(), {lift.FloorPlane.D, lift.CeilingPlane.D});
		return planes;
	};
	const std::vector<fixed_t> before = course();
	EXPECT_EQ(lift.FloorMover, nullptr);

	DThinker::ClearAllThinkers();
	lift.FloorPlane.D = floorAt;
	lift.CeilingPlane.D = ceilingAt;
	DObject *copy = ReadSectorEffect(bytes);
	ASSERT_NE(dynamic_cast<DPillar *>(copy), nullptr);
	lift.FloorMover = lift.CeilingMover = static_cast<DSectorEffect *>(copy);
	EXPECT_EQ(course(), before);
	EXPECT_EQ(lift.FloorMover, nullptr);
	EXPECT_EQ(lift.CeilingMover, nullptr);

	ASSERT_TRUE(EV_StartPillar(PILLAR_Open, LiftTag, Units(3), Units(8), Units(8), -1));
	PillarOf(lift)->type = EPillarType(2);
	const FBytes spoilt = WriteSectorEffect(lift.FloorMover);
	DThinker::ClearAllThinkers();
	const std::string message = SectorEffectRefusal(spoilt);
	EXPECT_NE(message.find("Savegame: DPillar with type 2"), std::string::npos) << message;
}

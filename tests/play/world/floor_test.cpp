// Floors: every start type's destination, direction, smoothing, sound, time
// and end change; the limits of the raises to the ceilings; the changes by
// trigger and by height; manual starts; the donut, the crush stop, the floor
// transfer; and floors in savegames.
#include "play/world/p_floors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/dthinker.h"
#include "maps/p_level.h"
#include "play/world/p_ceilings.h"
#include "play/world/p_lnspec.h"
#include "render/r_interpolate.h"
#include "tests/core/archive_support.h"
#include "tests/core/error_support.h"
#include "tests/play/world/mover_rooms.h"
#include "tests/play/world/sequence_recorders.h"
#include "tests/support/scopedstate.h"
#include "tests/support/testtexture.h"
#include "video/v_picture.h"
#include "video/v_texture.h"

namespace
{
// A centre room (floor 0, ceiling 128, tag 9) with a neighbour on each side.
// Listed first, the west room owns the west line, so that line has the
// centre behind it; the centre owns the other three.
enum
{
	West = 0,
	Centre = 1,
	East = 2,
	North = 3,
	South = 4,
};
constexpr int CentreTag = 9, EastTag = 10;

FMapPolygon Room(std::vector<FMapVertex> corners, int16_t floor, int16_t ceiling, int16_t tag)
{
	FMapPolygon room;
	room.Corners = std::move(corners);
	room.Sector = {floor, ceiling, "FLAT", "FLAT", 160, 0, tag};
	return room;
}

FMapFixture PlusRoomsMap(int16_t southCeiling)
{
	std::vector<FMapPolygon> rooms = {
		Room({{0, 128}, {0, 256}, {128, 256}, {128, 128}}, -64, 160, 0),
		Room({{128, 128}, {128, 256}, {256, 256}, {256, 128}}, 0, 128, CentreTag),
		Room({{256, 128}, {256, 256}, {384, 256}, {384, 128}}, 32, 200, EastTag),
		Room({{128, 256}, {128, 384}, {256, 384}, {256, 256}}, 16, 150, 0),
		Room({{128, 0}, {128, 128}, {256, 128}, {256, 0}}, -16, southCeiling, 0),
	};
	return {"plus rooms", rooms, MapFromPolygons(rooms, "WALL")};
}

// Distinct textures and specials; the north room is secret.
class FPlusLevel : public FMoverLevel
{
public:
	explicit FPlusLevel(int16_t southCeiling = 124) : FMoverLevel(PlusRoomsMap(southCeiling))
	{
		const uint16_t specials[] = {9, 0, 10, uint16_t(SECRET_MASK | 11), 12};
		for (int i = West; i <= South; ++i)
		{
			Sector(i).FloorTexture = 20 + i;
			Sector(i).Special = specials[i];
		}
	}

	// The centre's lower textures: the east line's front side 24 high, the
	// others none.
	void GiveLowerTexture()
	{
		State.OnExit([] { V_ClearTextureRegistry(); });
		V_ClearTextureRegistry();
		V_EnsureTextureRegistry();
		const int texture = TextureRegistry.Add(new FTestTexture(8, 24));
		const FSector &centre = Sector(Centre);
		for (uint16_t i = 0; i < centre.LineCount; ++i)
		{
			const FLine &line = *centre.Lines[i];
			for (int32_t side : {line.SideFront, line.SideBack})
				if (side >= 0)
					Level.Sides[size_t(side)].BottomTexture = 0;
			if (line.BackSector == &Sector(East))
				Level.Sides[size_t(line.SideFront)].BottomTexture = texture;
		}
	}

	// The west line: the west room in front, the centre behind.
	FLine *WestLine()
	{
		for (FLine &line : Level.Lines)
			if (line.FrontSector == &Sector(West) && line.BackSector == &Sector(Centre))
				return &line;
		return nullptr;
	}
};

// Tics until the floor lets go of its sector; -1 when it never does.
int RunUntilFree(FSector &sector, int limit = 400)
{
	for (int tic = 0; tic < limit; ++tic)
	{
		if (sector.FloorMover == nullptr)
			return tic;
		RunTic();
	}
	return sector.FloorMover == nullptr ? limit : -1;
}

DFloor *FloorOf(FSector &sector)
{
	return static_cast<DFloor *>(sector.FloorMover);
}
}  // namespace

TEST(FloorTypes, EachTypeHasItsDestinationDirectionSmoothingTimeAndEnd)
{
	// The centre at 0 with neighbour floors -64, 32, 16, -16, ceilings 160,
	// 200, 150, 124 and a lower texture 24 high; speed 8 unless the type
	// takes the height. Moves that start beyond their destination arrive in
	// their first tic.
	struct Case
	{
		EFloorType Type;
		double Height;
		double Dest;
		int Direction;
		bool Smoothed;
		int Tics;
		int EndTexture, EndSpecial;  // the centre's after the end
	} const cases[] = {
		{FLOOR_LowerToLowest, 0, -64, MOVE_Down, true, 8, 21, 0},
		{FLOOR_LowerToNearest, 0, -16, MOVE_Down, true, 2, 21, 0},
		{FLOOR_LowerToHighest, -128, -96, MOVE_Down, true, 12, 21, 0},
		{FLOOR_LowerToHighest, -36, -4, MOVE_Down, false, 1, 21, 0},
		{FLOOR_LowerByValue, 24, -24, MOVE_Down, true, 3, 21, 0},
		{FLOOR_RaiseByValue, 24, 24, MOVE_Up, true, 3, 21, 0},
		{FLOOR_RaiseToHighest, 0, 32, MOVE_Up, true, 4, 21, 0},
		{FLOOR_RaiseToNearest, 0, 16, MOVE_Up, true, 2, 21, 0},
		{FLOOR_RaiseAndCrush, 0, 116, MOVE_Up, true, 15, 21, 0},
		{FLOOR_LowerInstant, 64, -64, MOVE_Down, false, 1, 21, 0},
		{FLOOR_RaiseInstant, 64, 64, MOVE_Up, false, 1, 21, 0},
		{FLOOR_MoveToValue, 40, 40, MOVE_Up, true, 5, 21, 0},
		{FLOOR_MoveToValue, -40, -40, MOVE_Down, true, 5, 21, 0},
		{FLOOR_RaiseToLowestCeiling, 0, 124, MOVE_Up, true, 16, 21, 0},
		{FLOOR_LowerAndChange, 0, -64, MOVE_Down, true, 8, 20, 9},
		{FLOOR_RaiseToCeiling, 0, 128, MOVE_Up, true, 16, 21, 0},
		{FLOOR_RaiseByTexture, 0, 24, MOVE_Up, true, 3, 21, 0},
		{FLOOR_RaiseToLowest, 0, -64, MOVE_Up, false, 1, 21, 0},
		{FLOOR_LowerToLowestCeiling, 0, 124, MOVE_Down, false, 1, 21, 0},
		{FLOOR_LowerByTexture, 0, -24, MOVE_Down, true, 3, 21, 0},
		{FLOOR_LowerToCeiling, 0, 128, MOVE_Down, false, 1, 21, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.Type) + " h " + std::to_string(c.Height));
		FPlusLevel level;
		level.GiveLowerTexture();
		FSector &centre = level.Sector(Centre);
		FSequenceRecordingScope sounds;
		ASSERT_TRUE(EV_StartFloor(c.Type, nullptr, CentreTag, Units(8), Units(c.Height), 5, 0));
		DFloor *floor = FloorOf(centre);
		ASSERT_NE(floor, nullptr);
		FSectorPlane plane = centre.FloorPlane;
		plane.D = floor->destDist;
		EXPECT_EQ(plane.HeightAt(0, 0) / 65536.0, c.Dest);
		EXPECT_EQ(floor->direction, c.Direction);
		EXPECT_EQ(floor->crush, c.Type == FLOOR_RaiseAndCrush ? 5 : -1);
		EXPECT_EQ(R_InterpolationCount(), c.Smoothed ? 1 : 0);
		ASSERT_FALSE(SequenceRecorder.Calls.empty());
		EXPECT_EQ(SequenceRecorder.Calls[0].Name, "Floor");
		EXPECT_EQ(RunUntilFree(centre), c.Tics);
		EXPECT_EQ(FloorAt(centre), c.Dest);
		EXPECT_EQ(centre.FloorTexture, c.EndTexture);
		EXPECT_EQ(centre.Special, c.EndSpecial);
		EXPECT_EQ(SequenceRecorder.Calls.back().What, FSequenceCall::Stopped);
	}
}

TEST(FloorTypes, TheUnknownTypesStartNothing)
{
	FPlusLevel level;
	for (int type : {-1, int(FLOOR_Unused), int(FLOOR_DonutRaise), int(FLOOR_TypeCount)})
	{
		SCOPED_TRACE(type);
		EXPECT_FALSE(EV_StartFloor(EFloorType(type), nullptr, CentreTag, Units(8), Units(8), -1, 0));
		EXPECT_EQ(level.Sector(Centre).FloorMover, nullptr);
	}
}

// The raises to the lowest neighbouring ceiling stop at the own ceiling; the
// crushing one 8 units lower, which keeps it 8 below the own ceiling only
// when the neighbour is more than 8 above that.
TEST(FloorTypes, TheRaisesToTheCeilingStopAtTheOwnCeiling)
{
	struct Case
	{
		EFloorType Type;
		int16_t SouthCeiling;
		double Dest;
	} const cases[] = {
		{FLOOR_RaiseToLowestCeiling, 124, 124},
		{FLOOR_RaiseToLowestCeiling, 132, 128},
		{FLOOR_RaiseAndCrush, 132, 124},
		{FLOOR_RaiseAndCrush, 140, 120},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.Type) + " at " + std::to_string(c.SouthCeiling));
		FPlusLevel level(c.SouthCeiling);
		ASSERT_TRUE(EV_StartFloor(c.Type, nullptr, CentreTag, Units(8), 0, 10, 0));
		FSectorPlane plane = level.Sector(Centre).FloorPlane;
		plane.D = FloorOf(level.Sector(Centre))->destDist;
		EXPECT_EQ(plane.HeightAt(0, 0) / 65536.0, c.Dest);
	}
}

// Change codes by the trigger line (the west room: texture 20, special 9)
// and by the neighbour at the destination; the secret bit of the centre
// stays, the model's is never copied.
TEST(FloorChanges, CodesCopyTextureAndSpecialFromTheirModel)
{
	struct Case
	{
		const char *Why;
		EFloorType Type;
		double Height;
		bool WithLine;
		int32_t Change;
		EFloorType TypeAfterStart;
		int EndTexture;
		uint16_t EndSpecial;  // without the centre's secret bit
	} const cases[] = {
		{"trigger, clear special", FLOOR_RaiseByValue, 8, true, 1, FLOOR_GenericChange, 20, 0},
		{"trigger, texture only", FLOOR_RaiseByValue, 8, true, 2, FLOOR_GenericChangeTexture, 20, 0x77},
		{"trigger, with special", FLOOR_RaiseByValue, 8, true, 3, FLOOR_GenericChangeSpecial, 20, 9},
		{"trigger without a line", FLOOR_RaiseByValue, 8, false, 3, FLOOR_RaiseByValue, 21, 0x77},
		{"numeric by floor, secret model", FLOOR_RaiseByValue, 16, false, 7, FLOOR_GenericChangeSpecial, 23, 11},
		{"numeric, no model there", FLOOR_RaiseByValue, 8, false, 7, FLOOR_RaiseByValue, 21, 0x77},
		{"numeric by ceiling", FLOOR_RaiseToLowestCeiling, 0, false, 6, FLOOR_GenericChangeTexture, 24, 0x77},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Why);
		FPlusLevel level;
		FSector &centre = level.Sector(Centre);
		centre.Special = uint16_t(SECRET_MASK | 0x77);
		FLine *line = c.WithLine ? level.WestLine() : nullptr;
		ASSERT_TRUE(EV_StartFloor(c.Type, line, CentreTag, Units(8), Units(c.Height), -1, c.Change));
		EXPECT_EQ(FloorOf(centre)->type, c.TypeAfterStart);
		RunUntilFree(centre);
		EXPECT_EQ(centre.FloorTexture, c.EndTexture);
		EXPECT_EQ(centre.Special, uint16_t(SECRET_MASK | c.EndSpecial));
	}
}

// The raise with change takes the front sector's floor before it moves.
TEST(FloorChanges, TheRaiseWithChangeTakesTheFrontFloorAtOnce)
{
	for (bool withLine : {true, false})
	{
		SCOPED_TRACE(withLine);
		FPlusLevel level;
		FSector &centre = level.Sector(Centre);
		centre.Special = uint16_t(SECRET_MASK | 0x77);
		ASSERT_TRUE(EV_StartFloor(FLOOR_RaiseAndChange, withLine ? level.WestLine() : nullptr, CentreTag,
			Units(8), Units(24), -1, 0));
		EXPECT_EQ(FloorAt(centre), 0);
		EXPECT_EQ(centre.FloorTexture, withLine ? 20 : 21);
		EXPECT_EQ(centre.Special, uint16_t(SECRET_MASK | (withLine ? 9 : 0)));
		EXPECT_EQ(RunUntilFree(centre), 3);
		EXPECT_EQ(FloorAt(centre), 24);
	}
}

TEST(FloorStarts, ManualStartsTakeTheSectorBehindTheLineOnce)
{
	FPlusLevel level;
	FSector &centre = level.Sector(Centre);
	FLine *back = level.WestLine();
	FLine *oneSided = nullptr;
	for (FLine &line : Level.Lines)
		if (line.BackSector == nullptr)
			oneSided = &line;
	ASSERT_NE(oneSided, nullptr);
	EXPECT_FALSE(EV_StartFloor(FLOOR_RaiseByValue, oneSided, 0, Units(8), Units(8), -1, 0));
	EXPECT_FALSE(EV_StartFloor(FLOOR_RaiseByValue, nullptr, 0, Units(8), Units(8), -1, 0));
	EXPECT_TRUE(EV_StartFloor(FLOOR_RaiseByValue, back, 0, Units(8), Units(8), -1, 0));
	EXPECT_NE(centre.FloorMover, nullptr);
	EXPECT_FALSE(EV_StartFloor(FLOOR_RaiseByValue, back, 0, Units(8), Units(8), -1, 0));
	// A tagged start skips the busy sector and reports that none started.
	EXPECT_FALSE(EV_StartFloor(FLOOR_LowerByValue, nullptr, CentreTag, Units(8), Units(8), -1, 0));
	EXPECT_EQ(FloorOf(centre)->type, FLOOR_RaiseByValue);
}

namespace
{
// A ring (floor -24) between a pillar (floor 32, tag 4) and an outer room
// (floor 8). The ring is listed first so that its first line faces the
// outer room and the pillar's first line is the ring's; with the pillar
// listed first its first line is its one-sided west wall.
constexpr int DonutTag = 4;

FMapFixture DonutMap(bool pillarFirst)
{
	FMapPolygon ring = Room({{256, 128}, {256, 0}, {128, 0}, {128, 128}}, -24, 128, 0);
	FMapPolygon pillar = Room({{0, 0}, {0, 128}, {128, 128}, {128, 0}}, 32, 128, DonutTag);
	FMapPolygon outer = Room({{256, 0}, {256, 128}, {384, 128}, {384, 0}}, 8, 128, 0);
	std::vector<FMapPolygon> rooms = pillarFirst ? std::vector<FMapPolygon>{pillar, ring, outer}
	                                             : std::vector<FMapPolygon>{ring, pillar, outer};
	return {"donut", rooms, MapFromPolygons(rooms, "WALL")};
}
}  // namespace

TEST(Donut, TheRingRisesToTheOuterFloorWithItsTextureAndThePillarLowers)
{
	FMoverLevel level(DonutMap(false));
	FSector &ring = level.Sector(0), &pillar = level.Sector(1), &outer = level.Sector(2);
	ring.Special = uint16_t(SECRET_MASK | 5);
	outer.FloorTexture = 42;
	outer.Special = 7;
	ASSERT_TRUE(EV_StartDonut(DonutTag, Units(4), Units(2)));
	ASSERT_NE(ring.FloorMover, nullptr);
	ASSERT_NE(pillar.FloorMover, nullptr);
	EXPECT_EQ(RunUntilFree(ring), 16);
	EXPECT_EQ(FloorAt(ring), 8);
	EXPECT_EQ(FloorAt(pillar), 8);
	EXPECT_EQ(pillar.FloorMover, nullptr);
	EXPECT_EQ(ring.FloorTexture, 42);
	EXPECT_EQ(ring.Special, SECRET_MASK);
	// A busy pillar is skipped and does not count.
	ASSERT_TRUE(EV_StartFloor(FLOOR_RaiseByValue, nullptr, DonutTag, Units(1), Units(8), -1, 0));
	EXPECT_FALSE(EV_StartDonut(DonutTag, Units(4), Units(2)));
}

TEST(Donut, APillarWhoseFirstLineIsOneSidedStartsNothingButCounts)
{
	FMoverLevel level(DonutMap(true));
	EXPECT_TRUE(EV_StartDonut(DonutTag, Units(4), Units(2)));
	for (int i = 0; i < 3; ++i)
		EXPECT_EQ(level.Sector(i).FloorMover, nullptr);
	EXPECT_FALSE(EV_StartDonut(77, Units(4), Units(2)));
}

TEST(FloorCrushStop, StopsOnlyTheCrushingRaiseAndFreesItsFloorAtOnce)
{
	FPlusLevel level;
	FSector &centre = level.Sector(Centre), &east = level.Sector(East);
	ASSERT_TRUE(EV_StartFloor(FLOOR_RaiseAndCrush, nullptr, CentreTag, Units(1), 0, 10, 0));
	ASSERT_TRUE(EV_StartFloor(FLOOR_RaiseByValue, nullptr, EastTag, Units(1), Units(64), -1, 0));
	RunTic();
	DSectorEffect *rising = east.FloorMover;
	EXPECT_TRUE(EV_StopFloorCrusher(EastTag));
	EXPECT_EQ(east.FloorMover, rising);

	FSequenceRecordingScope sounds;
	EXPECT_TRUE(EV_StopFloorCrusher(CentreTag));
	EXPECT_EQ(centre.FloorMover, nullptr);
	ASSERT_FALSE(SequenceRecorder.Calls.empty());
	EXPECT_EQ(SequenceRecorder.Calls[0].What, FSequenceCall::Stopped);
	// A floor started in the same tic keeps its link when the old one goes.
	ASSERT_TRUE(EV_StartFloor(FLOOR_LowerByValue, nullptr, CentreTag, Units(1), Units(8), -1, 0));
	DSectorEffect *fresh = centre.FloorMover;
	RunTic();
	EXPECT_EQ(centre.FloorMover, fresh);
	EXPECT_EQ(FloorOf(centre)->type, FLOOR_LowerByValue);
}

TEST(FloorTransfer, TriggerAndNumericCopyTheirModels)
{
	struct Case
	{
		const char *Why;
		EFloorTransfer How;
		bool WithLine;
		int Texture;
		uint16_t Special;
	} const cases[] = {
		{"trigger", FLOORTRANSFER_Trigger, true, 20, uint16_t(SECRET_MASK | 9)},
		{"trigger without a line", FLOORTRANSFER_Trigger, false, 21, uint16_t(SECRET_MASK | 0x77)},
		// The north room moved to the centre's height: its whole special.
		{"numeric", FLOORTRANSFER_Numeric, false, 23, uint16_t(SECRET_MASK | 11)},
		{"unknown way", EFloorTransfer(2), true, 21, uint16_t(SECRET_MASK | 0x77)},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Why);
		FPlusLevel level;
		FSector &centre = level.Sector(Centre);
		centre.Special = uint16_t(SECRET_MASK | 0x77);
		level.Sector(North).FloorPlane = centre.FloorPlane;
		EXPECT_TRUE(EV_TransferFloorTexture(c.WithLine ? level.WestLine() : nullptr, c.How, CentreTag));
		EXPECT_EQ(centre.FloorTexture, c.Texture);
		EXPECT_EQ(centre.Special, c.Special);
		EXPECT_EQ(FloorAt(centre), 0);
	}
	FPlusLevel level;
	EXPECT_FALSE(EV_TransferFloorTexture(level.WestLine(), FLOORTRANSFER_Trigger, 77));
}

namespace
{
std::vector<fixed_t> Course(const FSector &sector, int tics)
{
	std::vector<fixed_t> course;
	for (int tic = 0; tic < tics; ++tic)
	{
		RunTic();
		course.push_back(sector.FloorPlane.D);
	}
	return course;
}
}  // namespace

TEST(FloorArchive, AMovingFloorGoesOnAsBeforeWithItsEndChange)
{
	FPlusLevel level;
	FSector &centre = level.Sector(Centre);
	ASSERT_TRUE(EV_StartFloor(FLOOR_RaiseByValue, level.WestLine(), CentreTag, Units(3), Units(40), -1, 3));
	Course(centre, 4);
	const FBytes bytes = WriteSectorEffect(centre.FloorMover);
	const fixed_t at = centre.FloorPlane.D;
	const std::vector<fixed_t> first = Course(centre, 20);
	EXPECT_EQ(centre.FloorMover, nullptr);
	EXPECT_EQ(centre.Special, 9);

	DThinker::ClearAllThinkers();
	centre.FloorPlane.D = at;
	centre.Special = 0;
	centre.FloorTexture = 21;
	FArchiveReader reader(bytes);
	DObject *copy = nullptr;
	reader->ArchiveObjectRef(copy, &DSectorEffect::StaticClass);
	ASSERT_NE(dynamic_cast<DFloor *>(copy), nullptr);
	centre.FloorMover = static_cast<DSectorEffect *>(copy);
	EXPECT_EQ(Course(centre, 20), first);
	EXPECT_EQ(centre.Special, 9);
	EXPECT_EQ(centre.FloorTexture, 20);
}

TEST(FloorArchive, ValuesOutOfRangeRefuseTheSavegame)
{
	struct Case
	{
		const char *Why;
		std::function<void(DFloor &)> Spoil;
		const char *Want;
	} const cases[] = {
		{"type", [](DFloor &f) { f.type = EFloorType(28); }, "DFloor with type 28"},
		{"direction below", [](DFloor &f) { f.direction = -2; }, "DFloor with direction -2"},
		{"direction above", [](DFloor &f) { f.direction = 2; }, "DFloor with direction 2"},
		{"end texture", [](DFloor &f) { f.endTexture = -3; }, "DFloor with end texture -3"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Why);
		FPlusLevel level;
		ASSERT_TRUE(EV_StartFloor(FLOOR_RaiseByValue, nullptr, CentreTag, Units(8), Units(8), -1, 0));
		c.Spoil(*FloorOf(level.Sector(Centre)));
		const FBytes bytes = WriteSectorEffect(level.Sector(Centre).FloorMover);
		DThinker::ClearAllThinkers();
		const std::string message = SectorEffectRefusal(bytes);
		EXPECT_NE(message.find(c.Want), std::string::npos) << message;
		EXPECT_NE(message.find("Savegame"), std::string::npos) << message;
	}
}

// A floor whose end texture cannot be a texture id arrives without it.
TEST(FloorEnds, AnInvalidEndTextureIsNeverApplied)
{
	FPlusLevel level;
	FSector &centre = level.Sector(Centre);
	ASSERT_TRUE(EV_StartFloor(FLOOR_RaiseByValue, level.WestLine(), CentreTag, Units(8), Units(8), -1, 3));
	FloorOf(centre)->endTexture = -5;
	RunUntilFree(centre);
	EXPECT_EQ(centre.FloorTexture, 21);
	EXPECT_EQ(centre.Special, 9);
}

namespace
{
// A stair step by hand on the centre: 8 units a tic up to 32, two tics of
// movement between pauses of three.
DFloor *StairStep(FSector &sector, int32_t resetTics)
{
	DFloor *step = new DFloor(&sector);
	step->type = FLOOR_BuildStair;
	step->direction = MOVE_Up;
	step->speed = Units(8);
	step->startDist = sector.FloorPlane.D;
	FSectorPlane plane = sector.FloorPlane;
	step->destDist = plane.DistanceFor(0, 0, Units(32));
	step->ticsPerStep = step->stepLeft = 2;
	step->stepDelay = 3;
	step->resetTics = resetTics;
	return step;
}

std::string Heights(FSector &sector, int tics)
{
	std::string text;
	for (int tic = 0; tic < tics && sector.FloorMover != nullptr; ++tic)
	{
		RunTic();
		text += (text.empty() ? "" : " ") + std::to_string(int(FloorAt(sector)));
	}
	return text + (sector.FloorMover == nullptr ? " done" : "");
}
}  // namespace

TEST(FloorStairSteps, StepsPauseWaitAndGoBackAfterTheirReset)
{
	struct Case
	{
		int32_t ResetTics;
		const char *Want;
	} const cases[] = {
		{0, "8 16 16 16 16 24 32 done"},
		{10, "8 16 16 16 16 24 32 32 32 32 24 16 8 0 done"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.ResetTics);
		FPlusLevel level;
		StairStep(level.Sector(Centre), c.ResetTics);
		EXPECT_EQ(Heights(level.Sector(Centre), 40), c.Want);
	}
}

// The west, centre and east rooms as one chain; the step on the centre ends.
// Links that name no sector, or that loop, end the walks.
TEST(FloorStairSteps, TheLastStepReleasesTheChainUnlessAStepStillRuns)
{
	struct Case
	{
		const char *Why;
		int8_t Locks[3];
		int16_t Prev[3], Next[3];
		int8_t Want[3];
	} const cases[] = {
		{"chain done", {-1, -2, -1}, {-1, West, Centre}, {Centre, East, -1}, {0, 0, 0}},
		{"east still runs", {-1, -2, -2}, {-1, West, Centre}, {Centre, East, -1}, {-1, -1, -2}},
		{"west still runs", {-2, -2, -1}, {-1, West, Centre}, {Centre, East, -1}, {-2, -1, -1}},
		{"links out of range", {-1, -2, -1}, {-1, 99, Centre}, {Centre, -7, -1}, {-1, 0, -1}},
		{"a loop", {-1, -2, -1}, {Centre, East, West}, {East, West, Centre}, {0, 0, 0}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Why);
		FPlusLevel level;
		for (int i = 0; i < 3; ++i)
		{
			level.Sector(i).StairLock = c.Locks[i];
			level.Sector(i).PrevStairSector = c.Prev[i];
			level.Sector(i).NextStairSector = c.Next[i];
		}
		StairStep(level.Sector(Centre), 0);
		ASSERT_NE(Heights(level.Sector(Centre), 40).find("done"), std::string::npos);
		for (int i = 0; i < 3; ++i)
			EXPECT_EQ(level.Sector(i).StairLock, c.Want[i]) << i;
	}
}

TEST(Donut, APillarWithoutLinesStartsNothingButCounts)
{
	FMoverLevel level(DonutMap(false));
	FSector &pillar = level.Sector(1);
	FScopedState state;
	state.Hold(pillar.LineCount, uint16_t(0));
	EXPECT_TRUE(EV_StartDonut(DonutTag, Units(4), Units(2)));
	for (int i = 0; i < 3; ++i)
		EXPECT_EQ(level.Sector(i).FloorMover, nullptr);
}

// A destination at the far end of the distances has no height to look for
// a model at; the change is left out and the floor still starts.
TEST(FloorChanges, ADestinationWithoutAHeightFindsNoModel)
{
	FPlusLevel level;
	FSector &centre = level.Sector(Centre);
	ASSERT_TRUE(EV_StartFloor(FLOOR_RaiseByValue, nullptr, CentreTag, Units(8), fixed_t(INT32_MIN), -1, 7));
	DFloor *floor = FloorOf(centre);
	ASSERT_EQ(floor->destDist, fixed_t(INT32_MIN));
	EXPECT_EQ(floor->type, FLOOR_RaiseByValue);
	EXPECT_EQ(floor->endTexture, 0);
}

// The centre tilted to rise a quarter unit per unit eastwards, 0 on its
// west edge: a floor keeps the tilt and meets the lowest neighbour at the
// vertex where that lies; the change by height looks for -destDist, which
// on a slope is the height at the origin, not at the room.
TEST(FloorSlopes, ASlopedFloorKeepsItsTiltAndLooksForItsModelAtTheOrigin)
{
	FPlusLevel level;
	FSector &centre = level.Sector(Centre);
	centre.FloorPlane = {-FRACUNIT / 4, 0, FRACUNIT, Units(32), FRACUNIT};
	const FSectorPlane tilt = centre.FloorPlane;
	ASSERT_TRUE(EV_StartFloor(FLOOR_LowerToLowest, nullptr, CentreTag, Units(8), 0, -1, 0));
	EXPECT_EQ(RunUntilFree(centre), 8);
	EXPECT_EQ(centre.FloorPlane.A, tilt.A);
	EXPECT_EQ(centre.FloorPlane.HeightAt(Units(128), Units(192)), Units(-64));
	EXPECT_EQ(centre.FloorPlane.HeightAt(Units(256), Units(192)), Units(-32));

	centre.FloorPlane = tilt;
	level.Sector(South).FloorPlane.D = Units(48);  // flat at -48
	ASSERT_TRUE(EV_StartFloor(FLOOR_LowerByValue, nullptr, CentreTag, Units(8), Units(16), -1, 7));
	EXPECT_EQ(FloorOf(centre)->type, FLOOR_GenericChangeSpecial);
	RunUntilFree(centre);
	EXPECT_EQ(centre.FloorTexture, 24);
	EXPECT_EQ(centre.Special, 12);
}

namespace
{
double FloorHeightOf(const FSector &sector, fixed_t dist)
{
	FSectorPlane plane = sector.FloorPlane;
	plane.D = dist;
	return plane.HeightAt(0, 0) / 65536.0;
}
}  // namespace

// The plus rooms with the lower texture; speed argument 16 (2 units a tic)
// unless the special takes none.
TEST(FloorSpecials, EachSpecialStartsItsFloorWithItsUnits)
{
	struct Case
	{
		int Special;
		int32_t Args[4];
		EFloorType Type;  // after the start's change
		double Speed;
		int32_t Crush;
		double Destination;
	} const cases[] = {
		{20, {16, 24, 0, 0}, FLOOR_LowerByValue, 2, -1, -24},
		{21, {16, 0, 0, 0}, FLOOR_LowerToLowest, 2, -1, -64},
		{22, {16, 0, 0, 0}, FLOOR_LowerToNearest, 2, -1, -16},
		{23, {16, 24, 0, 0}, FLOOR_RaiseByValue, 2, -1, 24},
		{24, {16, 0, 0, 0}, FLOOR_RaiseToHighest, 2, -1, 32},
		{25, {16, 0, 0, 0}, FLOOR_RaiseToNearest, 2, -1, 16},
		{28, {16, 10, 0, 0}, FLOOR_RaiseAndCrush, 2, 10, 116},
		{35, {16, 3, 0, 0}, FLOOR_RaiseByValue, 2, -1, 24},
		{36, {16, 3, 0, 0}, FLOOR_LowerByValue, 2, -1, -24},
		{37, {16, 40, 0, 0}, FLOOR_MoveToValue, 2, -1, 40},
		{37, {16, 40, 1, 0}, FLOOR_MoveToValue, 2, -1, -40},
		{66, {16, 3, 0, 0}, FLOOR_LowerInstant, 24, -1, -24},
		{67, {16, 3, 0, 0}, FLOOR_RaiseInstant, 24, -1, 24},
		{68, {16, 5, 1, 0}, FLOOR_MoveToValue, 2, -1, -40},
		{200, {16, 24, 0, 0}, FLOOR_LowerByValue, 2, -1, -24},
		{200, {16, 24, 9, 0x08}, FLOOR_RaiseByValue, 2, -1, 24},
		{200, {16, 0, 1, 0x18}, FLOOR_RaiseToHighest, 2, -1, 32},
		{200, {16, 0, 4, 0}, FLOOR_LowerToLowestCeiling, 2, -1, 124},
		{200, {16, 0, 6, 0x08}, FLOOR_RaiseByTexture, 2, -1, 24},
		{200, {16, 16, 0, 0x0f}, FLOOR_GenericChangeSpecial, 2, -1, 16},
		{238, {16, 0, 0, 0}, FLOOR_RaiseToLowestCeiling, 2, -1, 124},
		{239, {16, 24, 0, 0}, FLOOR_RaiseAndChange, 2, -1, 24},
		{240, {16, 0, 0, 0}, FLOOR_RaiseByTexture, 2, -1, 24},
		{241, {16, 0, 0, 0}, FLOOR_LowerAndChange, 2, -1, -64},
		{242, {16, 0, 0, 0}, FLOOR_LowerToHighest, 2, -1, -96},
		{242, {16, 128, 0, 0}, FLOOR_LowerToHighest, 2, -1, 32},
		{242, {16, 136, 0, 0}, FLOOR_LowerToHighest, 2, -1, 40},
		{251, {16, 24, 0, 0}, FLOOR_LowerToLowest, 2, -1, -64},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Special << " " << c.Args[1] << " " << c.Args[3]);
		FPlusLevel level;
		level.GiveLowerTexture();
		FSector &centre = level.Sector(Centre);
		ASSERT_EQ(P_ExecuteLineSpecial(c.Special, nullptr, nullptr, false, CentreTag, c.Args[0], c.Args[1],
			c.Args[2], c.Args[3]), 1);
		const DFloor *floor = FloorOf(centre);
		ASSERT_NE(floor, nullptr);
		EXPECT_EQ(floor->type, c.Type);
		EXPECT_EQ(floor->speed, Units(c.Speed));
		EXPECT_EQ(floor->crush, c.Crush);
		EXPECT_DOUBLE_EQ(FloorHeightOf(centre, floor->destDist), c.Destination);
	}
}

// floorandceiling_lowerraise raises the ceiling to the highest neighbouring
// ceiling at its own speed; either plane starting counts.
TEST(FloorSpecials, TheCombinedSpecialMovesBothPlanesEachOnItsOwn)
{
	{
		FPlusLevel level;
		FSector &centre = level.Sector(Centre);
		ASSERT_EQ(P_ExecuteLineSpecial(251, nullptr, nullptr, false, CentreTag, 16, 24, 0, 0), 1);
		const DCeiling *ceiling = static_cast<DCeiling *>(centre.CeilingMover);
		ASSERT_NE(ceiling, nullptr);
		EXPECT_EQ(ceiling->type, CEIL_RaiseToHighest);
		EXPECT_EQ(ceiling->speed, Units(3));
		EXPECT_EQ(RunUntilFree(centre), 32);
		EXPECT_EQ(FloorAt(centre), -64);
		EXPECT_EQ(CeilingAt(centre), 200);
	}
	FPlusLevel level;
	FSector &centre = level.Sector(Centre);
	ASSERT_TRUE(EV_StartCeiling(CEIL_LowerByValue, nullptr, CentreTag, Units(1), 0, Units(8), -1, CEILSOUND_Normal,
		0));
	EXPECT_EQ(P_ExecuteLineSpecial(251, nullptr, nullptr, false, CentreTag, 16, 24, 0, 0), 1);
	EXPECT_EQ(static_cast<DCeiling *>(centre.CeilingMover)->type, CEIL_LowerByValue);
	ASSERT_NE(centre.FloorMover, nullptr);
	EXPECT_EQ(FloorOf(centre)->type, FLOOR_LowerToLowest);
	EXPECT_EQ(P_ExecuteLineSpecial(251, nullptr, nullptr, false, CentreTag, 16, 24, 0, 0), 0);
}

// The crush stop, the transfers and the donut hand their tag and units on.
TEST(FloorSpecials, TheOtherFloorSpecialsReachTheirOperations)
{
	{
		FPlusLevel level;
		FSector &centre = level.Sector(Centre);
		ASSERT_EQ(P_ExecuteLineSpecial(28, nullptr, nullptr, false, CentreTag, 8, 10, 0, 0), 1);
		EXPECT_EQ(P_ExecuteLineSpecial(46, nullptr, nullptr, false, CentreTag, 0, 0, 0, 0), 1);
		EXPECT_EQ(centre.FloorMover, nullptr);
		EXPECT_EQ(P_ExecuteLineSpecial(235, level.WestLine(), nullptr, false, CentreTag, 0, 0, 0, 0), 1);
		EXPECT_EQ(centre.FloorTexture, 20);
		EXPECT_EQ(centre.Special, 9);
		level.Sector(North).FloorPlane = centre.FloorPlane;
		EXPECT_EQ(P_ExecuteLineSpecial(236, level.WestLine(), nullptr, false, CentreTag, 0, 0, 0, 0), 1);
		EXPECT_EQ(centre.FloorTexture, 23);
		EXPECT_EQ(centre.Special, SECRET_MASK | 11);
		EXPECT_EQ(P_ExecuteLineSpecial(235, level.WestLine(), nullptr, false, 77, 0, 0, 0, 0), 0);
	}
	FMoverLevel level(DonutMap(false));
	ASSERT_EQ(P_ExecuteLineSpecial(250, nullptr, nullptr, false, DonutTag, 32, 16, 0, 0), 1);
	EXPECT_EQ(FloorOf(level.Sector(0))->speed, Units(2));
	EXPECT_EQ(FloorOf(level.Sector(1))->speed, Units(4));
}

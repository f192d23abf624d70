// The plane step of the floor and ceiling movers (free, blocked and final
// steps, crushing or backing off, the third game's rule, the flat clamp),
// the sector effects' links and smoothing, their savegame form, and the
// foot-clip refresh of the things in a sector whose floor moved.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/dthinker.h"
#include "game/d_gameprofile.h"
#include "maps/p_level.h"
#include "maps/p_setup.h"
#include "maps/r_defs.h"
#include "play/world/dsectoreffect.h"
#include "render/r_interpolate.h"
#include "tests/core/archive_support.h"
#include "tests/core/error_support.h"
#include "tests/play/world/mover_recorders.h"
#include "tests/support/levelfixture.h"
#include "tests/support/scopedstate.h"

namespace
{
constexpr double RoomFloor = 0;
constexpr double RoomCeiling = 128;
constexpr double Speed = 8;

FSectorPlane FlatFloor(double height)
{
	return {0, 0, FRACUNIT, -Units(height), FRACUNIT};
}

FSectorPlane FlatCeiling(double height)
{
	return {0, 0, -FRACUNIT, Units(height), -FRACUNIT};
}

double ToUnits(fixed_t value)
{
	return value / 65536.0;
}

// A level of its own of a few rooms (floor 0, ceiling 128, the flats'
// reference heights at the planes). Every thinker goes before the level is
// put back, so no effect writes into sectors that are gone.
class FMoverRooms
{
public:
	explicit FMoverRooms(int sectors = 1)
	{
		RegisterClassesOnce();
		State.Hold(Level).Keep(GameProfile);
		State.OnExit([] { R_ClearInterpolations(); });
		State.OnExit([] { DThinker::ClearAllThinkers(); });
		GameProfile.GameType = GAME_Tesk;
		Level.Sectors = TLevelArray<FSector>(size_t(sectors));
		for (FSector &sector : Level.Sectors)
		{
			sector.FloorPlane = FlatFloor(RoomFloor);
			sector.CeilingPlane = FlatCeiling(RoomCeiling);
			sector.FloorTexZ = Units(RoomFloor);
			sector.CeilingTexZ = Units(RoomCeiling);
		}
	}
	FSector &operator[](int index) { return Level.Sectors[size_t(index)]; }

	FScopedState State;
};

double PlaneHeight(const FSector &sector, EMovePlane plane)
{
	return ToUnits((plane == MOVE_Floor ? sector.FloorPlane : sector.CeilingPlane).HeightAt(0, 0));
}

double TexZ(const FSector &sector, EMovePlane plane)
{
	return ToUnits(plane == MOVE_Floor ? sector.FloorTexZ : sector.CeilingTexZ);
}

fixed_t DestinationAt(const FSector &sector, EMovePlane plane, double height)
{
	return (plane == MOVE_Floor ? sector.FloorPlane : sector.CeilingPlane).DistanceFor(0, 0, Units(height));
}

const char *ResultName(EMoveResult result)
{
	switch (result)
	{
	case MoveOk: return "ok";
	case MoveCrushed: return "crushed";
	case MoveArrived: return "arrived";
	}
	return "?";
}

// A height change as the step made it: the amount and the plane's height at
// the call, in map units.
struct FChange
{
	double Amount;
	double HeightAtCall;
};

std::string Describe(const std::vector<FChange> &changes)
{
	std::string text;
	for (const FChange &c : changes)
		text += "(" + std::to_string(c.Amount) + " at " + std::to_string(c.HeightAtCall) + ") ";
	return text;
}

std::vector<FChange> RecordedChanges(EMovePlane plane)
{
	std::vector<FChange> changes;
	for (const FHeightChangeCall &call : MoverRecorder.Calls)
	{
		const FSectorPlane flat = plane == MOVE_Floor ? FlatFloor(0) : FlatCeiling(0);
		FSectorPlane at = flat;
		at.D = call.PlaneD;
		changes.push_back({ToUnits(call.Amount), ToUnits(at.HeightAt(0, 0))});
	}
	return changes;
}

enum class EStepCase
{
	Free,          // far from the destination, nothing in the way
	Final,         // the destination is nearer than a step
	BlockedStep,   // far from it, something does not fit
	BlockedFinal,  // the last step, something does not fit
};

TEST(PlaneMoverStep, EachPlaneDirectionAndBlockGivesItsResultHeightAndFitting)
{
	struct Case
	{
		EMovePlane Plane;
		int Direction;
		EStepCase Kind;
		std::optional<int32_t> Crush;   // unset: -1 and 10 alike
		std::optional<EGameType> Game;  // unset: the first and the third game alike
		EMoveResult Want;
		double WantHeight;
		std::vector<FChange> WantChanges;
	};
	const Case cases[] = {
		// A floor going down never crushes: blocked, it stays.
		{MOVE_Floor, MOVE_Down, EStepCase::Free, {}, {}, MoveOk, -8, {{-8, -8}}},
		{MOVE_Floor, MOVE_Down, EStepCase::Final, {}, {}, MoveArrived, -4, {{-4, -4}}},
		{MOVE_Floor, MOVE_Down, EStepCase::BlockedStep, {}, {}, MoveCrushed, 0, {{-8, -8}, {8, 0}}},
		{MOVE_Floor, MOVE_Down, EStepCase::BlockedFinal, {}, {}, MoveArrived, 0, {{-4, -4}, {4, 0}}},
		// A rising floor crushes and keeps going, but not without crush
		// damage and never in the third game.
		{MOVE_Floor, MOVE_Up, EStepCase::Free, {}, {}, MoveOk, 8, {{8, 8}}},
		{MOVE_Floor, MOVE_Up, EStepCase::Final, {}, {}, MoveArrived, 4, {{4, 4}}},
		{MOVE_Floor, MOVE_Up, EStepCase::BlockedStep, -1, {}, MoveCrushed, 0, {{8, 8}, {-8, 0}}},
		{MOVE_Floor, MOVE_Up, EStepCase::BlockedStep, 10, GAME_Tesk, MoveCrushed, 8, {{8, 8}}},
		{MOVE_Floor, MOVE_Up, EStepCase::BlockedStep, 10, GAME_Talvo, MoveCrushed, 0, {{8, 8}, {-8, 0}}},
		{MOVE_Floor, MOVE_Up, EStepCase::BlockedFinal, {}, {}, MoveArrived, 0, {{4, 4}, {-4, 0}}},
		// A lowering ceiling is the crusher.
		{MOVE_Ceiling, MOVE_Down, EStepCase::Free, {}, {}, MoveOk, 120, {{-8, 120}}},
		{MOVE_Ceiling, MOVE_Down, EStepCase::Final, {}, {}, MoveArrived, 124, {{-4, 124}}},
		{MOVE_Ceiling, MOVE_Down, EStepCase::BlockedStep, -1, {}, MoveCrushed, 128, {{-8, 120}, {8, 128}}},
		{MOVE_Ceiling, MOVE_Down, EStepCase::BlockedStep, 10, GAME_Tesk, MoveCrushed, 120, {{-8, 120}}},
		{MOVE_Ceiling, MOVE_Down, EStepCase::BlockedStep, 10, GAME_Talvo, MoveCrushed, 128, {{-8, 120}, {8, 128}}},
		{MOVE_Ceiling, MOVE_Down, EStepCase::BlockedFinal, {}, {}, MoveArrived, 128, {{-4, 124}, {4, 128}}},
		// Nothing stops a rising ceiling but its last step.
		{MOVE_Ceiling, MOVE_Up, EStepCase::Free, {}, {}, MoveOk, 136, {{8, 136}}},
		{MOVE_Ceiling, MOVE_Up, EStepCase::Final, {}, {}, MoveArrived, 132, {{4, 132}}},
		{MOVE_Ceiling, MOVE_Up, EStepCase::BlockedStep, {}, {}, MoveOk, 136, {{8, 136}}},
		{MOVE_Ceiling, MOVE_Up, EStepCase::BlockedFinal, {}, {}, MoveArrived, 128, {{4, 132}, {-4, 128}}},
	};
	for (const Case &c : cases)
	{
		const bool floor = c.Plane == MOVE_Floor;
		const double start = floor ? RoomFloor : RoomCeiling;
		const bool final = c.Kind == EStepCase::Final || c.Kind == EStepCase::BlockedFinal;
		const double destination = start + c.Direction * (final ? 4 : 64);
		const bool blocked = c.Kind == EStepCase::BlockedStep || c.Kind == EStepCase::BlockedFinal;
		const std::vector<int32_t> crushes = c.Crush ? std::vector<int32_t>{*c.Crush} : std::vector<int32_t>{-1, 10};
		const std::vector<EGameType> games =
			c.Game ? std::vector<EGameType>{*c.Game} : std::vector<EGameType>{GAME_Tesk, GAME_Talvo};
		for (int32_t crush : crushes)
		{
			for (EGameType game : games)
			{
				FMoverRooms rooms;
				GameProfile.GameType = game;
				FSector &sector = rooms[0];
				DMover *mover = floor ? static_cast<DMover *>(new DMovingFloor(&sector)) : new DMovingCeiling(&sector);
				FMoverRecordingScope recording;
				if (blocked)
					MoverRecorder.Blocked = {true};
				const std::string why = std::string(floor ? "floor" : "ceiling") +
				                        (c.Direction < 0 ? " down" : " up") + ", case " +
				                        std::to_string(int(c.Kind)) + ", crush " + std::to_string(crush) +
				                        ", game " + std::to_string(int(game));

				const EMoveResult result = mover->MoveSectorPlane(Units(Speed), DestinationAt(sector, c.Plane, destination),
					crush, c.Plane, c.Direction);

				EXPECT_STREQ(ResultName(result), ResultName(c.Want)) << why;
				EXPECT_EQ(PlaneHeight(sector, c.Plane), c.WantHeight) << why;
				EXPECT_EQ(TexZ(sector, c.Plane), c.WantHeight) << why << ": the flat follows the plane";
				const std::vector<FChange> changes = RecordedChanges(c.Plane);
				ASSERT_EQ(changes.size(), c.WantChanges.size()) << why << ": " << Describe(changes);
				for (size_t i = 0; i < changes.size(); ++i)
				{
					EXPECT_EQ(changes[i].Amount, c.WantChanges[i].Amount) << why << ", change " << i;
					EXPECT_EQ(changes[i].HeightAtCall, c.WantChanges[i].HeightAtCall) << why << ", change " << i;
					EXPECT_EQ(MoverRecorder.Calls[i].Crush, crush) << why;
					EXPECT_EQ(MoverRecorder.Calls[i].IsCeiling, !floor) << why;
				}
				// Only a floor step that stays refreshes the foot clips.
				const bool kept = c.WantHeight != start;
				const size_t wantClips = floor && kept ? 1 : 0;
				EXPECT_EQ(MoverRecorder.FloorClips.size(), wantClips) << why;
				if (wantClips == 1)
				{
					EXPECT_EQ(MoverRecorder.FloorClips[0], &sector) << why;
				}
				// The other plane never moves.
				EXPECT_EQ(PlaneHeight(sector, floor ? MOVE_Ceiling : MOVE_Floor), floor ? RoomCeiling : RoomFloor)
					<< why;
			}
		}
	}
}

TEST(PlaneMoverStep, AFlatPlaneStopsAtTheFlatOppositePlaneButNotWhereEitherSlopes)
{
	struct Case
	{
		const char *Why;
		EMovePlane Plane;
		int Direction;
		double Start;   // the moving plane
		double Facing;  // the other plane
		bool SlopeFacing;
		EMoveResult Want;
		double WantHeight;
	} const cases[] = {
		{"floor rising past a flat ceiling", MOVE_Floor, MOVE_Up, 124, 128, false, MoveArrived, 128},
		{"floor rising under a sloped ceiling", MOVE_Floor, MOVE_Up, 124, 128, true, MoveOk, 132},
		{"ceiling lowering past a flat floor", MOVE_Ceiling, MOVE_Down, 4, 0, false, MoveArrived, 0},
		{"ceiling lowering over a sloped floor", MOVE_Ceiling, MOVE_Down, 4, 0, true, MoveOk, -4},
	};
	for (const Case &c : cases)
	{
		FMoverRooms rooms;
		FSector &sector = rooms[0];
		const bool floor = c.Plane == MOVE_Floor;
		sector.FloorPlane = FlatFloor(floor ? c.Start : c.Facing);
		sector.CeilingPlane = FlatCeiling(floor ? c.Facing : c.Start);
		// The least tilt there is: the height at the origin stays.
		if (c.SlopeFacing)
			(floor ? sector.CeilingPlane : sector.FloorPlane).A = 1;
		DMover *mover = floor ? static_cast<DMover *>(new DMovingFloor(&sector)) : new DMovingCeiling(&sector);
		FMoverRecordingScope recording;
		const double far = c.Start + c.Direction * 200;
		EXPECT_EQ(mover->MoveSectorPlane(Units(Speed), DestinationAt(sector, c.Plane, far), 10, c.Plane, c.Direction),
			c.Want)
			<< c.Why;
		EXPECT_EQ(PlaneHeight(sector, c.Plane), c.WantHeight) << c.Why;
	}
}

TEST(PlaneMoverStep, AnUnknownDirectionOrPlaneChangesNothing)
{
	struct Case
	{
		const char *Why;
		int Plane;
		int Direction;
	} const cases[] = {
		{"direction 0", MOVE_Floor, 0},
		{"direction 2", MOVE_Ceiling, 2},
		{"plane 2", 2, MOVE_Up},
		{"plane -1", -1, MOVE_Down},
	};
	for (const Case &c : cases)
	{
		FMoverRooms rooms;
		FSector &sector = rooms[0];
		DMover *mover = new DMover(&sector);
		FMoverRecordingScope recording;
		EXPECT_EQ(mover->MoveSectorPlane(Units(Speed), Units(-64), 10, EMovePlane(c.Plane), c.Direction), MoveOk)
			<< c.Why;
		EXPECT_EQ(PlaneHeight(sector, MOVE_Floor), RoomFloor) << c.Why;
		EXPECT_EQ(PlaneHeight(sector, MOVE_Ceiling), RoomCeiling) << c.Why;
		EXPECT_EQ(sector.FloorTexZ, Units(RoomFloor)) << c.Why;
		EXPECT_EQ(sector.CeilingTexZ, Units(RoomCeiling)) << c.Why;
		EXPECT_TRUE(MoverRecorder.Calls.empty()) << c.Why;
	}
}

TEST(PlaneMoverStep, AFloorThatGoesUpAndBackHasItsFlatWhereItStarted)
{
	FMoverRooms rooms;
	FSector &sector = rooms[0];
	// The flat's reference height need not be the plane's.
	sector.FloorTexZ = Units(1000);
	DMovingFloor *mover = new DMovingFloor(&sector);
	const fixed_t start = sector.FloorPlane.D;
	const fixed_t speed = Units(5.3);
	int steps = 0;
	while (mover->MoveSectorPlane(speed, DestinationAt(sector, MOVE_Floor, 23), -1, MOVE_Floor, MOVE_Up) != MoveArrived)
		ASSERT_LT(++steps, 10);
	EXPECT_EQ(PlaneHeight(sector, MOVE_Floor), 23);
	EXPECT_EQ(sector.FloorTexZ, Units(1023));
	while (mover->MoveSectorPlane(speed, start, -1, MOVE_Floor, MOVE_Down) != MoveArrived)
		ASSERT_LT(++steps, 20);
	EXPECT_EQ(sector.FloorPlane.D, start);
	EXPECT_EQ(sector.FloorTexZ, Units(1000));
}

TEST(PlaneMoverStep, DestinationsFarFromZeroWrapInsteadOfOverflowing)
{
	// A query's start value as a destination: the step still lands where
	// 32-bit wrapping puts it, on every machine.
	FMoverRooms rooms;
	FSector &sector = rooms[0];
	sector.CeilingPlane = FlatCeiling(-32767);
	// A tilted floor, so that no flat clamp replaces the destination.
	sector.FloorPlane.A = 1;
	DMovingCeiling *mover = new DMovingCeiling(&sector);
	FMoverRecordingScope recording;
	EXPECT_EQ(mover->MoveSectorPlane(Units(Speed), INT32_MIN, -1, MOVE_Ceiling, MOVE_Down), MoveOk);
	EXPECT_EQ(sector.CeilingPlane.D, fixed_t(uint32_t(Units(-32767)) - uint32_t(Units(8))));
	EXPECT_EQ(sector.CeilingTexZ, fixed_t(uint32_t(Units(RoomCeiling)) - uint32_t(Units(8))));
}

TEST(PlaneMoverEffects, MovingPlanesTakeTheirLinksAndSmoothingUntilTheyAreDeleted)
{
	FMoverRooms rooms(2);
	FSector &sector = rooms[0];
	DMovingFloor *floor = new DMovingFloor(&sector);
	DMovingCeiling *ceiling = new DMovingCeiling(&sector);
	DMover *both = new DMover(&rooms[1]);
	EXPECT_EQ(sector.FloorMover, floor);
	EXPECT_EQ(sector.CeilingMover, ceiling);
	EXPECT_EQ(rooms[1].FloorMover, nullptr) << "a plain mover claims no link";
	EXPECT_EQ(rooms[1].CeilingMover, nullptr);
	EXPECT_EQ(R_InterpolationCount(), 2);

	// All of them wait in the last ticking stat.
	FThinkerWalker walker(&DSectorEffect::StaticClass, STAT_SECTOREFFECT);
	std::vector<DThinker *> found;
	for (DThinker *t = walker.Next(); t != nullptr; t = walker.Next())
		found.push_back(t);
	EXPECT_EQ(found, (std::vector<DThinker *>{floor, ceiling, both}));

	// Destroyed, the floor keeps the plane claimed until the clean-up.
	floor->Destroy();
	EXPECT_EQ(sector.FloorMover, floor);
	DObject::DestroyPendingObjects();
	EXPECT_EQ(sector.FloorMover, nullptr);
	EXPECT_EQ(sector.CeilingMover, ceiling);
	EXPECT_EQ(R_InterpolationCount(), 1);

	// A link that names another effect stays, with its smoothing.
	DMovingCeiling *replacement = new DMovingCeiling(&sector);
	ceiling->Destroy();
	DObject::DestroyPendingObjects();
	EXPECT_EQ(sector.CeilingMover, replacement);
	EXPECT_EQ(R_InterpolationCount(), 1);

	// The light link is only let go.
	DSectorEffect *light = new DSectorEffect(&rooms[1]);
	rooms[1].LightMover = light;
	light->Destroy();
	both->Destroy();
	DObject::DestroyPendingObjects();
	EXPECT_EQ(rooms[1].LightMover, nullptr);
	EXPECT_EQ(R_InterpolationCount(), 1);
}

TEST(PlaneMoverEffects, TheSectorGoesToTheSavegameAsItsIndex)
{
	FMoverRooms rooms(3);
	FBytes bytes;
	{
		FArchiveWriter writer;
		DMovingFloor *mover = new DMovingFloor(&rooms[2]);
		DObject *object = mover;
		writer->ArchiveObjectRef(object, &DSectorEffect::StaticClass);
		bytes = writer.Bytes();
	}
	DThinker::ClearAllThinkers();
	rooms[2].FloorMover = nullptr;
	const int interpolations = R_InterpolationCount();

	FArchiveReader reader(bytes);
	DObject *object = nullptr;
	reader->ArchiveObjectRef(object, &DSectorEffect::StaticClass);
	DMovingFloor *read = dynamic_cast<DMovingFloor *>(object);
	ASSERT_NE(read, nullptr);
	EXPECT_EQ(read->GetSector(), &rooms[2]);
	// The links come back with the sectors, the smoothing with the renderer.
	EXPECT_EQ(rooms[2].FloorMover, nullptr);
	EXPECT_EQ(R_InterpolationCount(), interpolations);
}

TEST(PlaneMoverEffects, AnEffectReadBackWithoutItsSectorRefusesTheSavegame)
{
	struct Case
	{
		const char *Why;
		bool Ceiling;
		int SectorIndex;  // -1 none
		const char *WantClass;
	} const cases[] = {
		{"no sector", false, -1, "MovingFloor"},
		{"a sector the level does not have", true, 2, "MovingCeiling"},
	};
	for (const Case &c : cases)
	{
		FBytes bytes;
		{
			FMoverRooms rooms(3);
			FArchiveWriter writer;
			DObject *object = nullptr;
			if (c.SectorIndex < 0)
				object = c.Ceiling ? static_cast<DObject *>(new DMovingCeiling) : new DMovingFloor;
			else if (c.Ceiling)
				object = new DMovingCeiling(&rooms[c.SectorIndex]);
			else
				object = new DMovingFloor(&rooms[c.SectorIndex]);
			writer->ArchiveObjectRef(object, &DSectorEffect::StaticClass);
			bytes = writer.Bytes();
		}
		FMoverRooms smaller(2);
		FArchiveReader reader(bytes);
		const std::string message = RaisedMessage([&] {
			DObject *object = nullptr;
			reader->ArchiveObjectRef(object, &DSectorEffect::StaticClass);
		});
		reader->DestroyObjectsRead();
		EXPECT_NE(message.find(c.WantClass), std::string::npos) << c.Why << ": " << message;
		EXPECT_NE(message.find("Savegame"), std::string::npos) << c.Why << ": " << message;
	}
}

TEST(PlaneMoverEffects, ReleasingTheLevelWithLiveMoversFreesLinksAndSmoothingFirst)
{
	FLevelFixture level(PositionTestMap());
	FScopedState state;
	state.OnExit([] { R_ClearInterpolations(); });
	for (FSector &sector : Level.Sectors)
	{
		new DMovingFloor(&sector);
		new DMovingCeiling(&sector);
	}
	ASSERT_EQ(R_InterpolationCount(), 2 * Level.Sectors.Size());
	P_ReleaseLevelData();
	EXPECT_EQ(R_InterpolationCount(), 0);
	EXPECT_EQ(FThinkerWalker(&DSectorEffect::StaticClass, STAT_SECTOREFFECT).Next(), nullptr);
}

TEST(PlaneMoverFloorClip, OnlyFloorClippedThingsTouchingTheSectorAreRefreshed)
{
	FLevelFixture level(PositionTestMap());
	// Two in the start room, one in the step room east of it.
	AActor *clipped = level.Spawn<ALevelWalker>(40, 40);
	AActor *plain = level.Spawn<ALevelWalker>(40, 200);
	AActor *elsewhere = level.Spawn<ALevelWalker>(320, 128);
	clipped->flagword2 |= AActor::MF2_FLOORCLIP;
	elsewhere->flagword2 |= AActor::MF2_FLOORCLIP;
	for (AActor *thing : {clipped, plain, elsewhere})
		thing->footclip = Units(3);
	FSector &sector = FLevelFixture::SectorAt(40, 40);
	ASSERT_EQ(&sector, &FLevelFixture::SectorAt(40, 200));
	ASSERT_NE(&sector, &FLevelFixture::SectorAt(320, 128));

	sector.AdjustFloorClip();
	// The floor is solid ground: a refreshed clip is 0.
	EXPECT_EQ(clipped->footclip, 0);
	EXPECT_EQ(plain->footclip, Units(3)) << "no FLOORCLIP";
	EXPECT_EQ(elsewhere->footclip, Units(3)) << "not touching the sector";
}
}  // namespace

namespace
{
TEST(PlaneMoverArithmetic, ADistanceForAHeightPutsThePlaneThroughItEvenFarFromZero)
{
	struct Case
	{
		const char *Why;
		FSectorPlane Plane;
		fixed_t X, Y, Z;
	} const cases[] = {
		{"flat floor", {0, 0, FRACUNIT, 0, FRACUNIT}, Units(100), Units(-50), Units(24)},
		{"flat ceiling", {0, 0, -FRACUNIT, 0, -FRACUNIT}, Units(100), Units(-50), Units(-24)},
		{"sloped floor", {FRACUNIT / 4, -FRACUNIT / 8, FRACUNIT, 0, FRACUNIT}, Units(300), Units(-700), Units(12.5)},
		{"sloped ceiling", {-FRACUNIT / 3, FRACUNIT / 5, -FRACUNIT, 0, -FRACUNIT}, Units(-999), Units(31), Units(80)},
		// A query's start values as heights, at the map's far corners.
		{"lowest height", {FRACUNIT / 2, FRACUNIT / 2, FRACUNIT, 0, FRACUNIT}, INT32_MAX, INT32_MAX, INT32_MIN},
		{"highest height", {-FRACUNIT, -FRACUNIT, -FRACUNIT, 0, -FRACUNIT}, INT32_MIN, INT32_MAX, INT32_MAX},
	};
	for (const Case &c : cases)
	{
		FSectorPlane plane = c.Plane;
		plane.D = plane.DistanceFor(c.X, c.Y, c.Z);
		EXPECT_EQ(plane.HeightAt(c.X, c.Y), c.Z) << c.Why;
		// Moving the plane by its own height change lands on the height.
		FSectorPlane moved = c.Plane;
		moved.D = moved.DistanceFor(c.X, c.Y, 0);
		EXPECT_EQ(fixed_t(uint32_t(moved.HeightAt(c.X, c.Y)) + uint32_t(moved.HeightChange(moved.D, plane.D))), c.Z)
			<< c.Why;
	}
}
}  // namespace

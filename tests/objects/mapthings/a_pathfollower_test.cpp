// Paths and the things that travel them: the layouts a follower runs (a
// straight pair, a curve of four, a loop, a held point, a missing start),
// shared paths, specials at a point, angles and pitches, a travel time of 0,
// movers carrying and freeing their passenger, cameras facing their thing,
// and a savegame taken on the way.
#include "objects/mapthings/a_pathfollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "actordefs/info.h"
#include "core/dobject.h"
#include "core/dthinker.h"
#include "game/d_net.h"
#include "core/m_error.h"
#include "play/world/p_lnspec.h"
#include "tests/core/archive_support.h"
#include "tests/support/capture.h"
#include "tests/support/levelfixture.h"

namespace
{
constexpr int RecordedSpecial = 80;
int SpecialRuns = 0;

int32_t CountingSpecial(FLine *, AActor *activator, bool, int32_t, int32_t, int32_t, int32_t, int32_t)
{
	EXPECT_EQ(activator, nullptr);
	++SpecialRuns;
	return 1;
}

FMapFixture OpenField()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 1024, 1024, 0)};
	return FMapFixture{"open field", rooms, MapFromPolygons(rooms, "WALL")};
}

struct FPointSpec
{
	int16_t Tid;
	double X, Y;
	int16_t Next;          // 0 none
	int32_t Travel = 16;   // eighths of a second
	int32_t Hold = 0;
	int32_t Pitch = 0;     // argument 0
	double Degrees = 0;    // the point's angle
};

class FPathLevel : public FLevelFixture
{
public:
	FPathLevel() : FLevelFixture(OpenField())
	{
		State.Hold(Net.GameTicCount, 0).Hold(LineSpecialHandlers[RecordedSpecial], CountingSpecial);
		State.Hold(SpecialRuns);
		for (FObjectClass *type : {&AInterpolationPoint::StaticClass, &AInterpolationSpecial::StaticClass,
		                           &APathFollower::StaticClass, &AActorMover::StaticClass,
		                           &AMovingCamera::StaticClass})
			UseClass(*type->ActorInfo);
		UseClass(LevelWalkerInfo);
		UseClass(LevelCrateInfo);
	}

	static void GiveTid(AActor *actor, int16_t tid)
	{
		actor->TID = tid;
		actor->LinkToTIDHash();
	}

	AInterpolationPoint *Point(const FPointSpec &spec)
	{
		auto *point = Spawn<AInterpolationPoint>(spec.X, spec.Y);
		GiveTid(point, spec.Tid);
		point->args[0] = spec.Pitch;
		point->args[1] = spec.Travel;
		point->args[2] = spec.Hold;
		point->args[3] = spec.Next & 0xFF;
		point->args[4] = spec.Next >> 8;
		point->Angle = angle_t(std::llround(spec.Degrees / 360.0 * 4294967296.0) & 0xFFFFFFFF);
		Points.push_back(point);
		return point;
	}

	std::vector<AInterpolationPoint *> Path(const std::vector<FPointSpec> &specs)
	{
		std::vector<AInterpolationPoint *> points;
		for (const FPointSpec &spec : specs)
			points.push_back(Point(spec));
		return points;
	}

	// A follower of the class whose path starts at the TID, set up as its
	// first tic would set it up.
	template <typename T = APathFollower>
	T *Follower(int16_t firstTid, int32_t flags, int32_t argument3 = 0, int16_t tid = 0)
	{
		auto *follower = Spawn<T>(0, 0);
		GiveTid(follower, tid);
		follower->args[0] = firstTid & 0xFF;
		follower->args[1] = firstTid >> 8;
		follower->args[2] = flags;
		follower->args[3] = argument3;
		follower->PostBeginPlay();
		return follower;
	}

	static void Run(APathFollower *follower, int tics)
	{
		for (int i = 0; i < tics; ++i)
		{
			++Net.GameTicCount;
			follower->Tick();
		}
	}

	std::vector<AInterpolationPoint *> Points;
};

double MapX(const AActor *actor)
{
	return actor->X / 65536.0;
}
double MapY(const AActor *actor)
{
	return actor->Y / 65536.0;
}

const std::vector<FPointSpec> Square = {
	{1, 100, 100, 2}, {2, 300, 100, 3}, {3, 300, 300, 4}, {4, 100, 300, 0}};
const std::vector<FPointSpec> LoopedSquare = {
	{1, 100, 100, 2}, {2, 300, 100, 3}, {3, 300, 300, 4}, {4, 100, 300, 1}};

// A straight pair travels for its travel time and stops at most one tic's
// step short of the second point; the second point's hold is never applied.
TEST(PathFollower, AStraightPairStopsJustShortOfItsEnd)
{
	FPathLevel level;
	level.Path({{1, 100, 100, 2, 16}, {2, 356, 100, 0, 16, 16}});
	APathFollower *follower = level.Follower(1, PATHF_Straight);
	follower->Activate(nullptr);
	EXPECT_EQ(follower->Active, 1);
	EXPECT_DOUBLE_EQ(MapX(follower), 100);
	const double step = 256.0 / 70.0;
	int tics = 0;
	while (follower->Active != 0 && tics < 200)
	{
		FPathLevel::Run(follower, 1);
		++tics;
	}
	// Seventy steps of 1/70 in single precision land on 1 or just below it.
	EXPECT_NEAR(tics, 70, 1);
	EXPECT_LE(MapX(follower), 356);
	EXPECT_GE(MapX(follower), 356 - step - 0.01);
	EXPECT_DOUBLE_EQ(MapY(follower), 100);
}

// A curve of exactly four points starts at the second and covers only the
// segment to the third.
TEST(PathFollower, ACurveOfFourCoversOnlyItsMiddleSegment)
{
	FPathLevel level;
	std::vector<AInterpolationPoint *> points = level.Path(Square);
	APathFollower *follower = level.Follower(1, 0);
	follower->Activate(nullptr);
	EXPECT_EQ(follower->CurrentPoint, points[1]);
	EXPECT_EQ(follower->PreviousPoint, points[0]);
	EXPECT_DOUBLE_EQ(MapX(follower), 300);
	EXPECT_DOUBLE_EQ(MapY(follower), 100);
	FPathLevel::Run(follower, 200);
	EXPECT_EQ(follower->Active, 0);
	EXPECT_NEAR(MapX(follower), 300, 8);
	EXPECT_NEAR(MapY(follower), 300, 8);
	EXPECT_EQ(follower->CurrentPoint, points[2]);
}

// A looped curve runs on past every point until it is deactivated; two
// followers of one loop both run, the second one point further on.
TEST(PathFollower, ALoopRunsOnAndTwoFollowersShareIt)
{
	FPathLevel level;
	std::vector<AInterpolationPoint *> points = level.Path(LoopedSquare);
	APathFollower *first = level.Follower(1, 0);
	APathFollower *second = level.Follower(1, 0);
	first->Activate(nullptr);
	second->Activate(nullptr);
	EXPECT_EQ(first->CurrentPoint, points[0]);
	EXPECT_EQ(first->PreviousPoint, points[3]);
	EXPECT_EQ(second->CurrentPoint, points[1]);
	EXPECT_EQ(second->PreviousPoint, points[0]);
	std::set<AInterpolationPoint *> passed;
	for (int tic = 0; tic < 400; ++tic)
	{
		++Net.GameTicCount;
		first->Tick();
		second->Tick();
		passed.insert(first->CurrentPoint);
	}
	EXPECT_EQ(first->Active, 1);
	EXPECT_EQ(second->Active, 1);
	EXPECT_EQ(passed.size(), 4u);
	first->Deactivate(nullptr);
	const fixed_t x = first->X, y = first->Y;
	FPathLevel::Run(first, 10);
	EXPECT_EQ(first->X, x);
	EXPECT_EQ(first->Y, y);
}

// A hold of 16 eighths keeps the follower at the point for 70 tics; a travel
// time of 0 counts as one eighth of a second.
TEST(PathFollower, HoldTimesAndATravelTimeOfZero)
{
	struct Case
	{
		int32_t Travel, Hold;
		int WaitingTics;  // tics after activation with the segment time still 0
		int TravelTics;   // tics then until the end
	} const cases[] = {
		{16, 0, 0, 70},
		{16, 16, 70, 70},
		{0, 0, 0, 5},
		{1, 0, 0, 5},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE("travel " + std::to_string(c.Travel) + " hold " + std::to_string(c.Hold));
		FPathLevel level;
		level.Path({{1, 100, 100, 2, c.Travel, c.Hold}, {2, 356, 100, 0}});
		APathFollower *follower = level.Follower(1, PATHF_Straight);
		follower->Activate(nullptr);
		int waiting = 0, travelling = 0;
		while (follower->Active != 0 && waiting + travelling < 300)
		{
			FPathLevel::Run(follower, 1);
			if (follower->SegmentTime == 0 && travelling == 0)
				++waiting;
			else
				++travelling;
		}
		EXPECT_EQ(waiting, c.WaitingTics);
		EXPECT_NEAR(travelling, c.TravelTics, 1);
		EXPECT_TRUE(std::isfinite(follower->SegmentTime));
	}
}

// A start point that no point has: the message once at set-up, and the
// follower never moves. Too short paths say so too.
TEST(PathFollower, MissingOrShortPathsAreReported)
{
	struct Case
	{
		std::vector<FPointSpec> Points;
		int32_t Flags;
		const char *Message;
	} const cases[] = {
		{{}, PATHF_Straight, "PathFollower 5: Can't find interpolation pt 1\n"},
		{{{1, 100, 100, 0}}, PATHF_Straight, "PathFollower 5: Path needs at least 2 nodes\n"},
		{{{1, 100, 100, 2}, {2, 200, 100, 3}, {3, 300, 100, 0}}, 0, "PathFollower 5: Path needs at least 4 nodes\n"},
		{{{1, 100, 100, 9}, {2, 200, 100, 0}}, PATHF_Straight,
		 "Can't find target for camera node 1\nPathFollower 5: Path needs at least 2 nodes\n"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Message);
		FPathLevel level;
		level.Path(c.Points);
		FOutputCapture output(1);
		APathFollower *follower = level.Follower(1, c.Flags, 0, 5);
		follower->Activate(nullptr);
		const fixed_t x = follower->X;
		FPathLevel::Run(follower, 100);
		EXPECT_EQ(output.Finish(), c.Message);
		EXPECT_EQ(follower->Active, 0);
		if (c.Points.empty())
		{
			EXPECT_EQ(follower->X, x);
		}
	}
}

// An interpolation special with the start point's TID runs on activation,
// the others as their points are reached.
TEST(PathFollower, SpecialsAtAPointRunWhenItIsReached)
{
	FPathLevel level;
	level.Path({{1, 100, 100, 2, 1}, {2, 200, 100, 3, 1}, {3, 300, 100, 0}});
	for (int16_t tid : {1, 1, 2, 7})
	{
		auto *special = level.Spawn<AInterpolationSpecial>(0, 0);
		FPathLevel::GiveTid(special, tid);
		special->Special = RecordedSpecial;
	}
	APathFollower *follower = level.Follower(1, PATHF_Straight);
	follower->Activate(nullptr);
	EXPECT_EQ(SpecialRuns, 2);
	FPathLevel::Run(follower, 5);
	EXPECT_EQ(SpecialRuns, 3);
	FPathLevel::Run(follower, 10);
	EXPECT_EQ(SpecialRuns, 3);
}

// Pitches of points: degrees up to 90, 89 above that, -89 past 180.
TEST(PathFollower, PointPitchesAreClamped)
{
	struct Case
	{
		int32_t Argument;
		int32_t Pitch;
	} const cases[] = {
		{0, 0},
		{45, 45 * 11930464},
		{90, 90 * 11930464},
		{91, 0x3F49F4A0},
		{180, 0x3F49F4A0},
		{181, int32_t(0xC0B60B60)},
		{255, int32_t(0xC0B60B60)},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Argument);
		FPathLevel level;
		AInterpolationPoint *point = level.Point({1, 100, 100, 0, 16, 0, c.Argument});
		point->FormChain();
		EXPECT_EQ(point->Pitch, c.Pitch);
	}
}

// Angles from the points turn the short way across 0; pitch goes along the
// segment; facing the movement points along the path.
TEST(PathFollower, AnglesAndPitchesOnTheWay)
{
	struct Case
	{
		const char *What;
		int32_t Flags;
		double FromDegrees, ToDegrees;
		int32_t FromPitch, ToPitch;
		double Y2;        // the second point's y; the first is at (100, 100)
		double Angle;     // degrees half way
		double Pitch;     // degrees half way
	} const cases[] = {
		{"short turn across 0", PATHF_Straight | PATHF_SetAngle, 350, 10, 0, 0, 100, 0, 0},
		{"short turn back", PATHF_Straight | PATHF_SetAngle, 10, 350, 0, 0, 100, 0, 0},
		{"plain turn", PATHF_Straight | PATHF_SetAngle, 0, 90, 0, 0, 100, 45, 0},
		{"pitch", PATHF_Straight | PATHF_SetPitch, 0, 0, 0, 40, 100, 0, 20},
		{"facing north-east", PATHF_Straight | PATHF_SetAngle | PATHF_FaceMovement, 0, 0, 0, 0, 300, 45, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.What);
		FPathLevel level;
		level.Path({{1, 100, 100, 2, 16, 0, c.FromPitch, c.FromDegrees}, {2, 300, c.Y2, 0, 16, 0, c.ToPitch, c.ToDegrees}});
		APathFollower *follower = level.Follower(1, c.Flags);
		follower->Activate(nullptr);
		FPathLevel::Run(follower, 36);  // the 36th tic places it at 35/70
		const double angle = std::remainder(follower->Angle / 4294967296.0 * 360.0, 360.0);
		EXPECT_NEAR(angle, c.Angle, 0.5);
		EXPECT_NEAR(follower->Pitch / 11930464.0, c.Pitch, 0.5);
	}
}

// A mover carries its passenger: NOGRAVITY, with 0x80 out of the blockmap
// and not solid, a monster invulnerable and dormant; all back on
// deactivation. A blocked passenger waits with the segment time kept.
TEST(PathFollower, AMoverCarriesAndFreesItsPassenger)
{
	for (bool nonSolid : {false, true})
	{
		SCOPED_TRACE(nonSolid);
		FPathLevel level;
		level.Path({{1, 100, 100, 2}, {2, 356, 100, 0}});
		AActor *passenger = level.Spawn<ALevelWalker>(500, 500);
		FPathLevel::GiveTid(passenger, 30);
		const uint32_t flags1 = passenger->flagword1, flags2 = passenger->flagword2;
		auto *mover = level.Follower<AActorMover>(1, PATHF_Straight | (nonSolid ? PATHF_MoverNonSolid : 0), 30);
		ASSERT_EQ(mover->MovedActor(), passenger);
		mover->Activate(nullptr);
		EXPECT_DOUBLE_EQ(MapX(passenger), 100);
		EXPECT_DOUBLE_EQ(MapY(passenger), 100);
		EXPECT_NE(passenger->flagword1 & AActor::MF_NOGRAVITY, 0u);
		EXPECT_EQ((passenger->flagword1 & AActor::MF_SOLID) == 0, nonSolid);
		EXPECT_EQ((passenger->flagword1 & AActor::MF_NOBLOCKMAP) != 0, nonSolid);
		EXPECT_NE(passenger->flagword2 & AActor::MF2_INVULNERABLE, 0u);
		EXPECT_NE(passenger->flagword2 & AActor::MF2_DORMANT, 0u);
		FPathLevel::Run(mover, 35);
		EXPECT_NEAR(MapX(passenger), MapX(mover), 0.01);
		EXPECT_GT(MapX(passenger), 200);
		mover->Deactivate(nullptr);
		EXPECT_EQ(passenger->flagword1, flags1);
		EXPECT_EQ(passenger->flagword2, flags2);
	}
}

TEST(PathFollower, ABlockedPassengerWaits)
{
	FPathLevel level;
	level.Path({{1, 100, 100, 2}, {2, 356, 100, 0}});
	AActor *passenger = level.Spawn<ALevelWalker>(500, 500);
	FPathLevel::GiveTid(passenger, 30);
	auto *mover = level.Follower<AActorMover>(1, PATHF_Straight, 30);
	mover->Activate(nullptr);
	FPathLevel::Run(mover, 10);
	const float time = mover->SegmentTime;
	const fixed_t x = passenger->X;
	AActor *crate = level.Spawn<ALevelCrate>(MapX(passenger) + 33, 100);
	FPathLevel::Run(mover, 10);
	EXPECT_EQ(mover->SegmentTime, time);
	EXPECT_EQ(passenger->X, x);
	crate->Destroy();
	DObject::DestroyPendingObjects();
	FPathLevel::Run(mover, 1);
	EXPECT_GT(mover->SegmentTime, time);
	EXPECT_GT(passenger->X, x);
}

// A passenger removed on the way is skipped by every mover operation.
TEST(PathFollower, AMoverWhosePassengerIsGone)
{
	for (bool cleanedUp : {false, true})
	{
		SCOPED_TRACE(cleanedUp);
		FPathLevel level;
		level.Path({{1, 100, 100, 2}, {2, 356, 100, 0}});
		AActor *passenger = level.Spawn<ALevelWalker>(500, 500);
		FPathLevel::GiveTid(passenger, 30);
		auto *mover = level.Follower<AActorMover>(1, PATHF_Straight, 30);
		mover->Activate(nullptr);
		FPathLevel::Run(mover, 5);
		passenger->Destroy();
		if (cleanedUp)
			DObject::DestroyPendingObjects();
		EXPECT_EQ(mover->MovedActor(), nullptr);
		FPathLevel::Run(mover, 5);
		EXPECT_GT(mover->SegmentTime, 0.1f);
		mover->Deactivate(nullptr);
		EXPECT_EQ(mover->Active, 0);
		mover->Activate(nullptr);
		EXPECT_EQ(mover->Active, 0);
	}
}

// A camera faces its thing along the way, its pitch aimed at the thing's
// middle.
TEST(PathFollower, ACameraFacesItsThing)
{
	FPathLevel level;
	level.Path({{1, 100, 100, 2}, {2, 300, 100, 0}});
	AActor *watched = level.Spawn<ALevelWalker>(200, 300);
	FPathLevel::GiveTid(watched, 40);
	auto *camera = level.Follower<AMovingCamera>(1, PATHF_Straight | PATHF_SetPitch, 40);
	ASSERT_EQ(camera->seektarget, watched);
	camera->Activate(nullptr);
	FPathLevel::Run(camera, 36);
	const double angle = camera->Angle / 4294967296.0 * 360.0;
	EXPECT_NEAR(angle, 90, 1);
	// Eyes on the floor, the thing's middle 28 above it, 200 away.
	EXPECT_NEAR(camera->Pitch / 4294967296.0 * 360.0, -std::atan2(28.0, 200.0) * 180 / 3.14159265358979, 0.1);
}

// The follower's fields travel through a savegame: active, arrival, both
// points (as points), the segment time, and the hold as the tics still to
// wait. A segment time that is no number is refused.
TEST(PathFollower, ItsFieldsComeBackFromASavegame)
{
	FPathLevel level;
	level.Path({{1, 100, 100, 2, 16, 16}, {2, 300, 100, 3}, {3, 300, 300, 4}, {4, 100, 300, 1}});
	APathFollower *follower = level.Follower(1, 0);
	follower->Activate(nullptr);
	FPathLevel::Run(follower, 30);  // held at the first point
	const int32_t holdLeft = follower->HoldUntilTic - Net.GameTicCount;
	ASSERT_GT(holdLeft, 0);
	FPathLevel::Run(follower, 60);  // on the way to the second
	follower->HoldUntilTic = Net.GameTicCount + holdLeft;
	const float time = follower->SegmentTime;
	ASSERT_GT(time, 0);
	FArchiveWriter out;
	follower->Serialize(*out);

	follower->Active = 0;
	follower->JustArrived = 1;
	follower->SegmentTime = 0.75f;
	follower->CurrentPoint = follower->PreviousPoint = nullptr;
	Net.GameTicCount += 500;
	FArchiveReader in(out.Bytes());
	follower->Serialize(*in);
	EXPECT_EQ(follower->Active, 1);
	EXPECT_EQ(follower->JustArrived, 0);
	EXPECT_EQ(follower->SegmentTime, time);
	EXPECT_EQ(follower->HoldUntilTic - Net.GameTicCount, holdLeft);
	ASSERT_NE(follower->CurrentPoint, nullptr);
	ASSERT_NE(follower->PreviousPoint, nullptr);
	EXPECT_TRUE(follower->CurrentPoint->GetClass()->IsDescendantOf(&AInterpolationPoint::StaticClass));
	EXPECT_EQ(follower->CurrentPoint, follower->PreviousPoint->Next);

	follower->SegmentTime = std::nanf("");
	FArchiveWriter bad;
	follower->Serialize(*bad);
	FArchiveReader badIn(bad.Bytes());
	EXPECT_THROW(follower->Serialize(*badIn), CRecoverableError);
}
}  // namespace

// Sky viewpoints on a loaded level: TID-less ones as the level's default,
// pickers giving one sector a chosen viewpoint, pairs of stack points
// joining an upper and a lower area, a destroyed viewpoint leaving no
// sector behind that refers to it, and the fields through a savegame.
#include "objects/a_skyviewpoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dobject.h"
#include "maps/p_level.h"
#include "tests/core/archive_support.h"
#include "tests/support/capture.h"
#include "tests/support/levelfixture.h"

namespace
{
// Two squares of 256 units share the edge x = 256, so a point's x alone tells its room: 64, 128
// and 200 lie in the first, 320 and 384 in the second.
FMapFixture TwoRooms()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 0), TestRoom(256, 0, 512, 256, 0)};
	return FMapFixture{"two rooms", rooms, MapFromPolygons(rooms, "WALL")};
}

class FSkyLevel : public FLevelFixture
{
public:
	FSkyLevel() : FLevelFixture(TwoRooms())
	{
		for (FObjectClass *type : {&ASkyViewpoint::StaticClass, &ASkyPicker::StaticClass,
		                           &AStackPoint::StaticClass, &AUpperStackLookOnly::StaticClass,
		                           &ALowerStackLookOnly::StaticClass})
			UseClass(*type->ActorInfo);
		// The walker is needed too: the picker test places one as a target that has a TID but is
		// no viewpoint.
		UseClass(LevelWalkerInfo);
	}

	// Spawned with the TID and argument 0, before its first tic.
	template <typename T>
	T *Place(double x, double y, int16_t tid, int32_t arg0 = 0, int32_t arg1 = 0)
	{
		// Begin play runs inside Spawn, while the TID is still unset. A plain viewpoint placed
		// here therefore acts as TID-less at first and would take any empty sector plane, so tests
		// that need a default spawn it before calling Place.
		T *thing = Spawn<T>(x, y);
		thing->TID = tid;
		// The TID has to be set before this link, because the hash files a thing under the TID it
		// has at that moment.
		thing->LinkToTIDHash();
		thing->args[0] = arg0;
		thing->args[1] = arg1;
		return thing;
	}

	static FSector &StartRoom() { return SectorAt(128, 128); }
	static FSector &SideRoom() { return SectorAt(384, 128); }

	// Spawning sets the TID afterwards; a TID-less viewpoint's begin play
	// has already run by then, as a map thing's does.
	ASkyViewpoint *Default(double x, double y) { return Spawn<ASkyViewpoint>(x, y); }
};

// Destroy only marks the object, so the flag can be read until the pending objects are swept.
bool IsGone(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

int SectorNumber(const FSector &sector)
{
	// Works by pointer distance, so the argument must be a reference into Level.Sectors; a copied
	// sector would give a meaningless number.
	return int(&sector - &Level.Sectors[0]);
}

TEST(SkyViewpoint, TheFirstWithoutATidServesEverySector)
{
	FSkyLevel level;
	ASSERT_EQ(Level.Sectors.Size(), 2);
	// Spawned while every plane is still empty, so the null checked below shows that it declined
	// the role, not that it came too late.
	AStackPoint *stack = level.Spawn<AStackPoint>(64, 64);
	EXPECT_EQ(stack->Always, 1);
	EXPECT_EQ(FSkyLevel::StartRoom().FloorSkyBox, nullptr) << "a stack point is never a default";
	ASkyViewpoint *first = level.Default(64, 64);
	EXPECT_EQ(first->Always, 0);
	level.Default(320, 64);
	for (const FSector &sector : Level.Sectors)
	{
		EXPECT_EQ(sector.FloorSkyBox, first);
		EXPECT_EQ(sector.CeilingSkyBox, first);
	}

	// A later one fills only what is empty.
	FSkyLevel::SideRoom().CeilingSkyBox = nullptr;
	// Only the side room's ceiling was cleared, so the third viewpoint may take that plane while
	// the floor stays with the first.
	ASkyViewpoint *third = level.Default(320, 64);
	EXPECT_EQ(FSkyLevel::SideRoom().CeilingSkyBox, third);
	EXPECT_EQ(FSkyLevel::SideRoom().FloorSkyBox, first);
}

TEST(SkyViewpoint, PickersGiveTheirSectorTheNamedViewpoint)
{
	enum EWanted
	{
		Default,
		Named,
		None,
	};
	struct Case
	{
		int32_t Arg0, Arg1;
		EWanted Floor, Ceiling;
		bool Message;
	};
	// The walker's TID belongs to a thing of the wrong class and the unused one to nothing; both
	// must fail alike, with a message and both planes unchanged. Argument 0 is no failure: it
	// silently clears the planes not kept.
	constexpr int32_t NamedTid = 5, WalkerTid = 7, UnusedTid = 9;
	const Case cases[] = {
		{NamedTid, 0, Named, Named, false},
		{NamedTid, SKYPICK_KeepFloor, Default, Named, false},
		{NamedTid, SKYPICK_KeepCeiling, Named, Default, false},
		{NamedTid, SKYPICK_KeepFloor | SKYPICK_KeepCeiling, Default, Default, false},
		{0, SKYPICK_KeepFloor, Default, None, false},
		{0, 0, None, None, false},
		{WalkerTid, 0, Default, Default, true},
		{UnusedTid, 0, Default, Default, true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "arguments " << c.Arg0 << " " << c.Arg1);
		// A new level for each case, since a picker changes the sector planes and then destroys
		// itself.
		FSkyLevel level;
		ASkyViewpoint *fallback = level.Default(64, 64);
		ASkyViewpoint *named = level.Place<ASkyViewpoint>(64, 200, NamedTid);
		level.Place<ALevelWalker>(200, 200, WalkerTid);
		ASkyPicker *picker = level.Place<ASkyPicker>(384, 128, 0, c.Arg0, c.Arg1);

		FOutputCapture output(1);
		// No tic runs here, so the test makes this call itself, once the arguments and every
		// possible target are in place.
		picker->BeforeFirstTick();
		const std::string expected = c.Message ? "Can't find SkyViewpoint " + std::to_string(c.Arg0) +
			" for sector " + std::to_string(SectorNumber(FSkyLevel::SideRoom())) + "\n" : "";
		EXPECT_EQ(output.Finish(), expected);

		auto wanted = [&](EWanted w) -> ASkyViewpoint * {
			return w == Default ? fallback : (w == Named ? named : nullptr);
		};
		EXPECT_EQ(FSkyLevel::SideRoom().FloorSkyBox, wanted(c.Floor));
		EXPECT_EQ(FSkyLevel::SideRoom().CeilingSkyBox, wanted(c.Ceiling));
		EXPECT_EQ(FSkyLevel::StartRoom().FloorSkyBox, fallback) << "only the picker's sector";
		EXPECT_EQ(FSkyLevel::StartRoom().CeilingSkyBox, fallback);
		// The picker goes in every case, even when its target was not found.
		EXPECT_TRUE(IsGone(picker));
	}
}

TEST(SkyViewpoint, StackPointsJoinTheUpperAndLowerAreas)
{
	struct Case
	{
		int32_t Opacity;
		int32_t Alpha;
	};
	// Opacity is limited to 0..255 and then scaled: 128 gives 128 * 257 = 32896, 300 counts as 255
	// and -5 as 0.
	const Case cases[] = {{0, 0}, {128, 32896}, {255, PlaneOpaque}, {300, PlaneOpaque}, {-5, 0}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "opacity " << c.Opacity);
		FSkyLevel level;
		ASkyViewpoint *fallback = level.Default(64, 64);
		auto *upper = level.Place<AUpperStackLookOnly>(128, 128, 3, c.Opacity);
		auto *lower = level.Place<ALowerStackLookOnly>(384, 128, 3, c.Opacity);
		// Both points already stand in the TID hash, so whichever runs first can find its pair.
		upper->BeforeFirstTick();
		lower->BeforeFirstTick();
		EXPECT_EQ(upper->Always, 1);
		EXPECT_EQ(lower->Always, 1);
		// The link crosses over: the floor of the upper point's room shows the lower point, and
		// the ceiling of the lower point's room shows the upper one. The two outer planes keep the
		// default.
		EXPECT_EQ(FSkyLevel::StartRoom().FloorSkyBox, lower);
		EXPECT_EQ(FSkyLevel::StartRoom().CeilingSkyBox, fallback);
		EXPECT_EQ(FSkyLevel::SideRoom().CeilingSkyBox, upper);
		EXPECT_EQ(FSkyLevel::SideRoom().FloorSkyBox, fallback);
		EXPECT_EQ(lower->Partner, upper);
		EXPECT_EQ(upper->Partner, lower);
		EXPECT_EQ(lower->PlaneAlpha, c.Alpha);
		EXPECT_EQ(upper->PlaneAlpha, c.Alpha);
	}
}

TEST(SkyViewpoint, AStackPointWithoutItsPairLooksAtNothing)
{
	struct Case
	{
		const char *Name;
		int16_t UpperTid, LowerTid;
	};
	// The second pair has equal TIDs, but 0 means no TID and must not count as a match.
	const Case cases[] = {{"other TID", 3, 4}, {"no TID", 0, 0}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FSkyLevel level;
		// With a default in place, the nulls below prove that an unpaired point clears its plane
		// rather than leaving it alone.
		level.Default(64, 64);
		auto *upper = level.Place<AUpperStackLookOnly>(128, 128, c.UpperTid, 128);
		auto *lower = level.Place<ALowerStackLookOnly>(384, 128, c.LowerTid, 128);
		upper->BeforeFirstTick();
		lower->BeforeFirstTick();
		EXPECT_EQ(FSkyLevel::StartRoom().FloorSkyBox, nullptr);
		EXPECT_EQ(FSkyLevel::SideRoom().CeilingSkyBox, nullptr);
		EXPECT_EQ(upper->Partner, nullptr);
		// The opacity argument was 128, yet without a pair it is not applied.
		EXPECT_EQ(lower->PlaneAlpha, 0);
	}
}

TEST(SkyViewpoint, ADestroyedViewpointLeavesNoSectorReferringToIt)
{
	FSkyLevel level;
	ASkyViewpoint *fallback = level.Default(64, 64);
	ASkyViewpoint *other = level.Place<ASkyViewpoint>(64, 200, 5);
	// One plane is pointed elsewhere by hand, to show that only references to the destroyed
	// viewpoint are cleared.
	FSkyLevel::SideRoom().CeilingSkyBox = other;
	fallback->Destroy();
	for (const FSector &sector : Level.Sectors)
		EXPECT_EQ(sector.FloorSkyBox, nullptr);
	EXPECT_EQ(FSkyLevel::StartRoom().CeilingSkyBox, nullptr);
	EXPECT_EQ(FSkyLevel::SideRoom().CeilingSkyBox, other) << "the others stay";
}

// In use goes out as 0 (nothing is drawn between frames); always, partner
// and plane alpha come back. A hand-edited savegame's flag and alpha are
// brought back into range.
TEST(SkyViewpoint, ItsFieldsComeBackFromASavegame)
{
	FSkyLevel level;
	auto *upper = level.Place<AUpperStackLookOnly>(128, 128, 3, 128);
	auto *lower = level.Place<ALowerStackLookOnly>(384, 128, 3, 128);
	upper->BeforeFirstTick();
	lower->BeforeFirstTick();
	ASSERT_EQ(lower->Partner, upper);
	FArchiveWriter out;
	lower->Serialize(*out);

	// The fields are spoiled after writing, so the values checked below can only come from the
	// archive.
	lower->Always = 0;
	lower->Partner = nullptr;
	lower->PlaneAlpha = 7;
	FArchiveReader in(out.Bytes());
	lower->Serialize(*in);
	EXPECT_EQ(lower->Always, 1);
	// A reference read back outside a whole game names an object of its own.
	ASSERT_NE(lower->Partner, nullptr);
	// The partner is a different object from upper, so its class is compared instead of its
	// address.
	EXPECT_TRUE(lower->Partner->GetClass()->IsDescendantOf(&AUpperStackLookOnly::StaticClass));
	EXPECT_EQ(lower->PlaneAlpha, 32896);

	// Both values lie beyond their range: the flag 9 must come back as 1, and three times
	// PlaneOpaque as PlaneOpaque.
	lower->Always = 9;
	lower->PlaneAlpha = PlaneOpaque * 3;
	FArchiveWriter odd;
	lower->Serialize(*odd);
	FArchiveReader oddIn(odd.Bytes());
	lower->Serialize(*oddIn);
	EXPECT_EQ(lower->Always, 1);
	EXPECT_EQ(lower->PlaneAlpha, PlaneOpaque);
}
}  // namespace

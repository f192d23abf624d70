// The door and platform specials: each turns the line's arguments into the
// starter's units (speeds in eighths, heights in eights of units, delays in
// eighths of a second), run through the activation rule from a used line.
#include "play/world/p_moverspecials.h"

#include <gtest/gtest.h>

#include <string>

#include "maps/p_level.h"
#include "play/world/p_doors.h"
#include "play/world/p_plats.h"
#include "tests/play/world/mover_rooms.h"
#include "tests/play/world/sequence_recorders.h"

namespace
{
// Puts the special on the west room's face of the door (or the pit's face
// of the lift), used repeatably by players, and uses it from the front.
int32_t UseLine(FLine &line, int special, std::initializer_list<int> args)
{
	line.Special = uint8_t(special);
	// The old activation bits are cleared first; otherwise they would mix with ACT_Use into
	// another activation.
	line.Flags = (line.Flags & ~LF_ActivationMask) | (uint32_t(ACT_Use) << LF_ActivationShift) | LF_Repeatable;
	int i = 0;
	for (int arg : args)
		line.Args[i++] = arg;
	// Arguments not given become 0. The line has room for five, so a case must not list more.
	for (; i < 5; ++i)
		line.Args[i] = 0;
	AActor *user = nullptr;
	return P_TriggerLineSpecial(&line, user, 0, ACT_Use) ? 1 : 0;
}
}  // namespace

TEST(ArgumentUnits, SpeedsHeightsAndDelays)
{
	// One step of the argument is an eighth of a unit, 8192 in 16.16: 16 * 8192 = 131072, which is
	// 2 * FRACUNIT.
	EXPECT_EQ(SpecialSpeed(16), 2 * FRACUNIT);
	EXPECT_EQ(SpecialSpeed(255), 255 * 8192);
	EXPECT_EQ(SpecialHeight(3), 3 * FRACUNIT);
	EXPECT_EQ(SpecialHeight8(3), 24 * FRACUNIT);
	// At 35 tics a second, 24 eighths are 3 seconds or 105 tics. One eighth is 4.375 tics and
	// drops to 4; minus one gives -4, so the fraction is cut towards zero and not rounded down.
	EXPECT_EQ(SpecialTics8(24), 105);
	EXPECT_EQ(SpecialTics8(1), 4);
	EXPECT_EQ(SpecialTics8(-1), -4);
}

TEST(DoorSpecial, EachDoorSpecialStartsItsKindWithItsUnits)
{
	struct Case
	{
		int Special;
		std::initializer_list<int> Args;
		// When false, the fields after it are not looked at; the test only checks that the ceiling
		// has no mover.
		bool Starts;
		EDoorKind Kind;
		fixed_t Speed;
		// In tics. Specials 12 and 13 pass their delay on unchanged (150), while 202 and 249 take
		// eighths of a second: 24 becomes 105 and 16 becomes 70.
		int32_t Wait;
		int32_t LightTag;
	} const cases[] = {
		{10, {DoorTag, 16, 9}, true, DOOR_Close, 2 * FRACUNIT, 0, 9},
		{11, {DoorTag, 64, 9}, true, DOOR_Open, 8 * FRACUNIT, 0, 9},
		{12, {DoorTag, 16, 150, 9}, true, DOOR_Raise, 2 * FRACUNIT, 150, 9},
		{13, {DoorTag, 16, 150, 0, 9}, true, DOOR_Raise, 2 * FRACUNIT, 150, 9},
		{13, {DoorTag, 16, 0, 0, 9}, true, DOOR_Open, 2 * FRACUNIT, 0, 9},
		{202, {DoorTag, 16, 0, 24}, true, DOOR_Raise, 2 * FRACUNIT, 105, 0},
		{202, {DoorTag, 16, 1, 24}, true, DOOR_Open, 2 * FRACUNIT, 105, 0},
		{202, {DoorTag, 16, 2, 24}, true, DOOR_CloseWaitOpen, 2 * FRACUNIT, 105, 0},
		{202, {DoorTag, 16, 3, 24}, true, DOOR_Close, 2 * FRACUNIT, 105, 0},
		{202, {DoorTag, 16, 5, 24}, false, DOOR_Close, 0, 0, 0},
		// The high bit: the door behind the line, the first argument its light tag.
		{202, {9, 16, 0x80 | 0, 24}, true, DOOR_Raise, 2 * FRACUNIT, 105, 9},
		{249, {DoorTag, 32, 16, 9}, true, DOOR_CloseWaitOpen, 4 * FRACUNIT, 70, 9},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.Special) + " kind arg " + (c.Args.size() > 2 ? std::to_string(c.Args.begin()[2]) : "-"));
		// A fresh level for each case, since a door left moving by the last one would still hold
		// the ceiling.
		FMoverLevel level(DoorRoomsMap());
		FSector &door = level.Sector(DoorSector);
		// Half open above the floor at 0, so that closing and opening kinds both have some way to
		// go.
		door.CeilingPlane.D = Units(64);
		// The west room's face, with the door sector behind it. The case with the high bit set
		// depends on this, as it finds the door through the line and not by tag.
		FLine &face = FLevelFixture::LineBetween(256, 96, 256, 160);
		UseLine(face, c.Special, c.Args);
		// A null mover stays null through the cast, so the check for cases that start nothing
		// still works.
		const DDoor *started = static_cast<const DDoor *>(door.CeilingMover);
		if (!c.Starts)
		{
			EXPECT_EQ(started, nullptr);
			continue;
		}
		ASSERT_NE(started, nullptr);
		EXPECT_EQ(started->kind, c.Kind);
		EXPECT_EQ(started->speed, c.Speed);
		EXPECT_EQ(started->openWait, c.Wait);
		EXPECT_EQ(started->lightSectorTag, c.LightTag);
	}
}

TEST(DoorSpecial, TheHandlersReportWhatTheStarterDid)
{
	FMoverLevel level(DoorRoomsMap());
	EXPECT_EQ(P_ExecuteLineSpecial(12, nullptr, nullptr, false, DoorTag, 16, 150, 0, 0), 1);
	// The same call again starts nothing, because the first door still holds the ceiling.
	EXPECT_EQ(P_ExecuteLineSpecial(12, nullptr, nullptr, false, DoorTag, 16, 150, 0, 0), 0);
	// No sector has tag 99.
	EXPECT_EQ(P_ExecuteLineSpecial(11, nullptr, nullptr, false, 99, 16, 0, 0, 0), 0);
	FSequenceRecordingScope recording;
	SequenceRecorder.LockOpens = false;
	EXPECT_EQ(P_ExecuteLineSpecial(13, nullptr, nullptr, false, 99, 16, 150, 2, 0), 0);
	// Tag 99 gives 0 by itself, so it is this list that shows the fourth argument, 2, was tried as
	// a lock.
	EXPECT_EQ(SequenceRecorder.LocksTried, (std::vector<int>{2}));
}

TEST(PlatformSpecial, EachPlatformSpecialStartsItsTypeWithItsUnits)
{
	struct Case
	{
		int Special;
		std::initializer_list<int> Args;
		EPlatType Type;
		fixed_t Speed;
		// In tics. Only 203 gives its delay in eighths of a second here: 8 becomes 35.
		int32_t Wait;
		// The ends of the way as floor heights, with the lift at 0, the pit at -64 and the ledge
		// at 32. Special 62 stops 8 above the pit at -56, 206 stops its argument of 4 above it at
		// -60, and 63 goes down 2 * 8 to -16.
		double Low, High;
	} const cases[] = {
		{60, {LiftTag, 16, 35}, PLAT_PerpetualRaise, 2 * FRACUNIT, 35, -56, 32},
		{62, {LiftTag, 16, 35}, PLAT_DownWaitUpStay, 2 * FRACUNIT, 35, -56, 0},
		{63, {LiftTag, 16, 35, 2}, PLAT_DownByValue, 2 * FRACUNIT, 35, -16, 0},
		{64, {LiftTag, 16, 35}, PLAT_UpWaitDownStay, 2 * FRACUNIT, 35, 0, 32},
		{65, {LiftTag, 16, 35, 2}, PLAT_UpByValue, 2 * FRACUNIT, 35, 0, 16},
		{172, {LiftTag, 16, 35}, PLAT_UpNearestWaitDownStay, 2 * FRACUNIT, 35, 0, 32},
		{203, {LiftTag, 16, 8, 1, 2}, PLAT_DownWaitUpStay, 2 * FRACUNIT, 35, -64, 0},
		{203, {LiftTag, 16, 8, 2, 2}, PLAT_DownToNearestFloor, 2 * FRACUNIT, 35, -64, 0},
		{203, {LiftTag, 16, 8, 3, 2}, PLAT_DownToLowestCeiling, 2 * FRACUNIT, 35, 0, 0},
		{203, {LiftTag, 16, 8, 4, 2}, PLAT_PerpetualRaise, 2 * FRACUNIT, 35, -64, 32},
		{203, {LiftTag, 16, 8, 0, 2}, PLAT_UpByValue, 2 * FRACUNIT, 35, 0, 16},
		{206, {LiftTag, 16, 35, 4, 0}, PLAT_DownWaitUpStay, 2 * FRACUNIT, 35, -60, 0},
		{206, {LiftTag, 16, 35, 4, 1}, PLAT_DownWaitUpStayStone, 2 * FRACUNIT, 35, -60, 0},
		{207, {LiftTag, 16, 35, 4}, PLAT_PerpetualRaise, 2 * FRACUNIT, 35, -60, 32},
		{228, {LiftTag, 16}, PLAT_RaiseToNearestAndChange, 2 * FRACUNIT, 0, 0, 32},
		{230, {LiftTag, 16, 2}, PLAT_UpByValueStay, 2 * FRACUNIT, 0, 0, 16},
		{231, {LiftTag, 16}, PLAT_Toggle, 0, 0, 128, 0},
	};
	for (const Case &c : cases)
	{
		// Specials 228 and 231 give only two arguments, so the size is checked before the fourth
		// is read.
		SCOPED_TRACE(std::to_string(c.Special) + " type arg " + (c.Args.size() > 3 ? std::to_string(c.Args.begin()[3]) : "-"));
		FMoverLevel level(LiftRoomsMap());
		FSector &lift = level.Sector(LiftSector);
		FLine &pitSide = FLevelFixture::LineBetween(128, 0, 128, 128);
		// Every platform case must start, so the result is checked here as well as the mover.
		EXPECT_EQ(UseLine(pitSide, c.Special, c.Args), 1);
		const DPlat *plat = static_cast<const DPlat *>(lift.FloorMover);
		ASSERT_NE(plat, nullptr);
		EXPECT_EQ(plat->type, c.Type);
		EXPECT_EQ(plat->speed, c.Speed);
		EXPECT_EQ(plat->waitTics, c.Wait);
		// lowDist and highDist are plane distances, not heights: for a flat floor, a height of -56
		// is a D of +56 units. A copy of the plane turns them into heights and leaves the lift's
		// own floor alone.
		FSectorPlane plane = lift.FloorPlane;
		plane.D = plat->lowDist;
		EXPECT_DOUBLE_EQ(plane.HeightAt(0, 0) / 65536.0, c.Low);
		plane.D = plat->highDist;
		EXPECT_DOUBLE_EQ(plane.HeightAt(0, 0) / 65536.0, c.High);
	}
}

// None of the door and platform numbers waits on the stand-in any more.
TEST(PlatformSpecial, TheDoorAndPlatformNumbersHaveTheirOwnHandlers)
{
	// 61 has no case in the table above; here it is checked only for having a handler.
	for (int special : {10, 11, 12, 13, 202, 249, 60, 61, 62, 63, 64, 65, 172, 203, 206, 207, 228, 230, 231})
	{
		EXPECT_NE(LineSpecialHandlers[size_t(special)], LS_Standin) << special;
		EXPECT_NE(LineSpecialHandlers[size_t(special)], LS_DoNothing) << special;
	}
}

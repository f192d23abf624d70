// Light transfers: floors and ceilings of a tag and the chosen sides of the
// lines of an id take the source's light as an absolute level, follow it
// in the same tic as the effect that changed it, and refuse a savegame
// whose source is no sector.
#include "play/world/p_lighttransfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dthinker.h"
#include "maps/p_level.h"
#include "play/world/p_lighting.h"
#include "render/r_light.h"
#include "tests/core/archive_support.h"
#include "tests/core/error_support.h"
#include "tests/play/world/light_rooms.h"

namespace
{
FSide &Side(int32_t index)
{
	return Level.Sides[size_t(index)];
}

FLine &LineOfId(int id)
{
	for (FLine &line : Level.Lines)
	{
		if (line.Id == id)
			return line;
	}
	ADD_FAILURE() << "no line " << id;
	return Level.Lines[0];
}

// A side's light and flags as "light/flags".
std::string SideLight(int32_t index)
{
	if (index < 0)
		return "none";
	const FSide &side = Side(index);
	return std::to_string(int(uint8_t(side.Light))) + "/" + std::to_string(side.Flags);
}
}  // namespace

// The west room (200) lights the north room's floor or ceiling: the signed
// field holds 200's bit pattern and the renderer reads 200.
TEST(LightTransfers, FloorsAndCeilingsTakeTheSourceLightAsAnAbsoluteLevel)
{
	for (ELightTransferPlane plane : {TRANSFER_Floors, TRANSFER_Ceilings})
	{
		SCOPED_TRACE(int(plane));
		FMoverLevel level(LightRoomsMap());
		FSector &north = level.Sector(LightNorth);
		new DLightTransfer(&level.Sector(LightWest), NorthTag, plane);
		const bool floors = plane == TRANSFER_Floors;
		EXPECT_EQ(floors ? R_FloorLight(&north) : R_CeilingLight(&north), 200);
		EXPECT_EQ(floors ? north.FloorLightFlags : north.CeilingLightFlags, 1);
		EXPECT_EQ(floors ? north.CeilingLightFlags : north.FloorLightFlags, 0);
		EXPECT_EQ(floors ? north.CeilingLight : north.FloorLight, 0);
	}
}

// A transfer to a tag without sectors still lives in its stat and ticks.
TEST(LightTransfers, ATagWithoutSectorsGetsATransferThatDoesNothing)
{
	FMoverLevel level(LightRoomsMap());
	DLightTransfer *transfer = new DLightTransfer(&level.Sector(LightWest), 99, TRANSFER_Floors);
	level.Sector(LightWest).LightLevel = 10;
	RunTic();
	EXPECT_EQ(DThinker::FirstInStatList(STAT_LIGHTTRANSFER), transfer);
	EXPECT_EQ(transfer->lastLight, 10);
}

// Flags 0x01 and 0x02 choose the front and back sides a line has; the sides
// lit become absolute, shaded by direction unless 0x04. Others keep their
// light and flags.
TEST(LightTransfers, WallsLightOnlyTheSidesTheFlagsChoose)
{
	struct FCase
	{
		int Id;
		uint8_t Flags;
		const char *Front, *Back;
	};
	const FCase cases[] = {
		{OneSidedLineId, WLF_FrontSides, "200/9", "none"},
		{OneSidedLineId, WLF_BackSides, "0/0", "none"},
		{OneSidedLineId, WLF_FrontSides | WLF_NoShading, "200/1", "none"},
		{TwoSidedLineId, WLF_FrontSides, "200/9", "0/0"},
		{TwoSidedLineId, WLF_BackSides, "0/0", "200/9"},
		{TwoSidedLineId, WLF_FrontSides | WLF_BackSides | WLF_NoShading, "200/1", "200/1"},
		{TwoSidedLineId, WLF_NoShading, "0/0", "0/0"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "id " << c.Id << " flags " << int(c.Flags));
		FMoverLevel level(LightRoomsMap());
		const FLine &line = LineOfId(c.Id);
		new DWallLightTransfer(&level.Sector(LightWest), c.Id, c.Flags);
		EXPECT_EQ(SideLight(line.SideFront), c.Front);
		EXPECT_EQ(SideLight(line.SideBack), c.Back);
	}
}

// A strobe made after the transfers still runs before them: the targets
// show the source's level in the tic it changed.
TEST(LightTransfers, AStrobingSourceShowsOnItsTargetsInTheSameTic)
{
	FMoverLevel level(LightRoomsMap());
	FSector &west = level.Sector(LightWest);
	FSector &north = level.Sector(LightNorth);
	const FLine &wall = LineOfId(TwoSidedLineId);
	new DLightTransfer(&west, NorthTag, TRANSFER_Floors);
	new DWallLightTransfer(&west, TwoSidedLineId, WLF_BackSides);
	new DStrobe(&west, 250, 20, 2, 3);
	std::string seen;
	for (int tic = 0; tic < 8; ++tic)
	{
		RunTic();
		EXPECT_EQ(R_FloorLight(&north), west.LightLevel);
		EXPECT_EQ(uint8_t(Side(wall.SideBack).Light), west.LightLevel);
		seen += std::to_string(west.LightLevel) + " ";
	}
	EXPECT_EQ(seen, "20 20 20 250 250 20 20 20 ");
}

TEST(LightTransfers, ReadBackTheyGoOnAndASourceThatIsNoSectorRefusesTheSavegame)
{
	FMoverLevel level(LightRoomsMap());
	FSector &west = level.Sector(LightWest);
	FSector &north = level.Sector(LightNorth);
	DLightTransfer *plane = new DLightTransfer(&west, NorthTag, TRANSFER_Ceilings);
	DWallLightTransfer *wall = new DWallLightTransfer(&west, OneSidedLineId, WLF_FrontSides);
	const FBytes planeBytes = WriteThinker(plane);
	const FBytes wallBytes = WriteThinker(wall);
	// The light, the source's index, the target and the choice, in that order.
	const FBytes planeTail = {200, 0, 0, 0, 0, NorthTag, TRANSFER_Ceilings};
	const FBytes wallTail = {200, 0, 0, 0, 0, OneSidedLineId, WLF_FrontSides};
	EXPECT_EQ(FBytes(planeBytes.end() - 7, planeBytes.end()), planeTail);
	EXPECT_EQ(FBytes(wallBytes.end() - 7, wallBytes.end()), wallTail);
	DThinker::ClearAllThinkers();
	{
		FArchiveReader reader(planeBytes);
		DObject *object = nullptr;
		reader->ArchiveObjectRef(object, &DThinker::StaticClass);
		FArchiveReader wallReader(wallBytes);
		DObject *wallObject = nullptr;
		wallReader->ArchiveObjectRef(wallObject, &DThinker::StaticClass);
		ASSERT_NE(object, nullptr);
		ASSERT_NE(wallObject, nullptr);
	}
	west.LightLevel = 90;
	RunTic();
	EXPECT_EQ(R_CeilingLight(&north), 90);
	EXPECT_EQ(SideLight(LineOfId(OneSidedLineId).SideFront), "90/9");

	struct FCase
	{
		FSector *Source;
		const char *Refusal;
	};
	const FCase cases[] = {
		{nullptr, "without a source sector\n"},
		{&west + Level.Sectors.Size(), "with source sector 14, the level has 14\n"},
	};
	for (const FCase &c : cases)
	{
		plane = new DLightTransfer(&west, NorthTag, TRANSFER_Floors);
		wall = new DWallLightTransfer(&west, OneSidedLineId, WLF_FrontSides);
		plane->source = c.Source;
		wall->source = c.Source;
		EXPECT_EQ(ThinkerRefusal(WriteThinker(plane)), std::string("Savegame: DLightTransfer ") + c.Refusal);
		EXPECT_EQ(ThinkerRefusal(WriteThinker(wall)), std::string("Savegame: DWallLightTransfer ") + c.Refusal);
	}
}

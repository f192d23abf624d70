// The rooms of the door and platform tests.
#include "tests/play/world/mover_rooms.h"

#include "core/dthinker.h"
#include "play/world/dsectoreffect.h"
#include "tests/core/error_support.h"
#include "maps/p_level.h"
#include "render/r_interpolate.h"

namespace
{
FMapPolygon Room(std::vector<FMapVertex> corners, int16_t floor, int16_t ceiling, int16_t light, int16_t tag)
{
	FMapPolygon room;
	room.Corners = std::move(corners);
	room.Sector = {floor, ceiling, "FLAT", "FLAT", light, 0, tag};
	return room;
}
}  // namespace

FMapFixture DoorRoomsMap()
{
	// The order has to match DoorWest, DoorEast and DoorSector, which index Level.Sectors. The
	// extra corners at y 96 and 160 split each room's wall, so that the middle piece has the same
	// end points as the door's face.
	std::vector<FMapPolygon> rooms = {
		Room({{0, 0}, {0, 256}, {256, 256}, {256, 160}, {256, 96}, {256, 0}}, 0, 128, 200, 0),
		Room({{288, 0}, {288, 96}, {288, 160}, {288, 256}, {544, 256}, {544, 0}}, 0, 144, 160, 0),
		Room({{256, 96}, {256, 160}, {288, 160}, {288, 96}}, 0, 0, 100, DoorTag),
	};
	return {"door rooms", rooms, MapFromPolygons(rooms, "WALL")};
}

FMapFixture LiftRoomsMap()
{
	std::vector<FMapPolygon> rooms = {
		Room({{0, 0}, {0, 128}, {128, 128}, {128, 0}}, -64, 128, 160, 0),
		Room({{128, 0}, {128, 128}, {256, 128}, {256, 0}}, 0, 128, 160, LiftTag),
		Room({{256, 0}, {256, 128}, {384, 128}, {384, 0}}, 32, 128, 160, 0),
	};
	return {"lift rooms", rooms, MapFromPolygons(rooms, "WALL")};
}

double CeilingAt(const FSector &sector)
{
	// Heights are 16.16 fixed point; dividing by a double keeps fractions such as 64.5. On a
	// sloped plane this is the height at the origin only.
	return sector.CeilingPlane.HeightAt(0, 0) / 65536.0;
}

double FloorAt(const FSector &sector)
{
	return sector.FloorPlane.HeightAt(0, 0) / 65536.0;
}

FMoverLevel::FMoverLevel(const FMapFixture &map) : FLevelFixture(map)
{
	// Movers point into Level.Sectors, so one that is still running when the test ends has to go,
	// and its smoothing with it.
	State.OnExit([] { R_ClearInterpolations(); });
	State.OnExit([] { DThinker::ClearAllThinkers(); });
}

FSector &FMoverLevel::Sector(int index)
{
	return Level.Sectors[size_t(index)];
}

void RunTic()
{
	DThinker::TickAllThinkers();
	// A destroyed mover keeps its sector link until this clean-up. Without it, a loop waiting for
	// FloorMover or CeilingMover to become null would not see the plane freed.
	DObject::DestroyPendingObjects();
}

FBytes WriteSectorEffect(DSectorEffect *effect)
{
	FArchiveWriter writer;
	DObject *object = effect;
	writer->ArchiveObjectRef(object, &DSectorEffect::StaticClass);
	return writer.Bytes();
}

DObject *ReadSectorEffect(const FBytes &bytes)
{
	FArchiveReader reader(bytes);
	DObject *object = nullptr;
	reader->ArchiveObjectRef(object, &DSectorEffect::StaticClass);
	return object;
}

std::string SectorEffectRefusal(const FBytes &bytes)
{
	FArchiveReader reader(bytes);
	const std::string message = RaisedMessage([&] {
		DObject *object = nullptr;
		reader->ArchiveObjectRef(object, &DSectorEffect::StaticClass);
	});
	// Reached whether or not the read raised an error, because RaisedMessage hands the error back
	// as text.
	reader->DestroyObjectsRead();
	return message;
}

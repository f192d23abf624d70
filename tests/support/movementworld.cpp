// The movement bench's map, movers and hash.
#include "tests/support/movementworld.h"

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/m_random.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/actors/p_mobj.h"
#include "render/r_main.h"

namespace
{
// The room (column, row) has floor ((column + 2 row) mod 3) x 16, so a
// neighbour lies 16 or 32 units up or down; ceilings are 192 above.
int16_t RoomFloor(int column, int row)
{
	// One room east adds 1 to the sum and one room north adds 2. Neither is a multiple of 3, so
	// rooms that share a wall never have the same floor.
	return int16_t(((column + 2 * row) % 3) * 16);
}
constexpr int16_t RoomHeight = 192;
// Column, then row. The ice and mud rooms add up to 7 and have no pillar; the slope room adds up
// to 12 and has one.
constexpr int IceRoom[2] = {2, 5};
constexpr int MudRoom[2] = {5, 2};
constexpr int SlopeRoom[2] = {6, 6};
// Pillars stand in the rooms whose column and row add up to an even number,
// from these offsets.
constexpr int16_t PillarLow = 300, PillarHigh = 380;

// The four mover classes have no behaviour written here; the defaults functions below tell them
// apart.
class AWorldWalker : public AActor
{
	DECLARE_OBJECT_CLASS(AWorldWalker, AActor)
};
class AWorldFloater : public AActor
{
	DECLARE_OBJECT_CLASS(AWorldFloater, AActor)
};
class AWorldStacker : public AActor
{
	DECLARE_OBJECT_CLASS(AWorldStacker, AActor)
};
class AWorldBouncer : public AActor
{
	DECLARE_OBJECT_CLASS(AWorldBouncer, AActor)
};
}  // namespace

DEFINE_OBJECT_CLASS(AWorldWalker)
DEFINE_OBJECT_CLASS(AWorldFloater)
DEFINE_OBJECT_CLASS(AWorldStacker)
DEFINE_OBJECT_CLASS(AWorldBouncer)

namespace
{
// One state every mover cycles through, so that its tics run.
FActorState MoverStates[1];

// Radius and height are given in map units and stored as fixed-point numbers. Spawn state 0 is the
// only index that the one-entry MoverStates has.
void Shape(double radius, double height, int32_t health)
{
	SetDefaultInt(DP_Radius, int32_t(radius * FRACUNIT));
	SetDefaultInt(DP_Height, int32_t(height * FRACUNIT));
	SetDefaultInt(DP_Health, health);
	SetDefaultInt(DP_Mass, 100);
	SetDefaultInt(DP_SpawnState, 0);
}

void WalkerDefaults()
{
	Shape(16, 56, 60);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE));
	SetDefaultInt(DP_FlagsSet2, int32_t(AActor::MF2_SLIDESONWALLS));
}

void FloaterDefaults()
{
	Shape(10, 20, 10);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_NOGRAVITY));
	SetDefaultInt(DP_FlagsSet2, int32_t(AActor::MF2_FLOATBOB));
}

void StackerDefaults()
{
	Shape(16, 16, 10);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID));
	SetDefaultInt(DP_FlagsSet2, int32_t(AActor::MF2_CANPASS | AActor::MF2_SLIDESONWALLS));
}

void BouncerDefaults()
{
	Shape(8, 8, 1);
	SetDefaultInt(DP_Damage, 0);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_MISSILE | AActor::MF_NOGRAVITY | AActor::MF_DROPOFF));
	SetDefaultInt(DP_FlagsSet2, int32_t(AActor::MF2_TESKBOUNCE));
}

// Keeps only the addresses of the class and of MoverStates, so the state can be filled in later,
// by MW_ClassInfo.
FActorClassInfo Info(FObjectClass &type, void (*defaults)())
{
	return {&type, MoverStates, nullptr, nullptr, 1, GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, defaults};
}

// The order is the kind number. MW_SpawnMovers gives kinds 1 and 3 a start in the air and kind 3
// more speed, so the entries can't be reordered alone.
FActorClassInfo WorldInfos[] = {Info(AWorldWalker::StaticClass, WalkerDefaults),
                                Info(AWorldFloater::StaticClass, FloaterDefaults),
                                Info(AWorldStacker::StaticClass, StackerDefaults),
                                Info(AWorldBouncer::StaticClass, BouncerDefaults)};

// Must agree with the loops in MovementBenchMap. Room (2, 5) is sector 2 x 8 + 5 = 21.
int SectorOfRoom(int column, int row)
{
	// Rooms come column by column; each room with a pillar is followed by
	// its pillar's outline, which makes no sector.
	return column * MovementBenchRooms + row;
}

FMapPolygon Room(int column, int row)
{
	const int16_t left = int16_t(column * MovementBenchRoomSize), bottom = int16_t(row * MovementBenchRoomSize);
	const int16_t right = int16_t(left + MovementBenchRoomSize), top = int16_t(bottom + MovementBenchRoomSize);
	FMapPolygon room;
	room.Corners = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
	const int16_t floor = RoomFloor(column, row);
	room.Sector = {floor, int16_t(floor + RoomHeight), "FLAT", "FLAT", 160, 0, 0};
	return room;
}

// An 80-unit square from 300 to 380 within its room. The corners run anticlockwise, so the room
// lies on the right of each edge, and the outline has to follow its room, whose sector it names.
FMapPolygon Pillar(int column, int row)
{
	const int16_t left = int16_t(column * MovementBenchRoomSize + PillarLow);
	const int16_t bottom = int16_t(row * MovementBenchRoomSize + PillarLow);
	const int16_t right = int16_t(left + PillarHigh - PillarLow), top = int16_t(bottom + PillarHigh - PillarLow);
	FMapPolygon pillar;
	pillar.Corners = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
	pillar.SectorOf = SectorOfRoom(column, row);
	return pillar;
}

// Takes all eight bytes of the value, lowest first, by shifting, so the result doesn't depend on
// the machine's byte order.
uint64_t Mix(uint64_t hash, uint64_t value)
{
	for (int i = 0; i < 8; ++i)
	{
		hash ^= (value >> (8 * i)) & 0xFF;
		hash *= 0x100000001B3ull;
	}
	return hash;
}
}  // namespace

FMapFixture MovementBenchMap()
{
	std::vector<FMapPolygon> rooms;
	// Columns outside, rows inside: SectorOfRoom counts on this order. The result is 64 sectors
	// and 32 pillars.
	for (int column = 0; column < MovementBenchRooms; ++column)
	{
		for (int row = 0; row < MovementBenchRooms; ++row)
		{
			rooms.push_back(Room(column, row));
			if ((column + row) % 2 == 0)
				rooms.push_back(Pillar(column, row));
		}
	}
	return FMapFixture{"movement bench", rooms, MapFromPolygons(rooms, "WALL")};
}

// Call this before MW_SpawnMovers, which uses the records but doesn't fill in the shared state.
// The state is its own successor, so a mover never leaves it. The kind must be 0 to 3 and isn't
// checked.
FActorClassInfo &MW_ClassInfo(int kind)
{
	MoverStates[0] = NativeState("TNT1", 'A', 8, nullptr, nullptr);
	MoverStates[0].Sprite = 0;
	MoverStates[0].NextState = &MoverStates[0];
	return WorldInfos[kind];
}

void MW_ApplySurfaces()
{
	FSector &ice = Level.Sectors[SectorOfRoom(IceRoom[0], IceRoom[1])];
	// The bit is added with OR so that whatever else the sector's special holds is kept.
	ice.Special |= FRICTION_MASK;
	ice.Friction = 0xF000;
	ice.MoveFactor = 0x800;
	FSector &mud = Level.Sectors[SectorOfRoom(MudRoom[0], MudRoom[1])];
	mud.Special |= FRICTION_MASK;
	mud.Friction = 0xD000;
	mud.MoveFactor = 0x100;
	// Rising 1 in 4 eastwards from the room's west wall at its floor.
	FSector &slope = Level.Sectors[SectorOfRoom(SlopeRoom[0], SlopeRoom[1])];
	// The plane has to pass through this point, the foot of the west wall: x is 6 x 512 = 3072 and
	// the floor is 0.
	const int64_t x0 = int64_t(SlopeRoom[0]) * MovementBenchRoomSize * FRACUNIT;
	const int64_t z0 = int64_t(RoomFloor(SlopeRoom[0], SlopeRoom[1])) * FRACUNIT;
	FSectorPlane &plane = slope.FloorPlane;
	plane.A = -15895;  // -(1/4) / sqrt(1 + 1/16)
	plane.B = 0;
	plane.C = 63579;   // 1 / sqrt(1 + 1/16)
	// The reciprocal of C, 65536 x 65536 / 63579, which has to change whenever C does.
	plane.InvC = 67553;
	// Solves A x + C z + D = 0 at that point, in 64 bits because the products outgrow 32. The
	// floor then rises 512 / 4 = 128 units to the east wall, leaving 64 below the ceiling.
	plane.D = fixed_t(-((int64_t(plane.A) * x0 + int64_t(plane.C) * z0) >> FRACBITS));
}

std::vector<AActor *> MW_SpawnMovers(int count, uint32_t seed)
{
	RandomGlobalSeed = seed;
	FRandomStream::SeedAll();
	FWorldStream stream(seed);
	std::vector<AActor *> movers;
	movers.reserve(size_t(count));
	for (int i = 0; i < count; ++i)
	{
		const int kind = i % 4;
		// The order of the draws fixes where everything lands: column, row, two offsets, then two
		// momenta. Adding or moving a draw changes all movers after it and so the hash.
		const int column = stream.Between(0, MovementBenchRooms - 1), row = stream.Between(0, MovementBenchRooms - 1);
		// With offsets of 40 to 260, a walker of radius 16 spans at most 24 to 276 and clears both
		// the walls and the pillar at 300.
		const fixed_t x = fixed_t((column * MovementBenchRoomSize + stream.Between(40, 260)) * FRACUNIT);
		const fixed_t y = fixed_t((row * MovementBenchRoomSize + stream.Between(40, 260)) * FRACUNIT);
		const fixed_t z = kind == 1 || kind == 3 ? fixed_t((RoomFloor(column, row) + 40) * FRACUNIT) : FloorSpawnZ;
		AActor *mover = P_CreateActor(WorldInfos[kind].Class, x, y, z, false);
		// A mover that couldn't be made is left out, so the result can be shorter than count.
		if (mover == nullptr)
			continue;
		const int32_t reach = kind == 3 ? 16 * FRACUNIT : 10 * FRACUNIT;
		mover->MomX = stream.Between(-reach, reach);
		mover->MomY = stream.Between(-reach, reach);
		movers.push_back(mover);
	}
	return movers;
}

uint64_t MW_Hash(const std::vector<AActor *> &movers, bool floorAndCeiling)
{
	uint64_t hash = 0xCBF29CE484222325ull;
	for (const AActor *mover : movers)
	{
		// The flags are read through the pointer, so a destroyed mover must still be in memory. It
		// adds a fixed mark in place of its fields, so its removal shows in the hash.
		if ((mover->ObjectFlags & OF_PendingDestroy) != 0)
		{
			hash = Mix(hash, 0xDEAD);
			continue;
		}
		for (const fixed_t value : {mover->X, mover->Y, mover->Z, mover->MomX, mover->MomY, mover->MomZ})
			hash = Mix(hash, uint32_t(value));
		hash = Mix(hash, mover->Angle);
		// The state goes in as an index, not an address, so that runs can be compared. This needs
		// each mover to be in a state of MoverStates.
		hash = Mix(hash, uint64_t(mover->curstate - MoverStates) << 32 | uint32_t(mover->statetics));
		for (const uint32_t flags :
		     {mover->flagword1, mover->flagword2, mover->flagword3, mover->flagword4, mover->flagword5})
			hash = Mix(hash, flags);
		if (floorAndCeiling)
			hash = Mix(hash, uint64_t(uint32_t(mover->FloorZ)) << 32 | uint32_t(mover->CeilingZ));
	}
	// An extra draw from an engine stream shows here even when no mover has changed yet.
	for (const FRandomStream *stream = FRandomStream::GetFirst(); stream != nullptr; stream = stream->GetNext())
		hash = Mix(hash, stream->GetSeed());
	return hash;
}

// The level fixture of the play tests: its test classes, its maps and the
// loading and editing of the level.
#include "tests/support/levelfixture.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "actordefs/defaults.h"
#include "core/m_print.h"
#include "core/m_random.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "maps/p_maptranslate.h"
#include "maps/p_setup.h"
#include "render/r_main.h"
#include "tests/support/actorrecords.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/wadwriter.h"
#include "tests/support/zipwriter.h"

DEFINE_OBJECT_CLASS(ALevelWalker)
DEFINE_OBJECT_CLASS(ALevelItem)
DEFINE_OBJECT_CLASS(ALevelBridge)
DEFINE_OBJECT_CLASS(ALevelCrate)
DEFINE_OBJECT_CLASS(ALevelMissile)
DEFINE_OBJECT_CLASS(ALevelRipper)
DEFINE_OBJECT_CLASS(ALevelSkull)
DEFINE_OBJECT_CLASS(ALevelPushable)
DEFINE_OBJECT_CLASS(ALevelDecoration)

namespace
{
void Size(double radius, double height)
{
	SetDefaultInt(DP_Radius, Units(radius));
	SetDefaultInt(DP_Height, Units(height));
}

// Words left out are passed on as 0, so a caller names just the flag words it needs.
void Flags(uint32_t word1, uint32_t word2 = 0, uint32_t word3 = 0, uint32_t word4 = 0)
{
	SetDefaultInt(DP_FlagsSet1, int32_t(word1));
	SetDefaultInt(DP_FlagsSet2, int32_t(word2));
	SetDefaultInt(DP_FlagsSet3, int32_t(word3));
	SetDefaultInt(DP_FlagsSet4, int32_t(word4));
}

void WalkerDefaults()
{
	Size(16, 56);
	SetDefaultInt(DP_Health, 60);
	SetDefaultInt(DP_Mass, 100);
	Flags(AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_COUNTKILL, 0, AActor::MF3_ISMONSTER);
}

void ItemDefaults()
{
	Size(20, 16);
	Flags(AActor::MF_PICKUPITEM);
}

void BridgeDefaults()
{
	Size(32, 8);
	Flags(AActor::MF_SOLID | AActor::MF_NOGRAVITY, 0, 0, AActor::MF4_ACTLIKEBRIDGE);
}

void CrateDefaults()
{
	Size(16, 20);
	Flags(AActor::MF_SOLID);
}

void MissileDefaults()
{
	Size(8, 8);
	SetDefaultInt(DP_Damage, 3);
	Flags(AActor::MF_MISSILE | AActor::MF_NOGRAVITY | AActor::MF_DROPOFF | AActor::MF_NOBLOCKMAP);
}

// Gives the one extra flag; size, damage and the missile flags come from the base class,
// ALevelMissile.
void RipperDefaults()
{
	Flags(0, AActor::MF2_RIPPER);
}

void SkullDefaults()
{
	Size(16, 56);
	SetDefaultInt(DP_Health, 100);
	SetDefaultInt(DP_Damage, 3);
	Flags(AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_FLOAT | AActor::MF_NOGRAVITY, 0,
	      AActor::MF3_ISMONSTER);
}

void PushableDefaults()
{
	Size(16, 32);
	SetDefaultInt(DP_Health, 100);
	Flags(AActor::MF_SOLID | AActor::MF_SHOOTABLE, AActor::MF2_PUSHABLE);
}

void DecorationDefaults()
{
	Size(20, 32);
	Flags(AActor::MF_SOLID, 0, 0, AActor::MF4_FIXMAPTHINGPOS);
}

// The constructor builds defaults in this order, so a base must stand before the classes derived
// from it, as LevelMissileInfo does before LevelRipperInfo. Just the addresses are taken here, so
// the records can be defined further down.
FActorClassInfo *const FixtureInfos[] = {&LevelWalkerInfo,   &LevelItemInfo,     &LevelBridgeInfo,
                                         &LevelCrateInfo,    &LevelMissileInfo,  &LevelRipperInfo,
                                         &LevelSkullInfo,    &LevelPushableInfo, &LevelDecorationInfo};

std::string PackageText(const char *name)
{
	// Opened as binary so that the text goes into the test package byte for byte. A file that
	// cannot be opened gives an empty string.
	std::ifstream in(std::string(QUORL_SOURCE_DIR) + "/package/" + name, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

}  // namespace

// TestClassInfo merely stores addresses, so these records can be filled during static
// initialisation. The defaults functions wait until a fixture builds the classes.
FActorClassInfo LevelWalkerInfo = TestClassInfo(ALevelWalker::StaticClass, WalkerDefaults);
FActorClassInfo LevelItemInfo = TestClassInfo(ALevelItem::StaticClass, ItemDefaults);
FActorClassInfo LevelBridgeInfo = TestClassInfo(ALevelBridge::StaticClass, BridgeDefaults);
FActorClassInfo LevelCrateInfo = TestClassInfo(ALevelCrate::StaticClass, CrateDefaults);
FActorClassInfo LevelMissileInfo = TestClassInfo(ALevelMissile::StaticClass, MissileDefaults);
FActorClassInfo LevelRipperInfo = TestClassInfo(ALevelRipper::StaticClass, RipperDefaults);
FActorClassInfo LevelSkullInfo = TestClassInfo(ALevelSkull::StaticClass, SkullDefaults);
FActorClassInfo LevelPushableInfo = TestClassInfo(ALevelPushable::StaticClass, PushableDefaults);
FActorClassInfo LevelDecorationInfo = TestClassInfo(ALevelDecoration::StaticClass, DecorationDefaults);

namespace
{
// Every spawned monster draws its first player to look at from the spawn
// stream, and the actor code draws from many more; a level that left them
// moved would hand the next test other draws than it gets when run alone.
void HoldRandomSeeds(FScopedState &state)
{
	for (FRandomStream *stream = FRandomStream::GetFirst(); stream != nullptr; stream = stream->GetNext())
		state.OnExit([stream, seed = stream->GetSeed()] { stream->SetSeed(seed); });
}
}  // namespace

FMapFixture PositionTestMap()
{
	FMapPolygon pillar;
	// The corners run anticlockwise, the opposite way to TestRoom's, so the right-hand side of
	// each line faces out into the room around the pillar. SectorOf 0 gives those sides to the
	// first room in the list, which must therefore stay the start room.
	pillar.Corners = {{96, 96}, {160, 96}, {160, 160}, {96, 160}};
	pillar.SectorOf = 0;
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 0),   pillar,
	                                  TestRoom(256, 0, 384, 256, 24), TestRoom(384, 0, 512, 256, 49),
	                                  TestRoom(0, 256, 256, 384, 0),  TestRoom(0, 384, 256, 512, 0)};
	FMapFixture fixture{"position test", rooms, MapFromPolygons(rooms, "WALL")};
	return fixture;
}

FMapFixture CorridorMap(int cells)
{
	// Coordinates are 16-bit, so cells can be at most 255: 255 * 128 = 32640 fits, 256 * 128 =
	// 32768 does not.
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, int16_t(cells * 128), 128, 0)};
	return {"corridor", rooms, MapFromPolygons(rooms, "WALL")};
}

FLevelFixture::FLevelFixture(const FMapFixture &map)
{
	RegisterClassesOnce();
	State.Keep(GameProfile).Keep(ClassBeingDefined).Keep(DefaultsBeingDefined);
	HoldRandomSeeds(State);
	State.Hold(Level).Hold(LevelState).Hold(AActor::TIDHash);
	GameProfile.GameType = GAME_Tesk;
	// AActor is the base of the fixture classes, so its record is attached and its defaults built
	// before theirs.
	AActor::StaticClass.ActorInfo = &AActorClassInfo;
	AActorClassInfo.BuildDefaults();
	// Two passes: each class has its record attached and its restore registered before the first
	// of their defaults is built.
	for (FActorClassInfo *info : FixtureInfos)
	{
		State.Hold(info->Class->ActorInfo, info);
		HoldBuiltDefaults(State, info);
	}
	for (FActorClassInfo *info : FixtureInfos)
		info->BuildDefaults();

	// The files it adds and the map's textures, which are not loaded, are
	// kept off the console too: its scroll-back holds only its last lines,
	// and a fixture that filled it would push out the lines later tests
	// look for.
	FOutputCapture quiet(1);
	// A second, local state: the print sink has to come back when the constructor ends, while
	// State lasts as long as the fixture.
	FScopedState loading;
	loading.OnExit([sink = C_CurrentPrintSink()] { C_SetPrintSink(sink); });
	C_SetPrintSink(FPrintSink{});
	P_ResetMapTranslation();
	FZipWriter package;
	package.Add("maptranslate/tesk.txt", PackageText("maptranslate/tesk.txt"));
	FWadListNode *list = nullptr;
	W_AppendFileList(&list, Dir.Write("package.pk3", package.Build()).c_str());
	W_AppendFileList(&list, Dir.Write("map.wad", BuildMapWad("MAP01", map.Map)).c_str());
	W_InitMultipleFiles(&list);
	P_PrepareLevel("MAP01", 0);
	quiet.Finish();
}

FLevelFixture::~FLevelFixture()
{
	// A destructor's body runs before its members are destroyed, so the level and its actors go
	// while State still keeps the class records and defaults in place.
	P_ReleaseLevelData();
}

void FLevelFixture::UseClass(FActorClassInfo &info)
{
	// The record is kept by address, so info must outlive the fixture. Call this before spawning
	// the class.
	State.Hold(info.Class->ActorInfo, &info);
	HoldBuiltDefaults(State, &info);
	info.BuildDefaults();
}

AActor *FLevelFixture::Spawn(FObjectClass &type, double x, double y, fixed_t z)
{
	return P_CreateActor(&type, Units(x), Units(y), z, false);
}

FLine &FLevelFixture::LineBetween(int x1, int y1, int x2, int y2)
{
	// Vertices are 16.16 and compared exactly, so the arguments must be a line's own end points in
	// whole map units, not points along it.
	auto at = [](const FVertex *v, int x, int y) { return v->X == x * FRACUNIT && v->Y == y * FRACUNIT; };
	for (FLine &line : Level.Lines)
	{
		if ((at(line.StartVertex, x1, y1) && at(line.EndVertex, x2, y2)) ||
		    (at(line.StartVertex, x2, y2) && at(line.EndVertex, x1, y1)))
			return line;
	}
	// ADD_FAILURE marks the test as failed but carries on, and a reference has to be returned, so
	// the first line serves.
	ADD_FAILURE() << "no line from (" << x1 << "," << y1 << ") to (" << x2 << "," << y2 << ")";
	return Level.Lines[0];
}

FSector &FLevelFixture::SectorAt(double x, double y)
{
	return *R_SubsectorAtPoint(Units(x), Units(y))->Sector;
}

void FLevelFixture::SlopeFloor(FSector &sector, double y, double z, double rise)
{
	const double length = std::sqrt(1 + rise * rise);
	FSectorPlane &plane = sector.FloorPlane;
	// The floor is the set of points where A*x + B*y + C*z + D = 0. The normal (0, -rise, 1) is
	// divided by its length, and D is chosen so that the plane passes through (y, z). With y 256,
	// z 0 and rise 1, B is -46341, C is 46341 and D is 11863283; at y 384 the floor is then 128
	// high.
	const double b = -rise / length, c = 1 / length;
	plane.A = 0;
	plane.B = fixed_t(std::lround(b * 65536));
	plane.C = fixed_t(std::lround(c * 65536));
	plane.D = fixed_t(std::lround(-(b * y + c * z) * 65536));
	// 1 / c equals length, so the inverse needs no division. It must change together with C, or
	// heights worked out from the plane would be wrong.
	plane.InvC = fixed_t(std::lround(length * 65536));
}

FActorClassInfo TestClassInfo(FObjectClass &type, void (*defaults)())
{
	// Filled by position, so the values must follow the order of FActorClassInfo's fields, with
	// the defaults function last.
	return {&type, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, defaults};
}

FMapPolygon TestRoom(int16_t left, int16_t bottom, int16_t right, int16_t top, int16_t floor)
{
	FMapPolygon room;
	// Clockwise from the lower left, which puts the inside of the room on the right-hand side of
	// each line.
	room.Corners = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
	room.Sector = {floor, 128, "FLAT", "FLAT", 160, 0, 0};
	return room;
}

// The test classes of the actor tests and their fixture.
#include "tests/play/actors/actors_support.h"

#include <algorithm>
#include <cstdlib>

#include "actordefs/d_dehacked.h"
#include "core/dthinker.h"
#include "core/name.h"
#include "game/d_gameprofile.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "tests/support/actorrecords.h"
#include "tests/support/objectclasses.h"

// Supplies the actor tests with small classes, their records and states, hand-made label trees and
// a one-sector level. Each record ties a class to a function that fills in its defaults. The
// fixture's constructor saves the globals it touches, links the classes to their records and then
// builds the defaults, and its scoped state undoes this when the test ends. Label trees set
// through the fixture are undone the same way, while the one-sector level relies on the saved
// Level.
DEFINE_OBJECT_CLASS(ATestImp)
DEFINE_OBJECT_CLASS(ATestImpLord)
DEFINE_OBJECT_CLASS(ATestImpKing)
DEFINE_OBJECT_CLASS(ATestBarrel)
DEFINE_OBJECT_CLASS(ATestKeepsake)
DEFINE_OBJECT_CLASS(ATestStrayItem)

FActorState ImpStates[ImpStateCount] = {
	NativeState("TIMP", 'A', 10, nullptr, &ImpStates[0]),
	NativeState("TIMP", 'B', 4, nullptr, &ImpStates[1]),
	NativeState("TIMP", 'C', -1, nullptr, nullptr),
};

void ATestStrayItem::Destroy()
{
	// Naming AActor passes over AInventory, the direct base, so whatever AInventory does on
	// destruction is left out.
	AActor::Destroy();
}

namespace
{
void ImpDefaults()
{
	SetDefaultInt(DP_Health, 60);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_COUNTKILL | AActor::MF_SOLID | AActor::MF_SHOOTABLE));
	SetDefaultInt(DP_SpawnState, 0);
	SetDefaultInt(DP_SeeState, 1);
	SetDefaultInt(DP_DeathState, 2);
}

void ImpLordDefaults()
{
	SetDefaultInt(DP_Health, 200);
}

void ImpKingDefaults()
{
	SetDefaultInt(DP_Health, 500);
}

void BarrelDefaults()
{
	SetDefaultInt(DP_Health, 20);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE));
}

// Bases stand before the classes derived from them (actor, imp, lord, king), and the constructor
// builds the defaults in this order.
FActorClassInfo *const TestInfos[] = {&AActorClassInfo, &ImpInfo, &ImpLordInfo, &ImpKingInfo, &BarrelInfo,
                                      &KeepsakeInfo};
}  // namespace

FActorClassInfo ImpInfo = {&ATestImp::StaticClass, ImpStates, nullptr, nullptr, ImpStateCount, GAMEFILTER_Any,
                           0, -1, nullptr, nullptr, nullptr, ImpDefaults};
FActorClassInfo ImpLordInfo = {&ATestImpLord::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any,
                               0, -1, nullptr, nullptr, nullptr, ImpLordDefaults};
FActorClassInfo ImpKingInfo = {&ATestImpKing::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any,
                               0, -1, nullptr, nullptr, nullptr, ImpKingDefaults};
FActorClassInfo BarrelInfo = {&ATestBarrel::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any,
                              0, -1, nullptr, nullptr, nullptr, BarrelDefaults};
FActorClassInfo KeepsakeInfo = {&ATestKeepsake::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any,
                                0, -1, nullptr, nullptr, nullptr, nullptr};

// Builds one level and calls itself for each label's children; an empty list gives null, which
// ends the recursion. The list is taken by value, so sorting leaves the caller's copy as it was.
// Names 9 and 4 are stored as 4, 9.
FActorStateLabels *MakeLabels(std::vector<FLabelSpec> specs)
{
	if (specs.empty())
		return nullptr;
	std::sort(specs.begin(), specs.end(), [](const FLabelSpec &a, const FLabelSpec &b) { return a.Name < b.Name; });
	FActorStateLabels *level = FActorStateLabels::Allocate(int32_t(specs.size()));
	for (size_t i = 0; i < specs.size(); ++i)
		level->Labels[i] = {specs[i].Name, specs[i].State, MakeLabels(specs[i].Children)};
	return level;
}

void MakeOneSectorLevel(int32_t floor, int32_t ceiling)
{
	// With no slope and a C of one unit, the plane lies where z equals -D: a height of 128 gives D
	// = -128 * FRACUNIT. Heights past 32767 either way would overflow the product.
	const auto flat = [](int32_t height) { return FSectorPlane{0, 0, FRACUNIT, -height * FRACUNIT, FRACUNIT}; };
	Level.Sectors = TLevelArray<FSector>(1);
	Level.Subsectors = TLevelArray<FSubsector>(1);
	Level.Sectors[0].FloorPlane = flat(floor);
	Level.Sectors[0].CeilingPlane = flat(ceiling);
	// The subsector points into the sector array, so that array must be in place first and not be
	// replaced afterwards.
	Level.Subsectors[0].Sector = &Level.Sectors[0];
}

FObjectClass *ClassNamedOrDerived(const char *name)
{
	const FNameRef typeName(name);
	if (FObjectClass *type = FObjectClass::FindClassByName(typeName))
		return type;
	// The derived class adds no fields, so it takes the imp's size.
	return ATestImp::StaticClass.DeriveClass(typeName, ATestImp::StaticClass.Size);
}

FActorFixture::FActorFixture()
{
	RegisterClassesOnce();
	State.Keep(GameProfile).Keep(ClassBeingDefined).Keep(DefaultsBeingDefined).Keep(DehackedMiscValues);
	State.Hold(LevelState).Hold(AActor::TIDHash);
	GameProfile.GameType = GAME_Tesk;
	// The actor class's defaults are built once for the program: the classes
	// derived at run time (ClassNamedOrDerived) keep copies of them.
	AActor::StaticClass.ActorInfo = &AActorClassInfo;
	AActorClassInfo.BuildDefaults();
	for (FActorClassInfo *info : TestInfos)
	{
		FObjectClass *type = info->Class;
		if (info == &AActorClassInfo)
			continue;
		State.Hold(type->ActorInfo, info);
		HoldBuiltDefaults(State, info);
	}
	// A second pass, so that every class is linked to its record, and its old state held, before
	// the loop builds any defaults.
	for (FActorClassInfo *info : TestInfos)
		info->BuildDefaults();
	// Every actor of the test goes before its classes are put back.
	State.OnExit([] { DThinker::ClearAllThinkers(); });
}

FActorFixture::~FActorFixture() = default;

void FActorFixture::SetLabels(FActorClassInfo &info, std::vector<FLabelSpec> specs)
{
	FActorStateLabels *saved = info.StateLabels;
	info.StateLabels = MakeLabels(std::move(specs));
	// The record is captured by reference and so must outlive the fixture, as the global records
	// do. What is destroyed is the tree the record holds at that moment.
	State.OnExit([&info, saved] {
		DestroyStateLabels(info.StateLabels);
		info.StateLabels = saved;
	});
}

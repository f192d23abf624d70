// The test family's declarations (nativefamily.h). Its actions are generic
// ones of the action table, so decodump names them.
#include "tests/games/shared/nativefamily.h"

#include "core/m_random.h"
#include "play/actors/p_actionfunctions.h"

using namespace NativeTestFamily;

NATIVE_CLASS(ANativeTestParent, 'A', AActor, Partner)
NATIVE_CLASS(ANativeTestChild, 'A', ANativeTestParent)

namespace
{
FRandomStream NativeTestRandom("NativeTest");

// A run of states only reached by index: sprite "FILL", frames A to Z and
// again, each one tic longer than the one before.
template <size_t Count>
consteval FNativeLine<Count> FillerLine(const char *label, int32_t first)
{
	FNativeLine<Count> line{label, first, {}, Stop()};
	for (size_t i = 0; i < Count; ++i)
		line.Frames[i] = FNativeFrame("FILL", char('A' + i % 26), int32_t(i + 1));
	return line;
}

constexpr auto ParentListing = NativeListing(
	NativeLine("Spawn", 0, {{"NTST", 'A', 10, false, A_Look}, {"NTST", 'B', 10, false, A_Look}}, Loop()),
	NativeLine("See", 2,
	           {{"NTST", 'C', 4, false, A_Chase}, {"NTST", 'D', 4, false, A_Chase}, {"NTST", 'C', 4, false, A_Chase},
	            {"NTST", 'D', 4, false, A_Chase}},
	           Loop()),
	NativeLine("Missile", 6, {{"NTST", 'E', 10}, {"NTST", 'F', 8, true}}, Then("See")),
	NativeLine("Pain", 8, {{"NTST", 'G', 3}, {"NTST", 'G', 3, false, A_Pain}}, Then("See")),
	NativeLine("Death", 10, {{"NTST", 'H', 5}, {"NTST", 'I', 5, false, A_Scream}, {"NTST", 'J', 5}, {"NTST", 'K', -1}},
	           Stays()),
	NativeLine("Wait", 14, {{"NTST", 'L', 700}}, Then(0)),
	NativeLine("Blink", 15, {{"NTST", 'M', 0}, {"NTST", 'N', -1}}, Stays()),
	FillerLine<43>("", 17));
static_assert(ParentListing.NumStates == NumParentStates);
static_assert(ParentListing.IndexOf("Wait") == LongStateIndex);
static_assert(ParentListing.IndexOf("Blink") == NoTicsStateIndex);

constinit FNativeStates<ParentListing.NumStates> ParentStateArray = BuildNativeStates(ParentListing, &ParentStateArray);

void SetParentDefaults()
{
	SetDefaultInt(DP_Health, ParentHealth);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE));
	SetDefaultInt(DP_SpawnState, ParentListing.IndexOf("Spawn"));
	SetDefaultInt(DP_SeeState, ParentListing.IndexOf("See"));
	SetDefaultInt(DP_MissileState, ParentListing.IndexOf("Missile"));
	SetDefaultInt(DP_PainState, ParentListing.IndexOf("Pain"));
	SetDefaultInt(DP_DeathState, ParentListing.IndexOf("Death"));
}

// The child drops its parent's missile attack (255 is no state) and takes
// state 52 of the parent's table as its Pain.
void SetChildDefaults()
{
	SetDefaultInt(DP_MissileState, 255);
	SetDefaultInt(DP_PainState, ChildPainIndex);
}

void SetChildSpeed(int32_t fast)
{
	SetNativeSpeed(ANativeTestChild::StaticClass, fast, ChildNormalSpeed, ChildFastSpeed);
}

int32_t GameSetCount = 0;
void CountGameSet()
{
	++GameSetCount;
}
}  // namespace

constinit FActorClassInfo NativeTestFamily::ParentInfo = NativeActorInfo(
	ANativeTestParent::StaticClass, &ParentStateArray, GAMEFILTER_Any, ParentSpawnID, ParentEditorNumber,
	SetParentDefaults);
constinit FActorClassInfo NativeTestFamily::ChildInfo = NativeActorInfo(
	ANativeTestChild::StaticClass, nullptr, GAMEFILTER_Morvane, ChildSpawnID, ChildEditorNumber, SetChildDefaults);

namespace
{
FNativeActorEntry ParentEntry(ParentInfo);
FNativeActorEntry ChildEntry(ChildInfo);
FNativeSpeedSetter ChildSpeed(SetChildSpeed);
FNativeGameSetter GameSet(CountGameSet);
}  // namespace

FActorState *NativeTestFamily::ParentStates()
{
	return ParentStateArray.States;
}

int32_t NativeTestFamily::GameSetRuns()
{
	return GameSetCount;
}

// Sky viewpoints, sky pickers and stack points. The sector references they
// set are the level's FloorSkyBox and CeilingSkyBox, which the renderer
// reads; a viewpoint being destroyed takes itself out of every sector, so
// no sector refers to it afterwards.
#include "objects/a_skyviewpoint.h"

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/dobject.h"
#include "core/farchive.h"
#include "core/m_print.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"

DEFINE_OBJECT_CLASS(ASkyViewpoint, Partner)
DEFINE_OBJECT_CLASS(ASkyPicker)
DEFINE_OBJECT_CLASS(AStackPoint)
DEFINE_OBJECT_CLASS(AUpperStackLookOnly)
DEFINE_OBJECT_CLASS(ALowerStackLookOnly)

namespace
{
enum : int16_t
{
	SkyViewpointNumber = 9080,
	SkyPickerNumber = 9081,
	UpperStackLookOnlyNumber = 9077,
	LowerStackLookOnlyNumber = 9078,
	NoEditorNumber = -1,
};

// The style index that draws nothing.
constexpr int32_t InvisibleRenderStyle = 0;
// The largest opacity argument of a stack point.
constexpr int32_t StackOpacityMax = 255;

bool IsGone(const AActor *actor)
{
	return actor == nullptr || (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

void SetViewpointDefaults()
{
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY));
	SetDefaultInt(DP_FlagsSet3, int32_t(AActor::MF3_DONTSPLASH));
	SetDefaultInt(DP_RenderStyle, InvisibleRenderStyle);
	// The actor's own spawn state removes it after a tic; a viewpoint stays.
	SetDefaultInt(DP_SpawnState, AActor::S_ActorNone);
}

constexpr FActorClassInfo ViewpointInfo(FObjectClass *type, int16_t editorNumber)
{
	return FActorClassInfo{type, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, editorNumber, nullptr,
	                       nullptr, nullptr, SetViewpointDefaults};
}

FActorClassInfo SkyViewpointInfo = ViewpointInfo(&ASkyViewpoint::StaticClass, SkyViewpointNumber);
FActorClassInfo SkyPickerInfo = ViewpointInfo(&ASkyPicker::StaticClass, SkyPickerNumber);
FActorClassInfo StackPointInfo = ViewpointInfo(&AStackPoint::StaticClass, NoEditorNumber);
FActorClassInfo UpperStackLookOnlyInfo = ViewpointInfo(&AUpperStackLookOnly::StaticClass, UpperStackLookOnlyNumber);
FActorClassInfo LowerStackLookOnlyInfo = ViewpointInfo(&ALowerStackLookOnly::StaticClass, LowerStackLookOnlyNumber);
FNativeActorClassInfo SkyViewpointEntry(&SkyViewpointInfo);
FNativeActorClassInfo SkyPickerEntry(&SkyPickerInfo);
FNativeActorClassInfo StackPointEntry(&StackPointInfo);
FNativeActorClassInfo UpperStackLookOnlyEntry(&UpperStackLookOnlyInfo);
FNativeActorClassInfo LowerStackLookOnlyEntry(&LowerStackLookOnlyInfo);

// The first live actor with the TID that is of the class or descends from
// it; null for TID 0.
AActor *FirstOfClassWithTid(int32_t tid, const FObjectClass *type)
{
	if (tid == 0)
		return nullptr;
	for (AActor *actor = AActor::TIDHash[tid & (AActor::NumTIDChains - 1)]; actor != nullptr; actor = actor->tidnext)
	{
		if (actor->TID == tid && !IsGone(actor) && actor->FetchClass()->IsDescendantOf(type))
			return actor;
	}
	return nullptr;
}

// The sector's number in the level, for messages; -1 when it is none of them.
int SectorNumber(const FSector *sector)
{
	if (sector == nullptr || Level.Sectors.Size() == 0)
		return -1;
	const ptrdiff_t index = sector - &Level.Sectors[0];
	return index >= 0 && index < ptrdiff_t(Level.Sectors.Size()) ? int(index) : -1;
}

// Joins a stack point to the first point of the other kind with its TID:
// the other point becomes the sector's view through the plane, and it is
// told which point it is seen from and how opaque the plane is.
template <class TOther>
void JoinStackPoint(AStackPoint *self, ASkyViewpoint *FSector::*plane)
{
	ASkyViewpoint *other = static_cast<ASkyViewpoint *>(FirstOfClassWithTid(self->TID, &TOther::StaticClass));
	if (self->cursector != nullptr)
		self->cursector->*plane = other;
	if (other == nullptr)
		return;
	other->Partner = self;
	other->PlaneAlpha = P_StackPlaneAlpha(self->args[0]);
}
}  // namespace

int32_t P_StackPlaneAlpha(int32_t opacity)
{
	opacity = opacity < 0 ? 0 : (opacity > StackOpacityMax ? StackOpacityMax : opacity);
	return int32_t(int64_t(opacity) * PlaneOpaque / StackOpacityMax);
}

void ASkyViewpoint::BeginPlay()
{
	Super::BeginPlay();
	if (TID != 0)
		return;
	for (FSector &sector : Level.Sectors)
	{
		if (sector.FloorSkyBox == nullptr)
			sector.FloorSkyBox = this;
		if (sector.CeilingSkyBox == nullptr)
			sector.CeilingSkyBox = this;
	}
}

void ASkyViewpoint::Destroy()
{
	for (FSector &sector : Level.Sectors)
	{
		if (sector.FloorSkyBox == this)
			sector.FloorSkyBox = nullptr;
		if (sector.CeilingSkyBox == this)
			sector.CeilingSkyBox = nullptr;
	}
	Super::Destroy();
}

void ASkyViewpoint::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	// The in-use byte: a game is saved between frames, when nothing is.
	uint8_t inUse = 0;
	arc.SerializeByte(inUse).SerializeByte(Always);
	arc.ArchiveObjectRef(Partner);
	arc.SerializeInt32(PlaneAlpha);
	if (!arc.IsLoading())
		return;
	Always = Always != 0 ? 1 : 0;
	PlaneAlpha = PlaneAlpha < 0 ? 0 : (PlaneAlpha > PlaneOpaque ? PlaneOpaque : PlaneAlpha);
}

void ASkyPicker::BeforeFirstTick()
{
	Super::BeforeFirstTick();
	ASkyViewpoint *viewpoint = nullptr;
	if (args[0] != 0)
	{
		viewpoint = static_cast<ASkyViewpoint *>(FirstOfClassWithTid(args[0], &ASkyViewpoint::StaticClass));
		if (viewpoint == nullptr)
		{
			C_Print("Can't find SkyViewpoint %d for sector %d\n", int(args[0]), SectorNumber(cursector));
			Destroy();
			return;
		}
	}
	if (cursector != nullptr)
	{
		if ((args[1] & SKYPICK_KeepCeiling) == 0)
			cursector->CeilingSkyBox = viewpoint;
		if ((args[1] & SKYPICK_KeepFloor) == 0)
			cursector->FloorSkyBox = viewpoint;
	}
	Destroy();
}

void AStackPoint::BeginPlay()
{
	// A stack point never becomes a default sky box: skip the viewpoint's own.
	AActor::BeginPlay();
	Always = 1;
}

void AUpperStackLookOnly::BeforeFirstTick()
{
	Super::BeforeFirstTick();
	JoinStackPoint<ALowerStackLookOnly>(this, &FSector::FloorSkyBox);
}

void ALowerStackLookOnly::BeforeFirstTick()
{
	Super::BeforeFirstTick();
	JoinStackPoint<AUpperStackLookOnly>(this, &FSector::CeilingSkyBox);
}

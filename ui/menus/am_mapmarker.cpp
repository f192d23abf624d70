// The map marker's class record. Switching markers on and off by special
// comes with the other small special map things.
#include "ui/menus/am_mapmarker.h"

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "render/r_things.h"

DEFINE_OBJECT_CLASS(AMapMarker)

namespace
{
constexpr int16_t MapMarkerNumber = 9040;

FActorState MapMarkerStates[] = {
	NativeState("AMRK", 'A', -1, nullptr, nullptr),
};

void SetMapMarkerDefaults()
{
	SetDefaultInt(DP_SpawnState, 0);
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY));
	SetDefaultInt(DP_RenderFlags, int32_t(RF_Invisible));
	SetDefaultInt(DP_XScale, FRACUNIT / 2);
	SetDefaultInt(DP_YScale, FRACUNIT / 2);
}

FActorClassInfo MapMarkerInfo = {&AMapMarker::StaticClass, MapMarkerStates, nullptr, nullptr, 1, GAMEFILTER_Any,
                                 0, MapMarkerNumber, nullptr, nullptr, nullptr, SetMapMarkerDefaults};
FNativeActorClassInfo MapMarkerEntry(&MapMarkerInfo);
}  // namespace

void AMapMarker::BeginPlay()
{
	AActor::BeginPlay();
	MoveToStatList(STAT_MapMarker);
}

// The point pusher and puller records: invisible markers without states of
// their own that only the pusher special reads. Their pushing comes with the
// pusher thinkers.
#include "play/world/a_pointpusher.h"

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "render/r_things.h"

DEFINE_OBJECT_CLASS(APointPusher)
DEFINE_OBJECT_CLASS(APointPuller)

namespace
{
constexpr int16_t PointPusherNumber = 5001;
constexpr int16_t PointPullerNumber = 5002;

void SetPointDefaults()
{
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_NOBLOCKMAP));
	SetDefaultInt(DP_RenderFlags, int32_t(RF_Invisible));
}

FActorClassInfo PointPusherInfo = {&APointPusher::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0,
                                   PointPusherNumber, nullptr, nullptr, nullptr, SetPointDefaults};
FActorClassInfo PointPullerInfo = {&APointPuller::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0,
                                   PointPullerNumber, nullptr, nullptr, nullptr, SetPointDefaults};
FNativeActorClassInfo PointPusherEntry(&PointPusherInfo);
FNativeActorClassInfo PointPullerEntry(&PointPullerInfo);
}  // namespace

// The quake line special hands its arguments to the quakes as they are: the
// quake checks its own ranges.
#include "play/world/p_quakespecials.h"

#include "objects/a_quake.h"

int32_t LS_RadiusQuake(FLine *, AActor *activator, bool, int32_t intensity, int32_t duration, int32_t damageRadius,
	int32_t tremorRadius, int32_t tid)
{
	return P_LaunchQuakes(activator, tid, intensity, duration, damageRadius, tremorRadius) ? 1 : 0;
}

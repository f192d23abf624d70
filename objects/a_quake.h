// Earthquakes: thinkers that shake the view of players near a map spot and
// may hurt them.
#pragma once

#include <cstdint>

class AActor;

// Starts a quake at every map spot of the tid (tid 0: at the activator) with
// the intensity (1..9), duration in tics, damage radius and tremor radius in
// map units. True when a quake started.
bool P_LaunchQuakes(AActor *activator, int32_t tid, int32_t intensity, int32_t duration, int32_t damageRadius,
                    int32_t tremorRadius);

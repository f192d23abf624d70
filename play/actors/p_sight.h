// Sight checks between actors, and their statistics counters.
#pragma once

#include <cstdint>

class AActor;

// Whether the looker can see the target.
bool P_HasLineOfSight(AActor *looker, AActor *target, uint32_t flags);

// Moves the sight time into its maximum and clears the counters; full clears
// the maximum first.
void P_ResetSightCounters(bool full);

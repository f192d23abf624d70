// Sight checks between actors, and their statistics counters.
#pragma once

#include <cstdint>

class AActor;

// Flags of P_HasLineOfSight.
enum ESightFlags : uint32_t
{
	SIGHT_SkipVisibility = 1,        // no invisibility test
	SIGHT_PastBlockEverything = 2,   // LF_BlockEverything lines do not stop sight
	SIGHT_OnlyImpactScriptLines = 4, // the same for impact-activated script lines only
};

// Whether the looker can see the target.
bool P_HasLineOfSight(AActor *looker, AActor *target, uint32_t flags);

// Moves the sight time into its maximum and clears the counters; full clears
// the maximum first.
void P_ResetSightCounters(bool full);

// Sight checks between actors, and their statistics counters.
#pragma once

// Moves the sight time into its maximum and clears the counters; full clears
// the maximum first.
void P_ResetSightCounters(bool full);

// Whether every object is going at once: a level's thinkers being cleared, or
// the shutdown's immediate deletes. An object that would take others with it
// when destroyed leaves them alone then, since they go anyway and the walk
// doing the clearing may be about to visit them.
#pragma once

// True while DThinker::ClearAllThinkers or ClearThinkersKeepTravellers runs,
// and for ever after DObject::StaticShutdown.
bool D_TearingDown();
// DObject's own part of it: the shutdown has begun.
bool D_ShutdownBegun();

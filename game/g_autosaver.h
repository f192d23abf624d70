// The autosaver: a thinker that level entry leaves behind to ask, through the
// net-command stream, for an automatic savegame. Going through the stream
// makes the save happen at the same tic on every machine and in demos.
#pragma once

#include "core/dthinker.h"

class DAutosaver : public DThinker
{
	DECLARE_OBJECT_CLASS(DAutosaver, DThinker)
public:
	DAutosaver() : DThinker(MAX_STATNUM) {}

	// Sends the request on the first tic and goes.
	void Tick() override;
};

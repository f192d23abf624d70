// What the plane mover's tests see of the calls a plane step makes: each
// sector height change with the plane's distance at the time of the call,
// the answers the fake gives, and the foot-clip refreshes. The linker routes
// the calls here (mover_recorders.cmake); with Recording off they pass
// straight on to the engine's own functions.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "core/basictypes.h"

struct FSector;

struct FHeightChangeCall
{
	int32_t Crush;
	fixed_t Amount;
	bool IsCeiling;
	fixed_t PlaneD;  // the moved plane's D when the call was made

	bool operator==(const FHeightChangeCall &) const = default;
};

struct FMoverRecorder
{
	bool Recording = false;
	std::vector<FHeightChangeCall> Calls;
	// Whether each next height change finds a thing that does not fit; no
	// answer left, everything fits.
	std::deque<bool> Blocked;
	std::vector<const FSector *> FloorClips;
};

extern FMoverRecorder MoverRecorder;

// A fresh recorder while it lives; recording stops when it goes.
class FMoverRecordingScope
{
public:
	FMoverRecordingScope()
	{
		MoverRecorder = FMoverRecorder{};
		MoverRecorder.Recording = true;
	}
	~FMoverRecordingScope() { MoverRecorder = FMoverRecorder{}; }
	FMoverRecordingScope(const FMoverRecordingScope &) = delete;
	FMoverRecordingScope &operator=(const FMoverRecordingScope &) = delete;
};

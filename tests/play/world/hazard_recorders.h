// What the sector-damage tests see of the calls the sector code makes: one
// line per damage, healing, splash, level exit, centred message and local
// sound, in order. The linker routes the calls here (hazard_recorders.cmake);
// with Recording off they pass straight on to the engine's own functions.
#pragma once

#include <string>
#include <vector>

struct FHazardRecorder
{
	bool Recording = false;
	std::vector<std::string> Calls;
};

extern FHazardRecorder HazardRecorder;

// A fresh recorder while it lives; recording stops when it goes.
class FHazardRecordingScope
{
public:
	FHazardRecordingScope()
	{
		HazardRecorder = FHazardRecorder{};
		HazardRecorder.Recording = true;
	}
	~FHazardRecordingScope() { HazardRecorder = FHazardRecorder{}; }
	FHazardRecordingScope(const FHazardRecordingScope &) = delete;
	FHazardRecordingScope &operator=(const FHazardRecordingScope &) = delete;
};

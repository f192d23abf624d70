// What the door and platform tests see of the sounds their movers start:
// every sector sequence start and stop, the sounds played on actors and at
// points, and the lock checks, whose answer the test sets. The linker routes the calls here
// (sequence_recorders.cmake); with Recording off they pass straight on.
#pragma once

#include <string>
#include <vector>

#include "core/basictypes.h"

class AActor;
struct FSector;

struct FSequenceCall
{
	enum EWhat
	{
		Numbered,
		Named,
		Stopped,
	};
	EWhat What;
	const FSector *Sector;
	std::string Name;  // the name, or the sequence number for a numbered start
	int Mode;

	bool operator==(const FSequenceCall &) const = default;
};

// A sound played at a point: the point as it was at the call.
struct FOriginSound
{
	int Id;
	int Flags;
	int Attenuation;
	fixed_t X, Y, Z;

	bool operator==(const FOriginSound &) const = default;
};

struct FSequenceRecorder
{
	bool Recording = false;
	std::vector<FSequenceCall> Calls;
	std::vector<std::string> ActorSounds;  // "name@channel/attenuation"
	std::vector<FOriginSound> OriginSounds;
	bool LockOpens = false;
	bool Looping = false;  // what every sector's sequence reports while recording
	std::vector<int> LocksTried;
};

extern FSequenceRecorder SequenceRecorder;

// A fresh recorder while it lives; recording stops when it goes.
class FSequenceRecordingScope
{
public:
	FSequenceRecordingScope()
	{
		SequenceRecorder = FSequenceRecorder{};
		SequenceRecorder.Recording = true;
	}
	~FSequenceRecordingScope() { SequenceRecorder = FSequenceRecorder{}; }
	FSequenceRecordingScope(const FSequenceRecordingScope &) = delete;
	FSequenceRecordingScope &operator=(const FSequenceRecordingScope &) = delete;
};

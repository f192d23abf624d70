// The actor-definition tests' view of the sound channels: while recording,
// the calls that start, stop and query an actor's sounds are logged and
// answered here instead of reaching the sound system (the linker routes
// them, tests/CMakeLists.txt); otherwise they pass on.
#pragma once

#include <set>
#include <string>
#include <tuple>
#include <vector>

class AActor;

struct FSoundCall
{
	std::string Kind;  // "play", "loop" or "halt"
	AActor *Actor;
	int Channel;
	int Id;
	int Attenuation;

	bool operator==(const FSoundCall &) const = default;
};

extern bool RecordSoundCalls;
extern std::vector<FSoundCall> SoundCalls;
// The looping sounds started while recording, by actor, channel and id.
extern std::set<std::tuple<AActor *, int, int>> LoopingSounds;

// What the monster attack tests see of the calls the actions make: one log
// of lines in call order and the answers the fakes give. The linker routes
// the calls here (recorders.cmake); while Recording is off they pass
// straight on to the engine's own functions and log nothing.
#pragma once

#include <string>
#include <vector>

#include "core/basictypes.h"

class AActor;

struct FMonsterCalls
{
	bool Recording = false;
	std::vector<std::string> Log;
	// The answers of the sight test and the friend-in-the-way test.
	bool Sight = true;
	bool FriendInTheWay = false;
	// The pitch the aim gives back.
	angle_t AimPitch = 0x1234;
	// Who took damage and who was held responsible, of the last hit.
	AActor *Inflictor = nullptr;
	AActor *Source = nullptr;
	// The angle of each hitscan fired.
	std::vector<angle_t> ShotAngles;
};

extern FMonsterCalls MonsterCalls;

// Starts a fresh log with the fakes at their defaults, and stops recording
// when it goes.
class FMonsterRecording
{
public:
	FMonsterRecording()
	{
		MonsterCalls = FMonsterCalls{};
		MonsterCalls.Recording = true;
	}
	~FMonsterRecording() { MonsterCalls = FMonsterCalls{}; }
	FMonsterRecording(const FMonsterRecording &) = delete;
	FMonsterRecording &operator=(const FMonsterRecording &) = delete;
};

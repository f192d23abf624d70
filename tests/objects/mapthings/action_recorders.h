// What the common actions handed on while a test recorded: the items they
// asked to drop, the boss deaths they ran and the sounds they played by name.
// Recording starts with FActionRecording and stops when it goes; outside it
// every call passes on to the engine, and inside it too when asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AActor;
class FObjectClass;

struct FDropCall
{
	AActor *Source;
	const FObjectClass *Type;
	int32_t Amount;
	int32_t Chance;
};

struct FNamedSound
{
	AActor *Actor;
	int Flags;
	std::string Name;
	float Volume;
	int Attenuation;
};

struct FActionRecord
{
	std::vector<FDropCall> Drops;
	std::vector<AActor *> BossDeaths;
	std::vector<FNamedSound> Sounds;
};

class FActionRecording
{
public:
	FActionRecording();
	~FActionRecording();
	FActionRecording(const FActionRecording &) = delete;
	FActionRecording &operator=(const FActionRecording &) = delete;

	FActionRecord Calls;
	// While set, the calls still go on to the engine after they are logged
	// (the drops are then the engine's).
	bool PassOn = false;
};

// What the play tests see of the calls the actor code and the tic runner
// make: one log of names in call order, and the answers the fakes give.
// The linker routes the calls here (recorders.cmake); with Recording off the
// calls pass straight on to the engine's own functions and log nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/basictypes.h"

class AActor;
struct FLine;
struct FPlayer;
struct FSide;

// One decal put on a wall by name.
struct FRecordedDecal
{
	std::string Name;
	fixed_t X, Y, Z;
	FSide *Side;
	uint32_t Colour;
};

struct FPlayRecorder
{
	bool Recording = false;
	std::vector<std::string> Log;
	// The damage function: called for every P_InflictDamage while recording.
	std::function<void(AActor *target, AActor *inflictor, AActor *source, int32_t damage, const char *type)> Damage;
	// The EDamageFlags of the last P_InflictDamage while recording.
	uint32_t DamageFlags = 0;
	// While recording, a player's think is logged and run only when asked:
	// the runner's tests watch the order of the players, not what they do.
	bool RunPlayerThinks = false;
	// When set, takes the place of the health function while recording.
	std::function<void(AActor *actor, int32_t amount)> AddHealth;
	bool SightAnswer = false;
	// Whether an actor fits where it stands, while recording.
	bool FitsAnswer = true;
	// When set, moves under the collision rules are answered so while
	// recording instead of made; unset, they are made (and logged).
	std::optional<bool> MoveAnswer;
	// Stored damage expressions by number; others evaluate as the engine's do.
	std::map<int32_t, int32_t> Expressions;
	// Called for every line special set off while recording.
	std::function<void(FLine *line, AActor *activator, int side, int kind)> OnLineSpecial;
	// The decals put on walls by name while recording, in order (kept out
	// of the log, which the bleeding tests compare whole).
	std::vector<FRecordedDecal> Decals;
	// The last arguments of the calls the tests look into.
	FPlayer *PoisonedPlayer = nullptr;
	AActor *PoisonSource = nullptr;
	int32_t PoisonAmount = 0;
};

extern FPlayRecorder PlayRecorder;

// Starts a fresh log with the fakes at their defaults, and stops recording
// when it goes.
class FRecordingScope
{
public:
	FRecordingScope()
	{
		PlayRecorder = FPlayRecorder{};
		PlayRecorder.Recording = true;
	}
	~FRecordingScope() { PlayRecorder = FPlayRecorder{}; }
	FRecordingScope(const FRecordingScope &) = delete;
	FRecordingScope &operator=(const FRecordingScope &) = delete;
};

// Adds a line to the log while recording (for the tests' own thinkers and
// status bar).
void RecordPlayCall(const std::string &line);

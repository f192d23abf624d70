// The recorders the linker puts in front of the level sound set-up's calls
// into definitions, sequences and music (tests/sound/recorders.cmake).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct FSoundRecorder
{
	bool Recording = false;
	std::vector<std::string> Log;
	// What S_SwitchMusic answers while recording.
	bool MusicStarts = false;
	bool SongPlaying = false;
	// Runs instead of reading a level's own definitions while recording.
	std::function<void(int lump)> LevelSndInfo;
};

extern FSoundRecorder SoundRecorder;

// The sequence tests' stand-ins for the channel core: the play, loop, halt
// and query calls the sequence nodes make are logged as "verb sound source
// volume attenuation" (halts as "halt source") while recording, and a sound
// counts as playing at its source for SoundLength tics of the clock; -1 asks
// for any sound.
struct FSequenceCallRecorder
{
	bool Recording = false;
	std::vector<std::string> Log;
	// Source names by address: a sector's origin, an actor.
	std::function<std::string(const void *)> SourceName;
	int SoundLength = 1;
	struct FPlaying
	{
		const void *Source;
		int Id;
		int Until;
	};
	std::vector<FPlaying> Playing;
	// The clock the lengths count in: LevelTime unless a test gives one (the
	// ambient emitters run on the game tic).
	std::function<int()> Clock;
	int Now() const;
};

extern FSequenceCallRecorder SequenceCalls;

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

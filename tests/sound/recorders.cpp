// The recorders of the level sound tests: each logs its call while a test
// records and answers as it asks; otherwise the real function runs.
#include "tests/sound/recorders.h"

class MusInfo;

FSoundRecorder SoundRecorder;

extern "C" {
void __real__Z15S_LoadSoundDefsv();
void __real__Z17S_AddLevelSndInfoi(int lump);
void __real__Z13S_ParseSndSeqi(int extraLump);
bool __real__Z13S_SwitchMusicPKcibb(const char *name, int order, bool looping, bool force);
bool __real__Z15I_SongIsPlayingP7MusInfo(MusInfo *song);
void __real__Z11I_SongPauseP7MusInfo(MusInfo *song);
void __real__Z12I_SongResumeP7MusInfo(MusInfo *song);

void __wrap__Z15S_LoadSoundDefsv()
{
	if (!SoundRecorder.Recording)
		return __real__Z15S_LoadSoundDefsv();
	SoundRecorder.Log.push_back("load definitions");
}

void __wrap__Z17S_AddLevelSndInfoi(int lump)
{
	if (!SoundRecorder.Recording)
		return __real__Z17S_AddLevelSndInfoi(lump);
	SoundRecorder.Log.push_back("level definitions");
	if (SoundRecorder.LevelSndInfo)
		SoundRecorder.LevelSndInfo(lump);
}

void __wrap__Z13S_ParseSndSeqi(int extraLump)
{
	if (!SoundRecorder.Recording)
		return __real__Z13S_ParseSndSeqi(extraLump);
	SoundRecorder.Log.push_back(extraLump < 0 ? "sequences" : "sequences and level's");
}

bool __wrap__Z13S_SwitchMusicPKcibb(const char *name, int order, bool looping, bool force)
{
	if (!SoundRecorder.Recording)
		return __real__Z13S_SwitchMusicPKcibb(name, order, looping, force);
	SoundRecorder.Log.push_back("music " + std::string(name) + " " + std::to_string(order) + (looping ? " looping" : "") +
		(force ? " forced" : ""));
	return SoundRecorder.MusicStarts;
}

bool __wrap__Z15I_SongIsPlayingP7MusInfo(MusInfo *song)
{
	if (!SoundRecorder.Recording)
		return __real__Z15I_SongIsPlayingP7MusInfo(song);
	return SoundRecorder.SongPlaying;
}

void __wrap__Z11I_SongPauseP7MusInfo(MusInfo *song)
{
	if (!SoundRecorder.Recording)
		return __real__Z11I_SongPauseP7MusInfo(song);
	SoundRecorder.Log.push_back("song paused");
}

void __wrap__Z12I_SongResumeP7MusInfo(MusInfo *song)
{
	if (!SoundRecorder.Recording)
		return __real__Z12I_SongResumeP7MusInfo(song);
	SoundRecorder.Log.push_back("song resumed");
}
}

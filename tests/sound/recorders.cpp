// The recorders of the level sound tests: each logs its call while a test
// records and answers as it asks; otherwise the real function runs.
#include "tests/sound/recorders.h"

FSoundRecorder SoundRecorder;

extern "C" {
void __real__Z15S_LoadSoundDefsv();
void __real__Z17S_AddLevelSndInfoi(int lump);
void __real__Z13S_ParseSndSeqi(int extraLump);
bool __real__Z13S_SwitchMusicPKcib(const char *name, int order, bool looping);
bool __real__Z15I_SongIsPlayingv();
void __real__Z11I_SongPausev();
void __real__Z12I_SongResumev();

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

bool __wrap__Z13S_SwitchMusicPKcib(const char *name, int order, bool looping)
{
	if (!SoundRecorder.Recording)
		return __real__Z13S_SwitchMusicPKcib(name, order, looping);
	SoundRecorder.Log.push_back("music " + std::string(name) + " " + std::to_string(order) + (looping ? " looping" : ""));
	return SoundRecorder.MusicStarts;
}

bool __wrap__Z15I_SongIsPlayingv()
{
	if (!SoundRecorder.Recording)
		return __real__Z15I_SongIsPlayingv();
	return SoundRecorder.SongPlaying;
}

void __wrap__Z11I_SongPausev()
{
	if (!SoundRecorder.Recording)
		return __real__Z11I_SongPausev();
	SoundRecorder.Log.push_back("song paused");
}

void __wrap__Z12I_SongResumev()
{
	if (!SoundRecorder.Recording)
		return __real__Z12I_SongResumev();
	SoundRecorder.Log.push_back("song resumed");
}
}

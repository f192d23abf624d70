// Music: starting songs by name.
#pragma once

// Starts a song that plays once and does not loop.
void S_PlayMusicOnce(const char *name);

// Starts a song by name at the given order; true when it started.
bool S_SwitchMusic(const char *name, int order = 0, bool looping = true);

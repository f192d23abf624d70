// The sound side of a level: the level's own sound definitions and
// sequences, the preload of the sounds its actors use, and the channel
// debug table drawn over the view.
#pragma once

#include <cstdint>

// The lump names of the level definitions and sequences whose contents are
// loaded now; empty for the standard ones. They carry over from level to
// level so that a level naming the same lumps reloads nothing.
struct FLevelSoundState
{
	char SoundInfo[9] = {};
	char SoundSequence[9] = {};

	void Reset();
};

extern FLevelSoundState LevelSound;

// Preloads the sounds of every actor in the world and frees the rest.
void S_LoadLevelSounds();
// The table of channels over the view, while plauk is on.
void S_DrawChannelList();

// Header lines and spacing of the debug table, in screen pixels.
constexpr int SoundDebugTop = 32;      // times CleanYfac
constexpr int SoundDebugLineHeight = 8;
constexpr int SoundDebugBottomMargin = 16;

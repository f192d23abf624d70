// The music back end as the sound renderer sees it: starting and stopping
// the music system around the device, and whether a song still plays.
#pragma once

// After the renderer opened (or with effects off): music may play.
void I_InitMusicSystem();
// Stops the current song and the music system; also its exit function.
void I_ShutdownMusic();
// Restarts the song that played before the device was reopened.
void S_ResumeLastMusic();
bool I_SongIsPlaying();
// Holds and continues the current song.
void I_SongPause();
void I_SongResume();

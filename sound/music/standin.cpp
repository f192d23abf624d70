// Stand-ins for the music front end and songs until they are built: no song
// ever plays.
#include "sound/music/i_music.h"

void I_InitMusicSystem() {}  // STANDIN
void I_ShutdownMusic() {}  // STANDIN
void S_ResumeLastMusic() {}  // STANDIN
bool I_SongIsPlaying() { return false; }  // STANDIN
void I_SongPause() {}  // STANDIN
void I_SongResume() {}  // STANDIN

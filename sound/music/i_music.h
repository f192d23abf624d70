// The music system as the sound renderer sees it: starting and stopping it
// around the device, and bringing back the song that played before.
#pragma once

// After the renderer opened (or with effects off): music may play.
void I_InitMusicSystem();
// Stops the current song; also the exit function "I_ShutdownMusic".
void I_ShutdownMusic();
// Restarts the song that played before the device was closed.
void S_ResumeLastMusic();

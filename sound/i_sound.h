// The sound back end: bringing it up and tearing it down.
#pragma once

// Starts the sound back end unless the command line turns sound off.
void I_InitSoundSystem();
// Deletes the sound renderer and forgets it, so that nothing plays through it
// afterwards.
void I_DeleteSoundRenderer();
// When a sound renderer exists: stops every voice and frees the sample of
// every sound-table record.
void I_ReleaseAllSamples();

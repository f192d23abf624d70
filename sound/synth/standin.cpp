// Stand-ins for the synthesizer's songs until playback is built: no song is
// ever made, so every MIDI song plays silence through its stream.
#include "sound/synth/synth.h"

FSynthSong *Synth_LoadSong(FSynthStream *, const FSynthOptions &) { return nullptr; }  // STANDIN
void Synth_StartSong(FSynthSong *) {}  // STANDIN
int Synth_RenderSong(FSynthSong *, void *, int) { return 0; }  // STANDIN
void Synth_FreeSong(FSynthSong *) {}  // STANDIN

// Stand-ins for the software synthesizer until it is built: every directory
// is accepted, nothing is loaded, and no song is ever made, so every MIDI
// song plays silence through its stream.
#include "sound/synth/synth.h"

int Synth_Init(char *) { return 0; }  // STANDIN
void mid_exit() {}  // STANDIN
FSynthStream *Synth_OpenMemoryStream(const void *, size_t, bool) { return nullptr; }  // STANDIN
void Synth_CloseStream(FSynthStream *) {}  // STANDIN
FSynthSong *Synth_LoadSong(FSynthStream *, const FSynthOptions &) { return nullptr; }  // STANDIN
void Synth_StartSong(FSynthSong *) {}  // STANDIN
int Synth_RenderSong(FSynthSong *, void *, int) { return 0; }  // STANDIN
void Synth_FreeSong(FSynthSong *) {}  // STANDIN

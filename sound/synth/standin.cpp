// Stand-ins for the software synthesizer until it is built: every directory
// is accepted and nothing is loaded.
#include "sound/synth/synth.h"

int Synth_Init(char *) { return 0; }  // STANDIN
void mid_exit() {}  // STANDIN

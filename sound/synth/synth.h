// The software synthesizer's start and end, as the sound renderer calls them.
#pragma once

#include <cstddef>

// Room the caller leaves after the directory for the configuration file's
// name, which Synth_Init appends.
constexpr size_t SynthConfigNameRoom = sizeof("/timidity.cfg");

// Reads the configuration below the directory (the buffer gets the file's
// name appended); 0 when the synthesizer can play, negative otherwise.
int Synth_Init(char *directory);
// Frees the synthesizer's instruments; the exit function "mid_exit".
void mid_exit();

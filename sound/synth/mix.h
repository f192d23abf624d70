// The synthesizer's inner loop: each sounding voice's sample fetched at its
// pitch (linear interpolation, loops, vibrato), scaled by its mix levels and
// added into the song's 32-bit mix buffer, which a writer then converts to
// the output format. Internal to the synthesizer.
#pragma once

#include <cstdint>

#include "sound/synth/song.h"

// A dying voice ramps out over at most this many samples.
constexpr int32_t SynthDyingSamples = 20;
constexpr int SynthVibratoPhases = 64;

// Points at count samples of the voice (count shrinks when the sample ends;
// the voice is then free). Retuned samples come straight from their data.
const int16_t *Synth_FetchVoiceSamples(FSynthSong &song, FSynthVoice &voice, int32_t &count);
// The voice's next vibrato increment, negated when reversed.
int32_t Synth_VibratoStep(const FSynthSong &song, FSynthVoice &voice, bool reversed);
// Adds count samples of the voice into the mix buffer from entry mix on (one
// entry per output channel per sample).
void Synth_AccumulateVoice(FSynthSong &song, int32_t *mix, FSynthVoice &voice, int32_t count);

// The writer a format code selects, and the bytes it writes per value.
FSynthWriter Synth_WriterFor(uint16_t format);
int32_t Synth_WriterBytes(uint16_t format);

void Synth_WriteSigned8(void *output, const int32_t *mix, int32_t count);
void Synth_WriteUnsigned8(void *output, const int32_t *mix, int32_t count);
void Synth_WriteSigned16(void *output, const int32_t *mix, int32_t count);
void Synth_WriteSigned16Swapped(void *output, const int32_t *mix, int32_t count);
void Synth_WriteUnsigned16(void *output, const int32_t *mix, int32_t count);
void Synth_WriteUnsigned16Swapped(void *output, const int32_t *mix, int32_t count);

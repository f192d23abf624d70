// The software synthesizer as the sound renderer and the MIDI song call it:
// start and end, and songs loaded from MIDI files in memory and rendered into
// a stream's buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/synth/stream.h"

// Adds the directory to the search path, makes tone bank 0 and drum set 0
// afresh and reads the directory's "timidity.cfg": 0 when the synthesizer can
// play, -1 when the file cannot be opened, -2 on a syntax error in it. Run
// again on a device reset; the path does not grow with repeats.
int Synth_Init(const char *directory);
// Frees the synthesizer's banks and search path; the exit function "mid_exit".
void mid_exit();

struct FSynthSong;

// Output sample formats: bit 15 signed, the low byte the bits.
enum ESynthFormat : uint16_t
{
	SYNTH_Signed8 = 0x8008,
	SYNTH_Signed16 = 0x8010,
};

struct FSynthOptions
{
	int32_t Rate = 0;
	ESynthFormat Format = SYNTH_Signed16;
	uint8_t Channels = 2;
	uint16_t BufferSamples = 0;
};

// The song of the MIDI file the stream reads, or null; the stream stays open
// for its caller to close.
FSynthSong *Synth_LoadSong(FSynthStream *stream, const FSynthOptions &options);
// (Re)starts the song at its beginning.
void Synth_StartSong(FSynthSong *song);
// Renders up to bytes into buffer; the bytes produced, 0 when the song is not
// playing.
int Synth_RenderSong(FSynthSong *song, void *buffer, int bytes);
void Synth_FreeSong(FSynthSong *song);

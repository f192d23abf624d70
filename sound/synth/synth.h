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
	SYNTH_Unsigned8 = 0x0008,
	SYNTH_Signed8 = 0x8008,
	SYNTH_Signed16 = 0x8010,
	// Big-endian.
	SYNTH_Signed16Swapped = 0x9010,
};

struct FSynthOptions
{
	int32_t Rate = 0;
	ESynthFormat Format = SYNTH_Signed16;
	uint8_t Channels = 2;
	uint16_t BufferSamples = 0;
};

// The song of the MIDI file the stream reads, or null (also for a rate that is
// not positive, channels other than 1 or 2, or no buffer); the stream stays
// open for its caller to close.
FSynthSong *Synth_LoadSong(FSynthStream *stream, const FSynthOptions &options);
// (Re)starts the song at its beginning.
void Synth_StartSong(FSynthSong *song);
// Renders up to bytes into buffer; the bytes produced, 0 when the song is not
// playing.
int Synth_RenderSong(FSynthSong *song, void *buffer, int bytes);
void Synth_FreeSong(FSynthSong *song);

// Moves to the time without sounding the notes on the way: channel settings
// follow the events before it.
void Synth_SeekSong(FSynthSong *song, uint32_t milliseconds);
// Percent, limited to 0-800.
void Synth_SetSongVolume(FSynthSong *song, int32_t percent);
uint32_t Synth_SongLength(const FSynthSong *song);
uint32_t Synth_SongPosition(const FSynthSong *song);
// The file's text of the slot (0 the first text, 1 the copyright), or null.
const char *Synth_SongText(const FSynthSong *song, int slot);

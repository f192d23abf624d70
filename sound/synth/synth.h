// The software synthesizer as the sound renderer and the MIDI song call it:
// start and end, and songs loaded from MIDI files in memory and rendered into
// a stream's buffer.
#pragma once

#include <cstddef>
#include <cstdint>

// Room the caller leaves after the directory for the configuration file's
// name, which Synth_Init appends.
constexpr size_t SynthConfigNameRoom = sizeof("/timidity.cfg");

// Reads the configuration below the directory (the buffer gets the file's
// name appended); 0 when the synthesizer can play, negative otherwise.
int Synth_Init(char *directory);
// Frees the synthesizer's instruments; the exit function "mid_exit".
void mid_exit();

struct FSynthStream;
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

// A stream over size bytes at block; with freeWithStream the stream frees the
// block (delete[]) when it is closed. Null when it cannot be made.
FSynthStream *Synth_OpenMemoryStream(const void *block, size_t size, bool freeWithStream);
void Synth_CloseStream(FSynthStream *stream);
// The song of the MIDI file the stream reads, or null; the stream stays open
// for its caller to close.
FSynthSong *Synth_LoadSong(FSynthStream *stream, const FSynthOptions &options);
// (Re)starts the song at its beginning.
void Synth_StartSong(FSynthSong *song);
// Renders up to bytes into buffer; the bytes produced, 0 when the song is not
// playing.
int Synth_RenderSong(FSynthSong *song, void *buffer, int bytes);
void Synth_FreeSong(FSynthSong *song);

// The MIDI file reader: a standard MIDI file becomes the song's event list in
// playing order, with times in output samples, and marks every instrument a
// note will need so that only those are loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/synth/config.h"
#include "sound/synth/stream.h"

enum ESynthEventType : uint8_t
{
	SYNTHEV_None = 0,
	SYNTHEV_NoteOn = 1,
	SYNTHEV_NoteOff = 2,
	SYNTHEV_KeyPressure = 3,
	SYNTHEV_MainVolume = 4,
	SYNTHEV_Pan = 5,
	SYNTHEV_Sustain = 6,
	SYNTHEV_Expression = 7,
	SYNTHEV_PitchWheel = 8,
	SYNTHEV_Program = 9,
	SYNTHEV_Tempo = 10,
	SYNTHEV_PitchSens = 11,
	SYNTHEV_AllSoundsOff = 12,
	SYNTHEV_ResetControllers = 13,
	SYNTHEV_AllNotesOff = 14,
	SYNTHEV_ToneBank = 15,
	SYNTHEV_EndOfSong = 99,
};

struct FSynthEvent
{
	uint32_t Time = 0;
	uint8_t Channel = 0;
	ESynthEventType Type = SYNTHEV_None;
	uint8_t A = 0;
	uint8_t B = 0;
};

// Longer texts are cut here; the rest is skipped.
constexpr size_t SynthMaxMidiText = 1024;
// A file with more events than this is refused rather than read without end.
constexpr size_t SynthMaxMidiEvents = 1000000;
constexpr uint32_t SynthMaxDeltaTime = 0x0FFFFFFF;
// A stream is read into memory whole; a longer one is refused.
constexpr size_t SynthMaxMidiFileSize = 16 * 1024 * 1024;

// Which tone banks and drum sets the song has, and the instruments its notes
// need loaded.
struct FSynthSongBanks
{
	bool ToneBank[SynthBankCount] = {};
	bool DrumSet[SynthBankCount] = {};
	bool ToneMark[SynthBankCount][SynthSlotCount] = {};
	bool DrumMark[SynthBankCount][SynthSlotCount] = {};
};

struct FSynthMidiSong
{
	int32_t Rate = 44100;
	FSynthSongBanks Banks;
	std::vector<FSynthEvent> Events;
	uint32_t Samples = 0;
	std::string Text[2];
};

// Reads the MIDI file in data into song's events, length and texts; false
// (events cleared) when the file cannot be read.
bool Synth_ParseMidiFile(const uint8_t *data, size_t size, FSynthMidiSong &song);
// The same for the MIDI file the stream reads to its end; the stream stays
// open for its caller to close.
bool Synth_ParseMidiStream(FSynthStream *stream, FSynthMidiSong &song);

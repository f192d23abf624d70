// Converting a MUS score to a type-0 standard MIDI file in memory, so that the
// synthesizer, which reads only MIDI files, can play the games' MUS music.
//
// The score is outside input: every read is checked against the real size of
// the data, whatever its header claims, so a damaged score gives false and
// never a read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// MUS tics and MIDI ticks run at the same rate (140 per second), so a delay
// is copied across; the largest delay a MIDI variable-length number holds.
constexpr uint32_t MUS_MaxMidiDelay = 0x0FFFFFFF;

// Writes the MIDI file of the MUS score in `mus` into `midi` (replacing what it
// held). True when the whole score was converted. False with `midi` empty when
// the data is not a MUS score or has 16 or more primary channels; false with
// an incomplete file when the score uses an unknown event type or is cut off.
bool MUS_ConvertToMIDI(const uint8_t *mus, size_t size, std::vector<uint8_t> &midi);

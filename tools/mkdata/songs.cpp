// The game data's two songs, written from one short looping tune: a melody
// and a bass line on two channels over a kick and hi-hat beat. QSONG01 holds
// it as a MUS score, QSONG02 as a type-0 MIDI file, so the maps exercise both
// of the music paths.
#include "tools/mkdata/mkdata.h"

#include <algorithm>
#include <cstdint>

#include "tests/support/bytewriter.h"
#include "tests/support/muswriter.h"

namespace
{
// Both forms count 140 tics a second: MIDI at 70 ticks a quarter note of
// half a second.
constexpr uint32_t BeatTics = 35;
constexpr uint32_t NoteGapTics = 5;
constexpr int BeatCount = 16;
constexpr uint8_t MelodyChannel = 0;
constexpr uint8_t BassChannel = 1;
constexpr uint8_t MusPercussionChannel = 15;
constexpr uint8_t MidiPercussionChannel = 9;
constexpr uint8_t MelodyProgram = 80;  // a square lead
constexpr uint8_t BassProgram = 33;    // a fingered bass
constexpr uint8_t KickNote = 36;
constexpr uint8_t HatNote = 42;
constexpr uint8_t NoteVolume = 100;
constexpr uint16_t MidiTicksPerQuarter = 70;
constexpr uint32_t MidiQuarterMicroseconds = 500000;

const uint8_t Melody[BeatCount] = {72, 76, 79, 76, 74, 77, 81, 77, 72, 76, 79, 84, 83, 79, 74, 71};
const uint8_t Bass[BeatCount / 2] = {48, 53, 48, 55, 48, 53, 55, 43};

struct FSongEvent
{
	uint32_t Time;
	uint8_t Channel;  // the MUS channel; 15 is percussion
	uint8_t Note;
	bool On;
};

std::vector<FSongEvent> TuneEvents()
{
	std::vector<FSongEvent> events;
	for (int beat = 0; beat < BeatCount; ++beat)
	{
		const uint32_t start = uint32_t(beat) * BeatTics;
		events.push_back({start, MelodyChannel, Melody[beat], true});
		events.push_back({start + BeatTics - NoteGapTics, MelodyChannel, Melody[beat], false});
		const uint8_t drum = beat % 2 == 0 ? KickNote : HatNote;
		events.push_back({start, MusPercussionChannel, drum, true});
		events.push_back({start + BeatTics / 2, MusPercussionChannel, drum, false});
		if (beat % 2 == 0)
		{
			events.push_back({start, BassChannel, Bass[beat / 2], true});
			events.push_back({start + 2 * BeatTics - NoteGapTics, BassChannel, Bass[beat / 2], false});
		}
	}
	// Releases before starts at the same time, each kept in its order.
	std::stable_sort(events.begin(), events.end(), [](const FSongEvent &a, const FSongEvent &b) {
		return a.Time != b.Time ? a.Time < b.Time : (!a.On && b.On);
	});
	return events;
}

void AppendVariableLength(std::string &out, uint32_t value)
{
	uint8_t bytes[5];
	int count = 0;
	bytes[count++] = uint8_t(value & 0x7F);
	while ((value >>= 7) != 0)
		bytes[count++] = uint8_t(0x80 | (value & 0x7F));
	while (count > 0)
		out += char(bytes[--count]);
}

// MUS: the last event before a pause carries bit 7 and the delay after it.
std::string MusEvents()
{
	constexpr uint8_t ReleaseNote = 0x00, PlayNote = 0x10, Controller = 0x40, ScoreEnd = 0x60, LastFlag = 0x80;
	constexpr uint8_t InstrumentController = 0;
	std::string out;
	for (uint8_t channel : {MelodyChannel, BassChannel})
	{
		out += char(Controller | channel);
		out += char(InstrumentController);
		out += char(channel == MelodyChannel ? MelodyProgram : BassProgram);
	}
	const std::vector<FSongEvent> events = TuneEvents();
	for (size_t i = 0; i < events.size(); ++i)
	{
		const FSongEvent &event = events[i];
		const uint32_t next = i + 1 < events.size() ? events[i + 1].Time : event.Time;
		const uint8_t last = next > event.Time ? LastFlag : 0;
		out += char(last | (event.On ? PlayNote : ReleaseNote) | event.Channel);
		if (event.On)
		{
			out += char(0x80 | event.Note);
			out += char(NoteVolume);
		}
		else
			out += char(event.Note);
		if (last != 0)
			AppendVariableLength(out, next - event.Time);
	}
	out += char(ScoreEnd);
	return out;
}

std::string MidiTrack()
{
	std::string track;
	AppendVariableLength(track, 0);
	track += "\xFF\x51\x03";
	track += char((MidiQuarterMicroseconds >> 16) & 0xFF);
	track += char((MidiQuarterMicroseconds >> 8) & 0xFF);
	track += char(MidiQuarterMicroseconds & 0xFF);
	for (uint8_t channel : {MelodyChannel, BassChannel})
	{
		AppendVariableLength(track, 0);
		track += char(0xC0 | channel);
		track += char(channel == MelodyChannel ? MelodyProgram : BassProgram);
	}
	uint32_t time = 0;
	for (const FSongEvent &event : TuneEvents())
	{
		AppendVariableLength(track, event.Time - time);
		time = event.Time;
		const uint8_t channel = event.Channel == MusPercussionChannel ? MidiPercussionChannel : event.Channel;
		track += char((event.On ? 0x90 : 0x80) | channel);
		track += char(event.Note);
		track += char(event.On ? NoteVolume : 64);
	}
	AppendVariableLength(track, 0);
	track += std::string("\xFF\x2F\x00", 3);
	return track;
}

void AppendBE32(std::string &out, uint32_t value)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		out += char((value >> shift) & 0xFF);
}
}  // namespace

std::string BuildMusSong()
{
	return BuildMus(FMusScore(MusEvents(), 2));
}

std::string BuildMidiSong()
{
	std::string out = "MThd";
	AppendBE32(out, 6);
	out += std::string("\x00\x00\x00\x01", 4);
	out += char(MidiTicksPerQuarter >> 8);
	out += char(MidiTicksPerQuarter & 0xFF);
	const std::string track = MidiTrack();
	out += "MTrk";
	AppendBE32(out, uint32_t(track.size()));
	return out + track;
}

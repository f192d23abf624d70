/*
 * Turns the bytes of a MIDI file into a song's timed events in two passes. The first checks the
 * header and walks the tracks, merging their messages into one linked list ordered by tick. The
 * second walks that list once, converts ticks to output samples, drops bank and program changes
 * that change nothing and marks the instruments that notes use. A reader object carries the
 * running status and parameter numbers from message to message and across tracks. The song's rate
 * and its available banks must be set before parsing, because the second pass depends on them.
 */
#include "sound/synth/midifile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <list>

namespace
{

constexpr int MidiChannels = 16;
constexpr uint16_t RpnBendRange = 0x0000;
constexpr uint16_t RpnReset = 0x7F7F;
constexpr uint8_t DefaultBendRange = 2;

// Time is in ticks here, not yet in samples. A tempo event has no channel, so its 24 bits are
// spread over A (high), B (middle) and Channel (low).
struct FListEvent
{
	uint32_t Time = 0;
	uint8_t Channel = 0;
	ESynthEventType Type = SYNTHEV_None;
	uint8_t A = 0;
	uint8_t B = 0;
};

using FEventList = std::list<FListEvent>;

// Bytes of one file or track, read without ever passing their end.
class FMidiCursor
{
public:
	// Pos never exceeds Size, and the methods rely on this when they compute Size - Pos without a
	// check for wrapping.
	FMidiCursor(const uint8_t *data, size_t size) : Data(data), Size(size) {}

	bool Byte(uint8_t &value)
	{
		if (Pos >= Size)
			return false;
		value = Data[Pos++];
		return true;
	}
	bool BigEndian(int bytes, uint32_t &value)
	{
		value = 0;
		for (int i = 0; i < bytes; ++i)
		{
			uint8_t b;
			if (!Byte(b))
				return false;
			value = (value << 8) | b;
		}
		return true;
	}
	// Seven bits per byte, high group first, with the top bit set while more bytes follow: 0x81
	// 0x48 gives 1 * 128 + 72 = 200.
	bool VarLen(uint32_t &value)
	{
		value = 0;
		uint8_t b;
		do
		{
			if (!Byte(b))
				return false;
			value = std::min<uint32_t>(SynthMaxDeltaTime, (value << 7) | (b & 0x7F));
		} while (b & 0x80);
		return true;
	}
	bool Signature(const char *text)
	{
		if (Size - Pos < 4 || memcmp(Data + Pos, text, 4) != 0)
			return false;
		Pos += 4;
		return true;
	}
	// Compares with what is left rather than adding to Pos, so a huge length from the file cannot
	// wrap the sum. On failure the position stays put.
	bool Skip(size_t bytes)
	{
		if (bytes > Size - Pos)
			return false;
		Pos += bytes;
		return true;
	}
	// A length beyond the data is cut to what is left, and this cursor moves past the part handed
	// out, however much of it the caller reads.
	FMidiCursor Sub(size_t bytes)
	{
		bytes = std::min(bytes, Size - Pos);
		FMidiCursor sub(Data + Pos, bytes);
		Pos += bytes;
		return sub;
	}
	const uint8_t *Here() const { return Data + Pos; }

private:
	const uint8_t *Data;
	size_t Size;
	size_t Pos = 0;
};

// What one file's reading remembers between its events and tracks; a new
// file starts from nothing, so songs do not influence each other.
struct FMidiReader
{
	FSynthMidiSong &Song;
	FEventList List;
	// The running status: a message without a status byte takes its channel and kind from here.
	uint8_t LastChannel = 0;
	uint8_t LastKind = 0;
	uint8_t Rpn[MidiChannels][2] = {};
	bool Nrpn[MidiChannels] = {};

	// The list starts with an empty event at tick 0, so there is a predecessor to insert after
	// even for the first message. Convert drops it again.
	explicit FMidiReader(FSynthMidiSong &song) : Song(song) { List.push_back(FListEvent()); }
};

// Searches forward from the track's previous event and inserts before the first one that is not
// earlier. Messages of one track keep their order at equal ticks, while a later track's event goes
// ahead of those already there from other tracks at that tick. The starting event is part of the
// list's size, so exactly SynthMaxMidiEvents real ones fit.
bool AddEvent(FMidiReader &reader, FEventList::iterator &previous, const FListEvent &event)
{
	if (reader.List.size() > SynthMaxMidiEvents)
		return false;
	auto at = std::next(previous);
	while (at != reader.List.end() && at->Time < event.Time)
		++at;
	previous = reader.List.insert(at, event);
	return true;
}

// Returns whether the event is to be added. Parameter number controllers only update the reader's
// state and return false.
bool ControllerEvent(FMidiReader &reader, uint8_t controller, uint8_t value, FListEvent &event)
{
	const uint8_t ch = reader.LastChannel;
	event.A = value;
	switch (controller)
	{
	case 7: event.Type = SYNTHEV_MainVolume; return true;
	case 10: event.Type = SYNTHEV_Pan; return true;
	case 11: event.Type = SYNTHEV_Expression; return true;
	case 64: event.Type = SYNTHEV_Sustain; return true;
	case 0: event.Type = SYNTHEV_ToneBank; return true;
	case 32: event.Type = SYNTHEV_ToneBank; return value == 0;
	case 120: event.Type = SYNTHEV_AllSoundsOff; return true;
	case 121: event.Type = SYNTHEV_ResetControllers; return true;
	case 123: event.Type = SYNTHEV_AllNotesOff; return true;
	case 101: reader.Rpn[ch][0] = value; reader.Nrpn[ch] = false; return false;
	case 100: reader.Rpn[ch][1] = value; reader.Nrpn[ch] = false; return false;
	case 99: reader.Rpn[ch][1] = value; reader.Nrpn[ch] = true; return false;
	case 98: reader.Rpn[ch][0] = value; reader.Nrpn[ch] = true; return false;
	case 6:
	{
		if (reader.Nrpn[ch])
			return false;
		// Controller 101 fills the low byte and 100 the high one. Both numbers compared below have
		// two equal bytes, so the order makes no difference to them. Before any selection the
		// number is 0, the bend range.
		const uint16_t number = uint16_t(reader.Rpn[ch][0] + 256 * reader.Rpn[ch][1]);
		event.Type = SYNTHEV_PitchSens;
		if (number == RpnBendRange)
			return true;
		if (number == RpnReset)
		{
			event.A = DefaultBendRange;
			return true;
		}
		return false;
	}
	default: return false;
	}
}

bool ReadMeta(FMidiReader &reader, FMidiCursor &track, FEventList::iterator &previous, uint32_t time, bool &ended)
{
	uint8_t type;
	uint32_t length;
	if (!track.Byte(type) || !track.VarLen(length))
		return false;
	if (type == 0x2F)
	{
		// The rest of the track needs no skipping, since the file's cursor already stands behind
		// it.
		ended = true;
		return true;
	}
	if (type >= 1 && type <= 15)
	{
		const uint8_t *text = track.Here();
		if (!track.Skip(length))
			return false;
		// Only the copy is shortened; the track has moved past the full length. Types 1 and 2 are
		// stored, a later text replacing an earlier one.
		std::string kept(reinterpret_cast<const char *>(text), std::min<size_t>(length, SynthMaxMidiText));
		for (char &c : kept)
			if (uint8_t(c) < 32)
				c = '.';
		if (type <= 2)
			reader.Song.Text[type - 1] = kept;
		return true;
	}
	if (type == 0x51 && length == 3)
	{
		uint32_t tempo;
		if (!track.BigEndian(3, tempo))
			return false;
		// 500,000 microseconds is 0x07A120: A is 0x07, B is 0xA1 and Channel is 0x20.
		FListEvent event{time, uint8_t(tempo), SYNTHEV_Tempo, uint8_t(tempo >> 16), uint8_t(tempo >> 8)};
		return AddEvent(reader, previous, event);
	}
	return track.Skip(length);
}

bool ReadChannelMessage(FMidiReader &reader, FMidiCursor &track, FEventList::iterator &previous, uint32_t time,
	uint8_t status)
{
	uint8_t first = status;
	if (status & 0x80)
	{
		reader.LastChannel = status & 0x0F;
		reader.LastKind = (status >> 4) & 0x07;
		if (!track.Byte(first))
			return false;
	}
	// Under running status the byte passed in as status is already the first data byte.
	first &= 0x7F;
	uint8_t second = 0;
	const uint8_t kind = reader.LastKind;
	const bool twoBytes = kind <= 3 || kind == 6;
	if (twoBytes)
	{
		if (!track.Byte(second))
			return false;
		second &= 0x7F;
	}
	FListEvent event{time, reader.LastChannel, SYNTHEV_None, first, second};
	switch (kind)
	{
	case 0: event.Type = SYNTHEV_NoteOff; break;
	case 1: event.Type = SYNTHEV_NoteOn; break;
	case 2: event.Type = SYNTHEV_KeyPressure; break;
	case 3:
		event.B = 0;
		if (!ControllerEvent(reader, first, second, event))
			return true;
		break;
	case 4: event.Type = SYNTHEV_Program; break;
	case 6: event.Type = SYNTHEV_PitchWheel; break;
	default: return true;
	}
	return AddEvent(reader, previous, event);
}

// With append the track starts at the last event's tick, so sequences follow each other; otherwise
// it merges from tick 0. Running out of bytes before the end-of-track event is a failure.
bool ReadTrack(FMidiReader &reader, FMidiCursor &file, bool append)
{
	uint32_t length;
	if (!file.Signature("MTrk") || !file.BigEndian(4, length))
		return false;
	FMidiCursor track = file.Sub(length);
	auto previous = append ? std::prev(reader.List.end()) : reader.List.begin();
	uint32_t time = append ? previous->Time : 0;
	for (;;)
	{
		uint32_t delta;
		uint8_t status;
		if (!track.VarLen(delta) || !track.Byte(status))
			return false;
		time = uint32_t(std::min<uint64_t>(SynthMaxDeltaTime, uint64_t(time) + delta));
		if (status == 0xF0 || status == 0xF7)
		{
			uint32_t skip;
			if (!track.VarLen(skip) || !track.Skip(skip))
				return false;
			continue;
		}
		if (status == 0xFF)
		{
			bool ended = false;
			if (!ReadMeta(reader, track, previous, time, ended))
				return false;
			if (ended)
				return true;
			continue;
		}
		if (!ReadChannelMessage(reader, track, previous, time, status))
			return false;
	}
}

bool IsDrumChannel(uint8_t channel) { return channel == 9 || channel == 15; }

// At 44100 Hz and 96 ticks per quarter note, perTick starts as 44100 * 32768 / 96 = 15052800, or
// 229.6875 samples in 16.16. The clock stands still until the first note-on, which removes leading
// silence and puts earlier events at sample 0.
void Convert(FMidiReader &reader, int32_t division)
{
	FSynthMidiSong &song = reader.Song;
	FSynthSongBanks &banks = song.Banks;
	uint8_t toneBank[MidiChannels] = {}, drumSet[MidiChannels] = {}, program[MidiChannels] = {};
	// 16.16 samples per tick, first at 500,000 microseconds per quarter note.
	uint64_t perTick = uint64_t(int64_t(song.Rate) * 32768 / division);
	uint64_t samples = 0;
	uint64_t fraction = 0;
	uint32_t lastTick = 0;
	bool sounding = false;
	auto limited = [](uint64_t value) { return uint32_t(std::min<uint64_t>(value, UINT32_MAX)); };
	for (const FListEvent &in : reader.List)
	{
		if (in.Type == SYNTHEV_Tempo)
		{
			const uint32_t tempo = (uint32_t(in.A) << 16) | (uint32_t(in.B) << 8) | in.Channel;
			perTick = uint64_t(tempo * (song.Rate * 0.065536) * (1.0 / division));
		}
		if (sounding)
		{
			const uint64_t d = in.Time - lastTick;
			samples += d * (perTick >> 16);
			// The fractions are carried from event to event instead of being rounded off each
			// time, so the error does not grow with the number of events.
			fraction += d * (perTick & 0xFFFF);
			samples += fraction >> 16;
			fraction &= 0xFFFF;
		}
		lastTick = in.Time;
		if (in.Type == SYNTHEV_None || in.Type == SYNTHEV_Tempo)
			continue;
		FSynthEvent out{0, in.Channel, in.Type, in.A, in.B};
		const uint8_t ch = in.Channel;
		if (in.Type == SYNTHEV_Program)
		{
			if (IsDrumChannel(ch))
			{
				if (!banks.DrumSet[out.A])
					out.A = 0;
				// Channels start at 0, so a first change to 0 is dropped as well.
				if (out.A == drumSet[ch])
					continue;
				drumSet[ch] = out.A;
			}
			else
			{
				if (out.A == program[ch])
					continue;
				program[ch] = out.A;
			}
		}
		else if (in.Type == SYNTHEV_ToneBank)
		{
			if (IsDrumChannel(ch))
				continue;
			if (!banks.ToneBank[out.A])
				out.A = 0;
			if (out.A == toneBank[ch])
				continue;
			toneBank[ch] = out.A;
		}
		else if (in.Type == SYNTHEV_NoteOn)
		{
			if (IsDrumChannel(ch))
				banks.DrumMark[drumSet[ch]][out.A] = true;
			else
				banks.ToneMark[toneBank[ch]][program[ch]] = true;
			sounding = true;
		}
		out.Time = limited(samples);
		song.Events.push_back(out);
	}
	FSynthEvent end;
	end.Type = SYNTHEV_EndOfSong;
	end.Time = limited(samples);
	song.Events.push_back(end);
	song.Samples = end.Time;
}

bool ReadFile(FMidiReader &reader, FMidiCursor &file, int32_t &division)
{
	uint32_t length, format, tracks, rawDivision;
	if (!file.Signature("MThd") || !file.BigEndian(4, length) || length < 6)
		return false;
	if (!file.BigEndian(2, format) || !file.BigEndian(2, tracks) || !file.BigEndian(2, rawDivision))
		return false;
	if (!file.Skip(length - 6) || format > 2)
		return false;
	// A set top bit means frames per second, negated, in the high byte and ticks per frame in the
	// low one: 0xE728 gives |-25 * 40| = 1000.
	if (rawDivision & 0x8000)
		division = std::abs(int(int8_t(rawDivision >> 8)) * int(rawDivision & 0xFF));
	else
		division = int32_t(rawDivision);
	// Convert divides by this, so zero has to stop here.
	if (division == 0)
		return false;
	if (format == 0)
		tracks = 1;
	for (uint32_t i = 0; i < tracks; ++i)
		if (!ReadTrack(reader, file, format == 2))
			return false;
	return true;
}

}  // namespace

bool Synth_ParseMidiFile(const uint8_t *data, size_t size, FSynthMidiSong &song)
{
	song.Events.clear();
	song.Samples = 0;
	if (!data || song.Rate <= 0)
		return false;
	FMidiReader reader(song);
	FMidiCursor file(data, size);
	int32_t division = 0;
	if (!ReadFile(reader, file, division))
	{
		song.Events.clear();
		return false;
	}
	Convert(reader, division);
	return true;
}

bool Synth_ParseMidiStream(FSynthStream *stream, FSynthMidiSong &song)
{
	std::vector<uint8_t> bytes;
	uint8_t piece[4096];
	size_t got;
	while ((got = Synth_ReadStream(stream, piece, 1, sizeof(piece))) != 0)
	{
		// Checked before appending, so the buffer stays within the limit and the subtraction
		// cannot wrap. A stream of exactly the limit is accepted.
		if (got > SynthMaxMidiFileSize - bytes.size())
		{
			song.Events.clear();
			song.Samples = 0;
			return false;
		}
		bytes.insert(bytes.end(), piece, piece + got);
	}
	return Synth_ParseMidiFile(bytes.data(), bytes.size(), song);
}

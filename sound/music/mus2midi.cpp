// MUS to MIDI conversion: one pass over the score, each MUS event becoming at
// most one MIDI event on a MIDI channel handed out in order of first use.
//
// MIDI channel 9 is the percussion channel, so it is kept for MUS channel 15
// (the MUS percussion channel) and the melodic channels skip it. Each melodic
// channel starts at full volume through an extra controller event, because a
// MUS score assumes that while a MIDI player starts lower.
#include "sound/music/mus2midi.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/m_bytereader.h"

namespace
{

constexpr uint8_t MusId[4] = {'M', 'U', 'S', 0x1A};
constexpr size_t MusScoreLengthOffset = 4;
constexpr size_t MusScoreStartOffset = 6;
constexpr size_t MusChannelCountOffset = 8;
constexpr size_t MusHeaderBytes = 10;
constexpr unsigned MusMaxPrimaryChannels = 15;
constexpr int MusChannelCount = 16;
constexpr int MusPercussionChannel = 15;

constexpr int MidiPercussionChannel = 9;
constexpr size_t MidiTrackLengthOffset = 18;
constexpr size_t MidiTrackDataOffset = 22;
constexpr uint8_t MidiFileStart[] = {
	'M', 'T', 'h', 'd', 0x00, 0x00, 0x00, 0x06, // header chunk of 6 bytes
	0x00, 0x00, 0x00, 0x01, 0x00, 0x46,         // format 0, one track, 70 ticks per quarter note
	'M', 'T', 'r', 'k', 0x00, 0x00, 0x00, 0x00, // track chunk, its length patched at the end
	0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,   // tempo 500000 us per quarter: 140 ticks a second
	0x00, 0xB9, 0x07, 0x7F,                     // percussion channel at full volume
};
static_assert(sizeof(MidiFileStart) == 33);

constexpr uint8_t MidiNoteOff = 0x80;
constexpr uint8_t MidiNoteOn = 0x90;
constexpr uint8_t MidiController = 0xB0;
constexpr uint8_t MidiProgram = 0xC0;
constexpr uint8_t MidiPitchBend = 0xE0;
constexpr uint8_t MidiMeta = 0xFF;
constexpr uint8_t MidiMetaEndOfTrack = 0x2F;
constexpr uint8_t MidiVolumeController = 7;
constexpr uint8_t MidiFullVolume = 127;
constexpr uint8_t MidiReleaseVelocity = 64;
constexpr uint8_t MidiStartVelocity = 64;
constexpr uint8_t MidiDataMask = 0x7F;

enum class EMusEvent : uint8_t
{
	ReleaseNote = 0,
	PlayNote = 1,
	PitchBend = 2,
	SystemEvent = 3,
	Controller = 4,
	Unused5 = 5,
	ScoreEnd = 6,
	Unused7 = 7,
};

constexpr uint8_t MusDelayFollows = 0x80;
constexpr uint8_t MusPlayNoteHasVolume = 0x80;
constexpr uint8_t MusInstrumentController = 0;
constexpr uint8_t MusMonoController = 12;

// MUS controller and system-event numbers to MIDI controllers.
constexpr std::array<uint8_t, 16> MusToMidiController = {
	0, 0, 1, 7, 10, 11, 91, 93, 64, 67, 120, 123, 126, 127, 121, 0};

struct FMidiEvent
{
	uint8_t Status = 0;
	uint8_t Data[2] = {0, 0};
	uint8_t DataCount = 0;
	bool Meta = false;
};

class FMusConverter
{
public:
	FMusConverter(const uint8_t *mus, size_t size, std::vector<uint8_t> &midi) : Score(mus, size), Midi(midi) {}

	bool Convert();

private:
	bool ReadEvent(uint8_t eventByte, int channel, FMidiEvent &event, bool &written);
	bool ReadDelay(uint32_t &delay);
	int MidiChannelFor(int musChannel);
	void WriteEvent(const FMidiEvent &event);
	void WriteDelay(uint32_t delay);
	void PatchTrackLength();

	FBoundedReader Score;
	std::vector<uint8_t> &Midi;
	uint8_t PrimaryChannels = 0;
	std::array<uint8_t, MusChannelCount> LastVelocity{};
	std::array<int, MusChannelCount> ChannelMap{};
	int NextChannel = 0;
	uint32_t PendingDelay = 0;
	int PreviousStatus = -1;
};

bool FMusConverter::Convert()
{
	if (!Score.Has(0, MusHeaderBytes) || memcmp(Score.Data(), MusId, sizeof(MusId)) != 0)
		return false;
	const unsigned primaryChannels = Score.LE16At(MusChannelCountOffset);
	if (primaryChannels > MusMaxPrimaryChannels)
		return false;
	PrimaryChannels = uint8_t(primaryChannels);
	LastVelocity.fill(MidiStartVelocity);
	ChannelMap.fill(-1);
	ChannelMap[MusPercussionChannel] = MidiPercussionChannel;

	Midi.assign(std::begin(MidiFileStart), std::end(MidiFileStart));

	const size_t scoreLength = Score.LE16At(MusScoreLengthOffset);
	const size_t scoreStart = Score.LE16At(MusScoreStartOffset);
	if (!Score.Seek(scoreStart))
		return false;
	while (Score.Position() - scoreStart < scoreLength)
	{
		uint8_t eventByte = 0;
		if (!Score.ReadU8(eventByte))
			return false;
		const int channel = eventByte & 0x0F;
		FMidiEvent event;
		bool written = false;
		if (!ReadEvent(eventByte, channel, event, written))
			return false;
		if (written)
		{
			WriteDelay(PendingDelay);
			WriteEvent(event);
			PendingDelay = 0;
		}
		if (event.Meta)
			break;
		if (eventByte & MusDelayFollows)
		{
			// An event that wrote nothing hands its delay on, so later events
			// keep their times.
			uint32_t delay = 0;
			if (!ReadDelay(delay))
				return false;
			PendingDelay = uint32_t(std::min<uint64_t>(uint64_t(PendingDelay) + delay, MUS_MaxMidiDelay));
		}
	}
	PatchTrackLength();
	return true;
}

// Reads one event's data bytes and builds its MIDI event; `written` false for
// a controller the table does not know (its data is still consumed).
bool FMusConverter::ReadEvent(uint8_t eventByte, int channel, FMidiEvent &event, bool &written)
{
	const EMusEvent type = EMusEvent((eventByte >> 4) & 7);
	uint8_t t = 0;
	if (type != EMusEvent::ScoreEnd && !Score.ReadU8(t))
		return false;
	const int c = MidiChannelFor(channel);
	switch (type)
	{
	case EMusEvent::ScoreEnd:
		event = FMidiEvent{MidiMeta, {MidiMetaEndOfTrack, 0x00}, 2, true};
		break;
	case EMusEvent::ReleaseNote:
		event = FMidiEvent{uint8_t(MidiNoteOff + c), {uint8_t(t & MidiDataMask), MidiReleaseVelocity}, 2};
		break;
	case EMusEvent::PlayNote:
		if (t & MusPlayNoteHasVolume)
		{
			uint8_t volume = 0;
			if (!Score.ReadU8(volume))
				return false;
			LastVelocity[c] = volume & MidiDataMask;
		}
		event = FMidiEvent{uint8_t(MidiNoteOn + c), {uint8_t(t & MidiDataMask), LastVelocity[c]}, 2};
		break;
	case EMusEvent::PitchBend:
		event = FMidiEvent{uint8_t(MidiPitchBend + c), {uint8_t((t & 1) << 6), uint8_t(t >> 1)}, 2};
		break;
	case EMusEvent::SystemEvent:
		if (t >= MusToMidiController.size())
			return true;
		event = FMidiEvent{uint8_t(MidiController + c),
			{MusToMidiController[t], uint8_t(t == MusMonoController ? PrimaryChannels : 0)}, 2};
		break;
	case EMusEvent::Controller:
	{
		uint8_t value = 0;
		if (!Score.ReadU8(value))
			return false;
		value &= MidiDataMask;
		if (t == MusInstrumentController)
			event = FMidiEvent{uint8_t(MidiProgram + c), {value, 0}, 1};
		else if (t < MusToMidiController.size())
			event = FMidiEvent{uint8_t(MidiController + c), {MusToMidiController[t], value}, 2};
		else
			return true;
		break;
	}
	case EMusEvent::Unused5:
	case EMusEvent::Unused7:
		return false;
	}
	written = true;
	return true;
}

// A MUS delay, seven bits a byte, most significant first; saturates at the
// largest MIDI delay rather than wrapping.
bool FMusConverter::ReadDelay(uint32_t &delay)
{
	uint64_t value = 0;
	for (;;)
	{
		uint8_t byte = 0;
		if (!Score.ReadU8(byte))
			return false;
		value = std::min<uint64_t>(value << 7 | (byte & 0x7F), MUS_MaxMidiDelay);
		if (!(byte & 0x80))
			break;
	}
	delay = uint32_t(value);
	return true;
}

// The MIDI channel of a MUS channel, handing out the next one (and turning
// its volume up) on first use. MUS has 15 melodic channels and MIDI 15 besides
// percussion, so the next channel never runs out.
int FMusConverter::MidiChannelFor(int musChannel)
{
	if (ChannelMap[musChannel] >= 0)
		return ChannelMap[musChannel];
	const int c = NextChannel;
	ChannelMap[musChannel] = c;
	NextChannel = c + 1 == MidiPercussionChannel ? c + 2 : c + 1;
	// Not a running-status event: the next event always names its new channel.
	const uint8_t volume[] = {0x00, uint8_t(MidiController + c), MidiVolumeController, MidiFullVolume};
	Midi.insert(Midi.end(), std::begin(volume), std::end(volume));
	return c;
}

void FMusConverter::WriteEvent(const FMidiEvent &event)
{
	// Meta events take no part in running status.
	if (event.Meta || event.Status != PreviousStatus)
		Midi.push_back(event.Status);
	PreviousStatus = event.Meta ? -1 : event.Status;
	Midi.insert(Midi.end(), event.Data, event.Data + event.DataCount);
}

void FMusConverter::WriteDelay(uint32_t delay)
{
	uint8_t groups[4];
	int count = 0;
	do
	{
		groups[count++] = delay & 0x7F;
		delay >>= 7;
	} while (delay != 0 && count < 4);
	for (int i = count - 1; i >= 0; i--)
		Midi.push_back(uint8_t(groups[i] | (i > 0 ? 0x80 : 0)));
}

void FMusConverter::PatchTrackLength()
{
	const uint32_t length = uint32_t(Midi.size() - MidiTrackDataOffset);
	for (int i = 0; i < 4; i++)
		Midi[MidiTrackLengthOffset + i] = uint8_t(length >> (24 - 8 * i));
}

} // namespace

bool MUS_ConvertToMIDI(const uint8_t *mus, size_t size, std::vector<uint8_t> &midi)
{
	midi.clear();
	if (mus == nullptr)
		return false;
	FMusConverter converter(mus, size, midi);
	return converter.Convert();
}

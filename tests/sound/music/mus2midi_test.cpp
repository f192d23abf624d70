// The MUS converter, score by score: the exact MIDI bytes it writes, and what
// it does with scores that are damaged or cut off.
#include "sound/music/mus2midi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/muswriter.h"

namespace
{

// The file header takes 14 bytes, the track header 8, the tempo event 7 and the volume event for
// the percussion channel 4. The events of the score follow.
constexpr size_t MidiStartBytes = 33;

using FBytes = std::vector<uint8_t>;

// The conversion to uint8_t keeps the bit pattern of each char, so bytes from 0x80 up survive
// where char is signed.
FBytes Bytes(const std::string &text) { return FBytes(text.begin(), text.end()); }

struct FConversion
{
	bool Converted = false;
	// May hold a partly written file when Converted is false; RefusedScores tells the two kinds of
	// refusal apart.
	FBytes Midi;
};

FConversion Convert(const std::string &mus)
{
	// An exact-size copy, so a read past the score is a read past the block.
	const FBytes data = Bytes(mus);
	FConversion result;
	result.Converted = MUS_ConvertToMIDI(data.data(), data.size(), result.Midi);
	return result;
}

FBytes TrackEvents(const FBytes &midi)
{
	// Output shorter than the fixed beginning counts as having no events, which avoids an iterator
	// past the end.
	return midi.size() < MidiStartBytes ? FBytes() : FBytes(midi.begin() + MidiStartBytes, midi.end());
}

uint32_t TrackLength(const FBytes &midi)
{
	// The big-endian length field of the track header. It needs at least 22 bytes, so callers
	// first assert that the conversion succeeded.
	return uint32_t(midi[18]) << 24 | uint32_t(midi[19]) << 16 | uint32_t(midi[20]) << 8 | midi[21];
}

TEST(MusToMidi, WholeFileOfAShortScore)
{
	// 0x90 is a note on channel 0 whose top bit announces a delay. 0xBC is note 0x3C with its top
	// bit announcing the volume 0x64. The delay is 0x23, then 00 3C releases the note and 60 ends
	// the score. The explicit size keeps the zero byte in the string.
	const FConversion result = Convert(BuildMus({std::string("\x90\xBC\x64\x23\x00\x3C\x60", 7)}));
	ASSERT_TRUE(result.Converted);
	// The division 0x46 is 70 ticks per quarter note and the tempo 0x07A120 is 500000
	// microseconds, which makes 140 ticks a second. The track length 0x1B is 27: 11 fixed bytes
	// and four 4-byte events.
	const FBytes expected = {0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x46,
		0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x1B, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xB9,
		0x07, 0x7F, 0x00, 0xB0, 0x07, 0x7F, 0x00, 0x90, 0x3C, 0x64, 0x23, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F,
		0x00};
	EXPECT_EQ(result.Midi, expected);
}

struct FScoreCase
{
	const char *What;
	FMusScore Score;
	FBytes Events; // the track after the fixed beginning
};

TEST(MusToMidi, ScoresToTrackEvents)
{
	// In an event byte the low four bits are the channel, the next three the type, and the top bit
	// says a delay follows. A note without a volume takes the channel's last one, 0x40 at first.
	// Pitch bend 0x81 becomes 129 * 64 = 8256, sent as the 7-bit halves 40 40. The bytes 81 48
	// mean 1 * 128 + 72 = 200 tics in both formats. The skipped events with delays 0x0A and 5
	// leave 0x0F before the next note.
	const FScoreCase cases[] = {
		{"first event on channel 0 turns its volume up first", {std::string("\x10\x3C\x60", 3)},
			{0x00, 0xB0, 0x07, 0x7F, 0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}},
		{"percussion channel 15 plays on MIDI 9 without a volume event", {std::string("\x1F\x3C\x6F", 3)},
			{0x00, 0x99, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}},
		{"the tenth melodic channel skips the percussion channel",
			{std::string("\x10\x30\x11\x31\x12\x32\x13\x33\x14\x34\x15\x35\x16\x36\x17\x37\x18\x38\x19\x39")},
			{0x00, 0xB0, 0x07, 0x7F, 0x00, 0x90, 0x30, 0x40, 0x00, 0xB1, 0x07, 0x7F, 0x00, 0x91, 0x31, 0x40,
				0x00, 0xB2, 0x07, 0x7F, 0x00, 0x92, 0x32, 0x40, 0x00, 0xB3, 0x07, 0x7F, 0x00, 0x93, 0x33, 0x40,
				0x00, 0xB4, 0x07, 0x7F, 0x00, 0x94, 0x34, 0x40, 0x00, 0xB5, 0x07, 0x7F, 0x00, 0x95, 0x35, 0x40,
				0x00, 0xB6, 0x07, 0x7F, 0x00, 0x96, 0x36, 0x40, 0x00, 0xB7, 0x07, 0x7F, 0x00, 0x97, 0x37, 0x40,
				0x00, 0xB8, 0x07, 0x7F, 0x00, 0x98, 0x38, 0x40, 0x00, 0xBA, 0x07, 0x7F, 0x00, 0x9A, 0x39, 0x40}},
		{"a delay of 200 tics", {std::string("\x90\x3C\x81\x48\x00\x3C\x60", 7)},
			{0x00, 0xB0, 0x07, 0x7F, 0x00, 0x90, 0x3C, 0x40, 0x81, 0x48, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}},
		{"two notes on one channel share a status; the volume of a note stays",
			{std::string("\x10\xBC\x70\x10\x3E\x60", 6)},
			{0x00, 0xB0, 0x07, 0x7F, 0x00, 0x90, 0x3C, 0x70, 0x00, 0x3E, 0x70, 0x00, 0xFF, 0x2F, 0x00}},
		{"release, pitch bend, instrument and controller",
			{std::string("\x00\x3C\x20\x81\x40\x00\x05\x40\x03\x64\x40\x04\x20", 13)},
			{0x00, 0xB0, 0x07, 0x7F, 0x00, 0x80, 0x3C, 0x40, 0x00, 0xE0, 0x40, 0x40, 0x00, 0xC0, 0x05, 0x00,
				0xB0, 0x07, 0x64, 0x00, 0x0A, 0x20}},
		{"mono carries the primary channel count", {std::string("\x30\x0C\x30\x0B", 4), 5},
			{0x00, 0xB0, 0x07, 0x7F, 0x00, 0xB0, 0x7E, 0x05, 0x00, 0x7B, 0x00}},
		{"the instrument list before the score is skipped", {std::string("\x10\x3C", 2), 1, {30, 31, 162}},
			{0x00, 0xB0, 0x07, 0x7F, 0x00, 0x90, 0x3C, 0x40}},
		{"no score end: no end of track", {std::string("\x10\x3C", 2)}, {0x00, 0xB0, 0x07, 0x7F, 0x00, 0x90, 0x3C, 0x40}},
		{"a score end on a new channel still gets its volume event", {std::string("\x61", 1)},
			{0x00, 0xB0, 0x07, 0x7F, 0x00, 0xFF, 0x2F, 0x00}},
		{"delays saturate at the largest MIDI delay",
			{std::string("\x90\x3C\xFF\xFF\xFF\xFF\x7F\x00\x3C", 9)},
			{0x00, 0xB0, 0x07, 0x7F, 0x00, 0x90, 0x3C, 0x40, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x3C, 0x40}},
		{"controller and system numbers past the table write nothing and keep the delay",
			{std::string("\xC0\x14\x05\x0A\xB0\x10\x05\x10\x3C", 9)},
			{0x00, 0xB0, 0x07, 0x7F, 0x0F, 0x90, 0x3C, 0x40}},
		{"data bytes never read as status bytes",
			{std::string("\x00\xBC\x40\x03\xFF\x40\x00\x80", 8)},
			{0x00, 0xB0, 0x07, 0x7F, 0x00, 0x80, 0x3C, 0x40, 0x00, 0xB0, 0x07, 0x7F, 0x00, 0xC0, 0x00}},
		{"an empty score", {std::string()}, {}},
	};
	for (const FScoreCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		const FConversion result = Convert(BuildMus(c.Score));
		ASSERT_TRUE(result.Converted);
		EXPECT_EQ(TrackEvents(result.Midi), c.Events);
		// The length field counts what follows the 14-byte file header and the 8-byte track
		// header, hence the 22.
		EXPECT_EQ(TrackLength(result.Midi), result.Midi.size() - 22);
	}
}

TEST(MusToMidi, ControllerNumbersToMidiControllers)
{
	// MUS controller (event 4) and system event (event 3) numbers.
	const struct
	{
		// Event 0x40 carries a controller number and a value, event 0x30 only a number. System
		// event 12 is missing because its value is the channel count, which the mono case above
		// covers.
		uint8_t Event, Number, Midi;
	} cases[] = {{0x40, 1, 0}, {0x40, 2, 1}, {0x40, 3, 7}, {0x40, 4, 10}, {0x40, 5, 11}, {0x40, 6, 91},
		{0x40, 7, 93}, {0x40, 8, 64}, {0x40, 9, 67}, {0x30, 10, 120}, {0x30, 11, 123}, {0x30, 13, 127},
		{0x30, 14, 121}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "number " << int(c.Number));
		std::string events = {char(c.Event), char(c.Number)};
		// A system event has no value byte in the score, so the converter has to supply the 0
		// itself.
		const uint8_t value = c.Event == 0x40 ? 0x21 : 0x00;
		if (c.Event == 0x40)
			events += char(value);
		const FConversion result = Convert(BuildMus({events}));
		ASSERT_TRUE(result.Converted);
		// The channel's first use puts a volume event in front. Controller 3 with value 0x21, for
		// instance, then gives 00 B0 07 21.
		EXPECT_EQ(TrackEvents(result.Midi), (FBytes{0x00, 0xB0, 0x07, 0x7F, 0x00, 0xB0, c.Midi, value}));
	}
}

TEST(MusToMidi, RefusedScores)
{
	const struct
	{
		const char *What;
		std::string Mus;
		// True where the header alone is reason to refuse: a wrong id, too few bytes or too many
		// primary channels. The other scores fail after output has begun, so the caller finds
		// bytes in the vector despite the false result.
		bool WritesNothing;
	} cases[] = {
		{"event type 5", BuildMus({std::string("\x10\x3C\x50\x00\x60", 5)}), false},
		{"event type 7", BuildMus({std::string("\x70\x00\x60", 3)}), false},
		{"16 primary channels", BuildMus({std::string("\x60", 1), 16}), true},
		{"a bad id", "MUS\x1B" + BuildMus({std::string("\x60", 1)}).substr(4), true},
		{"a header cut short", BuildMus({std::string()}).substr(0, 9), true},
		{"a score length past the data", BuildMus({std::string("\x10\x3C", 2)}, 3), false},
		{"a score start past the data", BuildMus({std::string("\x10\x3C", 2)}, -1, 400), false},
		{"a note cut off before its volume", BuildMus({std::string("\x10\xBC", 2)}), false},
		{"a controller cut off before its value", BuildMus({std::string("\x40\x03", 2)}), false},
		{"a delay whose bytes all go on", BuildMus({std::string("\x90\x3C\x81\x81\x81", 5)}), false},
		{"a score end missing from a cut file", BuildMus({std::string("\x90\xBC\x64\x23\x00\x3C\x60", 7)}).substr(0, 22),
			false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.What);
		const FConversion result = Convert(c.Mus);
		// A score without an end event is accepted above when its stated length stops there; here
		// the data is shorter than the header says, or an event breaks off halfway.
		EXPECT_FALSE(result.Converted);
		EXPECT_EQ(result.Midi.empty(), c.WritesNothing);
	}
	// Starts with contents to show that a refused conversion clears the vector instead of leaving
	// old bytes, even for a null score of size 0.
	FBytes midi = {1, 2, 3};
	EXPECT_FALSE(MUS_ConvertToMIDI(nullptr, 0, midi));
	EXPECT_TRUE(midi.empty());
}

} // namespace

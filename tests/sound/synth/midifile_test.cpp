// The MIDI reader, file by file: the events a song gets, with their sample
// times, and the files it refuses.
#include "sound/synth/midifile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using FBytes = std::vector<uint8_t>;

// At 500,000 microseconds per quarter note and 100 ticks per quarter, one tick
// is 220.5 samples at 44,100.
constexpr int32_t TestRate = 44100;
constexpr uint16_t TestDivision = 100;

// Appends v high byte first, the byte order of chunk lengths in a MIDI file.
void Put32(FBytes &out, uint32_t v)
{
	for (int s = 24; s >= 0; s -= 8)
		out.push_back(uint8_t(v >> s));
}

// Wraps raw events in a track chunk. The length is taken after the end event (delta 0, then FF 2F
// 00) has been added, so it covers that event too. With withEnd false the length still matches the
// bytes, but the track has no end event.
FBytes Track(const FBytes &events, bool withEnd = true)
{
	FBytes body = events;
	if (withEnd)
		body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
	FBytes out = {'M', 'T', 'r', 'k'};
	Put32(out, uint32_t(body.size()));
	out.insert(out.end(), body.begin(), body.end());
	return out;
}

// Joins finished track chunks behind a header. The stated count is the size of the list, so an
// empty entry is counted but adds no bytes; that is how a missing track is made. Format and count
// are written as one low byte and must stay below 256.
FBytes File(uint16_t format, const std::vector<FBytes> &tracks, uint16_t division = TestDivision)
{
	FBytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, uint8_t(format), 0, uint8_t(tracks.size()),
		uint8_t(division >> 8), uint8_t(division)};
	for (const FBytes &t : tracks)
		out.insert(out.end(), t.begin(), t.end());
	return out;
}

// Events as "time:channel:type:a:b" words, end event included.
std::string Describe(const FSynthMidiSong &song)
{
	// The event type is printed as its number: in the expected strings 1 is a note on, 2 a note
	// off and 99 the end.
	std::string text;
	for (const FSynthEvent &e : song.Events)
	{
		if (!text.empty())
			text += ' ';
		text += std::to_string(e.Time) + ':' + std::to_string(e.Channel) + ':' + std::to_string(int(e.Type)) + ':' +
			std::to_string(e.A) + ':' + std::to_string(e.B);
	}
	return text;
}

struct FReadCase
{
	const char *Name;
	FBytes File;
	std::string Events;
};

TEST(SynthMidiReader, FilesBecomeEventLists)
{
	// Delta 0x0A is 10 ticks, so 2205 samples. In the first case "0x0A, 62, 90" has no status byte
	// and reuses 0x90. Delta 0x81 0x00 is 128 ticks, dropped as leading silence, while the volume
	// change before it stays at time 0. Tempo 0x03D090 is 250,000 microseconds, half the default,
	// so 10 ticks make 1102.5 samples, cut to 1102. In format 2 the second track counts from the
	// end of the first: 2205 + 2205 = 4410.
	const std::vector<FReadCase> cases = {
		{"format 0, running status, note at 1 tick after the first note", File(0, {Track({0x00, 0x90, 60, 100, 0x0A, 62, 90, 0x0A, 0x80, 60, 0})}),
			"0:0:1:60:100 2205:0:1:62:90 4410:0:2:60:0 4410:0:99:0:0"},
		{"silence before the first note is dropped", File(0, {Track({0x00, 0xB0, 7, 90, 0x81, 0x00, 0x90, 60, 100, 0x64, 0x80, 60, 0})}),
			"0:0:4:90:0 0:0:1:60:100 22050:0:2:60:0 22050:0:99:0:0"},
		{"format 1: at equal ticks the later track comes first",
			File(1, {Track({0x0A, 0x90, 60, 1}), Track({0x0A, 0x91, 61, 2})}),
			"0:1:1:61:2 0:0:1:60:1 0:0:99:0:0"},
		{"format 2: tracks follow one another",
			File(2, {Track({0x00, 0x90, 60, 1, 0x0A, 0x80, 60, 0}), Track({0x0A, 0x91, 61, 2})}),
			"0:0:1:60:1 2205:0:2:60:0 4410:1:1:61:2 4410:0:99:0:0"},
		{"sysex and unknown meta are skipped, texts kept",
			File(0, {Track({0x00, 0xF0, 0x02, 0x11, 0x22, 0x00, 0xFF, 0x7F, 0x01, 0x33, 0x00, 0xFF, 0x01, 0x02, 'h', 0x05,
				0x00, 0xFF, 0x02, 0x01, 'c', 0x00, 0x90, 60, 1})}),
			"0:0:1:60:1 0:0:99:0:0"},
		{"tempo doubles the pace", File(0, {Track({0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, 0x00, 0x90, 60, 1, 0x0A, 0x80, 60, 0})}),
			"0:0:1:60:1 1102:0:2:60:0 1102:0:99:0:0"},
		{"RPN 0 with data 12, then 0x7F7F resets to 2, NRPN ignored",
			File(0, {Track({0x00, 0x90, 60, 1, 0x00, 0xB0, 101, 0, 0x00, 0xB0, 100, 0, 0x00, 0xB0, 6, 12, 0x00, 0xB0, 101, 0x7F,
				0x00, 0xB0, 100, 0x7F, 0x00, 0xB0, 6, 5, 0x00, 0xB0, 99, 0, 0x00, 0xB0, 98, 0, 0x00, 0xB0, 6, 7})}),
			"0:0:1:60:1 0:0:11:12:0 0:0:11:2:0 0:0:99:0:0"},
		{"controllers, bank 32 only at 0, program repeats and drum banks dropped",
			File(0, {Track({0x00, 0xB0, 32, 5, 0x00, 0xB0, 32, 0, 0x00, 0xC0, 0, 0x00, 0xC0, 7, 0x00, 0xC0, 7, 0x00, 0xB9, 0, 3,
				0x00, 0xB0, 10, 64, 0x00, 0xB0, 123, 0, 0x00, 0xE0, 0x01, 0x40})}),
			"0:0:9:7:0 0:0:5:64:0 0:0:14:0:0 0:0:8:1:64 0:0:99:0:0"},
	};
	for (const FReadCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FSynthMidiSong song;
		song.Rate = TestRate;
		ASSERT_TRUE(Synth_ParseMidiFile(c.File.data(), c.File.size(), song));
		EXPECT_EQ(Describe(song), c.Events);
		// The song's length is the time of its end event, which is last in the list.
		EXPECT_EQ(song.Samples, song.Events.back().Time);
	}
}

// One file exercises both side results of a parse: the collected texts, and the marks that say
// which instruments the song needs.
TEST(SynthMidiReader, TextsAndLoadMarks)
{
	const FBytes file = File(0, {Track({0x00, 0xFF, 0x01, 0x02, 'h', 0x05, 0x00, 0xFF, 0x02, 0x01, 'c', 0x00, 0xB0, 0, 3,
		0x00, 0xC0, 4, 0x00, 0x90, 60, 1, 0x00, 0x99, 36, 1, 0x00, 0xC9, 2, 0x00, 0x99, 38, 1})});
	FSynthMidiSong song;
	song.Rate = TestRate;
	// Bank 3 is set as present before the parse; the bank change to 3 then shows up in the event
	// list.
	song.Banks.ToneBank[3] = true;
	ASSERT_TRUE(Synth_ParseMidiFile(file.data(), file.size(), song));
	// The control character 0x05 comes out as a dot.
	EXPECT_EQ(song.Text[0], "h.");
	EXPECT_EQ(song.Text[1], "c");
	// Tone marks are indexed by bank and program, drum marks by drum set and note. Program 4 in
	// bank 3 gives [3][4]; note 36 on channel 9 gives [0][36].
	EXPECT_TRUE(song.Banks.ToneMark[3][4]);
	EXPECT_TRUE(song.Banks.DrumMark[0][36]);
	// Drum set 2 is missing from the song, so the change falls back to 0 and is dropped.
	EXPECT_TRUE(song.Banks.DrumMark[0][38]);
	EXPECT_EQ(Describe(song), "0:0:15:3:0 0:0:9:4:0 0:0:1:60:1 0:9:1:36:1 0:9:1:38:1 0:0:99:0:0");
}

TEST(SynthMidiReader, LongTextsAreCut)
{
	// The length is a variable-length number of seven bits per byte: 0x88 0x01 is 8 × 128 + 1 =
	// 1025.
	FBytes events = {0x00, 0xFF, 0x01, 0x88, 0x01};  // 0x401 bytes
	events.insert(events.end(), 0x401, 'x');
	const FBytes file = File(0, {Track(events)});
	FSynthMidiSong song;
	// A text over the limit is no error: the parse succeeds and keeps SynthMaxMidiText characters.
	ASSERT_TRUE(Synth_ParseMidiFile(file.data(), file.size(), song));
	EXPECT_EQ(song.Text[0].size(), SynthMaxMidiText);
}

struct FBadCase
{
	const char *Name;
	FBytes File;
};

TEST(SynthMidiReader, DamagedFilesFail)
{
	// The empty case may pass a null pointer along with size 0. In 0xE200 the high byte is -30 as
	// a signed byte and the low byte gives 0 ticks. The sysex states 0x7F bytes but has one.
	const std::vector<FBadCase> cases = {
		{"empty", {}},
		{"wrong header", {'M', 'T', 'h', 'x', 0, 0, 0, 6, 0, 0, 0, 1, 0, 100}},
		{"short header", {'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 0, 0, 1, 0}},
		{"format 3", File(3, {Track({})})},
		{"division 0", File(0, {Track({})}, 0)},
		{"SMPTE with 0 ticks per frame", File(0, {Track({})}, 0xE200)},
		{"wrong track signature", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 100, 'M', 'T', 'r', 'x', 0, 0, 0, 0}},
		{"track without its end", File(0, {Track({0x00, 0x90, 60, 1}, false)})},
		{"end past the track's stated length", [] {
			 FBytes f = File(0, {Track({0x00, 0x90, 60, 1})});
			 // The track starts after the 14 header bytes; its length field is bytes 4 to 7 of the
			 // chunk, so this is the lowest byte.
			 f[14 + 7] = 4;  // the length now covers the note only
			 return f;
		 }()},
		{"cut inside a sysex", File(0, {Track({0x00, 0xF0, 0x7F, 0x01}, false)})},
		{"second track missing", File(1, {Track({0x00, 0x90, 60, 1}), {}})},
	};
	for (const FBadCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FSynthMidiSong song;
		// An event is put in first, so the empty list checked below proves that a failed parse
		// clears the song.
		song.Events.push_back(FSynthEvent());
		EXPECT_FALSE(Synth_ParseMidiFile(c.File.data(), c.File.size(), song));
		EXPECT_TRUE(song.Events.empty());
	}
}

// The high byte 0xE7 is -25 as a signed byte. Used with its sign it would make times run
// backwards.
TEST(SynthMidiReader, SmpteDivisionIsPositive)
{
	// -25 frames of 40 ticks: 1,000 ticks a second.
	const FBytes file = File(0, {Track({0x00, 0x90, 60, 1, 0x64, 0x80, 60, 0})}, 0xE728);
	FSynthMidiSong song;
	song.Rate = TestRate;
	ASSERT_TRUE(Synth_ParseMidiFile(file.data(), file.size(), song));
	EXPECT_EQ(Describe(song), "0:0:1:60:1 2204:0:2:60:0 2204:0:99:0:0");
}

// FF FF FF 7F is 2^28 - 1 ticks. With one tick per quarter a tick lasts 96,000 samples at this
// rate, so a single such delta already passes 32 bits.
TEST(SynthMidiReader, LongSongsAndDeltasSaturate)
{
	// Two maximal delta times at a high rate run past 32-bit sample times.
	const FBytes file = File(0, {Track({0x00, 0x90, 60, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0, 0xFF, 0xFF, 0xFF, 0x7F,
		0x90, 61, 1})}, 1);
	FSynthMidiSong song;
	song.Rate = 192000;
	ASSERT_TRUE(Synth_ParseMidiFile(file.data(), file.size(), song));
	// Asserted, because the next check reads entry 1.
	ASSERT_EQ(song.Events.size(), 4u);
	EXPECT_EQ(song.Events[1].Time, UINT32_MAX);
	EXPECT_EQ(song.Samples, UINT32_MAX);
}

TEST(SynthMidiReader, TooManyEventsFail)
{
	FBytes events;
	// The <= makes one event more than the limit. They repeat one program, and repeats are dropped
	// from the list, so the limit has to count events as they are read.
	for (size_t i = 0; i <= SynthMaxMidiEvents; ++i)
		events.insert(events.end(), {0x00, 0xC0, 1});
	FSynthMidiSong song;
	const FBytes file = File(0, {Track(events)});
	EXPECT_FALSE(Synth_ParseMidiFile(file.data(), file.size(), song));
}

}  // namespace

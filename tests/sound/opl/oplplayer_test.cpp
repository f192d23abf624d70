// The OPL player over a recording register interface: which scores it takes,
// when their events fall in the output, looping, and chip changes while the
// audio thread renders.
#include "sound/opl/oplplayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/c_cvars.h"
#include "core/stats.h"
#include "core/w_wad.h"
#include "sound/opl/oplemu.h"
#include "tests/sound/opl/recordingio.h"
#include "tests/support/bytewriter.h"
#include "tests/support/genmidiwriter.h"
#include "tests/support/muswriter.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

// Builds small RAWADATA, ADLIB and MUS scores as byte strings and plays them through an
// FOplPlayer, in most tests with an FRecordingIO in place of the emulated chips. FRecordedPlayer
// ties a score to a player and its recorder, and RenderSamples turns the recorded writes into
// (sample, register) pairs that can be compared with a list. The chip count comes from the global
// opl_onechip, which takes effect when a player is built or ReopenChips is called, so the fixture
// sets it first and puts it back afterwards. The MUS tests also need a GENMIDI lump in the global
// Wads before they build a player.
EXTERN_CVAR(Bool, opl_onechip)

namespace
{

// The data byte comes before the register byte. Register 0x00 makes the record a delay of data
// ticks, 0x02 with data 0 announces a divisor, and 0xFF with data 0xFF ends the song.
std::string Record(uint8_t data, uint8_t reg)
{
	return std::string{ char(data), char(reg) };
}

// The divisor sets the tick length: rate * divisor / 1193180 samples, rounded down.
std::string RawData(uint16_t divisor, const std::string &records)
{
	std::string out = "RAWADATA";
	AppendLE16(out, divisor);
	return out + records;
}

// The control record is followed by two raw bytes, low byte first, so a divisor change takes four
// bytes, not the two of an ordinary record.
std::string Divisor(uint16_t divisor)
{
	std::string out = Record(0, 0x02);
	AppendLE16(out, divisor);
	return out;
}

// One event is four bytes: register, value, then a 16-bit delay, low byte first. The delay counts
// from this write to the next event, unlike RAWADATA, where a delay is a record of its own.
std::string AdlibEvent(uint8_t reg, uint8_t value, uint16_t delay)
{
	std::string out;
	AppendLE32(out, uint32_t(reg) | uint32_t(value) << 8 | uint32_t(delay) << 16);
	return out;
}

// A dataLength of 0 sets no limit, so the events run to their end marker or the end of the data. A
// nonzero one counts event bytes: 8 lets two events through.
std::string Adlib(const std::string &events, uint32_t dataLength = 0)
{
	// The explicit lengths here and below keep the zero bytes inside the literals; a plain C
	// string would stop at the first one.
	std::string out("ADLIB\x01", 6);
	out += std::string("title\0author\0", 13);
	out += '\x7f';
	AppendLE32(out, dataLength);
	return out + events;
}

const std::string AdlibEnd = "\xff\xff\xff\xff";

// A player over a recorder; the recorder stays reachable.
struct FRecordedPlayer
{
	FRecordedPlayer(const std::string &score, int rate, int block = 64)
	{
		auto io = std::make_unique<FRecordingIO>();
		// The raw pointer has to be taken before the move below. Player owns the recorder from
		// then on, so Io must not be used once Player is reset.
		Io = io.get();
		Player = std::make_unique<FOplPlayer>(std::move(io), nullptr,
			reinterpret_cast<const uint8_t *>(score.data()), score.size(), rate, block);
		// Drops whatever was written during construction, so the tests see only the writes that
		// come from the score.
		Io->Writes.clear();
	}

	// Renders one sample at a time; each write is noted with the sample
	// it came before. Returns the sample at which the song ended (-1 when
	// it did not within count).
	int RenderSamples(int count, std::vector<std::pair<int, int>> &writes)
	{
		for (int sample = 0; sample < count; ++sample)
		{
			// RenderBlock takes its length in bytes, so 2 asks for a single 16-bit sample. Blocks
			// this short pin a write to its exact sample.
			int16_t out = 0;
			const bool going = Player->RenderBlock(&out, 2);
			for (const FRegisterWrite &w : Io->Writes)
				writes.push_back({ sample, w.Reg });
			Io->Writes.clear();
			// Checked after the writes are collected, so those made in the final call are kept. A
			// song of 40 samples renders samples 0 to 39 and returns 40.
			if (!going)
				return sample;
		}
		return -1;
	}

	FRecordingIO *Io;
	std::unique_ptr<FOplPlayer> Player;
};

class OplPlayerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const bool oneChip = opl_onechip;
		// The old value is captured before the test changes it, because the variable outlives the
		// fixture and would otherwise leak into later tests.
		State.OnExit([oneChip] { opl_onechip = oneChip; });
		opl_onechip = false;
	}

	FScopedState State;
};

TEST_F(OplPlayerTest, CaptureEventsFallOnTheirTicks)
{
	using FWrites = std::vector<std::pair<int, int>>;
	struct FCase
	{
		const char *Name;
		std::string Score;
		int Rate;
		FWrites Writes;  // (sample, register)
		int EndSample;
	};
	// A divisor of 0 counts as 65536: 4000 * 65536 / 1193180 gives 219 samples a tick, so two
	// one-tick delays end at 438. In the first case the write to 0x23 stands after the end record
	// and must not appear. In the shortened ADLIB case 8 bytes hold two events, so the third is
	// dropped and the song ends at 30 + 10 = 40.
	const FCase cases[] = {
		// 4000 x 2983 / 1193180: 10 samples a tick; 5966 makes it 20.
		{ "RAWADATA with a divisor change",
			RawData(2983, Record(1, 0x20) + Record(2, 0x00) + Record(2, 0x21) + Divisor(5966) + Record(1, 0x00) +
				Record(3, 0x22) + Record(0xFF, 0xFF) + Record(4, 0x23)),
			4000, { { 0, 0x20 }, { 20, 0x21 }, { 40, 0x22 } }, 40 },
		{ "RAWADATA divisor 0 is the slowest, in the header and mid-song",
			RawData(0, Record(1, 0x20) + Record(1, 0x00) + Record(2, 0x21) + Divisor(0) + Record(1, 0x00)), 4000,
			{ { 0, 0x20 }, { 219, 0x21 } }, 438 },
		{ "RAWADATA skips other control records and zero delays",
			RawData(2983, Record(5, 0x02) + Record(0, 0x00) + Record(7, 0xFF) + Record(1, 0x20) + Record(1, 0x00)), 4000,
			{ { 0, 0x20 } }, 10 },
		{ "RAWADATA with its divisor record cut short ends there",
			RawData(2983, Record(1, 0x20) + Record(0, 0x02) + "\x10"), 4000, { { 0, 0x20 } }, 0 },
		{ "RAWADATA ends at the end of its records", RawData(2983, Record(1, 0x20) + Record(3, 0x00) + "\x01"), 4000,
			{ { 0, 0x20 } }, 30 },
		// 7000 / 700: 10 samples a tick.
		{ "ADLIB", Adlib(AdlibEvent(0x20, 1, 3) + AdlibEvent(0x21, 2, 0) + AdlibEvent(0x22, 3, 1) + AdlibEnd), 7000,
			{ { 0, 0x20 }, { 30, 0x21 }, { 30, 0x22 } }, 40 },
		{ "ADLIB data shortened by its length",
			Adlib(AdlibEvent(0x20, 1, 3) + AdlibEvent(0x21, 2, 1) + AdlibEvent(0x24, 3, 1) + AdlibEnd, 8), 7000,
			{ { 0, 0x20 }, { 30, 0x21 } }, 40 },
		{ "ADLIB with a cut event ends there", Adlib(AdlibEvent(0x20, 1, 3) + AdlibEvent(0x21, 2, 1).substr(0, 3)),
			7000, { { 0, 0x20 } }, 30 },
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FRecordedPlayer player(c.Score, c.Rate);
		ASSERT_TRUE(player.Player->IsValid());
		FWrites writes;
		EXPECT_EQ(player.RenderSamples(1000, writes), c.EndSample);
		EXPECT_EQ(writes, c.Writes);
		for (const auto &[sample, reg] : writes)
			EXPECT_EQ(reg < 0x100, true) << sample;
	}
}

TEST_F(OplPlayerTest, OnlyWholeScoresMakeAValidPlayer)
{
	struct FCase
	{
		const char *Name;
		std::string Score;
		bool Valid;
	};
	// The last ADLIB case is 27 bytes long, one short of the 28 that the valid ADLIB case needs
	// for its 24-byte header and one event. The cut RAWADATA header holds only one of the two
	// divisor bytes.
	const FCase cases[] = {
		{ "empty", "", false },
		{ "unknown", "MThd\0\0\0\6", false },
		{ "RAWADATA without events", RawData(2983, ""), true },
		{ "RAWADATA header cut", "RAWADATA\x01", false },
		{ "ADLIB", Adlib(AdlibEnd), true },
		{ "ADLIB of another version", "ADLIB\x02" + Adlib(AdlibEnd).substr(6), false },
		{ "ADLIB strings running to the end", std::string("ADLIB\x01title\0auth", 16), false },
		{ "ADLIB with too little after its strings", Adlib("").substr(0, Adlib("").size() - 1) + "\1\2\3\4", false },
		// No GENMIDI lump is loaded here, so no MUS score has instruments.
		{ "MUS without a bank", BuildMus(FMusScore("\x60")), false },
		{ "MUS whose start lies past its end", BuildMus(FMusScore("\x60"), -1, 200), false },
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FRecordedPlayer player(c.Score, 11025);
		EXPECT_EQ(player.Player->IsValid(), c.Valid);
		// An invalid player renders silence and ends.
		std::vector<int16_t> out(32, 5);
		if (!c.Valid)
		{
			EXPECT_FALSE(player.Player->RenderBlock(out.data(), 64));
			EXPECT_EQ(out, std::vector<int16_t>(32, 0));
		}
	}

	// The table above accepts this same score, so the refusal below can come only from the chips
	// failing to open.
	const std::string score = RawData(2983, "");
	auto io = std::make_unique<FRecordingIO>();
	io->FailOpen = true;
	FOplPlayer refused(std::move(io), nullptr, reinterpret_cast<const uint8_t *>(score.data()), score.size(), 11025, 64);
	EXPECT_FALSE(refused.IsValid());
}

TEST_F(OplPlayerTest, LoopingRewindsButNeverSpinsOnAnEmptyLoop)
{
	struct FCase
	{
		const char *Name;
		std::string Score;
		bool Going;        // after one block of 35 samples
		int Writes;        // of register 0x20 in that block
	};
	// A tick is 10 samples here, so the first song starts a pass at samples 0, 10, 20 and 30 of
	// the block, which makes four writes. Songs that take no time get one rewind and then end, or
	// a single RenderBlock call would loop forever.
	const FCase cases[] = {
		{ "a tick per pass", RawData(2983, Record(1, 0x20) + Record(1, 0x00) + Record(0xFF, 0xFF)), true, 4 },
		// Ends right after its rewind: once more, then the song ends.
		{ "no delay at all", RawData(2983, Record(1, 0x20) + Record(0xFF, 0xFF)), false, 2 },
		{ "only zero delays", RawData(2983, Record(1, 0x20) + Record(0, 0x00) + Record(0, 0x00)), false, 2 },
		{ "nothing but the header", RawData(2983, ""), false, 0 },
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FRecordedPlayer player(c.Score, 4000);
		player.Player->SetLoop(true);
		std::vector<int16_t> out(35);
		EXPECT_EQ(player.Player->RenderBlock(out.data(), 70), c.Going);
		EXPECT_EQ(int(player.Io->WritesTo(0x20, 1).size()), c.Writes);
	}
}

TEST_F(OplPlayerTest, SamplesAreTheClampedSumWithoutOffset)
{
	// The delay of 100 ticks lasts 1000 samples, so the song is still going after the 50 rendered
	// below.
	const std::string score = RawData(2983, Record(100, 0x00));
	for (auto [level, sample] : std::vector<std::pair<int32_t, int16_t>>{
			 { 0, 0 }, { 1234, 1234 }, { -18000, -18000 }, { 40000, 32767 }, { -40000, -32768 } })
	{
		FRecordedPlayer player(score, 4000, 16);
		player.Io->Level = level;
		// With a mix block of 16 samples, 50 samples take three whole blocks and a rest of 2, so
		// the seams between blocks are tested too.
		std::vector<int16_t> out(50, 7);  // more than one mix block
		EXPECT_TRUE(player.Player->RenderBlock(out.data(), 100));
		EXPECT_EQ(out, std::vector<int16_t>(50, sample)) << level;
		EXPECT_EQ(player.Io->Rendered, 50);
	}
}

TEST_F(OplPlayerTest, ReopeningTheChipsWhileRenderingKeepsTheSongGoing)
{
	// A write and a tick, over and over: the audio thread keeps writing.
	std::string records;
	for (int i = 0; i < 200; ++i)
		records += Record(uint8_t(i), 0x20) + Record(1, 0x00);
	// One pass lasts 200 ticks of 10 samples, or 2000 samples, and looping keeps RenderBlock
	// returning true. The wait for ten blocks further down depends on that.
	FRecordedPlayer player(RawData(2983, records), 4000);
	player.Player->SetLoop(true);
	EXPECT_EQ(player.Io->Opens, std::vector<int>{ 2 });
	EXPECT_EQ(player.Player->VoiceCount(), 18);

	std::atomic<bool> stop{ false };
	std::atomic<int> blocks{ 0 };
	std::thread audio([&] {
		std::vector<int16_t> out(64);
		while (!stop)
		{
			if (player.Player->RenderBlock(out.data(), 128))
				++blocks;
		}
	});
	for (int i = 0; i < 100; ++i)
	{
		// Setting the variable does not change this player by itself; the call below applies it.
		// The last round, 99, is odd and leaves two chips, hence the 18 voices afterwards.
		opl_onechip = (i % 2) == 0;
		player.Player->ReopenChips();
	}
	while (blocks < 10)
		std::this_thread::yield();
	stop = true;
	// The recorder's counters are plain data shared with the audio thread, so they are read only
	// after the join.
	audio.join();

	EXPECT_EQ(player.Io->Closes, 100);
	EXPECT_EQ(player.Player->VoiceCount(), 18);
	opl_onechip = true;
	player.Player->ReopenChips();
	EXPECT_EQ(player.Player->VoiceCount(), 9);
	EXPECT_EQ(player.Io->Opens.back(), 1);
	EXPECT_TRUE(player.Player->IsValid());
	// Reopening leaves no voice in use, including those beyond the nine that one chip offers.
	for (int v = 0; v < OPL_MAXVOICES; ++v)
		EXPECT_TRUE(player.Player->Voice(v).IsFree());
}

TEST_F(OplPlayerTest, TheChipsReopenWhileTheAudioThreadRenders)
{
	// A keyed-on note, then ticks: the song sounds and never ends.
	std::string records = Record(0x21, 0x20) + Record(0x21, 0x23) + Record(0xF0, 0x60) + Record(0xF0, 0x63) +
		Record(0x00, 0x43) + Record(0x44, 0xA0) + Record(0x32, 0xB0);
	for (int i = 0; i < 20; ++i)
		records += Record(1, 0x00);
	// A tick is 11025 * 2983 / 1193180 = 27 samples, so a pass lasts 540. Each pass writes the
	// tone's registers again, so sound returns after the chips were reopened in the middle of one.
	const std::string score = RawData(2983, records);
	// This constructor takes no register interface, so the player opens the emulator's chips,
	// which OPLEmu_ChipCount counts.
	FOplPlayer player(nullptr, reinterpret_cast<const uint8_t *>(score.data()), score.size(), 11025, 256);
	ASSERT_TRUE(player.IsValid());
	player.SetLoop(true);
	EXPECT_EQ(OPLEmu_ChipCount(), 2);

	std::atomic<bool> stop{ false };
	std::atomic<int> loud{ 0 };
	std::thread audio([&] {
		std::vector<int16_t> out(256);
		while (!stop)
		{
			player.RenderBlock(out.data(), 512);
			for (int16_t sample : out)
				if (sample != 0)
				{
					++loud;
					break;
				}
		}
	});
	for (int i = 0; i < 40; ++i)
	{
		opl_onechip = (i % 2) == 0;
		player.ReopenChips();
		EXPECT_EQ(OPLEmu_ChipCount(), opl_onechip ? 1 : 2);
		std::this_thread::yield();
	}
	// Waits for blocks with at least one nonzero sample, since a player left silent by the
	// reopening would still return blocks.
	while (loud < 5)
		std::this_thread::yield();
	stop = true;
	audio.join();
	EXPECT_TRUE(player.IsValid());
	EXPECT_EQ(player.VoiceCount(), 18);
}

// MUS scores need the bank of the loaded data.
class OplMusPlayerTest : public OplPlayerTest
{
protected:
	void SetUp() override
	{
		OplPlayerTest::SetUp();
		State.OnExit([] { Wads.Clear(); });
		// Instrument 0 plays one voice per note and instrument 1 plays two, which the statistics
		// test uses to fill second voices. The bank has to be loaded before any player is built.
		std::map<int, FGenMidiRecordBytes> records;
		records[0].Voices[0].ModCharacter = 0x21;
		records[0].Voices[0].CarCharacter = 0x21;
		records[1].Flags = GENMIDI_TwoVoices;
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, Dir.Write("bank.wad", FWadWriter().Lump("GENMIDI", BuildGenMidi(records)).Build()).c_str());
		W_InitMultipleFiles(&list);
	}

	FTempDir Dir;
};

TEST_F(OplMusPlayerTest, MusScoresPlayTheirNotesOnTheirTicks)
{
	// Note 60 at volume 100, five ticks, note 62, a tick, release 60, end;
	// 7000 / 140 is 50 samples a tick.
	const std::string events("\x90\xbc\x64\x05\x90\x3e\x81\x00\x00\x3c\x60", 11);
	FRecordedPlayer player(BuildMus(FMusScore(events)), 7000);
	ASSERT_TRUE(player.Player->IsValid());
	EXPECT_EQ(FOplPlayer::CurrentMusPlayer(), player.Player.get());
	EXPECT_EQ(player.Player->SamplesPerTick(), 50);

	std::vector<std::pair<int, int>> writes;
	// Delays carry seven bits a byte, with the top bit meaning that another follows: 0x81 0x00 is
	// 1 * 128 + 0 = 128 ticks. The release and the end therefore fall at sample 250 + 6400 = 6650.
	EXPECT_EQ(player.RenderSamples(8000, writes), 5 * 50 + 128 * 50);
	// Registers 0xB0 to 0xB8 hold the key-on bits of the nine channels of the first chip, so this
	// keeps only notes starting and stopping.
	std::vector<std::pair<int, int>> keys;
	for (const auto &w : writes)
		if (w.second >= 0xB0 && w.second <= 0xB8)
			keys.push_back(w);
	// Each start kills its voice first (key off), then keys on.
	EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{ { 0, 0xB0 }, { 0, 0xB0 }, { 250, 0xB1 }, { 250, 0xB1 },
		{ 250 + 128 * 50, 0xB0 } }));

	player.Player.reset();
	EXPECT_EQ(FOplPlayer::CurrentMusPlayer(), nullptr);
}

TEST_F(OplMusPlayerTest, TheStatisticsPageShowsEachVoice)
{
	FRecordedPlayer player(BuildMus(FMusScore("\x60")), 7000);
	ASSERT_TRUE(player.Player->IsValid());
	FOplPlayer &engine = *player.Player;
	engine.StartNote(0, 60, 100);                 // voice 0 sounds
	engine.SetController(1, MUSCTRL_Instrument, 1);
	engine.StartNote(1, 62, 100);                 // voices 1 and 2
	// Sustain must be on before the note is stopped; it turns the release into a held voice
	// instead of a free one.
	engine.SetController(2, MUSCTRL_Sustain, 127);
	engine.StartNote(2, 64, 100);
	engine.StopNote(2, 64);                       // voice 3 held

	FStat *page = FStat::LookupPage("opl");
	ASSERT_NE(page, nullptr);
	std::string expected = "\x1c" "D*" "\x1c" "D*" "\x1c" "H*" "\x1c" "I*";
	for (int v = 4; v < 18; ++v)
		expected += "\x1c" "A*";
	EXPECT_EQ(std::string(page->PageText().GetChars()), expected);
}

} // namespace

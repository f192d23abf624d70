// Raw OPL captures: the records the capture writer makes, the writeopl
// command, and a capture that plays back the same register writes as the
// MUS score it was made from.
#include "sound/opl/oplcapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "core/m_files.h"
#include "core/w_wad.h"
#include "game/g_gamestate.h"
#include "sound/opl/oplplayer.h"
#include "tests/sound/opl/recordingio.h"
#include "tests/support/capture.h"
#include "tests/support/genmidiwriter.h"
#include "tests/support/muswriter.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

EXTERN_CVAR(Bool, opl_onechip)

namespace
{

// Two notes on two channels with delays above one record's reach, a pitch
// bend and a volume change.
const std::string Score(
	"\x90\xbc\x64\x82\x00"      // channel 0 plays 60 at 100, 256 ticks
	"\x91\xc0\x50\x05"          // channel 1 plays 64 at 80, 5 ticks
	"\xa0\x90\x03"              // channel 0 bends to 0x90, 3 ticks
	"\x41\x03\x40"              // channel 1 volume 64
	"\x80\x3c\x84\x00"          // channel 0 releases 60, 512 ticks
	"\x60", 20);

std::string RunCommand(const std::string &command)
{
	FOutputCapture output(1);
	std::string line = command;
	C_RunCommand(line.data(), 0);
	return output.Finish();
}

class OplCaptureTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const bool oneChip = opl_onechip;
		State.OnExit([oneChip] { opl_onechip = oneChip; });
		opl_onechip = true;
		// Commands typed during start-up wait for its end.
		State.Hold(Game.GameState, int(GS_FullConsole));
		State.OnExit([] { Wads.Clear(); });
		std::map<int, FGenMidiRecordBytes> records;
		records[0].Voices[0].ModCharacter = 0x21;
		records[0].Voices[0].CarCharacter = 0x21;
		records[0].Voices[0].CarLevel = 4;
		// Loud enough to hear on the chips: fastest attack, held sustain.
		records[0].Voices[0].ModAttack = 0xF0;
		records[0].Voices[0].CarAttack = 0xF0;
		records[0].Voices[0].ModLevel = 0x10;
		FWadListNode *list = nullptr;
		const std::string wad = FWadWriter()
			.Lump("GENMIDI", BuildGenMidi(records))
			.Lump("QSONG", BuildMus(FMusScore(Score)))
			.Lump("QMIDI", "MThd\0\0\0\6")
			.Build();
		W_AppendFileList(&list, Dir.Write("songs.wad", wad).c_str());
		W_InitMultipleFiles(&list);
	}

	FTempDir Dir;
	FScopedState State;
};

TEST_F(OplCaptureTest, RecordsKeepControlRegistersForDelaysAndTheEnd)
{
	const std::string path = Dir.File("records.raw");
	DiskWriterIO capture;
	ASSERT_EQ(capture.OpenFile(path.c_str()), 0);
	const size_t header = 10;
	const size_t frame = header + 2 * (3 + 9 * 7);  // set-up and silenced voices
	capture.WriteRegister(0, 0x00, 5);
	capture.WriteRegister(0, 0x02, 5);
	capture.WriteRegister(0, 0xFF, 5);
	capture.WriteRegister(0, 0x20, 5);
	for (uint32_t delay : { 1u, 255u, 256u, 510u, 600u })
		capture.WriteDelay(delay);
	capture.WriteEnd();
	ASSERT_TRUE(capture.Finish());

	const std::string file = ReadFileText(path);
	ASSERT_EQ(file.size(), frame + 2 * (1 + 1 + 1 + 2 + 2 + 3 + 1));
	EXPECT_EQ(file.substr(0, header), std::string("RAWADATA\x4a\x21", 10));
	EXPECT_EQ(file.substr(header, 6), std::string("\x20\x01\x40\x0b\x00\xbd", 6));
	const std::string records = file.substr(frame);
	EXPECT_EQ(records, std::string("\x05\x20"
		"\x01\x00" "\xff\x00" "\xff\x00\x01\x00" "\xff\x00\xff\x00" "\xff\x00\xff\x00\x5a\x00"
		"\xff\xff", 22));
}

TEST_F(OplCaptureTest, TheCaptureReplaysTheScoresWrites)
{
	const std::string path = Dir.File("song.raw");
	EXPECT_EQ(RunCommand("writeopl QSONG " + path), "");
	const std::string capture = ReadFileText(path);
	ASSERT_GT(capture.size(), 10u);

	// The score and its capture through the same recorder, at the rate
	// where both tick in 355 samples.
	auto render = [](const std::string &bytes, std::vector<std::pair<int, FRegisterWrite>> &writes) {
		auto io = std::make_unique<FRecordingIO>();
		FRecordingIO *recorder = io.get();
		FOplPlayer player(std::move(io), nullptr, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), 49716, 512);
		EXPECT_TRUE(player.IsValid());
		EXPECT_EQ(player.SamplesPerTick(), 355);
		recorder->Writes.clear();
		std::vector<int16_t> out(512);
		for (int block = 0; block < 2000; ++block)
		{
			const bool going = player.RenderBlock(out.data(), 1024);
			for (const FRegisterWrite &w : recorder->Writes)
				writes.push_back({ block, w });
			recorder->Writes.clear();
			if (!going)
				return block;
		}
		return -1;
	};
	std::vector<std::pair<int, FRegisterWrite>> fromScore, fromCapture;
	const int scoreEnd = render(BuildMus(FMusScore(Score)), fromScore);
	const int captureEnd = render(capture, fromCapture);
	EXPECT_EQ(captureEnd, scoreEnd);
	EXPECT_GT(scoreEnd, (256 + 5 + 3 + 512) * 355 / 512 - 1);

	// The capture first sets up the chip and silences its voices.
	const size_t frame = 3 + 9 * 7;
	ASSERT_EQ(fromCapture.size(), frame + fromScore.size());
	fromCapture.erase(fromCapture.begin(), fromCapture.begin() + frame);
	EXPECT_EQ(fromCapture, fromScore);
	EXPECT_GT(fromScore.size(), 20u);
}

TEST_F(OplCaptureTest, TheChipsPlayTheCaptureFromItsFile)
{
	const std::string path = Dir.File("heard.raw");
	ASSERT_EQ(RunCommand("writeopl QSONG " + path), "");
	const size_t length = ReadFileText(path).size();

	FILE *file = fopen(path.c_str(), "rb");
	ASSERT_NE(file, nullptr);
	FOplPlayer player(file, nullptr, length, 22050, 1575);
	fclose(file);
	ASSERT_TRUE(player.IsValid());
	EXPECT_EQ(player.ScoreKind(), EOplScoreKind::RawData);

	// The first note sounds at once; the song ends after its 776 ticks.
	auto render = [&player](std::vector<int16_t> &out) {
		int blocks = 0;
		std::vector<int16_t> block(1575);
		while (player.RenderBlock(block.data(), int(block.size() * 2)) && blocks < 200)
		{
			out.insert(out.end(), block.begin(), block.end());
			++blocks;
		}
		return blocks;
	};
	std::vector<int16_t> first, again;
	const int blocks = render(first);
	EXPECT_GT(blocks, 776 * 22050 / 140 / 1575 - 2);
	EXPECT_LT(blocks, 776 * 22050 / 140 / 1575 + 2);
	auto loudest = [](const std::vector<int16_t> &samples) {
		int peak = 0;
		for (int16_t sample : samples)
			peak = std::max(peak, std::abs(int(sample)));
		return peak;
	};
	EXPECT_GT(loudest(first), 1000);
	// A rewound song plays again as long (the chips' own counters run on,
	// so the samples are not the same).
	player.Rewind();
	EXPECT_EQ(render(again), blocks);
	EXPECT_GT(loudest(again), 1000);

	// A file shorter than its length gives no player.
	file = fopen(path.c_str(), "rb");
	FOplPlayer cut(file, nullptr, length + 1, 22050, 1575);
	fclose(file);
	EXPECT_FALSE(cut.IsValid());
}

TEST_F(OplCaptureTest, TheCommandSaysWhatStopsIt)
{
	const std::string path = Dir.File("out.raw");
	EXPECT_EQ(RunCommand("writeopl"), "Usage: writeopl [songname] <filename>\n");
	EXPECT_EQ(RunCommand("writeopl a b c"), "Usage: writeopl [songname] <filename>\n");
	EXPECT_EQ(RunCommand("writeopl " + path), "Not currently playing an OPL song.\n");
	EXPECT_EQ(RunCommand("writeopl NOSUCH " + path), "Song NOSUCH is unknown.\n");
	EXPECT_EQ(RunCommand("writeopl QMIDI " + path), "Song QMIDI is not a MUS score.\n");
	EXPECT_EQ(ReadFileText(path), "");

	// With a MUS player about, one argument captures its score.
	const std::string score = BuildMus(FMusScore(Score));
	auto io = std::make_unique<FRecordingIO>();
	FOplPlayer player(std::move(io), nullptr, reinterpret_cast<const uint8_t *>(score.data()), score.size(), 11025, 64);
	ASSERT_EQ(FOplPlayer::CurrentMusPlayer(), &player);
	EXPECT_EQ(RunCommand("writeopl " + path), "");
	const std::string fromCurrent = ReadFileText(path);
	EXPECT_EQ(RunCommand("writeopl QSONG " + Dir.File("named.raw")), "");
	EXPECT_EQ(fromCurrent, ReadFileText(Dir.File("named.raw")));
}

TEST_F(OplCaptureTest, AFailedWriteKeepsTheOldFile)
{
	const std::string path = Dir.Write("old.raw", "old capture");
	FSafeFileWriter::FailNextCommit();
	EXPECT_EQ(RunCommand("writeopl QSONG " + path), "Could not write " + path + "\n");
	EXPECT_EQ(ReadFileText(path), "old capture");

	const std::string nowhere = Dir.File("missing/dir/x.raw");
	EXPECT_EQ(RunCommand("writeopl QSONG " + nowhere), "Could not write " + nowhere + "\n");
}

} // namespace

// The OPL song over a renderer that opens no device, so only the test calls
// its stream's fill callback; its variables; and songs played through the
// SDL device (dummy driver) while opl_onechip changes under the callback.
#include "sound/opl/opl_mus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/c_cvars.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "sound/i_sound.h"
#include "sound/music/i_sdlsound.h"
#include "sound/music/i_soundrenderer.h"
#include "sound/opl/oplemu.h"
#include "sound/opl/oplplayer.h"
#include "sound/s_audiolock.h"
#include "sound/s_music.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"

// Writes a short tone as a RAWADATA capture, turns it into a song with I_CreateOPLSong and pulls
// blocks through OPLMUSSong::FillStream, judging them by their peak and by whether the song goes
// on. The song tests share global state: the opl_ variables, the current sound renderer and
// MusicFrontEnd.CurrentSong, which decides whether a change of opl_onechip reaches a song. The
// fixture therefore enables the variable callbacks and restores what it changes. The concurrency
// test leaves the pulling to the device's thread, and the last test skips the song and renders a
// MUS lump directly with an FOplPlayer.
EXTERN_CVAR(Int, opl_frequency)
EXTERN_CVAR(Bool, opl_onechip)
EXTERN_CVAR(Bool, opl_enable)

namespace
{
using namespace std::chrono_literals;

// Gives 1193180 / 8522, about 140 ticks a second. At 22050 Hz a tick is 157 samples after rounding
// down, at 11025 Hz it is 78.
constexpr uint16_t MusDivisor = 8522;

void AppendLE16(std::string &out, uint16_t value)
{
	out += char(value & 0xFF);
	out += char(value >> 8);
}

// A RAWADATA capture: a tone on channel 0 of chip 0 for `ticks`, released,
// then the end record.
std::string ToneCapture(int ticks)
{
	// Pairs of data and register, in the order they go into the file. The write to 0xB0 comes last
	// because it carries the key-on bit, and the operators have to be set up before the note
	// starts.
	const std::pair<uint8_t, uint8_t> tone[] = {{0x21, 0x20}, {0x21, 0x23}, {0x3F, 0x40}, {0x00, 0x43},
		{0xF0, 0x60}, {0xF0, 0x63}, {0x0F, 0x80}, {0x0F, 0x83}, {0x44, 0xA0}, {0x32, 0xB0}};
	std::string out = "RAWADATA";
	AppendLE16(out, MusDivisor);
	for (const auto &[data, reg] : tone)
	{
		out += char(data);
		out += char(reg);
	}
	// A delay record holds at most 255 ticks, so longer times are split: 1000 becomes 255, 255,
	// 255 and 235.
	for (; ticks > 0; ticks -= 255)
	{
		out += char(ticks > 255 ? 255 : ticks);
		out += char(0x00);
	}
	// 0x12 is the 0x32 written to 0xB0 above without its key-on bit, so the pitch stays while the
	// note is released. Two more ticks pass before the end record. The length of 6 is needed
	// because of the zero byte inside.
	out += std::string("\x12\xB0\x02\x00\xFF\xFF", 6);
	return out;
}

std::vector<uint8_t> Bytes(const std::string &text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}

// Fills one block as the stream would: whether the song goes on, and how
// loud the block was.
std::pair<bool, int> FillBlock(OPLMUSSong &song, int bytes = 1024)
{
	// The filler is loud (0x5555 is 21845), so a callback that leaves the buffer alone cannot be
	// taken for silence.
	std::vector<int16_t> buffer(size_t(bytes / 2), 0x5555);
	// The callback is static and finds its song through the last argument; the length is in bytes,
	// two for each sample.
	const bool more = OPLMUSSong::FillStream(nullptr, buffer.data(), bytes, &song);
	int peak = 0;
	for (int16_t s : buffer)
		peak = std::max(peak, s < 0 ? -int(s) : int(s));
	return {more, peak};
}

class OplSongTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Without the callbacks, assigning opl_frequency would not clamp it and assigning
		// opl_onechip would not reopen the chips.
		C_EnableCVarCallbacks();
		State.Hold(MusicFrontEnd);
		const int frequency = opl_frequency;
		const bool onechip = opl_onechip;
		State.OnExit([frequency, onechip] {
			opl_frequency = frequency;
			opl_onechip = onechip;
		});
		Renderer = std::make_unique<SdlSoundRenderer>(false, 22050);
		// Songs get their stream from the current renderer, so this has to happen before a test
		// creates one. The previous renderer is kept to be put back on exit.
		SoundRenderer *old = I_ReplaceSoundRenderer(Renderer.get());
		State.OnExit([this, old] {
			I_ReplaceSoundRenderer(old);
			Renderer.reset();
		});
	}

	FScopedState State;
	std::unique_ptr<SdlSoundRenderer> Renderer;
};

TEST_F(OplSongTest, FrequencyIsHeldInRange)
{
	// Both limits are themselves allowed; values outside them move to the nearer one, zero and
	// negative values included.
	const std::pair<int, int> cases[] = {{100, 4000}, {3999, 4000}, {4000, 4000}, {22050, 22050}, {49716, 49716},
		{60000, 49716}, {0, 4000}, {-5, 4000}};
	for (const auto &[set, held] : cases)
	{
		opl_frequency = set;
		EXPECT_EQ(held, int(opl_frequency)) << set;
		EXPECT_EQ(held, OPL_SongFrequency()) << set;
	}
	// A value stored before the callbacks run (the configuration file's)
	// still gives a song a rate in range.
	for (const auto &[stored, used] : {std::pair{0, 4000}, std::pair{100, 4000}, std::pair{99999, 49716}})
	{
		UCVarValue value;
		value.Int = stored;
		// StoreValue sets the number without running the callback, so the variable stays out of
		// range and OPL_SongFrequency has to clamp it itself.
		opl_frequency.StoreValue(value, CVAR_Int);
		EXPECT_EQ(used, OPL_SongFrequency()) << stored;
	}
}

TEST_F(OplSongTest, VariablesAreSavedGlobally)
{
	for (FBaseCVar *var : {static_cast<FBaseCVar *>(&opl_frequency), static_cast<FBaseCVar *>(&opl_onechip),
			 static_cast<FBaseCVar *>(&opl_enable)})
	{
		SCOPED_TRACE(var->GetName());
		// Masked so that other flags on the variable do not matter.
		EXPECT_EQ(uint32_t(CVF_Saved | CVF_Global), var->GetFlags() & (CVF_Saved | CVF_Global));
	}
	EXPECT_EQ(49716, opl_frequency.GetDefaultAs(CVAR_Int).Int);
	EXPECT_FALSE(opl_onechip.GetDefaultAs(CVAR_Bool).Bool);
	EXPECT_FALSE(opl_enable.GetDefaultAs(CVAR_Bool).Bool);
}

TEST_F(OplSongTest, CapturePlaysToItsEndOrLoops)
{
	opl_frequency = 22050;
	// The song lasts 140 ticks of tone and 2 of release, 142 * 157 = 22294 samples. That is 43
	// full blocks of 512 and part of another, which fits the limits of 35 and 50 below.
	const std::vector<uint8_t> capture = Bytes(ToneCapture(140));
	for (bool looping : {false, true})
	{
		SCOPED_TRACE(looping);
		std::unique_ptr<MusInfo> made(I_CreateOPLSong(capture.data(), capture.size()));
		auto *song = dynamic_cast<OPLMUSSong *>(made.get());
		ASSERT_NE(song, nullptr);
		ASSERT_TRUE(song->IsValid());
		ASSERT_NE(song->Player(), nullptr);
		EXPECT_TRUE(song->Player()->IsValid());
		EXPECT_EQ(22050 * 8522 / 1193180, song->Player()->SamplesPerTick());
		EXPECT_FALSE(song->IsPlaying());
		ASSERT_TRUE(song->Play(looping));
		EXPECT_TRUE(song->IsPlaying());

		EXPECT_GT(FillBlock(*song).second, 1000);
		// About a second of tone in blocks of 512 samples.
		int blocks = 1;
		// The limit of 200 stops the looping song, which would otherwise keep this running; 200
		// blocks are more than four passes through the capture.
		while (FillBlock(*song).first && blocks < 200)
			blocks++;
		if (looping)
		{
			EXPECT_EQ(200, blocks);
			EXPECT_TRUE(song->IsPlaying());
			continue;
		}
		EXPECT_GT(blocks, 35);
		EXPECT_LT(blocks, 50);
		// Nobody called Stop here: the song stops counting as playing once its callback has
		// reported the end.
		EXPECT_FALSE(song->IsPlaying());
		// Played again, it starts over.
		ASSERT_TRUE(song->Play(false));
		EXPECT_GT(FillBlock(*song).second, 1000);
		song->Stop();
		EXPECT_FALSE(song->IsPlaying());
	}
}

TEST_F(OplSongTest, CaptureWithoutAScoreEndsAtOnce)
{
	// The first two have the right signature but nothing after it, and the third has a wrong last
	// letter. Each still yields a song object that accepts Play, and the bad data shows only when
	// the first block comes back silent and final, even with looping on.
	for (const std::string &data : {std::string("RAWADATA"), std::string("ADLIB\x01", 6), std::string("RAWADATX\1\1")})
	{
		SCOPED_TRACE(data);
		const std::vector<uint8_t> bytes = Bytes(data);
		std::unique_ptr<MusInfo> made(I_CreateOPLSong(bytes.data(), bytes.size()));
		auto *song = dynamic_cast<OPLMUSSong *>(made.get());
		ASSERT_NE(song, nullptr);
		ASSERT_TRUE(song->Play(true));
		EXPECT_EQ(std::make_pair(false, 0), FillBlock(*song));
		EXPECT_FALSE(song->IsPlaying());
	}
}

TEST_F(OplSongTest, NoStreamNoSong)
{
	I_ReplaceSoundRenderer(nullptr);
	const std::vector<uint8_t> capture = Bytes(ToneCapture(10));
	FOutputCapture output(1);
	// With no renderer there is no stream, and the caller gets a null pointer and a console
	// message instead of a song that cannot sound.
	EXPECT_EQ(nullptr, I_CreateOPLSong(capture.data(), capture.size()));
	EXPECT_NE(std::string::npos, output.Finish().find("Could not create music stream.\n"));
	I_ReplaceSoundRenderer(Renderer.get());
}

TEST_F(OplSongTest, OneChipSwitchesTheCurrentSongsVoices)
{
	opl_frequency = 22050;
	opl_onechip = false;
	// 1000 ticks are about seven seconds, so the few blocks filled below stay far from the end and
	// a false result would mean that the switch broke the song.
	const std::vector<uint8_t> capture = Bytes(ToneCapture(1000));
	std::unique_ptr<MusInfo> made(I_CreateOPLSong(capture.data(), capture.size()));
	auto *song = dynamic_cast<OPLMUSSong *>(made.get());
	ASSERT_NE(song, nullptr);
	ASSERT_TRUE(song->Play(false));
	EXPECT_EQ(18, song->Player()->VoiceCount());
	EXPECT_EQ(2, OPLEmu_ChipCount());

	// Not the current song: nothing reopens.
	opl_onechip = true;
	// The variable is already true, yet the song keeps its 18 voices because CurrentSong does not
	// point to it.
	EXPECT_EQ(18, song->Player()->VoiceCount());
	opl_onechip = false;

	MusicFrontEnd.CurrentSong = song;
	for (bool one : {true, false, true})
	{
		opl_onechip = one;
		EXPECT_EQ(one ? 9 : 18, song->Player()->VoiceCount());
		EXPECT_EQ(one ? 1 : 2, OPLEmu_ChipCount());
		EXPECT_TRUE(FillBlock(*song).first);
		EXPECT_TRUE(song->IsPlaying());
	}
	// CurrentSong is a plain pointer that owns nothing; it is cleared before the song is destroyed
	// at the end of the test, so no later change of opl_onechip can reach a dead song.
	MusicFrontEnd.CurrentSong = nullptr;
}

TEST_F(OplSongTest, FrequencyReachesTheNextSongOnly)
{
	opl_frequency = 22050;
	const std::vector<uint8_t> capture = Bytes(ToneCapture(10));
	std::unique_ptr<MusInfo> first(I_CreateOPLSong(capture.data(), capture.size()));
	ASSERT_NE(first, nullptr);
	opl_frequency = 11025;
	const auto *firstSong = static_cast<OPLMUSSong *>(first.get());
	// The song keeps the rate it was created with, 157 samples a tick, although the variable now
	// asks for 11025; the second song gets 78.
	EXPECT_EQ(22050 * 8522 / 1193180, firstSong->Player()->SamplesPerTick());
	first.reset();
	std::unique_ptr<MusInfo> second(I_CreateOPLSong(capture.data(), capture.size()));
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(11025 * 8522 / 1193180, static_cast<OPLMUSSong *>(second.get())->Player()->SamplesPerTick());
}

// The SDL device's thread fills the stream while the main thread switches
// chips, restarts and stops the song.
TEST(OplSongConcurrencyTest, OneChipChangesWhileTheCallbackStreams)
{
	C_EnableCVarCallbacks();
	FScopedState state;
	state.Hold(MusicFrontEnd);
	const int frequency = opl_frequency;
	const bool onechip = opl_onechip;
	state.OnExit([frequency, onechip] {
		opl_frequency = frequency;
		opl_onechip = onechip;
	});
	FOutputCapture output(1);
	I_InitSoundSystem();
	ASSERT_NE(I_SoundRenderer(), nullptr);
	opl_frequency = 11025;
	const std::vector<uint8_t> capture = Bytes(ToneCapture(20));
	MusInfo *song = I_CreateOPLSong(capture.data(), capture.size());
	ASSERT_NE(song, nullptr);
	MusicFrontEnd.CurrentSong = song;
	ASSERT_TRUE(song->Play(true));
	const auto until = std::chrono::steady_clock::now() + 2s;
	for (int round = 0; std::chrono::steady_clock::now() < until; ++round)
	{
		// Even rounds ask for one chip and odd rounds for two, so every round is a real change
		// that reopens the chips under the running callback.
		opl_onechip = round % 2 == 0;
		std::this_thread::sleep_for(3ms);
		// Restarts in rounds 4, 9, 14 and so on, in turn without and with looping. The Stop below
		// comes every 13 rounds, so the two fall into changing positions and the song is often
		// restarted after a stop.
		if (round % 5 == 4)
			song->Play(round % 10 != 4);
		if (round % 13 == 12)
			song->Stop();
		// The answer depends on timing and is ignored; the call is there to run alongside the
		// callback.
		song->IsPlaying();
		std::this_thread::sleep_for(2ms);
	}
	MusicFrontEnd.CurrentSong = nullptr;
	// The song goes before the renderer because its stream came from it, and after CurrentSong was
	// cleared so that nothing refers to it any more.
	delete song;
	I_DeleteSoundRenderer();
	output.Finish();
	// Every lock taken must have been given back, and deleting the song must have closed its
	// chips.
	EXPECT_EQ(FAudioLock::Depth(), 0);
	EXPECT_EQ(0, OPLEmu_ChipCount());
}
}  // namespace

namespace
{
// The game data's MUS song played by the OPL player on the game data's own
// instrument bank: every note has an instrument and is heard.
TEST(OplGeneratedBankTest, TheGameDataSongSoundsOnItsBank)
{
	FScopedState state;
	state.OnExit([] { Wads.Clear(); });
	FOutputCapture loading(1);
	FWadListNode *list = nullptr;
	W_AppendFileList(&list, QUORL_GAMEDATA_PATH);
	W_InitMultipleFiles(&list);
	loading.Finish();
	const int bank = W_FindLumpNum("GENMIDI");
	ASSERT_GE(bank, 0);
	// An 8-byte header and 175 instrument records of 36 bytes, 6308 bytes in all.
	EXPECT_EQ(8 + 175 * 36, W_LumpLength(bank));
	const int lump = W_FindLumpNum("QSONG01");
	ASSERT_GE(lump, 0);
	std::vector<uint8_t> score(size_t(W_LumpLength(lump)));
	W_ReadLump(lump, score.data());

	// A block is a fourteenth of a second, 1575 samples, so the block counts below read as seconds
	// times 14.
	constexpr int Rate = 22050, Block = Rate / 14;
	FOplPlayer player(nullptr, score.data(), score.size(), Rate, Block);
	ASSERT_TRUE(player.IsValid());
	ASSERT_TRUE(player.HasInstrumentBank());
	std::vector<int16_t> buffer(Block);
	int peak = 0, loudBlocks = 0, blocks = 0;
	// Ten seconds is a ceiling in case the song does not end. The block in which RenderBlock
	// reports the end is neither counted nor measured.
	for (; blocks < 14 * 10 && player.RenderBlock(buffer.data(), Block * 2); blocks++)
	{
		int blockPeak = 0;
		for (int16_t s : buffer)
			blockPeak = std::max(blockPeak, s < 0 ? -int(s) : int(s));
		peak = std::max(peak, blockPeak);
		loudBlocks += blockPeak > 500;
	}
	// The tune lasts 16 beats of a quarter second: about four seconds,
	// sounding all through.
	EXPECT_GT(blocks, 14 * 3);
	EXPECT_LT(blocks, 14 * 5);
	// More than three quarters of the blocks must pass a peak of 500, which leaves room for short
	// gaps but not for notes that stay silent.
	EXPECT_GT(loudBlocks, blocks * 3 / 4);
	EXPECT_GT(peak, 4000);
	// A peak of 32767 would mean that samples had reached the 16-bit limit, where the player
	// clamps them.
	EXPECT_LT(peak, 32767);
}
}  // namespace

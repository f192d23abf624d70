// The sound table and the channels change on the main thread while SDL's
// audio thread mixes: level set-ups that free samples and rebuild the table,
// preloads, cachesound, pausing and snd_reset, with looping and one-shot
// sounds playing throughout; and sound sequences started, stepped and
// stopped on sectors and actors meanwhile. Run under ThreadSanitizer too
// (label sound).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "console/c_dispatch.h"
#include "core/dobject.h"
#include "core/w_wad.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "sound/s_audiolock.h"
#include "sound/i_sound.h"
#include "sound/music/i_soundrenderer.h"
#include "sound/s_channels.h"
#include "sound/s_levelsound.h"
#include "sound/s_playersounds.h"
#include "sound/s_sound.h"
#include "sound/s_sndseq.h"
#include "sound/s_soundtable.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
using namespace std::chrono_literals;

constexpr int Rounds = 200;

// A headed 8-bit sample: format 3, rate, count, then unsigned bytes.
std::string Tone(uint8_t high, uint32_t count)
{
	std::string data = {'\x03', '\x00', char(11025 & 0xFF), char(11025 >> 8)};
	for (int k = 0; k < 4; ++k)
		data += char((count >> (8 * k)) & 0xFF);
	for (uint32_t k = 0; k < count; ++k)
		data += char(k % 50 < 25 ? high : 256 - high);
	return data;
}

// What a load of the definitions gives: two tones, an alias, a random group.
void FillTable()
{
	S_ClearSoundData();
	S_AddSoundRecord("{ no sound }", -1);
	S_AddSoundRecord("tone/one", W_FindLumpNum("TONE1"));
	S_AddSoundRecord("tone/two", W_FindLumpNum("TONE2"));
	const uint32_t alias = S_AddSoundRecord("tone/alias", -1);
	SoundTable.Records[alias].Link = 1;
	const uint32_t group = S_AddSoundRecord("tone/group", -1);
	SoundTable.Records[group].Flags |= SNDF_Random;
	SoundTable.Records[group].Link = 0;
	SoundTable.RandomLists.push_back({{1, 2}, uint16_t(group)});
	S_RebuildSoundHash();
	S_FinishPlayerClasses();
}

// Loads a WAD of the two tones (after what the writer holds already), opens
// the audio device and fills the sound table; the device closes first when
// the state is put back, before the table goes. The caller captures what
// start-up prints.
bool OpenDeviceOnTones(FScopedState &state, FTempDir &dir, FWadWriter extra)
{
	const std::string wad =
		dir.Write("tones.wad", extra.Lump("TONE1", Tone(228, 2000)).Lump("TONE2", Tone(200, 300)).Build());
	FWadListNode *list = nullptr;
	W_AppendFileList(&list, wad.c_str());
	W_InitMultipleFiles(&list);
	state.OnExit([] { Wads.Clear(); });
	I_InitSoundSystem();
	state.OnExit([] {
		I_DeleteSoundRenderer();
		SoundChannels.Channels.clear();
	});
	if (I_SoundRenderer() == nullptr)
	{
		ADD_FAILURE() << "the dummy audio driver did not open";
		return false;
	}
	S_Init();
	FillTable();
	return true;
}

void RunCommand(const char *command)
{
	std::string line = command;
	C_RunCommand(line.data(), 0);
}

TEST(SoundConcurrency, TableAndChannelsChangeWhileTheMixerPlays)
{
	FScopedState state;
	state.Hold(SoundTable).Hold(SoundChannels).Hold(PlayerSounds).Hold(LevelSound).Keep(LevelState.LevelDef)
		.Keep(GameFlow.LoadingSavegame).Hold(Game.GameState, GS_FullConsole);
	FTempDir dir;
	FOutputCapture quiet(1);
	ASSERT_TRUE(OpenDeviceOnTones(state, dir, FWadWriter()));

	FLevelDef withOwn{};
	memcpy(withOwn.SoundInfo, "OWNSND", 7);
	FLevelDef standard{};
	fixed_t origin[3] = {0, 0, 0};
	for (int round = 0; round < Rounds; ++round)
	{
		S_LoopedSoundAtOrigin(origin, 1, int(S_SoundIdOf("tone/alias")), 1.0f, ATTN_NONE);
		S_LocalSoundID(2, int(S_SoundIdOf("tone/two")), 1.0f, ATTN_NONE);
		S_LocalSoundID(3, int(S_SoundIdOf("tone/group")), 1.0f, ATTN_NONE);
		std::this_thread::sleep_for(5ms);
		switch (round % 5)
		{
		case 0:
			LevelState.LevelDef = (round / 5) % 2 == 0 ? &withOwn : &standard;
			S_LevelSoundSetup();
			FillTable();
			break;
		case 1:
			S_LoadLevelSounds();
			break;
		case 2:
			RunCommand("cachesound tone/one tone/group tone/alias");
			break;
		case 3:
			S_PauseAudio(round % 2 == 0);
			S_ResumeAudio();
			break;
		default:
			if (round % 25 == 4)
				RunCommand("snd_reset");
			break;
		}
	}
	quiet.Finish();
	ASSERT_NE(I_SoundRenderer(), nullptr);
	EXPECT_FALSE(SoundChannels.Channels.empty());
	EXPECT_FALSE(SoundChannels.EffectsPaused);
}

// Sequences on four sectors and two actors: a grinding loop with a stop sound,
// a restarting beep and a select, started over each other, stopped, halted by
// level set-ups that compile the sequences again, all while the mixer runs.
TEST(SoundSequenceConcurrency, SequencesRunWhileTheMixerPlays)
{
	RegisterClassesOnce();
	FScopedState state;
	state.Hold(SoundTable).Hold(SoundChannels).Hold(PlayerSounds).Hold(LevelSound).Keep(LevelState.LevelDef)
		.Keep(GameFlow.LoadingSavegame).Hold(Game.GameState, GS_FullConsole).Hold(Game.Paused)
		.Hold(SoundSequences).Hold(SequenceNodes).Hold(LevelState.LevelTime).Hold(Level.Sectors);
	FTempDir dir;
	const char *sequences =
		":Grind\n playrepeat tone/one\n stopsound tone/two\nend\n"
		":Beep\n play tone/two\n delay 3\n restart\nend\n"
		"[Pick\n 0 Grind\n 1 Beep\n]\n";
	FOutputCapture quiet(1);
	ASSERT_TRUE(OpenDeviceOnTones(state, dir, FWadWriter().Lump("SNDSEQ", sequences)));
	S_ParseSndSeq(-1);

	Level.Sectors = TLevelArray<FSector>(4);
	AActor *actors[2];
	for (AActor *&actor : actors)
	{
		actor = static_cast<AActor *>(AActor::StaticClass.CreateObject());
		actor->flagword1 |= AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP;
	}
	// Runs before the device closes: no node or actor outlives the test.
	state.OnExit([&actors] {
		SN_HaltAllSequences();
		for (AActor *actor : actors)
			actor->Destroy();
		DObject::DestroyPendingObjects();
	});
	FLevelDef standard{};
	const int32_t beep = SN_FindSequence(FNameRef("Beep"));
	for (int round = 0; round < Rounds; ++round)
	{
		FSector *sector = &Level.Sectors[size_t(round % 4)];
		AActor *actor = actors[round % 2];
		SN_StartSectorSequenceNamed(sector, round % 3 == 0 ? "Pick" : "Grind", round % 2);
		SN_StartActorSequence(actor, beep, SEQKIND_Sequence, 0, round % 5 == 0);
		if (round % 7 == 3)
			SN_StopSectorSequence(&Level.Sectors[size_t((round + 1) % 4)]);
		if (round % 11 == 5)
			SN_StopActorSequence(actors[(round + 1) % 2]);
		{
			FAudioLock lock;
			S_RefreshChannels(nullptr);
		}
		DObject::DestroyPendingObjects();
		++LevelState.LevelTime;
		std::this_thread::sleep_for(10ms);
		if (round % 40 == 39)
		{
			LevelState.LevelDef = &standard;
			S_LevelSoundSetup();
			FillTable();
			S_ParseSndSeq(-1);
		}
	}
	quiet.Finish();
	EXPECT_GT(SequenceNodes.ActiveCount, 0);
	EXPECT_FALSE(SoundChannels.Channels.empty());
}
}  // namespace

// Songs changed from the main thread while SDL's audio thread (dummy driver)
// calls their fill callbacks: switches, seeks, pauses, resumes, stops and a
// device reset, for about two seconds, with a synthesizer that renders part
// of every buffer so that songs end and restart under the callback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "core/w_wad.h"
#include "sound/i_sound.h"
#include "sound/music/i_musicsongs.h"
#include "sound/music/i_musinfo.h"
#include "sound/music/i_soundrenderer.h"
#include "sound/s_audiolock.h"
#include "sound/s_channels.h"
#include "sound/s_levelsound.h"
#include "sound/s_music.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"
#include "tests/support/capture.h"
#include "tests/support/muswriter.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

EXTERN_CVAR(Float, snd_musicvolume)

namespace
{
using namespace std::chrono_literals;

// Only the addresses of these two count. Cast to the opaque stream and song types, they give the
// music code distinct non-null handles, and none of the synthesizer functions here reads through
// them.
char StreamTag, SongTag;
// Raised on the audio thread and read on the main one, so it must be atomic. Relaxed order is
// enough because no other data hangs on the count.
std::atomic<int> Renders;

FSynthStream *Open(const void *, size_t, bool) { return reinterpret_cast<FSynthStream *>(&StreamTag); }
void Close(FSynthStream *) {}
FSynthSong *Load(FSynthStream *, const FSynthOptions &) { return reinterpret_cast<FSynthSong *>(&SongTag); }
void Start(FSynthSong *) {}
// Half of every buffer: the song ends inside each one.
int Render(FSynthSong *, void *buffer, int bytes)
{
	Renders.fetch_add(1, std::memory_order_relaxed);
	memset(buffer, 0x11, size_t(bytes / 2));
	return bytes / 2;
}
void Free(FSynthSong *) {}

TEST(MusicConcurrencyTest, SongsChangeWhileTheCallbackStreams)
{
	FScopedState state;
	state.Hold(SoundTable).Hold(MusicFrontEnd).Hold(MusicLayer, FMusicLayer{}).Keep(SoundChannels.MusicPaused);
	state.Keep(SoundChannels.EffectsPaused);
	const float volume = snd_musicvolume;
	state.OnExit([volume] { snd_musicvolume = volume; });
	state.OnExit([] { Wads.Clear(); });
	// The call returns the table it replaces, and the exit step below puts that one back.
	const FSynthCalls old = I_SetSynthCalls({Open, Close, Load, Start, Render, Free});
	state.OnExit([old] { I_SetSynthCalls(old); });

	FTempDir dir;
	FOutputCapture output(1);
	FWadListNode *list = nullptr;
	// A MUS score in seven bytes: note 60 at volume 100, 35 ticks of delay, its release, and the
	// end of the score. The length is given because the zero byte would cut the string short.
	const std::string score = BuildMus(FMusScore(std::string("\x90\xBC\x64\x23\x00\x3C\x60", 7)));
	// A format 0 MIDI file whose single track holds nothing but its end: 14 bytes of header chunk
	// and 12 of track make the 26.
	const std::string midi = std::string("MThd\0\0\0\6\0\0\0\1\0\x46MTrk\0\0\0\4\0\xFF\x2F\0", 26);
	const std::string path = dir.Write("m.wad", FWadWriter().Lump("QMUS", score).Lump("QMID", midi).Build());
	W_AppendFileList(&list, path.c_str());
	W_InitMultipleFiles(&list);
	I_InitSoundSystem();
	ASSERT_NE(I_SoundRenderer(), nullptr);
	Renders = 0;

	const char *const names[] = {"QMUS", "QMID"};
	const auto until = std::chrono::steady_clock::now() + 2s;
	// The loop is bound by time, not by rounds. The moduli 2, 3, 4, 5, 7 and 40 drift against each
	// other, so the steps meet in changing combinations.
	for (int round = 0; std::chrono::steady_clock::now() < until; ++round)
	{
		S_SwitchMusic(names[round % 2], 0, round % 3 != 0, false);
		// Names the lump just started once more, with a second argument from 0 to 3: round 5
		// switches to QMID with 0 and then with 1.
		S_SwitchMusic(names[round % 2], round % 4, true, false);
		snd_musicvolume = float(round % 5) / 4;
		std::this_thread::sleep_for(2ms);
		S_PauseAudio(false);
		std::this_thread::sleep_for(1ms);
		S_ResumeAudio();
		// The answer is ignored; the call is made so that it runs against the callback.
		I_SongIsPlaying(MusicFrontEnd.CurrentSong);
		std::this_thread::sleep_for(2ms);
		if (round % 7 == 6)
			S_HaltMusic(true);
		// A round sleeps at least 5 ms, so at most about 400 fit in the two seconds and the reset,
		// first due in round 39, runs ten times at most.
		if (round % 40 == 39)
			C_RunCommand("snd_reset", 0);
	}
	// Without this the test would pass even if the callback had never reached the synthesizer.
	EXPECT_GT(Renders.load(), 0);
	S_HaltMusic(true);
	I_DeleteSoundRenderer();
	output.Finish();
	// A depth above zero would mean that one of the paths above returned with the audio lock still
	// held.
	EXPECT_EQ(FAudioLock::Depth(), 0);
}
}  // namespace

// The renderer on SDL's dummy audio device: a synthesizer that fails to start
// leaves effects playing, the main thread churns while the audio thread
// mixes, and a fatal error under the lock still lets the program end.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "console/c_dispatch.h"
#include "core/m_error.h"
#include "sound/i_sound.h"
#include "sound/music/i_sdlsound.h"
#include "sound/s_audiolock.h"
#include "sound/s_soundtable.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"

namespace
{
using namespace std::chrono_literals;

// The samples are zeros, so a tone plays as silence, but its voice still steps through them, which
// is what these tests watch.
struct FTone
{
	FSoundInfo Entry;
	FTone()
	{
		// Two zero samples lie past the 50 counted ones, the same layout the mixer tests use,
		// where a sound that ends is interpolated toward them.
		Entry.Sample = new uint8_t[(50 + 2) * 2]();
		Entry.Samples = 50;
		Entry.Rate = 22050;
		Entry.Flags = SNDF_16Bit;
	}
	~FTone() { delete[] static_cast<uint8_t *>(Entry.Sample); }
};

// Waits until the audio thread has moved the voice on.
bool VoiceAdvances(SdlSoundRenderer &renderer, int voice)
{
	const auto until = std::chrono::steady_clock::now() + 2s;
	while (std::chrono::steady_clock::now() < until)
	{
		{
			// The lock covers only the read of Position and is released before the sleep, so that
			// polling does not hold up the audio thread.
			FAudioLock lock;
			if (renderer.Voices[size_t(voice)].Position != 0)
				return true;
		}
		std::this_thread::sleep_for(5ms);
	}
	return false;
}

// Counted on the audio thread and read on the main one. Relaxed order is enough because no other
// data depends on the count.
std::atomic<int> Fills;
bool CountingFill(SoundStream *, void *buffer, int length, void *)
{
	memset(buffer, 0, size_t(length));
	Fills.fetch_add(1, std::memory_order_relaxed);
	return true;
}

TEST(SoundDeviceTest, FailingSynthesizerLeavesEffectsPlaying)
{
	const FSynthStart old = I_SetSynthStart([](const char *) { return -1; });
	FOutputCapture output(1);
	auto renderer = std::make_unique<SdlSoundRenderer>(true, 44100);
	const std::string text = output.Finish();
	I_SetSynthStart(old);
	EXPECT_NE(text.find("SDL Audio Opened\n"), std::string::npos) << text;
	EXPECT_NE(text.find("Could Not Initialise Timidity. Make sure it is located at '/mnt/sd/timidity'\n"),
		std::string::npos)
		<< text;
	EXPECT_EQ(text.find("Timidity Initialised"), std::string::npos) << text;
	EXPECT_TRUE(renderer->IsOpen());
	EXPECT_FALSE(renderer->SynthReady);
	renderer->AllocateVoices(4);
	FTone tone;
	// Voice 2 lies within the four just allocated. It loops because 50 samples at 22050 Hz last
	// little more than 2 ms and a one-shot could be over before the first poll.
	renderer->PlayVoice(tone.Entry, 255, 128, 128, 2, true, true);
	EXPECT_TRUE(VoiceAdvances(*renderer, 2));
	FOutputCapture closing(1);
	// The renderer goes before tone leaves scope, since the audio thread may read the sample data
	// until the device is closed.
	renderer.reset();
	closing.Finish();
	EXPECT_EQ(FAudioLock::Depth(), 0);
}

TEST(SoundDeviceTest, MainThreadChurnsWhileTheAudioThreadMixes)
{
	FScopedState state;
	state.Hold(SoundTable);
	FOutputCapture output(1);
	I_InitSoundSystem();
	ASSERT_NE(I_SoundRenderer(), nullptr);
	FTone tones[3];
	Fills = 0;
	const auto until = std::chrono::steady_clock::now() + 2s;
	for (int round = 0; std::chrono::steady_clock::now() < until; ++round)
	{
		// Fetched anew each round, as snd_reset below may have replaced the renderer.
		SoundRenderer *renderer = I_SoundRenderer();
		// Between 4 and 8 voices, so the indexes 0 to 3 used below exist in every round while the
		// array keeps changing size under the mixer.
		renderer->AllocateVoices(4 + round % 5);
		SoundStream *stream = renderer->OpenCallbackStream(CountingFill, 256, round % 4, 22050, nullptr);
		ASSERT_NE(stream, nullptr);
		stream->Play(true, 0.5f);
		for (int k = 0; k < 4; ++k)
		{
			const int handle = renderer->PlayVoice(tones[k % 3].Entry, 200, k * 60, 128, k, k & 1, true);
			renderer->AdjustVoice(handle, 100, 255 - k * 60, 140);
			// Pauses at k = 2 and resumes at k = 3, so each round leaves the effects running.
			renderer->PauseEffects(k == 2);
		}
		renderer->SetEffectsVolume(float(round % 3) / 2);
		renderer->SetInterpolation(round % 3);
		std::this_thread::sleep_for(3ms);
		renderer->StopVoice(1);
		if (round % 16 == 15)
		{
			// The stream belongs to the current renderer and has to be deleted before the reset;
			// the continue then skips the calls that would use it.
			delete stream;
			C_RunCommand("snd_reset", 0);
			continue;
		}
		stream->SetVolume(0.25f);
		stream->Stop();
		delete stream;
	}
	EXPECT_GT(Fills.load(), 0);
	I_SoundRenderer()->StopAllVoices();
	EXPECT_FALSE(I_SoundRenderer()->IsVoiceActive(1));
	I_DeleteSoundRenderer();
	output.Finish();
	EXPECT_EQ(FAudioLock::Depth(), 0);
}

TEST(SoundDeviceDeathTest, FatalErrorUnderTheLockStillEnds)
{
	// The statement runs in a child process. If closing the device deadlocks, the alarm kills the
	// child by a signal, which does not count as exit code 255.
	EXPECT_EXIT(
		{
			alarm(10);
			atexit([] {
				// Runs during exit on the thread that took the lock twice, so closing must work
				// with the lock still held. Registered before I_InitSoundSystem, it runs after any
				// exit handler registered there.
				I_DeleteSoundRenderer();
				fputs("device closed\n", stderr);
			});
			I_InitSoundSystem();
			FAudioLock lock;
			FAudioLock inner;
			I_DieWithError("under the lock");
		},
		testing::ExitedWithCode(255), "under the lock(.|\n)*device closed");
}
}  // namespace

// The one guard over the audio device's lock. The mixer runs on SDL's audio
// thread while SDL holds that lock, so whatever the mixer reads (voices,
// streams and their lists, the master volume, the interpolation mode, sample
// data) is only written by the main thread inside a guard.
//
// SDL 1.2's lock is recursive, so guards nest; the guard counts the main
// thread's depth so that closing the device can let go of all of it first
// (SDL_CloseAudio waits for the audio thread, which may be waiting for the
// lock). Guards whose lock was let go that way do not unlock again.
#pragma once

#include <cstdint>

class FAudioLock
{
public:
	FAudioLock();
	~FAudioLock();
	FAudioLock(const FAudioLock &) = delete;
	FAudioLock &operator=(const FAudioLock &) = delete;

	// The main thread's depth of guards that still hold the lock.
	static int Depth();
	// Lets go of every level the main thread holds; the guards that took
	// them unlock nothing when they end. Before the device opens or closes.
	static void ReleaseAll();

private:
	uint32_t Epoch;
};

// The audio lock guard: depth counting and letting go before open and close.
#include "sound/s_audiolock.h"

#include <SDL.h>

namespace
{
// Main thread only: the mixer never takes the guard.
struct FAudioLockState
{
	int Depth = 0;
	uint32_t Epoch = 0;
};
FAudioLockState LockState;
}  // namespace

FAudioLock::FAudioLock() : Epoch(LockState.Epoch)
{
	SDL_LockAudio();
	++LockState.Depth;
}

FAudioLock::~FAudioLock()
{
	if (Epoch != LockState.Epoch)
		return;
	--LockState.Depth;
	SDL_UnlockAudio();
}

int FAudioLock::Depth()
{
	return LockState.Depth;
}

void FAudioLock::ReleaseAll()
{
	for (; LockState.Depth > 0; --LockState.Depth)
		SDL_UnlockAudio();
	++LockState.Epoch;
}

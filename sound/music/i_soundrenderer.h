// The sound renderer: the back end that turns sound-table records into voices
// and music into streams. There is one renderer or none for the whole
// program; the sound core addresses voices by the handle PlayVoice returns
// (voice index + 1, 0 for none).
#pragma once

#include <cstdint>

#include "core/refstring.h"

class AActor;
struct FSoundInfo;

class SoundStream
{
public:
	virtual ~SoundStream() = default;
	virtual bool Play(bool looping, float volume) = 0;
	virtual void Stop() = 0;
	virtual void SetVolume(float volume) = 0;
	virtual bool SetPaused(bool paused) = 0;
	virtual int GetPosition() = 0;
};

// No renderer of this engine opens modules; songs check for none.
class SoundTrackerModule
{
public:
	virtual ~SoundTrackerModule() = default;
	virtual bool Play(bool looping) = 0;
	virtual void Stop() = 0;
	virtual void SetVolume(float volume) = 0;
	virtual bool SetPaused(bool paused) = 0;
	virtual bool IsPlaying() = 0;
	virtual bool HasWrapped() = 0;
	virtual bool JumpToOrder(int order) = 0;
};

// Fills length bytes of a stream's buffer; false ends the stream.
using FSoundStreamFill = bool (*)(SoundStream *stream, void *buffer, int length, void *user);

// Flags of OpenCallbackStream.
enum ESoundStreamFlags : int
{
	SSF_Mono = 1,
	SSF_Bits8 = 2,
};

struct FSoundVector
{
	float X = 0, Y = 0, Z = 0;
};

class SoundRenderer
{
public:
	virtual ~SoundRenderer() = default;

	virtual void SetEffectsVolume(float volume) = 0;
	virtual int AllocateVoices(int count) = 0;
	virtual void LoadSample(FSoundInfo &entry) = 0;
	virtual void FreeSample(FSoundInfo &entry) = 0;
	virtual SoundStream *OpenCallbackStream(FSoundStreamFill fill, int bufferBytes, int flags, int frequency,
		void *user) = 0;
	virtual SoundStream *OpenFileStream(const char *nameOrData, int flags, int offset, int length) = 0;
	virtual SoundTrackerModule *OpenTrackerModule(const char *, int, int) { return nullptr; }
	virtual int PlayVoice(FSoundInfo &entry, int volume, int separation, int pitch, int voice, bool looping,
		bool pausable) = 0;
	virtual int PlayVoiceAt(FSoundInfo &, float, int, int, bool, const FSoundVector &, const FSoundVector &, bool)
	{
		return 0;
	}
	virtual void StopVoice(int handle) = 0;
	virtual void StopAllVoices() = 0;
	virtual void PauseEffects(bool paused) = 0;
	virtual bool IsVoiceActive(int handle) = 0;
	virtual void AdjustVoice(int handle, int volume, int separation, int pitch) = 0;
	virtual void MoveVoice(int, const FSoundVector &, const FSoundVector &) {}
	virtual void CloseDevice() = 0;
	virtual void ReopenDevice() = 0;
	virtual void PlaceListener(AActor *) {}
	virtual void CommitTic() {}
	virtual bool IsOpen() = 0;
	virtual void ReportStatus() = 0;
	virtual void ReportDrivers() = 0;
	virtual FRefString DescribeLoad() { return FRefString("No stats for this sound renderer."); }
	// How the mixer resamples (snd_interpolate); none for renderers that
	// do not mix themselves.
	virtual void SetInterpolation(int) {}

	// The sound core uses PlayVoiceAt and MoveVoice when set.
	bool PositionsVoices = false;
};

// The program's renderer; null while sound is off.
SoundRenderer *I_SoundRenderer();
// Installs a renderer and returns the one it replaces (start-up, reset and
// tests); the caller owns the old one.
SoundRenderer *I_ReplaceSoundRenderer(SoundRenderer *renderer);

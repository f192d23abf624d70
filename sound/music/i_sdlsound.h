// The SDL sound renderer: SDL's audio device, a fixed array of mixer voices
// for effects and a list of callback-fed streams for music, all mixed in the
// audio callback (i_mixer.cpp). Internal to the sound modules; tests build a
// renderer without a device and call the mix callback directly.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/music/i_soundrenderer.h"

// Frames the device is asked for per callback.
constexpr int DeviceFramesAsked = 128;
// Frames of a stream's buffer carried across a refill for interpolation.
constexpr int StreamCarryFrames = 4;
// A stream's buffer holds at least this many frames, so that the part
// played between refills is never empty.
constexpr int StreamMinFrames = 8;
// Master volume of 1.0.
constexpr int UnitVolume = 256;
// snd_interpolate's modes; any other value is nearest.
enum EMixInterpolation : int
{
	MIX_Nearest = 0,
	MIX_Linear = 1,
	MIX_ThreePoint = 2,
};

class SdlSoundRenderer;

class SdlSoundStream final : public SoundStream
{
public:
	SdlSoundStream(SdlSoundRenderer *owner, FSoundStreamFill fill, int bufferBytes, int flags, uint64_t step,
		void *user);
	~SdlSoundStream() override;

	bool Play(bool looping, float volume) override;
	void Stop() override;
	void SetVolume(float volume) override;
	bool SetPaused(bool paused) override;
	int GetPosition() override { return 0; }

	// The mixer's stop: the caller holds the lock already.
	void StopHeld();
	int FrameBytes() const { return (Mono ? 1 : 2) * (Bits8 ? 1 : 2); }

	SdlSoundRenderer *Owner;
	SdlSoundStream *Next = nullptr;
	SdlSoundStream **BackLink = nullptr;
	bool Paused = true;
	bool Primed = false;
	FSoundStreamFill Fill;
	void *User;
	bool Bits8;
	bool Mono;
	int BufferBytes;
	std::vector<uint8_t> Buffer;
	uint64_t Position = 0;
	uint64_t Step;
	int Volume = UnitVolume;
};

class SdlSoundRenderer final : public SoundRenderer
{
public:
	struct Voice
	{
		// Copied from the entry at start, so that the table may grow under
		// a playing voice; FreeSample finds voices by the pointer.
		void *Sample = nullptr;
		uint32_t Count = 0;
		bool Bits16 = false;
		uint32_t Rate = 0;  // the entry's frequency, for the step
		uint64_t Position = 0;
		uint64_t Step = 0;
		int32_t LeftVolume = 0;
		int32_t RightVolume = 0;
		bool Looping = false;
		bool Paused = false;
		bool Pausable = true;
	};

	// openDevice false: no device, the mix buffer for DeviceFramesAsked
	// frames at deviceRate; the mixer is then called by hand.
	SdlSoundRenderer(bool openDevice, int deviceRate);
	~SdlSoundRenderer() override;

	void SetEffectsVolume(float volume) override;
	int AllocateVoices(int count) override;
	void LoadSample(FSoundInfo &entry) override;
	void FreeSample(FSoundInfo &entry) override;
	SoundStream *OpenCallbackStream(FSoundStreamFill fill, int bufferBytes, int flags, int frequency,
		void *user) override;
	SoundStream *OpenFileStream(const char *, int, int, int) override { return nullptr; }
	int PlayVoice(FSoundInfo &entry, int volume, int separation, int pitch, int voice, bool looping,
		bool pausable) override;
	void StopVoice(int handle) override;
	void StopAllVoices() override;
	void PauseEffects(bool paused) override;
	bool IsVoiceActive(int handle) override;
	void AdjustVoice(int handle, int volume, int separation, int pitch) override;
	void CloseDevice() override;
	void ReopenDevice() override;
	bool IsOpen() override { return Open; }
	void ReportStatus() override;
	void ReportDrivers() override;
	FRefString DescribeLoad() override;
	void SetInterpolation(int mode) override;

	// The voice of a handle, null for 0 or one past the array.
	Voice *VoiceOf(int handle);
	void LinkStream(SdlSoundStream *stream);
	void UnlinkStream(SdlSoundStream *stream);

	int DeviceRate;
	int MasterVolume = UnitVolume;
	int CallbackFrames = DeviceFramesAsked;
	std::vector<int32_t> MixBuffer;
	std::vector<Voice> Voices;
	SdlSoundStream *Streams = nullptr;
	int Interpolation = MIX_Linear;
	bool Open = false;
	bool HasDevice = false;
	// The synthesizer started; without it only music is off.
	bool SynthReady = false;
};

// Left and right volumes of a voice from volume 0-255 and a separation: 0
// fully left, 255 fully right, -1 surround (right inverted), below -1 none.
void I_VoiceVolumes(int volume, int separation, int32_t &left, int32_t &right);

// The SDL audio callback: mixes every voice and stream into the output.
void I_AudioMixCallback(void *renderer, uint8_t *output, int length);

// How the renderer starts the synthesizer; tests replace it to fail it.
using FSynthStart = int (*)(const char *directory);
FSynthStart I_SetSynthStart(FSynthStart start);

// Opening and closing the device of a renderer; never under the lock.
bool I_OpenAudioDevice(SdlSoundRenderer *renderer);
void I_CloseAudioDevice(SdlSoundRenderer *renderer);

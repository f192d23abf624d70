// The SDL sound renderer's operations: voices, streams, and opening and
// closing the device. Everything the mixer reads is written under the audio
// lock guard; opening and closing happen outside it, since SDL_CloseAudio
// waits for the audio thread, which may be waiting for that lock.
#include "sound/music/i_sdlsound.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "console/c_cvars.h"
#include "core/m_argv.h"
#include "core/m_exitlist.h"
#include "core/m_print.h"
#include "sound/music/i_music.h"
#include "sound/music/i_sampledata.h"
#include "sound/s_audiolock.h"
#include "sound/s_soundtable.h"
#include "sound/synth/synth.h"

EXTERN_CVAR(Int, snd_samplerate)
EXTERN_CVAR(Bool, snd_pitched)

void S_Init();

namespace
{
constexpr const char *DefaultSynthDirectory = "/mnt/sd/timidity";
constexpr int DeviceChannels = 2;

FSynthStart SynthStart = Synth_Init;

uint64_t StepFor(uint64_t frequency, int deviceRate)
{
	return deviceRate > 0 ? (frequency << 32) / uint64_t(deviceRate) : 0;
}

uint64_t VoiceStep(uint32_t rate, int pitch, int deviceRate)
{
	uint64_t frequency = rate;
	if (snd_pitched)
		frequency = (frequency * uint64_t(pitch < 0 ? 0 : pitch)) >> 7;
	return StepFor(frequency, deviceRate);
}

void DeleteStreams(SdlSoundRenderer *renderer)
{
	while (renderer->Streams != nullptr)
		delete renderer->Streams;
}

void StartSynth(SdlSoundRenderer *renderer)
{
	const char *directory = ProgramArgs.SwitchValue("-timidity");
	if (directory == nullptr)
		directory = DefaultSynthDirectory;
	// Without the synthesizer only music is off; effects still play.
	if (SynthStart(directory) != 0)
	{
		C_Print("Could Not Initialise Timidity. Make sure it is located at '%s'\n", directory);
		renderer->SynthReady = false;
		return;
	}
	C_Print("Timidity Initialised\n");
	renderer->SynthReady = true;
	M_AddExitFunction(mid_exit, "mid_exit");
}

// SDL converts only when it is given no obtained spec; any grant other than
// the mixer's own format is reopened that way.
bool OpenDevice(SdlSoundRenderer *renderer, SDL_AudioSpec &granted)
{
	SDL_AudioSpec desired{};
	desired.freq = renderer->DeviceRate;
	desired.format = AUDIO_S16LSB;
	desired.channels = DeviceChannels;
	desired.samples = DeviceFramesAsked;
	desired.callback = I_AudioMixCallback;
	desired.userdata = renderer;
	SDL_AudioSpec wanted = desired;
	if (SDL_OpenAudio(&wanted, &granted) < 0)
		return false;
	if (granted.format == AUDIO_S16LSB && granted.channels == DeviceChannels)
		return true;
	SDL_CloseAudio();
	wanted = desired;
	if (SDL_OpenAudio(&wanted, nullptr) < 0)
		return false;
	granted = wanted;
	return true;
}
}  // namespace

FSynthStart I_SetSynthStart(FSynthStart start)
{
	const FSynthStart old = SynthStart;
	SynthStart = start;
	return old;
}

void I_VoiceVolumes(int volume, int separation, int32_t &left, int32_t &right)
{
	if (separation < -1)
	{
		left = right = volume * 191 / 255;
		return;
	}
	if (separation == -1)
	{
		left = volume * 191 / 255;
		right = -left;
		return;
	}
	const int64_t v = volume;
	left = int32_t(v - ((v * (separation + 1) * (separation + 1)) >> 16));
	right = int32_t(v - ((v * (separation - 256) * (separation - 256)) >> 16));
}

bool I_OpenAudioDevice(SdlSoundRenderer *renderer)
{
	FAudioLock::ReleaseAll();
	renderer->Streams = nullptr;
	renderer->CallbackFrames = DeviceFramesAsked;
	renderer->DeviceRate = snd_samplerate;
	SDL_AudioSpec granted{};
	if (!OpenDevice(renderer, granted))
	{
		C_Print("Could not create SDL Audio\n");
		C_Print("Desired, freq: %i, channels: %i, samples: %i\n", renderer->DeviceRate, DeviceChannels,
			DeviceFramesAsked);
		return false;
	}
	C_Print("SDL Audio Opened\n");
	if (granted.freq != renderer->DeviceRate)
	{
		C_Print("Desired Frequency: %i changed to %i\n", renderer->DeviceRate, granted.freq);
		renderer->DeviceRate = granted.freq;
	}
	if (granted.samples != DeviceFramesAsked)
	{
		C_Print("Desired Samples: %i changed to %i\n", DeviceFramesAsked, int(granted.samples));
		renderer->CallbackFrames = granted.samples;
	}
	StartSynth(renderer);
	// SDL's pause flag is a plain variable: taking the mixer's lock here is
	// what makes everything set up so far visible to the audio thread, which
	// holds that lock for every callback.
	SDL_LockAudio();
	try
	{
		renderer->MixBuffer.assign(size_t(renderer->CallbackFrames) * 2, 0);
	}
	catch (const std::bad_alloc &)
	{
		SDL_UnlockAudio();
		C_Print("Could Not allocate RenderBuffer\n");
		SDL_CloseAudio();
		return false;
	}
	renderer->HasDevice = true;
	renderer->Open = true;
	SDL_UnlockAudio();
	SDL_PauseAudio(0);
	return true;
}

void I_CloseAudioDevice(SdlSoundRenderer *renderer)
{
	if (!renderer->Open)
		return;
	if (renderer->HasDevice)
	{
		// Held levels would make SDL_CloseAudio wait for a thread that
		// waits for this lock.
		FAudioLock::ReleaseAll();
		C_Print("SDL Audio Shutdown\n");
		SDL_PauseAudio(1);
		SDL_CloseAudio();
		renderer->HasDevice = false;
	}
	// The audio thread is gone (or never was): nothing reads these now.
	renderer->MixBuffer.clear();
	renderer->Voices.clear();
	for (FSoundInfo &entry : SoundTable.Records)
		I_FreeSampleData(entry);
	DeleteStreams(renderer);
	renderer->Open = false;
}

SdlSoundRenderer::SdlSoundRenderer(bool openDevice, int deviceRate) : DeviceRate(deviceRate)
{
	if (openDevice)
	{
		I_OpenAudioDevice(this);
		return;
	}
	MixBuffer.assign(size_t(DeviceFramesAsked) * 2, 0);
	SynthReady = true;
	Open = true;
}

SdlSoundRenderer::~SdlSoundRenderer()
{
	// Closing first: SDL must not call into freed memory.
	I_CloseAudioDevice(this);
}

void SdlSoundRenderer::SetEffectsVolume(float volume)
{
	FAudioLock lock;
	MasterVolume = int(double(volume) * 256.0);
}

void SdlSoundRenderer::SetInterpolation(int mode)
{
	FAudioLock lock;
	Interpolation = mode;
}

int SdlSoundRenderer::AllocateVoices(int count)
{
	if (count < 0)
		count = 0;
	std::vector<Voice> fresh(static_cast<size_t>(count));
	FAudioLock lock;
	Voices.swap(fresh);
	return count;
}

SdlSoundRenderer::Voice *SdlSoundRenderer::VoiceOf(int handle)
{
	if (handle < 1 || size_t(handle) > Voices.size())
		return nullptr;
	return &Voices[size_t(handle) - 1];
}

void SdlSoundRenderer::FreeSample(FSoundInfo &entry)
{
	FAudioLock lock;
	// A voice may still play the data.
	for (Voice &voice : Voices)
		if (voice.Sample != nullptr && voice.Sample == entry.Sample)
			voice.Sample = nullptr;
	I_FreeSampleData(entry);
}

int SdlSoundRenderer::PlayVoice(FSoundInfo &entry, int volume, int separation, int pitch, int voice, bool looping,
	bool pausable)
{
	if (entry.Sample == nullptr || entry.Samples == 0 || voice < 0 || size_t(voice) >= Voices.size())
		return 0;
	Voice fresh;
	fresh.Sample = entry.Sample;
	fresh.Count = entry.Samples;
	fresh.Bits16 = (entry.Flags & SNDF_16Bit) != 0;
	fresh.Rate = entry.Rate;
	fresh.Step = VoiceStep(entry.Rate, pitch, DeviceRate);
	I_VoiceVolumes(volume, separation, fresh.LeftVolume, fresh.RightVolume);
	fresh.Looping = looping;
	fresh.Pausable = pausable;
	FAudioLock lock;
	Voices[size_t(voice)] = fresh;
	return voice + 1;
}

void SdlSoundRenderer::StopVoice(int handle)
{
	FAudioLock lock;
	if (Voice *voice = VoiceOf(handle))
		voice->Sample = nullptr;
}

void SdlSoundRenderer::StopAllVoices()
{
	FAudioLock lock;
	for (Voice &voice : Voices)
		voice.Sample = nullptr;
}

void SdlSoundRenderer::PauseEffects(bool paused)
{
	FAudioLock lock;
	for (Voice &voice : Voices)
		if (voice.Pausable)
			voice.Paused = paused;
}

bool SdlSoundRenderer::IsVoiceActive(int handle)
{
	FAudioLock lock;
	const Voice *voice = VoiceOf(handle);
	return voice != nullptr && voice->Sample != nullptr;
}

void SdlSoundRenderer::AdjustVoice(int handle, int volume, int separation, int pitch)
{
	FAudioLock lock;
	Voice *voice = VoiceOf(handle);
	if (voice == nullptr || voice->Sample == nullptr)
		return;
	I_VoiceVolumes(volume, separation, voice->LeftVolume, voice->RightVolume);
	voice->Step = VoiceStep(voice->Rate, pitch, DeviceRate);
}

void SdlSoundRenderer::CloseDevice()
{
	I_ShutdownMusic();
	I_CloseAudioDevice(this);
}

void SdlSoundRenderer::ReopenDevice()
{
	I_OpenAudioDevice(this);
	S_Init();
	S_ResumeLastMusic();
}

void SdlSoundRenderer::ReportStatus()
{
	C_Print("Using SDL sound renderer.\n");
}

void SdlSoundRenderer::ReportDrivers()
{
	C_Print("No user-selectable drivers.\n");
}

FRefString SdlSoundRenderer::DescribeLoad()
{
	int playing = 0;
	int running = 0;
	int streams = 0;
	{
		FAudioLock lock;
		for (const Voice &voice : Voices)
			playing += voice.Sample != nullptr;
		for (const SdlSoundStream *stream = Streams; stream != nullptr; stream = stream->Next, ++streams)
			running += !stream->Paused;
	}
	char text[96];
	snprintf(text, sizeof(text), "%2d/%2d channels, %d/%d streams, %.2f%%", playing, int(Voices.size()), running,
		streams, 0.0);
	return FRefString(text);
}

SoundStream *SdlSoundRenderer::OpenCallbackStream(FSoundStreamFill fill, int bufferBytes, int flags, int frequency,
	void *user)
{
	const int frameBytes = ((flags & SSF_Mono) ? 1 : 2) * ((flags & SSF_Bits8) ? 1 : 2);
	// The mixer carries frames across refills and needs some to play.
	if (fill == nullptr || frequency <= 0 || bufferBytes < StreamMinFrames * frameBytes)
		return nullptr;
	auto *stream = new SdlSoundStream(this, fill, bufferBytes, flags, StepFor(uint64_t(frequency), DeviceRate), user);
	LinkStream(stream);
	return stream;
}

void SdlSoundRenderer::LinkStream(SdlSoundStream *stream)
{
	FAudioLock lock;
	stream->Next = Streams;
	stream->BackLink = &Streams;
	if (Streams != nullptr)
		Streams->BackLink = &stream->Next;
	Streams = stream;
}

void SdlSoundRenderer::UnlinkStream(SdlSoundStream *stream)
{
	FAudioLock lock;
	if (stream->BackLink == nullptr)
		return;
	*stream->BackLink = stream->Next;
	if (stream->Next != nullptr)
		stream->Next->BackLink = stream->BackLink;
	stream->Next = nullptr;
	stream->BackLink = nullptr;
}

SdlSoundStream::SdlSoundStream(SdlSoundRenderer *owner, FSoundStreamFill fill, int bufferBytes, int flags,
	uint64_t step, void *user)
	: Owner(owner), Fill(fill), User(user), Bits8((flags & SSF_Bits8) != 0), Mono((flags & SSF_Mono) != 0),
	  BufferBytes(bufferBytes), Buffer(size_t(bufferBytes), 0), Step(step)
{
}

SdlSoundStream::~SdlSoundStream()
{
	Owner->UnlinkStream(this);
}

bool SdlSoundStream::Play(bool, float volume)
{
	FAudioLock lock;
	Paused = false;
	Position = 0;
	Volume = int(volume * 256);
	return true;
}

void SdlSoundStream::Stop()
{
	FAudioLock lock;
	StopHeld();
}

void SdlSoundStream::StopHeld()
{
	Paused = true;
	Primed = false;
	Position = 0;
}

void SdlSoundStream::SetVolume(float volume)
{
	FAudioLock lock;
	Volume = int(volume * 256.0f);
}

bool SdlSoundStream::SetPaused(bool paused)
{
	FAudioLock lock;
	Paused = paused;
	return true;
}

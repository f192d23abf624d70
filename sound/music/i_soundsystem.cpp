// Sound start-up and the renderer's console face: the one renderer pointer,
// I_InitSoundSystem and I_DeleteSoundRenderer, the device variables, the
// status and reset commands and the "sound" statistics page.
#include "sound/i_sound.h"

#include <algorithm>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "core/m_argv.h"
#include "core/m_print.h"
#include "core/stats.h"
#include "sound/music/i_music.h"
#include "sound/music/i_sdlsound.h"
#include "sound/music/i_soundrenderer.h"
#include "sound/s_audiolock.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"

namespace
{
constexpr int MinDeviceRate = 4000;
constexpr int MaxDeviceRate = 65535;

SoundRenderer *Renderer;

void ClampDeviceRate();
}  // namespace

CVAR(Int, snd_buffersize, 0, CVF_Saved | CVF_Global)
CVAR(String, snd_output, "default", CVF_Saved | CVF_Global)
CVAR(Bool, snd_pitched, false, CVF_Saved)
CUSTOM_CVAR(Int, snd_samplerate, 44100, CVF_Saved | CVF_Global) {}
CUSTOM_CVAR(Float, snd_sfxvolume, 0.5f, CVF_Saved | CVF_Global | CVF_NoFirstCallback)
{
	if (self < 0.0f)
	{
		self = 0.0f;
		return;
	}
	if (self > 1.0f)
	{
		self = 1.0f;
		return;
	}
	if (Renderer != nullptr)
		Renderer->SetEffectsVolume(self);
}
CUSTOM_CVAR(Int, snd_interpolate, 1, CVF_Saved)
{
	if (Renderer != nullptr)
		Renderer->SetInterpolation(self);
}

namespace
{
void ClampDeviceRate()
{
	const int clamped = std::clamp<int>(snd_samplerate, MinDeviceRate, MaxDeviceRate);
	if (clamped != snd_samplerate)
		snd_samplerate = clamped;
}

bool EffectsTurnedOff()
{
	return ProgramArgs.FindSwitch("-nosfx") != 0 || ProgramArgs.FindSwitch("-nosound") != 0;
}
}  // namespace

SoundRenderer *I_SoundRenderer()
{
	return Renderer;
}

SoundRenderer *I_ReplaceSoundRenderer(SoundRenderer *renderer)
{
	SoundRenderer *old = Renderer;
	Renderer = renderer;
	return old;
}

void I_InitSoundSystem()
{
	if (EffectsTurnedOff())
	{
		I_InitMusicSystem();
		return;
	}
	auto *renderer = new SdlSoundRenderer(true, snd_samplerate);
	Renderer = renderer;
	// The clamped rate is what the next opening asks for.
	ClampDeviceRate();
	if (!renderer->IsOpen())
	{
		Renderer = nullptr;
		delete renderer;
		C_Print("Sound init failed. Using nosound.\n");
		return;
	}
	I_InitMusicSystem();
	renderer->SetInterpolation(snd_interpolate);
	snd_sfxvolume.GetCallback()(snd_sfxvolume);
}

void I_DeleteSoundRenderer()
{
	// Songs own streams of the renderer: they go before it does.
	I_ShutdownMusic();
	SoundRenderer *renderer = Renderer;
	Renderer = nullptr;
	delete renderer;
}

void I_ReleaseAllSamples()
{
	if (Renderer == nullptr)
		return;
	Renderer->StopAllVoices();
	for (FSoundInfo &entry : SoundTable.Records)
		if (entry.Sample != nullptr)
			Renderer->FreeSample(entry);
}

CONSOLE_COMMAND(snd_status)
{
	if (Renderer == nullptr)
	{
		C_Print("sound is not active\n");
		return;
	}
	Renderer->ReportStatus();
}

CONSOLE_COMMAND(snd_listdrivers)
{
	if (Renderer == nullptr)
	{
		C_Print("Sound is inactive.\n");
		return;
	}
	Renderer->ReportDrivers();
}

CONSOLE_COMMAND(snd_reset)
{
	SoundRenderer *old = Renderer;
	if (old != nullptr)
	{
		old->CloseDevice();
		Renderer = nullptr;
	}
	I_InitSoundSystem();
	S_Init();
	S_ResumeLastMusic();
	delete old;
}

namespace
{
class FSoundStat final : public FStat
{
public:
	FSoundStat() : FStat("sound") {}
	FRefString PageText() override { return Renderer != nullptr ? Renderer->DescribeLoad() : FRefString("no sound"); }
};
FSoundStat SoundStat;
}  // namespace

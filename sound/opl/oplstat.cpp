// The "opl" statistics page: one coloured mark per voice of the current MUS
// player (free, held by the pedal, second voice, sounding), or per channel of
// the chips when no MUS player exists.
#include "sound/opl/oplplayer.h"

#include <SDL.h>

#include "core/refstring.h"
#include "core/stats.h"
#include "sound/opl/oplemu.h"
#include "sound/s_audiolock.h"

namespace
{

constexpr char TextColorEscape = '\x1c';

char VoiceColor(const FOplVoice &voice)
{
	if (voice.IsFree())
		return 'A';
	if (voice.Flags & OPLVOICE_Held)
		return 'I';
	if (voice.Flags & OPLVOICE_Second)
		return 'H';
	return 'D';
}

class Stat_opl : public FStat
{
public:
	Stat_opl() : FStat("opl") {}

	FRefString PageText() override
	{
		if (FOplPlayer *player = FOplPlayer::CurrentMusPlayer())
			return player->VoiceStatusText();
		// The chips are rendered on the audio thread.
		FAudioLock lock;
		return FRefString(OPLEmu_ChipStatusText().c_str());
	}
};

Stat_opl OplStat;

} // namespace

FRefString FOplPlayer::VoiceStatusText()
{
	FRefString text;
	// The voices change on the audio thread while the song renders.
	if (Mutex == nullptr || SDL_mutexP(Mutex) != 0)
		return text;
	for (int v = 0; v < Io->NumVoices; ++v)
	{
		text += TextColorEscape;
		text += VoiceColor(Voices[v]);
		text += '*';
	}
	SDL_mutexV(Mutex);
	return text;
}

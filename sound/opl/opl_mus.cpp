// The OPL song and the OPL console variables.
//
// The player is built before the stream exists, outside the audio lock, so
// the mixer never waits on reading a score and never sees a player half
// made; the stream's own calls take the lock. The stream goes before the
// player when the song ends, so the audio thread cannot reach a freed
// player.
#include "sound/opl/opl_mus.h"

#include <algorithm>
#include <cstring>

#include "console/c_cvars.h"
#include "core/m_print.h"
#include "sound/music/i_soundrenderer.h"
#include "sound/opl/oplplayer.h"
#include "sound/s_audiolock.h"
#include "sound/s_music.h"

EXTERN_CVAR(Float, snd_musicvolume)

CUSTOM_CVAR(Int, opl_frequency, OPL_MAXFREQUENCY, CVF_Saved | CVF_Global)
{
	if (self < OPL_MINFREQUENCY)
		self = OPL_MINFREQUENCY;
	else if (self > OPL_MAXFREQUENCY)
		self = OPL_MAXFREQUENCY;
}

CUSTOM_CVAR(Bool, opl_onechip, false, CVF_Saved | CVF_Global)
{
	auto *song = dynamic_cast<OPLMUSSong *>(MusicFrontEnd.CurrentSong);
	if (song != nullptr)
		song->ReopenChips();
}

// Shown by the sound options; no song creation reads it.
CVAR(Bool, opl_enable, false, CVF_Saved | CVF_Global)

int OPL_SongFrequency()
{
	return std::clamp(int(opl_frequency), OPL_MINFREQUENCY, OPL_MAXFREQUENCY);
}

OPLMUSSong::OPLMUSSong(FILE *file, const uint8_t *memory, size_t length)
{
	const int rate = OPL_SongFrequency();
	const int block = rate / OPL_BLOCKSPERSECOND;
	Music = std::make_unique<FOplPlayer>(file, memory, length, rate, block);
	SoundRenderer *renderer = I_SoundRenderer();
	if (renderer != nullptr)
		Stream = renderer->OpenCallbackStream(FillStream, block * int(sizeof(int16_t)), SSF_Mono, rate, this);
	if (Stream != nullptr)
		return;
	C_PrintAtLevel(PL_WARNING, "Could not create music stream.\n");
	Music.reset();
}

OPLMUSSong::~OPLMUSSong()
{
	// The stream goes first: once it is unlinked the audio thread cannot
	// reach the player.
	CloseStream();
	Music.reset();
}

bool OPLMUSSong::Play(bool looping)
{
	FAudioLock lock;
	SetStatus(MUS_Stopped);
	Looping = looping;
	if (Stream == nullptr || Music == nullptr)
		return false;
	Music->SetLoop(looping);
	Music->Rewind();
	// The stream itself always loops: the player's end stops it.
	if (!Stream->Play(true, snd_musicvolume))
		return false;
	SetStatus(MUS_Playing);
	return true;
}

bool OPLMUSSong::IsPlaying()
{
	return GetStatus() == MUS_Playing;
}

void OPLMUSSong::ReopenChips()
{
	if (Stream != nullptr && Music != nullptr)
		Music->ReopenChips();
}

bool OPLMUSSong::FillStream(SoundStream *, void *buffer, int length, void *user)
{
	return static_cast<OPLMUSSong *>(user)->Fill(buffer, length);
}

bool OPLMUSSong::Fill(void *buffer, int length)
{
	if (Music != nullptr && Music->RenderBlock(static_cast<int16_t *>(buffer), length))
		return true;
	if (Music == nullptr)
		memset(buffer, 0, size_t(std::max(length, 0)));
	// The score is over: a song that plays on would keep the front end
	// waiting for an end that already came.
	SetStatus(MUS_Stopped);
	return false;
}

MusInfo *I_CreateOPLSong(const uint8_t *data, size_t size)
{
	auto *song = new OPLMUSSong(nullptr, data, size);
	if (song->IsValid())
		return song;
	delete song;
	return nullptr;
}

// The song layer: starting, pausing and stopping songs, the music volume with
// the relative volume of the playing song, the song factory that tells music
// data apart by its first bytes, and the music system's start and end.
//
// The factory reads and builds outside the audio lock: only the stream calls
// take it, so a long conversion never starves the mixer.
#include "sound/music/i_music.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "core/m_argv.h"
#include "core/m_exitlist.h"
#include "core/m_print.h"
#include "sound/music/i_musicsongs.h"
#include "sound/music/i_musinfo.h"
#include "sound/music/i_soundrenderer.h"
#include "sound/opl/opl_mus.h"
#include "sound/s_music.h"

FMusicLayer MusicLayer;

namespace
{
constexpr float MaxVolumeScale = 2.0f;

// NaN counts as 0: no clamp of a comparison lets it through.
float ClampUnit(float value, float high)
{
	if (std::isnan(value) || value < 0.0f)
		return 0.0f;
	return value > high ? high : value;
}

bool IdIs(const uint8_t *data, size_t size, const char *id)
{
	const size_t length = strlen(id);
	return size >= length && memcmp(data, id, length) == 0;
}

// The file's bytes from the offset (0 and 0: all of it); false when it
// cannot be read or is larger than music may be.
bool ReadMusicFile(const char *name, int offset, int length, std::vector<uint8_t> &bytes)
{
	struct stat info;
	// Only regular files: a device or a FIFO could block or never end.
	if (stat(name, &info) != 0 || !S_ISREG(info.st_mode))
		return false;
	const long long fileSize = info.st_size;
	if (offset == 0 && length == 0)
		length = fileSize > MaxMusicFileBytes ? MaxMusicFileBytes + 1 : int(fileSize);
	if (offset < 0 || length < 0 || length > MaxMusicFileBytes || offset > fileSize - length)
		return false;
	FILE *file = fopen(name, "rb");
	if (file == nullptr)
		return false;
	bytes.resize(size_t(length));
	const bool read = fseek(file, offset, SEEK_SET) == 0 && fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
	fclose(file);
	return read;
}

// Modules first, then streams, for long data no other kind claims.
MusInfo *CreateTrackerOrStream(const FSongSource &source)
{
	MusInfo *song = new MODSong(source);
	C_Print("MOD\n");
	fflush(stdout);
	if (song->IsValid())
		return song;
	delete song;
	song = new StreamSong(source);
	C_Print("Stream\n");
	fflush(stdout);
	return song;
}

MusInfo *CreateSongOf(const FSongSource &source, const uint8_t *data, size_t size, bool fromFile)
{
	if (size < 4)
		return nullptr;
	const bool hasRenderer = I_SoundRenderer() != nullptr;
	if (IdIs(data, size, "MUS\x1A") || IdIs(data, size, "MThd"))
		return hasRenderer ? new TimiditySong(data, size) : nullptr;
	if (!IdIs(data, size, "fLaC"))
	{
		if ((IdIs(data, size, "RAWA") && size >= 12 && memcmp(data + 4, "DATA", 4) == 0) ||
			(IdIs(data, size, "ADLI") && size >= 6 && data[4] == 'B' && data[5] == 0x01))
			return hasRenderer ? I_CreateOPLSong(data, size) : nullptr;
		if (fromFile && IdIs(data, size, "RIFF") && size >= 12 && memcmp(data + 8, "CDDA", 4) == 0)
			return new CDDAFile(data, size);
	}
	if (size >= size_t(MinTrackerBytes) && hasRenderer)
		return CreateTrackerOrStream(source);
	return nullptr;
}
}  // namespace

CUSTOM_CVAR(Float, snd_musicvolume, 0.3f, CVF_Saved | CVF_Global)
{
	if (std::isnan(float(self)) || self < 0.0f)
	{
		self = 0.0f;
		return;
	}
	if (self > 1.0f)
	{
		self = 1.0f;
		return;
	}
	I_ApplyMusicVolume();
}
// What these would select is left open; they live in the configuration only.
CVAR(Int, snd_driver, 0, CVF_Saved | CVF_Global)
CVAR(Bool, snd_3d, false, CVF_Saved | CVF_Global)
CVAR(Bool, snd_waterreverb, true, CVF_Saved | CVF_Global)
CVAR(Bool, snd_fpumixer, false, CVF_Saved | CVF_Global)

void I_ApplyMusicVolume()
{
	MusInfo *song = MusicLayer.PlayingSong;
	if (song == nullptr || song->KeepsOwnVolume())
		return;
	song->SetVolume(ClampUnit(snd_musicvolume * MusicLayer.RelativeVolume, 1.0f));
}

void I_SongPlay(MusInfo *song, bool looping, float relativeVolume)
{
	if (song == nullptr || MusicLayer.MusicOff)
		return;
	MusicLayer.RelativeVolume = MusicLayer.SavedRelativeVolume = relativeVolume;
	song->Stop();
	song->Play(looping);
	MusicLayer.PlayingSong = song->GetStatus() == MUS_Playing ? song : nullptr;
	// The name's own volume counts from the first buffer on.
	I_ApplyMusicVolume();
}

void I_SongPause(MusInfo *song)
{
	if (song != nullptr)
		song->Pause();
}

void I_SongResume(MusInfo *song)
{
	if (song != nullptr)
		song->Resume();
}

void I_SongStop(MusInfo *song)
{
	if (song == nullptr)
		return;
	song->Stop();
	if (MusicLayer.PlayingSong == song)
		MusicLayer.PlayingSong = nullptr;
}

void I_SongDelete(MusInfo *song)
{
	if (song == nullptr)
		return;
	// A song deleted without a stop first must not stay the playing one.
	if (MusicLayer.PlayingSong == song)
		MusicLayer.PlayingSong = nullptr;
	delete song;
}

bool I_SongIsPlaying(MusInfo *song)
{
	return song != nullptr && song->IsPlaying();
}

bool I_SongSeek(MusInfo *song, int order)
{
	return song != nullptr && song->JumpToOrder(order);
}

MusInfo *I_CreateSong(const char *fileName, const uint8_t *memory, int offset, int length)
{
	if (MusicLayer.MusicOff)
		return nullptr;
	FSongSource source{fileName, nullptr, offset, length};
	std::vector<uint8_t> fileBytes;
	const uint8_t *data = memory;
	size_t size = length > 0 ? size_t(length) : 0;
	const bool fromFile = offset != SongDataInMemory;
	if (fromFile)
	{
		if (fileName == nullptr || !ReadMusicFile(fileName, offset, length, fileBytes))
			return nullptr;
		data = fileBytes.data();
		size = fileBytes.size();
		source.Length = int(size);
	}
	else
	{
		if (memory == nullptr)
			return nullptr;
		source.Memory = memory;
	}
	MusInfo *song = CreateSongOf(source, data, size, fromFile);
	if (song != nullptr && !song->IsValid())
	{
		delete song;
		return nullptr;
	}
	return song;
}

MusInfo *I_CreateCDSong(int track, unsigned discId)
{
	MusInfo *song = new CDSong(track, discId);
	if (song->IsValid())
		return song;
	delete song;
	return nullptr;
}

void I_SetMusicVolumeScale(float scale)
{
	MusicLayer.RelativeVolume = MusicLayer.SavedRelativeVolume * ClampUnit(scale, MaxVolumeScale);
	snd_musicvolume.GetCallback()(snd_musicvolume);
}

void I_InitMusicSystem()
{
	snd_musicvolume.GetCallback()(snd_musicvolume);
	MusicLayer.MusicOff = ProgramArgs.FindSwitch("-nomusic") != 0 || ProgramArgs.FindSwitch("-nosound") != 0;
	if (!MusicLayer.ExitRegistered)
	{
		M_AddExitFunction(I_ShutdownMusic, "I_ShutdownMusic");
		MusicLayer.ExitRegistered = true;
	}
	MusicLayer.ShutDown = false;
}

void I_ShutdownMusic()
{
	MusicLayer.ShutDown = true;
	// Any current song goes, playing or not: the device's close deletes
	// every stream, and a song must not keep a pointer to its own.
	if (MusicFrontEnd.CurrentSong != nullptr)
		S_HaltMusic(true);
}

CONSOLE_COMMAND(testmusicvol)
{
	if (args.ArgCount() < 2)
		return;
	MusicLayer.RelativeVolume = float(strtod(args.Arg(1), nullptr));
	snd_musicvolume.GetCallback()(snd_musicvolume);
}

// The music front end: S_SwitchMusic and the calls around it, and the music
// and CD console commands.
//
// A song is read, converted and built before the old one stops and outside
// the audio lock; the lock is held only while the current song is swapped and
// started, so the mixer never waits for a conversion.
#include "sound/s_music.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "console/c_dispatch.h"
#include "core/m_misc.h"
#include "core/m_print.h"
#include "core/stringtable.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "platform/i_cd.h"
#include "sound/music/i_music.h"
#include "sound/music/i_musinfo.h"
#include "sound/music/i_playlist.h"
#include "sound/s_audiolock.h"
#include "sound/s_channels.h"
#include "sound/s_sndinfo.h"

FMusicFrontEnd MusicFrontEnd;

namespace
{
constexpr char CDPrefix[] = ",CD,";
constexpr size_t CDPrefixLength = sizeof(CDPrefix) - 1;
constexpr size_t FirstCacheBytes = 16;
// gebro's map numbers in games of numbered maps end below this.
constexpr long MapNumberLimit = 100;

bool SameName(const std::string &a, const char *b)
{
	return strcasecmp(a.c_str(), b) == 0;
}

// At least size bytes: 16 first, then half as much again each time.
void GrowCache(std::vector<uint8_t> &cache, size_t size)
{
	size_t capacity = cache.capacity();
	if (capacity >= size)
	{
		cache.resize(size);
		return;
	}
	capacity = capacity < FirstCacheBytes ? FirstCacheBytes : capacity + capacity / 2;
	if (capacity < size)
		capacity = size;
	cache.reserve(capacity);
	cache.resize(size);
}

MusInfo *CreateCDSongOf(const char *name)
{
	char *end = nullptr;
	const long track = strtol(name + CDPrefixLength, &end, 0);
	const unsigned discId = *end == ',' ? unsigned(strtoul(end + 1, nullptr, 16)) : 0;
	return I_CreateCDSong(int(track), discId);
}

// Only regular files: opening a FIFO would block.
bool IsRegularFile(const char *name)
{
	struct stat info;
	return stat(name, &info) == 0 && S_ISREG(info.st_mode);
}

// The new song of a name that is neither "*" nor the current one. found is
// false when no file or lump has the name.
MusInfo *CreateSongFor(EMusicSource source, const char *name, bool &found)
{
	found = true;
	if (strncasecmp(name, CDPrefix, CDPrefixLength) == 0)
		return CreateCDSongOf(name);
	if (source == MUSIC_FromLocalUser && IsRegularFile(name))
		return I_CreateSong(name, nullptr, 0, 0);
	int lump = W_FindLumpNum(name, NSP_MUSIC);
	if (lump < 0)
		lump = W_FindFullName(name);
	if (lump < 0)
	{
		found = false;
		return nullptr;
	}
	const int32_t length = W_LumpLength(lump);
	if (length <= 0)
		return nullptr;
	std::vector<uint8_t> &cache = MusicFrontEnd.Cache;
	GrowCache(cache, size_t(length));
	W_ReadLump(lump, cache.data());
	return I_CreateSong(nullptr, cache.data(), SongDataInMemory, length);
}

void StartSong(MusInfo *song, EMusicSource source, const char *name, int order, bool looping)
{
	FAudioLock lock;
	FMusicFrontEnd &music = MusicFrontEnd;
	music.CurrentName = name;
	music.CurrentSource = source;
	music.CurrentSong = song;
	music.CurrentLooping = looping;
	I_SongPlay(song, looping, S_MusicVolumeFor(name));
	music.CurrentOrder = I_SongSeek(song, order) ? order : 0;
}

bool InLevel()
{
	return Game.GameState == GS_Level || Game.GameState == GS_TitleLevel;
}

void PrintText(const char *key)
{
	C_Print("%s\n", LANG_Lookup(key));
}

// The map gebro names, or an empty name when the argument names none.
FRefString GebroMapName(FCommandArgs &args)
{
	if (args.ArgCount() < 2)
		return FRefString();
	const char *text = args.Arg(1);
	if (GameProfile.Flags & GPF_NumberedMaps)
	{
		char *end = nullptr;
		const long map = strtol(text, &end, 10);
		if (end == text || map < 1 || map >= MapNumberLimit)
			return FRefString();
		return G_BuildMapName(0, int(map));
	}
	if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9')
		return FRefString();
	return G_BuildMapName(text[0] - '0', text[1] - '0');
}
}  // namespace

bool S_SwitchMusic(const char *name, int order, bool looping, bool force)
{
	return S_SwitchMusicFrom(MUSIC_FromData, name, order, looping, force);
}

bool S_SwitchMusicFrom(EMusicSource source, const char *name, int order, bool looping, bool force)
{
	FMusicFrontEnd &music = MusicFrontEnd;
	if (!force && music.Playlist != nullptr)
		return false;
	if (name != nullptr && strcmp(name, "*") == 0)
	{
		name = InLevel() ? LevelState.Music : nullptr;
		order = LevelState.MusicOrder;
		source = MUSIC_FromData;
	}
	if (name == nullptr || name[0] == '\0')
	{
		S_HaltMusic(true);
		return false;
	}
	if (!music.CurrentName.empty() && SameName(music.CurrentName, name))
	{
		if (order != music.CurrentOrder)
			music.CurrentOrder = I_SongSeek(music.CurrentSong, order) ? order : 0;
		return true;
	}
	// The name may point into the state a halt changes.
	const std::string wanted(name);
	bool found = false;
	MusInfo *song = CreateSongFor(source, wanted.c_str(), found);
	if (!found)
	{
		C_Print("Music \"%s\" not found\n", wanted.c_str());
		return false;
	}
	S_HaltMusic(true);
	if (song == nullptr)
		return false;
	StartSong(song, source, wanted.c_str(), order, looping);
	return true;
}

void S_PlayMusicOnce(const char *name)
{
	S_SwitchMusic(name, 0, false, false);
}

bool S_PlayCDTrack(int track, unsigned discId, bool looping)
{
	char name[32];
	if (discId != 0)
		snprintf(name, sizeof name, ",CD,%d,%x", track, discId);
	else
		snprintf(name, sizeof name, ",CD,%d", track);
	return S_SwitchMusic(name, 0, looping, false);
}

void S_HaltMusic(bool force)
{
	FMusicFrontEnd &music = MusicFrontEnd;
	if ((music.Playlist != nullptr && !force) || music.CurrentName.empty())
		return;
	MusInfo *song = music.CurrentSong;
	if (SoundChannels.MusicPaused)
	{
		I_SongResume(song);
		SoundChannels.MusicPaused = false;
	}
	{
		FAudioLock lock;
		music.CurrentSong = nullptr;
		I_SongStop(song);
	}
	I_SongDelete(song);
	music.LastName = music.CurrentName;
	music.LastSource = music.CurrentSource;
	music.CurrentName.clear();
}

void S_ResumeLastMusic()
{
	FMusicFrontEnd &music = MusicFrontEnd;
	if (music.LastName.empty())
		return;
	const std::string name = music.LastName;
	S_SwitchMusicFrom(music.LastSource, name.c_str(), music.CurrentOrder, music.CurrentLooping, true);
	music.LastName.clear();
}

int S_GetMusicState(char **name)
{
	*name = CopyString(MusicFrontEnd.CurrentName.c_str());
	return MusicFrontEnd.CurrentOrder;
}

void S_EndPlaylist()
{
	delete MusicFrontEnd.Playlist;
	MusicFrontEnd.Playlist = nullptr;
}

CONSOLE_COMMAND(changemus)
{
	if (args.ArgCount() < 2)
		return;
	S_EndPlaylist();
	const int order = args.ArgCount() > 2 ? atoi(args.Arg(2)) : 0;
	S_SwitchMusicFrom(MUSIC_FromLocalUser, args.Arg(1), order, true, false);
}

CONSOLE_COMMAND(stopmus)
{
	S_EndPlaylist();
	S_HaltMusic(false);
}

CONSOLE_COMMAND(gebro)
{
	const FRefString map = GebroMapName(args);
	const FLevelDef *definition = map.Len() > 0 ? G_FindLevelDef(map.GetChars()) : nullptr;
	// The defaults record stands for every map without a definition of its own.
	if (definition == nullptr || strcasecmp(definition->MapName, map.GetChars()) != 0)
	{
		PrintText("STSTR_NOMUS");
		return;
	}
	if (definition->Music == nullptr || definition->Music[0] == '\0')
		return;
	S_SwitchMusic(definition->Music, definition->MusicOrder, true, false);
	PrintText("STSTR_MUS");
}

CONSOLE_COMMAND(cd_play)
{
	char name[32];
	if (args.ArgCount() < 2)
		snprintf(name, sizeof name, "%s", CDPrefix);
	else
		snprintf(name, sizeof name, ",CD,%d", atoi(args.Arg(1)));
	S_SwitchMusic(name, 0, true, false);
}

CONSOLE_COMMAND(cd_stop)
{
	I_CDStop();
}

CONSOLE_COMMAND(cd_eject)
{
	I_CDEject();
}

CONSOLE_COMMAND(cd_close)
{
	I_CDCloseTray();
}

CONSOLE_COMMAND(cd_pause)
{
	I_CDPause();
}

CONSOLE_COMMAND(cd_resume)
{
	I_CDResume();
}

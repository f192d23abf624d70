// The music playlist and its console commands. A playlist file is read once
// into owned strings, so it cannot change between reading and use; a line
// longer than any buffer is still one entry. Entries come from the local
// user's own file, so they may name files as well as lumps.
#include "sound/music/i_playlist.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "console/c_dispatch.h"
#include "core/m_misc.h"
#include "core/m_print.h"
#include "sound/music/i_musinfo.h"
#include "sound/s_music.h"

FMusicPlaylist::FMusicPlaylist() = default;

FMusicPlaylist::FMusicPlaylist(const char *path)
{
	Load(path);
}

FMusicPlaylist::~FMusicPlaylist() = default;

bool FMusicPlaylist::NextEntry(FILE *file, std::string &entry)
{
	for (;;)
	{
		entry.clear();
		int c;
		while ((c = fgetc(file)) != EOF && c != '\n')
			entry.push_back(char(c));
		if (c == EOF && entry.empty())
			return false;
		size_t start = 0;
		while (start < entry.size() && entry[start] >= 1 && entry[start] <= 32)
			++start;
		entry.erase(0, start);
		if (entry.empty() || entry[0] == '#')
			continue;
		std::vector<char> path(entry.begin(), entry.end());
		path.push_back('\0');
		FixPathSeparators(path.data());
		entry = path.data();
		return true;
	}
}

bool FMusicPlaylist::Load(const char *path)
{
	Entries.clear();
	Position = 0;
	FILE *file = fopen(path, "r");
	if (file == nullptr)
		return false;
	for (std::string entry; NextEntry(file, entry);)
		Entries.push_back(std::move(entry));
	fclose(file);
	return !Entries.empty();
}

const char *FMusicPlaylist::GetSong(int32_t index) const
{
	if (index < 0 || index >= GetNumSongs())
		return nullptr;
	return Entries[size_t(index)].c_str();
}

int32_t FMusicPlaylist::StepForward()
{
	if (++Position >= GetNumSongs())
		Position = 0;
	C_DebugPrint("Playlist advanced to song %d\n", Position);
	return Position;
}

int32_t FMusicPlaylist::StepBack()
{
	if (--Position < 0)
		Position = GetNumSongs() - 1;
	C_DebugPrint("Playlist backed up to song %d\n", Position);
	return Position;
}

int32_t FMusicPlaylist::JumpTo(int32_t position)
{
	Position = position >= 0 && position < GetNumSongs() ? position : 0;
	C_DebugPrint("Playlist position set to %d\n", Position);
	return Position;
}

void FMusicPlaylist::Shuffle()
{
	// The order of the user's own music is no game state: the C library's
	// generator is fine here.
	const size_t count = Entries.size();
	for (size_t i = 0; i < count; ++i)
		std::swap(Entries[i], Entries[i + size_t(rand()) % (count - i)]);
	Position = 0;
}

void S_PlaylistPlay(EPlaylistDirection direction)
{
	FMusicPlaylist *playlist = MusicFrontEnd.Playlist;
	if (playlist == nullptr)
		return;
	if (playlist->GetNumSongs() == 0)
	{
		S_EndPlaylist();
		return;
	}
	const int32_t start = playlist->GetPosition();
	S_HaltMusic(true);
	do
	{
		const std::string entry = playlist->GetSong(playlist->GetPosition());
		if (S_SwitchMusicFrom(MUSIC_FromLocalUser, entry.c_str(), 0, false, true))
			return;
		if (direction == PLAYLIST_Backward)
			playlist->StepBack();
		else
			playlist->StepForward();
	} while (playlist->GetPosition() != start);
	S_EndPlaylist();
	C_Print("Cannot play anything in the playlist.\n");
}

void S_UpdatePlaylist()
{
	FMusicPlaylist *playlist = MusicFrontEnd.Playlist;
	if (playlist == nullptr)
		return;
	if (MusicFrontEnd.CurrentSong != nullptr && I_SongIsPlaying(MusicFrontEnd.CurrentSong))
		return;
	playlist->StepForward();
	S_PlaylistPlay(PLAYLIST_Forward);
}

namespace
{
constexpr const char *NoPlaylist = "No playlist is playing.\n";

// The playlist the commands step through, or null after saying there is none.
FMusicPlaylist *PlayingList()
{
	if (MusicFrontEnd.Playlist == nullptr)
		C_Print("%s", NoPlaylist);
	return MusicFrontEnd.Playlist;
}
}  // namespace

CONSOLE_COMMAND(playlist)
{
	const int argc = args.ArgCount();
	if (argc < 2 || argc > 3)
	{
		C_Print("playlist <playlist.m3u> [<position>|shuffle]\n");
		return;
	}
	FMusicFrontEnd &music = MusicFrontEnd;
	if (music.Playlist == nullptr)
		music.Playlist = new FMusicPlaylist;
	if (!music.Playlist->Load(args.Arg(1)))
	{
		S_EndPlaylist();
		return;
	}
	if (argc == 3)
	{
		if (strcasecmp(args.Arg(2), "shuffle") == 0)
			music.Playlist->Shuffle();
		else
			music.Playlist->JumpTo(int32_t(atoi(args.Arg(2))));
	}
	S_PlaylistPlay(PLAYLIST_Forward);
}

CONSOLE_COMMAND(playlistpos)
{
	FMusicPlaylist *playlist = PlayingList();
	if (playlist == nullptr)
		return;
	if (args.ArgCount() < 2)
	{
		C_Print("playlistpos <position>\n");
		return;
	}
	playlist->JumpTo(int32_t(atoi(args.Arg(1))) - 1);
	S_PlaylistPlay(PLAYLIST_Forward);
}

CONSOLE_COMMAND(playlistnext)
{
	FMusicPlaylist *playlist = PlayingList();
	if (playlist == nullptr)
		return;
	playlist->StepForward();
	S_PlaylistPlay(PLAYLIST_Forward);
}

CONSOLE_COMMAND(playlistprev)
{
	FMusicPlaylist *playlist = PlayingList();
	if (playlist == nullptr)
		return;
	playlist->StepBack();
	S_PlaylistPlay(PLAYLIST_Backward);
}

CONSOLE_COMMAND(playliststatus)
{
	FMusicPlaylist *playlist = PlayingList();
	if (playlist == nullptr)
		return;
	C_Print("Song %d of %d:\n%s\n", playlist->GetPosition() + 1, playlist->GetNumSongs(),
	        playlist->GetSong(playlist->GetPosition()));
}

// The music front end: what plays. Songs are started by name (a music lump,
// "*" for the level's music, or ",CD," and a track with an optional comma
// and hexadecimal disc id), one at a time, and kept as the current song.
//
// Names from game data (map definitions, savegames, scripts, net commands
// from demos and peers) are only ever lump names: only the local user's
// console may name a file, so data cannot make the program open any file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MusInfo;
class FMusicPlaylist;

enum EMusicSource : int
{
	MUSIC_FromData = 0,      // a lump name (or a CD name)
	MUSIC_FromLocalUser = 1, // a file's path first, then a lump name
};

// The front end's state; FMusicFrontEnd{} is its reset. A test that leaves a
// song here stops it first (S_HaltMusic).
struct FMusicFrontEnd
{
	MusInfo *CurrentSong = nullptr;
	std::string CurrentName;  // empty when no music plays
	EMusicSource CurrentSource = MUSIC_FromData;
	int CurrentOrder = 0;
	bool CurrentLooping = false;
	// The song most recently stopped, for S_ResumeLastMusic.
	std::string LastName;
	EMusicSource LastSource = MUSIC_FromData;
	// A lump read into memory for a song; reused for every lump.
	std::vector<uint8_t> Cache;
	FMusicPlaylist *Playlist = nullptr;  // owned
};

extern FMusicFrontEnd MusicFrontEnd;

// Starts the music at the order; true when it plays (or already did). The
// same name again only seeks. Without force nothing changes while a playlist
// plays. A name that is found nowhere prints so and keeps the old music; any
// later failure leaves no music and gives false.
bool S_SwitchMusic(const char *name, int order, bool looping, bool force);
bool S_SwitchMusicFrom(EMusicSource source, const char *name, int order, bool looping, bool force);
// A song that plays once.
void S_PlayMusicOnce(const char *name);
// A CD track (0: the whole disc) of the disc with the id (0: any disc).
bool S_PlayCDTrack(int track, unsigned discId, bool looping);
// Stops and deletes the current song, remembering its name; without force
// nothing happens while a playlist plays.
void S_HaltMusic(bool force);
// The current order; *name gets a new copy (CopyString) of the current music
// name, empty without music, which the caller frees with delete[].
int S_GetMusicState(char **name);
// Ends the playlist, if any.
void S_EndPlaylist();

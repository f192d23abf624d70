// The music playlist: a list of music files that replaces level and script
// music while it plays. The front end holds the one playlist (or none); music
// changes that are not forced are refused while there is one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum EPlaylistDirection : int
{
	PLAYLIST_Forward = 0,
	PLAYLIST_Backward = 1,
};

class FMusicPlaylist
{
public:
	FMusicPlaylist();
	explicit FMusicPlaylist(const char *path);
	~FMusicPlaylist();
	FMusicPlaylist(const FMusicPlaylist &) = delete;
	FMusicPlaylist &operator=(const FMusicPlaylist &) = delete;

	// Replaces the entries with those of the file; true when there is one.
	bool Load(const char *path);
	// The next entry of an open playlist file (blanks before it and comment
	// or tag lines skipped, backslashes made forward slashes); false at the
	// end of the file.
	static bool NextEntry(FILE *file, std::string &entry);

	int32_t GetPosition() const { return Position; }
	int32_t GetNumSongs() const { return int32_t(Entries.size()); }
	// Null when the index is outside the list.
	const char *GetSong(int32_t index) const;

	int32_t StepForward();
	int32_t StepBack();
	// Out of range goes to the first entry.
	int32_t JumpTo(int32_t position);
	void Shuffle();

private:
	int32_t Position = 0;
	std::vector<std::string> Entries;
};

// Plays the entry at the position, skipping unplayable ones in the direction
// until one plays; ends the playlist when none does.
void S_PlaylistPlay(EPlaylistDirection direction);
// When the playlist's song has ended, moves on to the next entry.
void S_UpdatePlaylist();

// The music playlist: a list of music files that replaces level and script
// music while it plays. The front end holds the one playlist (or none); music
// changes that are not forced are refused while there is one.
#pragma once

class FMusicPlaylist
{
public:
	FMusicPlaylist();
	~FMusicPlaylist();
	FMusicPlaylist(const FMusicPlaylist &) = delete;
	FMusicPlaylist &operator=(const FMusicPlaylist &) = delete;
};

// Stand-ins for the music playlist until it is built: a playlist holds no
// entries, and no command makes one.
#include "sound/music/i_playlist.h"

FMusicPlaylist::FMusicPlaylist() {}  // STANDIN
FMusicPlaylist::~FMusicPlaylist() {}  // STANDIN

// Level snapshots and hub statistics as the savegame sees them: the archive
// of the current level's state and the savegame chunks of the snapshots and
// statistics. Storing and restoring a snapshot at level changes is declared
// with the level flow (game/g_level.h).
#pragma once

#include <cstdint>
#include <cstdio>

class FArchive;
struct FPNGHandle;

// The version snapshots are written with.
constexpr int32_t SnapshotArchiveVersion = 748;

// The archive version in force: what the data being read was written with
// (a savegame's, or a snapshot's own); 748 while writing.
extern int32_t ArchiveVersion;

// The current level's state through an archive; returning is true when a
// level is entered again (the players then come from the travelling bodies).
void G_ArchiveLevelState(FArchive &arc, bool returning);

// The hub statistics through an archive, and as the savegame's "huBs" chunk.
void G_ArchiveHubStats(FArchive &arc);
void G_WriteHubStatsChunk(FILE *file);
void G_ReadHubStatsChunk(FPNGHandle *png);

// The savegame's snapshot chunks: "snAp", "dsNp", "viSt", "rcLs", "pcLs".
void G_WriteLevelSnapshots(FILE *file);
void G_ReadLevelSnapshots(FPNGHandle *png);

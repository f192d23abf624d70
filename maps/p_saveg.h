// The parts of a savegame or level snapshot that belong to the level itself.
// Each function writes or reads, as the archive is storing or loading.
#pragma once

class FArchive;

// Every thinker and the decal list; returning is set when a hub level is
// re-entered.
void P_SerializeThinkersAndDecals(FArchive &arc, bool returning);
// Sectors, lines and sides.
void P_ArchiveMapState(FArchive &arc);
void UnarchivePolyobjs(FArchive &arc);
// Running sound sequences and the current music name and order.
void P_ArchiveSoundsAndMusic(FArchive &arc);
// The eight player records, matching stored players to present ones.
void P_SerializePlayerSlots(FArchive &arc);

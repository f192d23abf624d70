// Sound sequences: the running sequence nodes of the level.
#pragma once

class FArchive;

// Stops every running sequence without its stop sound.
void SN_HaltAllSequences();
// Writes or reads the running sequences; loading stops the running ones first.
void SN_ArchiveSequences(FArchive &arc);
// Advances every running sequence; once per frame from the channel update.
void SN_RunSequences();
// Reads every SNDSEQ lump, then the extra lump when it is not -1.
void S_ParseSndSeq(int extraLump);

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

struct FSector;

// The kinds of sector sequence a sector's sequence number is looked up in.
enum ESectorSequenceKind : int
{
	SEQKIND_Platform = 0,
	SEQKIND_Door = 1,
};

// Starts the sector's sequence number of that kind, or one by name; mode
// picks the sequence's variant. A sector runs one sequence at a time.
void SN_StartSectorSequence(FSector *sector, int sequence, ESectorSequenceKind kind, int mode, bool noStop);
void SN_StartSectorSequenceNamed(FSector *sector, const char *name, int mode);
// Stops the sector's sequence with its stop sound.
void SN_StopSectorSequence(FSector *sector);
// Whether the sector's running sequence repeats by itself, so a mover that
// turns around need not start it again.
bool SN_SectorSequenceLooping(const FSector *sector);

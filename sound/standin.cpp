// Stand-ins for the sound subsystem until it is built: the game runs silent.
#include "sound/i_sound.h"
#include "sound/s_sound.h"
#include "sound/s_environment.h"
#include "sound/s_sndseq.h"
#include "sound/s_sndinfo.h"


FReverbEnvironment *S_PresetEnvironment(int) { return nullptr; }  // STANDIN
FReverbEnvironment *S_FindEnvironment(int) { return nullptr; }  // STANDIN
void S_SerializeEnvironment(FArchive &, FReverbEnvironment *&) {}  // STANDIN
void SN_HaltAllSequences() {}  // STANDIN
void SN_RunSequences() {}  // STANDIN
void SN_ArchiveSequences(FArchive &) {}  // STANDIN
void S_ReadSndEax() {}  // STANDIN
void SN_StartSectorSequence(FSector *, int, ESectorSequenceKind, int, bool) {}  // STANDIN
void SN_StartSectorSequenceNamed(FSector *, const char *, int) {}  // STANDIN
void SN_StopSectorSequence(FSector *) {}  // STANDIN
bool SN_SectorSequenceLooping(const FSector *) { return false; }  // STANDIN

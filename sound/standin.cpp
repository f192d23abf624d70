// Stand-ins for the sound subsystem until it is built: the game runs silent.
#include "sound/i_sound.h"
#include "sound/s_music.h"
#include "sound/s_sound.h"
#include "sound/s_environment.h"
#include "sound/s_sndseq.h"
#include "sound/s_sndinfo.h"

void S_InitData() {}  // STANDIN
void S_PauseAudio(bool) {}  // STANDIN
void S_ResumeAudio() {}  // STANDIN
void S_LevelSoundSetup() {}  // STANDIN

void S_PlayMusicOnce(const char *) {}  // STANDIN
bool S_SwitchMusic(const char *, int, bool) { return false; }  // STANDIN


FReverbEnvironment *S_PresetEnvironment(int) { return nullptr; }  // STANDIN
FReverbEnvironment *S_FindEnvironment(int) { return nullptr; }  // STANDIN
void S_SerializeEnvironment(FArchive &, FReverbEnvironment *&) {}  // STANDIN
void SN_HaltAllSequences() {}  // STANDIN
void SN_RunSequences() {}  // STANDIN
uint32_t S_ResolveActorPlayerSound(AActor *, uint32_t) { return 0; }  // STANDIN
void SN_ArchiveSequences(FArchive &) {}  // STANDIN
void S_LoadSoundData(uint32_t) {}  // STANDIN
void S_ClearMusicVolumes() {}  // STANDIN
void S_ClearPlayerSounds() {}  // STANDIN
void S_ClearAmbientSounds() {}  // STANDIN
void SN_StartSectorSequence(FSector *, int, ESectorSequenceKind, int, bool) {}  // STANDIN
void SN_StartSectorSequenceNamed(FSector *, const char *, int) {}  // STANDIN
void SN_StopSectorSequence(FSector *) {}  // STANDIN

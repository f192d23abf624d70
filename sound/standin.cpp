// Stand-ins for the sound subsystem until it is built: the game runs silent.
#include "sound/i_sound.h"
#include "sound/s_music.h"
#include "sound/s_sound.h"
#include "sound/s_environment.h"
#include "sound/s_sndseq.h"
#include "sound/s_sndinfo.h"
#include "sound/s_playersounds.h"
#include "core/sc_man.h"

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
void S_ClearPlayerSounds() {}  // STANDIN

// The player-sound commands read their four arguments and drop them.
namespace
{
void SkipPlayerSoundArguments(FScriptScanner &sc)
{
	for (int k = 0; k < 4; ++k)
		sc.SC_RequireString();
}
}  // namespace
void S_ParsePlayerSound(FScriptScanner &sc) { SkipPlayerSoundArguments(sc); }  // STANDIN
void S_ParsePlayerSoundDup(FScriptScanner &sc) { SkipPlayerSoundArguments(sc); }  // STANDIN
void S_ParsePlayerAlias(FScriptScanner &sc) { SkipPlayerSoundArguments(sc); }  // STANDIN
void S_ParsePlayerCompat(FScriptScanner &sc) { SkipPlayerSoundArguments(sc); }  // STANDIN
void S_FinishPlayerClasses() {}  // STANDIN
void S_ApplySavedPlayerSounds() {}  // STANDIN

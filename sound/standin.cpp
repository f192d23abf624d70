// Stand-ins for the sound subsystem until it is built: the game runs silent.
#include "sound/i_sound.h"
#include "sound/s_sound.h"
#include "sound/s_environment.h"
#include "sound/s_sndinfo.h"


FReverbEnvironment *S_PresetEnvironment(int) { return nullptr; }  // STANDIN
FReverbEnvironment *S_FindEnvironment(int) { return nullptr; }  // STANDIN
void S_SerializeEnvironment(FArchive &, FReverbEnvironment *&) {}  // STANDIN
void S_ReadSndEax() {}  // STANDIN

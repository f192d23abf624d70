// The sound definitions loaded from one resource file (the file name, set per
// harness, says which kind: a SNDINFO text, or an RFF archive of sound
// descriptors and raw samples), each game's sections read in turn.
#include <cstring>

#include "core/m_alloc.h"
#include "core/w_containers.h"
#include "core/w_wad.h"
#include "fuzz/support/fuzzsupport.h"
#include "game/d_gameprofile.h"
#include "sound/s_soundtable.h"
#include "sound/s_sndinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Fuzz_Start();
	if (size > size_t(INT32_MAX))
		return 0;
	Fuzz_Run([&] {
		Fuzz_AttachAsOnlyFile(QUORL_FUZZ_FILE_NAME, data, size);
		for (EGameType game : {GAME_Tesk, GAME_Morvane})
		{
			GameProfile.GameType = game;
			Fuzz_Run([] { S_LoadSoundDefs(); });
		}
	});
	S_ClearSoundData();
	Wads.Clear();
	return 0;
}

// A WAD holding a map named MAP01: its lumps located and read into the level
// as a map starts, the nodes built when its node lumps are missing or bad,
// the blockmap built or checked, and the derived data made.
#include <cstring>

#include "core/m_alloc.h"
#include "core/w_containers.h"
#include "core/w_wad.h"
#include "fuzz/support/fuzzsupport.h"
#include "game/d_gameprofile.h"
#include "maps/p_loadmap.h"
#include "maps/p_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Fuzz_Start();
	if (size > size_t(INT32_MAX))
		return 0;
	GameProfile.GameType = GAME_Tesk;
	Fuzz_Run([&] {
		Fuzz_AttachAsOnlyFile("fuzz.wad", data, size);
		FMapRecord *record = P_LocateMap("MAP01");
		if (record == nullptr)
			return;
		FMapLoadResult result;
		try
		{
			P_LoadMapGeometry(*record, result);
		}
		catch (...)
		{
			P_CloseMapRecord(record);
			throw;
		}
		P_CloseMapRecord(record);
	});
	P_FreeMapGeometry();
	Wads.Clear();
	return 0;
}

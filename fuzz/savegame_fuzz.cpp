// A savegame file loaded as the load command loads one: the PNG container,
// the identity and version checks, the files it needs and the map it names.
// The fuzz run has no game data, so a savegame that passes those checks ends
// in the refusal of its map.
#include "fuzz/support/fuzzsupport.h"
#include "game/g_gamestate.h"
#include "game/g_save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Fuzz_Start();
	const std::string &path = Fuzz_WriteScratchFile("fuzz.qls", data, size);
	Fuzz_Run([&] {
		G_RequestLoadGame(path.c_str());
		G_ReadSaveGame();
	});
	Game.PendingAction = GA_Nothing;
	return 0;
}

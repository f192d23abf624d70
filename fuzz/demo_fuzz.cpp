// A demo file: its chunks read as playback starts, then its body played tic
// by tic for the first player (net commands and packed moves) until it ends
// or the tic budget runs out.
#include "fuzz/support/fuzzsupport.h"
#include "game/d_ticcmd.h"
#include "game/g_demo.h"
#include "game/g_gamestate.h"

namespace
{
constexpr int MaxTics = 2000;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Fuzz_Start();
	Fuzz_Run([&] {
		G_SetDemoBytesForTest(data, size);
		char map[9] = {};
		if (!G_ReadDemoHeader(map))
			return;
		FTicCmd cmd{};
		for (int tic = 0; tic < MaxTics && Game.DemoPlayback; ++tic)
			G_PlayDemoTic(&cmd, 0);
	});
	G_CancelDemoPlayback();
	Game.DemoPlayback = false;
	return 0;
}

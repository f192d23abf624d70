// mixprobe: plays one sound through the whole path (sound table, channels,
// renderer, mixer, SDL device) for a measurement outside the engine, e.g.
// with SDL's disk audio driver writing the device's output to a file.
//
//   mixprobe [+variable value]... FILE LUMP CODE X Y
//
// FILE is the only resource and LUMP a sound in it; the listener stands at
// (0, 0) facing east, the sound starts at (X, Y, 0) map units with
// attenuation code CODE, and the channel update runs at 35 Hz for 2 s.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "core/w_wad.h"
#include "game/g_game.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "sound/i_sound.h"
#include "sound/s_audiolock.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"

int main(int argc, char **argv)
{
	int at = 1;
	C_EnableCVarCallbacks();
	for (; at + 1 < argc && argv[at][0] == '+'; at += 2)
	{
		const std::string line = std::string(argv[at] + 1) + " \"" + argv[at + 1] + "\"";
		C_RunCommand(line.c_str(), 0);
	}
	if (argc - at != 5)
	{
		fprintf(stderr, "usage: mixprobe [+variable value]... FILE LUMP CODE X Y\n");
		return 2;
	}
	FWadListNode *list = nullptr;
	W_AppendFileList(&list, argv[at]);
	W_InitMultipleFiles(&list);
	const int lump = W_FindLumpNum(argv[at + 1], NSP_SOUNDS);
	if (lump < 0)
	{
		fprintf(stderr, "mixprobe: no lump %s\n", argv[at + 1]);
		return 2;
	}
	S_AddSoundRecord("{ no sound }", -1);
	const int id = int(S_AddSoundRecord("probe", lump));
	S_RebuildSoundHash();

	I_InitSoundSystem();
	S_Init();
	AActor *listener = new AActor();
	listener->X = listener->Y = listener->Z = 0;
	listener->Angle = 0;
	listener->cursector = nullptr;
	G_Players[Game.ConsolePlayerNumber].viewTarget = listener;

	const fixed_t x = fixed_t(strtol(argv[at + 3], nullptr, 10) * 65536);
	const fixed_t y = fixed_t(strtol(argv[at + 4], nullptr, 10) * 65536);
	S_SoundAtPosition(x, y, 0, 0, id, 1.0f, int(strtol(argv[at + 2], nullptr, 10)));
	const auto start = std::chrono::steady_clock::now();
	for (int tic = 0; tic < 70; ++tic)
	{
		{
			FAudioLock lock;
			S_RefreshChannels(listener);
		}
		std::this_thread::sleep_until(start + std::chrono::microseconds(1000000 / 35 * (tic + 1)));
	}
	G_Players[Game.ConsolePlayerNumber].viewTarget = nullptr;
	S_Shutdown();
	I_DeleteSoundRenderer();
	delete listener;
	return 0;
}

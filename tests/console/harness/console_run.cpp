// console_run: runs the console's "+" arguments the way the program's start-up
// does, without the rest of start-up, so whole command lines can be tried from
// a shell or a test.
//
//   console_run [-startup] [-tics N] +command args... +command...
//
// The arguments become the program's command line; the game state is the
// full-screen console, or with -startup the start-up state, in which most
// commands are held back until the one tic of thinkers that ends start-up
// (run here in the full-console state, as start-up does). Then N tics of
// thinkers run, for the waits, and the exit functions. It never starts another
// program and always returns 0.
#include <cstdlib>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "core/m_argv.h"
#include "game/g_game.h"
#include "platform/i_main.h"

namespace
{
// Waiting and stored commands are thinkers; they run when the thinkers tick.
void RunThinkerTic()
{
	// THINKERS: once the object model exists, one tic of thinkers
	// (DThinker::TickAllThinkers) and the end-of-tic clean-up
	// (DObject::DestroyPendingObjects) run here.
}
}  // namespace

int main(int argc, char **argv)
{
	ProgramArgs.SetFromArgv(argc, argv);
	const bool startup = ProgramArgs.FindSwitch("-startup") != 0;
	const char *ticsValue = ProgramArgs.SwitchValue("-tics");
	const int tics = ticsValue != nullptr ? atoi(ticsValue) : 0;

	GameState = startup ? GS_Startup : GS_FullConsole;
	C_EnableCVarCallbacks();
	C_RunPlusArguments();

	if (startup)
	{
		GameState = GS_FullConsole;
		RunThinkerTic();
		GameState = GS_Startup;
	}
	for (int i = 0; i < tics; ++i)
		RunThinkerTic();

	I_CallTermFunctions();
	return 0;
}

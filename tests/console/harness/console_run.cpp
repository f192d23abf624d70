// console_run: runs the console's "+" arguments the way the program's start-up
// does, without the rest of start-up, so whole command lines can be tried from
// a shell or a test.
//
//   console_run [x.cfg...] [-startup] [-tics N] [-config PATH [-gametype N]]
//               +command args... +command...
//
// The arguments become the program's command line, with response files
// ("@file") expanded, and the program directory is the harness's own, as the
// program sets them. The game state is the full-screen console, or with
// -startup the start-up state, in which most commands are held back until the
// one tic of thinkers that ends start-up (run here in the full-console state,
// as start-up does). Then N tics of thinkers run, for the waits, and the exit
// functions.
//
// With -config the configuration file takes part as in start-up, for the game
// of -gametype (a game type bit, 1 when not given): the defaults are loaded,
// the game's sections read, its autoexec files and the ".cfg" arguments run
// before the "+" commands, its weapon slots read after them, and the exit
// functions save the file. Without -config there is no configuration. It never
// starts another program and always returns 0.
#include <cstdlib>

#include "console/c_console.h"
#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/gameconfigfile.h"
#include "console/m_config.h"
#include "console/m_files.h"
#include "core/dobject.h"
#include "core/dthinker.h"
#include "core/m_argv.h"
#include "core/objectclass.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "platform/i_main.h"

namespace
{
// Waiting and stored commands are thinkers; they run when the thinkers tick.
void RunThinkerTic()
{
	DThinker::TickAllThinkers();
	DObject::DestroyPendingObjects();
}

// The command files of start-up: the game's autoexec files, then the ".cfg"
// arguments.
void RunStartupCommandFiles(const char *game)
{
	DArgs autoexec;
	if (game != nullptr)
		GameConfig->AddAutoexecFiles(&autoexec, game);
	for (int i = 0; i < autoexec.ArgCount(); ++i)
		C_RunConfigFile(autoexec.ArgAt(i), true);
	DArgs *files = ProgramArgs.CollectFileArgs(nullptr, ".cfg", false);
	for (int i = 0; i < files->ArgCount(); ++i)
		C_RunConfigFile(files->ArgAt(i), true);
	delete files;
}
}  // namespace

int main(int argc, char **argv)
{
	// As start-up registers them: the console's clean-up, which runs the
	// atexit commands, comes last of the exit functions.
	I_AtTerm(DObject::StaticShutdown);
	FObjectClass::RegisterAllClasses();
	I_AtTerm(C_DeinitConsole);
	ProgramArgs.SetFromArgv(argc, argv);
	I_ComputeProgramDirectory(ProgramDirectory, sizeof(ProgramDirectory), argc > 0 ? argv[0] : nullptr,
		I_ReadSelfPath);
	M_ExpandResponseFiles();
	const bool startup = ProgramArgs.FindSwitch("-startup") != 0;
	const char *ticsValue = ProgramArgs.SwitchValue("-tics");
	const int tics = ticsValue != nullptr ? atoi(ticsValue) : 0;
	if (const char *type = ProgramArgs.SwitchValue("-gametype"))
		GameProfile.GameType = uint32_t(strtoul(type, nullptr, 10));
	const bool configured = ProgramArgs.SwitchValue("-config") != nullptr;
	const char *game = M_GameNameForType(GameProfile.GameType);

	// The file is read in the start-up state, in which settings apply at once.
	Game.GameState = GS_Startup;
	if (configured)
	{
		M_LoadDefaults();
		if (game != nullptr)
			GameConfig->ReadGameSections(game);
	}
	Game.GameState = startup ? GS_Startup : GS_FullConsole;
	C_EnableCVarCallbacks();
	if (configured)
		RunStartupCommandFiles(game);
	C_RunPlusArguments();
	if (configured && game != nullptr)
		GameConfig->ReadWeaponSlots(game);

	if (startup)
	{
		Game.GameState = GS_FullConsole;
		RunThinkerTic();
		Game.GameState = GS_Startup;
	}
	for (int i = 0; i < tics; ++i)
		RunThinkerTic();

	I_CallTermFunctions();
	return 0;
}

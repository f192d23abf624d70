// The start-up driver: brings every subsystem up in a fixed order, one line
// per stage printed before the stage runs (so a failure follows the name of
// what failed), chooses what to run from the command line and enters the main
// loop, which never returns.
//
// The order matters in several places: the "+" commands run before the game
// data is loaded, so a command other than the few that act at once is stored
// and runs in the one thinker tic near the end; the game switches are read
// after the variables' first callbacks; the start-up screen lives from its
// stage until just before the real display replaces the start-up canvas.
#include "game/d_startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "actordefs/info.h"
#include "console/c_console.h"
#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "console/gameconfigfile.h"
#include "console/m_config.h"
#include "console/m_files.h"
#include "core/dobject.h"
#include "core/dthinker.h"
#include "core/m_argv.h"
#include "core/m_misc.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "core/stringtable.h"
#include "core/w_wad.h"
#include "game/d_files.h"
#include "game/d_gamedata.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/d_netgame.h"
#include "game/d_recover.h"
#include "game/d_title.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_playercmds.h"
#include "game/g_save.h"
#include "game/gp2x_exit.h"
#include "game/teaminfo.h"
#include "maps/p_setup.h"
#include "objects/decals.h"
#include "platform/i_error.h"
#include "platform/i_input.h"
#include "platform/i_main.h"
#include "platform/i_system.h"
#include "platform/st_start.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "sound/i_sound.h"
#include "sound/s_sound.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"
#include "video/v_draw.h"
#include "video/v_modes.h"
#include "video/v_text.h"
#include "video/v_video.h"

namespace
{
constexpr int StageTextColor = 63;
constexpr int ScreenTestColor = 9;
constexpr int ScreenTestY = 120;
// Frames of a game started from the command line that show no wipe.
constexpr int DirectStartNoWipeFrames = 35;

// Add-ons named on the command line without a switch, by extension, after
// those of "-file".
const char *const PlainFileExtensions[] = {".zip", ".pk3", ".txt"};
const char *const StartupTextKeys[] = {"STARTUP1", "STARTUP2", "STARTUP3", "STARTUP4", "STARTUP5"};

// ---- Standard output and error -------------------------------------------

// Points the stream's descriptor at the file. Only the descriptor under the
// stream changes, so a file that cannot be opened leaves the stream where it
// was, with a warning on it, instead of losing everything printed later.
void RedirectStream(FILE *stream, int descriptor, const char *path)
{
	fflush(stream);
	const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
	if (file < 0)
	{
		fprintf(stream, "Could not open %s for logging: %s\n", path, strerror(errno));
		fflush(stream);
		return;
	}
	if (file == descriptor)
		return;
	const bool moved = dup2(file, descriptor) >= 0;
	const int error = errno;
	close(file);
	if (!moved)
	{
		fprintf(stream, "Could not log to %s: %s\n", path, strerror(error));
		fflush(stream);
	}
}

void StartStandardLogging()
{
	if (ProgramArgs.FindSwitch("-stdlog") == 0)
		return;
	RedirectStream(stdout, STDOUT_FILENO, "stdout.txt");
	RedirectStream(stderr, STDERR_FILENO, "stderr.txt");
	fputs("Standard output and error logging... \n", stdout);
	fflush(stdout);
}

// ---- Stages --------------------------------------------------------------

const char *GameName()
{
	return D_GameName(GameProfile.GameType);
}

void SetUpProcess()
{
	StartStandardLogging();
	GP2X_InstallExitHandler();
	srand(I_GetMilliseconds());

	I_AtTerm(DObject::StaticShutdown);
	FObjectClass::RegisterAllClasses();
	I_AtTerm(C_DeinitConsole);

	Game.GameState = GS_Startup;
	I_DetectSystemLanguage();

	RandomGlobalSeed = uint32_t(time(nullptr));
	FRandomStream::SeedAll();
}

void LoadDefaults()
{
	M_ExpandResponseFiles();
	C_Print("M_LoadDefaults: Load system defaults.\n");
	M_LoadDefaults();
}

void AddGameAddOns(int dataSet)
{
	const FRefString voices = D_LocateFile("qvox.wad", nullptr, true);
	if (!voices.IsEmpty())
		D_AddResourceFile(voices.GetChars());

	FRefString skins = ProgramDirectory;
	skins += "skins";
	D_AddSkinDirectory(skins.GetChars());
	skins = ProgramDirectory;
	skins += ".quorl/skins";
	D_AddSkinDirectory(skins.GetChars());

	D_AddAutoloadSection("Global.Autoload");
	FRefString section = GameName();
	section += ".Autoload";
	D_AddAutoloadSection(section.GetChars());
	const FDataSetTitle *title = D_DataSetTitleRecord(dataSet);
	if (title != nullptr && title->SecondName != nullptr)
	{
		section = title->SecondName;
		section += ".Autoload";
		D_AddAutoloadSection(section.GetChars());
	}
}

void FindGameData()
{
	const FRefString package = D_LocateFile("quorl.pk3", nullptr, true);
	if (package.IsEmpty())
		I_DieWithError("Cannot find quorl.pk3");
	const int dataSet = D_ChooseGameData(package.GetChars());
	GameConfig->ReadGameSections(GameName());
	AddGameAddOns(dataSet);
}

void RunConfigFiles(DArgs *files)
{
	for (int i = 0; i < files->ArgCount(); ++i)
		C_RunConfigFile(files->ArgAt(i), true);
	delete files;
}

void RunCommandFiles()
{
	auto *autoexec = new DArgs;
	GameConfig->AddAutoexecFiles(autoexec, GameName());
	RunConfigFiles(autoexec);
	RunConfigFiles(ProgramArgs.CollectFileArgs(nullptr, ".cfg", false));
	C_RunPlusArguments();
}

void AddPatternsOf(DArgs *names)
{
	for (int i = 0; i < names->ArgCount(); ++i)
		D_AddFilePattern(names->ArgAt(i));
	delete names;
}

void AddCommandLineFiles()
{
	AddPatternsOf(ProgramArgs.CollectFileArgs("-file", ".wad", true));
	for (const char *extension : PlainFileExtensions)
		AddPatternsOf(ProgramArgs.CollectFileArgs(nullptr, extension, false));
}

void OpenResources()
{
	C_Print("W_Init: Init WADfiles.\n");
	W_InitMultipleFiles(D_LoadList());
	LANG_ReloadAll();
	C_InitChat();
}

void StartMachineAndScreen()
{
	C_Print("I_Init: Setting up machine state.\n");
	I_Init();
	I_InitSoundSystem();
	C_Print("V_Init: allocate screen.\n");
	V_InitScreen();
	C_Print("GP2X_InputInit: Initialize Pad input.\n");
	GP2X_InputInit();
	C_EnableCVarCallbacks();
	C_Print("S_Init: Setting up sound.\n");
	S_Init();

	ScreenFrameBuffer->Start2DDrawing(false);
	V_DrawTextLine(ScreenFrameBuffer, ScreenTestColor, 0, ScreenTestY, "Testing 123", DRAW_End);
	ScreenFrameBuffer->Present();

	C_Print("ST_Init: Init startup screen.\n");
	StartupScreen = ST_Init(R_CountTextureLumps() + 5);
}

void AddStartupLines()
{
	if (deathmatch != 0)
		StartupScreen->AddStartupLine("DeathMatch...");
	if (sv_nomonsters)
		StartupScreen->AddStartupLine("No Monsters...");
	if (sv_monsterrespawn)
		StartupScreen->AddStartupLine("Respawning...");
	if (D_AutoStart)
	{
		FRefString line;
		line.Printf("Warp to map %s, Skill %d ", D_StartMap, int(skill) + 1);
		StartupScreen->AddStartupLine(line.GetChars());
	}
}

void ReadDefinitions()
{
	G_SetDefaultEpisodes();
	C_Print("G_ParseMapInfo: Load map definitions.\n");
	G_ParseMapInfo();
	C_Print("S_InitData: Load sound definitions.\n");
	S_InitData();
	C_Print("TEAMINFO_Init: Load team definitions.\n");
	TM_ParseTeamInfo();
}

void SetUpActorClasses()
{
	InitActorInfo();
	GameConfig->ReadWeaponSlots(GameName());
	P_SetupBuiltinPlayerClasses();
	D_ExecuteKeyConfLumps();
	if (PlayerClassList.empty())
		I_DieWithError("No player classes defined");
	ApplyGameDefaults();
	StartupScreen->ShowProgress();
}

void StartRendererAndDecals()
{
	C_Print("R_Init: Init %s refresh subsystem.\n", GameName());
	StartupScreen->ShowStageText("Loading graphics", StageTextColor);
	R_Init();
	C_Print("DecalLibrary: Load decals.\n");
	FDecalCatalog::Clear();
	FDecalCatalog::ReadDecalDefinitions();
}

void PrintStartupTexts()
{
	for (const char *key : StartupTextKeys)
	{
		const char *text = LANG_Check(key);
		if (text != nullptr && text[0] != '\0')
			C_Print("%s\n", text);
	}
}

void SetUpBots()
{
	DArgs *bots = ProgramArgs.CollectFileArgs("-bots", "", false);
	BotController.spawnIndex = 0;
	if (bots->ArgCount() == 0)
	{
		delete bots;
		BotController.spawnList = nullptr;
		BotController.wantedCount = 0;
		return;
	}
	BotController.spawnList = bots;
	BotController.wantedCount = bots->ArgCount();
}

void StartPlay()
{
	C_Print("M_Init: Init miscellaneous info.\n");
	M_Init();
	C_Print("P_Init: Init Playloop state.\n");
	StartupScreen->ShowStageText("Init game engine", StageTextColor);
	P_InitPlaySim();

	const int statusBarScript = W_FindLumpNum("SBARINFO");
	if (statusBarScript >= 0)
	{
		C_Print("ParseSBarInfo: Loading custom status bar definition.\n");
		ST_LoadSBarInfo(statusBarScript);
		I_AtTerm(FreeSBarInfoScript);
	}

	C_Print("D_CheckNetGame: Checking network game status.\n");
	StartupScreen->ShowStageText("Checking network game status.", StageTextColor);
	D_CheckNetGame();
	C_LockNoSetCVars();
}

// The commands stored during start-up run here, as in the full-screen
// console.
void RunStartupThinkerTic()
{
	Game.GameState = GS_FullConsole;
	D_BeginNetCmdTic();
	DObject::ResetDestroyStats();
	DThinker::TickAllThinkers();
	DObject::DestroyPendingObjects();
	Game.GameState = GS_Startup;
}

void RequestSavegame()
{
	const char *value = ProgramArgs.SwitchValue("-loadgame");
	if (value == nullptr)
		return;
	FRefString path = value;
	path.ReplaceEachChar('\\', '/');
	DefaultExtensionString(path, ".qls");
	G_RequestLoadGame(path.GetChars());
}

void StartGameOrTitles()
{
	RequestSavegame();
	// With a savegame to load, a demo being recorded gets its header once the
	// savegame is in: a header written now would name no map and could never
	// be played back.
	if (Game.PendingAction == GA_LoadGame)
		return;
	// A "map" or "open" command among the stored commands has already asked
	// for its game: the title pages would cancel it.
	if (Game.PendingAction == GA_DeferredNewGame && !D_AutoStart && !Game.NetworkGame)
		return;
	if (!D_AutoStart && !Game.NetworkGame)
	{
		D_RestartTitleSequence();
		return;
	}
	D_NoWipeFrames = DirectStartNoWipeFrames;
	G_ResolveWarpName(D_StartMap, true);
	if (DemoRecording)
		G_WriteDemoHeader(D_StartMap);
	// A map that fails its checks is reported as in the main loop, which then
	// runs on with the console: bad data must not end the program.
	try
	{
		G_BeginNewGame(D_StartMap, false);
	}
	catch (const CRecoverableError &error)
	{
		if (error.GetMessage()[0] != '\0')
			C_PrintAtLevel(PL_WARNING, "\n%s\n", error.GetMessage());
		D_RecoverFromError();
	}
}

[[noreturn]] void RunWhatWasAsked()
{
	DArgs *demos = ProgramArgs.CollectFileArgs("-playdemo", ".lmp", false);
	if (demos->ArgCount() > 0)
	{
		const FRefString demo = demos->ArgAt(0);
		delete demos;
		DemoPlayedAlone = true;
		G_RequestDemoPlayback(demo.GetChars());
		D_TeskLoop();
	}
	delete demos;

	if (const char *timed = ProgramArgs.SwitchValue("-timedemo"))
	{
		G_RequestTimedDemo(timed);
		D_TeskLoop();
	}

	StartGameOrTitles();
	I_AtTerm(D_QuitNetGame);
	C_Print("D_TeskLoop: Game Loop Begin.\n");
	D_TeskLoop();
}
}  // namespace

void D_Startup()
{
	SetUpProcess();
	LoadDefaults();
	FindGameData();
	RunCommandFiles();
	AddCommandLineFiles();
	OpenResources();
	StartMachineAndScreen();

	C_Print("P_Init: Checking cmd-line parameters...\n");
	D_ReadGameSwitches();
	AddStartupLines();
	ReadDefinitions();
	D_CheckSkillSwitch();
	SetUpActorClasses();
	StartRendererAndDecals();
	D_ApplyStartupPatches();
	PrintStartupTexts();
	SetUpBots();
	StartPlay();
	RunStartupThinkerTic();

	// Playback starts a new game on the map, so a recording of a restored
	// savegame could never be played back; and one buffer holds the demo
	// being recorded or the one being played, never both.
	if (const char *demo = ProgramArgs.SwitchValue("-record"))
	{
		if (ProgramArgs.FindSwitch("-loadgame") != 0)
			C_Print("Cannot record a demo of a loaded game\n");
		else if (ProgramArgs.FindSwitch("-playdemo") != 0 || ProgramArgs.FindSwitch("-timedemo") != 0)
			C_Print("Cannot record a demo while playing one back\n");
		else
		{
			G_BeginDemoRecording(demo);
			D_AutoStart = true;
		}
	}
	DeleteStartupScreen();

	C_Print("V_Init2: Initialise surfaces.\n");
	V_ChangeMode();
	RunWhatWasAsked();
}

// The game tic: everything the game does once per 1/35 second, in one fixed
// order so that every machine of a network game and every demo playback run
// the same simulation. Game actions requested anywhere are only performed
// here, at the start of a tic, and the players' commands of the tic reach
// their records here before the world moves.
#include <cstring>

#include "console/c_console.h"
#include "console/c_print.h"
#include "console/m_screenshot.h"
#include "core/m_random.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/d_title.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_save.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "play/actors/p_tick.h"
#include "ui/menus/am_automap.h"
#include "ui/menus/f_finale.h"
#include "ui/menus/wi_intermission.h"

FRefString SaveFileName;
char SaveDescription[SaveDescriptionSize];
FRefString ScreenshotFileName;

namespace
{
// A forward speed above this is more than running allows without turbo.
constexpr int TurboForwardSpeed = 12800;
// Each player in turn is checked for turbo once every 8 x 32 tics.
constexpr int TurboCheckInterval = 32;

void EnterStoredLevel() { G_EnterLevel(-1, false); }

void WriteRequestedSave()
{
	G_WriteSaveGame(false, SaveFileName.GetChars(), SaveDescription);
	SaveFileName = "";
	memset(SaveDescription, 0, sizeof(SaveDescription));
}

// Set while a screenshot waits for the first frame of the game: asked for on
// the command line, it comes before anything was shown and would be all black.
// That frame is the one drawn after the first tic, which starts the title
// pages or the level.
bool ScreenshotAwaitsFrame;

void TakeRequestedScreenshot()
{
	M_ScreenShot(ScreenshotFileName.GetChars());
	ScreenshotFileName = "";
}

// How each game action is performed. The performers of the actions that
// change level, game or demo set the next action themselves; the others are
// done once their performer returns.
struct FActionPerformer
{
	void (*Perform)();
	bool EndsAction;
};

const FActionPerformer ActionPerformers[] = {
	{nullptr, true},                     // GA_Nothing
	{EnterStoredLevel, false},           // GA_LoadLevel
	{G_PerformDeferredNewGame, false},   // GA_NewGame
	{nullptr, false},                    // GA_DeferredNewGame: becomes GA_NewGame first
	{G_ReadSaveGame, false},             // GA_LoadGame
	{WriteRequestedSave, true},          // GA_SaveGame
	{G_PerformAutosave, true},           // GA_AutoSave
	{G_StartDemoPlayback, false},        // GA_PlayDemo
	{G_CompleteLevel, false},            // GA_Completed
	{F_BeginSlideshow, false},           // GA_Slideshow
	{G_AdvanceToNextLevel, false},       // GA_WorldDone
	{TakeRequestedScreenshot, true},     // GA_Screenshot
	{AM_OpenOrClose, true},              // GA_ToggleMap
	{C_ShowFullScreenConsole, true},     // GA_FullConsole
};
constexpr int ActionCount = int(sizeof(ActionPerformers) / sizeof(ActionPerformers[0]));

void PerformPendingActions()
{
	while (Game.PendingAction != GA_Nothing)
	{
		// A new game asked for now starts on the next tic.
		if (Game.PendingAction == GA_DeferredNewGame)
		{
			Game.PendingAction = GA_NewGame;
			return;
		}
		// No code asks for other values; one would otherwise never end.
		if (Game.PendingAction < 0 || Game.PendingAction >= ActionCount)
		{
			Game.PendingAction = GA_Nothing;
			return;
		}
		const FActionPerformer &performer = ActionPerformers[Game.PendingAction];
		performer.Perform();
		if (performer.EndsAction)
			Game.PendingAction = GA_Nothing;
		C_FitConsoleHeight();
	}
}

void LeaveGameState(int oldState)
{
	if (Game.GameState == oldState)
		return;
	if (oldState == GS_TitlePages)
		D_ReleaseTitlePage();
	else if (oldState == GS_Finale)
		F_EndFinale();
}

// The value every machine must compute alike for the player in this tic:
// the random streams the check follows and the body's position, facing and
// health. Sums wrap at 32 bits.
uint16_t PlayerConsistency(const FPlayer &player, uint32_t mix)
{
	const AActor *body = player.body;
	if (body == nullptr)
		return uint16_t(mix);
	const uint32_t sum = mix + uint32_t(body->X) + uint32_t(body->Y) + uint32_t(body->Z) + uint32_t(body->Angle) +
	                     uint32_t(body->Pitch);
	return uint16_t(sum ^ uint32_t(body->health));
}

void CheckConsistency(int i, int slot, uint32_t mix, int factor)
{
	FPlayer &player = G_Players[i];
	const int backup = TicRingSize * factor;
	if (Net.GameTicCount > backup && Net.ConsistencyValues[i][slot] != player.ticCmd.Consistency)
		player.outOfSync = int16_t(Net.GameTicCount - backup);
	Net.ConsistencyValues[i][slot] = PlayerConsistency(player, mix);
}

void AnnounceTurbo(int i)
{
	const FPlayer &player = G_Players[i];
	if (player.ticCmd.UserCmd.ForwardSpeed <= TurboForwardSpeed)
		return;
	if (Net.GameTicCount % TurboCheckInterval != 0 || (Net.GameTicCount / TurboCheckInterval) % MAXPLAYERS != i)
		return;
	C_Print("%s is turbo!\n", player.playerInfo.Name);
}

void RunPlayerCommands()
{
	// The network layer sets the factor up; until then every tic is a
	// command tic of its own.
	const int factor = Net.TicRepeatFactor > 0 ? Net.TicRepeatFactor : 1;
	const int slot = (Net.GameTicCount / factor) % TicRingSize;
	const bool commandTic = Net.GameTicCount % factor == 0;
	const uint32_t mix = FRandomStream::ConsistencyMix();

	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (!G_PlayerInGame[i])
			continue;
		FPlayer &player = G_Players[i];
		if (commandTic)
			D_RunPlayerNetCommands(i, slot);
		if (DemoRecording)
			G_RecordDemoTic(&Net.ReceivedTicCmds[i][slot], i, slot);
		if (Game.DemoPlayback)
			G_PlayDemoTic(&player.ticCmd, i);
		else
			player.ticCmd = Net.ReceivedTicCmds[i][slot];
		AnnounceTurbo(i);
		if (Game.NetworkGame && !player.botDriven && !MultiplayerDemo && commandTic)
			CheckConsistency(i, slot, mix, factor);
	}
}

void TickGameState()
{
	switch (Game.GameState)
	{
	case GS_Level:
		P_AdvanceWorldTic();
		AM_Tick();
		break;
	case GS_Intermission:
		WI_Tick();
		break;
	case GS_Finale:
		F_Tick();
		break;
	case GS_TitlePages:
		D_TickTitlePage();
		break;
	case GS_Startup:
		// Start-up found nothing to play: show the console.
		if (Game.PendingAction == GA_Nothing)
		{
			Game.GameState = GS_FullConsole;
			Game.PendingAction = GA_FullConsole;
		}
		break;
	case GS_TitleLevel:
		P_AdvanceWorldTic();
		break;
	default:
		break;
	}
}

// Gives a body to each player waiting for one: the reborn, and those entering
// whom their level's map starts did not place (a deathmatch places players
// here).
void PlaceWaitingPlayers(bool rebornToo)
{
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		const uint8_t state = G_Players[i].lifeState;
		if (G_PlayerInGame[i] && (state == PST_Entering || (rebornToo && state == PST_Reborn)))
			G_RespawnPlayer(i);
	}
}
}  // namespace

void G_RequestScreenshot(const char *fileName)
{
	ScreenshotFileName = fileName != nullptr ? fileName : "";
	if (D_FramesPresented == 0)
	{
		ScreenshotAwaitsFrame = true;
		return;
	}
	Game.PendingAction = GA_Screenshot;
}

void G_RunGameTic()
{
	PlaceWaitingPlayers(true);

	const int oldState = Game.GameState;
	if (ScreenshotAwaitsFrame && Net.GameTicCount > 0 && D_FramesPresented > 0 && Game.PendingAction == GA_Nothing)
	{
		ScreenshotAwaitsFrame = false;
		Game.PendingAction = GA_Screenshot;
	}
	PerformPendingActions();
	LeaveGameState(oldState);
	// A level this tic's action entered (a demo's new game) has its players
	// placed before they move.
	if (Game.GameState == GS_Level)
		PlaceWaitingPlayers(false);

	RunPlayerCommands();
	TickGameState();
}

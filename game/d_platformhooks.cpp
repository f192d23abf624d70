// The game's side of the platform layer's hooks. Each one reads the state of
// the console, the menus and the game that the platform may not include.
#include "game/d_platformhooks.h"

#include "console/c_console.h"
#include "console/c_cvars.h"
#include "game/d_event.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "platform/i_crash.h"
#include "platform/i_input.h"
#include "render/r_main.h"
#include "sound/s_sound.h"
#include "ui/menus/am_automap.h"
#include "ui/menus/m_menu.h"

// The choice of end screen, kept in the configuration for the platforms that
// have one; this platform's end-screen hook shows none. The platform layer
// cannot own a console variable, so it lives with the other hooks.
CUSTOM_CVAR(Int, showentesk, 0, CVF_Saved | CVF_Global)
{
	if (self < 0)
		self = 0;
	else if (self > 2)
		self = 2;
}

namespace
{
// A menu decides alone: the ones that take text are 1 and 3.
bool WantsTextEntry()
{
	if (M_MenuOpen != 0)
		return M_MenuOpen == 1 || M_MenuOpen == 3;
	return ConsoleState == CST_Down || ConsoleState == CST_Opening || ChatMode != 0;
}

FInputModeState InputModeState()
{
	FInputModeState state;
	state.WantsText = WantsTextEntry();
	state.MouseSteers = !Game.Paused && !Game.DemoPlayback && Game.GameState == GS_Level;
	return state;
}

// A paused game keeps its sound as the pause left it.
void InputFocusChanged(bool gained)
{
	if (Game.Paused)
		return;
	if (gained)
		S_ResumeAudio();
	else
		S_PauseAudio(false);
}

// Runs in the crashed process's child: it reads plain values and formats with
// the sink alone.
void WriteCrashReportLines(FCrashTextSink &text)
{
	if (Game.GameState != GS_Level && Game.GameState != GS_TitleLevel)
	{
		text.Add("\n\nNot in a level.");
		return;
	}
	text.Add("\n\nCurrent map: ");
	text.AddN(LevelState.MapName, 8);
	if (!G_ViewShown)
	{
		text.Add("\n\nView not active.");
		return;
	}
	text.Add("\n\nviewx = ");
	text.AddSigned(ViewOrigin[0]);
	text.Add("\nviewy = ");
	text.AddSigned(ViewOrigin[1]);
	text.Add("\nviewz = ");
	text.AddSigned(ViewOrigin[2]);
	text.Add("\nviewangle = ");
	text.AddHex(ViewYawAngle);
}
}  // namespace

void D_InstallPlatformHooks()
{
	I_SetInputEventSink(D_QueueInputEvent);
	I_SetInputModeQuery(InputModeState);
	I_SetInputFocusHandler(InputFocusChanged);
	I_SetCrashReportLines(WriteCrashReportLines);
}

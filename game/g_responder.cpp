// The game responder, the last receiver of input events. During play it gives
// chat, cheat sequences, the automap and the finale their turn before the key
// bindings; while a demo plays or the titles show, a key either runs one of
// the few bindings that make sense there or opens the main menu.
#include <cmath>
#include <climits>
#include <strings.h>

#include "console/c_bind.h"
#include "console/c_console.h"
#include "core/m_misc.h"
#include "game/d_event.h"
#include "game/g_cheats.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_playercmds.h"
#include "game/g_ticbuild.h"
#include "ui/menus/am_automap.h"
#include "ui/menus/f_finale.h"
#include "ui/menus/m_menu.h"

namespace
{
// Bindings that still run while a demo plays or the titles show; any other
// bound key opens the main menu instead.
const char *const SpectatorBindings[] = {
	"toggleconsole", "sizeup", "sizedown", "togglemap", "spynext", "spyprev", "chase",
	"+showscores", "bumpgamma", "screenshot",
};

bool IsSpectatorBinding(const char *binding)
{
	if (strncasecmp(binding, "menu_", 5) == 0)
		return true;
	for (const char *name : SpectatorBindings)
	{
		if (strcasecmp(binding, name) == 0)
			return true;
	}
	return false;
}

bool HandleSpectatorEvent(const FInputEvent *event)
{
	const char *binding = C_GetBindingText(event->Code);
	if (binding == nullptr)
		binding = "";
	if (event->Kind == IEV_KeyDown)
	{
		if (binding[0] != '\0' && IsSpectatorBinding(binding))
			return C_RunKeyBinding(event);
		M_OpenMainMenu();
		return true;
	}
	// Lets a held button go when its key comes up.
	if (binding[0] == '+')
		return C_RunKeyBinding(event);
	return false;
}

bool HandlePlayEvent(const FInputEvent *event)
{
	if (C_HandleChatEvent(event))
		return true;
	if (Game.GameState == GS_Level)
	{
		if (G_CheatKeyResponder(event))
			return true;
		if (!G_ViewShown && AM_HandleKey(event))
			return true;
	}
	else if (Game.GameState == GS_Finale && F_HandleInput(event))
	{
		return true;
	}

	switch (event->Kind)
	{
	case IEV_KeyUp:
		C_RunKeyBinding(event);
		break;
	case IEV_MouseMotion:
		// The newest motion replaces what the tic has not used yet.
		MouseMotionX = SaturateToInt32(float(event->X) * float(mouse_sensitivity));
		MouseMotionY = SaturateToInt32(float(event->Y) * float(mouse_sensitivity));
		break;
	case IEV_KeyDown:
		if (C_RunKeyBinding(event))
			return true;
		break;
	default:
		break;
	}

	if (Game.GameState == GS_Level && G_ViewShown)
		return AM_HandleKey(event);
	return event->Kind == IEV_KeyDown || event->Kind == IEV_MouseMotion;
}
}  // namespace

bool G_HandleGameEvent(const FInputEvent *event)
{
	const bool titles = Game.GameState == GS_TitlePages || Game.GameState == GS_TitleLevel;
	if (Game.PendingAction != GA_Nothing || (!Game.DemoPlayback && !titles))
		return HandlePlayEvent(event);
	return HandleSpectatorEvent(event);
}

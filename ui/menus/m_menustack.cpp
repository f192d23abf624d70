// Opening and closing menus, the prompt and the per-tic update.
#include "ui/menus/m_menu.h"

#include "console/c_buttons.h"
#include "console/c_console.h"
#include "core/m_print.h"
#include "play/actors/p_tick.h"
#include "render/r_main.h"
#include "sound/s_sound.h"
#include "ui/menus/m_menuparts.h"
#include "ui/statusbar/sbar.h"
#include "video/v_video.h"

// Keeps the stack of open menus and the prompt, working on Menus and M_MenuOpen, which the
// responder and the option drawer read too. Activation empties the stack, pushing puts a classic
// menu on top, and popping restores the entry below or closes everything when there is none.
// M_ActivateMenu therefore has to come before M_PushMenu, as in M_OpenMainMenu.
int M_MenuOpen = 0;
bool M_HoldDemos = false;
FMenuState Menus;

namespace
{
// Menu sounds play on their own channel, so a new one cuts the last.
constexpr int MenuSoundChannel = 2;
constexpr int CursorBlinkPeriod = 8;
}  // namespace

void M_MarkScreenForRedraw()
{
	// One redraw for each page of the frame buffer, or a single one while there is no frame
	// buffer.
	const int pages = ScreenFrameBuffer != nullptr ? ScreenFrameBuffer->NumPages() : 1;
	ST_RedrawCount = pages;
	ViewBorderRefreshCount = pages;
}

void M_MenuSound(const char *name)
{
	S_LocalSound(MenuSoundChannel, name, 1.0f, ATTN_NONE);
}

void M_ActivateMenu(bool makeSound)
{
	if (M_MenuOpen == 1)
		return;
	M_ForgetMenuPictures();
	Menus.ShowCursor = true;
	Menus.CurrentMenu = Menus.MainMenu;
	Menus.CurrentItem = Menus.MainMenu != nullptr ? Menus.MainMenu->LastItem : 0;
	Menus.MenuStackDepth = 0;
	C_HideConsoleNow();
	Menus.OptionMenuActive = false;
	C_ReleaseAllButtons();
	M_MenuOpen = 1;
	P_CheckPause();
	if (makeSound)
		M_MenuSound("menu/activate");
}

void M_OpenMainMenu()
{
	M_ActivateMenu(true);
	if (Menus.MainMenu != nullptr)
		M_PushMenu(Menus.MainMenu);
}

void M_PushMenu(FClassicMenu *menu)
{
	if (menu == nullptr)
		return;
	if (Menus.MenuStackDepth >= MenuStackSize)
	{
		C_DebugPrint("M_PushMenu: the menu stack is full\n");
		M_MenuSound("menu/invalid");
		return;
	}
	Menus.MenuStack[Menus.MenuStackDepth++] = FMenuStackEntry{menu, nullptr, false, Menus.ShowCursor};
	Menus.CurrentItem = menu->LastItem;
	Menus.CurrentMenu = menu;
}

void M_PopMenu()
{
	M_ReleaseSaveMenuState();
	Menus.InfoPage = 0;
	M_HoldDemos = false;
	Menus.FlagSummaryMask = 0;
	// The top entry is the current menu itself, so going back takes two entries; with one left the
	// menus close.
	if (Menus.MenuStackDepth < 2)
	{
		M_CloseAllMenus();
		M_MenuSound("menu/clear");
		return;
	}
	const FMenuStackEntry &below = Menus.MenuStack[Menus.MenuStackDepth - 2];
	if (below.IsOptionMenu)
	{
		Menus.OptionMenuActive = true;
		Menus.CurrentOptionMenu = below.Option;
	}
	else
	{
		Menus.OptionMenuActive = false;
		Menus.CurrentMenu = below.Classic;
		// The row comes from LastItem, so a menu has to save its cursor there before another is
		// opened over it.
		Menus.CurrentItem = below.Classic->LastItem;
	}
	Menus.ShowCursor = below.ShowCursor;
	--Menus.MenuStackDepth;
	M_MenuSound("menu/backup");
}

void M_CloseAllMenus()
{
	M_DestroySetupBackdrop();
	M_ReleaseSaveMenuState();
	M_HoldDemos = false;
	Menus.ShowCursor = true;
	Menus.MenuStackDepth = 0;
	M_MenuOpen = 0;
	Menus.InfoPage = 0;
	Menus.OptionMenuActive = false;
	M_MarkScreenForRedraw();
}

void M_StartPrompt(const char *text, void (*handler)(int key), bool needsAnswer)
{
	C_HideConsoleNow();
	Menus.Prompt.Text = text;
	Menus.Prompt.Handler = handler;
	// Taken before M_MenuOpen is forced to 1 below, so that the answer can put back the state the
	// prompt found.
	Menus.Prompt.MenuWasOpen = M_MenuOpen;
	Menus.Prompt.Active = true;
	Menus.Prompt.NeedsAnswer = needsAnswer;
	if (M_MenuOpen == 0)
	{
		C_ReleaseAllButtons();
		M_MenuOpen = 1;
		P_CheckPause();
	}
	if (needsAnswer)
		M_MenuSound("menu/prompt");
}

void M_TickMenu()
{
	if (M_MenuOpen == 0)
		return;
	++Menus.MenuTics;
	// Runs from 8 down to 1 and starts again, so the cursor frame flips every 8 tics.
	if (--Menus.CursorBlinkTics <= 0)
	{
		Menus.CursorFrame ^= 1;
		Menus.CursorBlinkTics = CursorBlinkPeriod;
	}
	M_TickSetupPreview();
}

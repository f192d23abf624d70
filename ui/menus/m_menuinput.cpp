// The menus' responder: opening from the closed state, text entry, prompts,
// the cursor and the rows of the current classic menu.
#include "ui/menus/m_menu.h"

#include <cctype>
#include <optional>

#include "console/c_bind.h"
#include "console/c_console.h"
#include "game/d_startup.h"
#include "game/g_save.h"
#include "platform/i_inputevent.h"
#include "ui/menus/m_menuparts.h"
#include "video/v_font.h"
#include "video/v_text.h"

namespace
{
// The pad's buttons arrive as these typed characters: B confirms, X goes back.
constexpr int ConfirmButton = 'b';
constexpr int BackButton = 'x';
constexpr int BackspaceKey = 8;
constexpr int SpaceKey = ' ';

bool IsKeyDown(const FInputEvent *event)
{
	return event->SubKind == IEVS_KeyDown;
}

int LowerKey(int key)
{
	return key >= 0 && key < 128 ? std::tolower(key) : key;
}

// With the menus closed only the open key (and F1 for a developer's
// screenshot) is taken.
bool HandleClosedMenus(const FInputEvent *event)
{
	if (event->Kind != IEV_KeyDown)
		return false;
	if (event->Code == KEY_ESCAPE)
	{
		M_OpenMainMenu();
		return true;
	}
	if (D_DevelopmentMode && event->Code == KEY_F1)
	{
		G_RequestScreenshot(nullptr);
		return true;
	}
	return false;
}

bool DescriptionHasRoom(const FMenuTextEntry &entry)
{
	if (entry.Mode != TEXTENTRY_Description || SmallFont == nullptr)
		return true;
	return V_TextWidth(SmallFont, entry.Buffer) < 8 * entry.Max - 8;
}

void TypeCharacter(FMenuTextEntry &entry, int character)
{
	if (entry.Length >= entry.Max || entry.Length >= TextEntrySize - 1 || !DescriptionHasRoom(entry))
		return;
	entry.Buffer[entry.Length++] = char(character);
	entry.Buffer[entry.Length] = '\0';
}

// The key a text-entry event stands for. A typed character is text while a
// line is being typed, and a key only while a prompt waits for its answer;
// the pad's typed 'x' and 'b' are always keys.
std::optional<int> KeyOf(const FInputEvent *event)
{
	if (event->Kind != IEV_TextEntry || M_MenuOpen != 1 || ChatMode != 0)
		return std::nullopt;
	const int code = event->Code;
	if (event->SubKind == IEVS_Char && (code == BackButton || code == ConfirmButton))
		return code;
	if (event->SubKind == IEVS_KeyDown || event->SubKind == IEVS_KeyRepeat)
		return code;
	if (event->SubKind != IEVS_Char)
		return std::nullopt;
	if (Menus.TextEntry.Mode != TEXTENTRY_None)
	{
		TypeCharacter(Menus.TextEntry, code);
		return std::nullopt;
	}
	if (Menus.Prompt.Active && Menus.Prompt.NeedsAnswer)
		return code;
	return std::nullopt;
}

void HandleTextEntryKey(int key)
{
	FMenuTextEntry &entry = Menus.TextEntry;
	if (key == BackspaceKey)
	{
		if (entry.Length > 0)
			entry.Buffer[--entry.Length] = '\0';
		return;
	}
	if (key == TEK_KeypadEnter || key == ConfirmButton)
	{
		if (entry.Length == 0)
			return;
		entry.Mode = TEXTENTRY_None;
		if (Menus.Prompt.Active)
			M_CloseAllMenus();
		if (entry.Done != nullptr)
			entry.Done(entry.Choice);
		return;
	}
	if (key == TEK_Escape || key == BackButton)
	{
		entry.Mode = TEXTENTRY_None;
		if (entry.Cancel != nullptr)
			entry.Cancel();
	}
}

bool IsPromptAnswer(const FInputEvent *event, int key)
{
	if (key == TEK_Escape || key == BackButton)
		return true;
	if (event->SubKind != IEVS_Char)
		return false;
	return key == ' ' || key == 'n' || key == 'y';
}

bool HandlePromptKey(const FInputEvent *event, int key)
{
	key = LowerKey(key);
	FMenuPrompt &prompt = Menus.Prompt;
	if (prompt.NeedsAnswer && !IsPromptAnswer(event, key))
		return false;
	M_MenuOpen = prompt.MenuWasOpen;
	prompt.Active = false;
	if (prompt.Handler != nullptr)
		prompt.Handler(key);
	// Answering leaves the menus closed, unless the answer asked a new
	// question, which must still be able to get its own answer.
	if (M_MenuOpen != 0 && !prompt.Active)
		M_MenuOpen = 0;
	M_MarkScreenForRedraw();
	M_MenuSound("menu/dismiss");
	return true;
}

// Moves the cursor a row at a time past skipped rows, a full turn at most.
void MoveCursor(FClassicMenu *menu, int step)
{
	const int count = menu->ItemCount;
	int item = Menus.CurrentItem;
	for (int turn = 0; turn < count; ++turn)
	{
		item = (item + step + count) % count;
		M_MenuSound("menu/cursor");
		if (menu->Items[item].Status != MIS_Skipped)
		{
			Menus.CurrentItem = item;
			return;
		}
	}
}

void ChangeRow(FClassicMenuItem &row, int key)
{
	if (row.Routine == nullptr || row.Status != MIS_Change)
		return;
	M_MenuSound("menu/change");
	row.Routine(key == TEK_Right ? 1 : 0);
}

void ChooseRow(FClassicMenu *menu, int item)
{
	FClassicMenuItem &row = menu->Items[item];
	const EMenuItemStatus status = row.Status;
	if (row.Routine == nullptr || status == MIS_Inert)
		return;
	menu->LastItem = int16_t(item);
	row.Routine(status == MIS_Change ? 1 : item);
	M_MenuSound(status == MIS_Change ? "menu/change" : "menu/choose");
}

// The hot keys of the rows after the cursor, wrapping round to it.
bool JumpToHotKey(FClassicMenu *menu, int key)
{
	const int count = menu->ItemCount;
	for (int i = 1; i <= count; ++i)
	{
		const int item = (Menus.CurrentItem + i) % count;
		if (menu->Items[item].HotKey != 0 && menu->Items[item].HotKey == key)
		{
			Menus.CurrentItem = item;
			M_MenuSound("menu/cursor");
			return true;
		}
	}
	return false;
}

bool HandleMenuKey(const FInputEvent *event, int key)
{
	FClassicMenu *menu = Menus.CurrentMenu;
	if (key == TEK_Escape || key == BackButton)
	{
		if (menu != nullptr)
			menu->LastItem = int16_t(Menus.CurrentItem);
		M_PopMenu();
		return true;
	}
	if (M_HandleSaveMenuKey(key))
		return true;
	const bool hasRows = menu != nullptr && menu->ItemCount > 0 && Menus.CurrentItem >= 0 &&
	                     Menus.CurrentItem < menu->ItemCount;
	switch (key)
	{
	case TEK_Down:
	case TEK_Up:
		if (hasRows)
			MoveCursor(menu, key == TEK_Down ? 1 : -1);
		return true;
	case TEK_Left:
	case TEK_Right:
		if (hasRows)
			ChangeRow(menu->Items[Menus.CurrentItem], key);
		return true;
	case TEK_KeypadEnter:
	case ConfirmButton:
		if (hasRows)
			ChooseRow(menu, Menus.CurrentItem);
		return true;
	default:
		break;
	}
	if (key == SpaceKey && menu != nullptr && menu == Menus.PlayerSetupMenu)
	{
		M_TurnSetupPreview();
		return IsKeyDown(event);
	}
	if (key == 0 || !hasRows)
		return IsKeyDown(event);
	return JumpToHotKey(menu, LowerKey(key)) || IsKeyDown(event);
}
}  // namespace

bool M_HandleMenuEvent(const FInputEvent *event)
{
	if (M_MenuOpen == 0)
		return HandleClosedMenus(event);
	const std::optional<int> key = KeyOf(event);
	// A prompt shown over an option menu gets its answer first: nothing of
	// the menu under it is drawn while it is up.
	if (Menus.OptionMenuActive && ChatMode == 0 && !Menus.Prompt.Active)
	{
		M_HandleOptionEvent(event);
		return true;
	}
	if (!key.has_value())
		return false;
	if (Menus.TextEntry.Mode != TEXTENTRY_None)
	{
		HandleTextEntryKey(*key);
		return true;
	}
	if (Menus.Prompt.Active)
		return HandlePromptKey(event, *key);
	return HandleMenuKey(event, *key);
}

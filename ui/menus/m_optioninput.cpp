// Opening option menus and their responder: the cursor, paging, changing
// values, activating lines and the confirmation menu.
#include "ui/menus/m_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>

#include "console/c_cvars.h"
#include "core/m_print.h"
#include "game/d_gameprofile.h"
#include "game/g_gamestate.h"
#include "platform/i_inputevent.h"
#include "ui/menus/m_menu.h"
#include "ui/menus/m_menuparts.h"
#include "ui/menus/m_optionlayout.h"
#include "video/v_font.h"
#include "video/v_text.h"

namespace
{
// Runs option menus from opening to leaving. M_OpenOptionMenu pushes a menu on the shared stack
// and places the cursor, and M_HandleOptionEvent then turns keys into cursor moves, paging, value
// changes or actions. Scrolling relies on what the drawer last recorded in Menus. An action that
// needs confirming is parked in the confirmation menu and runs only when Yes is chosen there.
constexpr int IndentGap = 4;
constexpr int ConfirmationAnswerLine = 3;

void AnswerYes();
void AnswerNo();

// The heading's label and routine are filled in by OpenConfirmation. A heading is never activated,
// so its routine field can hold the action that waits for Yes.
FOptionMenuItem ConfirmationLines[] = {
	{.Kind = OIK_Heading},
	{.Kind = OIK_Text, .Label = "Do you really want to do this?"},
	{.Kind = OIK_Text, .Label = " "},
	{.Kind = OIK_Answer, .Label = "Yes", .Routine = AnswerYes},
	{.Kind = OIK_Answer, .Label = "No", .Routine = AnswerNo},
};

void AnswerYes()
{
	// Read first and run after the pop, so that a menu opened by the action goes on top of the
	// asking menu instead of being popped itself.
	void (*confirmed)() = ConfirmationLines[0].Routine;
	M_PopMenu();
	if (confirmed != nullptr)
		confirmed();
}

void AnswerNo()
{
	M_PopMenu();
}

int MenuIndent(const FOptionMenu &menu)
{
	int widest = 0;
	for (int i = 0; i < menu.ItemCount; ++i)
	{
		const FOptionMenuItem &item = menu.Items[i];
		// These kinds are centred or have no label, so they do not push the values to the right. A
		// widest label of 120 gives an indent of 124.
		if (item.Kind == OIK_Heading || item.Kind == OIK_Text || item.Kind == OIK_ModeRow || item.Label == nullptr)
			continue;
		if (SmallFont != nullptr)
			widest = std::max(widest, V_TextWidth(SmallFont, item.Label));
	}
	return widest + IndentGap;
}

void SetFloat(FBaseCVar *variable, float value)
{
	if (variable != nullptr)
		variable->SetValue(UCVarValue::FromFloat(value), CVAR_Float);
}

void SetInt(FBaseCVar *variable, int value)
{
	if (variable != nullptr)
		variable->SetValue(UCVarValue::FromInt(value), CVAR_Int);
}

// Moves the cursor on from where it stands to a line it may stop on, one
// full turn at most.
void ForwardToSelectable(const FOptionMenu &menu)
{
	for (int turn = 0; turn < menu.ItemCount && !M_IsOptionSelectable(menu.Items[Menus.OptionCursor]); ++turn)
		Menus.OptionCursor = (Menus.OptionCursor + 1) % menu.ItemCount;
}

int ClampCursor(const FOptionMenu &menu, int cursor)
{
	// The inner maximum keeps the upper bound from being -1 for an empty menu, which std::clamp
	// does not allow.
	return std::clamp(cursor, 0, std::max(menu.ItemCount - 1, 0));
}

void PageDown(FOptionMenu &menu)
{
	if (!Menus.OptionMoreBelow)
		return;
	const int page = Menus.OptionLastDrawn - menu.ScrollPosition - menu.FixedLines;
	menu.ScrollPosition += page;
	if (menu.ItemCount < page + menu.FixedLines + menu.ScrollPosition)
		menu.ScrollPosition = menu.ItemCount - menu.FixedLines - page;
	menu.ScrollPosition = std::max(menu.ScrollPosition, 0);
	Menus.OptionCursor = ClampCursor(menu, menu.ScrollPosition + menu.FixedLines + 1);
	ForwardToSelectable(menu);
	M_MenuSound("menu/cursor");
}

void PageUp(FOptionMenu &menu)
{
	if (menu.ScrollPosition < 1)
		return;
	menu.ScrollPosition = std::max(2 * menu.ScrollPosition - Menus.OptionLastDrawn + menu.FixedLines, 0);
	Menus.OptionCursor = ClampCursor(menu, menu.ScrollPosition + menu.FixedLines + 1);
	ForwardToSelectable(menu);
	M_MenuSound("menu/cursor");
}

void CursorDown(FOptionMenu &menu)
{
	if (menu.ItemCount < 2)
		return;
	for (int turn = 0; turn < menu.ItemCount; ++turn)
	{
		if (++Menus.OptionCursor >= menu.ItemCount)
		{
			Menus.OptionCursor = 0;
			menu.ScrollPosition = 0;
		}
		if (Menus.OptionMoreBelow && Menus.OptionCursor == Menus.OptionLastDrawn)
		{
			// Kept in step here, because one key press can pass several lines before the next
			// frame sets it.
			++Menus.OptionLastDrawn;
			++menu.ScrollPosition;
		}
		if (M_IsOptionSelectable(menu.Items[Menus.OptionCursor]))
			break;
	}
	M_MenuSound("menu/cursor");
}

void CursorUp(FOptionMenu &menu)
{
	if (menu.ItemCount < 2)
		return;
	const FOptionLayout layout = M_OptionLayout(menu);
	// Steps between the first and the last row, one less than the rows that fit: rows from 20 to
	// 180 in steps of 8 give 20, for 21 rows.
	const int visible = std::max((layout.LastY - layout.StartY) / layout.Step, 1);
	for (int turn = 0; turn < menu.ItemCount; ++turn)
	{
		// Tested before the cursor moves: from the first scrolled line the step up has to bring
		// one more line into view.
		if (menu.ScrollPosition > 0 && Menus.OptionCursor == menu.ScrollPosition + menu.FixedLines)
			--menu.ScrollPosition;
		if (--Menus.OptionCursor < 0)
		{
			Menus.OptionCursor = menu.ItemCount - 1;
			menu.ScrollPosition = std::max(menu.ItemCount - (visible + 1) + menu.FixedLines, 0);
		}
		if (M_IsOptionSelectable(menu.Items[Menus.OptionCursor]))
			break;
	}
	M_MenuSound("menu/cursor");
}

// The entry before or after the one equal to the value; from none, the last
// entry going back and the first going on.
int SteppedEntry(int count, int current, bool forward)
{
	if (current < 0)
		return forward ? 0 : count - 1;
	if (forward)
		return current + 1 < count ? current + 1 : 0;
	return current > 0 ? current - 1 : count - 1;
}

// The result tells whether the line has a value to step, and so whether ChangeLine plays its
// sound; a slider already at its limit still counts.
bool StepChoice(FOptionMenuItem &item, bool forward)
{
	switch (item.Kind)
	{
	case OIK_Slider:
	case OIK_MagnitudeSlider:
	case OIK_ComponentSlider:
	{
		float old = item.Kind == OIK_ComponentSlider ? item.Value : M_OptionFloat(item.Variable);
		// Kept apart so the step works on the size alone: -3 stepped forward by 1 becomes -4.
		// signbit also sees the sign of -0, so a slider that reaches zero can keep its side.
		const bool negative = std::signbit(old);
		if (item.Kind == OIK_MagnitudeSlider)
			old = std::fabs(old);
		if (std::isnan(old))
			old = item.Minimum;
		float value = std::clamp(forward ? old + item.Step : old - item.Step, item.Minimum, item.Maximum);
		if (item.Kind == OIK_MagnitudeSlider && negative)
			value = -value;
		// A component lives in the item alone, and a change routine takes over writing the
		// variable.
		if (item.Kind == OIK_ComponentSlider)
			item.Value = value;
		else if (item.ChangeRoutine != nullptr)
			item.ChangeRoutine(item.Variable, value);
		else
			SetFloat(item.Variable, value);
		return true;
	}
	case OIK_SignChoice:
		SetFloat(item.Variable, -M_OptionFloat(item.Variable));
		return true;
	case OIK_Choice:
	case OIK_ListChoice:
	case OIK_ColorChoice:
	{
		if (item.Count <= 0 || item.Values == nullptr)
			return false;
		const int entry = SteppedEntry(item.Count, M_FindOptionEntry(item, M_OptionFloat(item.Variable)), forward);
		SetFloat(item.Variable, item.Values[entry].Value);
		return true;
	}
	case OIK_GuidChoice:
	{
		if (item.Count <= 0 || item.GuidValues == nullptr || item.Variable == nullptr)
			return false;
		const int entry = SteppedEntry(item.Count, M_FindOptionGuid(item), forward);
		item.Variable->SetValue(UCVarValue::FromGUID(&item.GuidValues[entry].Guid), CVAR_GUID);
		return true;
	}
	case OIK_FlagField:
	{
		if (item.Count <= 0 || item.Values == nullptr)
			return false;
		const int value = M_OptionInt(item.Variable);
		const int entry = SteppedEntry(item.Count, M_FindOptionEntry(item, float(value & item.FieldMask)), forward);
		// Only the field's bits are replaced: 13 with mask 12 and a chosen 4 gives 1 | 4 = 5.
		// Entry values must lie inside the mask or they would set other bits.
		SetInt(item.Variable, (value & ~item.FieldMask) | SaturateToInt32(item.Values[entry].Value));
		return true;
	}
	default:
		// Mode rows and palette rows move their own cursors once those menus
		// are built.
		return false;
	}
}

void ChangeLine(FOptionMenuItem &item, bool forward)
{
	if (StepChoice(item, forward))
		M_MenuSound("menu/change");
}

void OpenConfirmation(const FOptionMenuItem &item)
{
	ConfirmationLines[0].Label = item.Label;
	ConfirmationLines[0].Routine = item.Routine;
	// Set again each time, since leaving the menu stores the line it was left on.
	ConfirmationMenu.LastItem = ConfirmationAnswerLine;
	M_OpenOptionMenu(&ConfirmationMenu);
}

void ActivateLine(FOptionMenu &menu, FOptionMenuItem &item)
{
	switch (item.Kind)
	{
	case OIK_Action:
	case OIK_Answer:
	case OIK_ConfirmedAction:
	case OIK_ConfirmedWideAction:
	case OIK_NumberedLine:
		if (item.Routine == nullptr)
			return;
		// Saved before the routine runs, because that may open another menu and move the shared
		// cursor.
		menu.LastItem = Menus.OptionCursor;
		M_MenuSound("menu/choose");
		if (item.Kind == OIK_ConfirmedAction || item.Kind == OIK_ConfirmedWideAction)
			OpenConfirmation(item);
		else
			item.Routine();
		return;
	case OIK_IndexedAction:
		if (item.IndexedRoutine == nullptr)
			return;
		menu.LastItem = Menus.OptionCursor;
		M_MenuSound("menu/choose");
		item.IndexedRoutine(Menus.OptionCursor);
		return;
	case OIK_Choice:
	case OIK_ListChoice:
	case OIK_ColorChoice:
	case OIK_SignChoice:
		ChangeLine(item, true);
		return;
	default:
		// Key bindings, mode rows, colour swatches and palette rows act once
		// those menus are built.
		return;
	}
}

bool IsEnter(int key)
{
	return key == TEK_KeypadEnter || key == 'b';
}

bool IsEscape(int key)
{
	return key == TEK_Escape || key == 'x';
}

// A digit picks the first line that carries its number (a numbered line, or
// a key binding by its first key): 1 to 9, and 0 for 10.
void JumpToNumberedLine(FOptionMenu &menu, int key)
{
	if (key < '0' || key > '9')
		return;
	const int number = key == '0' ? 10 : key - '0';
	for (int i = 0; i < menu.ItemCount; ++i)
	{
		FOptionMenuItem &item = menu.Items[i];
		const bool numbered = item.Kind == OIK_NumberedLine || item.Kind == OIK_KeyBinding;
		if (!numbered || item.Number != number)
			continue;
		// Moved first, as ActivateLine saves the cursor as LastItem; a key binding only gets the
		// cursor.
		Menus.OptionCursor = i;
		ActivateLine(menu, item);
		return;
	}
}
}  // namespace

FOptionMenu ConfirmationMenu = {
	.Title = "PLEASE CONFIRM",
	.LastItem = ConfirmationAnswerLine,
	.ItemCount = int(std::size(ConfirmationLines)),
	.Indent = 140,
	.Items = ConfirmationLines,
};

void M_OpenOptionMenu(FOptionMenu *menu)
{
	if (menu == nullptr)
		return;
	if (Menus.MenuStackDepth >= MenuStackSize)
	{
		C_DebugPrint("M_OpenOptionMenu: the menu stack is full\n");
		M_MenuSound("menu/invalid");
		return;
	}
	Menus.MenuStack[Menus.MenuStackDepth++] = FMenuStackEntry{nullptr, menu, true, false};
	Menus.CurrentOptionMenu = menu;
	Menus.OptionMenuActive = true;
	Menus.OptionCursor = ClampCursor(*menu, menu->LastItem);
	// Cleared until the first drawing, so that keys do not page or scroll by the previous menu's
	// lines.
	Menus.OptionMoreBelow = false;
	Menus.OptionMoreAbove = false;
	if (menu->Indent == 0)
		menu->Indent = MenuIndent(*menu);
	Menus.FlagSummaryMask = 0;
}

void M_InitOptionColors()
{
	switch (GameProfile.GameType)
	{
	case GAME_Tesk:
		Menus.OptionLabelColor = CR_Untranslated;
		Menus.OptionValueColor = CR_Gray;
		Menus.OptionMoreColor = CR_Gray;
		return;
	case GAME_Morvane:
		Menus.OptionLabelColor = CR_Green;
		Menus.OptionValueColor = CR_Untranslated;
		Menus.OptionMoreColor = CR_Untranslated;
		return;
	default:
		Menus.OptionLabelColor = CR_Red;
		Menus.OptionValueColor = CR_Untranslated;
		Menus.OptionMoreColor = CR_Untranslated;
		return;
	}
}

void M_InitOptionMenus()
{
	M_InitOptionColors();
}

void M_HandleOptionEvent(const FInputEvent *event)
{
	FOptionMenu *menu = Menus.CurrentOptionMenu;
	// The key-binding wait takes the next raw key once key bindings are
	// built; nothing else happens meanwhile.
	if (M_MenuOpen == 2 || menu == nullptr || event->Kind != IEV_TextEntry)
		return;
	// std::tolower is defined only for unsigned char values and EOF, so other codes pass
	// unchanged.
	const int key = event->Code >= 0 && event->Code < 128 ? std::tolower(event->Code) : event->Code;
	const bool repeat = event->SubKind == IEVS_KeyRepeat;
	if (event->SubKind != IEVS_KeyDown && !repeat)
		return;
	// Only the arrows repeat, so a held Enter runs an action once and a held Escape leaves one
	// menu.
	if (repeat && key != TEK_Left && key != TEK_Right && key != TEK_Down && key != TEK_Up)
		return;
	if (IsEscape(key))
	{
		menu->LastItem = Menus.OptionCursor;
		if (menu->LeaveRoutine != nullptr)
			menu->LeaveRoutine();
		M_PopMenu();
		return;
	}
	// A menu without lines can only be left.
	if (menu->ItemCount <= 0)
		return;
	Menus.OptionCursor = ClampCursor(*menu, Menus.OptionCursor);
	FOptionMenuItem &item = menu->Items[Menus.OptionCursor];
	if (item.Kind == OIK_FlagBit && (key == TEK_Left || key == TEK_Right || IsEnter(key)))
	{
		// Both directions and Enter flip the bit, 5 ^ 4 = 1 for example; during demo playback it
		// stays as it is.
		if (!Game.DemoPlayback && item.Variable != nullptr)
			SetInt(item.Variable, M_OptionInt(item.Variable) ^ item.Mask);
		return;
	}
	if (key == TEK_PageDown)
		PageDown(*menu);
	else if (key == TEK_PageUp)
		PageUp(*menu);
	else if (key == TEK_Down)
		CursorDown(*menu);
	else if (key == TEK_Up)
		CursorUp(*menu);
	else if (key == TEK_Left || key == TEK_Right)
		ChangeLine(item, key == TEK_Right);
	else if (IsEnter(key))
		ActivateLine(*menu, item);
	else
		JumpToNumberedLine(*menu, key);
}

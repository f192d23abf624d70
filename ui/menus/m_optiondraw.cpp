// Drawing option menus: the title, the lines with their values, the cursor,
// the scroll arrows and the flag summary.
#include "ui/menus/m_options.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/c_cvars.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "ui/menus/m_menu.h"
#include "ui/menus/m_optionlayout.h"
#include "ui/menus/m_menuparts.h"
#include "video/v_draw.h"
#include "video/v_font.h"
#include "video/v_text.h"
#include "video/v_video.h"

namespace
{
// Console-font characters of the cursor, the slider and the scroll arrows.
constexpr char CursorGlyph[] = "\r";
constexpr char SliderBar[] = "\x10\x11\x11\x11\x11\x11\x11\x11\x11\x11\x11\x12";
constexpr char SliderThumb[] = "\x13";
constexpr char MoreAboveGlyph[] = "\x1a";
constexpr char MoreBelowGlyph[] = "\x1b";
constexpr int SliderTravel = 78;
constexpr int ValueColumnGap = 14;
constexpr int CursorShownBelow = 6;

// Index 0 is the word for a clear bit and index 1 for a set one; the second list swaps them for
// inverted flags.
const FOptionValue NoYes[] = {{0.0f, "No"}, {1.0f, "Yes"}};
const FOptionValue YesNo[] = {{0.0f, "Yes"}, {1.0f, "No"}};

// Draws in the canvas's current font, so code here that sets another font has to set SmallFont
// again. The canvas is not checked, as M_DrawOptionMenu returns early without one.
void DrawSmallText(int color, int x, int y, const char *text)
{
	V_DrawTextLine(ScreenFrameBuffer, color, x, y, text, DRAW_Clean, 1, DRAW_End);
}

// A missing font or text counts as width 0, which leaves the text starting at its anchor column.
int SmallWidth(const char *text)
{
	return SmallFont != nullptr && text != nullptr ? V_TextWidth(SmallFont, text) : 0;
}

enum ELabelPlace
{
	LABEL_None,
	LABEL_Centred,
	LABEL_RightAligned,
	LABEL_ValueColumn,
};

struct FLabelStyle
{
	ELabelPlace Place;
	int Color;
};

FLabelStyle LabelStyleOf(const FOptionMenuItem &item)
{
	const FMenuState &m = Menus;
	switch (item.Kind)
	{
	case OIK_Heading:
		return {LABEL_Centred, CR_Gold};
	case OIK_Text:
		return {LABEL_Centred, m.OptionLabelColor};
	case OIK_Action:
	case OIK_ConfirmedAction:
		return {LABEL_RightAligned, m.OptionMoreColor};
	case OIK_Answer:
	case OIK_ColorSwatch:
		return {LABEL_ValueColumn, m.OptionMoreColor};
	case OIK_ConfirmedWideAction:
	case OIK_NumberedLine:
		return {LABEL_ValueColumn, CR_Green};
	case OIK_IndexedAction:
		return {LABEL_ValueColumn, m.OptionLabelColor};
	case OIK_ModeRow:
		return {LABEL_None, 0};
	default:
		return {LABEL_RightAligned, m.OptionLabelColor};
	}
}

void DrawLabel(const FOptionMenu &menu, const FOptionMenuItem &item, int y)
{
	const FLabelStyle style = LabelStyleOf(item);
	if (style.Place == LABEL_None || item.Label == nullptr)
		return;
	// With an indent of 140 the value column is 154; a label 30 wide starts at 145 when centred
	// and at 110 when right-aligned, so that it ends at the indent.
	int x = menu.Indent + ValueColumnGap;
	if (style.Place == LABEL_Centred)
		x = 160 - SmallWidth(item.Label) / 2;
	else if (style.Place == LABEL_RightAligned)
		x = menu.Indent - SmallWidth(item.Label);
	DrawSmallText(style.Color, x, y, item.Label);
}

// An index outside the list, such as the negative one for no match, or a missing list gives a
// fixed word instead of a read out of bounds.
const char *EntryText(const FOptionMenuItem &item, int entry)
{
	return entry >= 0 && entry < item.Count && item.Values != nullptr ? item.Values[entry].Text : "Unknown";
}

// The offset moves only the slider, which is drawn in the console font like the cursor; the other
// values sit on the label's line.
void DrawValue(const FOptionMenu &menu, const FOptionMenuItem &item, int y, int offset)
{
	const int x = menu.Indent + ValueColumnGap;
	const int color = Menus.OptionValueColor;
	switch (item.Kind)
	{
	case OIK_Slider:
	case OIK_MagnitudeSlider:
	case OIK_ComponentSlider:
	{
		float value = item.Kind == OIK_ComponentSlider ? item.Value : M_OptionFloat(item.Variable);
		if (item.Kind == OIK_MagnitudeSlider)
			value = std::fabs(value);
		M_PaintSlider(x, y + offset, item.Minimum, item.Maximum, value);
		return;
	}
	case OIK_SignChoice:
		// Looks up 1 for a negative value and 0 for the rest, so the list needs entries with those
		// two values.
		DrawSmallText(color, x, y,
			EntryText(item, M_FindOptionEntry(item, M_OptionFloat(item.Variable) < 0.0f ? 1.0f : 0.0f)));
		return;
	case OIK_Choice:
	case OIK_ListChoice:
	case OIK_ColorChoice:
	{
		const int entry = M_FindOptionEntry(item, M_OptionFloat(item.Variable));
		// For a colour choice the entry's index is also its text colour; without a match the usual
		// value colour is used.
		DrawSmallText(item.Kind == OIK_ColorChoice && entry >= 0 ? entry : color, x, y, EntryText(item, entry));
		return;
	}
	case OIK_GuidChoice:
	{
		const int entry = M_FindOptionGuid(item);
		DrawSmallText(color, x, y,
			entry >= 0 ? item.GuidValues[entry].Text : (item.Variable != nullptr ? item.Variable->GetText() : ""));
		return;
	}
	case OIK_FlagBit:
	{
		if (item.Variable == nullptr)
		{
			DrawSmallText(color, x, y, "???");
			return;
		}
		const FOptionValue *list = item.Inverted ? YesNo : NoYes;
		DrawSmallText(color, x, y, list[(M_OptionInt(item.Variable) & item.Mask) != 0 ? 1 : 0].Text);
		return;
	}
	case OIK_FlagField:
		// The field's bits are compared unshifted: a variable of 13 with a mask of 12 looks for
		// the entry whose value is 12.
		DrawSmallText(color, x, y,
			EntryText(item, M_FindOptionEntry(item, float(M_OptionInt(item.Variable) & item.FieldMask))));
		return;
	case OIK_FixedValue:
		DrawSmallText(CR_Gold, x, y, EntryText(item, item.Entry));
		return;
	case OIK_NumberedLine:
		if (item.Number != 0)
		{
			char number[16];
			snprintf(number, sizeof(number), "%d.", item.Number);
			DrawSmallText(CR_Gray, menu.Indent - SmallWidth(number), y, number);
		}
		return;
	default:
		// Key bindings, mode rows, colour swatches and palette rows show
		// their values once those menus are built.
		return;
	}
}

void DrawTitle(const FOptionMenu &menu)
{
	DCanvas *screen = ScreenFrameBuffer;
	screen->SetFont(BigFont);
	const int color = GameProfile.GameType == GAME_Tesk ? int(CR_Red) : int(CR_Untranslated);
	V_DrawTextLine(screen, color, 160 - V_TextWidth(BigFont, menu.Title) / 2, 10, menu.Title, DRAW_Clean, 1,
		DRAW_End);
	screen->SetFont(SmallFont);
}

void DrawFlagSummary()
{
	struct FSummaryFlag
	{
		int Bit;
		FBaseCVar *Variable;
	};
	// Each bit of FlagSummaryMask picks one variable: a mask of 5 shows the first and the third.
	const FSummaryFlag flags[] = {{1, &dmflags}, {2, &dmflags2}, {4, &compatflags}};
	std::string line;
	for (const FSummaryFlag &flag : flags)
	{
		if ((Menus.FlagSummaryMask & flag.Bit) == 0)
			continue;
		char part[64];
		snprintf(part, sizeof(part), "%s = %d", flag.Variable->GetName(), M_OptionInt(flag.Variable));
		line += (line.empty() ? "" : "    ") + std::string(part);
	}
	DrawSmallText(Menus.OptionValueColor, 160 - SmallWidth(line.c_str()) / 2, 0, line.c_str());
}
}  // namespace

void M_DrawConsoleFontText(int color, int x, int y, const char *text)
{
	DCanvas *screen = ScreenFrameBuffer;
	if (screen == nullptr)
		return;
	screen->SetFont(ConsoleFont);
	// Column 160 and row 100 fall on the middle of the screen: at 640 wide with a factor of 2, x =
	// 3 becomes 320 - 314 = 6.
	V_DrawTextLine(screen, color, screen->Width / 2 + CleanXfac * (x - 160), screen->Height / 2 + CleanYfac * (y - 100),
		text, DRAW_CleanSize, 1, DRAW_End);
	screen->SetFont(SmallFont);
}

void M_PaintSlider(int x, int y, float minimum, float maximum, float value)
{
	M_DrawConsoleFontText(CR_White, x, y, SliderBar);
	int along = 0;
	// Equal limits and a value that is not finite leave the thumb at the left end, which avoids a
	// division by zero.
	if (maximum > minimum && std::isfinite(value))
	{
		const float clamped = std::fmin(std::fmax(value, minimum), maximum);
		// With limits of 0 and 10 a value of 5 gives 78 * 5 / 10 = 39, so the thumb is drawn at x
		// + 44.
		along = SaturateToInt32(SliderTravel * double(clamped - minimum) / double(maximum - minimum));
	}
	M_DrawConsoleFontText(CR_Orange, x + 5 + along, y, SliderThumb);
}

// Besides drawing, it leaves the last line drawn and whether more lies above or below in Menus.
// Paging and the cursor keys work from these, so they see the menu as the last frame showed it.
void M_DrawOptionMenu()
{
	FOptionMenu *menu = Menus.CurrentOptionMenu;
	DCanvas *screen = ScreenFrameBuffer;
	if (menu == nullptr || screen == nullptr)
		return;
	if (!menu->NoDim)
		screen->DimScreen();
	if (menu->CustomDrawer != nullptr)
		menu->CustomDrawer();
	if (menu->Top == 0 && BigFont != nullptr && menu->Title != nullptr)
		DrawTitle(*menu);
	const FOptionLayout layout = M_OptionLayout(*menu);
	int y = layout.StartY;
	Menus.OptionLastDrawn = -1;
	if (menu->ItemCount > 0 && y <= layout.LastY)
	{
		int line = menu->FixedLines > 0 ? 0 : menu->ScrollPosition;
		while (line < menu->ItemCount && y <= layout.LastY)
		{
			const FOptionMenuItem &item = menu->Items[line];
			DrawLabel(*menu, item, y);
			DrawValue(*menu, item, y, layout.CursorOffset);
			// The blink counter runs from 8 to 1, so the cursor shows for 5 tics of every 8, and
			// steadily while M_MenuOpen is 2.
			const bool blinkShows = Menus.CursorBlinkTics < CursorShownBelow || M_MenuOpen == 2;
			if (line == Menus.OptionCursor && blinkShows && item.Kind != OIK_ModeRow && item.Kind != OIK_PaletteRow)
				M_DrawConsoleFontText(CR_Red, menu->Indent + 3, y + layout.CursorOffset - 1, CursorGlyph);
			Menus.OptionLastDrawn = line;
			y += layout.Step;
			if (++line == menu->FixedLines)
				line = menu->FixedLines + menu->ScrollPosition;
		}
	}
	Menus.OptionMoreAbove = menu->ScrollPosition > 0;
	Menus.OptionMoreBelow = Menus.OptionLastDrawn + 1 < menu->ItemCount;
	if (Menus.OptionMoreAbove)
		M_DrawConsoleFontText(CR_Orange, 3, layout.StartY + layout.CursorOffset + 8 * menu->FixedLines,
			MoreAboveGlyph);
	if (Menus.OptionMoreBelow)
		M_DrawConsoleFontText(CR_Orange, 3, y + layout.CursorOffset - 8, MoreBelowGlyph);
	if (Menus.FlagSummaryMask != 0)
		DrawFlagSummary();
}

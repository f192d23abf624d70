// Drawing the menus: the dimmed screen, the prompt, the rows of the current
// classic menu with the game's cursor, and the border frame of menu boxes.
#include "ui/menus/m_menu.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/m_print.h"
#include "core/stringtable.h"
#include "game/d_gameprofile.h"
#include "game/g_gamestate.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "ui/menus/m_menuparts.h"
#include "video/v_draw.h"
#include "video/v_font.h"
#include "video/v_text.h"
#include "video/v_texture.h"
#include "video/v_video.h"

namespace
{
// The prompt is laid out in 320 x 200 clean coordinates: its text wraps at the full width and is
// centred on (160, 100).
constexpr int PromptWidth = 320;
constexpr int PromptCentreX = 160;
constexpr int PromptCentreY = 100;
// The player setup's cursor blinks: drawn while the blink count is below this.
constexpr int SetupCursorShownBelow = 6;
constexpr int SetupCursorCharacter = 13;

// The pictures of the menus, looked up once each time the menus open, so a
// missing one warns once rather than every frame.
struct FMenuPictures
{
	// Pairs of name and texture id, in the order they were first asked for. The id is kept rather
	// than the texture pointer, so every draw goes through R_GetTexture.
	std::vector<std::pair<std::string, int>> Ids;

	FTexture *Find(const char *name)
	{
		for (const auto &[known, id] : Ids)
			if (known == name)
				return R_GetTexture(id);
		// The result is stored whatever the lookup gave, so a failed name is found in the list
		// next time and never reaches the warning lookup again.
		const int id = R_LookupTextureWarn(name, USE_Graphic);
		Ids.emplace_back(name, id);
		return R_GetTexture(id);
	}
};
FMenuPictures MenuPictures;

uint8_t BlendByte(float value)
{
	// Written as a negated test so that a NaN also gives 0 instead of reaching the cast. Larger
	// values are capped at 1 and the fraction is cut off: 0.5 gives 127.
	if (!(value > 0.0f))
		return 0;
	return uint8_t(std::min(value, 1.0f) * 255.0f);
}

// The screen blend of the player being looked at, in a level or the title
// level; nothing elsewhere.
uint32_t DimColor()
{
	if (Game.GameState != GS_Level && Game.GameState != GS_TitleLevel)
		return 0;
	const FPlayer *viewed = &G_Players[Game.ConsolePlayerNumber];
	// While the console player looks through another player's eyes, that player's blend is used; a
	// view target without a player record leaves the console player's own.
	if (viewed->viewTarget != nullptr && viewed->viewTarget->playerrecord != nullptr)
		viewed = viewed->viewTarget->playerrecord;
	// Packed as 0xAARRGGBB: alpha 0.5 with full red and no green or blue gives 0x7FFF0000.
	return uint32_t(BlendByte(viewed->blendAlpha)) << 24 | uint32_t(BlendByte(viewed->blendRed)) << 16 |
	       uint32_t(BlendByte(viewed->blendGreen)) << 8 | uint32_t(BlendByte(viewed->blendBlue));
}

void DrawPrompt(DCanvas *screen, uint32_t dim)
{
	screen->DimScreen(dim);
	M_MarkScreenForRedraw();
	FFont *font = screen->Font != nullptr ? screen->Font : SmallFont;
	FSplitLine *lines = V_SplitLines(font, PromptWidth, Menus.Prompt.Text);
	if (lines == nullptr)
		return;
	int count = 0;
	// The split lines end with an entry of negative width. An empty line has width 0, so it still
	// counts and keeps its height.
	while (lines[count].Width >= 0)
		++count;
	const int height = font != nullptr ? font->GetHeight() : 0;
	// Centres the block vertically: three lines of height 8 start at 100 - 24 / 2 = 88.
	int y = PromptCentreY - count * height / 2;
	for (int i = 0; i < count; ++i, y += height)
		V_DrawTextLine(screen, CR_Untranslated, PromptCentreX - lines[i].Width / 2, y, lines[i].Text, DRAW_Clean,
		               1, DRAW_End);
	V_FreeSplitLines(lines);
}

int RowTextColor(int color)
{
	return color == CR_Untranslated && GameProfile.GameType == GAME_Tesk ? int(CR_Red) : color;
}

void DrawRows(DCanvas *screen, const FClassicMenu &menu)
{
	for (int row = 0; row < menu.ItemCount; ++row)
	{
		const FClassicMenuItem &item = menu.Items[row];
		if (item.Name == nullptr)
			continue;
		// The position comes from the row index, so a row without a name still leaves its gap and
		// the cursor, which uses the same sum, stays level with its row.
		const int y = menu.Y + row * Menus.LineHeight;
		if (item.IsText)
			V_DrawTextLine(screen, RowTextColor(item.TextColor), menu.X, y, LANG_Lookup(item.Name), DRAW_Clean, 1,
			               DRAW_End);
		else
			V_DrawTagged(screen, MenuPictures.Find(item.Name), menu.X, y, DRAW_Clean, 1, DRAW_End);
	}
}

void DrawCursor(DCanvas *screen, const FClassicMenu &menu)
{
	const int x = menu.X;
	const int y = menu.Y + Menus.CurrentItem * Menus.LineHeight;
	const uint32_t game = GameProfile.GameType;
	if (&menu == Menus.PlayerSetupMenu)
	{
		if (Menus.CursorBlinkTics >= SetupCursorShownBelow)
			return;
		// The glyph needs the console font, so the canvas font is saved here and put back after
		// the draw.
		FFont *font = screen->Font;
		screen->SetFont(ConsoleFont);
		const int dy = game == GAME_Tesk || game == GAME_Vendil ? -1 : 6;
		V_DrawGlyph(screen, CR_Red, x - 16, y + dy, SetupCursorCharacter, DRAW_Clean, 1, DRAW_End);
		screen->SetFont(font);
		return;
	}
	if (game == GAME_Tesk)
	{
		M_DrawMenuPicture(Menus.CursorFrame != 0 ? "M_SKULL2" : "M_SKULL1", x - 32, y - 5);
		return;
	}
	if (game == GAME_Vendil)
	{
		char name[9];
		// Eight pictures, four tics each, numbered from 1: tic 30 gives M_CURS8 and tic 32 starts
		// again at M_CURS1.
		snprintf(name, sizeof(name), "M_CURS%d", (Menus.MenuTics / 4) % 8 + 1);
		M_DrawMenuPicture(name, x - 28, y - 5);
		return;
	}
	// Bit 16 flips every 16 tics: tics 0 to 15 show M_SLCTR2 and 16 to 31 show M_SLCTR1.
	M_DrawMenuPicture((Menus.MenuTics & 16) != 0 ? "M_SLCTR1" : "M_SLCTR2", x - 28, y - 1);
}
}  // namespace

FTexture *M_MenuPicture(const char *name)
{
	return MenuPictures.Find(name);
}

void M_DrawMenuPicture(const char *name, int x, int y)
{
	if (ScreenFrameBuffer != nullptr)
		V_DrawTagged(ScreenFrameBuffer, MenuPictures.Find(name), x, y, DRAW_Clean, 1, DRAW_End);
}

void M_ForgetMenuPictures()
{
	MenuPictures.Ids.clear();
}

void M_DrawMenu()
{
	DCanvas *screen = ScreenFrameBuffer;
	if (screen == nullptr)
		return;
	const uint32_t dim = DimColor();
	// Tested before M_MenuOpen because a prompt can be up with no menu open. It also replaces an
	// open menu for that frame, as nothing below is drawn.
	if (Menus.Prompt.Active)
	{
		DrawPrompt(screen, dim);
		return;
	}
	if (M_MenuOpen == 0)
		return;
	if (Menus.InfoPage == 0 && !Menus.OptionMenuActive)
		screen->DimScreen(dim);
	M_MarkScreenForRedraw();
	if (Menus.OptionMenuActive)
	{
		M_DrawOptionMenu();
		return;
	}
	const FClassicMenu *menu = Menus.CurrentMenu;
	if (menu == nullptr)
		return;
	// DrawRows sets no font itself, so text rows depend on the big font being selected here.
	screen->SetFont(BigFont);
	if (menu->DrawRoutine != nullptr)
		menu->DrawRoutine();
	DrawRows(screen, *menu);
	screen->SetFont(SmallFont);
	// The range check keeps the cursor off menus with no rows and away from an index outside the
	// current menu.
	if (Menus.ShowCursor && Menus.CurrentItem >= 0 && Menus.CurrentItem < menu->ItemCount)
		DrawCursor(screen, *menu);
}

void M_DrawBorderFrame(int x, int y, int width, int height)
{
	DCanvas *screen = ScreenFrameBuffer;
	const FViewBorder *border = GameProfile.Border;
	if (screen == nullptr || border == nullptr)
		return;
	const int size = border->Size;
	// The edges lie wholly outside the rectangle, each as thick as its own picture, so the inside
	// is left untouched.
	if (FTexture *top = R_BorderPicture(*border, BP_Top))
		screen->FillWithTexture(x, y - top->Height, x + width, y, top);
	if (FTexture *bottom = R_BorderPicture(*border, BP_Bottom))
		screen->FillWithTexture(x, y + height, x + width, y + height + bottom->Height, bottom);
	if (FTexture *left = R_BorderPicture(*border, BP_Left))
		screen->FillWithTexture(x - left->Width, y, x, y + height, left);
	if (FTexture *right = R_BorderPicture(*border, BP_Right))
		screen->FillWithTexture(x + width, y, x + width + right->Width, y + height, right);
	// Top and left corners are moved out by the border's Size, not by their picture's dimensions;
	// with Size 8 a box at (100, 50) has its top left corner at (92, 42).
	const struct
	{
		EBorderPicture Which;
		int X, Y;
	} corners[] = {
		{BP_TopLeft, x - size, y - size},
		{BP_TopRight, x + width, y - size},
		{BP_BottomLeft, x - size, y + height},
		{BP_BottomRight, x + width, y + height},
	};
	for (const auto &corner : corners)
		if (FTexture *picture = R_BorderPicture(*border, corner.Which))
			V_DrawTagged(screen, picture, corner.X, corner.Y, DRAW_End);
}

// The main menus (the picture menu of the first and fourth games, the text
// menu of the second and third) and the menus' start-up.
#include "ui/menus/m_menu.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "core/m_exitlist.h"
#include "game/d_gameprofile.h"
#include "ui/menus/m_menuparts.h"
#include "video/v_font.h"

namespace
{
constexpr int FirstGameLineHeight = 16;
constexpr int FourthGameLineHeight = 19;
constexpr int OtherGameLineHeight = 20;
constexpr int FourthGameMainMenuY = 45;
// Without the information pages the main menu sits lower by this much.
constexpr int NoInfoPagesMenuDrop = 8;

constexpr FClassicMenuItem GraphicMainRows[] = {
	{MIS_Choose, false, 'n', "M_NGAME", M_NewGameRow, CR_Untranslated},
	{MIS_Choose, false, 'l', "M_LOADG", M_LoadGameRow, CR_Untranslated},
	{MIS_Choose, false, 's', "M_SAVEG", M_SaveGameRow, CR_Untranslated},
	{MIS_Choose, false, 'o', "M_OPTION", M_OptionsRow, CR_Untranslated},
	{MIS_Choose, false, 'r', "M_RDTHIS", M_InfoPagesRow, CR_Untranslated},
	{MIS_Choose, false, 'q', "M_QUITG", M_QuitRow, CR_Untranslated},
};
constexpr FClassicMenuItem TextMainRows[] = {
	{MIS_Choose, true, 'n', "MNU_NEWGAME", M_NewGameRow, CR_Untranslated},
	{MIS_Choose, true, 'o', "MNU_OPTIONS", M_OptionsRow, CR_Untranslated},
	{MIS_Choose, true, 'f', "MNU_GAMEFILES", M_GameFilesRow, CR_Untranslated},
	{MIS_Choose, true, 'i', "MNU_INFO", M_InfoPagesRow, CR_Untranslated},
	{MIS_Choose, true, 'q', "MNU_QUITGAME", M_QuitRow, CR_Untranslated},
};
constexpr int GraphicMainRowCount = int(std::size(GraphicMainRows));
constexpr int TextMainRowCount = int(std::size(TextMainRows));

void DrawGraphicMainTitle()
{
	if (GameProfile.GameType == GAME_Vendil)
		M_DrawMenuPicture("M_VENDIL", 84, 2);
	else
		M_DrawMenuPicture("M_TESK", 94, 2);
}

// The title of the text menu and its animation: two flames in the third
// game, two turning skulls in the second.
void DrawTextMainTitle()
{
	M_DrawMenuPicture("M_MRVN", 88, 0);
	char name[9];
	if (GameProfile.GameType == GAME_Talvo)
	{
		const int frame = (Menus.MenuTics / 5) % 7;
		snprintf(name, sizeof(name), "FBUL%c0", 'A' + (frame + 2) % 7);
		M_DrawMenuPicture(name, 37, 80);
		snprintf(name, sizeof(name), "FBUL%c0", 'A' + frame);
		M_DrawMenuPicture(name, 278, 80);
		return;
	}
	const int step = (Menus.MenuTics / 3) % 18;
	snprintf(name, sizeof(name), "M_SKL%.2d", 17 - step);
	M_DrawMenuPicture(name, 40, 10);
	snprintf(name, sizeof(name), "M_SKL%.2d", step);
	M_DrawMenuPicture(name, 232, 10);
}

// The records are rebuilt from the tables at each start-up, so a layout
// change for one game never carries into the next.
struct FMainMenus
{
	FClassicMenuItem GraphicRows[GraphicMainRowCount];
	FClassicMenuItem TextRows[TextMainRowCount];
	FClassicMenu Graphic;
	FClassicMenu Text;

	void Reset()
	{
		std::copy(std::begin(GraphicMainRows), std::end(GraphicMainRows), GraphicRows);
		std::copy(std::begin(TextMainRows), std::end(TextMainRows), TextRows);
		Graphic = {int16_t(GraphicMainRowCount), GraphicRows, DrawGraphicMainTitle, 97, 64, 0};
		Text = {int16_t(TextMainRowCount), TextRows, DrawTextMainTitle, 110, 56, 0};
	}
};
FMainMenus MainMenus;

bool IsFirstOrFourthGame()
{
	return (GameProfile.GameType & (GAME_Tesk | GAME_Vendil)) != 0;
}

// A data set with both extra episode bits has no information pages: the row
// after the information row moves up into it.
void DropInformationRow(FClassicMenu &menu)
{
	menu.Items[menu.ItemCount - 2] = menu.Items[menu.ItemCount - 1];
	--menu.ItemCount;
	menu.Y = int16_t(menu.Y + NoInfoPagesMenuDrop);
}

int LineHeightOf(uint32_t game)
{
	if (game == GAME_Tesk)
		return FirstGameLineHeight;
	if (game == GAME_Vendil)
		return FourthGameLineHeight;
	return OtherGameLineHeight;
}
}  // namespace

void M_Init()
{
	M_AddExitFunction(M_Deinit, "M_Deinit");
	MainMenus.Reset();
	Menus.MainMenu = IsFirstOrFourthGame() ? &MainMenus.Graphic : &MainMenus.Text;
	if (GameProfile.GameType == GAME_Vendil)
		MainMenus.Graphic.Y = FourthGameMainMenuY;
	Menus.CurrentMenu = Menus.MainMenu;
	Menus.CurrentItem = Menus.CurrentMenu->LastItem;
	Menus.CursorBlinkTics = 10;
	Menus.ShowCursor = true;
	Menus.OptionMenuActive = false;
	M_MenuOpen = 0;
	Menus.InfoPage = 0;
	Menus.CursorFrame = 0;
	Menus.Prompt = FMenuPrompt{};
	Menus.TextCursor = IsFirstOrFourthGame() ? "_" : "[";
	Menus.LineHeight = LineHeightOf(GameProfile.GameType);
	if ((GameProfile.Flags & (GPF_FourthEpisode | GPF_ExtraEpisodes)) == (GPF_FourthEpisode | GPF_ExtraEpisodes))
		DropInformationRow(*Menus.MainMenu);
	M_InitOptionMenus();
}

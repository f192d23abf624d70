// The console on screen: its phases (sliding down, open, sliding up, hidden),
// the full-screen console, the drawing of the scroll-back, the input line,
// the progress bar and the notify lines, and the immediate redraw used while
// start-up and long operations keep the main loop from drawing.
#include <cstdio>

#include "console/c_console.h"
#include "console/c_consolescreen.h"
#include "console/c_cvars.h"
#include "console/c_print.h"
#include "core/basictypes.h"
#include "core/refstring.h"
#include "core/version.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/d_title.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "maps/p_setup.h"
#include "platform/i_system.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "sound/s_sound.h"
#include "ui/menus/am_automap.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"
#include "video/v_draw.h"
#include "video/v_font.h"
#include "video/v_palette.h"
#include "video/v_text.h"
#include "video/v_texture.h"
#include "video/v_video.h"

// Moves the console up and down and paints it. ConsoleBottom, the pixel row where the console
// ends, ties the parts together: C_TickConsole slides it according to ConsoleState, the toggle,
// hide and fit calls set one or both, and C_RenderConsole derives its rows and positions from it.
// Rendering only draws into the current screen; C_RedrawDuringStartup adds the locking and
// presenting for callers outside the normal loop. C_AdjustConsoleToScreen has to run first, since
// it sizes the console and loads the background without which that redraw does nothing.
EXTERN_CVAR(Float, con_alpha)
EXTERN_CVAR(Int, con_scaletext)
EXTERN_CVAR(Bool, con_centernotify)

int ConsoleBottom;
FConsoleBackground ConsoleBackground;

namespace
{
constexpr int CursorBlinkTics = 17;
constexpr uint32_t TitleShade = 0xAF000000;

// Special glyphs of the console font.
constexpr int GlyphScrollMarker = 10;
constexpr int GlyphCursor = 11;
constexpr int GlyphTopMarker = 12;
constexpr int GlyphBarLeft = 16;
constexpr int GlyphBarMiddle = 17;
constexpr int GlyphBarRight = 18;
constexpr int GlyphBarMarker = 19;
constexpr int GlyphPrompt = 28;

constexpr const char VersionText[] = "v" QUORL_VERSION_TEXT " (r" QUORL_REVISION_TEXT ")";

int PreviousBottom;
bool CursorVisible = true;
int CursorCountdown = CursorBlinkTics;
int LastRedrawTime;
bool ConsoleTicked;
int LastTickGameTic;

struct FProgressBar
{
	FRefString Label;
	bool HasLabel = false;
	int Maximum = 0;  // 0: no bar
	int Position = 0;
	bool ShowPercent = false;
	// Whether the last render that reached the version row had a bar; C_SetProgress forces a
	// redraw only then.
	bool Drawn = false;
};
FProgressBar Progress;

int FontHeight(FFont *font)
{
	// The result is never zero, since C_RenderConsole divides by it.
	if (font == nullptr || font->GetHeight() <= 0)
		return 8;
	return font->GetHeight();
}

int GlyphAdvance(FFont *font, int character)
{
	return font != nullptr ? font->GlyphWidth(character) : 8;
}

bool InFullScreenState()
{
	return Game.GameState == GS_FullConsole || Game.GameState == GS_Startup;
}

bool ShowsALevel()
{
	return Game.GameState == GS_Level || Game.GameState == GS_TitleLevel;
}

void LoadBackground()
{
	ConsoleBackground.Loaded = true;
	FTexture *picture = R_GetTexture(R_LookupTexture("CONBACK", USE_Graphic, LOOKUP_AnyUseType));
	if (picture != nullptr)
	{
		ConsoleBackground = {picture, 0, false, true};
		return;
	}
	picture = R_GetTexture(R_LookupTexture(GameProfile.TitlePage, USE_Graphic, LOOKUP_AnyUseType));
	ConsoleBackground = {picture, TitleShade, true, true};
}

// ---- Progress bar -----------------------------------------------------------

void DrawProgressBar(DCanvas *screen, int y)
{
	const int barGlyphWidth = GlyphAdvance(ConsoleFont, GlyphBarRight);
	// With 8-pixel cells on a 640-pixel screen there are 78 columns, so the bar ends at 78 - 7 - 6
	// = 65.
	int end = C_ConsoleColumns() - screen->Width / 90 - 6;
	if (end > 256 - barGlyphWidth)
		end = 256 - barGlyphWidth;

	FRefString text;
	int start = 0;
	if (Progress.HasLabel)
	{
		text = Progress.Label;
		text += ": ";
		start = int(Progress.Label.Len()) + 2;
	}
	text += char(GlyphBarLeft);
	for (int column = start + 1; column < end; ++column)
		text += char(GlyphBarMiddle);
	text += char(GlyphBarRight);
	text += ' ';
	if (Progress.ShowPercent)
	{
		char percent[16];
		// The product is formed in 64 bits because a large position times 100 would overflow an
		// int. Maximum is not zero here: the caller draws no bar for 0.
		snprintf(percent, sizeof(percent), "%d%%", int(int64_t(Progress.Position) * 100 / Progress.Maximum));
		text += percent;
	}
	C_DrawConsoleText(screen, ConsoleFont, CR_Brown, 8, y, text.GetChars());

	// The bar's cells are taken as 8 pixels wide, whatever the font.
	const int64_t span = int64_t(8) * (end - start) * Progress.Position / Progress.Maximum;
	// For a label of four letters start is 6; with end at 65 and half the work done, span is 8 *
	// 59 / 2 = 236 and the marker stands at 13 + 48 + 236 = 297.
	C_DrawConsoleGlyph(screen, ConsoleFont, CR_Orange, int(13 + 8 * start + span), y, GlyphBarMarker);
}

// ---- Notify lines -------------------------------------------------------------

void DrawNotifyLines(DFrameBuffer *screen)
{
	if (Game.GameState == GS_TitlePages || Game.GameState == GS_FullConsole)
		return;

	const int scale = *con_scaletext;
	FConsoleTextStyle style;
	int screenWidth = screen->Width;
	int lineHeight = FontHeight(SmallFont);
	if (scale == 1)
	{
		// Positions stay in screen pixels here, so the line height has to grow with the glyphs.
		// The virtual screen below scales positions itself and keeps the plain height.
		style.CleanSize = 1;
		lineHeight *= CleanYfac;
	}
	else if (scale >= 2)
	{
		style.VirtualWidth = screen->Width / 2;
		style.VirtualHeight = screen->Height / 2;
		screenWidth = style.VirtualWidth;
	}
	ViewBorderRefreshCount = screen->NumPages();

	bool drawn = false;
	int y = NotifyTop;
	for (FNotifyLine &line : NotifyLines)
	{
		if (line.ExpiryTic == 0)
			continue;
		const int left = line.ExpiryTic - Net.GameTicCount;
		if (left < 1)
		{
			line = {0, 0, FRefString()};
			// The lines below keep their place and then glide up.
			if (!drawn)
			{
				// Only a line that expires above the first one drawn moves the top. With 8-pixel
				// lines and the top at 0, the next message stays at 8 while C_TickConsole takes
				// NotifyTop back one pixel per call.
				NotifyTop += lineHeight;
				y += lineHeight;
			}
			continue;
		}
		// A suppressed line takes no space but still expires on time.
		if (!*show_messages && line.PrintLevel != PL_TOGGLE)
			continue;

		// Fades over the last five tics, from 5/6 of full opacity down to 1/6.
		style.Alpha = left <= 5 ? int64_t(FRACUNIT) * left / 6 : FRACUNIT;
		int x = 0;
		if (*con_centernotify)
		{
			int width = C_ConsoleTextWidth(SmallFont, line.Text.GetChars());
			if (scale == 1)
				width *= CleanXfac;
			x = (screenWidth - width) / 2;
		}
		C_DrawConsoleText(screen, SmallFont, C_NotifyColor(line.PrintLevel), x, y, line.Text.GetChars(), style);
		y += lineHeight;
		drawn = true;
	}
	// With nothing on show there is nothing to glide, so the next message starts at the goal at
	// once.
	if (!drawn)
		NotifyTop = NotifyTopGoal;
}

// ---- The open console -----------------------------------------------------------

// The player whose screen blend shows: the status bar's, or the one its
// camera belongs to.
const FPlayer *BlendPlayer()
{
	int number = StatusBar != nullptr ? StatusBar->GetPlayerNumber() : Game.ConsolePlayerNumber;
	if (number < 0 || number >= MAXPLAYERS)
		number = Game.ConsolePlayerNumber;
	const FPlayer *player = &G_Players[number];
	if (player->viewTarget != nullptr && player->viewTarget->playerrecord != nullptr)
		player = player->viewTarget->playerrecord;
	return player;
}

void DimBelowConsole(DFrameBuffer *screen, int bottom)
{
	if (!ShowsALevel())
		return;
	const FPlayer *player = BlendPlayer();
	if (player->blendAlpha == 0.0f)
		return;
	// Packs the blend as 0xRRGGBB: red 1, green 0.5 and blue 0 give 0xFF7F00, as the fractions are
	// cut off.
	const uint32_t color = uint32_t(uint8_t(255 * player->blendRed)) << 16 |
	                       uint32_t(uint8_t(255 * player->blendGreen)) << 8 | uint32_t(uint8_t(255 * player->blendBlue));
	screen->DimRect(color, player->blendAlpha, 0, bottom, screen->Width, screen->Height - bottom);
	ViewBorderRefreshCount = screen->NumPages();
	ST_RedrawCount = screen->NumPages();
}

void DrawScrollBack(DFrameBuffer *screen, int rows, int lineOffset, int height)
{
	const int count = C_ConsoleLineCount();
	const int furthest = count > rows ? count - rows : 0;
	if (ConsoleScrollOffset > furthest)
		ConsoleScrollOffset = furthest;

	// A print made while these rows are drawn could overwrite the text they point to. It is held
	// back until the flag is cleared, and shows at the next draw.
	C_BeginConsoleDrawing();
	for (int row = rows, line = count - 1 - ConsoleScrollOffset; row > 0 && line >= 0; --row, --line)
		C_DrawConsoleText(screen, ConsoleFont, CR_Tan, 8, lineOffset + height * row, C_ConsoleLineText(line));
	C_EndConsoleDrawing();
}

void DrawInputRow(DFrameBuffer *screen, int rows, int height)
{
	const int y = ConsoleBottom - 2 * height - 4;
	if (Game.GameState != GS_Startup)
	{
		const int textX = 8 + GlyphAdvance(ConsoleFont, GlyphPrompt);
		C_DrawConsoleGlyph(screen, ConsoleFont, CR_Orange, 8, y, GlyphPrompt);
		C_DrawConsoleText(screen, ConsoleFont, CR_Orange, textX, y, C_InputLineText() + C_InputLineVisibleStart());
		if (CursorVisible)
		{
			const int column = C_InputLineCursor() - C_InputLineVisibleStart();
			C_DrawConsoleGlyph(screen, ConsoleFont, CR_Yellow,
				textX + GlyphAdvance(ConsoleFont, GlyphCursor) * column, y, GlyphCursor);
		}
	}
	if (ConsoleScrollOffset != 0 && ConsoleBottom >= (7 * height) / 2)
	{
		// At 100 lines, 20 rows and an offset of 80, 20 <= 20 holds and the marker for the oldest
		// line appears.
		const bool oldestShown = C_ConsoleLineCount() - ConsoleScrollOffset <= rows;
		C_DrawConsoleGlyph(screen, ConsoleFont, CR_Green, 0, y, oldestShown ? GlyphTopMarker : GlyphScrollMarker);
	}
}
}  // namespace

// ---- Text drawing -------------------------------------------------------------

namespace
{
// The style as draw tags; the text code puts the colour's translation in front.
struct FStyleTags
{
	explicit FStyleTags(const FConsoleTextStyle &style)
	{
		int count = 0;
		Items[count++] = {DRAW_Alpha, style.Alpha, nullptr};
		if (style.CleanSize >= 0)
			Items[count++] = {DRAW_CleanSize, style.CleanSize, nullptr};
		if (style.VirtualWidth > 0)
		{
			Items[count++] = {DRAW_VirtualWidth, style.VirtualWidth, nullptr};
			Items[count++] = {DRAW_VirtualHeight, style.VirtualHeight, nullptr};
			Items[count++] = {DRAW_NoWidescreenFix, 1, nullptr};
		}
		Items[count] = {DRAW_End, 0, nullptr};
	}
	// Alpha, clean size, three virtual-screen tags and the end mark make six; another tag needs a
	// larger array.
	FDrawTagItem Items[6];
};

int AdvanceScale(const FConsoleTextStyle &style)
{
	return style.CleanSize > 0 ? CleanXfac : 1;
}
}  // namespace

// Returns the glyph's advance, or 0 when nothing was drawn, whereas C_DrawConsoleText returns the
// x after its text.
int C_DrawConsoleGlyph(DCanvas *canvas, FFont *font, int color, int x, int y, int character,
	const FConsoleTextStyle &style)
{
	if (canvas == nullptr || font == nullptr)
		return 0;
	canvas->SetFont(font);
	// The temporary tag list lives until the call returns, so the drawing code may read it but
	// must not keep the pointer.
	V_DrawGlyphList(canvas, color, x, y, character, FStyleTags(style).Items);
	return font->GlyphWidth(character) * AdvanceScale(style);
}

int C_DrawConsoleText(DCanvas *canvas, FFont *font, int color, int x, int y, const char *text,
	const FConsoleTextStyle &style)
{
	if (canvas == nullptr || font == nullptr || text == nullptr)
		return x;
	canvas->SetFont(font);
	V_DrawTextList(canvas, color, x, y, text, FStyleTags(style).Items);
	return x + V_TextWidth(font, text) * AdvanceScale(style);
}

int C_ConsoleTextWidth(FFont *font, const char *text)
{
	return V_TextWidth(font, text);
}

// ---- Phases -------------------------------------------------------------------

void C_RestartCursorBlink()
{
	CursorVisible = true;
	CursorCountdown = CursorBlinkTics;
}

bool C_IsCursorVisible() { return CursorVisible; }

void C_ToggleConsoleState()
{
	if (Game.GameState == GS_TitlePages || Game.DemoPlayback)
	{
		Game.PendingAction = GA_FullConsole;
		return;
	}
	// A closing console turns round from its present height. With a menu or chat line active the
	// code falls through to closing, which C_TickConsole ends in CST_Hidden.
	if (ChatMode == 0 && (ConsoleState == CST_Hidden || ConsoleState == CST_Closing) && M_MenuOpen == 0)
	{
		ConsoleState = CST_Opening;
		C_ResetCompletion();
		C_ResetHistoryPosition();
		return;
	}
	if (InFullScreenState())
		return;
	ConsoleState = CST_Closing;
	// Old messages must not come back once the console has gone.
	C_ClearNotifyLines();
}

void C_HideConsoleNow()
{
	if (Game.GameState == GS_FullConsole)
		return;
	ConsoleState = CST_Hidden;
	ConsoleBottom = 0;
	C_ResetHistoryPosition();
}

void C_ShowFullScreenConsole()
{
	if (Game.DemoPlayback)
		G_EndDemo();
	D_QuitNetGame();
	TitleAdvancePending = false;
	ConsoleState = CST_Down;
	C_ResetHistoryPosition();
	C_ResetCompletion();
	if (Game.GameState == GS_Startup)
	{
		if (ScreenFrameBuffer != nullptr)
			ConsoleBottom = ScreenFrameBuffer->Height;
		return;
	}
	// Changed before the level's data is released, so that ShowsALevel is already false by then.
	Game.GameState = GS_FullConsole;
	LevelState.Music = nullptr;
	S_LevelSoundSetup();
	P_ReleaseLevelData();
	V_SetScreenBlend(0, 0, 0, 0);
}

void C_FitConsoleHeight()
{
	if (ScreenFrameBuffer == nullptr)
		return;
	const int height = ScreenFrameBuffer->Height;
	if (InFullScreenState())
	{
		ConsoleBottom = height;
		return;
	}
	// An opening or closing console below half height keeps its place; an open one is set to
	// exactly half, also when the new screen is taller.
	if (ConsoleBottom > height / 2 || ConsoleState == CST_Down)
		ConsoleBottom = height / 2;
}

void C_AdjustConsoleToScreen()
{
	if (ScreenFrameBuffer == nullptr)
		return;
	C_SetupConsole(ScreenFrameBuffer->Width, ScreenFrameBuffer->Height, true);
	if (!ConsoleBackground.Loaded)
		LoadBackground();
	// The lines were broken for the former width. A zero expiry marks them empty for
	// DrawNotifyLines.
	for (FNotifyLine &line : NotifyLines)
		line.ExpiryTic = 0;
	C_FitConsoleHeight();
}

void C_TickConsole()
{
	// A game tic count that went back (a new network game) counts as one tic.
	int tics = ConsoleTicked ? Net.GameTicCount - LastTickGameTic : 1;
	if (tics < 0)
		tics = 1;
	ConsoleTicked = true;
	LastTickGameTic = Net.GameTicCount;

	const int height = ScreenFrameBuffer != nullptr ? ScreenFrameBuffer->Height : 0;
	// At height 480 one tic moves 960 / 25 = 38 pixels, so the 240 pixels of an open console take
	// 7 tics. A height of 0 gives no step, yet an opening console still counts as open at once.
	const int step = height * 2 / 25 * tics;
	if (ConsoleState == CST_Opening)
	{
		ConsoleBottom += step;
		if (ConsoleBottom >= height / 2)
		{
			ConsoleBottom = height / 2;
			ConsoleState = CST_Down;
		}
	}
	else if (ConsoleState == CST_Closing)
	{
		ConsoleBottom -= step;
		if (ConsoleBottom < 1)
		{
			ConsoleBottom = 0;
			ConsoleState = CST_Hidden;
		}
	}

	// Counts calls, not elapsed tics: the cursor changes at each 17th call after a restart.
	if (CursorCountdown-- <= 1)
	{
		CursorCountdown = CursorBlinkTics;
		CursorVisible = !CursorVisible;
	}

	if (NotifyTop < NotifyTopGoal)
		++NotifyTop;
	else if (NotifyTop > NotifyTopGoal)
		--NotifyTop;
}

// ---- Drawing --------------------------------------------------------------------

void C_RenderConsole(bool inGame)
{
	DFrameBuffer *screen = ScreenFrameBuffer;
	if (screen == nullptr)
		return;

	const int height = FontHeight(ConsoleFont);
	const int bottom = ConsoleBottom;
	int rows = (bottom - 2 * height) / height;
	int lineOffset = -height;
	// With 8-pixel rows and bottom 240, rows is 28 and 216 > 212, so the text moves down half a
	// row and loses one: the last line then starts at 212 and ends where the input line begins, at
	// 220. Unshifted, it would overlap that line.
	if (rows * height - height > bottom - (7 * height) / 2)
	{
		lineOffset = -height / 2;
		--rows;
	}

	// Moving up over a smaller view uncovers its border.
	if (bottom < PreviousBottom && ShowsALevel() && (ViewAreaLeft != 0 || ViewAreaTop != 0) && G_ViewShown)
		ViewBorderRefreshCount = screen->NumPages();
	PreviousBottom = bottom;

	if (ConsoleState == CST_Hidden)
	{
		DrawNotifyLines(screen);
		return;
	}

	if (bottom > 0)
	{
		const bool translucent = inGame && Game.GameState != GS_FullConsole;
		const int64_t alpha = translucent ? int64_t(FRACUNIT * *con_alpha) : FRACUNIT;
		// The picture has the full screen's size and hangs from the console's bottom edge: at
		// height 480 and bottom 240 it starts at -240, so it slides like a curtain.
		V_DrawTagged(screen, ConsoleBackground.Texture, 0, bottom - screen->Height, DRAW_Width, screen->Width,
			DRAW_Height, screen->Height, DRAW_Colour, ConsoleBackground.Shade, DRAW_Alpha, alpha, DRAW_Masked, 0,
			DRAW_End);
		if (ConsoleBackground.Separator && bottom < screen->Height)
			screen->ClearRect(0, bottom, screen->Width, bottom + 1, 0, 0);
	}

	if (bottom > 11)
	{
		const int y = bottom - height - 4;
		const int x = screen->Width - C_ConsoleTextWidth(ConsoleFont, VersionText) - 8;
		C_DrawConsoleText(screen, ConsoleFont, CR_Orange, x, y, VersionText);
		Progress.Drawn = Progress.Maximum != 0;
		if (Progress.Drawn)
			DrawProgressBar(screen, y);
	}

	DimBelowConsole(screen, bottom);

	// An open menu leaves the background but hides the text; a short console can make rows zero or
	// negative.
	if (M_MenuOpen == 0 && rows > 0)
	{
		screen->SetFont(ConsoleFont);
		DrawScrollBack(screen, rows, lineOffset, height);
		if (bottom > 19)
			DrawInputRow(screen, rows, height);
	}
	screen->SetFont(SmallFont);
}

void C_RedrawDuringStartup(bool pendingAction, bool force)
{
	DFrameBuffer *screen = ScreenFrameBuffer;
	// A print or progress call made while the console is being drawn, or while the screen is
	// locked, must not start another frame.
	if (C_IsConsoleDrawing() || !ConsoleBackground.Loaded || screen == nullptr || screen->IsLocked() ||
	    screen->Busy || !C_IsConsoleInGame())
		return;
	// Outside start-up a redraw happens only for a fully open console with an action pending; the
	// progress calls pass true for that.
	const bool waiting = (pendingAction || Game.PendingAction != GA_Nothing) && ConsoleState == CST_Down;
	if (Game.GameState != GS_Startup && !waiting)
		return;
	const int now = I_GetTimeTics(false);
	if (!force && now - LastRedrawTime < 2)
		return;
	screen->Lock();
	C_RenderConsole(false);
	screen->Present();
	LastRedrawTime = now;
}

void C_StartProgress(const char *label, int maximum, bool showPercent)
{
	Progress.HasLabel = label != nullptr;
	Progress.Label = label != nullptr ? label : "";
	Progress.Maximum = maximum;
	Progress.ShowPercent = showPercent;
	Progress.Position = 0;
	C_RedrawDuringStartup(true, false);
}

void C_SetProgress(int position, bool force)
{
	// Keeps the percentage at 100 or less and the marker inside the bar.
	if (position > Progress.Maximum)
		position = Progress.Maximum;
	Progress.Position = position;
	C_RedrawDuringStartup(true, force && Progress.Drawn);
}

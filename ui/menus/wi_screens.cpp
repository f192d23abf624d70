// The intermission's screens. The first game draws its numbers and labels
// with pictures of its own; the second and third games take theirs from the
// big font's lumps and the fourth from the big font's glyphs, which are drawn
// in the big font's colours. Everything is placed on the 320 x 200 virtual
// screen, except the "now entering" header, which is centred on the real
// screen and only scaled.
#include "ui/menus/wi_screens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/c_cvars.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_mapinfo.h"
#include "play/actors/p_player.h"
#include "render/r_translate.h"
#include "ui/menus/wi_intermission.h"
#include "ui/statusbar/sbar.h"
#include "video/v_draw.h"
#include "video/v_font.h"
#include "video/v_text.h"
#include "video/v_texture.h"
#include "video/v_video.h"

// Paints one frame of the intermission from the shared Intermission record, which it reads without
// changing. WI_LoadGraphics must run first, once Intermission.Maps is set: it fills WI_Pics with
// the pictures and names that the drawing code uses. WI_Paint then picks a screen by state and
// game mode, and that screen draws the background first, so headers and figures land on top.
// Figures go through WI_PutPercent and WI_PutTime down to WI_PutNumber, which returns its left
// edge so that callers can build a line from right to left. The frame buffer's current font is
// shared state too, and some layout depends on which font was set last.
EXTERN_CVAR(Bool, wi_percents)
EXTERN_CVAR(Bool, wi_showtotaltime)

FIntermissionPictures WI_Pics;

namespace
{
constexpr int VirtualWidth = 320;
// The text colours: the font's own, and the headers' white.
constexpr int NameColor = CR_Untranslated;
constexpr int HeaderColor = CR_White;
// The header's last line must end this far down for "finished" to fit.
constexpr int FinishedLabelLimit = 50;
constexpr int HeaderTop = 2;

bool FirstGame() { return GameProfile.GameType == GAME_Tesk; }
bool FourthGame() { return GameProfile.GameType == GAME_Vendil; }

// A lump picture, with the texture manager's warning when it is missing.
FTexture *Graphic(const char *name) { return R_GetTexture(R_LookupTextureWarn(name, USE_Graphic)); }

// A picture the record names, when it exists; no warning otherwise.
FTexture *NamedPicture(const char *name)
{
	if (name[0] == '\0')
		return nullptr;
	// Ids of zero and below both count as no picture, so callers can fall back to the level's name
	// as text.
	const int id = R_LookupTexture(name, USE_Graphic, LOOKUP_AnyUseType);
	return id > 0 ? R_GetTexture(id) : nullptr;
}

FTexture *BigFontGlyph(int character)
{
	int width = 0;
	return BigFont != nullptr ? BigFont->GlyphFor(character, &width) : nullptr;
}

int FontHeight(FFont *font) { return font != nullptr ? font->GetHeight() : 0; }
int CurrentFontHeight() { return FontHeight(ScreenFrameBuffer->Font); }

// Font glyphs take the big font's colours; lump pictures are drawn as they
// are.
const uint8_t *GlyphTranslation(const FTexture *picture)
{
	if (picture->UseType != USE_FontGlyph || BigFont == nullptr)
		return nullptr;
	return BigFont->GetColorTranslation(NameColor);
}

// A null picture draws nothing. The loaders rely on this, since each fills only the pictures its
// game has, and layout code can pass on a failed lookup unchecked. The check must stay ahead of
// GlyphTranslation, which dereferences the picture.
void DrawPicture(FTexture *picture, int x, int y)
{
	if (picture == nullptr)
		return;
	const uint8_t *translation = GlyphTranslation(picture);
	if (translation != nullptr)
		V_DrawTagged(ScreenFrameBuffer, picture, x, y, DRAW_Clean, 1, DRAW_Translation, translation, DRAW_End);
	else
		V_DrawTagged(ScreenFrameBuffer, picture, x, y, DRAW_Clean, 1, DRAW_End);
}

int PictureWidth(const FTexture *picture) { return picture != nullptr ? picture->Width : 0; }
int PictureHeight(const FTexture *picture) { return picture != nullptr ? picture->Height : 0; }

void DrawCentredPicture(FTexture *picture, int y)
{
	DrawPicture(picture, (VirtualWidth - PictureWidth(picture)) / 2, y);
}

void DrawText(FFont *font, int color, int x, int y, const char *text)
{
	// The font stays current after the call. CurrentFontHeight reads it, so a text drawn earlier
	// can change a later layout.
	ScreenFrameBuffer->SetFont(font);
	V_DrawTextLine(ScreenFrameBuffer, color, x, y, text, DRAW_Clean, 1, DRAW_End);
}

void DrawCentredText(FFont *font, int color, int y, const char *text)
{
	DrawText(font, color, (VirtualWidth - V_TextWidth(font, text)) / 2, y, text);
}

// The number's field: seven characters, or the last seven of a longer one.
void FormatField(char (&field)[NumberFieldSize + 1], int number, bool zeros)
{
	char text[32];
	// The minimum width is the field size, so the text is never shorter than the field and the
	// copy stays inside it. 42 gives five spaces and "42", -5 with zeros gives "-000005", and
	// 12345678 keeps only "2345678".
	const int length = snprintf(text, sizeof(text), zeros ? "%0*d" : "%*d", NumberFieldSize, number);
	const int start = std::max(0, length - NumberFieldSize);
	memcpy(field, text + start, NumberFieldSize);
	field[NumberFieldSize] = '\0';
}

void LoadFirstGamePictures(FIntermissionPictures &pics)
{
	pics.Minus = Graphic("WIMINUS");
	pics.Percent = Graphic("WIPCNT");
	pics.Colon = Graphic("WICOLON");
	for (int i = 0; i < 10; ++i)
	{
		char name[16];
		snprintf(name, sizeof(name), "WINUM%d", i);
		pics.Digits[i] = Graphic(name);
	}
	pics.Face = Graphic("STFST01");
	pics.FinishedLabel = Graphic("WIF");
	pics.EnteringLabel = Graphic("WIENTER");
	pics.KillsLabel = Graphic("WIOSTK");
	pics.ItemsLabel = Graphic("WIOSTI");
	pics.SecretLabel = Graphic("WIOSTS");
	pics.SingleSecretLabel = Graphic("WISCRT2");
	pics.FragsLabel = Graphic("WIFRGS");
	pics.TimeLabel = Graphic("WITIME");
	pics.ParLabel = Graphic("WIPAR");
	pics.Sucks = Graphic("WISUCKS");
	pics.PlayerBackground = Graphic("STPBANY");
}

// The second and third games' big-font lumps: "FONTBnn".
void LoadFontLumpPictures(FIntermissionPictures &pics)
{
	// The numbers are character codes less 32, matching the characters LoadGlyphPictures asks for:
	// '-' is 45 and so lump 13, '0' is 48, so the digits run from 16 to 25. The format pads to two
	// places, making 5 "FONTB05".
	auto fontLump = [](int number) {
		char name[16];
		snprintf(name, sizeof(name), "FONTB%02d", number);
		return Graphic(name);
	};
	pics.Minus = fontLump(13);
	pics.Percent = fontLump(5);
	pics.Colon = fontLump(26);
	pics.Slash = fontLump(15);
	for (int i = 0; i < 10; ++i)
		pics.Digits[i] = fontLump(16 + i);
	pics.Face = GameProfile.GameType == GAME_Morvane ? Graphic("FACEA0") : BigFontGlyph('*');
}

void LoadGlyphPictures(FIntermissionPictures &pics)
{
	pics.Minus = BigFontGlyph('-');
	pics.Percent = BigFontGlyph('%');
	pics.Colon = BigFontGlyph(':');
	pics.Slash = BigFontGlyph('/');
	for (int i = 0; i < 10; ++i)
		pics.Digits[i] = BigFontGlyph('0' + i);
	pics.Face = BigFontGlyph('*');
}

void PaintBackground()
{
	// The closing state shares the next map's background, so the picture does not change while
	// that screen counts down.
	const EInterScreen screen = Intermission.State == WIS_Stats ? EInterScreen::Stats : EInterScreen::NextMap;
	WI_PaintBackground(ScreenFrameBuffer, screen, Intermission.Maps);
}

// ---- Headers ---------------------------------------------------------------

void WI_DrawFinished()
{
	FIntermissionPictures &pics = WI_Pics;
	int y = HeaderTop;
	FTexture *picture = NamedPicture(Intermission.FinishedPicture);
	if (picture != nullptr)
	{
		DrawCentredPicture(picture, HeaderTop);
		// From here y is where the "finished" line may start: below the picture plus a quarter of
		// the big font's height.
		y = picture->Height + HeaderTop + FontHeight(BigFont) / 4;
	}
	else
	{
		// WI_DrawLevelName returns the height it used, not a position, so the top margin is added
		// again.
		y = WI_DrawLevelName(HeaderTop, pics.FinishedName.GetChars(), false) + HeaderTop;
	}
	// The limit uses the current font, which is the big font after a name drawn as text. With a
	// height of 20 the limit is 35: a one-line name ends at 20 + 5 + 2 = 27 and leaves room, a
	// two-line name ends at 47 and drops the label.
	if (y >= FinishedLabelLimit - CurrentFontHeight() * 3 / 4)
		return;
	if (FirstGame())
	{
		DrawCentredPicture(pics.FinishedLabel, y);
		return;
	}
	DrawCentredText(FourthGame() ? BigFont : SmallFont, HeaderColor, y - 4, "finished");
}

// On the real screen: centred on its width, the virtual height scaled.
void DrawEnteringPicture(FTexture *picture, int y)
{
	if (picture == nullptr)
		return;
	// DRAW_CleanSize scales the picture but not its position, so x and y must already be real
	// pixels. On a 1280 wide screen with a factor of 4, a picture 100 wide starts at (1280 - 400)
	// / 2 = 440.
	const int x = (ScreenFrameBuffer->Width - CleanXfac * picture->Width) / 2;
	V_DrawTagged(ScreenFrameBuffer, picture, x, CleanYfac * y, DRAW_CleanSize, 1, DRAW_End);
}

void WI_DrawEntering()
{
	FIntermissionPictures &pics = WI_Pics;
	// Kept in virtual units throughout; the drawing calls multiply it by CleanYfac, so scaling it
	// here would apply the factor twice.
	int y = HeaderTop;
	if (FirstGame())
	{
		DrawEnteringPicture(pics.EnteringLabel, HeaderTop);
		y = PictureHeight(pics.EnteringLabel) + HeaderTop + CurrentFontHeight() / 4;
	}
	else
	{
		FFont *font = FourthGame() ? BigFont : SmallFont;
		const char *text = "now entering:";
		ScreenFrameBuffer->SetFont(font);
		const int x = (ScreenFrameBuffer->Width - CleanXfac * V_TextWidth(font, text)) / 2;
		V_DrawTextLine(ScreenFrameBuffer, HeaderColor, x, CleanYfac * HeaderTop, text, DRAW_CleanSize, 1, DRAW_End);
		y = FontHeight(font) * 5 / 4 + HeaderTop;
	}
	FTexture *picture = NamedPicture(Intermission.NextPicture);
	// The record's picture wins over the name. A next map with neither a picture nor a definition
	// gets the "entering" label alone.
	if (picture != nullptr)
		DrawEnteringPicture(picture, y);
	else if (pics.NextNameKnown)
		WI_DrawLevelName(y, pics.NextName.GetChars(), true);
}

// ---- Screens ---------------------------------------------------------------

void DrawSingleFirstGame()
{
	const FIntermission &wi = Intermission;
	const FIntermissionPictures &pics = WI_Pics;
	// The row pitch is one and a half digit heights: digits 12 high give 18, and rows at 50, 68
	// and 86.
	const int c = pics.DigitHeight() * 3 / 2;
	DrawPicture(pics.KillsLabel, 50, 50);
	// The counters start at -1, which WI_PutPercent skips, so each figure stays blank until its
	// own stage begins to count.
	WI_PutPercent(270, 50, wi.KillCount[wi.Me], wi.Info.TotalMonsters);
	DrawPicture(pics.ItemsLabel, 50, 50 + c);
	WI_PutPercent(270, 50 + c, wi.ItemCount[wi.Me], wi.Info.TotalItems);
	DrawPicture(pics.SingleSecretLabel, 50, 50 + 2 * c);
	WI_PutPercent(270, 50 + 2 * c, wi.SecretCount[wi.Me], wi.Info.TotalSecrets);
	DrawPicture(pics.TimeLabel, 8, 168);
	WI_PutTime(152, 168, wi.TimeCount, false);
	if (wi_showtotaltime)
		WI_PutTime(152, 168 + c, wi.TotalTimeCount, true);
	// A par time of zero means the map has none, so label and time are both left out.
	if (wi.Info.ParTime == 0)
		return;
	DrawPicture(pics.ParLabel, 168, 168);
	WI_PutTime(312, 168, wi.ParCount, true);
}

// One statistics line of the other games: the count, a slash and the total.
void DrawSingleLine(int y, int count, int total)
{
	const int countX = FourthGame() ? 185 : 200;
	const int slashX = FourthGame() ? 235 : 237;
	WI_PutNumber(countX, y, count, 3, false);
	DrawPicture(WI_Pics.Slash, slashX, y);
	WI_PutNumber(248, y, total, 3, false);
}

void DrawSingleOtherGames()
{
	const FIntermission &wi = Intermission;
	DrawText(BigFont, NameColor, 50, 65, "KILLS");
	DrawText(BigFont, NameColor, 50, 90, "ITEMS");
	DrawText(BigFont, NameColor, 50, 115, "SECRETS");
	// The counters already hold their final values here, so the stage alone reveals the lines.
	// Even stages bring a line and odd ones pause, and the tests use >= so that a jump to the last
	// stage shows them all.
	if (wi.Stage >= 2)
		DrawSingleLine(65, wi.KillCount[wi.Me], wi.Info.TotalMonsters);
	if (wi.Stage >= 4)
		DrawSingleLine(90, wi.ItemCount[wi.Me], wi.Info.TotalItems);
	if (wi.Stage >= 6)
		DrawSingleLine(115, wi.SecretCount[wi.Me], wi.Info.TotalSecrets);
	if (wi.Stage >= 8)
	{
		DrawText(BigFont, NameColor, 85, 160, "TIME");
		WI_PutTime(249, 160, wi.TimeCount, false);
		if (wi_showtotaltime)
			WI_PutTime(249, 180, wi.TotalTimeCount, true);
	}
	// The texts above left the big font current; put the small one back for whatever is drawn
	// next.
	ScreenFrameBuffer->SetFont(SmallFont);
}

void WI_DrawSingleStats()
{
	PaintBackground();
	WI_DrawFinished();
	if (FirstGame())
		DrawSingleFirstGame();
	else
		DrawSingleOtherGames();
}

const uint8_t *PlayerTranslation(int player)
{
	const FTranslationTable *table = R_PlayerTranslations(player, EPlayerTranslation::First);
	return table != nullptr ? table->Remap : nullptr;
}

// A picture in the player's colours.
void DrawPlayerPicture(FTexture *picture, int x, int y, int player)
{
	if (picture == nullptr)
		return;
	const uint8_t *translation = PlayerTranslation(player);
	// Without a translation table the picture is still drawn, in its usual colours.
	if (translation == nullptr)
	{
		DrawPicture(picture, x, y);
		return;
	}
	V_DrawTagged(ScreenFrameBuffer, picture, x, y, DRAW_Clean, 1, DRAW_Translation, translation, DRAW_End);
}

// A label picture whose right edge is at x.
void DrawLabelEndingAt(FTexture *picture, int x, int y) { DrawPicture(picture, x - PictureWidth(picture), y); }

// A row is drawn only if it starts above this height. With a pitch of 37, rows from 50 start at
// 50, 87, 124 and 161, so four fit; from 62 only three do. Further players are not listed.
constexpr int CoopRowsEnd = 167;

void DrawCoopFirstGame()
{
	const FIntermission &wi = Intermission;
	const FIntermissionPictures &pics = WI_Pics;
	// Without the frags column the other three move 32 to the right, which keeps the table
	// balanced.
	const int s = wi.ShowFrags ? 0 : 32;
	const int f = PictureWidth(pics.Face) / 2;
	DrawLabelEndingAt(pics.KillsLabel, s + f + 96, 50);
	DrawLabelEndingAt(pics.ItemsLabel, s + f + 160, 50);
	DrawLabelEndingAt(pics.SecretLabel, s + f + 224, 50);
	if (wi.ShowFrags)
		DrawLabelEndingAt(pics.FragsLabel, f + 288, 50);
	const int percentWidth = PictureWidth(pics.Percent);
	int y = PictureHeight(pics.KillsLabel) + 50;
	for (int i = 0; i < MAXPLAYERS && y < CoopRowsEnd; ++i)
	{
		if (!wi.Info.Players[i].InGame)
			continue;
		// The right edge of the player's background, from which the columns are measured: b + 64
		// equals s + f + 96, the right edge of the kills label.
		const int b = s + f + 32;
		const int left = b - PictureWidth(pics.PlayerBackground);
		DrawPlayerPicture(pics.PlayerBackground, left, y, i);
		if (i == wi.Me)
			DrawPicture(pics.Face, left, y);
		// WI_PutPercent puts the percent sign to the right of x, so its width is taken off to end
		// the sign flush with the column's label.
		WI_PutPercent(b + 64 - percentWidth, y + 10, wi.KillCount[i], wi.Info.TotalMonsters);
		WI_PutPercent(b + 128 - percentWidth, y + 10, wi.ItemCount[i], wi.Info.TotalItems);
		WI_PutPercent(b + 192 - percentWidth, y + 10, wi.SecretCount[i], wi.Info.TotalSecrets);
		if (wi.ShowFrags)
			WI_PutNumber(b + 256, y + 10, wi.FragCount[i], -1, false);
		// Only present players reach this step, so absent ones leave no gap.
		y += 33;
	}
}

void DrawCoopOtherGames()
{
	const FIntermission &wi = Intermission;
	FFont *font = FourthGame() ? SmallFont : BigFont;
	const int h = FourthGame() ? 50 : 35;
	DrawText(font, NameColor, 95, h, "KILLS");
	DrawText(font, NameColor, 155, h, "BONUS");
	DrawText(font, NameColor, 232, h, "SECRET");
	for (int i = 0, y = FourthGame() ? 62 : 50; i < MAXPLAYERS && y < CoopRowsEnd; ++i)
	{
		if (!wi.Info.Players[i].InGame)
			continue;
		if (GameProfile.GameType == GAME_Morvane)
		{
			DrawPlayerPicture(WI_Pics.Face, 25, y, i);
		}
		else
		{
			char label[8];
			snprintf(label, sizeof(label), "P%d", i + 1);
			DrawText(BigFont, NameColor, 25, y + 10, label);
		}
		// Kills have no stage test, because cooperative counters start at 0 and kills are the
		// first to count. The later columns wait for their stages so that they do not show an
		// early 0.
		WI_PutPercent(127, y + 10, wi.KillCount[i], wi.Info.TotalMonsters);
		if (wi.Stage >= 4)
			WI_PutPercent(202, y + 10, wi.ItemCount[i], wi.Info.TotalItems);
		if (wi.Stage >= 6)
			WI_PutPercent(279, y + 10, wi.SecretCount[i], wi.Info.TotalSecrets);
		y += 37;
	}
	ScreenFrameBuffer->SetFont(SmallFont);
}

void WI_DrawCoopStats()
{
	PaintBackground();
	WI_DrawFinished();
	if (FirstGame())
		DrawCoopFirstGame();
	else
		DrawCoopOtherGames();
}

void DrawDeathmatchStats()
{
	PaintBackground();
	WI_DrawFinished();
	HU_DrawScoreboard(&G_Players[Intermission.Me]);
}

void WI_DrawNextMap()
{
	PaintBackground();
	WI_DrawSplats(ScreenFrameBuffer);
	// PointerOn is updated only while the next map state ticks, so the closing state draws the
	// pointer steadily instead of freezing it in whichever blink phase came last.
	if (Intermission.PointerOn || Intermission.State == WIS_Closing)
		WI_DrawPointer(ScreenFrameBuffer, Intermission.Maps.Next);
	WI_DrawEntering();
}
}  // namespace

// One digit's width serves as the cell for them all, so figures do not shift sideways as they
// count. Zero when the picture is missing.
int FIntermissionPictures::CellWidth() const { return PictureWidth(Digits[3]); }
int FIntermissionPictures::DigitHeight() const { return PictureHeight(Digits[0]); }

void WI_LoadGraphics()
{
	FIntermissionPictures &pics = WI_Pics;
	// Each loader sets only some members, so a picture left from an earlier load would otherwise
	// survive. WI_PutTime, for one, chooses between picture and text by whether Sucks is null.
	pics.Reset();
	if (FirstGame())
		LoadFirstGamePictures(pics);
	else if (FourthGame())
		LoadGlyphPictures(pics);
	else
		LoadFontLumpPictures(pics);

	pics.FinishedName = LevelState.LevelName;
	// The defaults record stands for a map without a definition.
	const FLevelDef *next = G_FindLevelDef(Intermission.Maps.Next);
	pics.NextNameKnown = next != G_FindLevelDef(nullptr);
	if (pics.NextNameKnown)
		pics.NextName = G_LevelDisplayName(next);
	WI_LoadBackground(EInterScreen::Stats, Intermission.Maps);
}

// With negative digits x is the right edge and the number takes the cells it needs; otherwise x is
// the left edge of a fixed number of cells. Returns the left edge of what was laid out, the sign
// included.
int WI_PutNumber(int x, int y, int number, int digits, bool zeros)
{
	char field[NumberFieldSize + 1];
	FormatField(field, number, zeros);
	const int cell = WI_Pics.CellWidth();
	int first = 0;
	if (digits < 0)
	{
		// The number starts after the last space. -42 is "    -42", so first is 4 and x moves
		// three cells left. A full field has no space and is shown whole.
		const char *space = strrchr(field, ' ');
		first = space != nullptr ? int(space - field) + 1 : 0;
		x -= (NumberFieldSize - first) * cell;
	}
	else
	{
		first = NumberFieldSize - std::min(digits, NumberFieldSize);
		// A minus sign just left of the digits shown goes with them.
		if (first > 0 && field[first - 1] == '-')
		{
			// The sign takes an extra cell to the left, so the digits keep their columns: -12 in
			// two digits still has its 1 at the x passed in.
			--first;
			x -= cell;
		}
	}
	const int start = x;
	for (int i = first; i < NumberFieldSize; ++i, x += cell)
	{
		const char character = field[i];
		if (character == '-')
		{
			DrawPicture(WI_Pics.Minus, x, y);
			continue;
		}
		// Padding spaces draw nothing but still advance x, which keeps short numbers right-aligned
		// in a fixed field.
		if (character < '0' || character > '9')
			continue;
		FTexture *digit = WI_Pics.Digits[character - '0'];
		// Centres a narrower digit in its cell: 8 wide in a cell of 14 starts 3 further right.
		DrawPicture(digit, x + (cell - PictureWidth(digit)) / 2, y);
	}
	return start;
}

void WI_PutPercent(int x, int y, int count, int total)
{
	if (count < 0)
		return;
	if (wi_percents)
	{
		DrawPicture(WI_Pics.Percent, x, y);
		// Scripts may raise the counts far enough that count x 100 leaves 32
		// bits.
		int64_t percent = 100;
		// A total of zero shows 100, as there was nothing to miss. The result is cut, not rounded,
		// and may pass 100: 7 of 9 gives 77, 12 of 10 gives 120.
		if (total > 0)
			percent = std::clamp<int64_t>(int64_t(count) * 100 / total, INT32_MIN, INT32_MAX);
		WI_PutNumber(x, y, int(percent), -1, false);
		return;
	}
	const int totalStart = WI_PutNumber(x, y, total, -1, false);
	// Room is taken for the space after "OF" as well, though only " OF" is drawn, so that the word
	// does not touch the total.
	const int ofX = totalStart - V_TextWidth(SmallFont, " OF ");
	DrawText(SmallFont, NameColor, ofX, y + PictureHeight(WI_Pics.Percent) - FontHeight(SmallFont), " OF");
	WI_PutNumber(ofX, y, count, -1, false);
}

void WI_PutTime(int x, int y, int seconds, bool noSucks)
{
	if (seconds < 0)
		return;
	const FIntermissionPictures &pics = WI_Pics;
	const int cell = pics.CellWidth();
	const int hours = seconds / 3600;
	const int minutes = seconds % 3600 / 60;
	// Built leftwards from the right edge x, each part starting where the last one ended. 3725
	// seconds gives 05, then 02, then 01 for the hour.
	x = WI_PutNumber(x - 2 * cell, y, seconds % 60, 2, true);
	x -= PictureWidth(pics.Colon);
	DrawPicture(pics.Colon, x, y);
	// Minutes get a leading zero only when hours stand before them: 125 seconds shows as 2:05.
	x = WI_PutNumber(x - 2 * cell, y, minutes, 2, hours > 0);
	if (hours > 0)
	{
		x -= PictureWidth(pics.Colon);
		DrawPicture(pics.Colon, x, y);
		x = WI_PutNumber(x - 2 * cell, y, hours, 2, true);
	}
	// The suck time is in minutes.
	const int64_t suckSeconds = int64_t(Intermission.Info.SuckTime) * 60;
	// A suck time of zero or less turns the remark off; 2 shows it from 120 seconds on. Par and
	// total times pass noSucks, so only the level's own time can earn it.
	if (noSucks || Intermission.Info.SuckTime <= 0 || seconds < suckSeconds)
		return;
	if (pics.Sucks != nullptr)
	{
		DrawPicture(pics.Sucks, x - pics.Sucks->Width, y - pics.DigitHeight() - 2);
		return;
	}
	DrawText(BigFont, NameColor, x - V_TextWidth(BigFont, "SUCKS"), y - FontHeight(BigFont) - 2, "SUCKS");
}

int WI_DrawLevelName(int y, const char *text, bool realScreen)
{
	if (BigFont == nullptr || text == nullptr)
		return 0;
	const int lineHeight = BigFont->GetHeight();
	FSplitLine *lines = V_SplitLines(BigFont, VirtualWidth, text);
	ScreenFrameBuffer->SetFont(BigFont);
	int count = 0;
	// The list ends at a line with negative width, so count is also the number of lines drawn.
	for (; lines[count].Width >= 0; ++count, y += lineHeight)
	{
		const FSplitLine &line = lines[count];
		if (realScreen)
		{
			const int x = (ScreenFrameBuffer->Width - CleanXfac * line.Width) / 2;
			V_DrawTextLine(ScreenFrameBuffer, NameColor, x, CleanYfac * y, line.Text, DRAW_CleanSize, 1, DRAW_End);
			continue;
		}
		V_DrawTextLine(ScreenFrameBuffer, NameColor, (VirtualWidth - line.Width) / 2, y, line.Text, DRAW_Clean, 1,
			DRAW_End);
	}
	// The split lines belong to this function and must outlive the loop, which draws from their
	// text.
	V_FreeSplitLines(lines);
	// Adds a quarter line as spacing below the name: two lines of 20 return 45. The height is in
	// virtual units for either kind of screen.
	return count * lineHeight + lineHeight / 4;
}

void WI_Paint()
{
	if (ScreenFrameBuffer == nullptr)
		return;
	// Sets a known font for each frame, since the headers measure the current font before some
	// paths have set one.
	ScreenFrameBuffer->SetFont(SmallFont);
	switch (Intermission.State)
	{
	case WIS_Stats:
		// Deathmatch is tested before the multiplayer flag, in the same order as TickStats, so the
		// screen drawn matches the statistics machine that is running.
		if (deathmatch != 0)
			DrawDeathmatchStats();
		else if (Game.MultiplayerGame)
			WI_DrawCoopStats();
		else
			WI_DrawSingleStats();
		break;
	case WIS_NextMap:
	case WIS_Closing: WI_DrawNextMap(); break;
	case WIS_Done: break;
	}
}

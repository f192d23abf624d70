// What the console's screen parts share among themselves: the visible height,
// the cursor blink, the input line that the drawing shows, the resets that
// opening and closing the console make, and the text drawing in a given font
// and style that the console, its notify lines and the chat line use.
#pragma once

#include <cstdint>

class DCanvas;
class FFont;
class FTexture;

// ---- Screen state -----------------------------------------------------------

// The console's bottom edge in screen pixels; 0 while hidden.
extern int ConsoleBottom;

// Shows the cursor and restarts its blink, as every key the console takes does.
void C_RestartCursorBlink();
bool C_IsCursorVisible();

// The console's background picture, chosen on the first set-up for a real
// video mode.
struct FConsoleBackground
{
	FTexture *Texture;
	uint32_t Shade;   // 0xAARRGGBB laid over the picture
	bool Separator;   // a black row under the console's bottom edge
	bool Loaded;
};
extern FConsoleBackground ConsoleBackground;

// ---- Input line ---------------------------------------------------------------

constexpr int INPUT_LINE_MAX = 255;

// The typed text (NUL-terminated), the cursor and the first character shown.
const char *C_InputLineText();
int C_InputLineLength();
int C_InputLineCursor();
int C_InputLineVisibleStart();
// Leaves the history: the next Up starts from the newest entry again.
void C_ResetHistoryPosition();
// Ends a Tab completion cycle and forgets that the matches were listed.
void C_ResetCompletion();
// Frees the history (at exit).
void C_ClearHistory();

// ---- Text drawing -------------------------------------------------------------

// How a line of text is scaled and blended.
struct FConsoleTextStyle
{
	int64_t Alpha = 0x10000;   // 16.16 opacity
	int CleanSize = -1;        // DRAW_CleanSize with this value; -1 leaves it out
	int VirtualWidth = 0;      // a virtual screen of this size when not 0
	int VirtualHeight = 0;
};

// Draws one character of the font (which becomes the canvas's current font)
// in the text colour and returns its advance, scaled as the style scales it.
int C_DrawConsoleGlyph(DCanvas *canvas, FFont *font, int color, int x, int y, int character,
	const FConsoleTextStyle &style = {});
// Draws a text, colour escapes changing the colour; returns the x after it.
int C_DrawConsoleText(DCanvas *canvas, FFont *font, int color, int x, int y, const char *text,
	const FConsoleTextStyle &style = {});
// The text's advance width in the font, colour escapes skipped.
int C_ConsoleTextWidth(FFont *font, const char *text);

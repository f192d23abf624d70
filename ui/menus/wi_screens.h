// The intermission's screens: the pictures they use, the numbers, percents
// and times drawn with the digit pictures, the "finished" and "now entering"
// headers, and the statistics screens of single player, cooperative play and
// deathmatch, on the 320 x 200 virtual screen.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "core/refstring.h"

class FTexture;

// The pictures of the screens, by game. Null where the game has none.
struct FIntermissionPictures
{
	FTexture *Minus = nullptr;
	FTexture *Percent = nullptr;
	FTexture *Colon = nullptr;
	FTexture *Slash = nullptr;
	FTexture *Digits[10]{};
	FTexture *Face = nullptr;
	FTexture *FinishedLabel = nullptr;
	FTexture *EnteringLabel = nullptr;
	FTexture *KillsLabel = nullptr;
	FTexture *ItemsLabel = nullptr;
	FTexture *SecretLabel = nullptr;
	FTexture *SingleSecretLabel = nullptr;
	FTexture *FragsLabel = nullptr;
	FTexture *TimeLabel = nullptr;
	FTexture *ParLabel = nullptr;
	FTexture *Sucks = nullptr;
	FTexture *PlayerBackground = nullptr;
	// The level names drawn as text when the record names no picture; the
	// next one is empty when the next map has no definition.
	FRefString FinishedName;
	FRefString NextName;
	bool NextNameKnown = false;

	void Reset() { *this = FIntermissionPictures{}; }
	// The digit cell width (the "3") and the digit height (the "0"); 0
	// without those pictures.
	int CellWidth() const;
	int DigitHeight() const;
};
extern FIntermissionPictures WI_Pics;

// How many characters a number's field holds; a longer number shows its
// last characters.
constexpr int NumberFieldSize = 7;

// Loads the pictures of the running game and the level names, then the
// statistics screen's background.
void WI_LoadGraphics();

// Draws a number with the digit pictures. digits -1: the whole number, ending
// at x; digits >= 0: the last that many characters of the field from x on
// (a minus sign just left of them too). zeros fills the field with leading
// zeros. Returns the x where the drawing starts.
int WI_PutNumber(int x, int y, int number, int digits, bool zeros);
// A count against its total, ending at x: a percentage, or "count OF total"
// with wi_percents off. Nothing for a negative count.
void WI_PutPercent(int x, int y, int count, int total);
// A time in seconds ending at x, as [h:]m:ss; with the "sucks" mark left of
// it when the time reaches the level's suck time, unless noSucks. Nothing for
// negative seconds.
void WI_PutTime(int x, int y, int seconds, bool noSucks);
// Draws the level name text centred from y, broken into lines of 320 in the
// big font; returns the height used. realScreen centres on the real screen
// and scales by the clean factors (the entering header).
int WI_DrawLevelName(int y, const char *text, bool realScreen);

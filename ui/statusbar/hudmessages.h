// HUD messages: blocks of text drawn over the view for a while and then
// removed. Four classes share one layout and one drawing routine and differ
// only in their timing: shown then gone, shown then faded out, faded in and
// out, and typed out character by character before fading.
//
// A message belongs to the status bar's list (ui/statusbar/sbar.h), which
// links it through NextMsg under MsgId, ticks it, draws it and deletes it once
// its Tick reports it finished. They are object-model classes so that the
// level snapshot carries the list.
//
// Positions: with a HUD width or height of 0 the position is a fraction of
// the screen (|x| above 2 centres the block and its lines; beyond 1 the lines
// are centred and the rest of x places the block). With a virtual HUD size the
// integer part is the coordinate and the first decimal digit chooses the
// alignment: d & 3 of 0 centres, 1 the left (top) edge, 2 the right (bottom)
// edge; d & 4 centres every line.
#pragma once

#include <cstdint>

#include "core/dobject.h"

class FArchive;
class FFont;
struct FSplitLine;

// Tics per second of the times the constructors take.
constexpr int HUDMessageTicRate = 35;
// A type-on message whose type time is 0 types this many tics per character.
constexpr float HUDMessageFastestTicsPerChar = 0.1f;

// The timing phases of the fading classes; the plain message stays in 0.
enum EHUDMessagePhase
{
	HUDPHASE_FadeIn = 0,   // fade-in-and-out messages only
	HUDPHASE_Hold = 1,
	HUDPHASE_FadeOut = 2,
	HUDPHASE_Typing = 3,   // type-on messages only
};

class DHUDMessage : public DObject
{
	DECLARE_OBJECT_CLASS(DHUDMessage, DObject)
public:
	// Times are seconds; negative times count as 0. The text is copied and
	// the screen's current font becomes the message's font.
	DHUDMessage(const char *text, float x, float y, int hudWidth, int hudHeight, int colour,
	            float holdTime);
	~DHUDMessage() override;

	// On loading, values this class cannot run with are a recoverable error
	// that names the class.
	void Serialize(FArchive &arc) override;
	// Draws every line; bottom is the row where the usable area ends.
	virtual void Draw(int bottom);
	// One tic; true when the message is finished.
	virtual bool Tick();
	// Breaks the text again for the new screen size when it follows the
	// screen.
	virtual void OnScreenResize();

	const char *GetText() const { return Text; }
	int GetPhase() const { return Phase; }
	int GetAge() const { return Age; }
	int GetHoldTicks() const { return HoldTicks; }
	int GetColour() const { return Colour; }
	int GetLineCount() const { return LineCount; }
	int GetVirtWidth() const { return VirtWidth; }
	int GetVirtHeight() const { return VirtHeight; }
	float GetPosX() const { return PosX; }
	float GetPosY() const { return PosY; }
	bool CentresLines() const { return CentreLines != 0; }
	FFont *GetFont() const { return MsgFont; }

	// The bar's: the next message of its list and the id it holds this one by.
	DHUDMessage *NextMsg;
	uint32_t MsgId;

protected:
	// Made for loading: no text until Serialize reads one.
	DHUDMessage();

	// Breaks the text into LineList for the current screen.
	virtual void SplitText(const char *text);
	// Draws line i at (x, y); clean asks for clean-sized glyphs, a non-zero
	// virtualHeight for the message's virtual screen.
	virtual void DrawOneLine(int line, int x, int y, bool clean, int virtualHeight);
	// The line in the form the screen settings ask for, at a 16.16 alpha and
	// with at most maxChars characters (-1 all).
	void DrawLineAs(int line, int x, int y, bool clean, int virtualHeight, int32_t alpha, int maxChars);
	// The length in characters of line i, colour escapes included; 0 past
	// the last line.
	int LineLength(int line) const;
	// Whether the class has that phase.
	virtual bool HasPhase(int phase) const;
	// A loaded value this class cannot run with.
	[[noreturn]] void RejectLoaded(const char *what) const;

	FSplitLine *LineList;
	int BlockWidth;
	int BlockHeight;
	int LineCount;
	float PosX;
	float PosY;
	uint8_t CentreLines;
	int HoldTicks;
	int Age;
	int Phase;
	int VirtWidth;
	int VirtHeight;
	int Colour;
	FFont *MsgFont;
	char *Text;  // new[]

private:
	void FreeLines();
};

// Shown, then faded out.
class DHUDMessageFadeOut : public DHUDMessage
{
	DECLARE_OBJECT_CLASS(DHUDMessageFadeOut, DHUDMessage)
public:
	DHUDMessageFadeOut(const char *text, float x, float y, int hudWidth, int hudHeight, int colour,
	                   float holdTime, float fadeOutTime);

	void Serialize(FArchive &arc) override;
	bool Tick() override;

	int GetFadeOutTicks() const { return FadeOutTicks; }

protected:
	DHUDMessageFadeOut();

	void DrawOneLine(int line, int x, int y, bool clean, int virtualHeight) override;
	// The hold and fade-out phases.
	bool TickHoldAndFade();
	// The line as the hold and fade-out phases draw it.
	void DrawHoldOrFade(int line, int x, int y, bool clean, int virtualHeight);
	bool HasPhase(int phase) const override;

	int FadeOutTicks;
};

// Faded in, shown, faded out.
class DHUDMessageFadeInOut : public DHUDMessageFadeOut
{
	DECLARE_OBJECT_CLASS(DHUDMessageFadeInOut, DHUDMessageFadeOut)
public:
	DHUDMessageFadeInOut(const char *text, float x, float y, int hudWidth, int hudHeight, int colour,
	                     float holdTime, float fadeInTime, float fadeOutTime);

	void Serialize(FArchive &arc) override;
	bool Tick() override;

	int GetFadeInTicks() const { return FadeInTicks; }

protected:
	DHUDMessageFadeInOut();

	void DrawOneLine(int line, int x, int y, bool clean, int virtualHeight) override;
	bool HasPhase(int phase) const override;

	int FadeInTicks;
};

// Typed out character by character, shown, faded out.
class DHUDMessageTypeOnFadeOut : public DHUDMessageFadeOut
{
	DECLARE_OBJECT_CLASS(DHUDMessageTypeOnFadeOut, DHUDMessageFadeOut)
public:
	DHUDMessageTypeOnFadeOut(const char *text, float x, float y, int hudWidth, int hudHeight, int colour,
	                         float typeTime, float holdTime, float fadeOutTime);

	void Serialize(FArchive &arc) override;
	bool Tick() override;
	// Keeps the number of characters already shown over the new line breaks.
	void OnScreenResize() override;

	int GetTypingLine() const { return TypingLine; }
	int GetCharsShown() const { return CharsShown; }
	float GetTicksPerChar() const { return TicksPerChar; }

protected:
	DHUDMessageTypeOnFadeOut();

	void DrawOneLine(int line, int x, int y, bool clean, int virtualHeight) override;
	bool HasPhase(int phase) const override;
	void TickTyping();

	float TicksPerChar;
	int TypingLine;
	int CharsShown;
	int TypingLineLength;
};

// HUD messages: placement, the timing of each class, drawing with fades and
// typing, and the savegame form.
//
// Times, positions and typing speeds come from scripts as floats and from
// savegames as raw numbers, so every conversion saturates and every loaded
// count is checked before the fades divide by it or the typing indexes the
// lines with it.
#include "ui/statusbar/hudmessages.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "console/c_cvars.h"
#include "core/basictypes.h"
#include "core/farchive.h"
#include "core/m_error.h"
#include "core/m_misc.h"
#include "render/r_main.h"
#include "video/v_font.h"
#include "video/v_text.h"
#include "video/v_video.h"

EXTERN_CVAR(Int, con_scaletext)

DEFINE_OBJECT_CLASS(DHUDMessage, NextMsg)
DEFINE_OBJECT_CLASS(DHUDMessageFadeOut)
DEFINE_OBJECT_CLASS(DHUDMessageFadeInOut)
DEFINE_OBJECT_CLASS(DHUDMessageTypeOnFadeOut)

namespace
{
// Scripts pass NaN, negative and huge times; all become a tic count that the
// timing can add to.
int TicsOf(float seconds)
{
	const double tics = double(seconds) * HUDMessageTicRate;
	if (!(tics > 0.0))
		return 0;
	return SaturateToInt32(tics);
}

int AddTic(int age)
{
	return age < INT32_MAX ? age + 1 : age;
}

// remaining / total as a 16.16 opacity in 0..1; a total of 0 is fully opaque.
int32_t FadeAlpha(int remaining, int total)
{
	if (total <= 0)
		return FRACUNIT;
	const int64_t alpha = (int64_t(remaining) << FRACBITS) / total;
	return int32_t(std::clamp<int64_t>(alpha, 0, FRACUNIT));
}

// The integer part of a position and the alignment digit after it.
struct FPlacedCoordinate
{
	int Whole;
	int Digit;
};

FPlacedCoordinate SplitCoordinate(float value)
{
	double whole = 0.0;
	const double fraction = std::modf(double(value), &whole);
	return {SaturateToInt32(whole), SaturateToInt32(std::fabs(fraction) * 10.0 + 0.5)};
}

// A block coordinate on the virtual screen: the digit puts the block's
// centre, start or end at the whole part.
int AlignBlock(float position, int blockSize)
{
	const FPlacedCoordinate placed = SplitCoordinate(position);
	switch (placed.Digit & 3)
	{
	case 0: return ClampToInt32(int64_t(placed.Whole) - blockSize / 2);
	case 2: return ClampToInt32(int64_t(placed.Whole) - blockSize);
	default: return placed.Whole;
	}
}

// A block coordinate as a fraction of the room: positive fractions place the
// block inside the room, negative ones its start at that share of the room.
int PlaceFraction(float position, int room, int blockSize)
{
	if (position > 0.0f)
		return SaturateToInt32(double(position) * (int64_t(room) - blockSize));
	return SaturateToInt32(double(room) * -double(position));
}

int ScaleTextSetting()
{
	return *con_scaletext;
}

// Far beyond any screen or virtual screen: a block placed further out is off
// the screen all the same, and the text drawer can add glyph advances to its
// coordinates without overflowing.
constexpr int CoordinateLimit = 1 << 24;

int WithinReach(int64_t coordinate)
{
	return int(std::clamp<int64_t>(coordinate, -CoordinateLimit, CoordinateLimit));
}
}  // namespace

DHUDMessage::DHUDMessage()
{
	LineList = nullptr;
	Text = nullptr;
}

DHUDMessage::DHUDMessage(const char *text, float x, float y, int hudWidth, int hudHeight, int colour,
                         float holdTime)
{
	NextMsg = nullptr;
	MsgId = 0;
	LineList = nullptr;
	BlockWidth = BlockHeight = LineCount = 0;
	if (hudWidth == 0 || hudHeight == 0)
	{
		VirtWidth = VirtHeight = 0;
		if (std::fabs(x) > 2.0f)
		{
			PosX = 0.5f;
			CentreLines = 1;
		}
		else
		{
			CentreLines = std::fabs(x) > 1.0f;
			PosX = x < -1.0f ? x + 1.0f : x > 1.0f ? x - 1.0f : x;
		}
	}
	else
	{
		VirtWidth = hudWidth;
		VirtHeight = hudHeight;
		const FPlacedCoordinate placed = SplitCoordinate(x);
		CentreLines = (placed.Digit & 4) != 0;
		const float offset = float(placed.Digit & 3) * 0.1f;
		PosX = x > 0.0f ? float(placed.Whole) + offset : float(placed.Whole) - offset;
	}
	PosY = y;
	HoldTicks = TicsOf(holdTime);
	Age = 0;
	Phase = 0;
	// A colour the fonts do not have draws untranslated, and is kept as that
	// so that the savegame holds one it can load.
	Colour = colour >= 0 && colour < NUM_TEXT_COLORS ? colour : CR_Untranslated;
	Text = CopyString(text != nullptr ? text : "");
	MsgFont = ScreenFrameBuffer != nullptr ? ScreenFrameBuffer->Font : nullptr;
	DHUDMessage::SplitText(Text);
}

DHUDMessage::~DHUDMessage()
{
	FreeLines();
	delete[] Text;
	Text = nullptr;
}

void DHUDMessage::FreeLines()
{
	if (LineList == nullptr)
		return;
	V_FreeSplitLines(LineList);
	LineList = nullptr;
	// The area the text covered is shown again under it.
	if (ScreenFrameBuffer != nullptr)
		ViewBorderRefreshCount = ScreenFrameBuffer->NumPages();
}

void DHUDMessage::SplitText(const char *text)
{
	int width = VirtWidth;
	if (width == 0)
	{
		width = ScreenFrameBuffer != nullptr ? ScreenFrameBuffer->Width : 0;
		const int scale = ScaleTextSetting();
		if (scale == 1 && CleanXfac > 0)
			width /= CleanXfac;
		else if (scale >= 2)
			width /= 2;
	}
	if (LineList != nullptr)
		V_FreeSplitLines(LineList);
	LineList = V_SplitLines(MsgFont, width, text);
	BlockWidth = 0;
	LineCount = 0;
	for (const FSplitLine *line = LineList; line != nullptr && line->Width >= 0; ++line)
	{
		BlockWidth = std::max(BlockWidth, line->Width);
		++LineCount;
	}
	const FFont *font = MsgFont != nullptr ? MsgFont : SmallFont;
	BlockHeight = LineCount * (font != nullptr ? font->GetHeight() : 0);
}

int DHUDMessage::LineLength(int line) const
{
	if (line < 0 || line >= LineCount)
		return 0;
	return int(strlen(LineList[line].Text));
}

bool DHUDMessage::Tick()
{
	Age = AddTic(Age);
	return HoldTicks != 0 && Age >= HoldTicks;
}

void DHUDMessage::OnScreenResize()
{
	if (VirtWidth == 0)
		SplitText(Text);
}

void DHUDMessage::Draw(int bottom)
{
	DFrameBuffer *screen = ScreenFrameBuffer;
	if (screen == nullptr)
		return;
	FFont *previousFont = screen->Font;
	screen->SetFont(MsgFont);

	int scaleX = 1;
	int scaleY = 1;
	bool clean = false;
	int x = 0;
	int y = 0;
	if (VirtWidth != 0)
	{
		x = AlignBlock(PosX, BlockWidth);
		y = AlignBlock(PosY, BlockHeight);
	}
	else
	{
		int width = screen->Width;
		const int scale = ScaleTextSetting();
		if (scale == 1)
		{
			scaleX = CleanXfac;
			scaleY = CleanYfac;
			clean = true;
		}
		else if (scale >= 2)
		{
			width /= 2;
			bottom /= 2;
		}
		x = PlaceFraction(PosX, width, BlockWidth * scaleX);
		y = PlaceFraction(PosY, bottom, BlockHeight * scaleY);
	}
	if (CentreLines)
		x = ClampToInt32(int64_t(x) + BlockWidth * scaleX / 2);
	x = WithinReach(x);
	y = WithinReach(y);

	// A virtual screen is stretched over the area above the bar; a negative
	// height is an absolute one.
	int virtualHeight = VirtHeight;
	if (VirtHeight < 0)
		virtualHeight = ClampToInt32(-int64_t(VirtHeight));
	else if (bottom > 0)
		virtualHeight = ClampToInt32(int64_t(VirtHeight) * screen->Height / bottom);

	const FFont *font = MsgFont != nullptr ? MsgFont : SmallFont;
	const int lineHeight = (font != nullptr ? font->GetHeight() : 0) * scaleY;
	for (int i = 0; i < LineCount; ++i)
	{
		const int lineX = CentreLines ? WithinReach(int64_t(x) - LineList[i].Width * scaleX / 2) : x;
		DrawOneLine(i, lineX, y, clean, virtualHeight);
		y = WithinReach(int64_t(y) + lineHeight);
	}
	screen->SetFont(previousFont);
}

void DHUDMessage::DrawOneLine(int line, int x, int y, bool clean, int virtualHeight)
{
	DrawLineAs(line, x, y, clean, virtualHeight, FRACUNIT, -1);
}

void DHUDMessage::DrawLineAs(int line, int x, int y, bool clean, int virtualHeight, int32_t alpha, int maxChars)
{
	DFrameBuffer *screen = ScreenFrameBuffer;
	const char *text = LineList[line].Text;
	if (virtualHeight != 0)
	{
		V_DrawTextLine(screen, Colour, x, y, text, DRAW_VirtualWidth, VirtWidth, DRAW_VirtualHeight, virtualHeight,
		               DRAW_Alpha, alpha, DRAW_TextLength, maxChars, DRAW_End);
		return;
	}
	if (ScaleTextSetting() < 2)
	{
		V_DrawTextLine(screen, Colour, x, y, text, DRAW_CleanSize, clean ? 1 : 0, DRAW_Alpha, alpha,
		               DRAW_TextLength, maxChars, DRAW_End);
		return;
	}
	V_DrawTextLine(screen, Colour, x, y, text, DRAW_VirtualWidth, screen->Width / 2, DRAW_VirtualHeight,
	               screen->Height / 2, DRAW_NoWidescreenFix, 1, DRAW_Alpha, alpha, DRAW_TextLength, maxChars,
	               DRAW_End);
}

bool DHUDMessage::HasPhase(int phase) const
{
	return phase == 0;
}

void DHUDMessage::RejectLoaded(const char *what) const
{
	I_RaiseError("%s in the savegame has %s\n", GetClass()->TypeName.GetText(), what);
}

void DHUDMessage::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	uint8_t colour = uint8_t(std::clamp(Colour, 0, 255));
	arc.SerializeFloat(PosX).SerializeFloat(PosY).SerializeByte(CentreLines);
	arc.SerializeInt32(HoldTicks).SerializeInt32(Age).SerializeInt32(Phase).SerializeByte(colour);
	arc.SerializeInt32(MsgId).SerializeCString(Text);
	V_SerializeFont(arc, MsgFont);
	arc.ArchiveObjectRef(NextMsg);
	arc.SerializeInt32(VirtWidth).SerializeInt32(VirtHeight);
	if (!arc.IsLoading())
		return;

	Colour = colour;
	if (Text == nullptr)
		Text = CopyString("");
	if (Colour >= NUM_TEXT_COLORS)
		RejectLoaded("a text colour out of range");
	if (HoldTicks < 0 || Age < 0)
		RejectLoaded("a negative tic count");
	if (!HasPhase(Phase))
		RejectLoaded("a phase it does not have");
	SplitText(Text);
}

DHUDMessageFadeOut::DHUDMessageFadeOut() = default;

DHUDMessageFadeOut::DHUDMessageFadeOut(const char *text, float x, float y, int hudWidth, int hudHeight, int colour,
                                       float holdTime, float fadeOutTime)
	: DHUDMessage(text, x, y, hudWidth, hudHeight, colour, holdTime)
{
	Phase = HUDPHASE_Hold;
	FadeOutTicks = TicsOf(fadeOutTime);
}

bool DHUDMessageFadeOut::HasPhase(int phase) const
{
	return phase == HUDPHASE_Hold || phase == HUDPHASE_FadeOut;
}

void DHUDMessageFadeOut::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(FadeOutTicks);
	if (arc.IsLoading() && FadeOutTicks < 0)
		RejectLoaded("a negative fade-out time");
}

bool DHUDMessageFadeOut::Tick()
{
	Age = AddTic(Age);
	return TickHoldAndFade();
}

bool DHUDMessageFadeOut::TickHoldAndFade()
{
	if (Phase == HUDPHASE_Hold && Age >= HoldTicks)
	{
		Phase = HUDPHASE_FadeOut;
		Age -= HoldTicks;
	}
	return Phase == HUDPHASE_FadeOut && Age >= FadeOutTicks;
}

void DHUDMessageFadeOut::DrawOneLine(int line, int x, int y, bool clean, int virtualHeight)
{
	DrawHoldOrFade(line, x, y, clean, virtualHeight);
}

void DHUDMessageFadeOut::DrawHoldOrFade(int line, int x, int y, bool clean, int virtualHeight)
{
	if (Phase == HUDPHASE_Hold)
	{
		DHUDMessage::DrawOneLine(line, x, y, clean, virtualHeight);
		return;
	}
	DrawLineAs(line, x, y, clean, virtualHeight, FadeAlpha(FadeOutTicks - Age, FadeOutTicks), -1);
	// A translucent line shows the view through it, so the border behind it
	// must be drawn afresh.
	ViewBorderRefreshCount = ScreenFrameBuffer->NumPages();
}

DHUDMessageFadeInOut::DHUDMessageFadeInOut() = default;

DHUDMessageFadeInOut::DHUDMessageFadeInOut(const char *text, float x, float y, int hudWidth, int hudHeight,
                                           int colour, float holdTime, float fadeInTime, float fadeOutTime)
	: DHUDMessageFadeOut(text, x, y, hudWidth, hudHeight, colour, holdTime, fadeOutTime)
{
	FadeInTicks = TicsOf(fadeInTime);
	Phase = FadeInTicks == 0 ? HUDPHASE_Hold : HUDPHASE_FadeIn;
}

bool DHUDMessageFadeInOut::HasPhase(int phase) const
{
	return phase == HUDPHASE_FadeIn || DHUDMessageFadeOut::HasPhase(phase);
}

void DHUDMessageFadeInOut::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(FadeInTicks);
	if (arc.IsLoading() && FadeInTicks < 0)
		RejectLoaded("a negative fade-in time");
}

bool DHUDMessageFadeInOut::Tick()
{
	Age = AddTic(Age);
	if (Phase != HUDPHASE_FadeIn)
		return TickHoldAndFade();
	if (Age >= FadeInTicks)
	{
		Age -= FadeInTicks;
		Phase = HUDPHASE_Hold;
	}
	return false;
}

void DHUDMessageFadeInOut::DrawOneLine(int line, int x, int y, bool clean, int virtualHeight)
{
	if (Phase != HUDPHASE_FadeIn)
	{
		DrawHoldOrFade(line, x, y, clean, virtualHeight);
		return;
	}
	DrawLineAs(line, x, y, clean, virtualHeight, FadeAlpha(Age, FadeInTicks), -1);
	ViewBorderRefreshCount = ScreenFrameBuffer->NumPages();
}

DHUDMessageTypeOnFadeOut::DHUDMessageTypeOnFadeOut() = default;

DHUDMessageTypeOnFadeOut::DHUDMessageTypeOnFadeOut(const char *text, float x, float y, int hudWidth,
                                                   int hudHeight, int colour, float typeTime, float holdTime,
                                                   float fadeOutTime)
	: DHUDMessageFadeOut(text, x, y, hudWidth, hudHeight, colour, holdTime, fadeOutTime)
{
	const float ticsPerChar = float(double(typeTime) * HUDMessageTicRate);
	// NaN, negative and zero type times type as fast as the fastest; an
	// infinite one is held at the largest float so that products stay finite.
	TicksPerChar = ticsPerChar > 0.0f ? std::min(ticsPerChar, FLT_MAX) : HUDMessageFastestTicsPerChar;
	TypingLine = 0;
	CharsShown = 0;
	TypingLineLength = LineLength(0);
	// Typing needs a first line; without one the message holds at once.
	Phase = LineCount > 0 ? HUDPHASE_Typing : HUDPHASE_Hold;
}

bool DHUDMessageTypeOnFadeOut::HasPhase(int phase) const
{
	return phase == HUDPHASE_Typing || DHUDMessageFadeOut::HasPhase(phase);
}

void DHUDMessageTypeOnFadeOut::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeFloat(TicksPerChar);
	arc.SerializeInt32(TypingLine).SerializeInt32(CharsShown).SerializeInt32(TypingLineLength);
	if (!arc.IsLoading())
		return;
	if (!std::isfinite(TicksPerChar) || !(TicksPerChar > 0.0f))
		RejectLoaded("a typing speed that is not a positive number");
	if (CharsShown < 0 || TypingLineLength < 0)
		RejectLoaded("a negative character count");
	// Once typing is over the line number is one past the last line.
	const int lastLine = Phase == HUDPHASE_Typing ? LineCount - 1 : LineCount;
	if (TypingLine < 0 || TypingLine > lastLine)
		RejectLoaded("a typing line outside its text");
	if (Phase == HUDPHASE_Typing)
		TypingLineLength = LineLength(TypingLine);
}

bool DHUDMessageTypeOnFadeOut::Tick()
{
	Age = AddTic(Age);
	if (Phase != HUDPHASE_Typing)
		return TickHoldAndFade();
	TickTyping();
	return false;
}

void DHUDMessageTypeOnFadeOut::TickTyping()
{
	CharsShown = SaturateToInt32(float(Age) / TicksPerChar);
	while (Phase == HUDPHASE_Typing && CharsShown > TypingLineLength)
	{
		CharsShown -= TypingLineLength;
		Age = SaturateToInt32(float(CharsShown) * TicksPerChar);
		++TypingLine;
		if (TypingLine >= LineCount)
		{
			// The hold starts with the tics left over.
			Phase = HUDPHASE_Hold;
			return;
		}
		TypingLineLength = LineLength(TypingLine);
	}
}

void DHUDMessageTypeOnFadeOut::OnScreenResize()
{
	int64_t before = 0;
	for (int i = 0; i < std::min(TypingLine, LineCount); ++i)
		before += LineLength(i);
	const int64_t shown = before + CharsShown;
	DHUDMessage::OnScreenResize();
	if (Phase != HUDPHASE_Typing)
		return;
	TypingLine = 0;
	TypingLineLength = LineLength(0);
	// Rounded up: the age must reach the characters shown, or a speed that
	// is not a whole number of tics would lose one at each resize.
	Age = SaturateToInt32(std::ceil(double(float(shown) * TicksPerChar))) - 1;
	Age = std::max(Age, -1);
	Tick();
}

void DHUDMessageTypeOnFadeOut::DrawOneLine(int line, int x, int y, bool clean, int virtualHeight)
{
	if (Phase != HUDPHASE_Typing)
	{
		DrawHoldOrFade(line, x, y, clean, virtualHeight);
		return;
	}
	if (line < TypingLine)
		DHUDMessage::DrawOneLine(line, x, y, clean, virtualHeight);
	else if (line == TypingLine)
		DrawLineAs(line, x, y, clean, virtualHeight, FRACUNIT, CharsShown);
}

// HUD messages on a recording screen with the 8 x 8 test font: where a block
// and its lines land for each position encoding, the phases each class goes
// through tic by tic, the fades' opacities, typing across line breaks and
// over a resize, and the savegame form with the values a load refuses.
#include "ui/statusbar/hudmessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "console/c_cvars.h"
#include "core/m_error.h"
#include "render/r_main.h"
#include "tests/core/archive_support.h"
#include "tests/support/recordingcanvas.h"
#include "tests/support/scopedstate.h"
#include "ui/statusbar/sbar.h"
#include "video/v_font.h"
#include "video/v_video.h"

// Set by the test of scaled text and put back to its default when the fixture's state ends.
EXTERN_CVAR(Int, con_scaletext)

namespace
{
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();
// One tic per character: the type time of one character at 35 tics a second.
constexpr float OneTicPerChar = 1.0f / 35.0f;
// 0.1 seconds: 3 tics.
constexpr float ThreeTics = 0.1f;

// The fields a load checks, opened for the tests that write bad ones.
struct FOpenPlain : DHUDMessage
{
	using DHUDMessage::DHUDMessage;
	using DHUDMessage::Age;
	using DHUDMessage::Colour;
	using DHUDMessage::HoldTicks;
	using DHUDMessage::Phase;
};
// Like the other FOpen types it declares no object class, so an archive stores it under the name
// of its base, and that is the class the load creates and checks.
struct FOpenFadeOut : DHUDMessageFadeOut
{
	using DHUDMessageFadeOut::DHUDMessageFadeOut;
	using DHUDMessageFadeOut::FadeOutTicks;
	using DHUDMessageFadeOut::Phase;
};
struct FOpenFadeInOut : DHUDMessageFadeInOut
{
	using DHUDMessageFadeInOut::DHUDMessageFadeInOut;
	using DHUDMessageFadeInOut::FadeInTicks;
	using DHUDMessageFadeInOut::Phase;
};
// The using declarations make these fields public, so a test can write values the constructor
// would have corrected.
struct FOpenTypeOn : DHUDMessageTypeOnFadeOut
{
	using DHUDMessageTypeOnFadeOut::DHUDMessageTypeOnFadeOut;
	using DHUDMessageTypeOnFadeOut::CharsShown;
	using DHUDMessageTypeOnFadeOut::Phase;
	using DHUDMessageTypeOnFadeOut::TicksPerChar;
	using DHUDMessageTypeOnFadeOut::TypingLine;
	using DHUDMessageTypeOnFadeOut::TypingLineLength;
};

class HUDMessageTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// Clean factors of 1 keep one font pixel equal to one screen pixel, so the expected
		// positions can be worked out from the 8 x 8 font alone.
		State.Hold(ScreenFrameBuffer, &Screen)
			.Hold(SmallFont, &Font)
			.Hold(CleanXfac, 1)
			.Hold(CleanYfac, 1)
			.Hold(ViewBorderRefreshCount)
			.OnExit([] { con_scaletext.RestoreDefault(); });
		Screen.Font = &Font;
	}

	// The glyphs of one draw of the message.
	std::vector<FDrawnGlyph> DrawOnce(DHUDMessage &message, int bottom = 200)
	{
		// Draws from an earlier call are dropped first; tests then look at Screen.Draws for the
		// tags of this one draw.
		Screen.Draws.clear();
		message.Draw(bottom);
		return DrawnGlyphs(Screen, Font);
	}

	// Joins the characters drawn, without anything for a line break: "abc" over "d" reads "abcd".
	// Spaces are drawn as glyphs and do show up.
	std::string Shown(DHUDMessage &message)
	{
		std::string text;
		for (const FDrawnGlyph &glyph : DrawOnce(message))
			text += char(glyph.Character);
		return text;
	}

	FRecordingScreen Screen{320, 200};
	FTestFont Font;
	// Destroyed before Screen and Font, so the globals pointing to them are restored while both
	// still exist.
	FScopedState State;
};

TEST_F(HUDMessageTest, PlacesTheBlockAndItsLinesByTheirEncoding)
{
	// "ab" over "abcd": a block 32 wide and 16 high.
	struct FCase
	{
		// A fraction from 0 to 1 shares out the space left beside the block: 0.5 gives (320 - 32)
		// x 0.5 = 144, and y 1.0 gives 200 - 16 = 184. A negative one gives the edge itself: y
		// -0.5 above a bottom of 168 is 84. With 1 added the lines are centred one by one, so "ab"
		// starts at 160 - 8 = 152 and "abcd" at 160 - 16 = 144.
		float X, Y;
		// On a virtual screen the tenths choose the alignment: .0 centres on the point, .1 puts
		// the left or top edge there, .2 the right or bottom edge, and .4 centres like .0 but line
		// by line. So 160.2 starts at 160 - 32 = 128, and -10.2 at -10 - 32 = -42.
		int HudWidth, HudHeight, Bottom;
		int FirstX, FirstY, SecondX;
		// A positive height is stretched to the area above the bar: 200 x 200 / 168 = 238. With a
		// negative height the bottom has no influence, and -240 is passed on as 240.
		int VirtualHeight;  // the virtual screen height passed on, 0 for none
	} cases[] = {
		// Screen fractions: 1.5 centres every line on the middle column,
		// 0.5 the block, -0.25 puts its left edge at a quarter, 3.0 is 1.5.
		{1.5f, 0.0f, 0, 0, 200, 152, 0, 144, 0},
		{0.5f, 0.0f, 0, 0, 200, 144, 0, 144, 0},
		{-0.25f, 0.0f, 0, 0, 200, 80, 0, 80, 0},
		{3.0f, 0.0f, 0, 0, 200, 152, 0, 144, 0},
		{-1.5f, 0.0f, 0, 0, 200, 168, 0, 160, 0},
		// y 1.0 puts the block's bottom on the bottom edge given.
		{0.5f, 1.0f, 0, 0, 200, 144, 184, 144, 0},
		{0.5f, 1.0f, 0, 0, 168, 144, 152, 144, 0},
		{0.5f, -0.5f, 0, 0, 168, 144, 84, 144, 0},
		// A virtual 320 x 200 screen: the digit after the point aligns.
		{160.0f, 100.0f, 320, 200, 200, 144, 92, 144, 200},
		{160.1f, 100.1f, 320, 200, 200, 160, 100, 160, 200},
		{160.2f, 100.2f, 320, 200, 200, 128, 84, 128, 200},
		{160.4f, 100.0f, 320, 200, 200, 152, 92, 144, 200},
		{-10.2f, 10.1f, 320, 200, 200, -42, 10, -42, 200},
		// Stretched over the area above a bar; a negative height is absolute.
		{160.1f, 0.1f, 320, 200, 168, 160, 0, 160, 238},
		{160.1f, 0.1f, 320, -240, 168, 160, 0, 160, 240},
	};
	for (const FCase &c : cases)
	{
		DHUDMessage message("ab\nabcd", c.X, c.Y, c.HudWidth, c.HudHeight, CR_Gold, 1.0f);
		const std::vector<FDrawnGlyph> glyphs = DrawOnce(message, c.Bottom);
		const std::string name = std::to_string(c.X) + ", " + std::to_string(c.Y);
		// Two glyphs for "ab" and four for "abcd", so glyph 2 starts the second line, one font
		// height of 8 below the first.
		ASSERT_EQ(glyphs.size(), 6u) << name;
		EXPECT_EQ(glyphs[0].X, c.FirstX) << name;
		EXPECT_EQ(glyphs[0].Y, c.FirstY) << name;
		EXPECT_EQ(glyphs[2].X, c.SecondX) << name;
		EXPECT_EQ(glyphs[2].Y, c.FirstY + 8) << name;
		EXPECT_EQ(glyphs[0].Color, CR_Gold) << name;
		const FRecordedDraw &first = Screen.Draws.front();
		EXPECT_EQ(first.TagValue(DRAW_VirtualHeight), c.VirtualHeight) << name;
		EXPECT_EQ(first.TagValue(DRAW_VirtualWidth), c.VirtualHeight != 0 ? 320 : 0) << name;
	}
}

TEST_F(HUDMessageTest, ScaledTextFollowsTheConsoleTextScale)
{
	struct FCase
	{
		int Scale;
		int FirstX, FirstY;
		bool Clean;
		int VirtualWidth;
	} cases[] = {
		{0, 144, 184, false, 0},
		// Clean factors of 2: the block is 64 x 32 on the screen.
		{1, 128, 168, true, 0},
		// Half the screen as a virtual one, without the widescreen fix.
		{2, 64, 84, false, 160},
	};
	Screen.Width = 320;
	// Factors of 2 make the clean case differ from the unscaled one.
	CleanXfac = CleanYfac = 2;
	for (const FCase &c : cases)
	{
		con_scaletext = c.Scale;
		DHUDMessage message("ab\nabcd", 0.5f, 1.0f, 0, 0, CR_Gold, 1.0f);
		const std::vector<FDrawnGlyph> glyphs = DrawOnce(message);
		ASSERT_EQ(glyphs.size(), 6u) << c.Scale;
		// At scale 0 the block is 32 x 16: (320 - 32) / 2 = 144 and 200 - 16 = 184. At scale 1 it
		// covers 64 x 32: 128 and 168. At scale 2 the virtual screen is 160 x 100, which gives
		// (160 - 32) / 2 = 64 and 100 - 16 = 84.
		EXPECT_EQ(glyphs[0].X, c.FirstX) << c.Scale;
		EXPECT_EQ(glyphs[0].Y, c.FirstY) << c.Scale;
		const FRecordedDraw &first = Screen.Draws.front();
		EXPECT_EQ(first.TagValue(DRAW_CleanSize) != 0, c.Clean) << c.Scale;
		EXPECT_EQ(first.TagValue(DRAW_VirtualWidth), c.VirtualWidth) << c.Scale;
		EXPECT_EQ(first.HasTag(DRAW_NoWidescreenFix), c.Scale == 2) << c.Scale;
	}
}

TEST_F(HUDMessageTest, EachClassGoesThroughItsPhases)
{
	// One character a tic: the phase after it, F when Tick reported the end.
	struct FCase
	{
		const char *Name;
		std::unique_ptr<DHUDMessage> Message;
		// The digits are the phase numbers: 0 fading in, or the single phase of the plain class, 1
		// holding, 2 fading out, 3 typing. Three tics of hold show as "11" because the third
		// already moves on to the next phase. A hold of 0 keeps a plain message for ever but gives
		// a fading one no hold at all. In "3311222F" two tics type the two characters, and the
		// third finds the text complete and counts towards the hold.
		const char *Phases;
	};
	// Not const, since each case owns its message and ticking changes it.
	FCase cases[] = {
		{"plain", std::make_unique<DHUDMessage>("a", 0.5f, 0.5f, 0, 0, 0, ThreeTics), "00F"},
		{"plain, held for ever", std::make_unique<DHUDMessage>("a", 0.5f, 0.5f, 0, 0, 0, 0.0f),
		 "0000000000000000000000000000000000000000"},
		{"fade-out", std::make_unique<DHUDMessageFadeOut>("a", 0.5f, 0.5f, 0, 0, 0, ThreeTics, ThreeTics),
		 "11222F"},
		{"fade-out held 0", std::make_unique<DHUDMessageFadeOut>("a", 0.5f, 0.5f, 0, 0, 0, 0.0f, ThreeTics),
		 "22F"},
		{"fade-out of no time", std::make_unique<DHUDMessageFadeOut>("a", 0.5f, 0.5f, 0, 0, 0, 0.0f, 0.0f), "F"},
		{"fade-in-out",
		 std::make_unique<DHUDMessageFadeInOut>("a", 0.5f, 0.5f, 0, 0, 0, ThreeTics, ThreeTics, ThreeTics),
		 "00111222F"},
		{"fade-in-out without fade-in",
		 std::make_unique<DHUDMessageFadeInOut>("a", 0.5f, 0.5f, 0, 0, 0, ThreeTics, 0.0f, 0.0f), "11F"},
		{"type-on", std::make_unique<DHUDMessageTypeOnFadeOut>("ab", 0.5f, 0.5f, 0, 0, 0, OneTicPerChar, ThreeTics,
		                                                       ThreeTics),
		 "3311222F"},
		// Ten characters a tic type three in the first one.
		{"type-on of type time 0",
		 std::make_unique<DHUDMessageTypeOnFadeOut>("abc", 0.5f, 0.5f, 0, 0, 0, 0.0f, ThreeTics, 0.0f), "111F"},
		// Without a line there is nothing to type: the hold starts at once.
		{"type-on without text",
		 std::make_unique<DHUDMessageTypeOnFadeOut>("", 0.5f, 0.5f, 0, 0, 0, OneTicPerChar, ThreeTics, 0.0f),
		 "11F"},
		// Negative and NaN times count as 0.
		{"negative times", std::make_unique<DHUDMessageFadeOut>("a", 0.5f, 0.5f, 0, 0, 0, -5.0f, NaN), "F"},
	};
	for (FCase &c : cases)
	{
		std::string phases;
		// Also the bound for the message held for ever, whose expected text is 40 zeros long.
		for (int tic = 0; tic < 40; ++tic)
		{
			// True means the message is over, so it is not ticked again.
			if (c.Message->Tick())
			{
				phases += 'F';
				break;
			}
			phases += char('0' + c.Message->GetPhase());
		}
		EXPECT_EQ(phases, c.Phases) << c.Name;
	}
}

TEST_F(HUDMessageTest, TimesAndPositionsFromScriptsSaturate)
{
	DHUDMessage huge("a", 1e20f, 1e30f, 320, 200, 0, 1e30f);
	// A float beyond the int range has no defined conversion to int, so the time has to be limited
	// first; NaN becomes 0.
	EXPECT_EQ(huge.GetHoldTicks(), INT32_MAX);
	DHUDMessage none("a", NaN, NaN, 0, 0, 0, NaN);
	EXPECT_EQ(none.GetHoldTicks(), 0);
	for (DHUDMessage *message : {&huge, &none})
	{
		const std::vector<FDrawnGlyph> glyphs = DrawOnce(*message);
		// Positions far out of range and NaN must still lead to a normal draw of the one glyph.
		ASSERT_EQ(glyphs.size(), 1u);
	}
	EXPECT_EQ(DrawOnce(none)[0].X, 0);

	DHUDMessageTypeOnFadeOut slow("ab", 0.5f, 0.5f, 0, 0, 0, Infinity, 1.0f, 1.0f);
	// An endless type time has to end up finite, because a load refuses an infinite typing speed
	// and the message could not be read back.
	EXPECT_TRUE(std::isfinite(slow.GetTicksPerChar()));
	DHUDMessageTypeOnFadeOut fast("ab", 0.5f, 0.5f, 0, 0, 0, -1.0f, 1.0f, 1.0f);
	// A negative time falls back to the fastest speed instead of 0, which the load refuses as
	// well.
	EXPECT_FLOAT_EQ(fast.GetTicksPerChar(), HUDMessageFastestTicsPerChar);
	// A colour no font has is kept as untranslated, which a savegame holds.
	DHUDMessage odd("a", 0.5f, 0.5f, 0, 0, 300, 1.0f);
	EXPECT_EQ(odd.GetColour(), CR_Untranslated);
}

TEST_F(HUDMessageTest, FadesDrawTheirShareOfTheFade)
{
	// 0.2 seconds: 7 tics.
	DHUDMessageFadeOut fadeOut("a", 0.5f, 0.5f, 0, 0, 0, 0.0f, 0.2f);
	// A hold of one second keeps it clear of its fade-out in this test.
	DHUDMessageFadeInOut fadeIn("a", 0.5f, 0.5f, 0, 0, 0, 1.0f, 0.2f, 0.2f);
	DHUDMessageFadeOut instant("a", 0.5f, 0.5f, 0, 0, 0, 0.0f, 0.0f);
	const auto alphaOf = [&](DHUDMessage &message) {
		DrawOnce(message);
		// at() throws when nothing was drawn, so a missing draw fails the test instead of reading
		// past the end.
		return Screen.Draws.at(0).TagValue(DRAW_Alpha);
	};
	EXPECT_EQ(alphaOf(fadeOut), FRACUNIT);  // holding
	EXPECT_EQ(alphaOf(fadeIn), 0);
	// One of seven tics: the fade-out has 6/7 left and the fade-in has reached 1/7, both as 16.16
	// fractions of FRACUNIT.
	fadeOut.Tick();
	fadeIn.Tick();
	// Zeroed so that the value below comes from the next draw. A message drawn while fading asks
	// for the border to be refreshed on every page of the screen.
	ViewBorderRefreshCount = 0;
	EXPECT_EQ(alphaOf(fadeOut), (6 << 16) / 7);
	EXPECT_EQ(ViewBorderRefreshCount, Screen.NumPages());
	EXPECT_EQ(alphaOf(fadeIn), (1 << 16) / 7);
	// A fade of no time is never divided by.
	instant.Tick();
	// Its first tic ends it, yet drawing it in this state must still work and gives full opacity.
	EXPECT_EQ(instant.GetPhase(), HUDPHASE_FadeOut);
	EXPECT_EQ(alphaOf(instant), FRACUNIT);
}

TEST_F(HUDMessageTest, TypingRunsAcrossLineBreaks)
{
	DHUDMessageTypeOnFadeOut message("abc\ndefg", 0.5f, 0.5f, 0, 0, 0, OneTicPerChar, 1.0f, 1.0f);
	struct FStep
	{
		// Tics since the start, not since the previous step; the loop below carries its count from
		// step to step.
		int Tic;
		const char *Shown;
		// The line moves on with the first character of the next one: after 3 tics it is still 0,
		// after 4 it is 1. At tic 8 there is no eighth character, so the line becomes 2, one past
		// the last.
		int TypingLine;
	} steps[] = {
		{0, "", 0}, {1, "a", 0}, {3, "abc", 0}, {4, "abcd", 1}, {7, "abcdefg", 1}, {8, "abcdefg", 2},
	};
	int tic = 0;
	for (const FStep &step : steps)
	{
		for (; tic < step.Tic; ++tic)
			message.Tick();
		EXPECT_EQ(Shown(message), step.Shown) << step.Tic;
		EXPECT_EQ(message.GetTypingLine(), step.TypingLine) << step.Tic;
	}
	EXPECT_EQ(message.GetPhase(), HUDPHASE_Hold);
	EXPECT_EQ(message.GetAge(), 1);  // the tic left over starts the hold

	// Ten characters a tic.
	DHUDMessageTypeOnFadeOut fast("abcdefghijklmnopqrstuvwxy", 0.5f, 0.5f, 0, 0, 0, 0.0f, 1.0f, 1.0f);
	fast.Tick();
	EXPECT_EQ(fast.GetCharsShown(), 10);
	fast.Tick();
	EXPECT_EQ(fast.GetCharsShown(), 20);
}

TEST_F(HUDMessageTest, AResizeKeepsTheCharactersTyped)
{
	// One line on 320 columns; "abcd" over "efgh" on 48.
	struct FCase
	{
		float TypeTime;
		// Both reach six characters: 6 tics at one each, and 9 tics at 1.4 each, as 9 / 1.4 = 6.4.
		int Tics;
	} cases[] = {
		{OneTicPerChar, 6},
		// 1.4 tics a character: the age has to be rounded up to keep them.
		{0.04f, 9},
	};
	for (const FCase &c : cases)
	{
		Screen.Width = 320;
		DHUDMessageTypeOnFadeOut message("abcd efgh", 0.5f, 0.5f, 0, 0, 0, c.TypeTime, 1.0f, 1.0f);
		for (int i = 0; i < c.Tics; ++i)
			message.Tick();
		ASSERT_EQ(Shown(message), "abcd e") << c.TypeTime;
		// 48 columns hold six glyphs of 8 pixels, too few for the nine of "abcd efgh", so the text
		// breaks at the space.
		Screen.Width = 48;
		// Six characters stay typed, but the space is swallowed by the break, so the sixth is now
		// "f". At 1.4 tics a character six need 8.4 tics; an age cut to 8 would give 8 / 1.4 = 5.7
		// and lose one.
		message.OnScreenResize();
		EXPECT_EQ(message.GetLineCount(), 2) << c.TypeTime;
		EXPECT_EQ(message.GetTypingLine(), 1) << c.TypeTime;
		EXPECT_EQ(Shown(message), "abcdef") << c.TypeTime;
	}

	// A message on a virtual screen keeps its lines.
	DHUDMessage fixed("abcd efgh", 0.0f, 0.0f, 320, 200, 0, 1.0f);
	// Narrower than the text, but the message wraps by its own virtual width of 320.
	Screen.Width = 48;
	fixed.OnScreenResize();
	EXPECT_EQ(fixed.GetLineCount(), 1);
}

// Writes the chain from head and reads it back.
DHUDMessage *RoundTrip(DHUDMessage *head)
{
	// Archiving the head alone is enough, because each message brings the one it links to. The
	// caller owns the chain returned and has to delete it message by message.
	FArchiveWriter writer;
	writer->ArchiveObjectRef(head);
	FArchiveReader reader(writer.Bytes());
	DHUDMessage *loaded = nullptr;
	reader->ArchiveObjectRef(loaded);
	return loaded;
}

TEST_F(HUDMessageTest, TheChainComesBackFromAnArchive)
{
	auto *plain = new DHUDMessage("plain", 160.1f, 20.2f, 320, 200, CR_Green, 0.0f);
	auto *fading = new DHUDMessageFadeOut("fading", 1.5f, 0.5f, 0, 0, CR_Gold, 0.0f, 0.2f);
	auto *fadingIn = new DHUDMessageFadeInOut("fade in", -0.25f, 0.7f, 0, 0, CR_Red, 1.0f, 0.2f, 0.2f);
	auto *typing = new DHUDMessageTypeOnFadeOut("abc\ndefg", 0.5f, 0.25f, 0, 0, CR_Blue, OneTicPerChar, 1.0f, 1.0f);
	std::vector<DHUDMessage *> stored = {plain, fading, fadingIn, typing};
	// All bits set, four characters packed with the first in the low byte, a small number and 0,
	// so no id is special to the archive.
	const uint32_t ids[] = {0xFFFFFFFF, 'C' | 'N' << 8 | 'T' << 16 | 'R' << 24, 7, 0};
	for (size_t i = 0; i < stored.size(); ++i)
	{
		stored[i]->MsgId = ids[i];
		// Linked by hand, without a bar, so the messages stay owned by this test.
		stored[i]->NextMsg = i + 1 < stored.size() ? stored[i + 1] : nullptr;
		// Five tics leave each class part-way: both fades at 5 of 7 tics, and the typing message
		// with "abc" and two characters of the second line.
		for (int tic = 0; tic < 5; ++tic)
			stored[i]->Tick();
	}
	ASSERT_EQ(typing->GetTypingLine(), 1);

	std::vector<std::vector<FDrawnGlyph>> drawn;
	for (DHUDMessage *message : stored)
		drawn.push_back(DrawOnce(*message));
	std::vector<int64_t> alphas;
	for (DHUDMessage *message : stored)
	{
		// Drawn a second time because each DrawOnce clears the draws of the one before.
		DrawOnce(*message);
		alphas.push_back(Screen.Draws.at(0).TagValue(DRAW_Alpha));
	}

	DHUDMessage *loaded = RoundTrip(plain);
	size_t i = 0;
	for (DHUDMessage *message = loaded; message != nullptr; message = message->NextMsg, ++i)
	{
		// Stops the test before a chain that came back too long is compared past the end of
		// stored.
		ASSERT_LT(i, stored.size());
		const DHUDMessage *original = stored[i];
		EXPECT_EQ(message->GetClass(), original->GetClass()) << i;
		EXPECT_EQ(message->MsgId, original->MsgId) << i;
		EXPECT_STREQ(message->GetText(), original->GetText()) << i;
		EXPECT_EQ(message->GetPhase(), original->GetPhase()) << i;
		EXPECT_EQ(message->GetAge(), original->GetAge()) << i;
		EXPECT_EQ(message->GetHoldTicks(), original->GetHoldTicks()) << i;
		EXPECT_EQ(message->GetColour(), original->GetColour()) << i;
		EXPECT_EQ(message->GetPosX(), original->GetPosX()) << i;
		EXPECT_EQ(message->GetPosY(), original->GetPosY()) << i;
		EXPECT_EQ(message->CentresLines(), original->CentresLines()) << i;
		EXPECT_EQ(message->GetVirtWidth(), original->GetVirtWidth()) << i;
		EXPECT_EQ(message->GetFont(), original->GetFont()) << i;

		const std::vector<FDrawnGlyph> glyphs = DrawOnce(*message);
		ASSERT_EQ(glyphs.size(), drawn[i].size()) << i;
		for (size_t g = 0; g < glyphs.size(); ++g)
		{
			EXPECT_EQ(glyphs[g].Character, drawn[i][g].Character) << i;
			EXPECT_EQ(glyphs[g].X, drawn[i][g].X) << i;
			EXPECT_EQ(glyphs[g].Y, drawn[i][g].Y) << i;
			EXPECT_EQ(glyphs[g].Color, drawn[i][g].Color) << i;
		}
		EXPECT_EQ(Screen.Draws.at(0).TagValue(DRAW_Alpha), alphas[i]) << i;
	}
	// The other direction: the chain must not have come back shorter.
	EXPECT_EQ(i, stored.size());
	// The fourth message of the chain; the casts rely on the classes compared in the loop.
	const auto *loadedTyping = static_cast<const DHUDMessageTypeOnFadeOut *>(loaded->NextMsg->NextMsg->NextMsg);
	EXPECT_EQ(loadedTyping->GetTypingLine(), 1);
	EXPECT_EQ(loadedTyping->GetCharsShown(), typing->GetCharsShown());
	EXPECT_EQ(loadedTyping->GetTicksPerChar(), typing->GetTicksPerChar());
	EXPECT_EQ(static_cast<const DHUDMessageFadeInOut *>(loaded->NextMsg->NextMsg)->GetFadeInTicks(),
	          fadingIn->GetFadeInTicks());

	for (DHUDMessage *message : stored)
		delete message;
	while (loaded != nullptr)
	{
		// Read before the delete, as the link goes with the message.
		DHUDMessage *next = loaded->NextMsg;
		delete loaded;
		loaded = next;
	}
}

TEST_F(HUDMessageTest, ALoadRefusesValuesItCannotRunWith)
{
	struct FCase
	{
		const char *Name;
		std::unique_ptr<DHUDMessage> Message;
		// The class the error has to name, without the D of the C++ type.
		const char *ClassName;
	};
	// Each of these four helpers builds a valid message and then lets the case spoil one field.
	// That has to happen after construction, because the constructors correct bad times and
	// colours.
	const auto plain = [](auto change) {
		auto message = std::make_unique<FOpenPlain>("ab", 0.5f, 0.5f, 0, 0, 0, 1.0f);
		change(*message);
		return std::unique_ptr<DHUDMessage>(std::move(message));
	};
	const auto fadeOut = [](auto change) {
		auto message = std::make_unique<FOpenFadeOut>("ab", 0.5f, 0.5f, 0, 0, 0, 1.0f, 1.0f);
		change(*message);
		return std::unique_ptr<DHUDMessage>(std::move(message));
	};
	const auto fadeInOut = [](auto change) {
		auto message = std::make_unique<FOpenFadeInOut>("ab", 0.5f, 0.5f, 0, 0, 0, 1.0f, 1.0f, 1.0f);
		change(*message);
		return std::unique_ptr<DHUDMessage>(std::move(message));
	};
	const auto typeOn = [](auto change) {
		auto message = std::make_unique<FOpenTypeOn>("ab\ncd", 0.5f, 0.5f, 0, 0, 0, OneTicPerChar, 1.0f, 1.0f);
		change(*message);
		return std::unique_ptr<DHUDMessage>(std::move(message));
	};
	FCase cases[] = {
		{"a phase of a fading class", plain([](FOpenPlain &m) { m.Phase = 1; }), "HUDMessage"},
		{"a colour past the last", plain([](FOpenPlain &m) { m.Colour = NUM_TEXT_COLORS; }), "HUDMessage"},
		{"a negative hold", plain([](FOpenPlain &m) { m.HoldTicks = -1; }), "HUDMessage"},
		{"a negative age", plain([](FOpenPlain &m) { m.Age = -35; }), "HUDMessage"},
		{"typing without typing", fadeOut([](FOpenFadeOut &m) { m.Phase = HUDPHASE_Typing; }), "HUDMessageFadeOut"},
		{"fading in without fade-in", fadeOut([](FOpenFadeOut &m) { m.Phase = HUDPHASE_FadeIn; }),
		 "HUDMessageFadeOut"},
		{"a negative fade-out", fadeOut([](FOpenFadeOut &m) { m.FadeOutTicks = -1; }), "HUDMessageFadeOut"},
		{"a negative fade-in", fadeInOut([](FOpenFadeInOut &m) { m.FadeInTicks = -1; }), "HUDMessageFadeInOut"},
		{"a phase past the last", fadeInOut([](FOpenFadeInOut &m) { m.Phase = 4; }), "HUDMessageFadeInOut"},
		{"no typing speed", typeOn([](FOpenTypeOn &m) { m.TicksPerChar = 0.0f; }), "HUDMessageTypeOnFadeOut"},
		{"a negative typing speed", typeOn([](FOpenTypeOn &m) { m.TicksPerChar = -1.0f; }),
		 "HUDMessageTypeOnFadeOut"},
		{"a NaN typing speed", typeOn([](FOpenTypeOn &m) { m.TicksPerChar = NaN; }), "HUDMessageTypeOnFadeOut"},
		{"an infinite typing speed", typeOn([](FOpenTypeOn &m) { m.TicksPerChar = Infinity; }),
		 "HUDMessageTypeOnFadeOut"},
		{"a typing line before the first", typeOn([](FOpenTypeOn &m) { m.TypingLine = -1; }),
		 "HUDMessageTypeOnFadeOut"},
		{"a typing line past the text", typeOn([](FOpenTypeOn &m) { m.TypingLine = 2; }),
		 "HUDMessageTypeOnFadeOut"},
		{"a line past the text after typing",
		 typeOn([](FOpenTypeOn &m) {
			 // Holding already permits the line one past the last, so this case needs 3 to be
			 // refused.
			 m.Phase = HUDPHASE_Hold;
			 m.TypingLine = 3;
		 }),
		 "HUDMessageTypeOnFadeOut"},
		{"negative characters shown", typeOn([](FOpenTypeOn &m) { m.CharsShown = -1; }), "HUDMessageTypeOnFadeOut"},
		{"a negative line length", typeOn([](FOpenTypeOn &m) { m.TypingLineLength = -1; }),
		 "HUDMessageTypeOnFadeOut"},
	};
	for (FCase &c : cases)
	{
		DHUDMessage *head = c.Message.get();
		FArchiveWriter writer;
		writer->ArchiveObjectRef(head);
		FArchiveReader reader(writer.Bytes());
		DHUDMessage *loaded = nullptr;
		try
		{
			// Expected to throw; coming back from this call is the failure.
			reader->ArchiveObjectRef(loaded);
			ADD_FAILURE() << c.Name << " was loaded";
			delete loaded;
		}
		catch (const CRecoverableError &error)
		{
			// The space after the name keeps "HUDMessage" from matching the error of a class whose
			// name merely begins that way.
			EXPECT_NE(std::string(error.GetMessage()).find(std::string(c.ClassName) + " in the savegame"),
			          std::string::npos)
				<< c.Name << ": " << error.GetMessage();
			// The load stopped half-way, so the objects it had created are destroyed through the
			// reader before the next case, and the pending ones right after.
			reader->DestroyObjectsRead();
			DObject::DestroyPendingObjects();
		}
	}

	// Once typing is over, the line one past the last is where it stopped.
	auto finished = typeOn([](FOpenTypeOn &m) {
		m.Phase = HUDPHASE_Hold;
		m.TypingLine = 2;
	});
	DHUDMessage *loaded = RoundTrip(finished.get());
	ASSERT_NE(loaded, nullptr);
	// Two lines, so 2 is the place where finished typing rests.
	EXPECT_EQ(static_cast<DHUDMessageTypeOnFadeOut *>(loaded)->GetTypingLine(), 2);
	delete loaded;
}

TEST_F(HUDMessageTest, TheBarLoadsItsListInPlaceOfTheOneItHolds)
{
	// The fixture does not hold these globals, and the bars made below may change them.
	State.Keep(ST_BarTop).Keep(ST_BarLeft).Keep(ST_RedrawCount);
	FBaseStatusBar saved(0);
	saved.AddMessage(new DHUDMessage("kept", 0.5f, 0.5f, 0, 0, 0, 0.0f), 2);
	saved.AddMessage(new DHUDMessageFadeOut("fading", 0.5f, 0.5f, 0, 0, 0, 0.0f, 1.0f), 1);
	FArchiveWriter writer;
	saved.Serialize(*writer);

	FBaseStatusBar loaded(0);
	// Gives the bar a list of its own, so the test shows that loading replaces it and does not
	// append to it.
	loaded.AddMessage(new DHUDMessage("left behind", 0.5f, 0.5f, 0, 0, 0, 0.0f), 9);
	FArchiveReader reader(writer.Bytes());
	loaded.Serialize(*reader);
	std::string texts;
	for (const DHUDMessage *message = loaded.FirstMessage(); message != nullptr; message = message->NextMsg)
		texts += std::string(message->GetText()) + ",";
	EXPECT_EQ(texts, "kept,fading,");

	// A list that links back on itself is refused and left empty.
	DHUDMessage *first = saved.FirstMessage();
	// The second of the two messages now leads back to the first, and following NextMsg would not
	// end.
	first->NextMsg->NextMsg = first;
	FArchiveWriter cyclic;
	saved.Serialize(*cyclic);
	// Opened again as soon as the bytes are written, because saved still owns both messages and
	// has to be able to walk its list to the end.
	first->NextMsg->NextMsg = nullptr;
	FArchiveReader bad(cyclic.Bytes());
	try
	{
		loaded.Serialize(*bad);
		ADD_FAILURE() << "a cyclic list was loaded";
	}
	catch (const CRecoverableError &error)
	{
		EXPECT_NE(std::string(error.GetMessage()).find("link back"), std::string::npos) << error.GetMessage();
	}
	// The two messages loaded before are gone as well: a refused load does not fall back to the
	// earlier list.
	EXPECT_EQ(loaded.FirstMessage(), nullptr);
}
}  // namespace

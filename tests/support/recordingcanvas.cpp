// The recording screen and the test font: what a test needs to read back the
// console's drawing without pixels.
#include "tests/support/recordingcanvas.h"

// Together these let a test read drawing back as data. FRecordingScreen appends a record to Draws
// for each picture, clear and dim, while its lock and present calls merely count. FTestFont hands
// out a distinct picture per character and a distinct table per text colour, so a recorded pointer
// identifies what was drawn by its address alone. DrawnGlyphs joins the two sides, turning records
// back into characters and colours, and TextOnRow filters that by row. The same font object must
// serve both drawing and reading back.
bool FRecordedDraw::HasTag(uint32_t tag) const
{
	for (const FDrawTagItem &item : Tags)
	{
		if (item.Tag == tag)
			return true;
	}
	return false;
}

int64_t FRecordedDraw::TagValue(uint32_t tag, int64_t fallback) const
{
	for (const FDrawTagItem &item : Tags)
	{
		if (item.Tag == tag)
			return item.Int;
	}
	return fallback;
}

const void *FRecordedDraw::TagPointer(uint32_t tag) const
{
	for (const FDrawTagItem &item : Tags)
	{
		if (item.Tag == tag)
			return item.Pointer;
	}
	return nullptr;
}

void FRecordingScreen::DrawTextureV(FTexture *texture, int x, int y, const FDrawTagItem *tags)
{
	FRecordedDraw draw{FRecordedDraw::Picture, texture, x, y, 0, 0, 0, 0, 0.0f, {}};
	// The tag list ends at DRAW_End, which is not stored. Items are copied because the caller's
	// list may be gone when the test looks.
	for (const FDrawTagItem *tag = tags; tag != nullptr && tag->Tag != DRAW_End; ++tag)
		draw.Tags.push_back(*tag);
	Draws.push_back(draw);
}

void FRecordingScreen::ClearRect(int left, int top, int right, int bottom, int palIndex, uint32_t color)
{
	Draws.push_back({FRecordedDraw::Clear, nullptr, left, top, right, bottom, palIndex, color, 0.0f, {}});
}

void FRecordingScreen::DimRect(uint32_t color, float amount, int x, int y, int width, int height)
{
	// Width and height become edges here, so x 10 with width 20 records Right as 30, comparable
	// with a clear.
	Draws.push_back({FRecordedDraw::Dim, nullptr, x, y, x + width, y + height, 0, color, amount, {}});
}

bool FRecordingScreen::Lock()
{
	++LockCount;
	return true;
}

void FRecordingScreen::Unlock()
{
	if (LockCount > 0)
		--LockCount;
}

bool FRecordingScreen::IsLocked() { return LockCount > 0; }

void FRecordingScreen::Present()
{
	// As the real screen: a nested lock only goes down by one, the last one
	// shows the frame.
	LocksAtPresent = LockCount;
	if (LockCount > 1)
	{
		--LockCount;
		return;
	}
	LockCount = 0;
	++Presents;
}

FTestFont::FTestFont()
{
	FontHeight = 8;
	SpaceWidth = 8;
	for (int &width : Widths)
		width = 8;
	for (int color = 0; color < NUM_TEXT_COLORS; ++color)
		Translations[color][0] = uint8_t(color);
}

FTexture *FTestFont::GlyphFor(int code, int *width)
{
	if (code < 0 || code > 255)
		return nullptr;
	if (width != nullptr)
		*width = Widths[code];
	return &Glyphs[code];
}

int FTestFont::GlyphWidth(int code)
{
	return code >= 0 && code <= 255 ? Widths[code] : 0;
}

const uint8_t *FTestFont::GetColorTranslation(int color) const
{
	if (color < 0 || color >= NUM_TEXT_COLORS || color == CR_Untranslated)
		return nullptr;
	return Translations[color];
}

int FTestFont::CharacterOf(const FTexture *texture) const
{
	// Compares addresses, not contents, since the pictures are equally blank.
	for (int code = 0; code < 256; ++code)
	{
		if (texture == &Glyphs[code])
			return code;
	}
	return -1;
}

int FTestFont::ColorOf(const void *translation) const
{
	// A draw without a translation tag arrives here as null and so counts as untranslated.
	if (translation == nullptr)
		return CR_Untranslated;
	for (int color = 0; color < NUM_TEXT_COLORS; ++color)
	{
		if (translation == Translations[color])
			return color;
	}
	return -1;
}

std::vector<FDrawnGlyph> DrawnGlyphs(const FRecordingScreen &screen, const FTestFont &font)
{
	std::vector<FDrawnGlyph> glyphs;
	for (const FRecordedDraw &draw : screen.Draws)
	{
		if (draw.Kind != FRecordedDraw::Picture)
			continue;
		const int character = font.CharacterOf(draw.Texture);
		if (character >= 0)
			glyphs.push_back({character, draw.X, draw.Y, font.ColorOf(draw.TagPointer(DRAW_Translation))});
	}
	return glyphs;
}

std::string TextOnRow(const FRecordingScreen &screen, const FTestFont &font, int y)
{
	std::string text;
	for (const FDrawnGlyph &glyph : DrawnGlyphs(screen, font))
	{
		// Characters join in drawing order; X is not consulted.
		if (glyph.Y == y)
			text += char(glyph.Character);
	}
	return text;
}

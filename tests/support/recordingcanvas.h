// A screen that records what is drawn on it instead of drawing pixels, and a
// font of 8 x 8 cells whose every character is a picture of its own, so a test
// can read back which glyph went where, in which colour and with which tags.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/testtexture.h"
#include "video/v_draw.h"
#include "video/v_font.h"
#include "video/v_texture.h"
#include "video/v_video.h"

// One call made on the screen.
struct FRecordedDraw
{
	enum EKind
	{
		Picture,  // DrawTextureV
		Clear,    // ClearRect
		Dim,      // DimRect
	};
	EKind Kind;
	FTexture *Texture;
	int X, Y;            // picture position, or the rectangle's left and top
	int Right, Bottom;   // ClearRect's exclusive edges, or x + width, y + height
	int PaletteIndex;
	uint32_t Color;
	float Amount;
	std::vector<FDrawTagItem> Tags;

	bool HasTag(uint32_t tag) const;
	int64_t TagValue(uint32_t tag, int64_t fallback = 0) const;
	const void *TagPointer(uint32_t tag) const;
};

class FRecordingScreen : public DFrameBuffer
{
public:
	FRecordingScreen(int width = 320, int height = 200) : DFrameBuffer(width, height) {}

	void DrawTextureV(FTexture *texture, int x, int y, const FDrawTagItem *tags) override;
	void ClearRect(int left, int top, int right, int bottom, int palIndex, uint32_t color) override;
	void DimRect(uint32_t color, float amount, int x, int y, int width, int height) override;
	bool Lock() override;
	void Unlock() override;
	bool IsLocked() override;
	void Present() override;

	std::vector<FRecordedDraw> Draws;
	int Presents = 0;
	// How many locks were left open when the frame was presented.
	int LocksAtPresent = 0;
};

// Every character has its own picture; all are 8 pixels wide unless a test
// gives one another width.
class FTestFont : public FFont
{
public:
	FTestFont();

	FTexture *GlyphFor(int code, int *width) override;
	int GlyphWidth(int code) override;
	const uint8_t *GetColorTranslation(int color) const override;

	void SetGlyphWidth(int code, int width) { Widths[code & 255] = width; }
	// The character a glyph picture belongs to, or -1 for another picture.
	int CharacterOf(const FTexture *texture) const;
	// The text colour a translation belongs to, or -1.
	int ColorOf(const void *translation) const;

private:
	// Blank 8 x 8 pictures: the tests read glyphs back by which one was drawn.
	std::vector<FTestTexture> Glyphs = std::vector<FTestTexture>(256, FTestTexture(8, 8));
	int Widths[256];
	uint8_t Translations[NUM_TEXT_COLORS][256] = {};
};

// A glyph the screen was asked to draw, read back through the font.
struct FDrawnGlyph
{
	int Character;
	int X, Y;
	int Color;
};

// The glyphs of the font among the recorded draws, in drawing order.
std::vector<FDrawnGlyph> DrawnGlyphs(const FRecordingScreen &screen, const FTestFont &font);
// The characters of the glyphs drawn on row y, left to right as drawn.
std::string TextOnRow(const FRecordingScreen &screen, const FTestFont &font, int y);

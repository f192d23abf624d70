// Drawing, measuring and breaking text in a font.
//
// Text is drawn glyph by glyph through the canvas's DrawTextureV with the
// caller's tags and the colour's translation in front of them, so a canvas
// that records draws sees every glyph, and every tag that places a picture
// places the glyphs the same way. Positions advance in the caller's
// coordinates; only DRAW_CleanSize, which scales sizes and leaves positions,
// makes the advance itself larger.
#include "video/v_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "video/v_font.h"
#include "video/v_video.h"

namespace
{
constexpr int MaxSplitLines = 128;

// The caller's tags behind one translation tag that the text code rewrites.
// Tag lists are short; a long one moves to the heap.
class FTextTags
{
public:
	explicit FTextTags(const FDrawTagItem *tags)
	{
		size_t count = 0;
		for (const FDrawTagItem *tag = tags; tag != nullptr && tag->Tag != DRAW_End; ++tag)
		{
			++count;
			if (tag->Tag == DRAW_CleanSize && tag->Int != 0)
				CleanSize = true;
			else if (tag->Tag == DRAW_TextLength)
				MaxChars = tag->Int;
		}
		Items = Inline;
		if (count + 2 > InlineCount)
		{
			Heap.resize(count + 2);
			Items = Heap.data();
		}
		Items[0] = FDrawTagItem{DRAW_Translation, 0, nullptr};
		for (size_t i = 0; i < count; ++i)
			Items[i + 1] = tags[i];
		Items[count + 1] = FDrawTagItem{DRAW_End, 0, nullptr};
	}
	FTextTags(const FTextTags &) = delete;
	FTextTags &operator=(const FTextTags &) = delete;

	void SetTranslation(const uint8_t *remap) { Items[0].Pointer = remap; }
	const FDrawTagItem *List() const { return Items; }

	bool CleanSize = false;
	int64_t MaxChars = -1;

private:
	static constexpr size_t InlineCount = 24;
	FDrawTagItem Inline[InlineCount];
	std::vector<FDrawTagItem> Heap;
	FDrawTagItem *Items;
};

FFont *FontOf(DCanvas *canvas)
{
	return canvas->Font != nullptr ? canvas->Font : SmallFont;
}

// Builds the split lines. A line after a break starts with the last colour
// escape before it, so the colour carries over. Without a font nothing has a
// width and only line breaks split.
class FLineSplitter
{
public:
	FLineSplitter(FFont *font, int width) : Font(font), MaxWidth(width) {}

	void Split(const char *text)
	{
		const char *start = text;
		const char *space = nullptr;
		const char *c = text;
		int width = 0;
		int widthAtSpace = 0;
		std::string escapeAtSpace;
		std::string startEscape;
		while (*c != '\0' && !Full())
		{
			if (*c == TextColorEscapeByte)
			{
				const char *selector = c + 1;
				V_ParseColorEscape(selector, 0, 0);
				Escape.assign(c, selector);
				c = selector;
				continue;
			}
			if (*c == '\n')
			{
				Emit(startEscape, start, c, width);
				startEscape = Escape;
				start = ++c;
				space = nullptr;
				width = 0;
				continue;
			}
			if (*c == ' ')
			{
				space = c;
				widthAtSpace = width;
				escapeAtSpace = Escape;
			}
			const int glyph = Font != nullptr ? Font->GlyphWidth(uint8_t(*c)) : 0;
			if (width > 0 && width + glyph > MaxWidth && *c != ' ')
			{
				if (space != nullptr)
				{
					Emit(startEscape, start, space, widthAtSpace);
					startEscape = escapeAtSpace;
					Escape = escapeAtSpace;
					c = start = space + 1;
				}
				else
				{
					Emit(startEscape, start, c, width);
					startEscape = Escape;
					start = c;
				}
				space = nullptr;
				width = 0;
				continue;
			}
			width += glyph;
			++c;
		}
		if (*start != '\0' && !Full())
			Emit(startEscape, start, start + strlen(start), width);
	}

	FSplitLine *Finish()
	{
		FSplitLine *result = new FSplitLine[Lines.size() + 1];
		for (size_t i = 0; i < Lines.size(); ++i)
			result[i] = Lines[i];
		result[Lines.size()] = FSplitLine{-1, nullptr};
		return result;
	}

private:
	bool Full() const { return Lines.size() >= MaxSplitLines; }

	void Emit(const std::string &prefix, const char *start, const char *end, int width)
	{
		if (Full())
			return;
		const size_t length = size_t(end - start);
		char *text = new char[prefix.size() + length + 1];
		memcpy(text, prefix.data(), prefix.size());
		memcpy(text + prefix.size(), start, length);
		text[prefix.size() + length] = '\0';
		Lines.push_back(FSplitLine{width, text});
	}

	FFont *Font;
	int MaxWidth;
	std::string Escape;
	std::vector<FSplitLine> Lines;
};
}  // namespace

void V_DrawTextList(DCanvas *canvas, int color, int x, int y, const char *text, const FDrawTagItem *tags)
{
	if (canvas == nullptr || text == nullptr)
		return;
	FFont *font = FontOf(canvas);
	if (font == nullptr)
		return;
	FTextTags items(tags);
	const int scaleX = items.CleanSize ? CleanXfac : 1;
	const int scaleY = items.CleanSize ? CleanYfac : 1;
	const int startColor = color;
	int64_t charsLeft = items.MaxChars;
	int cx = x;
	int cy = y;
	for (const char *c = text; *c != '\0' && charsLeft != 0;)
	{
		if (*c == TextColorEscapeByte)
		{
			const char *selector = c + 1;
			const int newColor = V_ParseColorEscape(selector, startColor, color);
			if (newColor >= 0)
				color = newColor;
			c = selector;
			continue;
		}
		const uint8_t code = uint8_t(*c++);
		--charsLeft;
		if (code == '\n')
		{
			cx = x;
			cy += font->GetHeight() * scaleY;
			continue;
		}
		int advance = 0;
		if (FTexture *glyph = font->GlyphFor(code, &advance))
		{
			items.SetTranslation(font->GetColorTranslation(color));
			canvas->DrawTextureV(glyph, cx, cy, items.List());
		}
		cx += advance * scaleX;
	}
}

void V_DrawGlyphList(DCanvas *canvas, int color, int x, int y, int character, const FDrawTagItem *tags)
{
	if (canvas == nullptr)
		return;
	FFont *font = FontOf(canvas);
	if (font == nullptr)
		return;
	FTexture *glyph = font->GlyphFor(character, nullptr);
	if (glyph == nullptr)
		return;
	FTextTags items(tags);
	items.SetTranslation(font->GetColorTranslation(color));
	canvas->DrawTextureV(glyph, x, y, items.List());
}

int V_TextWidth(FFont *font, const char *text)
{
	if (font == nullptr || text == nullptr)
		return 0;
	int widest = 0;
	int width = 0;
	for (const char *c = text; *c != '\0';)
	{
		if (*c == TextColorEscapeByte)
		{
			const char *selector = c + 1;
			V_ParseColorEscape(selector, 0, 0);
			c = selector;
			continue;
		}
		if (*c == '\n')
			width = 0;
		else
			width += font->GlyphWidth(uint8_t(*c));
		widest = std::max(widest, width);
		++c;
	}
	return widest;
}

FSplitLine *V_SplitLines(FFont *font, int width, const char *text)
{
	if (text == nullptr)
		return nullptr;
	// A canvas may not have chosen a font yet; without any font the text can
	// still be broken at its line breaks.
	FLineSplitter splitter(font != nullptr ? font : SmallFont, width);
	splitter.Split(text);
	return splitter.Finish();
}

void V_FreeSplitLines(FSplitLine *lines)
{
	if (lines == nullptr)
		return;
	for (FSplitLine *line = lines; line->Width >= 0; ++line)
		delete[] line->Text;
	delete[] lines;
}

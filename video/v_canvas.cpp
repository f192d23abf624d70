// The canvas operations that work on its pixels directly: locking, filling,
// dimming, tiling, blocks, lines and pixels, the virtual-screen scaling and
// the screenshot buffer; and the simple canvas that owns its pixel memory.
//
// Callers pass rectangles and points in screen pixels that may lie partly or
// wholly off the canvas (menus slide in, wipes and borders run to the edges),
// so every operation clips before it touches a byte; a canvas without pixels
// draws nothing.
#include "video/v_video.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/c_cvars.h"
#include "core/m_alloc.h"
#include "core/palettematcher.h"
#include "video/v_modes.h"
#include "video/v_palette.h"
#include "video/v_texture.h"

// Drawing here writes 8-bit palette indices straight into Buffer, where row y starts y * Pitch
// bytes in. Rectangle operations narrow their input with ClipToCanvas, while lines go through
// ClipLine; a colour then becomes an index through ColorIndex, or is mixed with the existing
// pixels through the palette's blend tables. A simple canvas sets Buffer only between Lock and the
// matching Unlock, so drawing on it outside a lock has no effect. Simple canvases also join
// CanvasList when constructed and leave it when destroyed.
DEFINE_OBJECT_CLASS(DCanvas)
DEFINE_OBJECT_CLASS(DSimpleCanvas)

// The colour and strength of the dimming behind menus and the console.
CVAR(Color, dimcolor, 0x000000, CVF_Saved)
CVAR(Float, dimamount, 0.5f, CVF_Saved)

namespace
{
// Head of the list linked through NextCanvas; new canvases go in at the front.
DSimpleCanvas *CanvasList;

struct FClip
{
	int Left, Top, Right, Bottom;  // right and bottom exclusive
	bool Empty() const { return Left >= Right || Top >= Bottom; }
};

// Edges arrive as 64-bit values so that callers can add a size to a position without int overflow.
// Each edge clamps on its own, so a rectangle wholly outside collapses: on a 320-wide canvas, 400
// to 500 becomes 320 to 320, which is Empty.
FClip ClipToCanvas(const DCanvas &canvas, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
	return {.Left = int(std::clamp<int64_t>(left, 0, canvas.Width)),
		.Top = int(std::clamp<int64_t>(top, 0, canvas.Height)),
		.Right = int(std::clamp<int64_t>(right, 0, canvas.Width)),
		.Bottom = int(std::clamp<int64_t>(bottom, 0, canvas.Height))};
}

// A palIndex of zero or more wins and the colour is ignored; a negative one asks for the palette
// entry matched to the colour.
uint8_t ColorIndex(int palIndex, uint32_t color)
{
	if (palIndex >= 0)
		return uint8_t(palIndex);
	return uint8_t(PaletteMatcher.Pick(int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF)));
}

// The blend-table form of a colour at weight w of 64.
uint32_t PackedColor(uint32_t color, int weight)
{
	// Each channel gets ten bits: 255 at weight 64 gives 255 * 64 >> 4 = 1020, so weights up to 64
	// never carry into the next field.
	const uint32_t red = ((color >> 16) & 0xFF) * uint32_t(weight) >> 4;
	const uint32_t green = ((color >> 8) & 0xFF) * uint32_t(weight) >> 4;
	const uint32_t blue = (color & 0xFF) * uint32_t(weight) >> 4;
	return red << 20 | blue << 10 | green;
}

uint8_t BlendToCube(uint32_t sum)
{
	// Setting the low five bits of each field lets one AND gather the top five bits of all three:
	// red lands in bits 10 to 14, green in 5 to 9 and blue in 0 to 4. With every field at 1020 the
	// index is 32767.
	sum |= 0x01F07C1F;
	return GamePalette.ColorCube[sum & (sum >> 15)];
}

int FloorDiv(int64_t a, int64_t b)
{
	int64_t q = a / b;
	// C++ division rounds towards zero, so an inexact negative quotient needs one less: -5 / 2
	// gives -2, and the floor is -3.
	if ((a % b != 0) && ((a < 0) != (b < 0)))
		--q;
	return int(q);
}

int PositiveModulo(int64_t value, int modulus)
{
	const int64_t r = value % modulus;
	// The remainder takes the sign of the value; -1 against 64 leaves -1, which becomes 63.
	return int(r < 0 ? r + modulus : r);
}

// Outcode clipping of a line against [0, w - 1] x [0, h - 1]; false when none
// of it is inside.
bool ClipLine(double &x1, double &y1, double &x2, double &y2, double w, double h)
{
	// One bit for each side crossed: 1 left, 2 right, 4 above, 8 below.
	const auto code = [w, h](double x, double y) {
		return (x < 0 ? 1 : 0) | (x > w - 1 ? 2 : 0) | (y < 0 ? 4 : 0) | (y > h - 1 ? 8 : 0);
	};
	int c1 = code(x1, y1);
	int c2 = code(x2, y2);
	// Each pass moves one end onto one edge. The fixed limit guarantees an end even if rounding
	// keeps leaving a point just outside.
	for (int pass = 0; pass < 8; ++pass)
	{
		if ((c1 | c2) == 0)
			return true;
		// Both ends lie beyond the same edge, so nothing between them can be inside. This also
		// keeps the divisions below from dividing by zero: a horizontal line outside the top or
		// bottom has that bit set at both ends, and likewise a vertical one at the sides.
		if ((c1 & c2) != 0)
			return false;
		const bool first = c1 != 0;
		const int out = first ? c1 : c2;
		double x = 0, y = 0;
		if (out & (4 | 8))
		{
			y = (out & 8) ? h - 1 : 0;
			x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
		}
		else
		{
			x = (out & 2) ? w - 1 : 0;
			y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
		}
		double &px = first ? x1 : x2;
		double &py = first ? y1 : y2;
		px = x;
		py = y;
		(first ? c1 : c2) = code(px, py);
	}
	return (c1 | c2) == 0;
}
}  // namespace

DCanvas::DCanvas() {}

DCanvas::DCanvas(int width, int height) : Width(std::max(width, 0)), Height(std::max(height, 0)) {}

bool DCanvas::HasBuffer()
{
	return Buffer != nullptr;
}

// A plain canvas has no memory of its own to publish; its lock only counts.
bool DCanvas::Lock()
{
	++LockCount;
	return false;
}

void DCanvas::Unlock()
{
	// Surplus unlocks stop at zero, so a later Lock still counts as locked.
	if (LockCount > 0)
		--LockCount;
}

bool DCanvas::IsLocked()
{
	return LockCount > 0;
}

bool DCanvas::LockBuffered(bool)
{
	Lock();
	return false;
}

void DCanvas::ClearRect(int left, int top, int right, int bottom, int palIndex, uint32_t color)
{
	const FClip clip = ClipToCanvas(*this, left, top, right, bottom);
	if (Buffer == nullptr || clip.Empty())
		return;
	const uint8_t index = ColorIndex(palIndex, color);
	// Rows are filled one at a time because Pitch may differ from the visible width.
	for (int y = clip.Top; y < clip.Bottom; ++y)
		memset(Buffer + size_t(y) * size_t(Pitch) + size_t(clip.Left), index, size_t(clip.Right - clip.Left));
}

void DCanvas::DimRect(uint32_t color, float amount, int x, int y, int width, int height)
{
	// Written as a negation so that a NaN amount is refused as well.
	if (!(amount > 0.0f))
		return;
	const FClip clip = ClipToCanvas(*this, x, y, int64_t(x) + width, int64_t(y) + height);
	if (Buffer == nullptr || clip.Empty())
		return;
	// Strength in 64ths: 0.5 gives 32, and anything under 1/128 rounds to 0 and leaves the pixels
	// alone.
	const int weight = int(std::lround(std::min(amount, 1.0f) * 64.0f));
	if (weight == 0)
		return;
	const uint32_t front = PackedColor(color, weight);
	// The existing pixel takes the remaining share, so the two weights add up to 64.
	const uint32_t *back = GamePalette.BlendTables[64 - weight];
	for (int row = clip.Top; row < clip.Bottom; ++row)
	{
		uint8_t *pixel = Buffer + size_t(row) * size_t(Pitch) + size_t(clip.Left);
		for (int n = clip.Right - clip.Left; n > 0; --n, ++pixel)
			*pixel = BlendToCube(front + back[*pixel]);
	}
}

void DCanvas::DimScreen(uint32_t extraColor)
{
	// Zero means no colour was given, so dimcolor applies.
	const uint32_t color = extraColor != 0 ? extraColor : dimcolor.GetColor();
	DimRect(color, std::clamp(float(dimamount), 0.0f, 1.0f), 0, 0, Width, Height);
}

void DCanvas::FillWithTexture(int left, int top, int right, int bottom, FTexture *texture, int originX,
	int originY)
{
	const FClip clip = ClipToCanvas(*this, left, top, right, bottom);
	if (Buffer == nullptr || clip.Empty() || texture == nullptr || texture->Width == 0 || texture->Height == 0)
		return;
	const int texWidth = texture->Width;
	const int texHeight = texture->Height;
	for (int x = clip.Left; x < clip.Right; ++x)
	{
		const FTextureSpan *spans = nullptr;
		// The origin fixes where the tile starts: with originX 10 and a 64-wide texture, screen
		// column 0 shows texture column 54.
		const uint8_t *column = texture->ColumnData(unsigned(PositiveModulo(int64_t(x) - originX, texWidth)), &spans);
		if (column == nullptr)
			continue;
		uint8_t *dest = Buffer + size_t(x);
		for (int y = clip.Top; y < clip.Bottom; ++y)
		{
			const int row = PositiveModulo(int64_t(y) - originY, texHeight);
			// No span list means the column is solid. Otherwise a row is drawn only if some span
			// covers it; a span of length 0 ends the list.
			bool opaque = spans == nullptr;
			for (const FTextureSpan *span = spans; !opaque && span->Length != 0; ++span)
				opaque = row >= span->TopOffset && row < span->TopOffset + span->Length;
			if (opaque)
				dest[size_t(y) * size_t(Pitch)] = column[row];
		}
	}
}

void DCanvas::FillAspectBars(FTexture *texture)
{
	const auto fill = [this, texture](int left, int top, int right, int bottom) {
		if (left >= right || top >= bottom)
			return;
		if (texture != nullptr)
			FillWithTexture(left, top, right, bottom, texture);
		else
			ClearRect(left, top, right, bottom, GamePalette.BlackIndex, 0);
	};
	// Bars above and below the area on a screen taller than 4:3, at its
	// sides on a wider one.
	const FAspectArea area = V_AspectArea(Width, Height);
	// The top and bottom strips take the full width and the side strips only the rows between
	// them, so corners are not filled twice. Strips without area are dropped by the lambda.
	fill(0, 0, Width, area.Top);
	fill(0, area.Top + area.Height, Width, Height);
	fill(0, area.Top, area.Left, area.Top + area.Height);
	fill(area.Left + area.Width, area.Top, Width, area.Top + area.Height);
}

void DCanvas::GetBlock(int x, int y, int width, int height, uint8_t *dest)
{
	if (width <= 0 || height <= 0 || dest == nullptr)
		return;
	const FClip clip = ClipToCanvas(*this, x, y, int64_t(x) + width, int64_t(y) + height);
	if (Buffer == nullptr || clip.Empty())
		return;
	// The destination keeps the layout of the full block, width bytes a row, and pixels off the
	// canvas leave their bytes untouched. With x = -3, each row is written from its fourth byte.
	for (int row = clip.Top; row < clip.Bottom; ++row)
		memcpy(dest + size_t(row - y) * size_t(width) + size_t(clip.Left - x),
			Buffer + size_t(row) * size_t(Pitch) + size_t(clip.Left), size_t(clip.Right - clip.Left));
}

void DCanvas::PutBlock(int x, int y, int width, int height, const uint8_t *source)
{
	if (width <= 0 || height <= 0 || source == nullptr)
		return;
	const FClip clip = ClipToCanvas(*this, x, y, int64_t(x) + width, int64_t(y) + height);
	if (Buffer == nullptr || clip.Empty())
		return;
	// The source is indexed by the unclipped block, so cutting off the left or top skips source
	// bytes instead of shifting the picture.
	for (int row = clip.Top; row < clip.Bottom; ++row)
		memcpy(Buffer + size_t(row) * size_t(Pitch) + size_t(clip.Left),
			source + size_t(row - y) * size_t(width) + size_t(clip.Left - x), size_t(clip.Right - clip.Left));
}

void DCanvas::DrawLine(int x1, int y1, int x2, int y2, int palIndex, uint32_t color)
{
	if (Buffer == nullptr || Width == 0 || Height == 0)
		return;
	double fx1 = x1, fy1 = y1, fx2 = x2, fy2 = y2;
	// Clipping before stepping bounds the loop by the canvas size, however far away the end points
	// are.
	if (!ClipLine(fx1, fy1, fx2, fy2, Width, Height))
		return;
	const uint8_t index = ColorIndex(palIndex, color);
	int ax = int(std::lround(fx1));
	int ay = int(std::lround(fy1));
	const int bx = int(std::lround(fx2));
	const int by = int(std::lround(fy2));
	const int dx = std::abs(bx - ax);
	const int dy = -std::abs(by - ay);
	const int sx = ax < bx ? 1 : -1;
	const int sy = ay < by ? 1 : -1;
	// Bresenham stepping with dy held negative. Both tests below use the same doubled error, so
	// one step can move diagonally: from (0,0) to (4,2) it plots (0,0), (1,1), (2,1), (3,2),
	// (4,2).
	int error = dx + dy;
	for (;;)
	{
		if (ax >= 0 && ax < Width && ay >= 0 && ay < Height)
			Buffer[size_t(ay) * size_t(Pitch) + size_t(ax)] = index;
		if (ax == bx && ay == by)
			return;
		const int twice = 2 * error;
		if (twice >= dy)
		{
			error += dy;
			ax += sx;
		}
		if (twice <= dx)
		{
			error += dx;
			ay += sy;
		}
	}
}

void DCanvas::DrawPixel(int x, int y, int palIndex, uint32_t color)
{
	if (Buffer == nullptr || x < 0 || y < 0 || x >= Width || y >= Height)
		return;
	Buffer[size_t(y) * size_t(Pitch) + size_t(x)] = ColorIndex(palIndex, color);
}

void DCanvas::ScaleVirtualRect(int &x, int &y, int &width, int &height, int virtualWidth, int virtualHeight,
	bool bottomAligned, bool aspectCorrected) const
{
	if (virtualWidth <= 0 || virtualHeight <= 0)
		return;
	int64_t areaWidth = Width, areaHeight = Height, offsetX = 0, offsetY = 0;
	if (aspectCorrected)
	{
		const int aspect = V_AspectClass(Width, Height);
		if (aspect == 4)
		{
			// For this class the area keeps the full width and gives up height: 1280 x 1024 leaves
			// 960 rows, starting at row 32 when centred or 64 when bottom aligned.
			areaHeight = int64_t(Width) * 3 / 4;
			offsetY = bottomAligned ? Height - areaHeight : (Height - areaHeight) / 2;
		}
		else
		{
			areaWidth = int64_t(Width) * V_AspectColumns(aspect) / 48;
			offsetX = (Width - areaWidth) / 2;
		}
	}
	// Both edges scale, so neighbouring rectangles meet without gaps.
	const int64_t left = offsetX + FloorDiv(int64_t(x) * areaWidth, virtualWidth);
	// On a 1000-pixel area with 320 virtual columns, x = 1 and width 1 cover pixels 3 to 6, and
	// the next column starts at exactly 6.
	const int64_t right = offsetX + FloorDiv((int64_t(x) + width) * areaWidth, virtualWidth);
	const int64_t top = offsetY + FloorDiv(int64_t(y) * areaHeight, virtualHeight);
	const int64_t bottom = offsetY + FloorDiv((int64_t(y) + height) * areaHeight, virtualHeight);
	x = int(left);
	y = int(top);
	width = int(right - left);
	height = int(bottom - top);
}

void DCanvas::SetFont(FFont *font)
{
	Font = font;
}

void DCanvas::GetScreenshotBuffer(const uint8_t *&buffer, int &pitch, int &kind)
{
	// Locking comes first because a simple canvas has no Buffer until then. On success the lock
	// stays held until ReleaseScreenshotBuffer.
	Lock();
	buffer = Buffer;
	pitch = Pitch;
	kind = 0;
	if (Buffer != nullptr)
		return;
	// With no pixels the lock is given back here, so the caller gets a null buffer and must not
	// release it again.
	Unlock();
	pitch = 0;
}

void DCanvas::ReleaseScreenshotBuffer()
{
	Unlock();
}

DSimpleCanvas::DSimpleCanvas()
{
	NextCanvas = CanvasList;
	CanvasList = this;
}

DSimpleCanvas::DSimpleCanvas(int width, int height) : DCanvas(width, height)
{
	Pitch = Width;
	if (Width > 0 && Height > 0)
	{
		// The memory starts zeroed, so a new canvas is filled with index 0.
		MemBuffer = static_cast<uint8_t *>(M_CallocChecked(size_t(Width) * size_t(Height), 1));
	}
	NextCanvas = CanvasList;
	CanvasList = this;
}

DSimpleCanvas::~DSimpleCanvas()
{
	// Walking the links rather than the canvases lets the head and later entries be removed the
	// same way.
	for (DSimpleCanvas **link = &CanvasList; *link != nullptr; link = &(*link)->NextCanvas)
		if (*link == this)
		{
			*link = NextCanvas;
			break;
		}
	// A canvas destroyed while locked still has Buffer pointing at this memory, so it is cleared
	// before the free.
	if (Buffer == MemBuffer)
		Buffer = nullptr;
	free(MemBuffer);
	MemBuffer = nullptr;
}

bool DSimpleCanvas::HasBuffer()
{
	// Tests the owned memory, not Buffer, so the answer is the same whether or not the canvas is
	// locked.
	return MemBuffer != nullptr;
}

bool DSimpleCanvas::Lock()
{
	// Only the outermost lock publishes the pixels; nested ones just count.
	if (LockCount++ == 0)
		Buffer = MemBuffer;
	return false;
}

void DSimpleCanvas::Unlock()
{
	// The last unlock hides the pixels again, and an unmatched one leaves the count at zero.
	if (LockCount <= 1)
	{
		LockCount = 0;
		Buffer = nullptr;
		return;
	}
	--LockCount;
}

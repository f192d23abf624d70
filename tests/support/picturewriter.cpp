// Pictures in the column-and-post form.
#include "tests/support/picturewriter.h"

#include <stdexcept>

#include "tests/support/bytewriter.h"

FPictureImage::FPictureImage(int width, int height, int16_t fill)
	: Width(width), Height(height),
	  Pixels(width > 0 && height > 0 ? size_t(width) * size_t(height) : 0, fill)
{
}

namespace
{
// The posts of one column and its end byte. The pad bytes repeat the post's
// first and last pixel, so a drawer that reads one byte past either end of a
// post still sees a colour of that post.
std::string BuildColumn(const FPictureImage &image, int x)
{
	std::string column;
	int y = 0;
	while (y < image.Height)
	{
		if (image.At(x, y) == FPictureImage::Transparent)
		{
			++y;
			continue;
		}
		const int top = y;
		std::string pixels;
		for (; y < image.Height && image.At(x, y) != FPictureImage::Transparent; ++y)
			pixels += char(uint8_t(image.At(x, y)));
		column += char(top);
		column += char(pixels.size());
		column += pixels.front();
		column += pixels;
		column += pixels.back();
	}
	column += char(0xFF);
	return column;
}
}  // namespace

std::string BuildPictureLump(const FPictureImage &image)
{
	if (image.Width <= 0 || image.Width > 32767 || image.Height <= 0 || image.Height > 255)
		throw std::invalid_argument("picture size out of range");
	if (image.Pixels.size() != size_t(image.Width) * size_t(image.Height))
		throw std::invalid_argument("picture pixels do not match its size");
	for (int16_t pixel : image.Pixels)
		if (pixel != FPictureImage::Transparent && (pixel < 0 || pixel > 255))
			throw std::invalid_argument("picture pixel is no palette index");

	std::string out;
	AppendLE16(out, uint16_t(image.Width));
	AppendLE16(out, uint16_t(image.Height));
	AppendLE16(out, uint16_t(int16_t(image.LeftOffset)));
	AppendLE16(out, uint16_t(int16_t(image.TopOffset)));

	std::string columns;
	const size_t dataStart = 8 + 4 * size_t(image.Width);
	for (int x = 0; x < image.Width; ++x)
	{
		AppendLE32(out, uint32_t(dataStart + columns.size()));
		columns += BuildColumn(image, x);
	}
	return out + columns;
}

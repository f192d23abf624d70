// Picture-format writers for tests; see imagewriters.h.
#include "tests/support/imagewriters.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>
#include <zlib.h>

#include "tests/support/bytewriter.h"

std::string BuildFlatLump(const std::vector<uint8_t> &indexes)
{
	return std::string(indexes.begin(), indexes.end());
}

std::string BuildJpeg(const FRgbaPicture &picture, int quality, bool grey)
{
	jpeg_compress_struct info;
	jpeg_error_mgr errors;
	info.err = jpeg_std_error(&errors);
	jpeg_create_compress(&info);
	unsigned char *buffer = nullptr;
	unsigned long size = 0;
	// With a null buffer libjpeg allocates the memory itself and enlarges it as needed; the caller
	// has to free it.
	jpeg_mem_dest(&info, &buffer, &size);
	info.image_width = JDIMENSION(picture.Width);
	info.image_height = JDIMENSION(picture.Height);
	info.input_components = grey ? 1 : 3;
	info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
	// Reads in_color_space, so the input fields are set first. It also resets quality and
	// sampling, so the changes to those have to follow it.
	jpeg_set_defaults(&info);
	jpeg_set_quality(&info, quality, TRUE);
	// The defaults halve the chroma resolution both ways for colour pictures. Factors of 1 give
	// each pixel its own chroma sample, so neighbouring colours are not averaged.
	for (int i = 0; i < info.num_components; ++i)
	{
		info.comp_info[i].h_samp_factor = 1;
		info.comp_info[i].v_samp_factor = 1;
	}
	jpeg_start_compress(&info, TRUE);
	std::vector<uint8_t> row(size_t(picture.Width) * 3);
	for (int y = 0; y < picture.Height; ++y)
	{
		for (int x = 0; x < picture.Width; ++x)
		{
			const FTestPixel &p = picture.At(x, y);
			if (grey)
			{
				// Grey takes the red channel alone and fills just the first Width bytes of the
				// row, which has room for three per pixel.
				row[size_t(x)] = p.R;
				continue;
			}
			row[size_t(x) * 3] = p.R;
			row[size_t(x) * 3 + 1] = p.G;
			row[size_t(x) * 3 + 2] = p.B;
		}
		JSAMPROW rows[1] = {row.data()};
		jpeg_write_scanlines(&info, rows, 1);
	}
	jpeg_finish_compress(&info);
	jpeg_destroy_compress(&info);
	// The pointer and size are final only after jpeg_finish_compress. Destroying the compressor
	// does not release this buffer, so it is copied and then freed.
	std::string out(reinterpret_cast<char *>(buffer), size);
	free(buffer);
	return out;
}

namespace
{
// Every byte as a run packet of one when it could be taken for a count.
void PcxEncode(std::string &out, const std::vector<uint8_t> &line)
{
	for (uint8_t value : line)
	{
		// A byte with both top bits set is read as a run count held in its low six bits. So 0xC5
		// is written as 0xC1 0xC5, a run of one, while 0x20 stands alone.
		if (value >= 0xC0)
			out += char(0xC1);
		out += char(value);
	}
}
}  // namespace

std::string BuildPcx(const FRgbaPicture &picture, const std::vector<uint8_t> &indexes,
	const std::vector<uint8_t> &paletteRgb)
{
	const bool paletted = !paletteRgb.empty();
	const int planes = paletted ? 1 : 3;
	// Rounds up to an even length: width 5 gives 6, width 4 stays 4. The extra byte stays zero.
	const int bytesPerLine = (picture.Width + 1) & ~1;
	std::string out(128, '\0');
	out[0] = 10;
	out[1] = 5;
	out[2] = 1;
	out[3] = 8;
	const auto put16 = [&](size_t at, int value) {
		out[at] = char(value & 0xFF);
		out[at + 1] = char(value >> 8);
	};
	// The header stores the last column and row, not the size: a width of 64 is written as 63.
	put16(8, picture.Width - 1);
	put16(10, picture.Height - 1);
	out[65] = char(planes);
	put16(66, bytesPerLine);
	put16(68, 1);
	for (int y = 0; y < picture.Height; ++y)
	{
		std::vector<uint8_t> line(size_t(planes) * size_t(bytesPerLine), 0);
		for (int x = 0; x < picture.Width; ++x)
		{
			if (paletted)
			{
				line[size_t(x)] = indexes[size_t(y) * size_t(picture.Width) + size_t(x)];
				continue;
			}
			const FTestPixel &p = picture.At(x, y);
			// The planes of one row follow each other, each bytesPerLine long. At width 5 red
			// starts at 0, green at 6 and blue at 12.
			line[size_t(x)] = p.R;
			line[size_t(bytesPerLine + x)] = p.G;
			line[size_t(2 * bytesPerLine + x)] = p.B;
		}
		PcxEncode(out, line);
	}
	if (paletted)
	{
		out += char(0x0C);
		std::string palette(paletteRgb.begin(), paletteRgb.end());
		// Readers look for the 0x0C marker 769 bytes before the end of the file, so the palette
		// must be exactly 768 bytes; a shorter one is filled up with black.
		palette.resize(768, '\0');
		out += palette;
	}
	return out;
}

namespace
{
std::string TgaPixel(const FTestPixel &p, int depth, uint8_t index)
{
	std::string out;
	switch (depth)
	{
	case 8:
		out += char(index);
		break;
	case 15:
	case 16:
		// Five bits per channel, with alpha cut to one bit at 128. R 255, G 0, B 8, A 255 gives
		// 0x8000 | 0x7C00 | 0 | 1 = 0xFC01.
		AppendLE16(out, uint16_t((p.A >= 128 ? 0x8000 : 0) | (p.R >> 3) << 10 | (p.G >> 3) << 5 | (p.B >> 3)));
		break;
	default:
		out += char(p.B);
		out += char(p.G);
		out += char(p.R);
		if (depth == 32)
			out += char(p.A);
		break;
	}
	return out;
}
}  // namespace

std::string BuildTga(const FRgbaPicture &picture, const FTgaOptions &options, const std::vector<uint8_t> &indexes,
	const std::vector<uint8_t> &paletteRgb)
{
	// The low three bits give the kind of picture and bit 8 the run-length encoding: type 10 is
	// kind 2, true colour, encoded.
	const int base = options.Type & 7;
	const bool mapped = base == 1;
	std::string out;
	out += char(0);                 // no image id
	out += char(mapped ? 1 : 0);    // colour map type
	out += char(options.Type);
	AppendLE16(out, 0);                                          // first map entry
	AppendLE16(out, uint16_t(mapped ? paletteRgb.size() / 3 : 0));  // map length
	out += char(mapped ? 24 : 0);
	AppendLE16(out, 0);
	AppendLE16(out, 0);
	AppendLE16(out, uint16_t(picture.Width));
	AppendLE16(out, uint16_t(picture.Height));
	out += char(options.Depth);
	out += char((options.TopDown ? 0x20 : 0) | (options.AlphaBits & 0x0F));
	if (mapped)
		for (size_t i = 0; i + 2 < paletteRgb.size(); i += 3)
		{
			// The map is stored blue, green, red, the reverse of paletteRgb.
			out += char(paletteRgb[i + 2]);
			out += char(paletteRgb[i + 1]);
			out += char(paletteRgb[i]);
		}

	std::vector<std::string> pixels;
	for (int row = 0; row < picture.Height; ++row)
	{
		// Without TopDown the bottom row is stored first: at height 4, row 0 takes y = 3.
		const int y = options.TopDown ? row : picture.Height - 1 - row;
		for (int x = 0; x < picture.Width; ++x)
		{
			const size_t at = size_t(y) * size_t(picture.Width) + size_t(x);
			const FTestPixel &p = picture.At(x, y);
			const uint8_t index = base == 3 ? p.R : indexes.empty() ? 0 : indexes[at];
			pixels.push_back(TgaPixel(p, options.Depth, index));
		}
	}
	if ((options.Type & 8) == 0)
	{
		for (const std::string &pixel : pixels)
			out += pixel;
		return out;
	}
	// Run packets for repeats, raw packets of one otherwise.
	for (size_t i = 0; i < pixels.size();)
	{
		size_t run = 1;
		while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i])
			++run;
		// The top bit marks a run and the low seven bits hold its length less one, hence the limit
		// of 128. A run of 5 gives 0x84, and 200 equal pixels become runs of 128 and 72 (0xFF,
		// 0xC7). Runs compare encoded pixels and may cross from one row into the next.
		out += char(run > 1 ? 0x80 | (run - 1) : 0);
		out += pixels[i];
		i += run;
	}
	return out;
}

std::string BuildDdsHeader(int width, int height, const std::string &fourCC)
{
	std::string out = "DDS ";
	AppendLE32(out, 124);
	AppendLE32(out, 0x1007 | (fourCC.empty() ? 0x8 : 0x80000));  // caps, height, width, format, pitch
	AppendLE32(out, uint32_t(height));
	AppendLE32(out, uint32_t(width));
	AppendLE32(out, fourCC.empty() ? uint32_t(width * 4) : 0);
	AppendLE32(out, 0);  // depth
	AppendLE32(out, 1);  // mip levels
	out += std::string(44, '\0');
	AppendLE32(out, 32);
	if (fourCC.empty())
	{
		AppendLE32(out, 0x41);  // RGB with alpha
		AppendLE32(out, 0);
		AppendLE32(out, 32);
		AppendLE32(out, 0x00FF0000);
		AppendLE32(out, 0x0000FF00);
		AppendLE32(out, 0x000000FF);
		AppendLE32(out, 0xFF000000);
	}
	else
	{
		AppendLE32(out, 0x4);
		out += FixedField(fourCC, 4);
		out += std::string(20, '\0');
	}
	AppendLE32(out, 0x1000);  // caps
	out += std::string(16, '\0');
	return out;
}

std::string BuildDdsArgb(const FRgbaPicture &picture)
{
	std::string out = BuildDdsHeader(picture.Width, picture.Height, "");
	// Written low byte first, so the file holds blue, green, red, alpha, which matches the masks
	// in the header.
	for (const FTestPixel &p : picture.Pixels)
		AppendLE32(out, uint32_t(p.A) << 24 | uint32_t(p.R) << 16 | uint32_t(p.G) << 8 | p.B);
	return out;
}

std::string Dxt1Block(uint16_t color0, uint16_t color1, const int indexes[16])
{
	std::string out;
	AppendLE16(out, color0);
	AppendLE16(out, color1);
	uint32_t bits = 0;
	for (int i = 0; i < 16; ++i)
		bits |= uint32_t(indexes[i] & 3) << (2 * i);
	AppendLE32(out, bits);
	return out;
}

std::string BuildImgz(int width, int height, int left, int top, const std::vector<uint8_t> &indexes, bool deflate)
{
	std::string out = "IMGZ";
	AppendLE16(out, uint16_t(width));
	AppendLE16(out, uint16_t(height));
	// Offsets may be negative and keep their two's complement bits: -3 is stored as 0xFFFD.
	AppendLE16(out, uint16_t(int16_t(left)));
	AppendLE16(out, uint16_t(int16_t(top)));
	out += char(deflate ? 1 : 0);
	out += std::string(3, '\0');
	if (!deflate)
		return out + std::string(indexes.begin(), indexes.end());
	// compressBound gives the worst case, so the output always fits. compress then sets size to
	// the bytes really written, and the string is cut to that.
	uLongf size = compressBound(uLong(indexes.size()));
	std::string packed(size, '\0');
	if (compress(reinterpret_cast<Bytef *>(packed.data()), &size, indexes.data(), uLong(indexes.size())) != Z_OK)
		throw std::runtime_error("compress failed");
	packed.resize(size);
	return out + packed;
}

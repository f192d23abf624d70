// The test PNG writer: packing, the five row filters, Adam7 passes and chunk
// framing, kept apart from the engine's code so that the two check each other.
#include "tests/support/pngwriter.h"

#include <cstdlib>
#include <stdexcept>

#include <zlib.h>

namespace
{
// The first pixel of a pass and the distance to its next column and row.
struct FPass
{
	int X, Y, XStep, YStep;
};
constexpr FPass Adam7[7] = {
	{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2},
};

void AppendBig32(std::string &out, uint32_t value)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		out += char((value >> shift) & 0xFF);
}

// Samples packed most significant first, a row ending on a byte boundary.
std::string PackRow(const std::vector<uint8_t> &samples, int depth)
{
	if (depth == 8)
		return std::string(samples.begin(), samples.end());
	// Rounds up to whole bytes: three 2-bit samples take (6 + 7) / 8 = 1 byte, its last two bits
	// zero.
	std::string out((samples.size() * size_t(depth) + 7) / 8, '\0');
	for (size_t i = 0; i < samples.size(); ++i)
	{
		const size_t bit = i * size_t(depth);
		// At depth 2 the second sample starts at bit 2 and shifts left by 8 - 2 - 2 = 4, so a
		// value of 3 sets 0x30.
		out[bit / 8] = char(uint8_t(out[bit / 8]) | uint8_t(samples[i] << (8 - depth - int(bit % 8))));
	}
	return out;
}

// Picks whichever neighbour is closest to a + b - c. Ties go to a, then b, and a decoder must
// break them the same way: with 10, 20 and 15 the estimate is 15, so c wins.
int Paeth(int a, int b, int c)
{
	const int p = a + b - c;
	const int pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
	if (pa <= pb && pa <= pc)
		return a;
	return pb <= pc ? b : c;
}

// Puts the filter number before the row, then stores each byte's difference from its prediction.
// Both row and prior must be unfiltered and equally long, and filter must be 0 to 4, as it indexes
// the predictors.
std::string FilterRow(int filter, const std::string &row, const std::string &prior, size_t bpp)
{
	std::string out(1, char(filter));
	for (size_t i = 0; i < row.size(); ++i)
	{
		const int a = i >= bpp ? uint8_t(row[i - bpp]) : 0;
		const int b = uint8_t(prior[i]);
		const int c = i >= bpp ? uint8_t(prior[i - bpp]) : 0;
		const int predictors[5] = {0, a, b, (a + b) / 2, Paeth(a, b, c)};
		// The difference wraps to a byte: 3 - 5 is stored as 254, and adding 5 modulo 256 restores
		// 3.
		out += char(uint8_t(row[i]) - predictors[filter]);
	}
	return out;
}

std::string Deflate(const std::string &data)
{
	// The buffer starts at the worst-case size; compress then sets size to the bytes really used,
	// and the string shrinks to that.
	uLongf size = compressBound(uLong(data.size()));
	std::string out(size, '\0');
	if (compress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.data()),
			uLong(data.size())) != Z_OK)
		throw std::runtime_error("compress failed");
	out.resize(size);
	return out;
}
}  // namespace

int PngChannels(int colorType)
{
	switch (colorType)
	{
	case 2:
		return 3;
	case 4:
		return 2;
	case 6:
		return 4;
	default:
		return 1;
	}
}

// The caller must make sure that four bytes exist from at onwards.
uint32_t PngBig32(const std::string &bytes, size_t at)
{
	uint32_t value = 0;
	for (size_t i = 0; i < 4; ++i)
		value = value << 8 | uint8_t(bytes[at + i]);
	return value;
}

std::string PngSignature()
{
	return std::string("\x89PNG\r\n\x1a\n", 8);
}

std::string PngChunk(const std::string &type, const std::string &data)
{
	std::string out;
	AppendBig32(out, uint32_t(data.size()));
	// The checksum covers the type and the data but not the length, so those two are joined first.
	const std::string body = type + data;
	out += body;
	AppendBig32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size()))));
	return out;
}

std::string PngTextChunk(const std::string &keyword, const std::string &text)
{
	// A zero byte separates keyword and text; it is built by count because a plain "\0" literal
	// would append nothing.
	return PngChunk("tEXt", keyword + std::string(1, '\0') + text);
}

std::string PngHeaderChunk(const FPngTestImage &image)
{
	std::string data;
	AppendBig32(data, uint32_t(image.Width));
	AppendBig32(data, uint32_t(image.Height));
	data += char(image.BitDepth);
	data += char(image.ColorType);
	data += '\0';
	data += '\0';
	data += char(image.Interlaced ? 1 : 0);
	return PngChunk("IHDR", data);
}

std::string PngFilteredRows(const FPngTestImage &image, const std::vector<int> &filters)
{
	const int channels = PngChannels(image.ColorType);
	const size_t bitsPerPixel = size_t(channels * image.BitDepth);
	// Filters look back whole bytes, at least one: 8-bit RGBA gives 4, while 1-bit grey gives 1
	// although eight pixels share that byte.
	const size_t bpp = bitsPerPixel >= 8 ? bitsPerPixel / 8 : 1;
	const FPass whole = {0, 0, 1, 1};
	std::vector<FPass> passes;
	if (image.Interlaced)
		passes.assign(std::begin(Adam7), std::end(Adam7));
	else
		passes.push_back(whole);

	std::string out;
	// Counts on across passes, so the filter list does not restart with each pass.
	size_t rowNumber = 0;
	for (const FPass &pass : passes)
	{
		// A pass without pixels writes nothing, not even filter bytes: an image 4 pixels wide has
		// no second pass, which starts at column 4.
		if (pass.X >= image.Width || pass.Y >= image.Height)
			continue;
		// Each pass is filtered as an image of its own, so its first row sees zeros above it.
		std::string prior;
		for (int y = pass.Y; y < image.Height; y += pass.YStep)
		{
			std::vector<uint8_t> samples;
			for (int x = pass.X; x < image.Width; x += pass.XStep)
			{
				for (int c = 0; c < channels; ++c)
					samples.push_back(image.Samples[(size_t(y) * size_t(image.Width) + size_t(x)) * size_t(channels) + size_t(c)]);
			}
			const std::string row = PackRow(samples, image.BitDepth);
			if (prior.empty())
				prior.assign(row.size(), '\0');
			const int filter = filters.empty() ? 0 : filters[rowNumber % filters.size()];
			out += FilterRow(filter, row, prior, bpp);
			prior = row;
			++rowNumber;
		}
	}
	return out;
}

std::string PngFile(const FPngTestImage &image, const FPngTestOptions &options)
{
	std::string out = PngSignature() + PngHeaderChunk(image);
	for (const std::string &chunk : options.ChunksBefore)
		out += chunk;
	const std::string data = Deflate(PngFilteredRows(image, options.Filters));
	const size_t piece = options.IDATSize == 0 ? data.size() : options.IDATSize;
	// With 300 compressed bytes and a limit of 128, the chunks hold 128, 128 and 44 bytes.
	for (size_t at = 0; at < data.size(); at += piece)
		out += PngChunk("IDAT", data.substr(at, piece));
	for (const std::string &chunk : options.ChunksAfter)
		out += chunk;
	return out + PngChunk("IEND", "");
}

std::vector<FPngChunkView> PngListChunks(const std::string &file)
{
	std::vector<FPngChunkView> chunks;
	if (file.compare(0, 8, PngSignature()) != 0)
		return chunks;
	size_t at = 8;
	while (at + 12 <= file.size())
	{
		const uint32_t length = PngBig32(file, at);
		// The loop condition guarantees that this subtraction cannot go below zero, and comparing
		// this way avoids adding an untested length to the position.
		if (length > file.size() - at - 12)
			break;
		FPngChunkView chunk;
		chunk.Type = file.substr(at + 4, 4);
		chunk.Data = file.substr(at + 8, length);
		const std::string body = file.substr(at + 4, 4 + size_t(length));
		// A wrong checksum is only recorded; the walk goes on to the next chunk.
		chunk.CrcOk = PngBig32(file, at + 8 + length) ==
		              uint32_t(crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size())));
		chunks.push_back(chunk);
		at += 12 + size_t(length);
	}
	return chunks;
}

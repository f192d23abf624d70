// Reading and writing the PNG container: the chunk listing, text chunks, the
// image decoder (every filter, every colour type, depths 1 to 8, Adam7) and
// the writers of savegame and screenshot files.
//
// A PNG file is outside data. The listing checks every chunk length against
// the file before it seeks by it or allocates for it, so a forged length can
// neither loop the listing nor size a block past the file; the decoder checks
// the caller's pitch against the row it is about to write.
#include "core/m_png.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <zlib.h>

#include "core/files.h"
#include "core/m_bytereader.h"

namespace
{
constinit FPngSettingsSource SettingsSource = nullptr;

FPngWriteSettings CurrentSettings()
{
	return SettingsSource != nullptr ? SettingsSource() : FPngWriteSettings{};
}

constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

constexpr uint32_t ChunkIHDR = MakeChunkId('I', 'H', 'D', 'R');
constexpr uint32_t ChunkIDAT = MakeChunkId('I', 'D', 'A', 'T');
constexpr uint32_t ChunkIEND = MakeChunkId('I', 'E', 'N', 'D');
constexpr uint32_t ChunkTEXT = MakeChunkId('t', 'E', 'X', 't');
constexpr uint32_t ChunkGAMA = MakeChunkId('g', 'A', 'M', 'A');
constexpr uint32_t ChunkPLTE = MakeChunkId('P', 'L', 'T', 'E');

constexpr uint8_t EndChunk[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// A 1 x 1 grey image holding one black pixel: signature, "IHDR" and an "IDAT"
// of the zlib stream of the row {filter 0, pixel 0}.
constexpr uint8_t StubPicture[55] = {
	0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,
	0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
	0x08, 0x00, 0x00, 0x00, 0x00, 0x3A, 0x7E, 0x9B, 0x55,
	0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02,
	0x00, 0x01, 0x48, 0xAF, 0xA4, 0x71,
};

constexpr uint32_t IDATBufferSize = 32768;
constexpr uint32_t InflateInputSize = 4096;
constexpr size_t MaxKeywordLength = 79;
constexpr size_t KeywordCompareLength = 80;

// One interlace pass: origin and the steps as powers of two. The seven Adam7
// passes, then the whole image, the only pass of a non-interlaced image.
struct FInterlacePass
{
	int XOrigin, YOrigin, XShift, YShift;
};
constexpr FInterlacePass InterlacePasses[8] = {
	{0, 0, 3, 3}, {4, 0, 3, 3}, {0, 4, 2, 3}, {2, 0, 2, 2},
	{0, 2, 1, 2}, {1, 0, 1, 1}, {0, 1, 0, 1}, {0, 0, 0, 0},
};
constexpr int LastAdam7Pass = 6;
constexpr int WholeImagePass = 7;

uint32_t GetBig32(const uint8_t *at)
{
	return FBoundedReader::LoadBE32(at);
}

uint32_t GetId(const uint8_t *at)
{
	return FBoundedReader::LoadLE32(at);
}

void PutBig32(uint8_t *at, uint32_t value)
{
	at[0] = uint8_t(value >> 24);
	at[1] = uint8_t(value >> 16);
	at[2] = uint8_t(value >> 8);
	at[3] = uint8_t(value);
}

void PutId(uint8_t *at, uint32_t id)
{
	for (int i = 0; i < 4; ++i)
		at[i] = uint8_t(id >> (8 * i));
}

bool WriteAll(FILE *file, const void *data, size_t length)
{
	return length == 0 || fwrite(data, 1, length, file) == length;
}

uint32_t ChunkCrc(const uint8_t *type, const uint8_t *data, uint32_t length)
{
	uLong crc = crc32(0, type, 4);
	if (length > 0)
		crc = crc32(crc, data, uInt(length));
	return uint32_t(crc);
}

// Builds a whole chunk at `at` and returns its size.
size_t BuildChunk(uint8_t *at, uint32_t id, const uint8_t *data, uint32_t length)
{
	PutBig32(at, length);
	PutId(at + 4, id);
	if (length > 0)
		memcpy(at + 8, data, length);
	PutBig32(at + 8 + length, ChunkCrc(at + 4, at + 8, length));
	return 12 + size_t(length);
}

// A chunk's data must lie inside the file; lengths of 2^31 and more are no
// PNG lengths at all.
bool ChunkFits(int64_t offset, uint32_t length, int64_t fileLength)
{
	return length <= uint32_t(INT32_MAX) && offset + int64_t(length) <= fileLength;
}

bool SeekToOffset(FileReader *reader, int64_t offset)
{
	return offset <= INT32_MAX && reader->Seek(int32_t(offset), SEEK_SET) == 0;
}

// The text of a listed "tEXt" chunk, whose storage always ends in two zero
// bytes: a chunk without a separator then reads as a keyword with empty text.
const char *FindText(const FPNGHandle *png, const char *keyword)
{
	for (const char *chunk : png->TextChunks)
	{
		if (strncmp(chunk, keyword, KeywordCompareLength) == 0)
			return chunk + strlen(chunk) + 1;
	}
	return nullptr;
}

uint32_t SeekFrom(FPNGHandle *png, uint32_t id, unsigned int start)
{
	for (unsigned int i = start; i < png->ChunkList.Size(); ++i)
	{
		const FPNGHandle::FChunk &chunk = png->ChunkList[i];
		if (chunk.ID != id)
			continue;
		png->ChunkPt = i + 1;
		if (png->File->Seek(int32_t(chunk.Offset), SEEK_SET) != 0)
			return 0;
		return chunk.Size;
	}
	return 0;
}

size_t ChannelsOf(int colorType)
{
	switch (colorType)
	{
	case 4:  // grey and alpha
		return 2;
	case 6:  // red, green, blue and alpha
		return 4;
	case 2:  // red, green, blue
		return 3;
	default:  // grey, paletted
		return 1;
	}
}

// Feeds the inflater from the image data, chunk after chunk: when one "IDAT"
// is used up, its CRC and the next chunk's header follow, and only another
// "IDAT" continues the data.
class FIDATInput
{
public:
	FIDATInput(FileReader *file, uint32_t firstLength) : File(file), Left(firstLength) {}

	// False when no input remains.
	bool Refill(z_stream &stream)
	{
		while (Left == 0)
		{
			uint8_t next[12];
			if (Ended || File->Read(next, sizeof(next)) != int32_t(sizeof(next)) || GetId(next + 8) != ChunkIDAT)
			{
				Ended = true;
				return false;
			}
			Left = GetBig32(next + 4);
		}
		const int32_t wanted = int32_t(Left < InflateInputSize ? Left : InflateInputSize);
		const int32_t got = File->Read(Buffer, wanted);
		if (got <= 0)
		{
			Ended = true;
			Left = 0;
			return false;
		}
		Left -= uint32_t(got);
		stream.next_in = Buffer;
		stream.avail_in = uInt(got);
		return true;
	}

private:
	FileReader *File;
	uint32_t Left;
	bool Ended = false;
	uint8_t Buffer[InflateInputSize];
};

// Inflates exactly count bytes. Z_OK when they are all there, Z_STREAM_END
// when the data ended (the bytes may be incomplete), anything else a failure.
int InflateBytes(z_stream &stream, FIDATInput &input, uint8_t *out, size_t count)
{
	stream.next_out = out;
	stream.avail_out = uInt(count);
	while (stream.avail_out > 0)
	{
		if (stream.avail_in == 0)
			input.Refill(stream);
		const int result = inflate(&stream, Z_SYNC_FLUSH);
		if (result != Z_OK)
			return result;
	}
	return Z_OK;
}

// Inflates one row: its filter byte, then rowBytes bytes, and reverses the
// filter once the row is complete. The result is InflateBytes'.
int InflateRow(z_stream &stream, FIDATInput &input, uint8_t *row, const uint8_t *prior, size_t rowBytes,
	size_t bpp, bool &complete)
{
	complete = false;
	uint8_t filter = 0;
	int result = InflateBytes(stream, input, &filter, 1);
	if (result != Z_OK)
		return result;
	result = InflateBytes(stream, input, row, rowBytes);
	complete = stream.avail_out == 0 && (result == Z_OK || result == Z_STREAM_END);
	if (complete)
		M_UnfilterRow(filter, row, prior, rowBytes, bpp);
	return result;
}

int PaethPredictor(int left, int above, int aboveLeft)
{
	const int estimate = left + above - aboveLeft;
	const int toLeft = abs(estimate - left);
	const int toAbove = abs(estimate - above);
	const int toAboveLeft = abs(estimate - aboveLeft);
	if (toLeft <= toAbove && toLeft <= toAboveLeft)
		return left;
	if (toAbove <= toAboveLeft)
		return above;
	return aboveLeft;
}

// The bytes of one row as written: red, green, blue from any kind.
void BuildOutputRow(uint8_t *out, const uint8_t *in, int kind, int width)
{
	if (kind == PNG_Paletted)
	{
		memcpy(out, in, size_t(width));
		return;
	}
	if (kind == PNG_RGB)
	{
		memcpy(out, in, size_t(width) * 3);
		return;
	}
	for (int x = 0; x < width; ++x, in += 4, out += 3)
	{
		out[0] = in[2];
		out[1] = in[1];
		out[2] = in[0];
	}
}

uint32_t GammaValue()
{
	const double gamma = CurrentSettings().Gamma;
	const double value = 100000.0 / 2.2 * gamma;
	// A gamma setting far out of range must not make the conversion undefined.
	if (!(value > 0.0))
		return 0;
	if (value >= 4294967295.0)
		return UINT32_MAX;
	return uint32_t(value);
}
}  // namespace

FPNGHandle::FPNGHandle(FileReader *file) : File(file), OwnsReader(false) {}

FPNGHandle::FPNGHandle(FILE *file) : File(new FileReader(file)), OwnsReader(true) {}

FPNGHandle::~FPNGHandle()
{
	for (char *text : TextChunks)
		delete[] text;
	if (OwnsReader)
		delete File;
}

void M_FreePNGHandle(FPNGHandle *png)
{
	delete png;
}

FPNGHandle *M_PngOpenAndList(FILE *file)
{
	if (file == nullptr)
		return nullptr;
	uint8_t head[16];
	if (fread(head, 1, sizeof(head), file) != sizeof(head))
		return nullptr;
	if (memcmp(head, Signature, sizeof(Signature)) != 0 || GetId(head + 12) != ChunkIHDR)
		return nullptr;

	std::unique_ptr<FPNGHandle> png(new FPNGHandle(file));
	FileReader *reader = png->File;
	const int64_t fileLength = reader->GetLength();
	uint32_t length = GetBig32(head + 8);
	int64_t offset = 16;
	if (!ChunkFits(offset, length, fileLength))
		return nullptr;
	png->ChunkList.Push({ChunkIHDR, uint32_t(offset), length});

	bool sawImageData = false;
	int64_t next = offset + length + 4;
	for (;;)
	{
		uint8_t header[8];
		if (!SeekToOffset(reader, next) || reader->Read(header, sizeof(header)) != int32_t(sizeof(header)))
			return nullptr;
		length = GetBig32(header);
		const uint32_t id = GetId(header + 4);
		offset = next + 8;
		if (id == ChunkIEND)
		{
			if (length != 0 || !sawImageData)
				return nullptr;
			return png.release();
		}
		if (!ChunkFits(offset, length, fileLength))
			return nullptr;
		png->ChunkList.Push({id, uint32_t(offset), length});
		sawImageData |= id == ChunkIDAT;
		next = offset + length + 4;
		if (id != ChunkTEXT)
			continue;

		std::unique_ptr<char[]> text(new char[size_t(length) + 2]);
		if (reader->Read(text.get(), int32_t(length)) != int32_t(length))
			return nullptr;
		text[length] = '\0';
		text[size_t(length) + 1] = '\0';
		png->TextChunks.Push(text.release());
	}
}

uint32_t M_PngSeekChunk(FPNGHandle *png, uint32_t id)
{
	return SeekFrom(png, id, 0);
}

uint32_t M_PngSeekNextChunk(FPNGHandle *png, uint32_t id)
{
	return SeekFrom(png, id, png->ChunkPt);
}

char *M_PngGetTextChunk(const FPNGHandle *png, const char *keyword)
{
	const char *text = FindText(png, keyword);
	if (text == nullptr)
		return nullptr;
	const size_t length = strlen(text);
	char *copy = new char[length + 1];
	memcpy(copy, text, length + 1);
	return copy;
}

bool M_GetPNGTextBuffer(const FPNGHandle *png, const char *keyword, char *buffer, size_t size)
{
	const char *text = FindText(png, keyword);
	if (text == nullptr)
		return false;
	if (size == 0)
		return true;
	strncpy(buffer, text, size - 1);
	buffer[size - 1] = '\0';
	return true;
}

void M_UnfilterRow(int filter, uint8_t *row, const uint8_t *prior, size_t rowBytes, size_t bpp)
{
	switch (filter)
	{
	case 1:  // sub
		for (size_t i = bpp; i < rowBytes; ++i)
			row[i] = uint8_t(row[i] + row[i - bpp]);
		return;
	case 2:  // up
		for (size_t i = 0; i < rowBytes; ++i)
			row[i] = uint8_t(row[i] + prior[i]);
		return;
	case 3:  // average
		for (size_t i = 0; i < rowBytes; ++i)
		{
			const int left = i >= bpp ? row[i - bpp] : 0;
			row[i] = uint8_t(row[i] + ((left + prior[i]) >> 1));
		}
		return;
	case 4:  // Paeth
		for (size_t i = 0; i < rowBytes; ++i)
		{
			const int left = i >= bpp ? row[i - bpp] : 0;
			const int aboveLeft = i >= bpp ? prior[i - bpp] : 0;
			row[i] = uint8_t(row[i] + PaethPredictor(left, prior[i], aboveLeft));
		}
		return;
	default:  // none, and types no encoder writes
		return;
	}
}

void M_UnpackPixels(size_t samples, int bitDepth, const uint8_t *rowIn, uint8_t *rowOut)
{
	if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4)
		return;
	const unsigned mask = (1u << bitDepth) - 1;
	// Sample i comes from byte i * depth / 8, never behind byte i, so going
	// from the end reads every packed byte before it is overwritten.
	for (size_t i = samples; i-- > 0;)
	{
		const size_t bit = i * size_t(bitDepth);
		const unsigned shift = unsigned(8 - bitDepth - int(bit & 7));
		rowOut[i] = uint8_t((rowIn[bit >> 3] >> shift) & mask);
	}
}

bool M_PngInflateImage(FileReader *file, uint8_t *destination, int width, int height, int pitch,
	int bitDepth, int colorType, int interlace, uint32_t idatLength)
{
	if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8)
		return false;
	if (file == nullptr || destination == nullptr || width <= 0 || height <= 0 || pitch <= 0)
		return false;

	// Row sizes must not wrap where size_t is 32 bits wide.
	if (size_t(width) > SIZE_MAX / 32)
		return false;
	const size_t channels = ChannelsOf(colorType);
	const size_t bitsPerPixel = channels * size_t(bitDepth);
	const size_t bpp = bitsPerPixel >= 8 ? bitsPerPixel / 8 : 1;
	const size_t fullRow = size_t(width) * channels;
	if (size_t(pitch) < fullRow)
		return false;
	const size_t maxPacked = (size_t(width) * bitsPerPixel + 7) / 8;

	// Two filtered rows, one expanded row and the zero row of a pass start.
	std::vector<uint8_t> rows(maxPacked * 3 + fullRow);
	uint8_t *current = rows.data();
	uint8_t *prior = current + maxPacked;
	const uint8_t *zeros = prior + maxPacked;
	uint8_t *expanded = prior + 2 * maxPacked;

	z_stream stream = {};
	if (inflateInit(&stream) != Z_OK)
		return false;
	FIDATInput input(file, idatLength);

	const int firstPass = interlace ? 0 : WholeImagePass;
	const int lastPass = interlace ? LastAdam7Pass : WholeImagePass;
	bool ended = false;
	bool failed = false;
	int straightRows = 0;  // rows decoded straight into the destination
	for (int passIndex = firstPass; passIndex <= lastPass && !ended && !failed; ++passIndex)
	{
		const FInterlacePass &pass = InterlacePasses[passIndex];
		if (pass.XOrigin >= width || pass.YOrigin >= height)
			continue;
		const size_t passWidth = size_t(((width - pass.XOrigin - 1) >> pass.XShift) + 1);
		const size_t rowBytes = (passWidth * bitsPerPixel + 7) / 8;
		// Passes of whole rows decode straight into the destination.
		const bool straight = pass.XShift == 0;
		memset(prior, 0, rowBytes);
		const uint8_t *above = zeros;

		for (int y = pass.YOrigin; y < height; y += 1 << pass.YShift)
		{
			uint8_t *line = destination + size_t(y) * size_t(pitch);
			bool complete = false;
			const int result = InflateRow(stream, input, straight ? line : current, straight ? above : prior,
				rowBytes, bpp, complete);
			failed = result != Z_OK && result != Z_STREAM_END;
			ended = result != Z_OK;
			if (!complete)
				break;
			if (straight)
			{
				++straightRows;
				above = line;
				if (ended)
					break;
				continue;
			}

			const uint8_t *pixels = current;
			if (bitDepth < 8)
			{
				M_UnpackPixels(passWidth * channels, bitDepth, current, expanded);
				pixels = expanded;
			}
			for (size_t x = 0; x < passWidth; ++x)
			{
				const size_t column = size_t(pass.XOrigin) + (x << pass.XShift);
				memcpy(line + column * channels, pixels + x * channels, channels);
			}
			std::swap(current, prior);
			if (ended)
				break;
		}
	}
	inflateEnd(&stream);

	if (bitDepth < 8)
	{
		const int firstRow = interlace ? 1 : 0;
		const int step = interlace ? 2 : 1;
		for (int i = 0, y = firstRow; i < straightRows && y < height; ++i, y += step)
		{
			uint8_t *line = destination + size_t(y) * size_t(pitch);
			M_UnpackPixels(fullRow, bitDepth, line, line);
		}
	}
	return !failed;
}

bool M_AppendPNGChunk(FILE *file, uint32_t id, const uint8_t *data, uint32_t length)
{
	uint8_t head[8];
	PutBig32(head, length);
	PutId(head + 4, id);
	uint8_t crc[4];
	PutBig32(crc, ChunkCrc(head + 4, data, length));
	return WriteAll(file, head, sizeof(head)) && WriteAll(file, data, length) && WriteAll(file, crc, sizeof(crc));
}

bool M_PngWriteIDATChunk(FILE *file, const uint8_t *data, uint32_t length)
{
	return M_AppendPNGChunk(file, ChunkIDAT, data, length);
}

bool M_PngWriteTextChunk(FILE *file, const char *keyword, const char *text)
{
	const size_t keywordLength = strnlen(keyword, MaxKeywordLength);
	const size_t textLength = strlen(text);
	if (textLength > size_t(INT32_MAX) - keywordLength - 1)
		return false;
	std::vector<uint8_t> data(keywordLength + 1 + textLength);
	memcpy(data.data(), keyword, keywordLength);
	data[keywordLength] = 0;
	memcpy(data.data() + keywordLength + 1, text, textLength);
	return M_AppendPNGChunk(file, ChunkTEXT, data.data(), uint32_t(data.size()));
}

bool M_PngWriteStub(FILE *file)
{
	return WriteAll(file, StubPicture, sizeof(StubPicture));
}

bool M_FinishPNG(FILE *file)
{
	return WriteAll(file, EndChunk, sizeof(EndChunk));
}

void M_SetPngSettingsSource(FPngSettingsSource source)
{
	SettingsSource = source;
}

bool M_PngWriteHeader(FILE *file, const uint8_t *buffer, const uint8_t *palette, int kind, int width,
	int height, int pitch)
{
	if (kind != PNG_Paletted && kind != PNG_RGB && kind != PNG_BGRX)
		return false;
	if (kind == PNG_Paletted && palette == nullptr)
		return false;
	if (width <= 0 || height <= 0)
		return false;

	// Signature 8, "IHDR" 25, "gAMA" 16 and for paletted images "PLTE" 780.
	uint8_t header[8 + 25 + 16 + 780];
	size_t size = 0;
	memcpy(header, Signature, sizeof(Signature));
	size += sizeof(Signature);

	uint8_t info[13];
	PutBig32(info, uint32_t(width));
	PutBig32(info + 4, uint32_t(height));
	info[8] = 8;                              // bit depth
	info[9] = kind == PNG_Paletted ? 3 : 2;  // colour type
	info[10] = 0;                             // deflate
	info[11] = 0;                             // adaptive filters
	info[12] = 0;                             // not interlaced
	size += BuildChunk(header + size, ChunkIHDR, info, sizeof(info));

	uint8_t gamma[4];
	PutBig32(gamma, GammaValue());
	size += BuildChunk(header + size, ChunkGAMA, gamma, sizeof(gamma));

	if (kind == PNG_Paletted)
	{
		uint8_t colors[256 * 3];
		for (int i = 0; i < 256; ++i)
		{
			colors[i * 3 + 0] = palette[i * 4 + 2];
			colors[i * 3 + 1] = palette[i * 4 + 1];
			colors[i * 3 + 2] = palette[i * 4 + 0];
		}
		size += BuildChunk(header + size, ChunkPLTE, colors, sizeof(colors));
	}
	return WriteAll(file, header, size) && M_PngWriteImageRows(buffer, kind, width, height, pitch, file);
}

bool M_PngWriteImageRows(const uint8_t *buffer, int kind, int width, int height, int pitch, FILE *file)
{
	if (kind != PNG_Paletted && kind != PNG_RGB && kind != PNG_BGRX)
		return false;
	if (buffer == nullptr || width <= 0 || height <= 0)
		return false;

	const size_t rowBytes = size_t(width) * (kind == PNG_Paletted ? 1 : 3);
	std::vector<uint8_t> row(1 + rowBytes);  // the filter byte stays 0, "none"
	std::vector<uint8_t> out(IDATBufferSize);

	z_stream stream = {};
	if (deflateInit(&stream, CurrentSettings().Level) != Z_OK)
		return false;
	stream.next_out = out.data();
	stream.avail_out = IDATBufferSize;

	bool ok = true;
	for (int y = 0; y < height && ok; ++y)
	{
		BuildOutputRow(row.data() + 1, buffer + ptrdiff_t(y) * pitch, kind, width);
		stream.next_in = row.data();
		stream.avail_in = uInt(row.size());
		const int flush = y == height - 1 ? Z_FINISH : Z_NO_FLUSH;
		for (;;)
		{
			const int result = deflate(&stream, flush);
			if (result == Z_STREAM_ERROR)
			{
				ok = false;
				break;
			}
			if (stream.avail_out == 0)
			{
				ok = M_PngWriteIDATChunk(file, out.data(), IDATBufferSize);
				stream.next_out = out.data();
				stream.avail_out = IDATBufferSize;
				if (!ok)
					break;
				continue;
			}
			if (result == Z_STREAM_END || (flush == Z_NO_FLUSH && stream.avail_in == 0))
				break;
			if (result == Z_BUF_ERROR)
			{
				ok = false;
				break;
			}
		}
	}
	const uint32_t remaining = IDATBufferSize - stream.avail_out;
	deflateEnd(&stream);
	if (ok && remaining > 0)
		ok = M_PngWriteIDATChunk(file, out.data(), remaining);
	return ok;
}

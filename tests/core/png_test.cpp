// The PNG container: chunk listing and lookup, text chunks, the image decoder
// against the test writer's images (every colour type, depth, filter and
// interlace pass), the writers, and files whose chunk lengths lie.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/m_png.h"
#include "console/c_cvars.h"
#include "tests/support/fileholders.h"
#include "tests/support/pngwriter.h"
#include "video/v_palette.h"
#include "video/v_pngsettings.h"
#include "video/v_video.h"

namespace
{
// tmpfile opens in binary update mode and the file vanishes when closed. It is rewound because
// writing leaves the position at the end.
FFilePtr StreamOf(const std::string &bytes)
{
	FFilePtr file(tmpfile());
	fwrite(bytes.data(), 1, bytes.size(), file.get());
	rewind(file.get());
	return file;
}

std::string ContentsOf(FILE *file)
{
	std::string out;
	// Besides going back to the start, the rewind is what C requires between writing to an update
	// stream and reading from it.
	rewind(file);
	char buffer[4096];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
		out.append(buffer, got);
	return out;
}

// Built from integers so that zero bytes survive; a string made from a plain literal would end at
// the first one.
std::string Bytes(std::initializer_list<int> values)
{
	std::string out;
	for (int value : values)
		out += char(value);
	return out;
}

// Samples that vary in every direction, within the depth's range.
FPngTestImage PatternImage(int width, int height, int depth, int colorType, bool interlaced)
{
	FPngTestImage image;
	image.Width = width;
	image.Height = height;
	image.BitDepth = depth;
	image.ColorType = colorType;
	image.Interlaced = interlaced;
	// One entry for each channel of each pixel, unpacked even at depths below 8. That is also the
	// form the decoder returns, so the two can be compared directly.
	const size_t count = size_t(width) * size_t(height) * size_t(PngChannels(colorType));
	// Seeding from the format and size gives images that differ from each other but are the same
	// on each run.
	uint32_t state = uint32_t(width * 131 + height * 17 + depth * 7 + colorType);
	for (size_t i = 0; i < count; ++i)
	{
		state = state * 1103515245u + 12345u;
		// The upper bits are used because the low bits of such a generator repeat quickly. The
		// mask fits the depth: at depth 2 it is 3, at depth 8 it is 255.
		image.Samples.push_back(uint8_t((state >> 16) & ((1u << depth) - 1)));
	}
	return image;
}

struct FDecoded
{
	// Stays false when the file is refused or its header can't be read, in which case Pixels is
	// empty.
	bool Ok = false;
	std::vector<uint8_t> Pixels;
};

// Opens the file, reads its header and decodes it at the given pitch (0: no
// padding); the bytes behind each row are filled with 0xEE first.
FDecoded Decode(const std::string &file, size_t pitchPadding = 0)
{
	FDecoded result;
	// Declared before the PNG object, which reads through it, so that it is destroyed after that
	// object.
	FFilePtr stream = StreamOf(file);
	FPngPtr png(M_PngOpenAndList(stream.get()));
	if (png == nullptr)
		return result;
	uint8_t header[13];
	// The header has 13 bytes: width and height in four each, then the depth at 8, the colour type
	// at 9 and the interlace method at 12.
	if (M_PngSeekChunk(png.get(), MakeChunkId('I', 'H', 'D', 'R')) != 13 || png->File->Read(header, 13) != 13)
		return result;
	const int width = int(PngBig32(std::string(reinterpret_cast<char *>(header), 13), 0));
	const int height = int(PngBig32(std::string(reinterpret_cast<char *>(header), 13), 4));
	// One byte for each sample whatever the depth in the file, since the decoder unpacks.
	const int pitch = width * PngChannels(header[9]) + int(pitchPadding);
	result.Pixels.assign(size_t(pitch) * size_t(height), 0xEE);
	// The seek returns the length of the first image data chunk and leaves the file at its data.
	// Both are what the decoder starts from, so nothing may read in between.
	const uint32_t idat = M_PngSeekChunk(png.get(), MakeChunkId('I', 'D', 'A', 'T'));
	result.Ok = M_PngInflateImage(png->File, result.Pixels.data(), width, height, pitch, header[8], header[9],
		header[12], idat);
	return result;
}

// A small valid file with chunks of its own around the image.
std::string ListedFile()
{
	FPngTestOptions options;
	// The two chunks of the same type differ in length and text, so a search for the next one
	// can't pass by finding the first again.
	options.ChunksBefore = {PngTextChunk("Title", "First"), PngChunk("abCd", "one"), PngChunk("abCd", "second"),
		PngTextChunk("Comment", "A longer piece of text")};
	options.ChunksAfter = {PngTextChunk("NoSeparator", "")};
	std::string file = PngFile(PatternImage(4, 4, 8, 0, false), options);
	return file;
}

// The files the engine writes, parsed back by the test lister.
std::string WrittenFile(bool (*write)(FILE *))
{
	FFilePtr file(tmpfile());
	EXPECT_TRUE(write(file.get()));
	return ContentsOf(file.get());
}
}  // namespace

TEST(PngTestWriter, MatchesHandBuiltBytes)
{
	// A chunk: length, type, data, CRC over type and data.
	EXPECT_EQ(PngChunk("IEND", ""), Bytes({0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));

	FPngTestImage image;
	image.Width = 2;
	image.Height = 2;
	image.Samples = {10, 20, 30, 50};
	// 21 bytes are the length, the type and the 13 data bytes; the four CRC bytes after them are
	// left out.
	EXPECT_EQ(PngHeaderChunk(image).substr(0, 21),
		Bytes({0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 2, 0, 0, 0, 2, 8, 0, 0, 0, 0}));
	// Sub, then up.
	EXPECT_EQ(PngFilteredRows(image, {1, 2}), Bytes({1, 10, 10, 2, 20, 30}));
	// Average and Paeth against the row above.
	EXPECT_EQ(PngFilteredRows(image, {0, 3}), Bytes({0, 10, 20, 3, 25, 25}));
	// The second row is 30, 50 below 10, 20. The first byte is 30 - 10 = 20. For the second, left
	// 30, above 20 and above-left 10 estimate 40, left is nearest, and 50 - 30 = 20.
	EXPECT_EQ(PngFilteredRows(image, {0, 4}), Bytes({0, 10, 20, 4, 20, 20}));
	// Adam7 on 2 x 2: passes 1, 6 and 7 hold pixels, the others are empty.
	image.Interlaced = true;
	// Each pass row has its own filter byte: 10 alone in pass 1, 20 alone in pass 6, and 30, 50
	// together in pass 7.
	EXPECT_EQ(PngFilteredRows(image, {}), Bytes({0, 10, 0, 20, 0, 30, 50}));
	// Three 1-bit samples packed high bits first.
	FPngTestImage bits;
	bits.Width = 3;
	bits.BitDepth = 1;
	bits.Samples = {1, 0, 1};
	EXPECT_EQ(PngFilteredRows(bits, {}), Bytes({0, 0xA0}));

	FPngTestOptions split;
	// Three bytes are too few for the compressed data, which therefore has to be split over
	// several chunks.
	split.IDATSize = 3;
	split.ChunksAfter = {PngChunk("abCd", "x"), PngChunk("abCd", "x")};
	const std::vector<FPngChunkView> chunks = PngListChunks(PngFile(image, split));
	// Fatal on failure because the lines below index backwards from the end.
	ASSERT_GE(chunks.size(), 5u);
	EXPECT_EQ(chunks.front().Type, "IHDR");
	EXPECT_EQ(chunks.back().Type, "IEND");
	std::string data;
	for (const FPngChunkView &chunk : chunks)
	{
		EXPECT_TRUE(chunk.CrcOk) << chunk.Type;
		if (chunk.Type == "IDAT")
		{
			EXPECT_LE(chunk.Data.size(), 3u);
			// The compressed stream runs across the chunks, so only the joined data can be
			// inflated.
			data += chunk.Data;
		}
	}
	EXPECT_EQ(chunks[chunks.size() - 3].Type, "abCd");
	EXPECT_EQ(chunks[chunks.size() - 2].Type, "abCd");
	std::string inflated(7, '\0');
	uLongf size = 7;
	ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(inflated.data()), &size,
				  reinterpret_cast<const Bytef *>(data.data()), uLong(data.size())),
		Z_OK);
	EXPECT_EQ(inflated, Bytes({0, 10, 0, 20, 0, 30, 50}));
}

TEST(PngListing, FindsChunksInOrderAndKeepsTheirTexts)
{
	FFilePtr stream = StreamOf(ListedFile());
	FPngPtr png(M_PngOpenAndList(stream.get()));
	ASSERT_NE(png, nullptr);
	EXPECT_EQ(png->ChunkList[0].ID, MakeChunkId('I', 'H', 'D', 'R'));
	// The offset is that of the data, not of the chunk: 8 signature bytes, 4 for the length and 4
	// for the type.
	EXPECT_EQ(png->ChunkList[0].Offset, 16u);

	const uint32_t id = MakeChunkId('a', 'b', 'C', 'd');
	// Zero-filled so that the 3 and then 6 bytes read into it end in a terminator.
	char data[8] = {};
	ASSERT_EQ(M_PngSeekChunk(png.get(), id), 3u);
	png->File->Read(data, 3);
	EXPECT_STREQ(data, "one");
	ASSERT_EQ(M_PngSeekNextChunk(png.get(), id), 6u);
	png->File->Read(data, 6);
	EXPECT_STREQ(data, "second");
	EXPECT_EQ(M_PngSeekNextChunk(png.get(), id), 0u);
	// An empty chunk has length 0, so the result can't tell it from a chunk that isn't there.
	EXPECT_EQ(M_PngSeekChunk(png.get(), MakeChunkId('I', 'E', 'N', 'D')), 0u);
	EXPECT_EQ(M_PngSeekChunk(png.get(), MakeChunkId('z', 'z', 'z', 'z')), 0u);

	// The caller owns the returned text and releases it as an array.
	std::unique_ptr<char[]> title(M_PngGetTextChunk(png.get(), "Title"));
	ASSERT_NE(title, nullptr);
	EXPECT_STREQ(title.get(), "First");
	// "Tit" begins an existing keyword, and only a whole keyword may match.
	EXPECT_EQ(M_PngGetTextChunk(png.get(), "Tit"), nullptr);
	EXPECT_EQ(M_PngGetTextChunk(png.get(), "Missing"), nullptr);
	std::unique_ptr<char[]> bare(M_PngGetTextChunk(png.get(), "NoSeparator"));
	ASSERT_NE(bare, nullptr);
	EXPECT_STREQ(bare.get(), "");

	// A text that fills the buffer is cut one short and terminated.
	char buffer[7];
	// Filled with a visible character so that a missing terminator would show. Seven bytes leave
	// room for the six characters of "A long".
	memset(buffer, 'x', sizeof(buffer));
	EXPECT_TRUE(M_GetPNGTextBuffer(png.get(), "Comment", buffer, sizeof(buffer)));
	EXPECT_STREQ(buffer, "A long");
	char roomy[64];
	EXPECT_TRUE(M_GetPNGTextBuffer(png.get(), "Comment", roomy, sizeof(roomy)));
	EXPECT_STREQ(roomy, "A longer piece of text");
	EXPECT_FALSE(M_GetPNGTextBuffer(png.get(), "Missing", roomy, sizeof(roomy)));
}

TEST(PngListing, RefusesBrokenFiles)
{
	const std::string good = ListedFile();
	const std::string head = PngSignature() + PngHeaderChunk(PatternImage(4, 4, 8, 0, false));
	// Twenty zero bytes are no valid image data, but listing a file doesn't decompress it.
	const std::string image = PngChunk("IDAT", std::string(20, '\0'));
	const std::string end = PngChunk("IEND", "");
	// A chunk header claiming a length, with a little data behind it.
	auto lying = [](uint32_t length, const std::string &type) {
		std::string chunk = Bytes({int(length >> 24), int((length >> 16) & 0xFF), int((length >> 8) & 0xFF),
			int(length & 0xFF)});
		return chunk + type + std::string(16, 'z');
	};
	const struct
	{
		// Dropping 20 bytes removes the 12 of IEND and the last 8 of the chunk before it, so that
		// cut falls inside a chunk. Lengths from 2^31 turn negative as signed 32-bit numbers, and
		// 0x7FFFFFF0 passes 2^31 once the file position is added.
		const char *What;
		std::string File;
	} cases[] = {
		{"wrong signature", "\x88" + good.substr(1)},
		{"first chunk not IHDR", PngSignature() + PngChunk("IDAT", "") + image + end},
		{"no IDAT", head + end},
		{"IEND with data", head + image + PngChunk("IEND", "x")},
		{"cut inside a chunk", good.substr(0, good.size() - 20)},
		{"cut before IEND", head + image},
		{"length 2^31", head + image + lying(0x80000000u, "abCd") + end},
		{"length 2^32 - 1", head + image + lying(0xFFFFFFFFu, "abCd") + end},
		{"length past the end", head + image + lying(1000, "abCd") + end},
		{"text past the end", head + image + lying(0x7FFFFFF0u, "tEXt") + end},
		{"IHDR past the end", PngSignature() + lying(0x7FFFFFFFu, "IHDR")},
	};
	for (const auto &c : cases)
	{
		FFilePtr stream = StreamOf(c.File);
		FPngPtr png(M_PngOpenAndList(stream.get()));
		EXPECT_EQ(png, nullptr) << c.What;
	}
	FFilePtr stream = StreamOf(head + image + end);
	// The same parts without a broken one are accepted, so the refusals above come from what each
	// case changed.
	EXPECT_NE(FPngPtr(M_PngOpenAndList(stream.get())), nullptr);
}

TEST(PngDecode, EveryColorTypeDepthAndFilter)
{
	const struct
	{
		int ColorType;
		int Depth;
	} formats[] = {
		{0, 1}, {0, 2}, {0, 4}, {0, 8}, {3, 1}, {3, 2}, {3, 4}, {3, 8}, {2, 8}, {4, 8}, {6, 8},
	};
	const struct
	{
		// None of the widths is a multiple of 8, so 1-bit rows end in a partly filled byte. At 3 x
		// 2 some interlace passes are empty, while 9 and 17 reach just into another block of
		// eight.
		int Width, Height;
	} sizes[] = {{3, 2}, {5, 3}, {9, 9}, {17, 4}};
	// The single-filter runs also use that filter on the first row, which has no row above it. The
	// last run mixes them, so rows build on rows stored with another filter.
	const std::vector<int> filterRuns[] = {{0}, {1}, {2}, {3}, {4}, {4, 3, 2, 1, 0, 1}};
	for (const auto &format : formats)
	{
		for (const auto &size : sizes)
		{
			for (const bool interlaced : {false, true})
			{
				for (const std::vector<int> &filters : filterRuns)
				{
					const FPngTestImage image =
						PatternImage(size.Width, size.Height, format.Depth, format.ColorType, interlaced);
					FPngTestOptions options;
					options.Filters = filters;
					const FDecoded decoded = Decode(PngFile(image, options));
					// Not fatal, so one bad combination among the 528 doesn't hide the others.
					EXPECT_TRUE(decoded.Ok);
					EXPECT_EQ(decoded.Pixels, image.Samples)
						<< "type " << format.ColorType << " depth " << format.Depth << " " << size.Width << "x"
						<< size.Height << (interlaced ? " interlaced" : "") << " filter " << filters[0];
				}
			}
		}
	}
}

TEST(PngDecode, OneBitRowsOfThreeBecomeRawSamples)
{
	FPngTestImage image;
	image.Width = 3;
	image.Height = 2;
	image.BitDepth = 1;
	// Each row starts in a new byte, so these six samples take two bytes in the file. They come
	// back as 0 and 1, not stretched to 0 and 255.
	image.Samples = {1, 0, 1, 0, 1, 1};
	const FDecoded decoded = Decode(PngFile(image));
	ASSERT_TRUE(decoded.Ok);
	EXPECT_EQ(decoded.Pixels, image.Samples);
}

TEST(PngDecode, PaethBreaksTiesLeftThenAbove)
{
	// The middle byte's predictors tie: left with above-left, or above with
	// above-left. The row is {left, delta}; prior is {above-left, above}.
	const struct
	{
		// With left 0, above 3 and above-left 2 the estimate is 0 + 3 - 2 = 1. Left and above-left
		// are both 1 away, and left wins with 0. Picking above-left would give 2, and 7 instead of
		// 5 in the second byte.
		int Left, Above, AboveLeft, Predicted;
	} cases[] = {{0, 3, 2, 0}, {3, 0, 2, 0}, {10, 10, 4, 10}};
	for (const auto &c : cases)
	{
		// The first byte predicts from above alone: store left minus above-left.
		uint8_t row[2] = {uint8_t(c.Left - c.AboveLeft), 5};
		// The difference stored in the first byte may wrap: 0 - 2 is 254, and adding 2 gives 0
		// again modulo 256.
		const uint8_t prior[2] = {uint8_t(c.AboveLeft), uint8_t(c.Above)};
		M_UnfilterRow(4, row, prior, 2, 1);
		EXPECT_EQ(row[0], c.Left);
		EXPECT_EQ(row[1], c.Predicted + 5) << c.Left << " " << c.Above << " " << c.AboveLeft;
	}
	uint8_t untouched[2] = {7, 9};
	// Not zero despite the name: adding anything from this row would change the 9. PNG filters end
	// at 4, so type 5 must leave the row as it is.
	const uint8_t zeros[2] = {1, 1};
	M_UnfilterRow(5, untouched, zeros, 2, 1);
	EXPECT_EQ(untouched[1], 9);
}

TEST(PngDecode, UnpacksInPlaceFromTheEnd)
{
	const struct
	{
		int Depth;
		std::vector<uint8_t> Packed;
		std::vector<uint8_t> Samples;
	} cases[] = {
		{1, {0xB2, 0x80}, {1, 0, 1, 1, 0, 0, 1, 0, 1}},
		{2, {0x1B, 0xC0}, {0, 1, 2, 3, 3}},
		{4, {0x9F, 0x30}, {9, 15, 3}},
	};
	for (const auto &c : cases)
	{
		// As large as the unpacked row; the packed bytes take only its beginning.
		std::vector<uint8_t> row(c.Samples.size(), 0xEE);
		memcpy(row.data(), c.Packed.data(), c.Packed.size());
		// Source and destination are the same buffer, so the work must go from the last sample to
		// the first. Going forwards at depth 1, the second sample would overwrite the second
		// packed byte before it was read.
		M_UnpackPixels(row.size(), c.Depth, row.data(), row.data());
		EXPECT_EQ(row, c.Samples) << c.Depth;
	}
}

TEST(PngDecode, ImageDataAcrossManyChunks)
{
	const FPngTestImage image = PatternImage(9, 9, 8, 6, true);
	FPngTestOptions options;
	options.Filters = {4, 1, 2, 3};
	// Chunks of five bytes are shorter than most of the rows, so the decoder has to carry on in
	// the middle of a row.
	options.IDATSize = 5;
	const FDecoded split = Decode(PngFile(image, options));
	EXPECT_TRUE(split.Ok);
	EXPECT_EQ(split.Pixels, image.Samples);

	// Image data chunks after another chunk are not part of the image.
	const std::string whole = PngFile(image, options);
	std::string cut = whole;
	// Each search starts one past the previous hit, which leads to the third image data chunk.
	const size_t third = whole.find("IDAT", whole.find("IDAT", whole.find("IDAT") + 1) + 1);
	// The new type has the same length, so the chunk boundaries stay where they were. The image
	// data now ends after two chunks, ten bytes.
	cut.replace(third, 4, "abCd");
	FDecoded stopped = Decode(cut);
	EXPECT_FALSE(stopped.Ok);
}

TEST(PngDecode, RefusesBadDepthsPitchesAndData)
{
	const FPngTestImage image = PatternImage(5, 3, 8, 2, false);
	const std::string file = PngFile(image);

	// A wider pitch leaves the bytes behind each row alone.
	const FDecoded padded = Decode(file, 4);
	ASSERT_TRUE(padded.Ok);
	for (int y = 0; y < 3; ++y)
	{
		// Five pixels of 3 bytes plus 4 bytes of padding make a pitch of 19, and the padding
		// starts at byte 15.
		const uint8_t *row = padded.Pixels.data() + y * 19;
		EXPECT_EQ(std::vector<uint8_t>(row, row + 15),
			std::vector<uint8_t>(image.Samples.begin() + y * 15, image.Samples.begin() + y * 15 + 15));
		EXPECT_EQ(row[15], 0xEE);
	}

	FFilePtr stream = StreamOf(file);
	FPngPtr png(M_PngOpenAndList(stream.get()));
	ASSERT_NE(png, nullptr);
	std::vector<uint8_t> out(64 * 3, 0);
	const uint32_t id = MakeChunkId('I', 'D', 'A', 'T');
	const struct
	{
		// A row needs 15 bytes, so pitches 14 and 0 are too small. The other two have room to
		// spare and are refused for depths 16 and 3.
		int Pitch, Depth;
	} refused[] = {{14, 8}, {0, 8}, {64, 16}, {64, 3}};
	for (const auto &c : refused)
	{
		// Sought anew each time, so that a call doesn't depend on where the previous one left the
		// file.
		const uint32_t length = M_PngSeekChunk(png.get(), id);
		EXPECT_FALSE(M_PngInflateImage(png->File, out.data(), 5, 3, c.Pitch, c.Depth, 2, 0, length))
			<< c.Pitch << " " << c.Depth;
	}

	std::string corrupt = file;
	// The image data begins after the four letters of the type.
	const size_t data = corrupt.find("IDAT") + 4;
	corrupt[data] = 0x00;  // no zlib header
	EXPECT_FALSE(Decode(corrupt).Ok);
}

TEST(PngWrite, KindsPaletteGammaAndText)
{
	// Four bytes per entry in the order blue, green, red, unused. Each channel follows its own
	// formula, so swapped channels can't pass unnoticed.
	uint8_t palette[256 * 4];
	for (int i = 0; i < 256; ++i)
	{
		palette[i * 4 + 0] = uint8_t(i);        // blue
		palette[i * 4 + 1] = uint8_t(255 - i);  // green
		palette[i * 4 + 2] = uint8_t(i ^ 0x5A); // red
		palette[i * 4 + 3] = 0x77;
	}
	const int width = 7, height = 3;
	const struct
	{
		int Kind, InBytes, ColorType;
	} kinds[] = {{PNG_Paletted, 1, 3}, {PNG_RGB, 3, 2}, {PNG_BGRX, 4, 2}};
	C_SetCVarByName("png_gamma", "0");
	Gamma = 1.0f;
	for (const auto &k : kinds)
	{
		// Five spare bytes per row: a writer that stepped by the width instead of the pitch would
		// go wrong from the second row on.
		const int pitch = width * k.InBytes + 5;
		std::vector<uint8_t> pixels(size_t(pitch) * height);
		for (size_t i = 0; i < pixels.size(); ++i)
			pixels[i] = uint8_t(i * 37 + 11);

		FFilePtr file(tmpfile());
		ASSERT_TRUE(M_PngWriteHeader(file.get(), pixels.data(), palette, k.Kind, width, height, pitch));
		ASSERT_TRUE(M_PngWriteTextChunk(file.get(), "Software", "test"));
		ASSERT_TRUE(M_FinishPNG(file.get()));
		const std::string bytes = ContentsOf(file.get());

		const std::vector<FPngChunkView> chunks = PngListChunks(bytes);
		std::vector<std::string> types;
		for (const FPngChunkView &chunk : chunks)
		{
			EXPECT_TRUE(chunk.CrcOk) << chunk.Type;
			types.push_back(chunk.Type);
		}
		// The order is checked too, since PNG requires gAMA and PLTE to come before the image
		// data.
		std::vector<std::string> expected = {"IHDR", "gAMA", "IDAT", "tEXt", "IEND"};
		if (k.Kind == PNG_Paletted)
			expected.insert(expected.begin() + 2, "PLTE");
		ASSERT_EQ(types, expected) << k.Kind;
		EXPECT_EQ(chunks[0].Data, Bytes({0, 0, 0, 7, 0, 0, 0, 3, 8, k.ColorType, 0, 0, 0}));
		// With both gamma settings neutral this is 100000 / 2.2 = 45454.5, cut to a whole number.
		EXPECT_EQ(PngBig32(chunks[1].Data, 0), 45454u);
		if (k.Kind == PNG_Paletted)
		{
			ASSERT_EQ(chunks[2].Data.size(), 768u);
			for (int i = 0; i < 256; ++i)
			{
				// The file stores red, green, blue in three bytes, so the first and third are
				// exchanged and the filler 0x77 is dropped.
				EXPECT_EQ(uint8_t(chunks[2].Data[size_t(i) * 3 + 0]), uint8_t(i ^ 0x5A));
				EXPECT_EQ(uint8_t(chunks[2].Data[size_t(i) * 3 + 1]), uint8_t(255 - i));
				EXPECT_EQ(uint8_t(chunks[2].Data[size_t(i) * 3 + 2]), uint8_t(i));
			}
		}

		const FDecoded decoded = Decode(bytes);
		ASSERT_TRUE(decoded.Ok);
		const int outBytes = k.Kind == PNG_Paletted ? 1 : 3;
		for (int y = 0; y < height; ++y)
		{
			for (int x = 0; x < width; ++x)
			{
				const uint8_t *in = pixels.data() + y * pitch + x * k.InBytes;
				const uint8_t *out = decoded.Pixels.data() + (y * width + x) * outBytes;
				if (k.Kind == PNG_BGRX)
				{
					// The fourth input byte is dropped and the order turned round, which is why
					// this kind can't use the direct comparison below.
					EXPECT_EQ(out[0], in[2]);
					EXPECT_EQ(out[1], in[1]);
					EXPECT_EQ(out[2], in[0]);
					continue;
				}
				EXPECT_EQ(std::vector<uint8_t>(out, out + outBytes), std::vector<uint8_t>(in, in + outBytes));
			}
		}
	}

	C_SetCVarByName("png_gamma", "2.2");
	FFilePtr file(tmpfile());
	uint8_t pixel[3] = {};
	ASSERT_TRUE(M_PngWriteHeader(file.get(), pixel, nullptr, PNG_RGB, 1, 1, 3));
	// The setting is a single-precision number, so the expected value uses 2.2f to round the same
	// way. It comes to 100000.
	EXPECT_EQ(PngBig32(PngListChunks(ContentsOf(file.get()))[1].Data, 0), uint32_t(100000.0 / 2.2 * double(2.2f)));
	C_SetCVarByName("png_gamma", "0");
	// A paletted image without a palette has to be refused.
	EXPECT_FALSE(M_PngWriteHeader(file.get(), pixel, nullptr, PNG_Paletted, 1, 1, 1));
}

TEST(PngWrite, SplitsImageDataAt32768Bytes)
{
	// Level 0 stores without compressing: 60000 pixel bytes and a filter byte for each of the 100
	// rows exceed one chunk of 32768 but fit in two.
	C_SetCVarByName("png_level", "0");
	const int width = 200, height = 100;
	std::vector<uint8_t> pixels(size_t(width) * height * 3);
	for (size_t i = 0; i < pixels.size(); ++i)
		pixels[i] = uint8_t(i * 7 + i / 3);
	FFilePtr file(tmpfile());
	ASSERT_TRUE(M_PngWriteHeader(file.get(), pixels.data(), nullptr, PNG_RGB, width, height, width * 3));
	ASSERT_TRUE(M_FinishPNG(file.get()));
	C_SetCVarByName("png_level", "5");
	const std::string bytes = ContentsOf(file.get());

	std::vector<size_t> sizes;
	for (const FPngChunkView &chunk : PngListChunks(bytes))
	{
		if (chunk.Type == "IDAT")
			sizes.push_back(chunk.Data.size());
	}
	ASSERT_GE(sizes.size(), 2u);
	// Written as i + 1 so that an empty list can't wrap the unsigned size. Only the last chunk may
	// be short.
	for (size_t i = 0; i + 1 < sizes.size(); ++i)
		EXPECT_EQ(sizes[i], 32768u);
	EXPECT_LT(sizes.back(), 32768u);
	const FDecoded decoded = Decode(bytes);
	ASSERT_TRUE(decoded.Ok);
	EXPECT_EQ(decoded.Pixels, pixels);
}

TEST(PngWrite, StubChunksAndEnd)
{
	const std::string stub = WrittenFile(M_PngWriteStub);
	FPngTestImage black;
	const std::string expected = PngSignature() + PngHeaderChunk(black) +
	                             PngChunk("IDAT", Bytes({0x78, 0x9C, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01}));
	// 8 signature bytes, 25 for the header chunk and 22 for an image data chunk with 10 bytes of
	// data.
	EXPECT_EQ(stub.size(), 55u);
	EXPECT_EQ(stub, expected);
	// The stub has no IEND and would be refused alone, so the closing chunk is appended before
	// decoding.
	const FDecoded decoded = Decode(stub + WrittenFile(M_FinishPNG));
	ASSERT_TRUE(decoded.Ok);
	EXPECT_EQ(decoded.Pixels, std::vector<uint8_t>{0});
	EXPECT_EQ(WrittenFile(M_FinishPNG), PngChunk("IEND", ""));

	FFilePtr chunkFile(tmpfile());
	const uint8_t data[3] = {'a', 'b', 'c'};
	ASSERT_TRUE(M_AppendPNGChunk(chunkFile.get(), MakeChunkId('a', 'b', 'C', 'd'), data, 3));
	ASSERT_TRUE(M_AppendPNGChunk(chunkFile.get(), MakeChunkId('e', 'm', 'P', 't'), nullptr, 0));
	// PNG limits a keyword to 79 characters, so a key of 100 is cut to that.
	ASSERT_TRUE(M_PngWriteTextChunk(chunkFile.get(), std::string(100, 'k').c_str(), "v"));
	EXPECT_EQ(ContentsOf(chunkFile.get()),
		PngChunk("abCd", "abc") + PngChunk("emPt", "") + PngTextChunk(std::string(79, 'k'), "v"));
}

TEST(PngWrite, LevelIsClamped)
{
	// Enabled only when they aren't yet; the test needs the setting's callback to run, and
	// callbacks stay on afterwards.
	if (!C_AreCVarCallbacksEnabled())
		C_EnableCVarCallbacks();
	const struct
	{
		const char *Set;
		int Read;
	} cases[] = {{"12", 9}, {"-3", 0}, {"7", 7}};
	for (const auto &c : cases)
	{
		C_SetCVarByName("png_level", c.Set);
		// The setting is read back, not the text that was passed: "12" must read as 9 and "-3" as
		// 0, while 7 is inside the range and stays.
		EXPECT_EQ(int(png_level), c.Read) << c.Set;
	}
	C_SetCVarByName("png_level", "5");
}

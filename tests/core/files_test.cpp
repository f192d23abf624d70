// The bounded readers: a stretch of a stream (seeks before, inside and past it,
// streams shared between readers), memory blocks, and the inflating reader on
// whole, cut-short and damaged input.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/files.h"
#include "platform/i_error.h"
#include "tests/core/error_support.h"
#include "tests/support/tempdir.h"

namespace
{

// Byte i of the file is i & 0xff.
std::string CountingBytes(size_t count)
{
	std::string bytes(count, '\0');
	for (size_t i = 0; i < count; ++i)
		bytes[i] = char(i & 0xff);
	return bytes;
}

class FileReaderStretch : public ::testing::Test
{
protected:
	FTempDir Dir;
	// With 200 bytes no value repeats, so each byte read tells its own file offset. Dir has to be
	// declared above, since this initializer uses it.
	std::string Path = Dir.Write("data.bin", CountingBytes(200));
	// Belongs to the reader from OpenStretch, so it may be used only while that reader lives.
	FILE *Stream = nullptr;

	// A reader over bytes 100 to 149 that closes the stream.
	FileReader *OpenStretch()
	{
		Stream = fopen(Path.c_str(), "rb");
		// The reader takes the stream's current position as its place 0, so this seek must come
		// before it is built.
		fseek(Stream, 100, SEEK_SET);
		return new FileReader(Stream, 50);
	}
};

TEST_F(FileReaderStretch, SeeksAndReadsStayInsideTheStretch)
{
	std::unique_ptr<FileReader> reader(OpenStretch());
	uint8_t buffer[100];
	EXPECT_EQ(reader->Tell(), 0);

	EXPECT_EQ(reader->Seek(0, SEEK_END), 0);
	EXPECT_EQ(reader->Read(buffer, 10), 0);

	EXPECT_EQ(reader->Seek(0, SEEK_SET), 0);
	// The file goes on to byte 199, but the stretch ends at 149, so 80 asked gives 50.
	ASSERT_EQ(reader->Read(buffer, 80), 50);
	EXPECT_EQ(buffer[0], 100);
	EXPECT_EQ(buffer[49], 149);
	EXPECT_EQ(reader->Tell(), 50);

	EXPECT_EQ(reader->Seek(10, SEEK_SET), 0);
	EXPECT_EQ(ftell(Stream), 110);
	// From place 10 back to place 5, which is file offset 105.
	EXPECT_EQ(reader->Seek(-5, SEEK_CUR), 0);
	ASSERT_EQ(reader->Read(buffer, 1), 1);
	EXPECT_EQ(buffer[0], 105);

	// In front of the stretch the seek succeeds but nothing is read, not even
	// the bytes that lie there.
	EXPECT_EQ(reader->Seek(-20, SEEK_SET), 0);
	// Place -20 is file offset 80, which exists. The 30 bytes from there would run into places 0
	// to 9, and still none are delivered.
	EXPECT_EQ(reader->Tell(), -20);
	EXPECT_EQ(reader->Read(buffer, 30), 0);

	// A place the stream cannot reach is refused and changes nothing.
	EXPECT_EQ(reader->Seek(3, SEEK_SET), 0);
	// 100 - 1000 lies before the start of the file. In the next line the stretch's end, offset
	// 150, plus INT32_MAX no longer fits in 32 bits.
	EXPECT_EQ(reader->Seek(-1000, SEEK_SET), -1);
	EXPECT_EQ(reader->Seek(INT32_MAX, SEEK_END), -1);
	EXPECT_EQ(reader->Tell(), 3);

	// Offset 160 is within the file but past the stretch, so the seek works and the read gives
	// nothing.
	EXPECT_EQ(reader->Seek(60, SEEK_SET), 0);
	EXPECT_EQ(reader->Read(buffer, 10), 0);
}

TEST_F(FileReaderStretch, ReadersSharingAStreamKeepTheirOwnPlaces)
{
	std::unique_ptr<FileReader> first(OpenStretch());
	fseek(Stream, 20, SEEK_SET);
	// Starts at the stream's present offset, 20. Declared after the first reader, it is destroyed
	// before the one that closes the stream.
	FileReader second(*first, 10);
	uint8_t a[4], b[4];

	// Each read moves the shared stream, so a reader must return to its own place before reading:
	// after the second reader takes 20 and 21, the first has to go on at 102.
	ASSERT_EQ(first->Read(a, 2), 2);
	ASSERT_EQ(second.Read(b, 2), 2);
	ASSERT_EQ(first->Read(a + 2, 2), 2);
	ASSERT_EQ(second.Read(b + 2, 2), 2);
	EXPECT_EQ(std::vector<uint8_t>(a, a + 4), (std::vector<uint8_t>{100, 101, 102, 103}));
	EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{20, 21, 22, 23}));

	// Code that read the stream directly hands its place back.
	fseek(Stream, 30, SEEK_SET);
	// The reader takes over the stream's offset: 30 less its start of 20 is place 10.
	second.RestoreFilePosition();
	EXPECT_EQ(second.Tell(), 10);
}

TEST_F(FileReaderStretch, WholeFileReaders)
{
	FileReader byName(Path.c_str());
	EXPECT_EQ(byName.GetLength(), 200);
	EXPECT_EQ(ftell(byName.GetFile()), 0);

	FILE *stream = fopen(Path.c_str(), "rb");
	// An offset other than 0 shows that this constructor rewinds and takes the whole file, not a
	// stretch from 77.
	fseek(stream, 77, SEEK_SET);
	{
		FileReader borrowed(stream);
		EXPECT_EQ(borrowed.GetLength(), 200);
		EXPECT_EQ(ftell(stream), 0);
	}
	// The borrowed stream outlives its reader.
	EXPECT_EQ(fgetc(stream), 0);
	fclose(stream);

	const std::string missing = Dir.File("missing.wad");
	EXPECT_EQ(RaisedMessage([&] { FileReader reader(missing.c_str()); }), "Could not open " + missing);
}

TEST(FileReaderMemory, SeeksClampToTheBlock)
{
	const std::string bytes = CountingBytes(10);
	struct Case
	{
		int32_t start;  // position before the seek
		int32_t offset;
		int origin;
		// The position held within 0 to 10. From 4, -9 gives -5 and so 0. From 9, INT32_MAX passes
		// the 32-bit range; a sum that wrapped would be negative and end at 0 instead of 10.
		int32_t expected;
	} cases[] = {
		{0, 0, SEEK_END, 10},  {0, -5, SEEK_SET, 0},   {0, 20, SEEK_SET, 10},  {4, 3, SEEK_CUR, 7},
		{4, -9, SEEK_CUR, 0},  {0, -3, SEEK_END, 7},   {0, 5, SEEK_END, 10},   {0, INT32_MIN, SEEK_CUR, 0},
		{9, INT32_MAX, SEEK_CUR, 10},
	};
	for (const Case &c : cases)
	{
		MemoryReader reader(bytes.data(), 10);
		reader.Seek(c.start, SEEK_SET);
		// Unlike the stream reader, a memory block never refuses these seeks; it clamps and
		// reports success.
		EXPECT_EQ(reader.Seek(c.offset, c.origin), 0);
		EXPECT_EQ(reader.Tell(), c.expected) << c.start << " " << c.offset << " " << c.origin;
		char buffer[16];
		EXPECT_EQ(reader.Read(buffer, 16), 10 - c.expected);
	}

	MemoryReader empty(bytes.data(), 0);
	char buffer[4];
	for (int32_t offset : {-1, 0, 1})
	{
		empty.Seek(offset, SEEK_SET);
		EXPECT_EQ(empty.Read(buffer, 4), 0);
	}
}

// Poorly compressible bytes, so the packed form spans several input blocks.
std::string NoisyBytes(size_t count)
{
	std::string bytes(count, '\0');
	// A fixed start gives the same bytes on every run.
	uint32_t state = 12345;
	for (size_t i = 0; i < count; ++i)
	{
		state = state * 1103515245u + 12345u;
		// The top byte, because the low bits of such a generator repeat quickly: the lowest byte
		// has a period of 256, which deflate would pack down to very little.
		bytes[i] = char(state >> 24);
	}
	return bytes;
}

std::string Deflate(const std::string &plain, bool raw)
{
	z_stream stream{};
	// Negative window bits make zlib write bare deflate data, as zip members hold it; positive
	// ones add the zlib header and the closing checksum.
	deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, raw ? -MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
	// An upper bound on the packed size, so the single Z_FINISH call has room to complete. The
	// string is cut to the real size afterwards.
	std::string packed(deflateBound(&stream, uLong(plain.size())), '\0');
	stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.data()));
	stream.avail_in = uInt(plain.size());
	stream.next_out = reinterpret_cast<Bytef *>(packed.data());
	stream.avail_out = uInt(packed.size());
	deflate(&stream, Z_FINISH);
	packed.resize(stream.total_out);
	deflateEnd(&stream);
	return packed;
}

TEST(FileReaderZ, DeliversTheWholeCountOrRaises)
{
	const std::string plain = NoisyBytes(20000);
	const std::string zlib = Deflate(plain, false);
	const std::string raw = Deflate(plain, true);
	ASSERT_GT(raw.size(), 3u * 4096);
	std::string badChecksum = zlib;
	// The last byte belongs to the checksum, so the packed data stays intact and only the check at
	// the end can fail.
	badChecksum.back() ^= 1;

	struct Case
	{
		const char *what;
		std::string packed;
		bool zip;
		// Fewer than the 20000 bytes is fine and stops early, but 20001 must raise for the one
		// missing byte, not return a short count.
		int32_t ask;
		const char *error;  // null: the bytes come out whole
	} cases[] = {
		{"zlib whole", zlib, false, 20000, nullptr},
		{"raw whole", raw, true, 20000, nullptr},
		{"raw, first part", raw, true, 5000, nullptr},
		{"raw cut short", raw.substr(0, raw.size() / 2), true, 20000, "Ran out of data in zlib stream"},
		{"asks past the stream's end", raw, true, 20001, "Ran out of data in zlib stream"},
		{"no input at all", "", true, 10, "Ran out of data in zlib stream"},
		{"invalid block type", "\x07" + raw.substr(1), true, 100, "Corrupt zlib stream"},
		{"zlib header check", "\x00" + zlib.substr(1), false, 100, "Corrupt zlib stream"},
		{"zlib checksum", badChecksum, false, 20000, "Corrupt zlib stream"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		MemoryReader input(c.packed.data(), int32_t(c.packed.size()));
		FileReaderZ reader(input, c.zip);
		std::vector<char> out(size_t(c.ask));
		if (c.error != nullptr)
		{
			EXPECT_EQ(RaisedMessage([&] { reader.Read(out.data(), c.ask); }), c.error);
			continue;
		}
		ASSERT_EQ(reader.Read(out.data(), c.ask), c.ask);
		EXPECT_EQ(std::string(out.data(), out.size()), plain.substr(0, size_t(c.ask)));
	}
}

TEST(FileReaderZ, ReadsInPiecesUpToTheExactEnd)
{
	const std::string plain = NoisyBytes(9000);
	const std::string raw = Deflate(plain, true);
	MemoryReader input(raw.data(), int32_t(raw.size()));
	FileReaderZ reader(input, true);
	std::string out;
	// The pieces end at 1, 4096, 7096 and 9000. The last one finishes exactly with the data and
	// must not raise.
	for (int32_t piece : {1, 4095, 3000, 1904})
	{
		std::string part(size_t(piece), '\0');
		ASSERT_EQ(reader.Read(part.data(), piece), piece);
		out += part;
	}
	EXPECT_EQ(out, plain);
}

}  // namespace

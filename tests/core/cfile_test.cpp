// The archive files: compressed files on disk, compressed memory files, PNG
// chunk files; their byte forms, their errors, forged lengths, and the safe
// write that keeps the old file when a write fails.
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <string>
#include <zlib.h>

#include "console/c_filesettings.h"
#include "console/m_files.h"
#include "core/farchive.h"
#include "core/fcompressedfile.h"
#include "tests/core/archive_support.h"
#include "tests/core/error_support.h"
#include "tests/support/capture.h"
#include "tests/support/tempdir.h"

namespace
{
// Repeats seven letters, so it packs well, while neighbouring bytes differ and a shifted read
// would show.
std::string Content(size_t length)
{
	std::string text;
	for (size_t i = 0; i < length; ++i)
		text += char('a' + i % 7);
	return text;
}

void WriteCompressed(const std::string &path, const std::string &content, bool dontCompress = false)
{
	FCompressedFile file(path.c_str(), FFile::EWriting, dontCompress);
	ASSERT_TRUE(file.IsOpen());
	file.Write(content.data(), uint32_t(content.size()));
	// Closing is what puts the file on disk, and an error in doing so is raised from here.
	file.Close();
}

std::string ReadCompressed(const std::string &path)
{
	FCompressedFile file(path.c_str(), FFile::EReading);
	if (!file.IsOpen())
		return "(not open)";
	std::string content(file.GetLength(), '\0');
	file.Read(content.data(), uint32_t(content.size()));
	return content;
}

// Builds the expected image by hand: the magic, the packed and unpacked lengths with the highest
// byte first, then the data. A packed length of 0 means that the data is stored plain.
std::string Image(uint32_t packed, uint32_t unpacked, const std::string &data)
{
	std::string bytes = "FLZL";
	for (uint32_t value : {packed, unpacked})
	{
		for (int shift = 24; shift >= 0; shift -= 8)
			bytes += char(value >> shift);
	}
	return bytes + data;
}

size_t EntriesIn(const std::string &dir)
{
	size_t count = 0;
	DIR *listing = opendir(dir.c_str());
	// Names with a leading dot are left out, which drops the "." and ".." entries of the directory
	// itself.
	while (dirent *entry = readdir(listing))
		count += entry->d_name[0] != '.';
	closedir(listing);
	return count;
}

TEST(CFileDisk, ImagesAreStoredPlainWhenCompressionDoesNotPayAndPackedOtherwise)
{
	FTempDir dir;
	WriteCompressed(dir.File("empty"), "");
	EXPECT_EQ(ReadFileText(dir.File("empty")), Image(0, 0, ""));

	WriteCompressed(dir.File("plain"), "abc", true);
	EXPECT_EQ(ReadFileText(dir.File("plain")), Image(0, 3, "abc"));

	const std::string long_text = Content(5000);
	WriteCompressed(dir.File("packed"), long_text);
	const std::string packed = ReadFileText(dir.File("packed"));
	// The packed file includes the twelve header bytes and is still shorter than the text.
	EXPECT_LT(packed.size(), long_text.size());
	EXPECT_EQ(packed.substr(0, 4), "FLZL");
	EXPECT_EQ(ReadCompressed(dir.File("packed")), long_text);

	nofilecompression = true;
	WriteCompressed(dir.File("forced"), long_text);
	// Put back before the checks, because the setting is global and would change later tests.
	nofilecompression = false;
	EXPECT_EQ(ReadFileText(dir.File("forced")), Image(0, 5000, long_text));
	EXPECT_EQ(ReadCompressed(dir.File("forced")), long_text);
}

TEST(CFileDisk, FilesWithoutTheMagicDoNotOpen)
{
	FTempDir dir;
	FOutputCapture capture(1);
	FCompressedFile old(dir.Write("old", "FLZO\0\0\0\0\0\0\0\0").c_str(), FFile::EReading);
	FCompressedFile other(dir.Write("other", "PK\3\4 whatever").c_str(), FFile::EReading);
	// Ends the capture before the checks, so that their own messages are not swallowed.
	const std::string printed = capture.Finish();
	EXPECT_FALSE(old.IsOpen());
	EXPECT_FALSE(other.IsOpen());
	// One line for two files: the old magic is recognised and explained, the foreign file is
	// turned away silently.
	EXPECT_EQ(printed, "Compressed files from older Quorls are not supported.\n");
}

TEST(CFileDisk, ForgedImagesAreRefusedBeforeAnythingIsAllocatedForThem)
{
	FTempDir dir;
	std::string packed(8, 'x');
	// Goes in as the room in zdata and comes back as the length used. The text is 17 bytes without
	// its terminator, the number the rows below get right or wrong.
	uLongf packedLength = 64;
	Bytef zdata[64];
	compress(zdata, &packedLength, reinterpret_cast<const Bytef *>("hello hello hello"), 17);
	const std::string zlib(reinterpret_cast<char *>(zdata), packedLength);
	// The first three rows claim more bytes than the file has. The next two carry a valid stream
	// with a false unpacked length, once absurdly large and once 16 instead of 17; the last has
	// the right length and a stream that is no zlib data.
	const struct
	{
		const char *Label;
		std::string Bytes;
		const char *Message;
	} cases[] = {
		{"header cut", std::string("FLZL\0\0", 6), "Attempt to read past end of cfile"},
		{"stored data past the end", Image(0, 0x7FFFFFFF, "abc"), "Attempt to read past end of cfile"},
		{"packed data past the end", Image(0xFFFFFFFF, 10, "abc"), "Attempt to read past end of cfile"},
		{"impossible expansion", Image(uint32_t(zlib.size()), 0xFFFFFFF0, zlib), "Could not decompress cfile"},
		{"wrong unpacked length", Image(uint32_t(zlib.size()), 16, zlib), "Could not decompress cfile"},
		{"damaged stream", Image(8, 17, packed), "Could not decompress cfile"},
	};
	for (const auto &c : cases)
	{
		const std::string path = dir.Write(c.Label, c.Bytes);
		EXPECT_EQ(RaisedMessage([&] { FCompressedFile file(path.c_str(), FFile::EReading); }), c.Message) << c.Label;
		// The memory file takes another way in but must refuse the same images with the same
		// messages.
		FCompressedMemFile memory;
		EXPECT_EQ(RaisedMessage([&] { memory.Open(path.c_str(), FFile::EReading); }), c.Message) << c.Label;
	}
	// The same stream with its true length opens, so the refusals above come from the lengths and
	// not from the stream.
	EXPECT_EQ(ReadCompressed(dir.Write("good", Image(uint32_t(zlib.size()), 17, zlib))), "hello hello hello");
}

TEST(CFileBuffer, SeekClampsAndReadsAndWritesFollowTheMode)
{
	FCompressedMemFile file;
	file.Open(nullptr, FFile::EWriting);
	const std::string content = Content(100);
	file.Write(content.data(), 100);
	// Origin 0 is the start, 1 the current position and 2 the end, from which offsets count
	// backwards: 10 gives 100 - 10 = 90. Results are held within 0 and 100, so -300 from the end,
	// which would be 400, gives 100. The rows share one file, and the -50 row starts from the 40
	// set just before it.
	const struct
	{
		int32_t Offset;
		int Origin;
		uint32_t Position;
	} seeks[] = {{10, 2, 90}, {-5, 0, 0}, {200, 0, 100}, {40, 0, 40}, {-50, 1, 0}, {-300, 2, 100}};
	for (const auto &s : seeks)
	{
		file.Seek(s.Offset, s.Origin);
		EXPECT_EQ(file.Tell(), s.Position) << s.Offset << " from " << s.Origin;
	}
	char byte = 0;
	EXPECT_EQ(RaisedMessage([&] { file.Read(&byte, 1); }), "Tried to read from writing cfile");
	file.Close();
	ASSERT_TRUE(file.ReopenToRead());
	EXPECT_EQ(RaisedMessage([&] { file.Write(&byte, 1); }), "Tried to write to reading cfile");
	// One back from the end is the last byte, index 99, so the read after it is the first to fail.
	file.Seek(1, 2);
	file.Read(&byte, 1);
	EXPECT_EQ(byte, content[99]);
	EXPECT_EQ(RaisedMessage([&] { file.Read(&byte, 1); }), "Attempt to read past end of cfile");

	FCompressedFile closed;
	// A file that was never opened is not in reading mode, so it gives the same message as a
	// writing one.
	EXPECT_EQ(RaisedMessage([&] { closed.Read(&byte, 1); }), "Tried to read from writing cfile");
}

TEST(CFileMemory, AKeptImageReadsBackAnyNumberOfTimesAndTravelsInsideArchives)
{
	FCompressedMemFile file;
	EXPECT_EQ(RaisedMessage([&] { file.Open("somewhere", FFile::EWriting); }),
	          "FCompressedMemFile cannot write to disk");
	ASSERT_TRUE(file.ReopenToWrite());
	const std::string content = Content(3000);
	file.Write(content.data(), uint32_t(content.size()));
	file.Close();
	EXPECT_FALSE(file.IsOpen());
	// Two passes show that closing after a read keeps the image.
	for (int pass = 0; pass < 2; ++pass)
	{
		ASSERT_TRUE(file.ReopenToRead()) << pass;
		// The file is already open for reading, so a second reopen is refused.
		EXPECT_FALSE(file.ReopenToRead());
		std::string back(file.GetLength(), '\0');
		file.Read(back.data(), uint32_t(back.size()));
		EXPECT_EQ(back, content);
		file.Close();
	}

	FArchiveWriter writer;
	// Works on a closed file: it is the finished image that goes into the archive.
	file.Serialize(*writer);
	FBytes bytes = writer.Bytes();
	FCompressedMemFile copy;
	{
		// The reader ends with this block, so the copy has to hold its image on its own when it is
		// opened below.
		FArchiveReader reader(bytes);
		copy.Serialize(*reader);
	}
	ASSERT_TRUE(copy.ReopenToRead());
	std::string back(copy.GetLength(), '\0');
	copy.Read(back.data(), uint32_t(back.size()));
	EXPECT_EQ(back, content);

	FCompressedMemFile empty;
	EXPECT_EQ(RaisedMessage([&] { empty.Serialize(*writer); }), "FCompressedMemFile must be compressed before storing");
	// A wrong magic, a plain length with no data behind it, and one packed byte that claims to
	// unpack to 0x10000000.
	const struct
	{
		FBytes Bytes;
		const char *Message;
	} cases[] = {
		{{'F', 'L', 'Z', 'O', 0, 0, 0, 0, 0, 0, 0, 0}, "Expected to extract a compressed file"},
		{{'F', 'L', 'Z', 'L', 0, 0, 0, 0, 0x7F, 0, 0, 0}, "Attempt to read past end of cfile"},
		{{'F', 'L', 'Z', 'L', 0, 0, 0, 1, 0x10, 0, 0, 0, 0x78}, "Could not decompress cfile"},
	};
	for (const auto &c : cases)
	{
		FCompressedMemFile target;
		EXPECT_EQ(RaisedMessage([&] {
			FArchiveReader reader(c.Bytes);
			target.Serialize(*reader);
		}),
		          c.Message);
		// After a failed read the target must not look as if it held something to open.
		EXPECT_FALSE(target.HasImage());
	}
}

TEST(CFileChunk, AChunkIsLengthTypeDataAndCrc)
{
	FILE *stream = tmpfile();
	const uint8_t data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
	{
		FPNGChunkFile chunk(stream, MakeChunkId('r', 'a', 'N', 'd'));
		chunk.Write(data, sizeof(data));
		chunk.Close();
	}
	// Four bytes of length, four of type, twelve of data and four of CRC.
	ASSERT_EQ(ftell(stream), 24);
	rewind(stream);
	uint8_t written[24];
	ASSERT_EQ(fread(written, 1, 24, stream), 24u);
	// The CRC runs over the type and the data but not the length, so it starts at byte 4 and
	// carries on into the data.
	const uLong crc = crc32(crc32(0, written + 4, 4), data, sizeof(data));
	const uint8_t head[8] = {0, 0, 0, 12, 'r', 'a', 'N', 'd'};
	EXPECT_EQ(memcmp(written, head, 8), 0);
	EXPECT_EQ(memcmp(written + 8, data, 12), 0);
	const uint8_t crcBytes[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
	EXPECT_EQ(memcmp(written + 20, crcBytes, 4), 0);

	// Read back from the data, leaving the stream after the CRC.
	fseek(stream, 8, SEEK_SET);
	{
		// Giving a length opens the chunk for reading. The stream must already stand at the first
		// data byte, here 8, past the length and the type.
		FPNGChunkFile chunk(stream, MakeChunkId('r', 'a', 'N', 'd'), 12);
		uint8_t back[12];
		chunk.Read(back, 12);
		EXPECT_EQ(memcmp(back, data, 12), 0);
		EXPECT_EQ(ftell(stream), 24);
	}
	fseek(stream, 8, SEEK_SET);
	// The length is checked against what the stream holds before the data is read.
	EXPECT_EQ(RaisedMessage([&] { FPNGChunkFile chunk(stream, MakeChunkId('r', 'a', 'N', 'd'), 0x7FFFFFFF); }),
	          "Attempt to read past end of cfile");

	// The chunk archive writes its chunk when it goes.
	fseek(stream, 0, SEEK_SET);
	{
		FPNGChunkArchive arc(stream, MakeChunkId('t', 'E', 's', 't'));
		uint32_t value = 0xDEADBEEF;
		arc.SerializeInt32(value);
	}
	// One four-byte value makes a chunk of 4 + 4 + 4 + 4 bytes, written when the archive left its
	// block.
	EXPECT_EQ(ftell(stream), 16);
	fclose(stream);
}

TEST(CFileSafeWrite, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
	FTempDir dir;
	const std::string path = dir.File("save.dat");
	WriteCompressed(path, "the old contents");
	const std::string before = ReadFileText(path);

	FCompressedFile file(path.c_str(), FFile::EWriting);
	file.Write("new", 3);
	// Set before Close, since the commit happens there and not in Write.
	FSafeFileWriter::FailNextCommit();
	const std::string message = RaisedMessage([&] { file.Close(); });
	// Compares the beginning alone; whatever follows the path in the message is left open.
	EXPECT_EQ(message.rfind("Could not write " + path, 0), 0u) << message;
	EXPECT_EQ(ReadFileText(path), before);
	EXPECT_EQ(EntriesIn(dir.Path()), 1u);

	// A file given up while an error unwinds the save writes nothing either.
	RaisedMessage([&] {
		FCompressedFile partial(path.c_str(), FFile::EWriting);
		partial.Write("partial", 7);
		// Raised without a Close, so the file is destroyed by the unwinding and must drop its
		// three-argument-free partial data instead of committing it.
		I_RaiseError("the save failed");
	});
	EXPECT_EQ(ReadFileText(path), before);
	EXPECT_EQ(EntriesIn(dir.Path()), 1u);

	// The forced failure held for one commit, so this save goes through and replaces the old
	// contents.
	WriteCompressed(path, "new");
	EXPECT_EQ(ReadCompressed(path), "new");
	EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}
}  // namespace

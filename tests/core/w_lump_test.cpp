// Lump readers: whole lumps and lump text, RFF scrambling through every read
// path and across split reads, memory lumps, shared blocks outliving their
// first reader, readers sharing a stream, zip data offsets resolved once and
// checked, separate files, and the range errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/m_misc.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "tests/core/lumpdir_support.h"
#include "tests/support/capture.h"
#include "tests/support/rffwriter.h"
#include "tests/support/wadwriter.h"
#include "tests/support/zipwriter.h"

namespace
{

// Byte i is (i * step + 3) modulo 256, so step 7 gives 3, 10, 17 and so on. The steps used here
// are odd, so the bytes repeat only after 256 and a read from a nearby wrong offset shows up as a
// mismatch.
std::string Pattern(size_t count, int step)
{
	std::string bytes(count, '\0');
	for (size_t i = 0; i < count; ++i)
		bytes[i] = char((i * size_t(step) + 3) & 0xff);
	return bytes;
}

// Reads on from the reader's current position and joins what each call returns. A short or failed
// read adds only the bytes it got, so the result comes out shorter than the pieces ask for and
// comparisons against the full text fail.
std::string ReadInPieces(FileReader &reader, const std::vector<int32_t> &pieces)
{
	std::string out;
	for (int32_t piece : pieces)
	{
		std::string part(size_t(piece), '\0');
		const int32_t got = reader.Read(part.data(), piece);
		out += part.substr(0, size_t(got > 0 ? got : 0));
	}
	return out;
}

std::string WholeLump(int lump)
{
	std::string bytes(size_t(W_LumpLength(lump)), '\0');
	W_ReadLump(lump, bytes.data());
	return bytes;
}

class LumpReader : public FLumpDirTest
{
};

TEST_F(LumpReader, WholeLumpsAndText)
{
	Load({Dir.Write("t.wad", FWadWriter().Lump("MARKER").Lump("TEXT", "hello").Build())});
	// A marker has no data, so reading it must not need a buffer.
	W_ReadLump(Lump("MARKER"), nullptr);

	const FRefString text = ConstructStringFromLump(Lump("TEXT"));
	// The text form adds a terminating zero that counts in Len(): five letters give 6, and the
	// empty marker below gives 1.
	ASSERT_EQ(text.Len(), 6u);
	EXPECT_EQ(std::string(text.GetChars(), 6), std::string("hello\0", 6));
	const FLumpData data = W_LoadWholeLump(Lump("TEXT"));
	EXPECT_EQ(data.Len(), 6u);
	EXPECT_STREQ(data.GetChars(), "hello");
	EXPECT_EQ(ConstructStringFromLump(Lump("MARKER")).Len(), 1u);
	EXPECT_EQ(WholeLump(Lump("TEXT")), "hello");
}

// The directory holds one lump, so 1 is the first number out of range. W_ReadLump and
// ConstructStringFromLump report W_OpenLumpNum in their messages because the range check they hit
// is the one made on opening. W_OpenLumpNum prints its number unsigned, which turns -1 into
// 4294967295, while GetLumpOffset prints it signed.
TEST_F(LumpReader, RangeErrors)
{
	Load({Dir.Write("t.wad", FWadWriter().Lump("ONE", "1").Build())});
	struct Case
	{
		std::function<void()> action;
		const char *message;
	} cases[] = {
		{[] { W_OpenLumpNum(-1); }, "W_OpenLumpNum: 4294967295 >= NumLumps"},
		{[] { delete W_ReopenLumpNum(1); }, "W_ReopenLumpNum: 1 >= NumLumps"},
		{[] { GetLumpOffset(-1); }, "GetLumpOffset: -1 >= NumLumps"},
		{[] { IsUncompressedFile(5); }, "IsUncompressedFile: 5 >= NumLumps"},
		{[] { W_ReadLump(1, nullptr); }, "W_OpenLumpNum: 1 >= NumLumps"},
		{[] { ConstructStringFromLump(1); }, "W_OpenLumpNum: 1 >= NumLumps"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(RaisedMessage(c.action), c.message);
}

TEST_F(LumpReader, ScrambledEntriesReadPlainThroughEveryPath)
{
	const std::string plain = Pattern(300, 7);
	FRffWriter rff;
	rff.Add("FOO", "RAW", plain, FRffWriter::FlagScrambled);
	rff.Add("BAR", "RAW", plain);
	const std::string path = Dir.Write("s.rff", rff.Build());
	Load({path});
	const int foo = W_FindFullName("FOO.RAW");
	const int bar = W_FindFullName("BAR.RAW");
	ASSERT_GE(foo, 0);
	ASSERT_TRUE(W_LumpIsScrambled(foo));

	// On disk the first 256 bytes really are scrambled, and only those.
	const std::string stored = ReadFileText(path).substr(size_t(GetLumpOffset(foo)), 300);
	// Byte 0 is stored unchanged even in a scrambled entry, so the test looks at byte 3 to see the
	// scrambling.
	EXPECT_EQ(stored[0], plain[0]);
	EXPECT_NE(stored[3], plain[3]);
	EXPECT_NE(stored.substr(0, 256), plain.substr(0, 256));
	EXPECT_EQ(stored.substr(256), plain.substr(256));

	// The splits put read boundaries around byte 256, where scrambling stops: {200, 100} crosses
	// it inside the second read, {255, 1, 44} reads the last scrambled byte alone, and {256, 44}
	// breaks exactly on it. The others start reads at odd or very early offsets, since
	// unscrambling has to follow the position in the lump and not the start of each read.
	const std::vector<std::vector<int32_t>> splits = {{300}, {200, 100}, {101, 199}, {255, 1, 44}, {1, 1, 1, 297}, {256, 44}};
	for (const std::vector<int32_t> &split : splits)
	{
		SCOPED_TRACE(split.size() > 1 ? split[0] : 0);
		FWadLump shared = W_OpenLumpNum(foo);
		EXPECT_EQ(ReadInPieces(shared, split), plain);
		std::unique_ptr<FWadLump> own(W_ReopenLumpNum(foo));
		EXPECT_EQ(ReadInPieces(*own, split), plain);
	}
	FWadLump reader = W_OpenLumpNum(foo);
	// Bytes 251 to 260 are five scrambled and five plain ones, reached by a seek instead of by
	// reading up to them.
	ASSERT_EQ(reader.Seek(251, SEEK_SET), 0);
	EXPECT_EQ(ReadInPieces(reader, {10}), plain.substr(251, 10));

	EXPECT_EQ(WholeLump(foo), plain);
	const FRefString text = ConstructStringFromLump(foo);
	// The length is passed explicitly because the pattern contains a zero: 219 * 7 + 3 is 1536, a
	// multiple of 256, so a plain C string would end at byte 219.
	EXPECT_EQ(std::string(text.GetChars(), 300), plain);
	EXPECT_EQ(WholeLump(bar), plain);
}

class LumpReaderPackage : public FLumpDirTest
{
protected:
	std::string Plain = Pattern(5000, 13);
	std::string PackagePath;

	// A package with a deflated member, a stored member whose local extra
	// field differs from its central one, and a WAD in its root.
	void LoadPackage()
	{
		FZipWriter zip;
		FZipWriter::FMember &stored = zip.Add("stored.txt", "stored data");
		// Different lengths, 7 and 2, make the data offset come out wrong if the central
		// directory's extra field is used in place of the local one.
		stored.LocalExtra = std::string(7, 'e');
		stored.CentralExtra = std::string(2, 'c');
		zip.Add("packed.txt", Plain, FZipWriter::Deflated);
		zip.Add("inner.wad", FWadWriter().Lump("INNER", "inside").Build());
		PackagePath = Dir.Write("p.pk3", zip.Build());
		Load({PackagePath});
	}
};

TEST_F(LumpReaderPackage, MemoryLumpsClampTheirSeeks)
{
	LoadPackage();
	for (const char *name : {"packed.txt", "INNER"})
	{
		SCOPED_TRACE(name);
		FWadLump reader = W_OpenLumpNum(Lump(name));
		const int32_t length = reader.GetLength();
		ASSERT_GT(length, 0);
		// An out of range seek still reports success and stops at the nearest end: -5 lands on 0,
		// and length + 10 lands on length, where a read returns nothing.
		EXPECT_EQ(reader.Seek(-5, SEEK_SET), 0);
		EXPECT_EQ(reader.Tell(), 0);
		EXPECT_EQ(reader.Seek(length + 10, SEEK_SET), 0);
		EXPECT_EQ(reader.Tell(), length);
		char byte;
		EXPECT_EQ(reader.Read(&byte, 1), 0);
		EXPECT_EQ(reader.Seek(-3, SEEK_END), 0);
		EXPECT_EQ(reader.Tell(), length - 3);
	}
	EXPECT_EQ(WholeLump(Lump("INNER")), "inside");
	EXPECT_EQ(WholeLump(Lump("packed.txt")), Plain);
}

// The inflated bytes are shared by all copies of a reader, so they must live until the last holder
// goes, whichever one that is. The first reader dies at the end of the inner scope, then all
// copies but one are dropped, then the survivor is moved from and destroyed.
TEST_F(LumpReaderPackage, CopiesKeepAnInflatedBlockAlive)
{
	LoadPackage();
	std::vector<FWadLump> copies;
	{
		FWadLump first = W_OpenLumpNum(Lump("packed.txt"));
		// More holders than an 8-bit count could track.
		copies.assign(300, first);
	}
	// Erasing moves the last copy over the first and destroys the other 299, so assigning to a
	// reader that already holds the block is covered as well.
	copies.erase(copies.begin(), copies.end() - 1);
	EXPECT_EQ(ReadInPieces(copies.back(), {5000}), Plain);

	FWadLump moved = std::move(copies.back());
	copies.clear();
	ASSERT_EQ(moved.Seek(4990, SEEK_SET), 0);
	// Only 10 bytes are left after 4990, so asking for 100 returns just those.
	EXPECT_EQ(ReadInPieces(moved, {100}), Plain.substr(4990));
}

TEST_F(LumpReaderPackage, DataOffsetsComeFromTheLocalHeaderOnce)
{
	LoadPackage();
	const int stored = Lump("stored.txt");
	ASSERT_TRUE(W_LumpFlags(stored) & LF_HEADERPENDING);
	// Position has to be taken while the flag is still set, when it points at the local header.
	// The data follows the 30 fixed bytes, the 10 of the name and the 7 of the local extra field,
	// so it starts 47 bytes further on.
	const int32_t header = Wads.Lumps[unsigned(stored)].Position;
	const int32_t data = header + 30 + int32_t(strlen("stored.txt")) + 7;
	EXPECT_EQ(GetLumpOffset(stored), data);
	EXPECT_FALSE(W_LumpFlags(stored) & LF_HEADERPENDING);
	// A second call must return the same offset and not add the header's length again.
	EXPECT_EQ(GetLumpOffset(stored), data);
	EXPECT_EQ(ReadFileText(PackagePath).substr(size_t(data), 11), "stored data");
	EXPECT_EQ(WholeLump(stored), "stored data");

	// Opening resolves too.
	const int packed = Lump("packed.txt");
	W_OpenLumpNum(packed);
	EXPECT_FALSE(W_LumpFlags(packed) & LF_HEADERPENDING);
}

// A lump counts as uncompressed only if its bytes can be used from the file as they lie there.
// That rules out the deflated member, the lump of a WAD held inside a package and the scrambled
// entry, but not a stored member or a plain RFF entry.
TEST_F(LumpReaderPackage, StraightFromDiskOnlyWhenStoredPlainOnDisk)
{
	LoadPackage();
	FRffWriter rff;
	rff.Add("FOO", "RAW", "x", FRffWriter::FlagScrambled);
	rff.Add("BAR", "RAW", "y");
	const std::string rffPath = Dir.Write("s.rff", rff.Build());
	// The sprite between the markers makes the load build its own S_START and S_END pair, which
	// the end of this test looks up.
	const std::string wadPath = Dir.Write("w.wad", FWadWriter().Lump("ONDISK", "d").Lump("S_START").Lump("TROOA1", "t").Lump("S_END").Build());
	Load({PackagePath, rffPath, wadPath});

	struct Case
	{
		const char *name;
		bool expected;
	} cases[] = {
		{"ONDISK", true},   {"stored.txt", true}, {"packed.txt", false}, {"INNER", false},
		{"FOO.RAW", false}, {"BAR.RAW", true},
	};
	for (const Case &c : cases)
		EXPECT_EQ(IsUncompressedFile(Lump(c.name)), c.expected) << c.name;
	// A marker the program made belongs to no file.
	int cursor = 0;
	const int marker = W_NextMatch("S_START", &cursor, true);
	ASSERT_EQ(W_LumpFile(marker), -1);
	EXPECT_FALSE(IsUncompressedFile(marker));
}

TEST_F(LumpReader, MemberDataPastTheEndIsAnErrorOnOpen)
{
	FZipWriter zip;
	FZipWriter::FMember &member = zip.Add("big.txt", "x");
	// Both sizes claim 100000 bytes while the file holds one, so the range check has to compare
	// the member with the real file length.
	member.Size = member.PackedSize = 100000;
	const std::string path = Dir.Write("bad.pk3", zip.Build());
	Load({path});
	const int big = Lump("big.txt");
	const std::string message = path + ": 'big.txt' lies past the end of the file";
	EXPECT_EQ(RaisedMessage([big] { W_OpenLumpNum(big); }), message);
	EXPECT_EQ(RaisedMessage([big] { delete W_ReopenLumpNum(big); }), message);
	EXPECT_EQ(RaisedMessage([big] { GetLumpOffset(big); }), message);
	// A failed check leaves the flag set, which is why each of the three calls above raises the
	// error afresh.
	EXPECT_TRUE(W_LumpFlags(big) & LF_HEADERPENDING);
}

TEST_F(LumpReader, DamagedDeflatedMembersNameTheMemberAndTheFile)
{
	const struct
	{
		const char *Name;
		bool Damaged;     // a byte of the stream changed, else the size claims more
		const char *Message;
	} cases[] = {
		{"damaged.txt", true, "Corrupt zlib stream"},
		{"short.txt", false, "Ran out of data in zlib stream"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FZipWriter zip;
		FZipWriter::FMember &member = zip.Add(c.Name, Pattern(3000, 7), FZipWriter::Deflated);
		// The stream inflates to 3000 bytes, so a claimed size of 4000 makes the reader ask for
		// more than there is.
		if (!c.Damaged)
			member.Size = 4000;
		std::string bytes = zip.Build();
		// The first member's data starts right after its 30 byte header and its name. A first byte
		// of 0xFF selects the reserved deflate block type 3, so inflating fails at once.
		if (c.Damaged)
			bytes[30 + strlen(c.Name)] = char(0xFF);
		const std::string path = Dir.Write("z.pk3", bytes);
		Load({path});
		const int lump = Lump(c.Name);
		EXPECT_EQ(RaisedMessage([lump] { WholeLump(lump); }),
			std::string(c.Message) + " (" + c.Name + " in " + path + ")");
	}
}

// Readers from W_OpenLumpNum share the file's stream, so each must return to its own place before
// it reads. The whole-lump read in the middle of every round moves the stream between a and b, and
// the reopened reader has a file of its own that the others must not disturb.
TEST_F(LumpReader, ReadersOfOneFileTakeTurns)
{
	const std::string first = Pattern(3000, 3);
	const std::string second = Pattern(3000, 5);
	Load({Dir.Write("two.wad", FWadWriter().Lump("FIRST", first).Lump("SECOND", second).Build())});
	FWadLump a = W_OpenLumpNum(Lump("FIRST"));
	FWadLump b = W_OpenLumpNum(Lump("SECOND"));
	std::unique_ptr<FWadLump> own(W_ReopenLumpNum(Lump("SECOND")));
	EXPECT_NE(own->GetFile(), a.GetFile());

	std::string readA, readB, readOwn;
	for (int piece = 0; piece < 3; ++piece)
	{
		readA += ReadInPieces(a, {1000});
		readOwn += ReadInPieces(*own, {1000});
		EXPECT_EQ(WholeLump(Lump("FIRST")), first);
		readB += ReadInPieces(b, {1000});
	}
	EXPECT_EQ(readA, first);
	EXPECT_EQ(readB, second);
	EXPECT_EQ(readOwn, second);
}

TEST_F(LumpReader, SeparateFilesStayBelowTheirResourceFile)
{
	Dir.Write("sub/data.txt", "12345");
	Load({Dir.Write("base.wad", FWadWriter().Lump("SEP").Lump("OTHER").Build())});
	// No loader makes separate-file lumps; make one by hand inside a resource
	// "file" whose path is the temporary directory.
	FWadCollection::WadFileRecord &file = *Wads.Files[0];
	delete[] file.Path;
	file.Path = CopyString(Dir.Path().c_str());
	FLumpRecord &record = Wads.Lumps[unsigned(Lump("SEP"))];
	record.Flags = LF_SEPARATEFILE;
	record.Size = 5;
	const int sep = Lump("SEP");

	// The second to fourth names lead to the file that does exist, through a parent step or an
	// absolute path, so they show that the name itself is refused. The last is well formed but has
	// no file behind it.
	struct Case
	{
		std::string fullName;
		bool opens;
	} cases[] = {
		{"sub/data.txt", true},
		{"sub/../sub/data.txt", false},
		{std::string("../") + PathBaseName(Dir.Path().c_str(), true).GetChars() + "/sub/data.txt", false},
		{Dir.File("sub/data.txt"), false},
		{"sub/missing.txt", false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.fullName);
		delete[] record.FullName;
		record.FullName = CopyString(c.fullName.c_str());
		if (c.opens)
		{
			EXPECT_EQ(WholeLump(sep), "12345");
			const FRefString text = ConstructStringFromLump(sep);
			EXPECT_EQ(std::string(text.GetChars(), text.Len()), std::string("12345\0", 6));
			continue;
		}
		FOutputCapture capture(1);
		FWadLump reader = W_OpenLumpNum(sep);
		EXPECT_EQ(capture.Finish(), c.fullName + ": Unable to open file\n");
		// A file that can't be opened prints a line and gives a reader over a single zero byte
		// instead of raising an error. The whole-lump calls below then get 1 byte where the record
		// promises 5, and that is what makes them fail.
		EXPECT_EQ(ReadInPieces(reader, {10}), std::string(1, '\0'));

		// The calls below try to open the file again and would print the same line, so the output
		// is held back here without being checked.
		FOutputCapture quiet(1);
		EXPECT_EQ(RaisedMessage([sep] { W_ReadLump(sep, std::string(5, ' ').data()); }),
		          "W_ReadLump: only read 1 of 5 on lump " + std::to_string(sep) + "\n");
		EXPECT_EQ(RaisedMessage([sep] { ConstructStringFromLump(sep); }),
		          "ConstructStringFromLump: Only read 1 of 5 bytes on lump " + std::to_string(sep) + " (" + c.fullName +
		              ")\n");
	}
}

}  // namespace

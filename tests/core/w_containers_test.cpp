// Resource file containers: the records each kind of file gives, the zip
// package's corner cases and root WADs, the test writers against bytes
// written out by hand, and a table of damaged files that must be refused or
// trimmed with a message, never read out of bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/w_lump.h"
#include "tests/core/resource_support.h"
#include "tests/support/grpwriter.h"
#include "tests/support/rffwriter.h"
#include "tests/support/wadwriter.h"
#include "tests/support/zipwriter.h"

namespace
{

// Builds WAD, GRP, RFF and zip files in memory, writes them to a temporary directory, attaches
// them and compares the printed text and the records left in Wads with what is expected. The
// writers are themselves checked against bytes spelled out by hand, because the other tests take
// their input from them. Most damage cases override one or two fields of an otherwise sound file,
// so that each aims at a particular check in the loader. Wads is shared, and the loops clear it
// before each file because file and lump numbers are expected to start at 0.
std::string Bytes(std::initializer_list<int> values)
{
	std::string out;
	for (int v : values)
		out += char(v);
	return out;
}

// The buffer gets its full size first, because W_ReadLump writes straight into it.
std::string LumpBytes(int lump)
{
	std::string data(size_t(W_LumpLength(lump)), '\0');
	W_ReadLump(lump, data.data());
	return data;
}

// Stores the low byte first and overwrites in place, so both at and at + 1 must already lie inside
// the string.
void PatchLE16(std::string &bytes, size_t at, uint16_t value)
{
	bytes[at] = char(value & 0xFF);
	bytes[at + 1] = char(value >> 8);
}

using ContainerWriterBytes = ::testing::Test;

// Each writer's output checked against a file laid out by hand, so that the
// writers and the readers cannot share a mistake.
TEST_F(ContainerWriterBytes, WritersMatchHandMadeFiles)
{
	// The 12-byte header is followed by the two data bytes, so the directory starts at 14. Its one
	// entry gives offset 12, size 2 and the name padded with zeros to eight bytes.
	const std::string wad = Bytes({'P', 'W', 'A', 'D', 1, 0, 0, 0, 14, 0, 0, 0, 'x', 'y',
		12, 0, 0, 0, 2, 0, 0, 0, 'A', 'B', 0, 0, 0, 0, 0, 0});
	EXPECT_EQ(FWadWriter().Lump("AB", "xy").Build(), wad);

	// The entry holds no offset: the name padded to 12 bytes is followed by the size, and the data
	// begins right after the directory.
	const std::string grp = std::string("Quandrilbeck") + Bytes({1, 0, 0, 0}) + "GAME.CON" +
		Bytes({0, 0, 0, 0, 3, 0, 0, 0}) + "abc";
	EXPECT_EQ(FGrpWriter().Add("GAME.CON", "abc").Build(), grp);

	// One stored member "a" holding "x" (crc32 of "x" is 8cdc1683).
	const std::string local = Bytes({'P', 'K', 3, 4, 20, 0, 0, 0, 0, 0, 0, 0, 0x21, 0,
		0x83, 0x16, 0xdc, 0x8c, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}) + "a" + "x";
	const std::string central = Bytes({'P', 'K', 1, 2, 20, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0x21, 0,
		0x83, 0x16, 0xdc, 0x8c, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		0, 0, 0, 0}) + "a";
	// The directory size 47 is the 46-byte fixed part plus a one-byte name. Its offset 32 is the
	// 30-byte local header plus one byte of name and one of data.
	const std::string end = Bytes({'P', 'K', 5, 6, 0, 0, 0, 0, 1, 0, 1, 0, 47, 0, 0, 0, 32, 0, 0, 0, 0, 0});
	FZipWriter zip;
	zip.Add("a", "x");
	EXPECT_EQ(zip.Build(), local + central + end);

	// One RFF entry FOO.SFX, flag 0x10, data "ABCD" at offset 16, directory at
	// 20. Data byte p is stored XORed with p/2: "AB" stays, "CD" becomes "BE".
	// Directory byte i is XORed with 20 + i/2: the offset 16 at byte 16 reads
	// 16 ^ 28 = 0x0c, the size 4 at byte 20 reads 4 ^ 30 = 0x1a, the flag at
	// byte 32 reads 0x10 ^ 36 = 0x34, "SFX" at 33..35 read 'S' ^ 36, 'F' ^ 37,
	// 'X' ^ 37 and "FOO" at 36..38 read 'F' ^ 38, 'O' ^ 38, 'O' ^ 39.
	const std::string rffHeader = Bytes({'R', 'F', 'F', 0x1a, 0, 2, 0, 0, 20, 0, 0, 0, 1, 0, 0, 0});
	const std::string rffData = "ABBE";
	const std::string rffDirectory = Bytes({
		20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 26, 27, 27,  // bytes 0-15: zero
		0x0c, 28, 29, 29,                                                // offset 16
		0x1a, 30, 31, 31,                                                // size 4
		32, 32, 33, 33, 34, 34, 35, 35,                                  // bytes 24-31: zero
		0x34, 'S' ^ 36, 'F' ^ 37, 'X' ^ 37,                              // flags, extension
		'F' ^ 38, 'O' ^ 38, 'O' ^ 39, 39, 40, 40, 41, 41,                // name
		42, 42, 43, 43,                                                  // bytes 44-47: zero
	});
	EXPECT_EQ(FRffWriter().Add("FOO", "SFX", "ABCD", FRffWriter::FlagScrambled).Build(),
		rffHeader + rffData + rffDirectory);
}

class ContainerKinds : public FResourceTest
{
};

struct FKindCase
{
	const char *File;
	std::string Contents;
	std::string Count;  // what follows " adding <path>"
	std::vector<std::string> Records;
};

TEST_F(ContainerKinds, EachKindGivesItsRecords)
{
	// For zip members the expected position is that of the local header, not of the data.
	// "Sprites/TROOA1.png" takes 30 + 18 + 1 = 49 bytes, so a.b.txt stands at 49, and its own 30 +
	// 7 + 1 bytes put the next member at 87.
	FZipWriter zip;
	zip.Add("Sprites/TROOA1.png", "x");
	zip.Add("a.b.txt", "w");
	zip.Add("maps/map01.wad", "m");
	zip.Add("Textures\\Wall.png", "t");
	zip.Add("readme", std::string(100, 'z'), FZipWriter::Deflated);
	// The packed size is measured and not written as a number, since it depends on how the deflate
	// code chooses to compress.
	const std::string packed = std::to_string(RawDeflate(std::string(100, 'z')).size());

	// WAD, GRP and RFF records keep the order of their directory, while the zip's are sorted by
	// full name. Short names are upper case and cut to eight characters, so LONGNAME8 loses its
	// digit. A file of no known kind becomes a single record covering the whole file, named after
	// the file.
	const FKindCase cases[] = {
		{"one.wad", FWadWriter().Lump("playpal", "abc").Lump("LONGNAME8", "xy").Build(), " (2 lumps)",
			{"PLAYPAL||0|0|12|3|-1|0", "LONGNAME||0|0|15|2|-1|0"}},
		{"iwad.wad", FWadWriter("IWAD").Lump("E1M1").Build(), " (1 lumps)", {"E1M1||0|0|12|0|-1|0"}},
		{"sounds.rff",
			FRffWriter()
				.Add("foo", "SFX", "hello", FRffWriter::FlagScrambled)
				.Add("BAR", "RAW", "x")
				.Add("BAZ", "TXT", "yz")
				.Build(),
			" (3 files)", {"FOO|foo.SFX|7|0|16|5|-1|1", "BAR|BAR.RAW|6|0|21|1|-1|0", "BAZ|BAZ.TXT|0|0|22|2|-1|0"}},
		{"game.grp", FGrpWriter().Add("TILES000.ART", "abcd").Add("game.con", "x").Build(), " (2 files)",
			{"TILES000|TILES000.ART|0|0|48|4|-1|0", "GAME.CON|game.con|0|0|52|1|-1|0"}},
		{"autoexec.txt", "bind x y\n", "", {"AUTOEXEC||0|0|0|9|-1|0"}},
		// Only the first four bytes of the GRP signature: an ordinary file.
		{"quan.grp", "Quandrilbeef" + std::string(8, '\0'), "", {"QUAN||0|0|0|20|-1|0"}},
		{"t.pk3", zip.Build(), "",
			{"A.B|a.b.txt|0|0|49|1|1|12", "|maps/map01.wad|-1|0|87|1|1|12",
				"README|readme|0|0|180|100|" + packed + "|14", "TROOA1|sprites/trooa1.png|1|0|0|1|1|12",
				"WALL|textures/wall.png|5|0|132|1|1|12"}},
	};
	for (const FKindCase &c : cases)
	{
		SCOPED_TRACE(c.File);
		Wads.Clear();
		const std::string path = Dir.Write(c.File, c.Contents);
		EXPECT_EQ(Attach(path), " adding " + path + c.Count + "\n");
		EXPECT_EQ(DescribeAll(), c.Records);
		ASSERT_EQ(Wads.Files.Size(), 1u);
		EXPECT_STREQ(Wads.Files[0]->Path, path.c_str());
		EXPECT_EQ(Wads.Files[0]->FirstLump, 0);
		// LastLump is inclusive, so a file with one record has 0 in both fields.
		EXPECT_EQ(Wads.Files[0]->LastLump, int32_t(c.Records.size()) - 1);
	}
}

TEST_F(ContainerKinds, FilesThatCannotBeOpenedOrReadAddNothing)
{
	const std::string missing = Dir.File("missing.wad");
	EXPECT_EQ(Attach(missing), "\x1cG couldn't open " + missing + "\n\x1cG  No such file or directory\n");

	const std::string empty = Dir.Write("empty.wad", "");
	// An empty file does open, so " adding" is already printed, without its line end, when the
	// read fails. A missing file never gets that far.
	EXPECT_EQ(Attach(empty), " adding " + empty + "\x1cG couldn't read " + empty + "\n\x1cG  the file is empty\n");
	EXPECT_EQ(Wads.Files.Size(), 0u);
	EXPECT_EQ(Wads.NumLumps, 0u);
}

class ContainerZip : public FResourceTest
{
};

TEST_F(ContainerZip, MembersReadThroughTheirOwnLocalHeaders)
{
	FZipWriter zip;
	FZipWriter::FMember &stored = zip.Add("stored.txt", "stored bytes");
	// The two headers state different extra lengths on purpose. A reader that took the central
	// length of 7 for the local one of 3 would start the data four bytes late.
	stored.LocalExtra = "LLL";
	stored.CentralExtra = "CCCCCCC";
	stored.Comment = "a member comment";
	FZipWriter::FMember &deflated = zip.Add("deflated.txt", std::string(5000, 'q') + "end", FZipWriter::Deflated);
	deflated.LocalExtra = std::string(40, 'e');
	// The comment follows the end record, so that record lies 1000 bytes before the end of the
	// file and has to be searched for.
	zip.Comment = std::string(1000, 'c');

	Attach(Dir.Write("t.pk3", zip.Build()));
	ASSERT_EQ(Wads.NumLumps, 2u);
	// Members are sorted by name, so the one added second is lump 0.
	EXPECT_EQ(LumpBytes(0), std::string(5000, 'q') + "end");
	EXPECT_EQ(LumpBytes(1), "stored bytes");
}

TEST_F(ContainerZip, NamesAreFoldedCutAndSorted)
{
	FZipWriter zip;
	zip.Add("Zed.TXT", "1");
	zip.Add(std::string(300, 'n'), "2");
	zip.Add("SPRITES\\Vile^1.png", "3");
	zip.Add("acs/Lib.o", "4");
	zip.Add("hires/Deep/Pic.png", "5");
	zip.Add("sounds/dsPistol.lmp", "6");
	zip.Add("other/x.txt", "7");
	Attach(Dir.Write("t.pk3", zip.Build()));

	// Full names are lower case with forward slashes and at most 255 characters. The first
	// directory selects the namespace, and one that is not recognised gives -1 and no short name.
	// A ^ in the file name becomes a backslash in the short name only.
	const std::vector<std::string> expected = {
		"LIB|acs/lib.o|4", "PIC|hires/deep/pic.png|10", std::string(8, 'N') + "|" + std::string(255, 'n') + "|0",
		"|other/x.txt|-1", "DSPISTOL|sounds/dspistol.lmp|12", "VILE\\1|sprites/vile^1.png|1", "ZED|zed.txt|0"};
	std::vector<std::string> got;
	for (const FLumpRecord &r : Wads.Lumps)
		got.push_back(std::string(r.ShortName) + "|" + r.FullName + "|" + std::to_string(r.Namespace));
	EXPECT_EQ(got, expected);
}

TEST_F(ContainerZip, UnreadableMembersAreReportedAndLeftOut)
{
	FZipWriter zip;
	// A folder entry is left out without a message, unlike the two members after it.
	zip.Folder("docs/");
	zip.Add("crypt.txt", "c").Flags = FZipWriter::FlagEncrypted;
	// Method 12 is neither stored nor deflated.
	zip.Add("odd.txt", "o", 12);
	zip.Add("ok.txt", "k");
	const std::string path = Dir.Write("t.pk3", zip.Build());

	EXPECT_EQ(Attach(path), " adding " + path + "\n" + path + ": 'crypt.txt' is encrypted. Encryption is not supported.\n" +
		"\n: " + path + ": 'odd.txt' uses an unsupported compression algorithm.\n" + "\n");
	ASSERT_EQ(Wads.NumLumps, 1u);
	EXPECT_STREQ(Wads.Lumps[0].FullName, "ok.txt");
	// Four entries went in and one lump came out, so the file's range must be cut to the lumps
	// that were kept.
	EXPECT_EQ(Wads.Files[0]->LastLump, 0);
}

TEST_F(ContainerZip, RootWadsFollowTheirPackageAsFilesOfTheirOwn)
{
	FZipWriter zip;
	zip.Add("extra.wad", FWadWriter().Lump("EXTRA", "e").Build());
	zip.Add("maps/map01.wad", "m");
	zip.Add("packed.wad", FWadWriter().Lump("PACKED", std::string(3000, 'p')).Build(), FZipWriter::Deflated);
	zip.Add("a.wad.wad", "not a root WAD: .wad occurs before the end");
	zip.Add("zlump", "z");
	const std::string other = Dir.Write("first.wad", FWadWriter().Lump("FIRST").Build());
	const std::string path = Dir.Write("t.pk3", zip.Build());

	Attach(other);
	const std::string printed = Attach(path);
	EXPECT_EQ(printed, " adding " + path + "\n adding " + path + ":extra.wad (1 lumps)\n adding " + path +
		":packed.wad (1 lumps)\n");
	// Root WADs are not listed among the package's own lumps. Their contents come after all of
	// those, under file numbers 2 and 3, so the package's three lumps are 1 to 3, EXTRA is 4 and
	// PACKED is 5.
	EXPECT_EQ(Layout(), (std::vector<std::string>{"FIRST:0:0", "A.WAD:0:1", ":-1:1", "ZLUMP:0:1", "EXTRA:0:2",
		"PACKED:0:3"}));
	ASSERT_EQ(Wads.Files.Size(), 4u);
	EXPECT_EQ(std::string(Wads.Files[2]->Path), path + ":extra.wad");
	EXPECT_EQ(Wads.Files[3]->FirstLump, 5);
	EXPECT_EQ(LumpBytes(5), std::string(3000, 'p'));
	// EXTRA is held without compression, yet a lump inside a root WAD does not count as an
	// uncompressed file.
	EXPECT_FALSE(IsUncompressedFile(4));

	// The name of a root WAD is cut to 255 characters in all.
	Wads.Clear();
	// From the slash on, the package name has 245 characters and the colon with the member name
	// adds 23. That is 268, over the limit however short the temporary directory's path is, while
	// the file name itself stays at 244.
	const std::string deep = Dir.Path() + "/" + std::string(240, 'd') + ".pk3";
	FZipWriter longNamed;
	longNamed.Add("a-long-member-name.wad", FWadWriter().Lump("X").Build());
	// Dir.Write takes a name relative to the directory, so the path and the slash are cut off
	// again.
	Dir.Write(deep.substr(Dir.Path().size() + 1), longNamed.Build());
	Attach(deep);
	ASSERT_EQ(Wads.Files.Size(), 2u);
	EXPECT_EQ(strlen(Wads.Files[1]->Path), 255u);
}

class ContainerDamaged : public FResourceTest
{
};

struct FDamageCase
{
	const char *Label;
	const char *File;
	std::string Contents;
	std::string Message;  // printed somewhere in the attach
	// Number of files left in Wads: 0 when the whole file is refused, 1 when a package loads
	// without its bad member, 2 when a root WAD loads as well.
	unsigned int Files;
	std::vector<std::string> Lumps;  // short names or full names of what loaded
};

std::vector<FDamageCase> DamageCases()
{
	std::vector<FDamageCase> cases;
	// The undamaged file is 48 bytes long: a 12-byte header, four bytes of data and two 16-byte
	// entries. The callback overrides fields before the bytes are built.
	auto wad = [](const std::function<void(FWadWriter &)> &damage) {
		FWadWriter w;
		w.Lump("GOOD", "gg").Lump("BAD", "bb");
		damage(w);
		return w.Build();
	};
	const char *wadDirectory = "its directory does not fit in the file; not loaded";
	const char *wadLump = "lump BAD lies outside the file; not loaded";
	cases.push_back({"huge wad count", "c.wad", wad([](FWadWriter &w) { w.Count = 0x10000000; }), wadDirectory, 0, {}});
	// At 16 bytes an entry, a count of 0x10000001 comes to 16 in 32-bit arithmetic and would look
	// like a directory that fits. The count 0x10000000 of the case before comes to 0.
	cases.push_back({"wad count wrapping 32 bits", "c.wad", wad([](FWadWriter &w) { w.Count = 0x10000001; }),
		wadDirectory, 0, {}});
	cases.push_back({"wad directory past the end", "c.wad", wad([](FWadWriter &w) { w.DirectoryOffset = 1000; }),
		wadDirectory, 0, {}});
	// With a count of 0 there is nothing to read, so only the check on the offset itself can
	// refuse this file.
	cases.push_back({"wad directory at 2^31", "c.wad",
		wad([](FWadWriter &w) { w.DirectoryOffset = 0x80000000u; w.Count = 0; }), wadDirectory, 0, {}});
	cases.push_back({"wad lump past the end", "c.wad", wad([](FWadWriter &w) { w.Last().Offset = 60; }), wadLump, 0, {}});
	cases.push_back({"wad lump size at 2^31", "c.wad", wad([](FWadWriter &w) { w.Last().Size = 0x80000000u; }),
		wadLump, 0, {}});
	// Offset and size are each below 2^31, but their sum is 0x80000010, which is negative in a
	// signed 32-bit integer and would pass for a position inside the file.
	cases.push_back({"wad lump wrapping 32 bits", "c.wad",
		wad([](FWadWriter &w) { w.Last().Offset = 0x7FFFFFF0u; w.Last().Size = 0x20; }), wadLump, 0, {}});
	// An empty lump has no bytes to read, so its offset may point past the end. It must still be
	// below 2^31, as the next case shows.
	cases.push_back({"empty wad lump anywhere below 2^31", "c.wad",
		wad([](FWadWriter &w) { w.Last().Offset = 0x7FFFFFFFu; w.Last().Size = 0; }), " (2 lumps)", 1,
		{"GOOD", "BAD"}});
	cases.push_back({"empty wad lump at 2^31", "c.wad",
		wad([](FWadWriter &w) { w.Last().Offset = 0x80000000u; w.Last().Size = 0; }), wadLump, 0, {}});

	FGrpWriter grp;
	grp.Add("GOOD.DAT", "g").Add("BAD.DAT", "b");
	// Sixteen bytes an entry times this count is 2^33, whose low 32 bits are zero.
	grp.Count = 0x20000000;
	cases.push_back({"huge grp count", "c.grp", grp.Build(), wadDirectory, 0, {}});
	// Dropping the override lets the writer state the real count again, so the next case has only
	// its own damage.
	grp.Count.reset();
	// The last entry has one byte of data at the very end of the file, so a size of 2 overshoots
	// by a single byte.
	grp.Last().Size = 2;
	cases.push_back({"grp entry past the end", "c.grp", grp.Build(), "lump BAD.DAT lies outside the file", 0, {}});

	FRffWriter rff;
	rff.Add("GOOD", "RAW", "g").Add("BAD", "SFX", "b");
	// RFF entries take 48 bytes, and 48 times this count is three times 2^32, again zero in 32
	// bits.
	rff.Count = 0x10000000;
	cases.push_back({"huge rff count", "c.rff", rff.Build(), wadDirectory, 0, {}});
	rff.Count.reset();
	rff.DirectoryOffset = 0x80000000u;
	cases.push_back({"rff directory at 2^31", "c.rff", rff.Build(), wadDirectory, 0, {}});
	rff.DirectoryOffset.reset();
	rff.Last().Offset = 5000;
	cases.push_back({"rff entry past the end", "c.rff", rff.Build(), "lump BAD.SFX lies outside the file", 0, {}});

	auto zip = [](const std::function<void(FZipWriter &)> &damage) {
		FZipWriter z;
		z.Add("good.txt", "g");
		z.Add("bad.txt", "b");
		damage(z);
		return z.Build();
	};
	const char *corrupt = ": ZIP file corrupt!";
	// The signature alone marks this as a zip, but four bytes cannot hold the 22-byte end record.
	cases.push_back({"zip too short", "c.pk3", "PK\x03\x04", corrupt, 0, {}});
	cases.push_back({"zip without end record", "c.pk3", "PK\x03\x04" + std::string(5000, 'x'), corrupt, 0, {}});
	cases.push_back({"zip directory past the end", "c.pk3", zip([](FZipWriter &z) { z.DirectoryOffset = 0x7FFFFF00u; }),
		corrupt, 0, {}});
	cases.push_back({"zip directory size past the end", "c.pk3",
		zip([](FZipWriter &z) { z.DirectorySize = 0xFFFFFFFFu; }), corrupt, 0, {}});
	cases.push_back({"zip on another disk", "c.pk3", zip([](FZipWriter &z) { z.ThisDisk = 1; }),
		": Multipart Zip files are not supported.", 0, {}});
	cases.push_back({"zip directory on another disk", "c.pk3", zip([](FZipWriter &z) { z.DirectoryDisk = 1; }),
		": Multipart Zip files are not supported.", 0, {}});
	cases.push_back({"zip entry counts differ", "c.pk3", zip([](FZipWriter &z) { z.EntriesHere = 1; }),
		": Multipart Zip files are not supported.", 0, {}});
	// Both counts are raised together, since a difference between them would be refused as a
	// multipart file. The two real entries are kept and only the third is missed.
	cases.push_back({"zip entries past the directory", "c.pk3",
		zip([](FZipWriter &z) { z.EntriesHere = z.TotalEntries = 3; }),
		": the central directory ends inside entry 3 of 3.", 1, {"bad.txt", "good.txt"}});
	// The stated size covers two fixed parts of 46 bytes, the names of 8 and 7 bytes and three of
	// the comment's seven bytes. The directory thus ends inside the second entry, and only the
	// first is kept.
	cases.push_back({"zip name past the directory", "c.pk3",
		zip([](FZipWriter &z) { z.Members.back().Comment = "comment"; z.DirectorySize = 46 * 2 + 8 + 7 + 3; }),
		": the central directory ends inside entry 2 of 2.", 1, {"good.txt"}});
	cases.push_back({"zip local header past the end", "c.pk3",
		zip([](FZipWriter &z) { z.Members.back().LocalHeader = 0x7FFFFFF0u; }),
		": 'bad.txt' is damaged: its local header lies outside the package.", 1, {"good.txt"}});
	cases.push_back({"zip stored sizes differ", "c.pk3", zip([](FZipWriter &z) { z.Members.back().Size = 5000; }),
		": 'bad.txt' is damaged: its stored sizes differ.", 1, {"good.txt"}});
	// Deflate expands by a factor of about 1032 at most, so the single packed byte cannot give
	// 0x10000000 bytes.
	cases.push_back({"zip deflated size beyond deflate", "c.pk3",
		zip([](FZipWriter &z) {
			z.Members.back().Method = FZipWriter::Deflated;
			z.Members.back().Size = 0x10000000;
		}),
		": 'bad.txt' is damaged: its size is more than deflate can give.", 1, {"good.txt"}});
	// Both sizes are set alike so that the member passes the comparison of stored sizes and fails
	// on the size alone.
	cases.push_back({"zip size at 2^31", "c.pk3",
		zip([](FZipWriter &z) { z.Members.back().Size = z.Members.back().PackedSize = 0x80000000u; }),
		": 'bad.txt' is damaged: its size is too large.", 1, {"good.txt"}});

	// A root WAD whose local header claims a 65535-byte extra field.
	FZipWriter rooted;
	rooted.Add("in.wad", FWadWriter().Lump("INNER").Build());
	rooted.Add("outer", "o");
	std::string badLocal = rooted.Build();
	// The first member's local header starts at byte 0 and keeps its extra length at byte 28. The
	// central directory is untouched, so the damage shows only when the data is looked up.
	PatchLE16(badLocal, 28, 0xFFFF);
	cases.push_back({"root wad with a bad local header", "c.pk3", badLocal,
		": 'in.wad' is damaged: its data lies outside the package.", 1, {"outer"}});

	// A root WAD whose deflate stream is damaged.
	FZipWriter broken;
	broken.Add("in.wad", FWadWriter().Lump("INNER", std::string(500, 'i')).Build(), FZipWriter::Deflated);
	std::string badStream = broken.Build();
	// The stream starts after the 30-byte header and the six letters of "in.wad". In 0xFF the
	// block type bits are both set, a value that deflate reserves, so decoding fails at the first
	// block.
	badStream[30 + 6] = char(0xFF);
	// The package itself still counts as a loaded file, though it has no lumps.
	cases.push_back({"root wad with a damaged stream", "c.pk3", badStream,
		": 'in.wad' is damaged: Corrupt zlib stream", 1, {}});

	// A package whose root WAD is a package with a root WAD of its own: the
	// inner package loads, its root WAD does not.
	FZipWriter innermost;
	innermost.Add("deeper.wad", FWadWriter().Lump("DEEP").Build());
	innermost.Add("innerlmp", "i");
	FZipWriter outer;
	// The member is named .wad but holds a zip and is loaded as one, so the content decides the
	// kind and not the name. Its deeper.wad is neither attached nor listed as a lump.
	outer.Add("inner.wad", innermost.Build());
	outer.Add("outerlmp", "o");
	cases.push_back({"package nesting itself", "c.pk3", outer.Build(), ":inner.wad\n", 2, {"outerlmp", "innerlmp"}});
	return cases;
}

TEST_F(ContainerDamaged, DamagedFilesAreReportedNeverReadOutOfBounds)
{
	for (const FDamageCase &c : DamageCases())
	{
		SCOPED_TRACE(c.Label);
		Wads.Clear();
		const std::string path = Dir.Write(c.File, c.Contents);
		const std::string printed = Attach(path);
		EXPECT_NE(printed.find(c.Message), std::string::npos) << printed;
		EXPECT_EQ(Wads.Files.Size(), c.Files);
		std::vector<std::string> names;
		// WAD lumps have no full name, so their short name is compared instead.
		for (const FLumpRecord &r : Wads.Lumps)
			names.push_back(r.FullName != nullptr ? r.FullName : r.ShortName);
		EXPECT_EQ(names, c.Lumps);
	}
}

TEST_F(ContainerDamaged, RefusedFilesNameThemselvesInColourAndLoadingGoesOn)
{
	const std::string good = Dir.Write("a.wad", FWadWriter().Lump("PLAYPAL", "abc").Build());
	FWadWriter huge;
	huge.Lump("PLAYPAL", "ghi");
	huge.Count = 0x10000000;
	const std::string bad = Dir.Write("c.wad", huge.Build());

	const std::string printed = LoadAll({good, bad});
	// The refusal starts a line of its own with the colour code before the path, after the "
	// adding" line has been ended.
	EXPECT_NE(printed.find(" adding " + bad + "\n\x1cG" + bad + ": its directory does not fit"), std::string::npos)
		<< printed;
	EXPECT_EQ(Wads.Files.Size(), 1u);
	// The refused file also had a PLAYPAL, so a single record of file 0 shows that nothing of it
	// was kept.
	EXPECT_EQ(Layout(), std::vector<std::string>{"PLAYPAL:0:0"});
}

}  // namespace

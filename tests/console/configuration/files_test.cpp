// Whole files, the user directory, response files and screenshots: the file
// names, and PCX files decoded back and compared with the pixels.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/m_files.h"
#include "console/m_screenshot.h"
#include "core/files.h"
#include "core/m_png.h"
#include "core/m_argv.h"
#include "game/d_gameprofile.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "platform/i_error.h"
#include "platform/i_main.h"
#include "tests/support/capture.h"
#include "tests/support/pngwriter.h"
#include "tests/support/tempdir.h"

namespace
{
// Copies the arguments from index from to the end into a vector, so that a test can compare a
// whole list in one check. The result is empty when from is at or past the count.
std::vector<std::string> ArgsOf(const DArgs &args, int from = 0)
{
	std::vector<std::string> list;
	for (int i = from; i < args.ArgCount(); ++i)
		list.push_back(args.ArgAt(i));
	return list;
}

// Index 0 takes the place of the program name, as in main, so callers put a name such as "quorl"
// first.
void SetArgs(const std::vector<std::string> &args)
{
	std::vector<const char *> argv;
	for (const std::string &arg : args)
		argv.push_back(arg.c_str());
	ProgramArgs.SetFromArgv(int(argv.size()), argv.data());
}

// Pitch is the distance in bytes from one row to the next and may be larger than the bytes of the
// visible pixels. Pixels holds Pitch x Height bytes, and Kind is one of the SSP_ values.
struct FImage
{
	int Width;
	int Height;
	int Pitch;
	int Kind;
	std::vector<uint8_t> Pixels;
};

// Runs longer than 63, single bytes above 191 and runs of them, and a pitch
// wider than the picture.
FImage PalettedImage(int width, int height)
{
	FImage image{width, height, width + 16, SSP_Paletted, {}};
	// The 16 spare bytes after each row keep this filler, so an encoder that stepped by the width
	// instead of the pitch would put 0xEE into the picture.
	image.Pixels.assign(size_t(image.Pitch) * height, 0xEE);
	for (int y = 0; y < height; ++y)
	{
		for (int x = 0; x < width; ++x)
		{
			// Columns 0 to 99 hold one value per row, a run of 100 that has to be split as 63 +
			// 37. Columns 100 to 199 rise by 7 per pixel, so no two neighbours are equal there and
			// some values pass 0xC0. The rest is 0xC8, both a long run and a value that cannot
			// stand as a plain byte.
			uint8_t value = uint8_t(y % 7);
			if (x >= 100 && x < 200)
				value = uint8_t(x * 7 + y);
			else if (x >= 200)
				value = 0xC8;
			image.Pixels[size_t(y) * image.Pitch + x] = value;
		}
	}
	return image;
}

// Three bytes per pixel for SSP_RGB and four otherwise, with four spare bytes at the end of each
// row.
FImage TrueColorImage(int width, int height, int kind)
{
	const int step = kind == SSP_RGB ? 3 : 4;
	FImage image{width, height, width * step + 4, kind, {}};
	image.Pixels.assign(size_t(image.Pitch) * height, 0);
	// As 37 is odd, any 256 bytes in a row are all different (11, 48, 85 and so on). The pictures
	// used here are smaller than that, so a swapped channel or a wrong row start cannot match by
	// chance. The spare bytes get the pattern too.
	for (size_t i = 0; i < image.Pixels.size(); ++i)
		image.Pixels[i] = uint8_t(i * 37 + 11);
	return image;
}

// Entry i: blue i, green 255 - i, red i ^ 0x5A, and an unused byte.
std::vector<uint8_t> KnownPalette()
{
	std::vector<uint8_t> palette(1024);
	for (int i = 0; i < 256; ++i)
	{
		// For any i these three values differ from each other, so two swapped channels show up in
		// every entry. Entry 7 is blue 7, green 248, red 0x5D.
		palette[i * 4 + 0] = uint8_t(i);
		palette[i * 4 + 1] = uint8_t(255 - i);
		palette[i * 4 + 2] = uint8_t(i ^ 0x5A);
		palette[i * 4 + 3] = 0x77;
	}
	return palette;
}

// Reads a 16-bit little-endian number byte by byte, whatever the alignment: 0x40 0x01 gives 320.
int Word(const uint8_t *at)
{
	return at[0] | at[1] << 8;
}

// Decodes a PCX file as a reader of the format would, checking the header as
// it goes; the scan lines hold planes x bytes-per-line bytes each.
struct FDecoded
{
	// Stays 0 when the file is too short for a header, which makes the plane check in
	// CheckDecodesBack stop there.
	int Planes = 0;
	int BytesPerLine = 0;
	// Plane p of row y starts at (y * Planes + p) * BytesPerLine.
	std::vector<uint8_t> Lines;
	std::vector<uint8_t> Palette;  // red, green, blue
};

// Uses EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
// function that returns one. Where going on would read past the file, it returns what it has
// decoded so far.
FDecoded DecodePCX(const TArray<uint8_t> &file, int width, int height)
{
	FDecoded decoded;
	const uint8_t *data = file.Data();
	const size_t size = file.Size();
	EXPECT_GE(size, 128u);
	if (size < 128)
		return decoded;
	EXPECT_EQ(data[0], 10);
	EXPECT_EQ(data[1], 5);
	EXPECT_EQ(data[2], 1);
	EXPECT_EQ(data[3], 8);
	EXPECT_EQ(Word(data + 4), 0);
	EXPECT_EQ(Word(data + 6), 0);
	// The header holds the last column and row, not the size: a 320x200 picture has 319 and 199.
	EXPECT_EQ(Word(data + 8), width - 1);
	EXPECT_EQ(Word(data + 10), height - 1);
	EXPECT_EQ(Word(data + 12), 75);
	EXPECT_EQ(Word(data + 14), 75);
	// The zero checks leave out bytes 65 to 69, which hold the plane count, the bytes per line and
	// the word that has to be 1.
	for (int i = 16; i < 65; ++i)
		EXPECT_EQ(data[i], 0) << i;
	EXPECT_EQ(Word(data + 68), 1);
	for (int i = 70; i < 128; ++i)
		EXPECT_EQ(data[i], 0) << i;
	decoded.Planes = data[65];
	decoded.BytesPerLine = Word(data + 66);
	// Lines are padded to an even length: 320 stays 320, 321 becomes 322 and 5 becomes 6.
	EXPECT_EQ(decoded.BytesPerLine, (width + 1) & ~1);

	size_t at = 128;
	// Rows are decoded across all their planes at once, so a run may pass from one plane into the
	// next but not into the next row.
	const size_t lineBytes = size_t(decoded.Planes) * decoded.BytesPerLine;
	for (int y = 0; y < height; ++y)
	{
		size_t filled = 0;
		while (filled < lineBytes)
		{
			if (at >= size)
			{
				ADD_FAILURE() << "file ends inside row " << y;
				return decoded;
			}
			size_t count = 1;
			uint8_t value = data[at++];
			// A byte with both top bits set is a run: its low six bits are the count, at most 63,
			// and the byte after it is the value. 0xC4 0x05 gives four fives. Any other byte
			// stands for itself.
			if ((value & 0xC0) == 0xC0)
			{
				count = value & 0x3F;
				if (at >= size)
				{
					ADD_FAILURE() << "run without its byte in row " << y;
					return decoded;
				}
				value = data[at++];
			}
			// Checked before the insert, so Lines never gets more than lineBytes for a row.
			if (filled + count > lineBytes)
			{
				ADD_FAILURE() << "run crosses the end of row " << y;
				return decoded;
			}
			decoded.Lines.insert(decoded.Lines.end(), count, value);
			filled += count;
		}
	}
	if (decoded.Planes == 1)
	{
		// A single-plane file ends with the byte 12 and 256 x 3 palette bytes, 769 in all.
		EXPECT_EQ(size, at + 769);
		// Without this return a short file would be read past its end below.
		if (size != at + 769)
			return decoded;
		EXPECT_EQ(data[at], 12);
		decoded.Palette.assign(data + at + 1, data + size);
		return decoded;
	}
	// With more planes there is no palette, and the file ends with the last row.
	EXPECT_EQ(size, at);
	return decoded;
}

// Encodes the image, decodes the result and compares it pixel by pixel. A failed ASSERT leaves
// only this helper, so the calling test still goes on to its next image.
void CheckDecodesBack(const FImage &image)
{
	const std::vector<uint8_t> palette = KnownPalette();
	TArray<uint8_t> file;
	ASSERT_TRUE(M_EncodePCX(file, image.Pixels.data(), image.Width, image.Height, image.Pitch, image.Kind,
		palette.data()));
	const FDecoded decoded = DecodePCX(file, image.Width, image.Height);
	const int planes = image.Kind == SSP_Paletted ? 1 : 3;
	ASSERT_EQ(decoded.Planes, planes);
	// The loops below index Lines by these sizes, so a wrong size has to stop here.
	ASSERT_EQ(decoded.Lines.size(), size_t(image.Height) * planes * decoded.BytesPerLine);

	// Where each plane's byte comes from within a pixel.
	const int step = image.Kind == SSP_Paletted ? 1 : image.Kind == SSP_RGB ? 3 : 4;
	// The planes come in the order red, green, blue. For SSP_BGRX they are taken from bytes 2, 1
	// and 0 of the pixel, for SSP_RGB from 0, 1 and 2. A paletted image uses only the first entry,
	// which is 0.
	const int source[3] = {image.Kind == SSP_BGRX ? 2 : 0, 1, image.Kind == SSP_BGRX ? 0 : 2};
	// Counted and checked once, so a broken picture gives one failure and not one for each of its
	// pixels.
	int mismatches = 0;
	for (int y = 0; y < image.Height; ++y)
	{
		for (int plane = 0; plane < planes; ++plane)
		{
			const uint8_t *line = decoded.Lines.data() + (size_t(y) * planes + plane) * decoded.BytesPerLine;
			for (int x = 0; x < image.Width; ++x)
			{
				const uint8_t expected = image.Pixels[size_t(y) * image.Pitch + x * step + source[plane]];
				mismatches += line[x] != expected;
			}
			// An odd width leaves one padding byte at the end of each plane's line, and it has to
			// be zero.
			if (image.Width & 1)
				mismatches += line[image.Width] != 0;
		}
	}
	EXPECT_EQ(mismatches, 0);

	if (planes != 1)
		return;
	ASSERT_EQ(decoded.Palette.size(), 768u);
	for (int i = 0; i < 256; ++i)
	{
		// The file's palette runs red, green, blue, while KnownPalette puts blue first and has a
		// fourth byte.
		EXPECT_EQ(decoded.Palette[i * 3 + 0], uint8_t(i ^ 0x5A)) << i;
		EXPECT_EQ(decoded.Palette[i * 3 + 1], uint8_t(255 - i)) << i;
		EXPECT_EQ(decoded.Palette[i * 3 + 2], uint8_t(i)) << i;
	}
}

// Sends screenshots to a temporary directory as PCX files and fixes the time, so that the tests
// can state the full file names.
class Screenshots : public testing::Test
{
protected:
	void SetUp() override
	{
		C_SetCVarByName("screenshot_dir", Dir.Path().c_str());
		C_SetCVarByName("screenshot_type", "pcx");
		GameProfile.GameType = GAME_Tesk;
		// tm_year counts from 1900 and tm_mon from 0, so this is 5 March 2024, 07:08:09, which
		// appears in names as 20240305_070809.
		When.tm_year = 2024 - 1900;
		When.tm_mon = 2;
		When.tm_mday = 5;
		When.tm_hour = 7;
		When.tm_min = 8;
		When.tm_sec = 9;
	}
	void TearDown() override
	{
		// The variables and the profile are global and would otherwise carry over into later
		// tests.
		C_SetCVarByName("screenshot_dir", "");
		C_SetCVarByName("screenshot_type", "png");
		C_SetCVarByName("screenshot_quiet", "false");
		GameProfile.GameType = GAME_Tesk;
	}

	// Returns the text printed during the call, by which the tests tell a shot that was taken from
	// one that failed.
	std::string Write(const std::string &path, const FImage &image)
	{
		const std::vector<uint8_t> palette = KnownPalette();
		FOutputCapture out(1);
		M_WriteScreenshot(path.c_str(), image.Pixels.data(), image.Width, image.Height, image.Pitch, image.Kind,
			palette.data());
		return out.Finish();
	}

	FTempDir Dir;
	struct tm When = {};
};
}  // namespace

TEST(WholeFiles, WriteAndReadBack)
{
	FTempDir dir;
	const std::string path = dir.File("demo.lmp");
	// The zero bytes inside would cut the data short if it were handled as a string. sizeof counts
	// the closing zero as well, so 6 bytes are written and 6 must come back.
	const char bytes[] = "a\0b\0c";
	ASSERT_TRUE(M_WriteWholeFile(path.c_str(), bytes, sizeof(bytes)));
	uint8_t *read = nullptr;
	ASSERT_EQ(M_ReadWholeFile(path.c_str(), &read), int(sizeof(bytes)));
	EXPECT_EQ(memcmp(read, bytes, sizeof(bytes)), 0);
	// The buffer belongs to the caller and is released with free.
	free(read);

	// The directory does not exist, so the write fails, and the file written before stays as it
	// was.
	EXPECT_FALSE(M_WriteWholeFile(dir.File("nodir/demo.lmp").c_str(), bytes, sizeof(bytes)));
	EXPECT_EQ(ReadFileText(path), std::string(bytes, sizeof(bytes)));
}

TEST(WholeFiles, UnreadableFilesRaiseTheError)
{
	FTempDir dir;
	// A sparse file larger than a length can hold: refused before anything
	// of its size is allocated.
	const std::string huge = dir.File("huge");
	const int fd = open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
	ASSERT_GE(fd, 0);
	// 3 << 30 is 3221225472, more than the 2147483647 a 32-bit int can hold. Where the file system
	// refuses such a size, this case is left out.
	const bool sparse = ftruncate(fd, off_t(3) << 30) == 0;
	close(fd);

	// A missing file and a directory have to fail in the same way as the file that is too large.
	std::vector<std::string> paths = {dir.File("missing"), dir.Path()};
	if (sparse)
		paths.push_back(huge);
	for (const std::string &path : paths)
	{
		uint8_t *read = nullptr;
		try
		{
			M_ReadWholeFile(path.c_str(), &read);
			ADD_FAILURE() << path;
		}
		catch (const CRecoverableError &error)
		{
			EXPECT_EQ(std::string(error.GetMessage()), "Couldn't read file " + path);
		}
		// The pointer is still null after the throw, so the caller has nothing to free.
		EXPECT_EQ(read, nullptr);
	}
}

TEST(WholeFiles, UserFilePath)
{
	FTempDir dir;
	char saved[PATH_MAX];
	// ProgramDirectory is global, so it is put back at the end of the test.
	strcpy(saved, ProgramDirectory);
	snprintf(ProgramDirectory, sizeof(ProgramDirectory), "%s/user", dir.Path().c_str());

	// With true only the path is built; the stat below shows that no directory was made.
	EXPECT_EQ(std::string(M_UserFilePath("x.cfg", true).GetChars()), dir.File("user/x.cfg"));
	struct stat info;
	EXPECT_NE(stat(dir.File("user").c_str(), &info), 0);

	// With false the missing directory is made as well, open to its owner only.
	EXPECT_EQ(std::string(M_UserFilePath("x.cfg", false).GetChars()), dir.File("user/x.cfg"));
	ASSERT_EQ(stat(dir.File("user").c_str(), &info), 0);
	EXPECT_TRUE(S_ISDIR(info.st_mode));
	EXPECT_EQ(info.st_mode & 0777, 0700u);
	strcpy(ProgramDirectory, saved);
}

TEST(ResponseFiles, Splitting)
{
	// A quote starts a new argument even in the middle of a word, so a"b c"d gives three. Inside
	// quotes \" becomes a plain quote while any other backslash stays, and a quote that is never
	// closed takes the rest of the text. Line ends and tabs separate like blanks, and empty text
	// gives no arguments.
	const struct
	{
		std::string Text;
		std::vector<std::string> Args;
	} cases[] = {
		{"-warp 1 \"two words\"", {"-warp", "1", "two words"}},
		{"\t-a\r\n\n-b  ", {"-a", "-b"}},
		{"a\"b c\"d", {"a", "b c", "d"}},
		{"\"say \\\"hi\\\" \\x\"", {"say \"hi\" \\x"}},
		{"\"runs to the end", {"runs to the end"}},
		{"", {}},
	};
	for (const auto &c : cases)
	{
		DArgs args;
		M_SplitResponseText(c.Text.data(), c.Text.size(), args);
		EXPECT_EQ(ArgsOf(args), c.Args) << c.Text;
	}
}

TEST(ResponseFiles, OnlyTheFirstThatOpensIsExpanded)
{
	FTempDir dir;
	const std::string file = dir.Write("r", "-warp 1 \"two words\"");
	const std::string missing = dir.File("none");
	// The missing file comes first and is passed over, the next one opens and is expanded, and the
	// last stays as plain text although it names the same file.
	SetArgs({"quorl", "-a", "@" + missing, "@" + file, "-z", "@" + file});

	FOutputCapture out(1);
	M_ExpandResponseFiles();
	const std::string printed = out.Finish();
	// The words take the place of the argument that named the file, so -z still follows them.
	EXPECT_EQ(ArgsOf(ProgramArgs),
		(std::vector<std::string>{"quorl", "-a", "@" + missing, "-warp", "1", "two words", "-z", "@" + file}));
	// The count of 8 includes the program name, but the list below it starts with the argument
	// after that.
	EXPECT_EQ(printed, "No such response file (" + missing + ")!Found response file " + file +
		"!\n8 command-line args:\n-a\n@" + missing + "\n-warp\n1\ntwo words\n-z\n@" + file + "\n");

	// Without an @ argument nothing is printed and nothing changes.
	SetArgs({"quorl", "-a"});
	FOutputCapture quiet(1);
	M_ExpandResponseFiles();
	EXPECT_EQ(quiet.Finish(), "");
	EXPECT_EQ(ArgsOf(ProgramArgs), (std::vector<std::string>{"quorl", "-a"}));
}

TEST(PCX, RunsAndPadding)
{
	// 130 equal bytes split into 63 + 63 + 4, that is 0xFF, 0xFF and 0xC4 before the value. The
	// last byte of 64 is left over and stands alone. 0xC5 needs a run of one, as it would read as
	// a count itself, while 0xBF is the largest value that can stand alone. The padding zero after
	// three sevens is no part of their run.
	const struct
	{
		std::vector<uint8_t> Row;
		std::vector<uint8_t> Encoded;
	} cases[] = {
		{std::vector<uint8_t>(130, 0x05), {0xFF, 0x05, 0xFF, 0x05, 0xC4, 0x05}},
		{std::vector<uint8_t>(64, 0x01), {0xFF, 0x01, 0x01}},
		{{0x10, 0xC5}, {0x10, 0xC1, 0xC5}},
		{{0xBF, 0xC0, 0xC0, 0xBF}, {0xBF, 0xC2, 0xC0, 0xBF}},
		{{0x07, 0x07, 0x07}, {0xC3, 0x07, 0x00}},
	};
	const std::vector<uint8_t> palette = KnownPalette();
	for (const auto &c : cases)
	{
		TArray<uint8_t> file;
		ASSERT_TRUE(M_EncodePCX(file, c.Row.data(), int(c.Row.size()), 1, int(c.Row.size()), SSP_Paletted,
			palette.data()));
		// Header, encoded row and palette. It is asserted because the next line reads that many
		// bytes.
		ASSERT_EQ(file.Size(), 128 + c.Encoded.size() + 769);
		EXPECT_EQ(std::vector<uint8_t>(file.Data() + 128, file.Data() + 128 + c.Encoded.size()), c.Encoded);
	}
}

TEST(PCX, DecodesBackToThePixels)
{
	// Even and odd widths are both covered, since only an odd one gets a padding byte.
	CheckDecodesBack(PalettedImage(320, 200));
	CheckDecodesBack(PalettedImage(321, 200));
	CheckDecodesBack(TrueColorImage(5, 3, SSP_RGB));
	CheckDecodesBack(TrueColorImage(6, 2, SSP_RGB));
	CheckDecodesBack(TrueColorImage(5, 3, SSP_BGRX));
}

TEST_F(Screenshots, NumberedNames)
{
	const std::string base = Dir.File("Screenshot_Tesk_20240305_070809");
	const std::string first = M_ScreenshotPath(nullptr, &When).GetChars();
	EXPECT_EQ(first, base + ".pcx");
	EXPECT_EQ(Write(first, PalettedImage(320, 200)), "Captured " + first + "\n");

	// A second one in the same second.
	const std::string second = M_ScreenshotPath("", &When).GetChars();
	EXPECT_EQ(second, base + "_01.pcx");
	Write(second, PalettedImage(320, 200));
	EXPECT_TRUE(FileExists(second.c_str()));

	// Without a time a four-digit number takes the place of the date.
	EXPECT_EQ(std::string(M_ScreenshotPath(nullptr, nullptr).GetChars()), Dir.File("Screenshot_Tesk_0000.pcx"));
	// A given name is used as it is, without screenshot_dir, and gets an extension only if it has
	// none.
	EXPECT_EQ(std::string(M_ScreenshotPath("shot", &When).GetChars()), "shot.pcx");
	EXPECT_EQ(std::string(M_ScreenshotPath("shot.bmp", &When).GetChars()), "shot.bmp");
	// For this game type the name has no game part.
	GameProfile.GameType = 16;
	EXPECT_EQ(std::string(M_ScreenshotPath(nullptr, &When).GetChars()), Dir.File("Screenshot_20240305_070809.pcx"));
	// The type is matched without regard to case and the extension stays lower case. An unknown
	// type such as jpg falls back to png.
	C_SetCVarByName("screenshot_type", "PCX");
	EXPECT_EQ(std::string(M_ScreenshotPath(nullptr, &When).GetChars()), Dir.File("Screenshot_20240305_070809.pcx"));
	C_SetCVarByName("screenshot_type", "jpg");
	EXPECT_EQ(std::string(M_ScreenshotPath(nullptr, &When).GetChars()), Dir.File("Screenshot_20240305_070809.png"));
}

TEST_F(Screenshots, WrittenFileAndFailures)
{
	const std::string path = M_ScreenshotPath(nullptr, &When).GetChars();
	const FImage image = PalettedImage(320, 200);
	Write(path, image);
	const std::string written = ReadFileText(path);
	TArray<uint8_t> expected;
	const std::vector<uint8_t> palette = KnownPalette();
	ASSERT_TRUE(M_EncodePCX(expected, image.Pixels.data(), 320, 200, image.Pitch, SSP_Paletted, palette.data()));
	// The file holds just the bytes that M_EncodePCX gives for the same picture.
	EXPECT_EQ(written, std::string(reinterpret_cast<const char *>(expected.Data()), expected.Size()));

	// A name that is taken is never written over.
	EXPECT_EQ(Write(path, PalettedImage(321, 200)), "Could not create screenshot.\n");
	EXPECT_EQ(ReadFileText(path), written);
	EXPECT_EQ(Write(Dir.File("nodir/shot.pcx"), image), "Could not open " + Dir.File("nodir/shot.pcx") + "\n");

	// No screen to take it from.
	FOutputCapture out(1);
	M_ScreenShot(nullptr);
	C_SetCVarByName("screenshot_quiet", "true");
	M_ScreenShot(nullptr);
	// Two calls but one message: the second ran with screenshot_quiet set.
	EXPECT_EQ(out.Finish(), "Could not create screenshot.\n");
}

// The handheld's FAT card has no hard links; screenshots are still taken,
// and a taken name is still never written over.
TEST_F(Screenshots, TakenOnAFileSystemWithoutHardLinks)
{
	// FailLinks sets a switch shared by all writers. The destructor turns it off however the test
	// is left, so later tests get their links back.
	struct FLinksBack
	{
		~FLinksBack() { FSafeFileWriter::FailLinks(false); }
	} linksBack;
	FSafeFileWriter::FailLinks(true);
	const std::string path = M_ScreenshotPath(nullptr, &When).GetChars();
	EXPECT_EQ(Write(path, PalettedImage(320, 200)), "Captured " + path + "\n");
	const std::string written = ReadFileText(path);
	EXPECT_FALSE(written.empty());
	EXPECT_EQ(Write(path, PalettedImage(321, 200)), "Could not create screenshot.\n");
	EXPECT_EQ(ReadFileText(path), written);
}

TEST_F(Screenshots, PngOfAPalettedScreen)
{
	C_SetCVarByName("screenshot_type", "png");
	const std::string path = M_ScreenshotPath(nullptr, &When).GetChars();
	EXPECT_EQ(path, Dir.File("Screenshot_Tesk_20240305_070809.png"));
	const FImage image = PalettedImage(320, 200);
	EXPECT_EQ(Write(path, image), "Captured " + path + "\n");
	const std::string written = ReadFileText(path);
	// When the variable names a directory, a copy of the picture is left there; otherwise this is
	// skipped.
	if (const char *keep = getenv("QUORL_TEST_OUT"))
	{
		FILE *copy = fopen((std::string(keep) + "/screenshot.png").c_str(), "wb");
		ASSERT_NE(copy, nullptr);
		fwrite(written.data(), 1, written.size(), copy);
		fclose(copy);
	}

	std::vector<std::string> listed;
	for (const FPngChunkView &chunk : PngListChunks(written))
	{
		EXPECT_TRUE(chunk.CrcOk) << chunk.Type;
		// The image data may be split over several IDAT chunks. Neighbouring ones are listed once,
		// so the expected order does not depend on how many there are.
		if (chunk.Type == "IDAT" && listed.back() == "IDAT")
			continue;
		// Text chunks are listed with their keyword, the part before the first zero byte.
		listed.push_back(chunk.Type == "tEXt" ? chunk.Type + " " + chunk.Data.substr(0, chunk.Data.find('\0'))
		                                      : chunk.Type);
		if (chunk.Type == "IHDR")
		{
			// 0x0140 is 320 and 0xC8 is 200, followed by 8 bits per pixel and colour type 3, a
			// palette. The length is given because the string holds zero bytes.
			EXPECT_EQ(chunk.Data, std::string("\0\0\x01\x40\0\0\0\xC8\x08\x03\0\0\0", 13));
		}
		if (chunk.Type == "PLTE")
		{
			ASSERT_EQ(chunk.Data.size(), 768u);
			// Entry 7 starts at byte 21, red first.
			EXPECT_EQ(uint8_t(chunk.Data[3 * 7]), 7 ^ 0x5A);
			EXPECT_EQ(uint8_t(chunk.Data[3 * 7 + 1]), 255 - 7);
			EXPECT_EQ(uint8_t(chunk.Data[3 * 7 + 2]), 7);
		}
		if (chunk.Type == "tEXt")
		{
			EXPECT_EQ(chunk.Data, std::string("Software\0Quorl2.2.0 (r748)", 26));
		}
	}
	EXPECT_EQ(listed, (std::vector<std::string>{"IHDR", "gAMA", "PLTE", "IDAT", "tEXt Software", "IEND"}));

	// The pixels come back row by row.
	FILE *file = fopen(path.c_str(), "rb");
	ASSERT_NE(file, nullptr);
	FPNGHandle *png = M_PngOpenAndList(file);
	ASSERT_NE(png, nullptr);
	std::vector<uint8_t> pixels(320 * 200);
	const uint32_t length = M_PngSeekChunk(png, MakeChunkId('I', 'D', 'A', 'T'));
	EXPECT_TRUE(M_PngInflateImage(png->File, pixels.data(), 320, 200, 320, 8, 3, 0, length));
	// The handle is freed first and leaves the stream open; closing that is up to the caller.
	M_FreePNGHandle(png);
	fclose(file);
	// Compares six rows, 0 to 185. Row y starts at y * 320 in the decoded picture but at y * 336
	// in the source, which has the wider pitch.
	for (int y = 0; y < 200; y += 37)
	{
		EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + y * 320, pixels.begin() + y * 320 + 320),
			std::vector<uint8_t>(image.Pixels.begin() + y * image.Pitch, image.Pixels.begin() + y * image.Pitch + 320))
			<< y;
	}

	// A taken name is never written over, nor is a shot made without a palette.
	EXPECT_EQ(Write(path, PalettedImage(321, 200)), "Could not create screenshot.\n");
	EXPECT_EQ(ReadFileText(path), written);
	FOutputCapture out(1);
	// A paletted picture cannot be written as PNG without its palette, and the failed attempt
	// leaves no file behind.
	M_WriteScreenshot(Dir.File("nopalette.png").c_str(), image.Pixels.data(), 320, 200, image.Pitch,
		SSP_Paletted, nullptr);
	EXPECT_EQ(out.Finish(), "Could not create screenshot.\n");
	EXPECT_FALSE(FileExists(Dir.File("nopalette.png").c_str()));
}

TEST(Screenshot, CommandAndGameDataNames)
{
	const int state = Game.GameState;
	Game.GameState = GS_FullConsole;
	// A screen has been shown: the request becomes the action at once.
	const int frames = D_FramesPresented;
	D_FramesPresented = 1;
	// Typed by the player, the command may name any path. From game data a plain name is accepted,
	// but an absolute path or one that climbs out through ".." is refused, as is writeini with
	// such a path.
	const struct
	{
		bool GameData;
		const char *Line;
		bool Requested;
	} cases[] = {
		{false, "screenshot", true},
		{false, "screenshot /tmp/shot", true},
		{true, "screenshot shot", true},
		{true, "screenshot /tmp/shot", false},
		{true, "screenshot a/../../shot", false},
		{true, "writeini /tmp/q.ini", false},
	};
	for (const auto &c : cases)
	{
		// Reset for each line, so a request left by the line before cannot pass for this one.
		Game.PendingAction = GA_Nothing;
		FOutputCapture out(1);
		{
			// The inner block ends the scope right after the command has run, before the output is
			// examined.
			FGameDataOriginScope origin(c.GameData);
			// The command gets a writable buffer, so the literal is copied first.
			std::string line = c.Line;
			C_RunCommandText(line.data(), 0);
		}
		const std::string printed = out.Finish();
		if (c.Requested)
			EXPECT_EQ(Game.PendingAction, GA_Screenshot) << c.Line;
		else
			EXPECT_NE(printed.find("refused"), std::string::npos) << c.Line << ": " << printed;
	}
	// The game state and frame count are global and are put back for the tests that follow.
	Game.PendingAction = GA_Nothing;
	Game.GameState = state;
	D_FramesPresented = frames;
}

// lumpdump on files made by Python's own struct and zipfile modules, so the
// loaders are checked against bytes the project's writers had no hand in:
// overriding and merging across WADs, a WAD refused for a count that cannot
// fit, start-up with nothing loaded, and a zip package with stored and deflated
// members, a folder entry and a long comment.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{

// A WAD here is a 12-byte header with the lump count and directory offset, then the data, then 16
// bytes per lump: offset, size and name. Lump data thus starts at 12. c.wad claims 0x10000000
// lumps but is 31 bytes long; that count times 16 is 2^32, which would wrap to 0 in 32 bits.
const char *const MakeWads = R"(import struct
def wad(fn, lumps, n=None):
    data = b''.join(d for _, d in lumps); ents = b''; pos = 12
    for name, d in lumps:
        ents += struct.pack('<II8s', pos, len(d), name.encode()); pos += len(d)
    open(fn, 'wb').write(b'PWAD' + struct.pack('<II', n or len(lumps), 12 + len(data)) + data + ents)
wad('a.wad', [('PLAYPAL', b'abc'), ('SS_START', b''), ('TROOA1', b'xy'), ('SS_END', b'')])
wad('b.wad', [('PLAYPAL', b'def'), ('S_START', b''), ('TROOB1', b'zz'), ('S_END', b'')])
wad('c.wad', [('PLAYPAL', b'ghi')], 0x10000000)
)";

// Members are stored unless a method is given, so only "readme" is deflated. The long comment
// follows the zip's end record, which a loader must therefore find by searching back from the end
// of the file.
const char *const MakeZip = R"(import zipfile
z = zipfile.ZipFile('t.pk3', 'w')
z.writestr('Sprites/TROOA1.png', b'x'); z.writestr('docs/', b''); z.writestr('docs/readme.txt', b'y')
z.writestr('readme', b'z' * 100, zipfile.ZIP_DEFLATED); z.writestr('a.b.txt', b'w'); z.comment = b'c' * 1000
z.close()
)";

std::string FindPython()
{
	const char *path = getenv("PATH");
	// An unset PATH is treated as empty, since a string stream cannot be built from null.
	std::stringstream dirs(path != nullptr ? path : "");
	for (std::string dir; std::getline(dirs, dir, ':');)
	{
		const std::string candidate = dir + "/python3";
		if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
			return candidate;
	}
	return "";
}

class LumpDirProgram : public ::testing::Test
{
protected:
	FTempDir Dir;

	void SetUp() override
	{
		const std::string python = FindPython();
		if (python.empty())
			GTEST_SKIP() << "python3 is not installed";
		for (const char *script : {MakeWads, MakeZip})
		{
			// Both scripts use the same file name, so each must have run before the next one
			// replaces it.
			Dir.Write("make.py", script);
			FProgramRun run;
			run.PassConfig = false;
			run.Args = {"make.py"};
			const FProgramResult made = RunProgram(python.c_str(), Dir, run);
			// A fatal failure in SetUp keeps the test body from running, so no test works on
			// half-made files.
			ASSERT_EQ(made.ExitStatus, 0) << made.Err;
		}
	}

	FProgramResult Dump(const std::vector<std::string> &args)
	{
		FProgramRun run;
		run.PassConfig = false;
		run.Args = args;
		return RunProgram(QUORL_LUMPDUMP_PATH, Dir, run);
	}
};

TEST_F(LumpDirProgram, LaterWadsOverrideAndMarkersMerge)
{
	const FProgramResult result = Dump({"-find", "playpal", "a.wad", "b.wad"});
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	// Both PLAYPAL lumps stay listed, and the lookup gives the later one, from file 1. The SS_ and
	// S_ pairs become a single S_ pair whose file number is -1, with the sprites of both WADs
	// between them.
	EXPECT_EQ(result.Out, JoinedLines({
		" adding a.wad (4 lumps)",
		" adding b.wad (4 lumps)",
		"0|PLAYPAL|0|0|3|",
		"1|PLAYPAL|0|1|3|",
		"2|S_START|0|-1|0|",
		"3|TROOA1|1|0|2|",
		"4|TROOB1|1|1|2|",
		"5|S_END|0|-1|0|",
		"find playpal = 1 crc 0cc4e161",
	}));
}

TEST_F(LumpDirProgram, AWadWhoseDirectoryCannotFitIsRefused)
{
	const FProgramResult result = Dump({"a.wad", "c.wad"});
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	const std::string directory =
		JoinedLines({"0|PLAYPAL|0|0|3|", "1|S_START|0|-1|0|", "2|TROOA1|1|0|2|", "3|S_END|0|-1|0|"});
	// Keeps the subtraction below from wrapping. Only the tail is compared, because the loading
	// messages come before it.
	ASSERT_GE(result.Out.size(), directory.size());
	EXPECT_EQ(result.Out.substr(result.Out.size() - directory.size()), directory) << result.Out;
	// Its " adding" line and the refusal both name it.
	EXPECT_GE(CountOf(result.Out, "c.wad"), 2) << result.Out;

	// With its only file refused there are no lumps at all, so start-up fails and no directory row
	// is printed.
	const FProgramResult nothing = Dump({"c.wad"});
	EXPECT_EQ(nothing.ExitStatus, 255);
	EXPECT_NE(nothing.Err.find("W_InitMultipleFiles: no files found"), std::string::npos) << nothing.Err;
	EXPECT_EQ(nothing.Out.find("|"), std::string::npos) << nothing.Out;
}

TEST_F(LumpDirProgram, ZipPackageFromPython)
{
	const FProgramResult result = Dump({"-find", "readme", "t.pk3"});
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	// Rows follow the sorted full names, not the order in the archive, and the folder entry has
	// none. Only the last extension is dropped, so a.b.txt becomes A.B. docs/readme.txt gets no
	// short name, which is why the lookup finds lump 2, listed with its unpacked size of 100.
	EXPECT_EQ(result.Out, JoinedLines({
		" adding t.pk3",
		"0|A.B|0|0|1|a.b.txt",
		"1||-1|0|1|docs/readme.txt",
		"2|README|0|0|100|readme",
		"3|S_START|0|-1|0|",
		"4|TROOA1|1|0|1|sprites/trooa1.png",
		"5|S_END|0|-1|0|",
		"find readme = 2 crc adafb2a5",
	}));
}

}  // namespace

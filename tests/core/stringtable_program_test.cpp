// lumpdump -lang over two WADs whose LANGUAGE lumps disagree: the string table
// as start-up fills it, seen from outside the process.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
// Only the "lang" lines; the loaders' own lines come first.
std::string LangLines(const std::string &out)
{
	std::string lines;
	size_t start = 0;
	while (start < out.size())
	{
		size_t end = out.find('\n', start);
		if (end == std::string::npos)
			end = out.size();
		const std::string line = out.substr(start, end - start);
		if (line.rfind("lang ", 0) == 0)
			lines += line + "\n";
		start = end + 1;
	}
	return lines;
}

TEST(StringTableProgram, LangOptionShowsTheTextStartUpKeeps)
{
	FTempDir dir;
	dir.Write("l1.wad", FWadWriter()
	                        .Lump("LANGUAGE", "[enu]\nHELLO = \"from enu\";\n[default]\nBYE = \"bye1\";\n")
	                        .Build());
	dir.Write("l2.wad", FWadWriter()
	                        .Lump("LANGUAGE", "[default]\nHELLO = \"from default\";\nBYE = \"bye\" \"2\";\n"
	                                          "[eng ~enu]\nHELLO = \"never\";\n")
	                        .Build());
	FProgramRun run;
	run.PassConfig = false;
	run.Args = {"-lang", "HELLO", "-lang", "BYE", "-lang", "NOPE", "l1.wad", "l2.wad"};
	const FProgramResult result = RunProgram(QUORL_LUMPDUMP_PATH, dir, run);

	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	EXPECT_EQ(LangLines(result.Out), "lang HELLO = from enu\nlang BYE = bye2\nlang NOPE = NOPE\n") << result.Out;
}
}  // namespace

// A DECORATE error in an add-on ends start-up: the program exits with the
// fatal status and names the lump and line of the error.
#include <gtest/gtest.h>

#include "core/m_error.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
TEST(DecorateProgram, AnErrorInAnAddOnEndsStartUpWithItsLumpAndLine)
{
	FTempDir dir;
	InstallQuorl(dir);
	dir.Write("bad.wad", FWadWriter().Lump("DECORATE", "ACTOR Foo\n{\n ;\n}\n").Build());
	FProgramRun run;
	run.Args = {"-file", "bad.wad"};
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_EQ(result.ExitStatus, FatalExitStatus);
	EXPECT_NE(result.Err.find("Script error, \"DECORATE\" line 3:\nUnexpected ';' in definition of 'Foo'\n"),
	          std::string::npos)
		<< result.Err;
}
}  // namespace

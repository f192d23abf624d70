// The dlsdump harness on generated collections: a whole one prints its chunk
// tree and its collection, and a cut or foreign file prints nothing but its
// error and ends with status 1.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/dlswriter.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{

// Writes the contents to a file in the temporary directory and runs the dumper with that path as
// its one argument, so a case covers the real program from file to exit status.
FProgramResult DumpFile(const FTempDir &dir, const std::string &contents)
{
	FProgramRun run;
	run.PassConfig = false;
	run.Args = {dir.Write("test.dls", contents)};
	run.TimeLimitSeconds = 20;
	return RunProgram(QUORL_DLSDUMP_PATH, dir, run);
}

TEST(DlsDump, PrintsTreeAndCollection)
{
	FTempDir dir;
	const FProgramResult result = DumpFile(dir, WriteDlsCollection(FDlsCollectionSpec{}));
	ASSERT_EQ(result.ExitStatus, 0) << result.Err;
	// Each text is looked for on its own, and the sizes after RIFF and LIST are left out, so the
	// test does not depend on the byte count of the whole default collection.
	for (const char *line : {
		     "Chunk: RIFF (",
		     ") subtype: DLS \n{\n  Chunk: colh (4 bytes)\n",
		     "  Chunk: LIST (",
		     ") subtype: lins\n",
		     "      Chunk: insh (12 bytes)\n",
		     "DLS Data:\n",
		     "Instruments: 1\n",
		     "Instrument 0: Sine\n",
		     "  Bank: 0x00000000, Program: 0, Regions: 1\n",
		     "  Wave 0: Format: 1, 1 channels, 22050 Hz, 16 bits (length = 8)\n",
	     })
		EXPECT_NE(result.Out.find(line), std::string::npos) << line << "\nin\n" << result.Out;
	EXPECT_EQ(result.Err, "");
}

TEST(DlsDump, RefusesFilesThatAreNoCollection)
{
	const std::string whole = WriteDlsCollection(FDlsCollectionSpec{});
	FDlsCollectionSpec lying;
	lying.StatedInstruments = 0x40000000;
	// In turn: one byte short of the stated length, cut inside the 12 bytes of RIFF head and list
	// type, foreign text, and a whole file whose instrument count is false.
	for (const std::string &contents :
		{whole.substr(0, whole.size() - 1), whole.substr(0, 10), std::string("not a collection"), WriteDlsCollection(lying)})
	{
		FTempDir dir;
		const FProgramResult result = DumpFile(dir, contents);
		EXPECT_EQ(result.ExitStatus, 1);
		EXPECT_EQ(result.Out, "");
		EXPECT_NE(result.Err.find("is not a complete DLS collection"), std::string::npos) << result.Err;
	}
}

}  // namespace

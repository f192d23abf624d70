// The files the program keeps, seen as a user leaves them: a configuration
// file reached through a symbolic link, and a log after the program was
// killed.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

// A user keeps the ini elsewhere and links to it: the save goes to the file
// the link names, and the link stays a link.
TEST(SavedFilesProgram, AnIniReachedThroughALinkKeepsTheLink)
{
	FTempDir dir;
	InstallQuorl(dir);
	dir.MakeDir("real");
	FProgramRun first;
	first.PassConfig = false;
	first.Args = {"-config", "real/q.ini", "+quit"};
	const FProgramResult made = RunInstalledQuorl(dir, first);
	ASSERT_EQ(made.ExitStatus, 0) << made.Err;
	ASSERT_EQ(symlink("real/q.ini", dir.File("link.ini").c_str()), 0);

	FProgramRun second;
	second.PassConfig = false;
	second.Args = {"-config", "link.ini", "+set", "zz", "7", "+archivecvar", "zz", "+quit"};
	const FProgramResult saved = RunInstalledQuorl(dir, second);
	EXPECT_EQ(saved.ExitStatus, 0) << saved.Err;

	struct stat info;
	ASSERT_EQ(lstat(dir.File("link.ini").c_str(), &info), 0);
	EXPECT_TRUE(S_ISLNK(info.st_mode));
	EXPECT_TRUE(HasLine(ReadFileText(dir.File("real/q.ini")), "zz=7"));
}

// A log is read after a crash: what was printed before the kill is in the
// named file.
TEST(SavedFilesProgram, AKilledProgramLeavesItsLog)
{
	FTempDir dir;
	InstallQuorl(dir);
	FProgramRun run;
	run.Args = {"+logfile", "l.txt", "+echo", "hello"};
	run.StopWhen = OutputHas("hello\n");
	run.StopSignal = SIGKILL;
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_TRUE(result.Stopped);
	EXPECT_EQ(result.Signal, SIGKILL);
	EXPECT_NE(ReadFileText(dir.File("l.txt")).find("\nhello\n"), std::string::npos);
}

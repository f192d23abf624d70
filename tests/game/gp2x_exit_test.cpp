// The exit handler's choice of the program that takes over the device, and
// which paths it is willing to run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "game/gp2x_exit.h"
#include "tests/support/tempdir.h"

namespace
{
TEST(FrontendChoice, ProgramAndDirectory)
{
	const struct
	{
		const char *Frontend;
		const char *WorkingDirectory;
		const char *Program;
		const char *Directory;
	} cases[] = {
		{nullptr, "/home/u", "/usr/gp2x/gp2xmenu", "/usr/gp2x"},
		{"/opt/menu/run", "/home/u", "/opt/menu/run", "/opt/menu"},
		{"/run", "/home/u", "/run", "/"},
		// Relative values are made absolute before anything changes directory.
		{"apps/menu", "/home/u", "/home/u/apps/menu", "/home/u/apps"},
		{"menu", "/home/u/", "/home/u/menu", "/home/u"},
		// With no directory to go by a bare name names no directory either.
		{"menu", "", "menu", ""},
	};
	for (const auto &c : cases)
	{
		const FFrontendChoice choice = GP2X_ChooseFrontend(c.Frontend, c.WorkingDirectory);
		const char *label = c.Frontend != nullptr ? c.Frontend : "(none)";
		EXPECT_STREQ(choice.Program.GetChars(), c.Program) << label;
		EXPECT_STREQ(choice.Directory.GetChars(), c.Directory) << label;
	}
}

TEST(FrontendChoice, OnlyAbsoluteExecutableFilesRun)
{
	FTempDir dir;
	const std::string program = dir.Write("menu", "#!/bin/sh\n");
	ASSERT_EQ(chmod(program.c_str(), 0755), 0);
	const std::string plain = dir.Write("plain", "x");
	dir.MakeDir("folder");
	ASSERT_EQ(chmod(dir.File("folder").c_str(), 0755), 0);

	EXPECT_TRUE(GP2X_CanRunFrontend(program.c_str()));
	EXPECT_FALSE(GP2X_CanRunFrontend(plain.c_str()));
	EXPECT_FALSE(GP2X_CanRunFrontend(dir.File("folder").c_str()));
	EXPECT_FALSE(GP2X_CanRunFrontend(dir.File("missing").c_str()));
	EXPECT_FALSE(GP2X_CanRunFrontend("menu"));
	EXPECT_FALSE(GP2X_CanRunFrontend(nullptr));
}
}  // namespace

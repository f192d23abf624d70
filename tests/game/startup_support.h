// Shared by the start-up file and game-data tests: a fixture that gives each
// test a temporary tree with a program directory ("prog/") and a working
// directory ("work/"), its own configuration file and command line, and puts
// the process back as it was afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/gameconfigfile.h"
#include "console/m_config.h"
#include "core/m_argv.h"
#include "core/w_wad.h"
#include "game/d_files.h"
#include "game/d_gameprofile.h"
#include "platform/i_main.h"
#include "tests/support/tempdir.h"
#include "tests/support/scopedstate.h"

class FStartupTest : public ::testing::Test
{
protected:
	FTempDir Root;
	// Declared after Root: the working directory is back before the tree goes.
	FScopedState State;

	void SetUp() override
	{
		char workingDirectory[PATH_MAX] = {};
		ASSERT_NE(getcwd(workingDirectory, sizeof(workingDirectory)), nullptr);
		State.OnExit([directory = std::string(workingDirectory)] { EXPECT_EQ(chdir(directory.c_str()), 0); });
		State.Keep(ProgramDirectory).Keep(GameProfile);
		Root.MakeDir("prog");
		Root.MakeDir("work");
		ASSERT_EQ(chdir(Root.File("work").c_str()), 0);
		snprintf(ProgramDirectory, sizeof(ProgramDirectory), "%s/", Root.File("prog").c_str());
		SetArgs({});
		D_ClearLoadList();
	}

	void TearDown() override
	{
		D_ClearLoadList();
		delete GameConfig;
		GameConfig = nullptr;
		SetArgs({});
	}

	// The command line after the program name (and -config, once an ini is
	// in use).
	void SetArgs(std::initializer_list<std::string> args)
	{
		std::vector<std::string> all = {"quorl"};
		if (!IniPath.empty())
			all.insert(all.end(), {"-config", IniPath});
		all.insert(all.end(), args.begin(), args.end());
		std::vector<const char *> argv;
		for (const std::string &arg : all)
			argv.push_back(arg.c_str());
		ProgramArgs.SetFromArgv(int(argv.size()), argv.data());
	}

	// Makes the ini the configuration; an empty text lets the file be made
	// with its default search sections.
	void UseIni(const std::string &text)
	{
		IniPath = Root.File("quorl.ini");
		if (!text.empty())
			Root.Write("quorl.ini", text);
		SetArgs({});
		delete GameConfig;
		GameConfig = new FGameConfigFile;
	}

	static std::vector<std::string> LoadList()
	{
		std::vector<std::string> names;
		for (const FWadListNode *node = *D_LoadList(); node != nullptr; node = node->Next)
			names.push_back(node->Name);
		return names;
	}

	std::string IniPath;
};

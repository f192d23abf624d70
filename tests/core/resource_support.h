// Shared by the container and marker tests: a fixture that starts every test
// with an empty collection, the first game and no switches, and compact views
// of directory records for comparing whole directories at once.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/m_argv.h"
#include "core/w_containers.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "tests/support/capture.h"
#include "tests/support/tempdir.h"

class FResourceTest : public ::testing::Test
{
protected:
	FTempDir Dir;

	void SetUp() override
	{
		Wads.Clear();
		GameProfile.GameType = GAME_Tesk;
		GameProfile.Flags = 0;
		SetSwitches({});
	}

	void TearDown() override
	{
		Wads.Clear();
		GameProfile.GameType = GAME_Tesk;
		GameProfile.Flags = 0;
		SetSwitches({});
	}

	static void SetSwitches(std::initializer_list<const char *> switches)
	{
		std::vector<const char *> argv = {"quorl"};
		argv.insert(argv.end(), switches.begin(), switches.end());
		ProgramArgs.SetFromArgv(int(argv.size()), argv.data());
	}

	// Attaches a file from disk and returns what it printed.
	static std::string Attach(const std::string &path)
	{
		FOutputCapture capture(1);
		W_AttachFile(path.c_str(), nullptr, -1);
		return capture.Finish();
	}

	// Runs the whole start-up build over the files and returns what it printed.
	static std::string LoadAll(std::initializer_list<std::string> paths)
	{
		FWadListNode *list = nullptr;
		for (const std::string &path : paths)
			W_AppendFileList(&list, path.c_str());
		FOutputCapture capture(1);
		W_InitMultipleFiles(&list);
		return capture.Finish();
	}

	// "SHORT|full name|namespace|file|position|size|packed size|flags".
	static std::string Describe(unsigned int lump)
	{
		const FLumpRecord &r = Wads.Lumps[lump];
		return std::string(r.ShortName) + "|" + (r.FullName != nullptr ? r.FullName : "") + "|" +
			std::to_string(r.Namespace) + "|" + std::to_string(r.FileIndex) + "|" + std::to_string(r.Position) +
			"|" + std::to_string(r.Size) + "|" + std::to_string(r.PackedSize) + "|" + std::to_string(r.Flags);
	}

	static std::vector<std::string> DescribeAll()
	{
		std::vector<std::string> all;
		for (unsigned int i = 0; i < Wads.NumLumps; ++i)
			all.push_back(Describe(i));
		return all;
	}

	// "NAME:namespace:file" per lump, the parts the marker rules change.
	static std::vector<std::string> Layout()
	{
		std::vector<std::string> all;
		for (const FLumpRecord &r : Wads.Lumps)
			all.push_back(std::string(r.ShortName) + ":" + std::to_string(r.Namespace) + ":" + std::to_string(r.FileIndex));
		return all;
	}
};

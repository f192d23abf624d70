// Helpers shared by the lump directory and lump reader tests: a temporary
// directory for fixture files and loading them the way start-up does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/w_wad.h"
#include "platform/i_error.h"
#include "tests/core/error_support.h"
#include "tests/support/capture.h"
#include "tests/support/tempdir.h"

class FLumpDirTest : public ::testing::Test
{
protected:
	FTempDir Dir;

	void TearDown() override { Wads.Clear(); }

	// Builds the collection from the files in load order; returns what the
	// loaders printed.
	std::string Load(const std::vector<std::string> &paths)
	{
		FOutputCapture capture(1);
		FWadListNode *list = nullptr;
		for (const std::string &path : paths)
			W_AppendFileList(&list, path.c_str());
		W_InitMultipleFiles(&list);
		EXPECT_EQ(list, nullptr);
		return capture.Finish();
	}

	// The lump number of a full or short name (global namespace), failing the
	// test when it is missing.
	static int Lump(const char *name)
	{
		int lump = W_FindFullName(name);
		if (lump < 0)
			lump = W_FindLumpNum(name);
		EXPECT_GE(lump, 0) << name;
		return lump;
	}
};

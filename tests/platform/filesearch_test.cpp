// File search by wildcard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/i_system.h"
#include "tests/support/tempdir.h"

namespace
{
// Drives the search calls in the order a caller must: first, name and attributes, next until it
// stops returning 0, then close. Search gathers the matches for comparison with lists written out
// by hand.
struct FMatch
{
	std::string Name;
	int Attributes;
	bool operator==(const FMatch &) const = default;
};

std::vector<FMatch> Search(const std::string &pattern)
{
	std::vector<FMatch> matches;
	FFileSearch search;
	const intptr_t handle = I_FileSearchFirst(pattern.c_str(), &search);
	if (handle == -1)
	{
		EXPECT_EQ(search.Names, nullptr);
		return matches;
	}
	// I_FileSearchFirst already stands on the first match, so it is collected before any call to
	// next.
	do
		matches.push_back({I_FileSearchName(&search), I_FileSearchAttributes(&search)});
	while (I_FileSearchNext(handle, &search) == 0);
	EXPECT_EQ(I_FileSearchNext(handle, &search), -1);  // stays at the end
	I_FileSearchClose(handle, &search);
	EXPECT_EQ(search.Count, 0);
	return matches;
}

class FileSearch : public testing::Test
{
protected:
	void SetUp() override
	{
		// "A.WAD" is there to be missed by a lower-case pattern, and the last name contains a real
		// backslash.
		for (const char *name : {"a.wad", "A.WAD", "b.wad", "c.txt", "a\\q.wad"})
			Dir.Write(name, "x");
		Dir.MakeDir("d.wad");
	}
	FTempDir Dir;
};
}  // namespace

TEST_F(FileSearch, MatchesCaseSensitivelyInByteOrder)
{
	// After the shared "a", '.' sorts before the backslash in byte order. Directories are matched
	// too, marked by FA_DIREC.
	const std::vector<FMatch> expected{{"a.wad", 0}, {"a\\q.wad", 0}, {"b.wad", 0}, {"d.wad", FA_DIREC}};
	EXPECT_EQ(Search(Dir.Path() + "/*.wad"), expected);
}

TEST_F(FileSearch, BackslashIsLiteral)
{
	const std::vector<FMatch> expected{{"a\\q.wad", 0}};
	// Taken as an escape, the backslash would make the star literal and nothing would match.
	EXPECT_EQ(Search(Dir.Path() + "/a\\*.wad"), expected);
}

TEST_F(FileSearch, NothingMatchesOrNoDirectory)
{
	EXPECT_TRUE(Search(Dir.Path() + "/*.pk3").empty());
	EXPECT_TRUE(Search(Dir.Path() + "/missing/*.wad").empty());
}

TEST(FileSearchHandle, NextAndCloseOnAFailedSearch)
{
	FFileSearch search;
	// A handle of -1 must be tolerated by both calls.
	EXPECT_EQ(I_FileSearchNext(-1, &search), -1);
	EXPECT_EQ(I_FileSearchClose(-1, &search), 0);
}

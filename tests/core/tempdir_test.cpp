// The tests' temporary directories: a death test's child dies without
// unwinding, so what it makes must still go when the test process ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/tempdir.h"

namespace
{
size_t EntriesIn(const std::string &dir)
{
	std::error_code error;
	size_t count = 0;
	for (auto it = std::filesystem::directory_iterator(dir, error); !error && it != std::filesystem::directory_iterator();
	     it.increment(error))
		++count;
	return count;
}
}  // namespace

TEST(TestTempDirs, ADeathTestsChildMakesItsDirectoriesInTheProcessRoot)
{
	const char *root = getenv("QUORL_TEST_TEMP_ROOT");
	ASSERT_NE(root, nullptr);
	const FTempDir dir;
	EXPECT_EQ(std::filesystem::path(dir.Path()).parent_path(), std::filesystem::path(root));

	const size_t before = EntriesIn(root);
	EXPECT_EXIT(
		{
			FTempDir childDir;
			childDir.Write("left.txt", "behind");
			std::exit(3);
		},
		testing::ExitedWithCode(3), "");
	// The child ran the test from its start, so it made its own copy of dir
	// as well; both are in the root, which goes with this process.
	EXPECT_GT(EntriesIn(root), before);
}

// The main() of every test program. Death tests use the "threadsafe" style:
// SDL may have started threads by the time a test forks, and re-executing the
// test program is the only safe way to fork then.
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	return RUN_ALL_TESTS();
}

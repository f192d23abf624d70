// Checked allocation: never a null block, and a clear end when memory runs out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/m_alloc.h"

namespace
{
// Under the address sanitizer an impossible allocation is reported and
// aborts instead of returning null. The death-test child is a fresh run of
// this program that inherits the environment, so setting the option here
// reaches the child's sanitizer before it starts. The sanitizer then still
// prints a warning line ahead of the message.
class FAllocatorMayFail
{
public:
	FAllocatorMayFail()
	{
		const char *old = getenv("ASAN_OPTIONS");
		HadOld = old != nullptr;
		if (HadOld)
			Old = old;
		const std::string option = "allocator_may_return_null=1";
		setenv("ASAN_OPTIONS", Old.empty() ? option.c_str() : (Old + ":" + option).c_str(), 1);
	}
	~FAllocatorMayFail()
	{
		if (HadOld)
			setenv("ASAN_OPTIONS", Old.c_str(), 1);
		else
			unsetenv("ASAN_OPTIONS");
	}

private:
	bool HadOld = false;
	std::string Old;
};

// Too large for any allocator, and too large for 32 bits: the message must
// show all of it.
constexpr size_t HugeSize = SIZE_MAX - 4095;
}  // namespace

TEST(CheckedAllocation, ZeroSizesStillGiveBlocks)
{
	void *block = M_AllocChecked(0);
	ASSERT_NE(block, nullptr);
	block = M_ReallocChecked(block, 0);
	ASSERT_NE(block, nullptr);
	free(block);

	auto *zeroed = static_cast<unsigned char *>(M_CallocChecked(0, 8));
	ASSERT_NE(zeroed, nullptr);
	free(zeroed);

	// The whole product is there, and zeroed.
	zeroed = static_cast<unsigned char *>(M_CallocChecked(64, 4));
	const unsigned char none[256] = {};
	EXPECT_EQ(memcmp(zeroed, none, sizeof(none)), 0);
	free(zeroed);
}

TEST(CheckedAllocationDeathTest, ImpossibleSizesEndTheProgram)
{
	FAllocatorMayFail mayFail;
	EXPECT_EXIT(M_AllocChecked(HugeSize), testing::ExitedWithCode(255),
		"(^|\n)Could not malloc 18446744073709547520 bytes\n$");
	EXPECT_EXIT(M_ReallocChecked(nullptr, HugeSize), testing::ExitedWithCode(255),
		"(^|\n)Could not realloc 18446744073709547520 bytes\n$");
	// 2^32 x 2^32 wraps to 0 in 64 bits; it must fail, not give one byte.
	EXPECT_EXIT(M_CallocChecked(size_t(1) << 32, size_t(1) << 32), testing::ExitedWithCode(255),
		"^Could not calloc 18446744073709551615 bytes\n$");
}

// The tests' scoped state helper: whatever a test changed is put back, in
// reverse order, whichever way the test ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scopedstate.h"

namespace
{
int Counter = 7;
bool Flags[3] = {true, false, true};
struct FOwner
{
	std::vector<int> Items;
};
FOwner Owner{{1, 2, 3}};
std::string Log;
}

TEST(ScopedState, HoldResetsAndEverythingComesBack)
{
	{
		FScopedState state;
		state.Hold(Counter).Hold(Flags).Hold(Owner);
		EXPECT_EQ(Counter, 0);
		EXPECT_FALSE(Flags[0] || Flags[1] || Flags[2]);
		EXPECT_TRUE(Owner.Items.empty());  // an owner's reset is a fresh one
		Counter = 99;
		Flags[1] = true;
		Owner.Items.push_back(42);
	}
	EXPECT_EQ(Counter, 7);
	EXPECT_TRUE(Flags[0] && !Flags[1] && Flags[2]);
	EXPECT_EQ(Owner.Items, (std::vector<int>{1, 2, 3}));
}

TEST(ScopedState, KeepLeavesTheValueAndHoldWithAValueSetsIt)
{
	{
		FScopedState state;
		state.Keep(Counter).Hold(Log, std::string("set"));
		EXPECT_EQ(Counter, 7);
		EXPECT_EQ(Log, "set");
		Counter = 1;
		state.OnExit([] { Log += "+undone"; });
	}
	// The undo ran first (it was registered last), then Log was put back.
	EXPECT_EQ(Counter, 7);
	EXPECT_EQ(Log, "");
}

TEST(ScopedState, RestoresWhenTheTestBodyThrows)
{
	try
	{
		FScopedState state(Counter);
		Counter = 5;
		throw 1;
	}
	catch (int)
	{
	}
	EXPECT_EQ(Counter, 7);
}

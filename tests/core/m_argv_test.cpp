// The argument list and the bounding box.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/m_argv.h"
#include "core/m_bbox.h"

namespace
{
// Copies the arguments into strings so that whole lists compare by value. The loop stops at
// ArgCount because ArgAt gives null past the end, and a std::string cannot be built from null.
std::vector<std::string> ArgsOf(const DArgs &args)
{
	std::vector<std::string> result;
	for (int i = 0; i < args.ArgCount(); ++i)
		result.emplace_back(args.ArgAt(i));
	return result;
}

using Strings = std::vector<std::string>;
}  // namespace

TEST(ArgumentList, CollectsLeadingFilesThenSwitchValues)
{
	const char *const argv[] = {"prog", "maps/e1", "x.WAD", "y.deh", "-file", "a", "b", "-warp", "1"};
	const DArgs args(int(std::size(argv)), argv);

	// The leading names run from index 1 to the first switch. "x.WAD" matches in either case,
	// "maps/e1" is taken because the last argument admits names without an extension, and "y.deh"
	// is left out. "-warp" then ends the values of "-file".
	std::unique_ptr<DArgs> files(args.CollectFileArgs("-file", ".wad", true));
	EXPECT_EQ(ArgsOf(*files), (Strings{"maps/e1", "x.WAD", "a", "b"}));

	// With no switch only the leading names are searched, and false now keeps out "maps/e1".
	files.reset(args.CollectFileArgs(nullptr, ".deh", false));
	EXPECT_EQ(ArgsOf(*files), (Strings{"y.deh"}));

	// An empty extension takes only the values after the switch.
	files.reset(args.CollectFileArgs("-WARP", "", true));
	EXPECT_EQ(ArgsOf(*files), (Strings{"1"}));
}

TEST(ArgumentList, SwitchGivenTwiceCollectsBothInOrder)
{
	// The second "-file" is followed at once by a third, so it adds nothing. "+map" ends the
	// values just as a "-" would, which keeps "e1m1" out.
	const char *const argv[] = {"prog", "-file", "a", "-file", "-file", "b", "c", "+map", "e1m1", "-file", "d"};
	const DArgs args(int(std::size(argv)), argv);
	std::unique_ptr<DArgs> files(args.CollectFileArgs("-file", ".wad", true));
	EXPECT_EQ(ArgsOf(*files), (Strings{"a", "b", "c", "d"}));
}

TEST(ArgumentList, NamesWithoutExtension)
{
	const struct
	{
		const char *arg;
		bool accepted;
	} cases[] = {
		{"maps/e1", true},
		{"dir.d/file", true},
		{"dir/", true},
		{".profile", true},  // the first character is never looked at
		{"x", true},
		{"file.", false},
		{"a.b", false},
		{"dir/a.b", false},
	};
	for (const auto &c : cases)
	{
		// The name is a leading argument and no switch is given, so only the extension rule
		// decides the count.
		const char *const argv[] = {"prog", c.arg};
		const DArgs args(2, argv);
		std::unique_ptr<DArgs> files(args.CollectFileArgs(nullptr, ".wad", true));
		EXPECT_EQ(files->ArgCount(), c.accepted ? 1 : 0) << c.arg;
	}
}

TEST(ArgumentList, LookupsAndEdits)
{
	const char *const argv[] = {"prog", "-skill", "-5", "-Warp", "1", "-nomonsters"};
	DArgs args(int(std::size(argv)), argv);
	EXPECT_EQ(args.FindSwitch("-warp"), 3);
	// The search starts at index 0, so the program name can be found too.
	EXPECT_EQ(args.FindSwitch("prog"), 0);
	EXPECT_STREQ(args.SwitchValue("-warp"), "1");
	EXPECT_EQ(args.SwitchValue("-skill"), nullptr);  // followed by a switch
	EXPECT_EQ(args.SwitchValue("-nomonsters"), nullptr);  // the last argument
	EXPECT_EQ(args.SwitchValue("-fast"), nullptr);
	EXPECT_EQ(args.ArgAt(-1), nullptr);
	EXPECT_EQ(args.ArgAt(6), nullptr);
	EXPECT_EQ(args.ArgsFrom(6), nullptr);
	EXPECT_STREQ(args.ArgsFrom(4)[1], "-nomonsters");

	DArgs copy(args);
	args.PushArg("-fast");
	// Assigning a list to itself must keep its seven arguments. The copy made before the push has
	// its own list and stays at six.
	args.Assign(args);
	EXPECT_EQ(args.ArgCount(), 7);
	EXPECT_STREQ(args.ArgAt(6), "-fast");
	EXPECT_EQ(copy.ArgCount(), 6);

	args.ClearArgs();
	EXPECT_EQ(args.ArgCount(), 0);
	EXPECT_EQ(args.ArgsFrom(0), nullptr);
	EXPECT_EQ(args.SwitchValue("-warp"), nullptr);
	std::unique_ptr<DArgs> files(args.CollectFileArgs("-file", ".wad", true));
	EXPECT_EQ(files->ArgCount(), 0);
}

TEST(BoundingBox, FirstPointIsAllFourEdges)
{
	DBoundingBox box;
	// The edges start inside out, so the first point replaces all four. Include takes x and then
	// y, and Top is the largest y.
	EXPECT_EQ(box.Top, INT_MIN);
	EXPECT_EQ(box.Right, INT_MIN);
	EXPECT_EQ(box.Bottom, INT_MAX);
	EXPECT_EQ(box.Left, INT_MAX);

	box.Include(5, -7);
	EXPECT_EQ((std::vector<fixed_t>{box.Top, box.Bottom, box.Left, box.Right}), (std::vector<fixed_t>{-7, -7, 5, 5}));
	// (-3, 10) moves only Left and Top; (0, 0) lies inside and moves nothing.
	box.Include(-3, 10);
	box.Include(0, 0);
	EXPECT_EQ((std::vector<fixed_t>{box.Top, box.Bottom, box.Left, box.Right}), (std::vector<fixed_t>{10, -7, -3, 5}));

	box.Reset();
	box.Include(1, 2);
	EXPECT_EQ((std::vector<fixed_t>{box.Top, box.Bottom, box.Left, box.Right}), (std::vector<fixed_t>{2, 2, 1, 1}));
}

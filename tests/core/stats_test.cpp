// Statistics pages: the list, the "stat" command and the pages of the object
// model. Drawing needs a screen, which these tests do not have.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/dobject.h"
#include "core/stats.h"
#include "render/r_main.h"
#include "tests/core/objectmodel_support.h"
#include "tests/support/capture.h"
#include "video/v_video.h"

namespace
{
// Checks the statistics pages by adding small fixed pages, sending "stat" through the console and
// comparing the captured listing. A page joins the list when it is constructed and leaves it when
// it is destroyed, so the pages made here last only as long as their test. The list, the Active
// flags and ViewBorderRefreshCount outlive a single test, so a test has to put back what it
// changes.
class FFixedPage : public FStat
{
public:
	explicit FFixedPage(const char *name) : FStat(name) {}
	FRefString PageText() override { return Name; }
};

std::string ListedPages()
{
	FOutputCapture capture(1);
	FStat::ListPages();
	return capture.Finish();
}

TEST(StatPages, StatNeedsExactlyOneName)
{
	// Other pages may be registered too, so the expected text is built from the live list. With
	// position 0, rfind can match only at the start, which makes it a prefix test.
	const std::string usage = "Usage: stat <statistics>\n" + ListedPages();
	EXPECT_EQ(usage.rfind("Usage: stat <statistics>\nAvailable stats:\n", 0), 0u);
	EXPECT_NE(usage.find("\n  think\n"), std::string::npos);
	EXPECT_NE(usage.find("\n  destroys\n"), std::string::npos);
	EXPECT_EQ(RunConsoleCommand("stat"), usage);
	EXPECT_EQ(RunConsoleCommand("stat think destroys"), usage);
}

TEST(StatPages, StatTogglesThePageOfThatNameInAnyCase)
{
	FStat *think = FStat::LookupPage("think");
	ASSERT_NE(think, nullptr);
	ASSERT_FALSE(think->Active);

	EXPECT_EQ(RunConsoleCommand("stat THINK"), "");
	EXPECT_TRUE(think->Active);
	EXPECT_NE(ListedPages().find("\n *think\n"), std::string::npos);
	RunConsoleCommand("stat think");
	EXPECT_FALSE(think->Active);

	EXPECT_EQ(RunConsoleCommand("stat nonsense"), "Unknown stat: nonsense\n");
}

TEST(StatPages, NewerPagesComeFirstAndAnyPageCanLeave)
{
	auto older = std::make_unique<FFixedPage>("older");
	auto newer = std::make_unique<FFixedPage>("newer");
	EXPECT_EQ(ListedPages().rfind("Available stats:\n  newer\n  older\n", 0), 0u);

	// This page sits behind newer, so it has to be unlinked from inside the list and not at its
	// head.
	older.reset();
	EXPECT_EQ(FStat::LookupPage("older"), nullptr);
	EXPECT_EQ(FStat::LookupPage("NEWER"), newer.get());
	EXPECT_EQ(ListedPages().rfind("Available stats:\n  newer\n", 0), 0u);
}

TEST(StatPages, ObjectModelPagesShowZeroTimes)
{
	RegisterClassesOnce();
	DObject::ResetDestroyStats();
	EXPECT_STREQ(FStat::LookupPage("destroys")->PageText().GetChars(), "Pointer fixing: 0 in 00.0 ms");
	EXPECT_STREQ(FStat::LookupPage("think")->PageText().GetChars(), "Think time = 00.0 ms");
}

TEST(StatPages, WithoutAScreenNothingIsDrawnAndTheBorderIsLeftAlone)
{
	ASSERT_EQ(ScreenFrameBuffer, nullptr);
	FFixedPage page("shown");
	// Any nonzero count would do: a reset and an increment both show.
	ViewBorderRefreshCount = 7;
	page.FlipPage();
	EXPECT_TRUE(page.Active);
	FStat::DrawPages();
	EXPECT_EQ(ViewBorderRefreshCount, 7);
	ViewBorderRefreshCount = 0;
}
}  // namespace

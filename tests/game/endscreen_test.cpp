// The end of the program after a confirmed quit: the end-screen hook ends the
// process with status 0 through the exit functions (the front end is never
// started here), and the end-screen choice stays in range.
#include <gtest/gtest.h>

#include <cstdio>

#include "console/c_cvars.h"
#include "core/m_argv.h"
#include "game/gp2x_exit.h"
#include "platform/i_main.h"
#include "platform/st_start.h"
#include "tests/support/scopedstate.h"

EXTERN_CVAR(Int, showentesk)

namespace
{
void RefuseToRun(const char *, const char *) {}

void SayCleanedUp() { fprintf(stderr, "cleaned up\n"); }

// Quits as the menus do once the player confirmed, with the exit handler
// installed as start-up installs it.
void QuitFromTheMenu()
{
	const char *const argv[] = {"quorl", "-frontend", "/nonexistent/menu"};
	ProgramArgs.SetFromArgv(3, argv);
	GP2X_SetFrontendExec(RefuseToRun);
	GP2X_InstallExitHandler();
	I_AtTerm(SayCleanedUp);
	ST_ShowEndScreenAndExit();
}

TEST(EndScreenDeathTest, EndsWithStatusZeroThroughTheExitFunctions)
{
	EXPECT_EXIT(QuitFromTheMenu(), ::testing::ExitedWithCode(0), "cleaned up\n");
}

TEST(EndScreen, TheChoiceIsKeptBetweenZeroAndTwo)
{
	C_EnableCVarCallbacks();
	FScopedState state;
	state.OnExit([saved = int(showentesk)] { showentesk = saved; });
	const struct
	{
		int Given, Kept;
	} cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {1000, 2}};
	for (const auto &c : cases)
	{
		showentesk = c.Given;
		EXPECT_EQ(int(showentesk), c.Kept) << c.Given;
	}
	EXPECT_NE(showentesk.GetFlags() & CVF_Saved, 0u);
	EXPECT_NE(showentesk.GetFlags() & CVF_Global, 0u);
}
}  // namespace

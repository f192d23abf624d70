// exit_run: registers the exit handler the way start-up does and exits with
// status 3, so that a test can watch what the handler does at exit. It never
// lets the handler start another program.
//
//   exit_run [-frontend PATH] [-fatal]
//
// With -fatal an exit function raises a fatal error while the handler runs.
#include <cstdlib>

#include "core/m_argv.h"
#include "game/gp2x_exit.h"
#include "platform/i_error.h"
#include "platform/i_main.h"

namespace
{
void RefuseToRun(const char *, const char *) {}
void FailWhileExiting() { I_DieWithError("exit function failed"); }
}  // namespace

int main(int argc, char **argv)
{
	ProgramArgs.SetFromArgv(argc, argv);
	GP2X_SetFrontendExec(RefuseToRun);
	GP2X_InstallExitHandler();
	if (ProgramArgs.FindSwitch("-fatal") != 0)
		I_AtTerm(FailWhileExiting);
	exit(3);
}

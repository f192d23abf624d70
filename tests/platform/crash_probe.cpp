// crash_probe: installs the crash catcher as the program entry does and then
// crashes on request, so the catcher can be tried from a shell or a test.
//
//   crash_probe fault   writes to an unmapped page in a level
//   crash_probe title   the same while the title pages show
//   crash_probe wait    sleeps 10 s (for a signal sent from outside)
//
// The log is "quorl-crash.log" in the working directory.
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "core/m_argv.h"
#include "game/d_platformhooks.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "platform/i_crash.h"

namespace
{
// A page that is certainly not mapped: reserved, then given back.
volatile char *UnmappedPage()
{
	const long size = sysconf(_SC_PAGESIZE);
	void *page = mmap(nullptr, size_t(size), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (page == MAP_FAILED)
		return nullptr;
	munmap(page, size_t(size));
	return static_cast<volatile char *>(page);
}

void Fault()
{
	volatile char *page = UnmappedPage();
	if (page == nullptr)
		return;
	*page = 1;
}
}  // namespace

int main(int argc, char **argv)
{
	ProgramArgs.SetFromArgv(argc, argv);
	static int signals[] = {SIGSEGV, SIGILL, SIGFPE, SIGBUS};
	D_InstallPlatformHooks();
	I_InstallCrashCatcher(4, signals, "quorl-crash.log", I_WriteCrashReport);

	const char *mode = argc > 1 ? argv[1] : "";
	if (strcmp(mode, "wait") == 0)
	{
		sleep(10);
		return 0;
	}
	Game.GameState = strcmp(mode, "title") == 0 ? GS_TitlePages : GS_Level;
	snprintf(LevelState.MapName, sizeof(LevelState.MapName), "MAP01");
	if (strcmp(mode, "fault") == 0 || strcmp(mode, "title") == 0)
		Fault();
	fprintf(stderr, "usage: crash_probe fault|title|wait\n");
	return 2;
}

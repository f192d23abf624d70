// The process entry of the program build/quorl. It sits below game/, out of
// the game module's sources, so that test programs linking every module can
// have a main() of their own.
//
// The game's platform hooks go in before anything else, so that even a crash
// during the platform's own preparation reports the game's state.
#include "console/c_console.h"
#include "game/d_main.h"
#include "game/d_platformhooks.h"
#include "platform/i_main.h"

namespace
{
// The console exists before the start-up driver prints its first line.
[[noreturn]] void StartConsoleAndGame()
{
	C_SetupConsole(640, 200, false);
	D_Startup();
}
}  // namespace

int main(int argc, char **argv)
{
	D_InstallPlatformHooks();
	return I_Main(argc, argv, StartConsoleAndGame);
}

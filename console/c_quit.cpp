// The quit and exit commands: the normal end of the program, through the C
// library's exit path, which runs the exit functions and hands the device back
// to its menu program.
#include <cstdlib>

#include "console/c_dispatch.h"
#include "game/g_save.h"

namespace
{
// A savegame half written would be lost or left broken.
void QuitUnlessSaving()
{
	if (SavegameInProgress)
		return;
	exit(0);
}
}  // namespace

CONSOLE_COMMAND(quit)
{
	QuitUnlessSaving();
}

CONSOLE_COMMAND(exit)
{
	QuitUnlessSaving();
}

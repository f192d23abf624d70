// The autosaver's one tic. Whether the save is really made is decided where
// the request runs, on every machine alike.
#include "game/g_autosaver.h"

#include "game/d_netcmd.h"

DEFINE_OBJECT_CLASS(DAutosaver)

void DAutosaver::Tick()
{
	D_WriteNetCmdByte(NCMD_CHECKAUTOSAVE);
	Destroy();
}

// The script line specials: each names its map, maybe opens a lock, and
// hands the rest to the script machine. The script's number and arguments
// pass on as the map or script gave them; the machine checks them.
#include "play/world/p_scriptspecials.h"

#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "objects/inventory/a_keys.h"
#include "scripting/p_script.h"

namespace
{
// From afar a lock names the switch that would open it; on a door the door.
enum ELockMessage : bool
{
	LOCK_DoorMessage = false,
	LOCK_RemoteMessage = true,
};

// The common path of the plain, always and locked starts: it resolves the level number to a map
// name and hands back P_StartScript's own result as the result of the special.
int32_t StartOnLevel(FLine *line, AActor *activator, bool backSide, int32_t script, int32_t levelNumber,
	int32_t arg0, int32_t arg1, int32_t arg2, bool always)
{
	return P_StartScript(activator, line, script, P_ScriptSpecialMapName(levelNumber), backSide, arg0, arg1, arg2,
	                     always, false, false);
}

// The lock takes the last of the five argument slots, so a locked start has room for only two
// script arguments; the third goes on as 0.
int32_t LockedStart(FLine *line, AActor *activator, bool backSide, int32_t script, int32_t levelNumber,
	int32_t arg0, int32_t arg1, int32_t lock, ELockMessage message)
{
	// Lock 0 means no lock and skips the key check. A refused lock returns 0 before the script
	// machine is reached.
	if (lock != 0 && !P_TryLock(activator, lock, message))
		return 0;
	return StartOnLevel(line, activator, backSide, script, levelNumber, arg0, arg1, 0, false);
}
}  // namespace

const char *P_ScriptSpecialMapName(int32_t levelNumber)
{
	// Settled before the lookup, so a level definition numbered 0 can never be chosen.
	if (levelNumber == 0)
		return LevelState.MapName;
	const FLevelDef *definition = G_FindLevelDefByNumber(levelNumber);
	return definition != nullptr ? definition->MapName : LevelState.MapName;
}

int32_t LS_ScriptExecute(FLine *line, AActor *activator, bool backSide, int32_t script, int32_t levelNumber,
	int32_t arg0, int32_t arg1, int32_t arg2)
{
	return StartOnLevel(line, activator, backSide, script, levelNumber, arg0, arg1, arg2, false);
}

int32_t LS_ScriptExecuteAlways(FLine *line, AActor *activator, bool backSide, int32_t script, int32_t levelNumber,
	int32_t arg0, int32_t arg1, int32_t arg2)
{
	return StartOnLevel(line, activator, backSide, script, levelNumber, arg0, arg1, arg2, true);
}

// Takes no level number, so the script always runs on the current map and all three script
// arguments fit. Arguments 5, 1, 2, 3 start script 5 with 1, 2, 3, where LS_ScriptExecute would
// read the 1 as a level number.
int32_t LS_ScriptExecuteWithResult(FLine *line, AActor *activator, bool backSide, int32_t script, int32_t arg0,
	int32_t arg1, int32_t arg2, int32_t)
{
	return P_StartScript(activator, line, script, LevelState.MapName, backSide, arg0, arg1, arg2, true, true, false);
}

int32_t LS_ScriptLockedExecute(FLine *line, AActor *activator, bool backSide, int32_t script, int32_t levelNumber,
	int32_t arg0, int32_t arg1, int32_t lock)
{
	return LockedStart(line, activator, backSide, script, levelNumber, arg0, arg1, lock, LOCK_RemoteMessage);
}

int32_t LS_ScriptLockedExecuteDoor(FLine *line, AActor *activator, bool backSide, int32_t script,
	int32_t levelNumber, int32_t arg0, int32_t arg1, int32_t lock)
{
	return LockedStart(line, activator, backSide, script, levelNumber, arg0, arg1, lock, LOCK_DoorMessage);
}

int32_t LS_ScriptSuspend(FLine *, AActor *, bool, int32_t script, int32_t levelNumber, int32_t, int32_t, int32_t)
{
	P_SuspendScriptOnMap(script, P_ScriptSpecialMapName(levelNumber));
	// The special reports 1 whatever came of the request, unlike the starts, which pass on the
	// script machine's result.
	return 1;
}

int32_t LS_ScriptTerminate(FLine *, AActor *, bool, int32_t script, int32_t levelNumber, int32_t, int32_t, int32_t)
{
	P_TerminateScriptOnMap(script, P_ScriptSpecialMapName(levelNumber));
	return 1;
}

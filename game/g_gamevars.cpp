// Game-wide console variables that belong to no one module (the debug
// switch, two world-mechanics switches, the team-damage factor and the
// string table's language) and the program's string table.
#include "game/g_gamevars.h"

#include "core/stringtable.h"
#include "game/g_level.h"
#include "platform/i_system.h"

CVAR(Bool, developer, false, 0)
CVAR(Bool, var_friction, true, CVF_ServerInfo)
CVAR(Bool, var_pushers, true, CVF_ServerInfo)
CVAR(Bool, alwaysapplydmflags, false, CVF_ServerInfo)

// The level start copies the value too; this makes a change act at once.
CUSTOM_CVAR(Float, teamdamage, 0.0f, CVF_ServerInfo)
{
	LevelState.TeamDamage = self;
}

// Start-up loads the string table itself, after the game data; the first run
// of the callbacks comes before that and would read no lumps.
CUSTOM_CVAR(String, language, "auto", CVF_Saved | CVF_NoFirstCallback)
{
	I_DetectSystemLanguage();
	LANG_ReloadAll();
	G_LevelDisplayName(nullptr);
}

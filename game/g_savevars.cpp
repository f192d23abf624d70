// The autosave settings. They sit apart from the savegame writer because the
// net command that decides whether an autosave happens reads them as well.
#include "game/g_save.h"

CVAR(Int, disableautosave, 0, CVF_Saved | CVF_Global)

CUSTOM_CVAR(Int, autosavecount, 4, CVF_Saved | CVF_Global)
{
	if (self < 0)
		self = 0;
	else if (self > 20)
		self = 20;
}

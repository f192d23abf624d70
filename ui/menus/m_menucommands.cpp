// The console commands that open menus.
#include "console/c_dispatch.h"
#include "ui/menus/m_menu.h"

CONSOLE_COMMAND(menu_main)
{
	M_OpenMainMenu();
}

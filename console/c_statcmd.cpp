// The "stat" command: switches a statistics page of core's list by name.
//
//   stat <page>
#include "console/c_dispatch.h"
#include "core/m_print.h"
#include "core/stats.h"

CONSOLE_COMMAND(stat)
{
	if (args.ArgCount() != 2)
	{
		C_Print("Usage: stat <statistics>\n");
		FStat::ListPages();
		return;
	}
	FStat::FlipPageByName(args.Arg(1));
}

// The "dumpclasses" command: the class tree from core's class registry.
//
//   dumpclasses [class [all]]
#include <strings.h>

#include "console/c_dispatch.h"
#include "core/objectclass.h"

CONSOLE_COMMAND(dumpclasses)
{
	const char *root = args.ArgCount() > 1 ? args.Arg(1) : nullptr;
	const bool all = args.ArgCount() > 2 && strcasecmp(args.Arg(2), "all") == 0;
	FObjectClass::PrintClassTree(root, all);
}

// The adder onto the program's exit-function list.
#include "core/m_exitlist.h"

namespace
{
constinit FExitListAdder Adder = nullptr;
}  // namespace

void M_SetExitListAdder(FExitListAdder adder)
{
	Adder = adder;
}

void M_AddExitFunction(FExitFunction function, const char *name)
{
	if (Adder != nullptr)
		Adder(function, name);
}

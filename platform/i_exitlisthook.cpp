// Hands core the platform's exit-function list, so that core's clean-up runs
// in the same order as every other subsystem's.
#include "core/m_exitlist.h"

#include "platform/i_main.h"

namespace
{
[[maybe_unused]] const bool Registered = (M_SetExitListAdder(I_AddTermFunction), true);
}  // namespace

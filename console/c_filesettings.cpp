// The variables of core's file services, and the sources that hand their
// values to core when it asks.
#include "console/c_filesettings.h"

#include "core/fcompressedfile.h"

CVAR(Bool, nofilecompression, false, CVF_Saved | CVF_Global)

namespace
{
bool StorePlain() { return *nofilecompression; }

[[maybe_unused]] const bool SourceRegistered = (M_SetStorePlainSource(StorePlain), true);
}  // namespace

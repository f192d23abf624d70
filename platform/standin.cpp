// Stand-ins for the platform pieces not built yet: the crash catcher and the
// pad and SDL input, which makes no events.
#include "platform/i_crash.h"
#include "platform/i_input.h"

void I_InstallCrashCatcher(const char *, FCrashReportWriter) {}  // STANDIN
void I_WriteCrashReport(int) {}  // STANDIN

void I_UpdateInputMode() {}  // STANDIN
void I_BuildSDLKeyTable() {}  // STANDIN

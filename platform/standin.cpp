// Stand-ins for the platform pieces not built yet: the crash catcher.
#include "platform/i_crash.h"

void I_InstallCrashCatcher(const char *, FCrashReportWriter) {}  // STANDIN
void I_WriteCrashReport(int) {}  // STANDIN

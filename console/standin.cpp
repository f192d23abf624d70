// Stand-ins for the console until it is built: nothing is printed, no log file
// is open and no configuration file is chosen.
#include <cstdarg>

#include "console/c_console.h"
#include "console/c_print.h"
#include "console/m_config.h"

int C_PrintText(int, const char *) { return 0; }  // STANDIN
int C_FormatPrint(int, const char *, va_list) { return 0; }  // STANDIN
int C_Print(const char *, ...) { return 0; }  // STANDIN
int C_PrintAtLevel(int, const char *, ...) { return 0; }  // STANDIN
int C_DebugPrint(const char *, ...) { return 0; }  // STANDIN
static FILE *StandinLogFile;
FILE *C_GetLogFile() { return StandinLogFile; }  // STANDIN
void C_SetLogFile(FILE *file) { StandinLogFile = file; }  // STANDIN

void C_SetupConsole(int, int, bool) {}  // STANDIN
void C_DeinitConsole() {}  // STANDIN

const char *M_GetConfigPath() { return ""; }  // STANDIN

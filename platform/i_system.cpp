// Machine-state set-up, terminal output and the platform hooks that do
// nothing on this device.
#include "platform/i_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>


void I_Init()
{
	I_GetTimeTics = I_GetTimeTicsSDL;
	I_WaitForTicTime = I_WaitForTicTimeSDL;
}

void I_PrintToStdout(const char *text)
{
	fputs(text, stdout);
	fflush(stdout);
}

void I_ConfigSaveFailed(const char *path)
{
	// Take the error first: anything called below may change errno.
	const int error = errno;
	printf("The config file %s could not be saved:\n%s\n", path, strerror(error));
}

const uint8_t *I_EmptyTicCmd()
{
	static const uint8_t empty[EmptyTicCmdSize] = {};
	return empty;
}

void I_DetectSystemLanguage() {}
void I_AnnounceGameData(const char *) {}
void I_CopyToClipboard(const char *) {}
const char *I_PasteFromClipboard() { return nullptr; }
void I_DamageFeedback(int, int, int) {}
int I_PlayMovie(const char *) { return -1; }

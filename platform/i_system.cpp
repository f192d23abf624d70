// Machine-state set-up, quit bookkeeping, terminal output and the platform
// hooks that do nothing on this device.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/m_config.h"
#include "game/g_demo.h"
#include "game/g_level.h"
#include "platform/i_error.h"
#include "platform/i_system.h"
#include "sound/i_sound.h"

void I_Init()
{
	I_GetTimeTics = I_GetTimeTicsSDL;
	I_WaitForTicTime = I_WaitForTicTimeSDL;
	I_InitSoundSystem();
}

void I_QuitGame()
{
	I_SetProgramExiting();
	if (DemoRecording)
		G_EndDemo();
	G_ClearLevelSnapshots();
}

void I_PrintToStdout(const char *text)
{
	fputs(text, stdout);
	fflush(stdout);
}

void I_ConfigSaveFailed()
{
	// Take the error first: anything called below may change errno.
	const int error = errno;
	printf("The config file %s could not be saved:\n%s\n", M_GetConfigPath(), strerror(error));
}

const uint8_t *I_EmptyTicCmd()
{
	static const uint8_t empty[EmptyTicCmdSize] = {};
	return empty;
}

void I_DetectSystemLanguage() {}
void I_AnnounceGameData(const FDataSetTitle *) {}
void I_CopyToClipboard(const char *) {}
const char *I_PasteFromClipboard() { return nullptr; }
void I_DamageFeedback(int, int, int) {}
int I_PlayMovie(const char *) { return -1; }

// Loading the defaults at start-up and saving them at exit or on request.
//
// The configuration object lives from M_LoadDefaults to the exit save. The
// exit save runs before the custom key sections are freed (exit functions run
// last registered first), since writing the file still reads them; and any
// write asked for after the object is gone fails cleanly.
#include <cerrno>
#include <cstring>

#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "console/gameconfigfile.h"
#include "console/m_config.h"
#include "game/d_gameprofile.h"
#include "platform/i_main.h"
#include "platform/i_system.h"
#include "ui/menus/m_keysections.h"

FGameConfigFile *GameConfig;

void M_LoadDefaults()
{
	GameConfig = new FGameConfigFile;
	GameConfig->MigrateOldSettings();
	I_AtTerm(FreeKeySections);
	I_AtTerm(M_SaveDefaultsFinal);
}

bool M_WriteIniFile(const char *fileName)
{
	if (GameConfig == nullptr)
	{
		errno = EINVAL;
		return false;
	}
	FRefString ownPath;
	if (fileName != nullptr)
	{
		ownPath = GameConfig->GetPath();
		GameConfig->SetPath(fileName);
	}
	GameConfig->WriteGlobalSections();
	if (const char *game = M_GameNameForType(GameProfile.GameType))
		GameConfig->WriteGameSections(game);
	const bool written = GameConfig->WriteFile();
	if (fileName != nullptr)
	{
		const int error = errno;
		GameConfig->SetPath(ownPath.GetChars());
		errno = error;
	}
	return written;
}

void M_SaveDefaultsFinal()
{
	if (!M_WriteIniFile(nullptr))
		I_ConfigSaveFailed(M_GetConfigPath());
	delete GameConfig;
	GameConfig = nullptr;
}

const char *M_GetConfigPath()
{
	return GameConfig != nullptr ? GameConfig->GetPath() : "";
}

CONSOLE_COMMAND(writeini)
{
	const char *name = args.ArgCount() > 1 ? args.Arg(1) : nullptr;
	if (name != nullptr && !C_GameDataMayUsePath("writeini", name))
		return;
	if (M_WriteIniFile(name))
	{
		C_Print("Config saved.\n");
		return;
	}
	C_Print("Writing config failed: %s\n", strerror(errno));
}

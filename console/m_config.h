// The program's configuration file, as other modules reach it: loading the
// defaults at start-up, saving them at exit or on request, and the one
// configuration object in between.
#pragma once

class FGameConfigFile;

// The configuration object from M_LoadDefaults to M_SaveDefaultsFinal, else
// null.
extern FGameConfigFile *GameConfig;

// Creates the configuration object (reading the file), brings an older file up
// to date and registers the exit save.
void M_LoadDefaults();
// Writes the configuration to its own path, or with a name to that file
// (the object keeps its own path). False, with errno set, when nothing could
// be written, and always when there is no configuration object.
bool M_WriteIniFile(const char *fileName);
// The exit save: writes the configuration, reports a failure, and deletes the
// object.
void M_SaveDefaultsFinal();

// Path of the configuration file being used (empty when there is none).
const char *M_GetConfigPath();

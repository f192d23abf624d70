// Custom key sections: groups of key bindings that game data adds to the
// controls menu, kept in the configuration file.
#pragma once

#include <cstddef>

class FConfigFile;

// Frees the custom key sections; an exit function.
void FreeKeySections();

// Writes each custom section's bindings to the configuration file. The caller's
// sectionBuffer holds the section name so far; each sub-section's name is
// written into it at subsectionPos.
void M_WriteCustomKeyBindings(FConfigFile *config, char *sectionBuffer, size_t subsectionPos);

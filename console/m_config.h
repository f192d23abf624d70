// The program's configuration file, as far as other modules need to know it.
#pragma once

// Path of the configuration file being used (empty before it is chosen).
const char *M_GetConfigPath();

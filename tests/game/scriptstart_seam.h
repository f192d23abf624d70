// The script-start seam of the game tests: point ScriptStartLog at a list to
// log the script starts instead of running them; null passes them on.
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> *ScriptStartLog;

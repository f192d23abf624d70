// The script variables shared across maps, and the loaded script modules whose
// variables travel with the level in a savegame.
#pragma once

#include <cstdint>

class FArchive;

constexpr int NUM_WORLDVARS = 256;
constexpr int NUM_GLOBALVARS = 64;

// World variables live for one hub; global variables for the whole game.
extern int32_t ScriptWorldVars[NUM_WORLDVARS];
extern int32_t ScriptGlobalVars[NUM_GLOBALVARS];

// Returns every world or global array to its empty state.
void P_ClearWorldArrays();
void P_ClearGlobalArrays();

class FScriptModule {
public:
  // Writes or reads the variables of every loaded module.
  static void SerializeAll(FArchive &arc);
};

// The script variables shared across maps, and the loaded script modules whose
// variables travel with the level in a savegame.
#pragma once

#include <cstdint>

#include "core/thashtable.h"

class FArchive;
class FileReader;

constexpr int NUM_WORLDVARS = 256;
constexpr int NUM_GLOBALVARS = 64;

// World variables live for one hub; global variables for the whole game.
extern int32_t ScriptWorldVars[NUM_WORLDVARS];
extern int32_t ScriptGlobalVars[NUM_GLOBALVARS];

constexpr int NUM_WORLDARRAYS = 256;
constexpr int NUM_GLOBALARRAYS = 64;

// A script array maps an index to a value; an empty one holds one free node.
using FScriptArray = THashTable<int32_t, int32_t>;
extern FScriptArray ScriptWorldArrays[NUM_WORLDARRAYS];
extern FScriptArray ScriptGlobalArrays[NUM_GLOBALARRAYS];

// Returns every world or global array to its empty state.
void P_ClearWorldArrays();
void P_ClearGlobalArrays();

class FScriptModule {
public:
  // Writes or reads the variables of every loaded module.
  static void SerializeAll(FArchive &arc);
  // Deletes every module, the last loaded first.
  static void UnloadAll();
  // Loads a module from a reader positioned at it; false when it is none.
  static bool Open(int lump, FileReader *file, int32_t length);
  // The import check of every module; false when one fails.
  static bool CheckAllImports();
  // Loads the libraries the game and the LOADACS lumps name.
  static void LoadAutoLibraries();
};

// Starting and ending scripts from the game, and the script actions deferred
// until their map is entered.
#pragma once

class AActor;
class FArchive;
struct FLine;
struct FDeferredScript;

// Script types that the game starts by kind rather than by number.
constexpr int SCRIPT_Unloading = 13;
constexpr int SCRIPT_Disconnect = 14;
constexpr int SCRIPT_Return = 15;

// Starts script number script of the current map for the activator (which may
// be null), passing it three arguments. True when the script started.
bool P_StartScript(AActor *activator, FLine *line, int script, const char *map,
                   int side, int arg0, int arg1, int arg2, bool always);

// Ends every script that actor started.
void P_TerminateScriptsOfActivator(AActor *actor);

// Starts every script of the given type in every loaded module.
void P_StartScriptsOfType(int type, AActor *activator, int arg0, int arg1, int arg2);

// Runs the deferred script actions recorded for the map being entered.
void P_DoDeferredScripts();

// Frees a level's list of deferred script actions and empties it.
void P_FreeDeferredScripts(FDeferredScript *&list);

// Writes or reads a level's list of deferred script actions.
void P_SerializeDeferredScripts(FArchive &arc, FDeferredScript *&list);

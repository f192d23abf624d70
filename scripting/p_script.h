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

// Starts script number script of the map (null or the current map's name:
// the current map) for the activator (which may be null), passing it three
// arguments. always starts it even when it runs already; wantResult runs it
// at once and returns what it left as its result; net marks a start asked
// for by a player's net command. Without wantResult, nonzero when the script
// started.
int P_StartScript(AActor *activator, FLine *line, int script, const char *map, bool backSide, int arg0, int arg1,
                  int arg2, bool always, bool wantResult, bool net);
// Pauses or ends script number script of the map, now when it is the current
// map, else when that map is entered.
void P_SuspendScriptOnMap(int script, const char *map);
void P_TerminateScriptOnMap(int script, const char *map);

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

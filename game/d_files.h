// The start-up file list, the routines that find files for it, the DeHackEd
// switches and the KEYCONF runner.
//
// Start-up collects every file the resource collection opens (the package,
// the game data, voices, skins, autoload entries and the files of the command
// line) on the load list before any of them is opened.
#pragma once

#include <functional>

#include "core/refstring.h"

struct FWadListNode;

// Set while KEYCONF lines run: the command runner then accepts only the few
// commands game data may use there.
extern bool KeyConfMode;

// The longest path a candidate may have; longer ones are skipped rather than
// cut, since a cut path names another file.
constexpr size_t MaxFilePathLength = 4095;

// The head of the load list, in the order files were added; what
// W_InitMultipleFiles consumes.
FWadListNode **D_LoadList();
// Drops every file of the list.
void D_ClearLoadList();

// The path of an existing file: the program directory's copy (when asked
// for), the name itself, then each FileSearch.Directories entry; with a
// default extension, the same again (without the program directory) for the
// name with that extension when it has none. Empty when nothing exists.
FRefString D_LocateFile(const char *name, const char *defaultExtension, bool programDirectoryFirst);

// Appends a file to the load list; a name that is no file is located with
// ".wad", else "Can't find '%s'" is printed. Null is ignored.
void D_AddResourceFile(const char *name);
// Appends the file the pattern names, or every file it matches as a
// wildcard, in name order. Silent when nothing matches.
void D_AddFilePattern(const char *pattern);
// Appends every "*.wad" file of a directory.
void D_AddSkinDirectory(const char *directory);
// Appends the files the "Path" entries of an ini section name.
void D_AddAutoloadSection(const char *section);
// Calls visit with the value of each "Path" entry of the configuration's ini
// section, in file order, until it returns true; true when one did. The walk
// keeps its place around each call, so that visit may read other sections.
bool D_ForEachPathEntry(const char *section, const std::function<bool(const char *value)> &visit);

// The file a DeHackEd name means: with ".deh", else with ".bex"; empty when
// neither exists.
FRefString D_LocatePatchFile(const char *name);
// Applies the DeHackEd files named after the switch (and the leading file
// arguments with the extension). True when the switch named any, found or not.
bool D_ApplyPatchSwitch(const char *switchName, const char *extension);

// Runs the lines of every KEYCONF lump, in load order, in KEYCONF mode.
void D_ExecuteKeyConfLumps();

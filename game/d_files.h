// The start-up file list and the KEYCONF runner, as other modules see them.
#pragma once

// Set while KEYCONF lines run: the command runner then accepts only the few
// commands game data may use there.
extern bool KeyConfMode;

// Appends a file to the list of files the resource collection loads.
void D_AddResourceFile(const char *name);

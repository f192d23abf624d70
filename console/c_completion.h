// The names that Tab completes at the console: every variable, command and
// alias adds its name when it is created and removes it when it goes. A name
// shared by two of them stays until both are gone.
//
// The list is usable during static initialisation, since most of its names
// come from static objects.
#pragma once

void C_AddCompletionName(const char *name);
void C_RemoveCompletionName(const char *name);
// Empties the list (keeping its memory), as the console does at exit.
void C_ClearCompletionNames();

// The list in its order, case-insensitive by name.
unsigned int C_CompletionCount();
const char *C_CompletionName(unsigned int index);
int C_CompletionUseCount(unsigned int index);

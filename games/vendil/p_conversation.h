// The fourth game's conversation pages, read with each map.
#pragma once

// Reads the shared and the map's dialogue lumps.
void P_LoadDialogues(const char *mapName);
// Frees every conversation node of the level.
void P_FreeDialogues();

class FObjectClass;

// Classes by conversation id, filled by the class definitions.
constexpr int NumConversationIds = 1001;  // ids 0 to 1000
extern FObjectClass *ConversationClasses[NumConversationIds];

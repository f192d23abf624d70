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

class AActor;

// Opens the conversation of the talker (a thing with a conversation node)
// with the user, a player's body; faceTalker turns the talker to the user,
// saveAngle keeps the talker's angle to turn back to afterwards.
void P_OpenDialogue(AActor *talker, AActor *user, bool faceTalker, bool saveAngle);

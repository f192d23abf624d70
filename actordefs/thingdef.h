// Name lookups of the actor-definition language.
#pragma once

#include <cstdint>

class AActor;

// The line special's number for a lower-case name, 0 when none has that name.
int32_t FindLineSpecial(const char *name);

// The value of a stored damage expression for the actor; 0 for a number no
// expression has.
int32_t DEF_EvaluateExpressionInt(int32_t expression, AActor *actor);

class FObjectClass;
// The classes "QuestItem1" .. "QuestItem31" by quest number (index 0 unused),
// null where no class has the name; filled when the definitions are done.
constexpr int NumQuestItems = 31;
extern const FObjectClass *QuestItemClasses[NumQuestItems + 1];

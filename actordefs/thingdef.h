// Name lookups of the actor-definition language.
#pragma once

class FObjectClass;
// The classes "QuestItem1" .. "QuestItem31" by quest number (index 0 unused),
// null where no class has the name; filled when the definitions are done.
constexpr int NumQuestItems = 31;
extern const FObjectClass *QuestItemClasses[NumQuestItems + 1];

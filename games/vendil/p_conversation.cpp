// The fourth game's conversation classes.
#include "games/vendil/p_conversation.h"

FObjectClass *ConversationClasses[NumConversationIds];

// The bot controller's class record: the end-of-tic clean-up finds the object
// pointers the controller holds through it.
#include "play/actors/b_bot.h"

#include "core/m_argv.h"

DEFINE_OBJECT_CLASS(DTavinMaster, BotsToAdd)

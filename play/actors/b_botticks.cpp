// The bots' per-tic counters start every thinker tic at zero.
#include "play/actors/b_bot.h"

#include "core/dthinker.h"

namespace
{
void ResetBotCounters()
{
	BotSupportCycles = 0;
	BotItemChecks = 0;
}

[[maybe_unused]] const bool Registered = (DThinker::AddTicStartHook(ResetBotCounters), true);
}  // namespace

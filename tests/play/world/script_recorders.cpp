// The recorder the linker puts in front of the calls that start scripts by
// type. While recording the call is only logged, with how many scrollers and
// pushers exist at that moment.
#include "tests/play/world/script_recorders.h"

#include "core/dthinker.h"
#include "play/world/p_pusher.h"
#include "play/world/p_scroll.h"

class AActor;

FScriptRecorder ScriptRecorder;

namespace
{
int CountOf(const FObjectClass *type)
{
	FThinkerWalker walker(type, MAX_STATNUM + 1);
	int count = 0;
	while (walker.Next() != nullptr)
		++count;
	return count;
}
}  // namespace

extern "C" {
void __real__Z20P_StartScriptsOfTypeiP6AActoriii(int type, AActor *activator, int arg0, int arg1, int arg2);

void __wrap__Z20P_StartScriptsOfTypeiP6AActoriii(int type, AActor *activator, int arg0, int arg1, int arg2)
{
	if (!ScriptRecorder.Recording)
		return __real__Z20P_StartScriptsOfTypeiP6AActoriii(type, activator, arg0, arg1, arg2);
	ScriptRecorder.Calls.push_back("type " + std::to_string(type) + (activator != nullptr ? " by an actor" : "") +
	                               " after " + std::to_string(CountOf(&DScroller::StaticClass)) + " scrollers, " +
	                               std::to_string(CountOf(&DPusher::StaticClass)) + " pushers");
}
}

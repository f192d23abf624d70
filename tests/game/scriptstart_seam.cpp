// The script-start seam of the game tests (the linker option is in
// tests/CMakeLists.txt): while ScriptStartLog is set, each start is logged
// there with its map, arguments and flags instead of reaching the script
// machine.
#include "tests/game/scriptstart_seam.h"

class AActor;
struct FLine;

std::vector<std::string> *ScriptStartLog = nullptr;

extern "C" {
int __real__Z13P_StartScriptP6AActorP5FLineiPKcbiiibbb(AActor *activator, FLine *line, int script,
	const char *map, bool backSide, int arg0, int arg1, int arg2, bool always, bool wantResult, bool net);

int __wrap__Z13P_StartScriptP6AActorP5FLineiPKcbiiibbb(AActor *activator, FLine *line, int script,
	const char *map, bool backSide, int arg0, int arg1, int arg2, bool always, bool wantResult, bool net)
{
	if (ScriptStartLog == nullptr)
		return __real__Z13P_StartScriptP6AActorP5FLineiPKcbiiibbb(activator, line, script, map, backSide, arg0,
			arg1, arg2, always, wantResult, net);
	const std::string mapName = map != nullptr ? map : "(null)";
	ScriptStartLog->push_back("start " + std::to_string(script) + " on " + mapName + " args " + std::to_string(arg0) + "," + std::to_string(arg1) + "," +
	                          std::to_string(arg2) + " always " + std::to_string(int(always)) + " result " +
	                          std::to_string(int(wantResult)) + " net " + std::to_string(int(net)));
	return 0;
}
}

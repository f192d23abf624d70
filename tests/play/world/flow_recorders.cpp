// The recorder the linker puts in front of the game flow's level requests,
// the net command writer and the script machine's entries.
#include "tests/play/world/flow_recorders.h"

#include <cstdint>

// Each __wrap_ function takes the calls meant for one game function and checks
// FlowRecorder.Recording first. With it off, the arguments go unchanged to the matching __real_
// function and its result comes back. With it on, the game function is not run: a text line joins
// FlowRecorder.Calls, and script starts and switch flips answer from values the test set
// beforehand. All of them share the one global recorder, so Calls keeps the order across different
// kinds of call.
class AActor;
struct FLine;
struct FSide;

FFlowRecorder FlowRecorder;

namespace
{
std::string Text(const char *text)
{
	// Building a std::string from a null pointer is undefined, so a null map name gets a visible
	// marker instead.
	return text != nullptr ? std::string(text) : std::string("(null)");
}

std::string Flag(bool value)
{
	return value ? "1" : "0";
}

void Log(const std::string &line)
{
	FlowRecorder.Calls.push_back(line);
}
}  // namespace

extern "C" {
// The linker pairs these by exact symbol: __real_ or __wrap_ followed by the mangled C++ name,
// with extern "C" preventing a second mangling. Nothing checks the types, so a changed game
// signature needs both the name and the parameters here changed.
void __real__Z18G_LeaveLevelSecreti(int startPosition);
void __real__Z20G_RequestLevelChangePKcibibbb(const char *mapName, int startPosition, bool keepFacing,
	int nextSkill, bool noIntermission, bool resetInventory, bool noMonsters);
void __real__Z23G_SetDefaultEndSequencePc(char *mapNameField);
void __real__Z17D_WriteNetCmdByteh(uint8_t value);
int __real__Z13P_StartScriptP6AActorP5FLineiPKcbiiibbb(AActor *activator, FLine *line, int script,
	const char *map, bool backSide, int arg0, int arg1, int arg2, bool always, bool wantResult, bool net);
void __real__Z20P_SuspendScriptOnMapiPKc(int script, const char *map);
void __real__Z22P_TerminateScriptOnMapiPKc(int script, const char *map);
bool __real__Z19P_FlipSwitchTextureP5FSidebiPb(FSide *side, bool useAgain, int32_t special, bool *questOut);

void __wrap__Z18G_LeaveLevelSecreti(int startPosition)
{
	if (!FlowRecorder.Recording)
		return __real__Z18G_LeaveLevelSecreti(startPosition);
	Log("secret exit at " + std::to_string(startPosition));
}

void __wrap__Z20G_RequestLevelChangePKcibibbb(const char *mapName, int startPosition, bool keepFacing,
	int nextSkill, bool noIntermission, bool resetInventory, bool noMonsters)
{
	if (!FlowRecorder.Recording)
		return __real__Z20G_RequestLevelChangePKcibibbb(mapName, startPosition, keepFacing, nextSkill,
			noIntermission, resetInventory, noMonsters);
	// The three flags run together in parameter order: MAP02, 0, false, 2, true, false, false
	// gives "change to MAP02 at 0 facing 0 skill 2 flags 100".
	Log("change to " + Text(mapName) + " at " + std::to_string(startPosition) + " facing " + Flag(keepFacing) +
	    " skill " + std::to_string(nextSkill) + " flags " + Flag(noIntermission) + Flag(resetInventory) +
	    Flag(noMonsters));
}

void __wrap__Z23G_SetDefaultEndSequencePc(char *mapNameField)
{
	if (!FlowRecorder.Recording)
		return __real__Z23G_SetDefaultEndSequencePc(mapNameField);
	Log("default ending");
}

void __wrap__Z17D_WriteNetCmdByteh(uint8_t value)
{
	if (!FlowRecorder.Recording)
		return __real__Z17D_WriteNetCmdByteh(value);
	// The byte is promoted to int, so 65 reads "net 65" and not "net A".
	Log("net " + std::to_string(value));
}

int __wrap__Z13P_StartScriptP6AActorP5FLineiPKcbiiibbb(AActor *activator, FLine *line, int script,
	const char *map, bool backSide, int arg0, int arg1, int arg2, bool always, bool wantResult, bool net)
{
	if (!FlowRecorder.Recording)
		return __real__Z13P_StartScriptP6AActorP5FLineiPKcbiiibbb(activator, line, script, map, backSide, arg0,
			arg1, arg2, always, wantResult, net);
	// Activator and line are logged only as present or not, since their addresses would differ
	// between runs.
	Log("start " + std::to_string(script) + " on " + Text(map) + (activator != nullptr ? " by an actor" : "") +
	    (line != nullptr ? " from a line" : "") + " back " + Flag(backSide) + " args " + std::to_string(arg0) +
	    "," + std::to_string(arg1) + "," + std::to_string(arg2) + " always " + Flag(always) + " result " +
	    Flag(wantResult) + " net " + Flag(net));
	// Opening a recording scope resets this to 0, so a test sets it after that.
	return FlowRecorder.ScriptResult;
}

void __wrap__Z20P_SuspendScriptOnMapiPKc(int script, const char *map)
{
	if (!FlowRecorder.Recording)
		return __real__Z20P_SuspendScriptOnMapiPKc(script, map);
	Log("suspend " + std::to_string(script) + " on " + Text(map));
}

void __wrap__Z22P_TerminateScriptOnMapiPKc(int script, const char *map)
{
	if (!FlowRecorder.Recording)
		return __real__Z22P_TerminateScriptOnMapiPKc(script, map);
	Log("terminate " + std::to_string(script) + " on " + Text(map));
}

bool __wrap__Z19P_FlipSwitchTextureP5FSidebiPb(FSide *side, bool useAgain, int32_t special, bool *questOut)
{
	if (!FlowRecorder.Recording)
		return __real__Z19P_FlipSwitchTextureP5FSidebiPb(side, useAgain, special, questOut);
	Log("flip" + std::string(useAgain ? " again" : "") + " special " + std::to_string(special));
	// Looking up with find keeps unknown sides from being added to Switches.
	const auto answer = FlowRecorder.Switches.find(side);
	const FSwitchAnswer found = answer != FlowRecorder.Switches.end() ? answer->second : FSwitchAnswer{};
	// The caller may pass null here; otherwise the value is overwritten even for an unlisted side,
	// with false.
	if (questOut != nullptr)
		*questOut = found.Quest;
	return found.Changed;
}
}

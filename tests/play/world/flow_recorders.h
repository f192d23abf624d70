// What the exit, script and property special tests see of the calls the
// specials make: one line per level request, end-sequence change, net
// command byte, script start, pause or end and switch flip, in order. The
// linker routes the calls here (flow_recorders.cmake); with Recording off
// they pass straight on. A script start answers ScriptResult; a switch flip
// answers what Switches holds for its side (no change, no quest otherwise).
#pragma once

#include <map>
#include <string>
#include <vector>

struct FSide;

struct FSwitchAnswer
{
	bool Changed = false;
	bool Quest = false;
};

struct FFlowRecorder
{
	bool Recording = false;
	std::vector<std::string> Calls;
	int ScriptResult = 0;
	std::map<const FSide *, FSwitchAnswer> Switches;
};

extern FFlowRecorder FlowRecorder;

// A fresh recorder while it lives; recording stops when it goes.
class FFlowRecordingScope
{
public:
	FFlowRecordingScope()
	{
		FlowRecorder = FFlowRecorder{};
		FlowRecorder.Recording = true;
	}
	~FFlowRecordingScope() { FlowRecorder = FFlowRecorder{}; }
	FFlowRecordingScope(const FFlowRecordingScope &) = delete;
	FFlowRecordingScope &operator=(const FFlowRecordingScope &) = delete;
};

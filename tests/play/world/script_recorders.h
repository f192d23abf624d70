// What the level-special tests see of the scripts started by type: one line
// per call with the number of special thinkers already made, so a test can
// tell the scripts started after them. The linker routes the call here
// (script_recorders.cmake); with Recording off it passes straight on.
#pragma once

#include <string>
#include <vector>

struct FScriptRecorder
{
	bool Recording = false;
	std::vector<std::string> Calls;
};

extern FScriptRecorder ScriptRecorder;

// A fresh recorder while it lives; recording stops when it goes.
class FScriptRecordingScope
{
public:
	FScriptRecordingScope()
	{
		ScriptRecorder = FScriptRecorder{};
		ScriptRecorder.Recording = true;
	}
	~FScriptRecordingScope() { ScriptRecorder = FScriptRecorder{}; }
	FScriptRecordingScope(const FScriptRecordingScope &) = delete;
	FScriptRecordingScope &operator=(const FScriptRecordingScope &) = delete;
};

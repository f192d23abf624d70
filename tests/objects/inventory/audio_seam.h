// The pauses, resumes and halted channels the item code asks of the sound
// code, recorded instead of done while a test's world records sounds (the
// linker routes the calls here, tests/CMakeLists.txt).
#pragma once

#include <string>
#include <vector>

// "pause", "pause, music kept", "resume" or "halt <channel>", in call order.
extern std::vector<std::string> AudioCalls;

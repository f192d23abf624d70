// The world tests see each switch flip the line code asks for: the linker
// routes P_FlipSwitchTexture here (tests/CMakeLists.txt), which logs it
// while a FSwitchFlipLog lives and otherwise passes it on.
#pragma once

#include <cstdint>
#include <vector>

struct FSide;

struct FSwitchFlip
{
	FSide *Side;
	bool UseAgain;
	int32_t Special;
	bool QuestAsked;
};

// Records the flips made while it lives.
class FSwitchFlipLog
{
public:
	FSwitchFlipLog();
	~FSwitchFlipLog();
	FSwitchFlipLog(const FSwitchFlipLog &) = delete;
	FSwitchFlipLog &operator=(const FSwitchFlipLog &) = delete;

	std::vector<FSwitchFlip> Flips;
};

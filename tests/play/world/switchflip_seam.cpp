// The recorder the linker puts in front of P_FlipSwitchTexture.
#include "tests/play/world/switchflip_seam.h"

namespace
{
// Points at the living log, or is null when calls should go on to the real function.
FSwitchFlipLog *ActiveLog = nullptr;
}  // namespace

FSwitchFlipLog::FSwitchFlipLog()
{
	ActiveLog = this;
}

FSwitchFlipLog::~FSwitchFlipLog()
{
	ActiveLog = nullptr;
}

extern "C" {
// These names already hold the mangled signature, so extern "C" keeps the compiler from mangling
// them again.
bool __real__Z19P_FlipSwitchTextureP5FSidebiPb(FSide *side, bool useAgain, int32_t special, bool *questOut);

bool __wrap__Z19P_FlipSwitchTextureP5FSidebiPb(FSide *side, bool useAgain, int32_t special, bool *questOut)
{
	if (ActiveLog == nullptr)
		return __real__Z19P_FlipSwitchTextureP5FSidebiPb(side, useAgain, special, questOut);
	ActiveLog->Flips.push_back({side, useAgain, special, questOut != nullptr});
	// A logged flip leaves the side untouched and reports success, with no quest.
	if (questOut != nullptr)
		*questOut = false;
	return true;
}
}

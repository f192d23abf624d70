// Text patches that change actors, states and texts, and the patchable
// values the cheats read.
#pragma once

#include <cstdint>

// Applies one patch file, or with a null name the patch lumps of the loaded
// resources. isDefault is false for patches named on the command line.
void ApplyDehackedPatch(const char *fileName, bool isDefault);
// Derives the pickup classes the patches created; runs after all patches.
void CreateDehackedPickups();

struct FDehackedMiscValues
{
	int32_t GodHealth = 100;
	int32_t GreenArmorClass = 1;
};

extern FDehackedMiscValues DehackedMiscValues;

// Text patches that change actors, states and texts, and the patchable
// values the cheats read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Applies one patch file, or with a null name the patch lumps of the loaded
// resources. isDefault is false for patches named on the command line.
void ApplyDehackedPatch(const char *fileName, bool isDefault);
// Derives the pickup classes the patches created; runs after all patches.
void CreateDehackedPickups();

// Until patches are read: the file names ApplyDehackedPatch was given, in
// order, so that tests can see which patches start-up chose.
extern std::vector<std::string> DehackedPatchesGiven;

// No patch set the explosion style; two thirds translucent.
constexpr int32_t NoPatchExplosionStyle = 255;
constexpr int32_t DefaultExplosionAlpha = 43690;

struct FDehackedMiscValues
{
	int32_t GodHealth = 100;
	// The most health anything but a power-up gives.
	int32_t MaxHealth = 100;
	int32_t GreenArmorClass = 1;
	// "No Autofreeze": nothing dies the ice death unless its class has one.
	int32_t NoAutofreeze = 0;
	// The render style of exploding DEHEXPLOSION missiles (an index of the
	// render-style table) and their alpha.
	int32_t ExplosionStyle = NoPatchExplosionStyle;
	int32_t ExplosionAlpha = DefaultExplosionAlpha;
};

extern FDehackedMiscValues DehackedMiscValues;

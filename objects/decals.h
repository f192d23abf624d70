// Decals: the library of decal definitions and the impact decals put on walls.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class DBaseDecal;
class FArchive;
struct FSide;

class FDecalCatalog
{
public:
	// Deletes every decal template, group and animator.
	static void Clear();
	// Reads every DECALDEF lump.
	static void ReadDecalDefinitions();
};

// Marks the colour of DECAL_SpawnImpactByName as a tint 0xRRGGBB in its low
// bits; a colour without it (0) leaves the decal as defined.
constexpr uint32_t DECAL_TintPresent = 0x80000000u;

// Puts the named decal on the wall side at the point, while cl_maxdecals is
// above 0, tinted when the colour carries DECAL_TintPresent.
void DECAL_SpawnImpactByName(const char *decalName, fixed_t x, fixed_t y, fixed_t z, FSide *side, uint32_t colour);

// The impact decals on the walls now, which cl_maxdecals caps.
extern int32_t ImpactDecalCount;

// Writes or reads one side's decal list.
void ArchiveWallDecals(FArchive &arc, DBaseDecal *&head);

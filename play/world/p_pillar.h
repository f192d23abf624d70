// Pillars: a sector's floor and ceiling moving towards each other until they
// meet, or apart to open a closed sector, at speeds that bring both planes
// to their destinations in the same tic. A pillar owns both planes.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "play/world/dsectoreffect.h"

enum EPillarType : int32_t
{
	PILLAR_Build = 0,
	PILLAR_Open = 1,
	PILLAR_TypeCount = 2,
};

class DPillar : public DMover
{
	DECLARE_OBJECT_CLASS(DPillar, DMover)
public:
	// The form a savegame reads into.
	DPillar() = default;
	// Claims both planes. height (and height2, the ceiling's for an open) is
	// 16.16; 0 asks for the meeting point or the neighbours' planes.
	DPillar(FSector *sector, EPillarType type, fixed_t speed, fixed_t height, fixed_t height2, int32_t crush);

	// Values read back outside their ranges refuse the savegame.
	void Serialize(FArchive &arc) override;
	void Tick() override;

	EPillarType type = PILLAR_Build;
	fixed_t floorStep = 0;
	fixed_t ceilingStep = 0;
	fixed_t floorDest = 0;
	fixed_t ceilingDest = 0;
	int32_t crush = -1;

private:
	void PlaceBuild(fixed_t height, int64_t &floorDistance, int64_t &ceilingDistance);
	void PlaceOpen(fixed_t height, fixed_t height2, int64_t &floorDistance, int64_t &ceilingDistance);
	void SetSteps(fixed_t speed, int64_t floorDistance, int64_t ceilingDistance);
	void StartSound();
};

// Starts a pillar on each free sector of the tag: a build where the planes
// are apart, an open where they meet. True when one started.
bool EV_StartPillar(EPillarType type, int32_t tag, fixed_t speed, fixed_t height, fixed_t height2, int32_t crush);

// Light transfers: a sector's light copied to the floors or ceilings of the
// sectors of a tag, or to the walls of the lines of an id, and kept up to
// date when it changes. They tick in their own stat list after the lighting
// effects', so a strobing source shows on its targets in the same tic.
#pragma once

#include <cstdint>

#include "core/dthinker.h"

struct FSector;

// After STAT_LIGHTING (p_lighting.h).
constexpr int STAT_LIGHTTRANSFER = 39;

// The planes a sector transfer lights.
enum ELightTransferPlane : uint8_t
{
	TRANSFER_Ceilings = 0,
	TRANSFER_Floors = 1,
};

// The sides a wall transfer lights, and how.
constexpr uint8_t WLF_FrontSides = 0x01;
constexpr uint8_t WLF_BackSides = 0x02;
constexpr uint8_t WLF_NoShading = 0x04;  // no direction-dependent wall shading

class DLightTransfer : public DThinker
{
	DECLARE_OBJECT_CLASS(DLightTransfer, DThinker)
public:
	DLightTransfer() = default;
	// Lights the tag's floors or ceilings at once and makes their light
	// absolute.
	DLightTransfer(FSector *source, int32_t tag, ELightTransferPlane plane);

	// A source read back that is not a sector of the level refuses the
	// savegame.
	void Serialize(FArchive &arc) override;
	void Tick() override;

	uint8_t lastLight = 0;
	FSector *source = nullptr;
	int32_t targetTag = 0;
	uint8_t copyFloor = TRANSFER_Floors;

private:
	void CopyLight() const;
};

class DWallLightTransfer : public DThinker
{
	DECLARE_OBJECT_CLASS(DWallLightTransfer, DThinker)
public:
	DWallLightTransfer() = default;
	// Lights the chosen sides of the id's lines at once and makes their
	// light absolute, shaded by direction unless WLF_NoShading.
	DWallLightTransfer(FSector *source, int32_t lineId, uint8_t flags);

	void Serialize(FArchive &arc) override;
	void Tick() override;

	uint8_t lastLight = 0;
	uint8_t flags = 0;
	FSector *source = nullptr;
	int32_t targetId = 0;

private:
	void CopyLight() const;
};

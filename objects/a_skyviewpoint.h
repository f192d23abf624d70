// The sky viewpoint: a map thing through which a sector's sky shows another
// part of the map. Sectors point at it as their floor and ceiling sky boxes.
// Sky pickers give one sector a chosen viewpoint, and pairs of stack points
// let an upper area look down into a lower one through its floor and the
// lower one look up through its ceiling.
#pragma once

#include <cstdint>

#include "play/actors/actor.h"

class ASkyViewpoint : public AActor
{
	DECLARE_OBJECT_CLASS(ASkyViewpoint, AActor)
public:
	// Whether the renderer is drawing through this viewpoint is kept only in
	// the renderer's own list of the viewpoints it is in; a savegame holds a
	// 0 in its place.
	uint8_t Always = 0;                // drawn for the plane even when the plane is no sky
	ASkyViewpoint *Partner = nullptr;  // the stack point of the area the view is seen from
	int32_t PlaneAlpha = 0;            // 0..PlaneOpaque: opacity of the plane laid over the view

	// A viewpoint without a TID becomes the sky box of every sector that has
	// none yet.
	void BeginPlay() override;
	// No sector keeps referring to a viewpoint that is gone.
	void Destroy() override;
	void Serialize(FArchive &arc) override;
};

// A plane alpha that hides the view entirely.
constexpr int32_t PlaneOpaque = 65536;

// Argument 1 bits of a sky picker.
enum ESkyPickerFlags : int32_t
{
	SKYPICK_KeepFloor = 1,
	SKYPICK_KeepCeiling = 2,
};

// Gives its sector the viewpoint with the TID of argument 0 (0: none, the
// plain sky) and removes itself before its first tic.
class ASkyPicker : public AActor
{
	DECLARE_OBJECT_CLASS(ASkyPicker, AActor)
public:
	void BeforeFirstTick() override;
};

// A viewpoint that is always drawn and never becomes a default sky box.
class AStackPoint : public ASkyViewpoint
{
	DECLARE_OBJECT_CLASS(AStackPoint, ASkyViewpoint)
public:
	void BeginPlay() override;
};

// In the upper area: its sector's floor shows the lower point of the same
// TID. Argument 0 is the opacity of the floor over that view, 0..255.
class AUpperStackLookOnly : public AStackPoint
{
	DECLARE_OBJECT_CLASS(AUpperStackLookOnly, AStackPoint)
public:
	void BeforeFirstTick() override;
};

// In the lower area: its sector's ceiling shows the upper point of the same
// TID, with argument 0 as the ceiling's opacity.
class ALowerStackLookOnly : public AStackPoint
{
	DECLARE_OBJECT_CLASS(ALowerStackLookOnly, AStackPoint)
public:
	void BeforeFirstTick() override;
};

// The plane alpha of a stack point's opacity argument (0..255).
int32_t P_StackPlaneAlpha(int32_t opacity);

// Floors that move once: to a neighbour's floor or ceiling, by a value, to a
// height, by a texture, instantly or crushing; the steps of stairs and the
// ring of a donut are floors too. A floor may take over a texture and a
// special when it starts or when it arrives, and frees its sector's floor
// itself when it arrives, so that another floor can start in the same tic.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "play/world/dsectoreffect.h"
#include "play/world/p_lnspec.h"

struct FLine;

enum EFloorType : int32_t
{
	FLOOR_LowerToLowest = 0,
	FLOOR_LowerToNearest = 1,
	FLOOR_LowerToHighest = 2,
	FLOOR_LowerByValue = 3,
	FLOOR_RaiseByValue = 4,
	FLOOR_RaiseToHighest = 5,
	FLOOR_RaiseToNearest = 6,
	FLOOR_RaiseAndCrush = 7,
	FLOOR_Unused = 8,  // has no destination; a start with it starts nothing
	FLOOR_LowerInstant = 9,
	FLOOR_RaiseInstant = 10,
	FLOOR_MoveToValue = 11,
	FLOOR_RaiseToLowestCeiling = 12,
	FLOOR_RaiseByTexture = 13,
	FLOOR_LowerAndChange = 14,
	FLOOR_RaiseAndChange = 15,
	FLOOR_RaiseToLowest = 16,
	FLOOR_RaiseToCeiling = 17,
	FLOOR_LowerToLowestCeiling = 18,
	FLOOR_LowerByTexture = 19,
	FLOOR_LowerToCeiling = 20,
	FLOOR_DonutRaise = 21,
	FLOOR_BuildStair = 22,
	FLOOR_WaitStair = 23,
	FLOOR_ResetStair = 24,
	// End markers the start's change leaves: 25 and 26 apply the end special
	// and texture on arrival, 27 only the texture.
	FLOOR_GenericChange = 25,
	FLOOR_GenericChangeSpecial = 26,
	FLOOR_GenericChangeTexture = 27,
	FLOOR_TypeCount = 28,
};

// The last type a start takes; the others are set by the donut, the stairs
// and the start's own change.
constexpr int32_t FLOOR_LastStartType = FLOOR_LowerToCeiling;

// What a start does to the floor texture and special (the low two bits of
// the change code); bit FLOORCHANGE_Numeric takes the model by height
// among the neighbours instead of the trigger line's front sector.
enum EFloorChange : int32_t
{
	FLOORCHANGE_None = 0,
	FLOORCHANGE_ClearSpecial = 1,    // texture, special cleared
	FLOORCHANGE_Texture = 2,         // texture only
	FLOORCHANGE_CopySpecial = 3,     // texture and the model's special
	FLOORCHANGE_KindMask = 3,
	FLOORCHANGE_Numeric = 4,
};

// The transfer's two ways of finding its model.
enum EFloorTransfer : int32_t
{
	FLOORTRANSFER_Trigger = 0,
	FLOORTRANSFER_Numeric = 1,
};

// The crushing raise stops this far below the lowest ceiling it meets.
constexpr fixed_t FloorCrushGap = 8 * FRACUNIT;

class DFloor : public DMovingFloor
{
	DECLARE_OBJECT_CLASS(DFloor, DMovingFloor)
public:
	// The form a savegame reads into.
	DFloor() = default;
	// Claims the sector's floor.
	explicit DFloor(FSector *sector);

	// Values read back outside their ranges refuse the savegame.
	void Serialize(FArchive &arc) override;
	void Tick() override;

	// The sector's own sequence when it has one, else the floor's.
	void StartSound();
	// The change a start's code asks for, with model as the source of the
	// texture (and special); no model changes nothing.
	void SetFloorChange(const FSector *model, int32_t change);

	EFloorType type = FLOOR_LowerToLowest;
	int32_t crush = -1;
	int32_t direction = MOVE_Up;
	int16_t endSpecial = 0;
	int16_t endTexture = 0;
	fixed_t destDist = 0;
	fixed_t speed = 0;
	int32_t resetTics = 0;
	fixed_t startDist = 0;
	int32_t stepDelay = 0;
	int32_t pauseLeft = 0;
	int32_t stepLeft = 0;
	int32_t ticsPerStep = 0;

private:
	// Stair counters; true when the step pauses this tic.
	bool TickStairTiming();
	void ApplyEndChange();
	void ReleaseStairLocks();
};

// Starts floors of type on the sectors of tag (tag 0: the sector behind the
// line). speed and height are 16.16; crush is the damage, -1 none; change is
// an EFloorChange code. True when a floor started.
bool EV_StartFloor(EFloorType type, FLine *line, int32_t tag, fixed_t speed, fixed_t height, int32_t crush,
	int32_t change);
// Lowers each tagged pillar while its ring rises to the outer floor.
bool EV_StartDonut(int32_t tag, fixed_t pillarSpeed, fixed_t slimeSpeed);
// Ends the crushing raises of the tag at once.
bool EV_StopFloorCrusher(int32_t tag);
// Copies a floor texture and special to the tagged sectors without moving
// them. True when the tag has a sector.
bool EV_TransferFloorTexture(FLine *line, EFloorTransfer how, int32_t tag);

// The line specials that start, stop and change floors; arguments in the
// units of p_lnspec.h.

class AActor;
QUORL_LINE_SPECIAL(LS_FloorLowerByValue);           // 20
QUORL_LINE_SPECIAL(LS_FloorLowerToLowest);          // 21
QUORL_LINE_SPECIAL(LS_FloorLowerToNearest);         // 22
QUORL_LINE_SPECIAL(LS_FloorRaiseByValue);           // 23
QUORL_LINE_SPECIAL(LS_FloorRaiseToHighest);         // 24
QUORL_LINE_SPECIAL(LS_FloorRaiseToNearest);         // 25
QUORL_LINE_SPECIAL(LS_FloorRaiseAndCrush);          // 28
QUORL_LINE_SPECIAL(LS_FloorRaiseByValueTimes8);     // 35
QUORL_LINE_SPECIAL(LS_FloorLowerByValueTimes8);     // 36
QUORL_LINE_SPECIAL(LS_FloorMoveToValue);            // 37
QUORL_LINE_SPECIAL(LS_FloorCrushStop);              // 46
QUORL_LINE_SPECIAL(LS_FloorLowerInstant);           // 66
QUORL_LINE_SPECIAL(LS_FloorRaiseInstant);           // 67
QUORL_LINE_SPECIAL(LS_FloorMoveToValueTimes8);      // 68
QUORL_LINE_SPECIAL(LS_GenericFloor);                // 200
QUORL_LINE_SPECIAL(LS_FloorTransferTrigger);        // 235
QUORL_LINE_SPECIAL(LS_FloorTransferNumeric);        // 236
QUORL_LINE_SPECIAL(LS_FloorRaiseToLowestCeiling);   // 238
QUORL_LINE_SPECIAL(LS_FloorRaiseByValueTxTy);       // 239
QUORL_LINE_SPECIAL(LS_FloorRaiseByTexture);         // 240
QUORL_LINE_SPECIAL(LS_FloorLowerToLowestTxTy);      // 241
QUORL_LINE_SPECIAL(LS_FloorLowerToHighest);         // 242
QUORL_LINE_SPECIAL(LS_FloorDonut);                  // 250
QUORL_LINE_SPECIAL(LS_FloorAndCeilingLowerRaise);   // 251


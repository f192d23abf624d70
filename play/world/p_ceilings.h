// Ceilings: a sector's ceiling moving to a destination once, and the
// crushers that go down and up until they are stopped. A ceiling keeps its
// sector's ceiling claimed until the clean-up deletes it, also while a
// stopped crusher waits for a restart.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "play/world/dsectoreffect.h"
#include "play/world/p_lnspec.h"

struct FLine;

enum ECeilingType : int32_t
{
	CEIL_LowerByValue = 0,
	CEIL_RaiseByValue = 1,
	CEIL_MoveToValue = 2,
	CEIL_LowerToHighestFloor = 3,
	CEIL_LowerInstant = 4,
	CEIL_RaiseInstant = 5,
	CEIL_CrushAndRaise = 6,
	CEIL_LowerAndCrush = 7,
	CEIL_CrushRaiseAndStay = 8,
	CEIL_RaiseToNearest = 9,
	CEIL_LowerToLowest = 10,
	CEIL_LowerToFloor = 11,
	CEIL_RaiseToHighest = 12,
	CEIL_LowerToHighest = 13,
	CEIL_RaiseToLowest = 14,
	CEIL_LowerToNearest = 15,
	CEIL_RaiseToHighestFloor = 16,
	CEIL_RaiseToFloor = 17,
	CEIL_RaiseByTexture = 18,
	CEIL_LowerByTexture = 19,
	CEIL_StartTypeCount = 20,  // types a start may ask for
	// Set only by a texture change: what the ceiling applies on arrival.
	CEIL_ChangeTextureAndSpecial0 = 20,
	CEIL_ChangeTextureAndSpecial = 21,
	CEIL_ChangeTexture = 22,
	CEIL_TypeCount = 23,
};

// The default sequence a ceiling plays when its sector names none.
enum ECeilingSoundMode : int32_t
{
	CEILSOUND_Normal = 0,
	CEILSOUND_SemiSilent = 1,
	CEILSOUND_Silent = 2,
};

// The change argument: the low two bits say what changes, the next bit
// where the model comes from.
constexpr int32_t CeilingChangeMask = 3;
constexpr int32_t CeilingChangeNumeric = 4;

// A manual start keeps its sector index with this bit as its tag, so no
// line tag ever names it.
constexpr int32_t CeilingManualTagBit = 0x1000000;
// A crusher that came down on something at 1.0 both ways goes on at this.
constexpr fixed_t CeilingCrushSlowSpeed = 0x2000;
// Crushers stop this far above the floor.
constexpr int32_t CeilingCrushGap = 8;

class DCeiling : public DMovingCeiling
{
	DECLARE_OBJECT_CLASS(DCeiling, DMovingCeiling)
public:
	// The form a savegame reads into.
	DCeiling() = default;
	// Claims the sector's ceiling.
	explicit DCeiling(FSector *sector);
	DCeiling(FSector *sector, fixed_t speed1, fixed_t speed2, ECeilingSoundMode silent);

	// Values read back outside their ranges refuse the savegame.
	void Serialize(FArchive &arc) override;
	void Tick() override;

	// The sector's own sequence when it has one, else the sound mode's.
	void StartSound();

	ECeilingType type = CEIL_LowerByValue;
	fixed_t bottomDist = 0;
	fixed_t topDist = 0;
	fixed_t speed = 0;
	fixed_t downSpeed = 0;
	fixed_t upSpeed = 0;
	int32_t crush = -1;
	ECeilingSoundMode soundMode = CEILSOUND_Normal;
	int32_t direction = 0;
	int32_t endTexture = 0;
	int32_t endSpecial = 0;
	int32_t tag = 0;
	int32_t savedDirection = 0;

private:
	void TickUp();
	void TickDown();
	// At a crusher's turn: the sound goes on unless it loops by itself.
	void Reverse(int newDirection, fixed_t newSpeed);
	// Applies the change of types 20 to 22 when it is one; true then.
	bool ApplyEndChange();
	void Finish();
};

// Starts ceilings on the sectors of tag (tag 0: the sector behind the line).
// height is 16.16; speeds 16.16 per tic; crush -1 for none; change as above.
// True when one started.
bool EV_StartCeiling(ECeilingType type, FLine *line, int32_t tag, fixed_t speed, fixed_t speed2, fixed_t height,
	int32_t crush, ECeilingSoundMode silent, int32_t change);
// Stops every moving ceiling of the tag; true when one stopped.
bool EV_StopCeilingCrusher(int32_t tag);
// Restarts every stopped ceiling of the tag.
void P_RestartStoppedCeilings(int32_t tag);

// The line specials that start and stop ceilings; arguments in the units of
// p_lnspec.h.

class AActor;
QUORL_LINE_SPECIAL(LS_CeilingLowerByValue);          // 40
QUORL_LINE_SPECIAL(LS_CeilingRaiseByValue);          // 41
QUORL_LINE_SPECIAL(LS_CeilingCrushAndRaise);         // 42
QUORL_LINE_SPECIAL(LS_CeilingLowerAndCrush);         // 43
QUORL_LINE_SPECIAL(LS_CeilingCrushStop);             // 44
QUORL_LINE_SPECIAL(LS_CeilingCrushRaiseAndStay);     // 45
QUORL_LINE_SPECIAL(LS_CeilingMoveToValue);           // 47
QUORL_LINE_SPECIAL(LS_CeilingMoveToValueTimes8);     // 69
QUORL_LINE_SPECIAL(LS_CeilingLowerToHighestFloor);   // 192
QUORL_LINE_SPECIAL(LS_CeilingLowerInstant);          // 193
QUORL_LINE_SPECIAL(LS_CeilingRaiseInstant);          // 194
QUORL_LINE_SPECIAL(LS_CeilingCrushRaiseAndStayA);    // 195
QUORL_LINE_SPECIAL(LS_CeilingCrushAndRaiseA);        // 196
QUORL_LINE_SPECIAL(LS_CeilingCrushAndRaiseSilentA);  // 197
QUORL_LINE_SPECIAL(LS_CeilingRaiseByValueTimes8);    // 198
QUORL_LINE_SPECIAL(LS_CeilingLowerByValueTimes8);    // 199
QUORL_LINE_SPECIAL(LS_GenericCeiling);               // 201
QUORL_LINE_SPECIAL(LS_GenericCrusher);               // 205
QUORL_LINE_SPECIAL(LS_CeilingRaiseToNearest);        // 252
QUORL_LINE_SPECIAL(LS_CeilingLowerToLowest);         // 253
QUORL_LINE_SPECIAL(LS_CeilingLowerToFloor);          // 254
QUORL_LINE_SPECIAL(LS_CeilingCrushRaiseAndStaySilA); // 255


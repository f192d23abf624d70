// Platforms (lifts): a floor that moves between a low and a high position,
// waits at the ends and moves back, or rises once and stays, or toggles
// between the floor and the ceiling. A platform keeps its sector's floor
// claimed for as long as it exists, also while it waits or is stopped.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "play/world/dsectoreffect.h"

struct FLine;

enum EPlatState : int32_t
{
	PLAT_Up = 0,
	PLAT_Down = 1,
	PLAT_Waiting = 2,
	PLAT_Stopped = 3,
};

enum EPlatType : int32_t
{
	PLAT_PerpetualRaise = 0,
	PLAT_DownWaitUpStay = 1,
	PLAT_DownWaitUpStayStone = 2,
	PLAT_UpWaitDownStay = 3,
	PLAT_UpNearestWaitDownStay = 4,
	PLAT_DownByValue = 5,
	PLAT_UpByValue = 6,
	PLAT_UpByValueStay = 7,
	PLAT_RaiseToNearestAndChange = 8,
	PLAT_Toggle = 9,
	PLAT_DownToNearestFloor = 10,
	PLAT_DownToLowestCeiling = 11,
	PLAT_TypeCount = 12,
};

// What a start does to the sector's floor texture and special.
enum EPlatChange : int32_t
{
	PLATCHANGE_None = 0,
	PLATCHANGE_TextureAndSpecial = 1,  // the front sector's floor; special keeps the secret bit
	PLATCHANGE_Texture = 2,
};

// The toggle's crush damage on its way up to the ceiling.
constexpr int32_t PlatToggleCrush = 10;
// The lip of the classic down-wait-up lifts, in map units.
constexpr int32_t PlatDefaultLip = 8;

class DPlat : public DMovingFloor
{
	DECLARE_OBJECT_CLASS(DPlat, DMovingFloor)
public:
	// The form a savegame reads into.
	DPlat() = default;
	// Claims the sector's floor.
	explicit DPlat(FSector *sector);

	// Values read back outside their ranges refuse the savegame.
	void Serialize(FArchive &arc) override;
	void Tick() override;

	void Stop();
	void Restart();
	// The sector's own sequence when it has one, else the named one.
	void StartSound(const char *name);

	fixed_t speed = 0;
	fixed_t lowDist = 0;
	fixed_t highDist = 0;
	int32_t waitTics = 0;
	int32_t waitLeft = 0;
	EPlatState state = PLAT_Up;
	EPlatState savedState = PLAT_Up;
	int32_t crush = -1;
	int32_t tag = 0;
	EPlatType type = PLAT_PerpetualRaise;

private:
	void TickUp();
	void TickDown();
	void TickWaiting();
	// At an end of a move: wait there, and end when the type ends there.
	void WaitAtEnd(bool endsHere);
	// Frees the floor and ends the platform.
	void Finish();
};

// Starts platforms on the sectors of tag (tag 0: the sector behind the
// line). height is 16.16, lip whole map units, speed 16.16 per tic, delay in
// tics. True when one started (a toggle also when one was restarted).
bool EV_StartPlat(int32_t tag, FLine *line, EPlatType type, fixed_t height, fixed_t speed, int32_t delay,
	int32_t lip, EPlatChange change);
// Stops every moving or waiting platform of the tag.
void EV_StopPlat(int32_t tag);
// Restarts every stopped platform of the tag.
void P_RestartStoppedPlats(int32_t tag);

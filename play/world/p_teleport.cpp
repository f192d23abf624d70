// Teleports and their destination choosers. Every product of a coordinate
// and a sine is formed in 64 bits and each pair summed before its one shift,
// as the device does; coordinates wrap to 32 bits like every other move.
//
// The choosers that move several things collect them first, each once, and
// skip any that a move destroyed on the way: a thing arriving in a sector
// still to be walked would otherwise move again, and a telefrag can destroy
// the next thing of a chain being walked.
#include "play/world/p_teleport.h"

#include <algorithm>
#include <vector>

#include "core/dthinker.h"
#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/d_gameprofile.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_map.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerthink.h"
#include "play/world/a_teleport.h"
#include "play/world/p_tagiterate.h"
#include "render/r_main.h"
#include "render/r_tables.h"

CVAR(Bool, telezoom, true, CVF_Saved)

FRandomStream TeleportRandom("Teleport");

namespace
{
// The walk over every ticking stat's thinkers.
constexpr int AllTickingStats = 128;
// t of the line-to-line teleport: a fraction with 30 fraction bits.
constexpr int LineFractionBits = 30;
constexpr int64_t LineFractionOne = int64_t(1) << LineFractionBits;

bool IsDestroyed(const AActor *actor)
{
	return (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

bool HasFlag1(const AActor *actor, uint32_t flag)
{
	return (actor->flagword1 & flag) != 0;
}

// The class field names a class derived at run time; filling it once
// changes nothing else.
bool IsOfClass(const AActor *actor, const FObjectClass *type)
{
	return type != nullptr && const_cast<AActor *>(actor)->FetchClass()->IsDescendantOf(type);
}

fixed_t Wrap(int64_t value)
{
	return fixed_t(uint32_t(uint64_t(value)));
}

fixed_t FineCos(angle_t angle)
{
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}

fixed_t FineSin(angle_t angle)
{
	return FineSineTable[angle >> AngleToFineShift];
}

// The player whose body the actor is, or null (a voodoo doll has a record
// that is not its own).
FPlayer *BodyOwner(const AActor *actor)
{
	FPlayer *player = actor->playerrecord;
	return player != nullptr && player->body == actor ? player : nullptr;
}

// (x c - y s) >> 16 and (y c + x s) >> 16: a vector turned by the angle.
void Rotate(int64_t x, int64_t y, angle_t angle, int64_t &outX, int64_t &outY)
{
	const int64_t c = FineCos(angle), s = FineSin(angle);
	outX = (x * c - y * s) >> 16;
	outY = (y * c + x * s) >> 16;
}

void RotateMomentum(AActor *thing, angle_t angle)
{
	int64_t x, y;
	Rotate(thing->MomX, thing->MomY, angle, x, y);
	thing->MomX = Wrap(x);
	thing->MomY = Wrap(y);
}

// The actors of the id in chain order.
std::vector<AActor *> ActorsWithTid(int32_t tid)
{
	std::vector<AActor *> found;
	for (AActor *actor = AActor::TIDHash[tid & (AActor::NumTIDChains - 1)]; actor != nullptr; actor = actor->tidnext)
	{
		if (actor->TID == tid)
			found.push_back(actor);
	}
	return found;
}

AActor *FirstWithTid(int32_t tid, const FObjectClass *type)
{
	for (AActor *actor = AActor::TIDHash[tid & (AActor::NumTIDChains - 1)]; actor != nullptr; actor = actor->tidnext)
	{
		if (actor->TID == tid && (type == nullptr || IsOfClass(actor, type)))
			return actor;
	}
	return nullptr;
}

bool IsMarker(const AActor *actor)
{
	return IsOfClass(actor, &ATeleportDest::StaticClass);
}

bool IsHeightMarker(const AActor *actor)
{
	return IsOfClass(actor, &ATeleportDest2::StaticClass);
}

void SpawnFog(fixed_t x, fixed_t y, fixed_t z, const AActor *actor)
{
	const int64_t raise = HasFlag1(actor, AActor::MF_MISSILE) ? 0 : GameProfile.TeleportFogHeight;
	P_CreateActor(&ATeleportFog::StaticClass, x, y, Wrap(int64_t(z) + raise), true);
}

// The height on arrival for the floor marker: flying players and missiles
// keep their height above the floor, under the ceiling; the rest land.
fixed_t ArrivalZ(const AActor *actor, const FPlayer *player, fixed_t x, fixed_t y)
{
	const FSubsector *subsector = R_SubsectorAtPoint(x, y);
	if (subsector == nullptr || subsector->Sector == nullptr)
		return FloorSpawnZ;
	const FSector &sector = *subsector->Sector;
	const fixed_t floor = sector.FloorPlane.HeightAt(x, y);
	const fixed_t ceiling = sector.CeilingPlane.HeightAt(x, y);
	const int64_t above = int64_t(actor->Z) - actor->FloorZ;
	const bool keepsHeight = player != nullptr ? above != 0 && HasFlag1(actor, AActor::MF_NOGRAVITY)
	                                           : HasFlag1(actor, AActor::MF_MISSILE);
	if (!keepsHeight)
		return floor;
	int64_t z = int64_t(floor) + above;
	if (z + actor->height > ceiling)
		z = int64_t(ceiling) - actor->height;
	return Wrap(z);
}

bool HasSpeedBoost(const AActor *actor)
{
	return actor->invchain != nullptr && INV_SpeedFactor(actor) > FRACUNIT;
}

// The marker of a nonzero thing id: one of those in sectors of the tag (any
// sector for tag 0), drawn among several; else a map spot of the id, else
// its first non-solid thing.
AActor *MarkerOfTid(int32_t tid, int32_t tag)
{
	std::vector<AActor *> markers;
	for (AActor *actor : ActorsWithTid(tid))
	{
		if (IsMarker(actor) && (tag == 0 || (actor->cursector != nullptr && actor->cursector->Tag == tag)))
			markers.push_back(actor);
	}
	if (markers.size() == 1)
		return markers[0];
	if (markers.size() > 1)
		return markers[size_t(TeleportRandom.NextByte()) % markers.size()];
	if (const FObjectClass *spot = FObjectClass::FindClassNamed("MapSpot"))
	{
		if (AActor *found = FirstWithTid(tid, spot))
			return found;
	}
	for (AActor *actor : ActorsWithTid(tid))
	{
		if (!HasFlag1(actor, AActor::MF_SOLID))
			return actor;
	}
	return nullptr;
}

// The first marker, in the walk of every ticking thinker, standing in a
// sector of the tag, the sectors taken in tag order.
AActor *MarkerOfTag(int32_t tag)
{
	for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
	{
		const FSector *sector = &Level.Sectors[size_t(index)];
		FThinkerWalker walker(&ATeleportDest::StaticClass, AllTickingStats);
		while (DThinker *thinker = walker.Next())
		{
			AActor *marker = static_cast<AActor *>(thinker);
			if (marker->cursector == sector)
				return marker;
		}
	}
	return nullptr;
}

// Moves the thing to the marker keeping its place and height relative to
// the source, turned by the difference of their facings; turned whether or
// not the move succeeded.
bool RelativeTransfer(const AActor *source, const AActor *marker, AActor *thing, bool fog)
{
	const angle_t delta = marker->Angle - source->Angle;
	int64_t offsetX, offsetY;
	Rotate(Wrap(int64_t(thing->X) - source->X), Wrap(int64_t(thing->Y) - source->Y), delta, offsetX, offsetY);
	const fixed_t x = Wrap(marker->X + offsetX);
	const fixed_t y = Wrap(marker->Y + offsetY);
	const fixed_t z =
		IsHeightMarker(marker) ? Wrap(int64_t(marker->Z) + thing->Z - source->Z) : FloorSpawnZ;
	const angle_t before = thing->Angle;
	const bool moved = P_TeleportActor(thing, x, y, z, 0, fog, fog, !fog);
	thing->Angle = before + delta;
	return moved;
}

// Each of the things not destroyed by an earlier move; true when any call
// returned true.
template <typename Move> bool MoveEach(const std::vector<AActor *> &things, Move move)
{
	bool any = false;
	for (AActor *thing : things)
	{
		if (!IsDestroyed(thing) && move(thing))
			any = true;
	}
	return any;
}

// The things touching the tagged sectors (of the group id when nonzero),
// each once, in sector and list order.
std::vector<AActor *> SectorContents(int32_t tag, int32_t groupTid)
{
	std::vector<AActor *> things;
	for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
	{
		for (FSecnode *node = Level.Sectors[size_t(index)].TouchingThings; node != nullptr; node = node->sectorNext)
		{
			AActor *thing = node->thing;
			if (thing == nullptr || (groupTid != 0 && thing->TID != groupTid))
				continue;
			if (std::find(things.begin(), things.end(), thing) == things.end())
				things.push_back(thing);
		}
	}
	return things;
}

// Where on the line the point lies: t along it (30 fraction bits, clamped
// to the line) and the offset from that foot point.
struct FLinePlace
{
	int64_t T;
	int64_t OffsetX, OffsetY;
};

FLinePlace PlaceAlong(const FLine &line, fixed_t x, fixed_t y)
{
	const int64_t dx = line.Dx, dy = line.Dy;
	const int64_t u = Wrap(int64_t(x) - line.StartVertex->X);
	const int64_t v = Wrap(int64_t(y) - line.StartVertex->Y);
	// The lengths fit: a line's deltas and the wrapped offsets are 32-bit
	// values, so each product stays below 2^62; only the sums can reach
	// 2^63, and they saturate there.
	int64_t len2, d;
	if (__builtin_add_overflow(dx * dx, dy * dy, &len2))
		len2 = INT64_MAX;
	if (__builtin_add_overflow(u * dx, v * dy, &d))
		d = (u * dx) < 0 ? INT64_MIN : INT64_MAX;
	if (len2 == 0)
		return {0, 0, 0};
	if (d <= 0)
		return {0, u, v};
	if (d >= len2)
		return {LineFractionOne, u - dx, v - dy};
	const int64_t scale = len2 >> LineFractionBits;
	const int64_t t = scale == 0 ? 0 : d / scale;
	return {t, u - ((t * dx) >> LineFractionBits), v - ((t * dy) >> LineFractionBits)};
}

// The first other line of the id with a back sector.
FLine *DestinationLine(const FLine *source, int32_t id)
{
	for (int32_t index = P_NextLineWithId(id, -1); index >= 0; index = P_NextLineWithId(id, index))
	{
		FLine *line = &Level.Lines[size_t(index)];
		if (line != source && line->BackSector != nullptr)
			return line;
	}
	return nullptr;
}
}  // namespace

bool P_TeleportActor(AActor *actor, fixed_t x, fixed_t y, fixed_t z, angle_t angle, bool destinationFog,
                     bool sourceFog, bool keepOrientation)
{
	if (actor == nullptr)
		return false;
	const fixed_t oldX = actor->X, oldY = actor->Y, oldZ = actor->Z;
	FPlayer *player = BodyOwner(actor);
	if (z == FloorSpawnZ)
		z = ArrivalZ(actor, player, x, y);
	if (!P_TeleportMoveThing(actor, x, y, z, false))
		return false;
	if (player != nullptr)
		player->eyeZ = Wrap(int64_t(actor->Z) + player->eyeHeight);
	if (keepOrientation)
		angle = actor->Angle;
	else
		actor->Angle = angle;
	if (sourceFog)
		SpawnFog(oldX, oldY, oldZ, actor);
	if (destinationFog)
	{
		const fixed_t fogX = Wrap(int64_t(x) + int64_t(TeleportFogDistance) * FineCos(angle));
		const fixed_t fogY = Wrap(int64_t(y) + int64_t(TeleportFogDistance) * FineSin(angle));
		SpawnFog(fogX, fogY, actor->Z, actor);
		if (player != nullptr && telezoom)
			player->currentFov = std::min(player->wantedFov + TeleportZoomDegrees, TeleportZoomMaxFov);
	}
	if (actor->playerrecord != nullptr && (destinationFog || !keepOrientation) && !HasSpeedBoost(actor))
		actor->reactiontime = TeleportFreezeTics;
	if (HasFlag1(actor, AActor::MF_MISSILE))
	{
		actor->MomX = Wrap((int64_t(actor->speed) * FineCos(angle)) >> 16);
		actor->MomY = Wrap((int64_t(actor->speed) * FineSin(angle)) >> 16);
	}
	else if (!keepOrientation)
	{
		actor->MomX = actor->MomY = actor->MomZ = 0;
		if (player != nullptr)
			player->bobVelX = player->bobVelY = 0;
	}
	return true;
}

bool P_TeleportByTidOrTag(int32_t tid, int32_t tag, FLine *line, bool backSide, AActor *thing,
                          bool destinationFog, bool sourceFog, bool keepOrientation)
{
	if (thing == nullptr || (thing->flagword2 & AActor::MF2_NOTELEPORT) != 0 || backSide)
		return false;
	if (tid == 0 && tag == 0)
		return false;
	AActor *marker = tid == 0 ? MarkerOfTag(tag) : MarkerOfTid(tid, tag);
	if (marker == nullptr)
		return false;
	const bool turnWithLine = keepOrientation && line != nullptr;
	angle_t delta = 0;
	fixed_t momX = 0, momY = 0;
	fixed_t z = IsHeightMarker(marker) ? marker->Z : FloorSpawnZ;
	if (turnWithLine)
	{
		z = marker->Z;
		delta = R_VectorAngle(0, 0, line->Dx, line->Dy) - marker->Angle + ANGLE_90;
		momX = thing->MomX;
		momY = thing->MomY;
	}
	if (!P_TeleportActor(thing, marker->X, marker->Y, z, marker->Angle, destinationFog, sourceFog, keepOrientation))
		return false;
	if (!destinationFog && turnWithLine)
	{
		thing->Angle += delta;
		RotateMomentum(thing, delta);
	}
	if (momX == 0 && momY == 0)
	{
		if (FPlayer *player = BodyOwner(thing))
			player->body->EnterStandAnimation();
	}
	return true;
}

bool P_TeleportThingsByTid(int32_t tid, int32_t destinationTid, bool fog)
{
	if (tid == 0 || destinationTid == 0)
		return false;
	return MoveEach(ActorsWithTid(tid), [&](AActor *thing) {
		return P_TeleportByTidOrTag(destinationTid, 0, nullptr, false, thing, fog, fog, !fog);
	});
}

bool P_TeleportSectorContents(int32_t tag, int32_t sourceTid, int32_t destinationTid, bool fog, int32_t groupTid)
{
	const AActor *source = sourceTid == 0 ? nullptr : FirstWithTid(sourceTid, nullptr);
	if (source == nullptr)
		return false;
	const AActor *marker = destinationTid == 0 ? nullptr : FirstWithTid(destinationTid, &ATeleportDest::StaticClass);
	if (marker == nullptr)
		return false;
	return MoveEach(SectorContents(tag, groupTid),
	                [&](AActor *thing) { return RelativeTransfer(source, marker, thing, fog); });
}

bool P_TeleportTidGroup(int32_t groupTid, AActor *activator, int32_t sourceTid, int32_t destinationTid,
                        bool moveSource, bool fog)
{
	AActor *source = sourceTid == 0 ? nullptr : FirstWithTid(sourceTid, nullptr);
	if (source == nullptr)
	{
		if (destinationTid == 0 || groupTid == 0)
			return false;
		return MoveEach(ActorsWithTid(groupTid), [&](AActor *thing) {
			return P_TeleportByTidOrTag(destinationTid, 0, nullptr, false, thing, fog, fog, !fog);
		});
	}
	const AActor *marker = destinationTid == 0 ? nullptr : FirstWithTid(destinationTid, &ATeleportDest::StaticClass);
	if (marker == nullptr)
		return false;
	bool moved = false;
	if (groupTid != 0)
	{
		moved = MoveEach(ActorsWithTid(groupTid),
		                 [&](AActor *thing) { return RelativeTransfer(source, marker, thing, fog); });
	}
	else if (activator != nullptr)
		moved = RelativeTransfer(source, marker, activator, fog);
	if (moveSource && moved && !IsDestroyed(source))
	{
		const fixed_t z = IsHeightMarker(marker) ? marker->Z : FloorSpawnZ;
		P_TeleportActor(source, marker->X, marker->Y, z, 0, false, false, true);
		source->Angle = marker->Angle;
	}
	return moved;
}

bool P_TeleportThroughLine(FLine *line, bool backSide, AActor *thing, int32_t destinationId, bool reverse)
{
	if (backSide || thing == nullptr || (thing->flagword2 & AActor::MF2_NOTELEPORT) != 0 || line == nullptr ||
	    line->SideBack == -1 || line->BackSector == nullptr)
		return false;
	const FLine *target = DestinationLine(line, destinationId);
	if (target == nullptr || target->FrontSector == nullptr)
		return false;
	FLinePlace place = PlaceAlong(*line, thing->X, thing->Y);
	angle_t turn = R_VectorAngle(0, 0, target->Dx, target->Dy) - R_VectorAngle(0, 0, line->Dx, line->Dy);
	if (!reverse)
	{
		turn += ANGLE_180;
		place.T = LineFractionOne - place.T;
	}
	int64_t offsetX, offsetY;
	Rotate(place.OffsetX, place.OffsetY, turn, offsetX, offsetY);
	const fixed_t x = Wrap(int64_t(target->StartVertex->X) + ((int64_t(target->Dx) * place.T) >> LineFractionBits) +
	                       offsetX);
	const fixed_t y = Wrap(int64_t(target->StartVertex->Y) + ((int64_t(target->Dy) * place.T) >> LineFractionBits) +
	                       offsetY);
	const int64_t sourceFloor = line->BackSector->FloorPlane.HeightAt(thing->X, thing->Y);
	const int64_t targetFloor = target->FrontSector->FloorPlane.HeightAt(x, y);
	const fixed_t z = Wrap(int64_t(thing->Z) - sourceFloor + targetFloor);
	if (!P_TeleportMoveThing(thing, x, y, z, false))
		return false;
	thing->Angle += turn;
	RotateMomentum(thing, turn);
	FPlayer *player = BodyOwner(thing);
	if (player == nullptr)
		return true;
	int64_t bobX, bobY;
	Rotate(player->bobVelX, player->bobVelY, turn, bobX, bobY);
	player->bobVelX = Wrap(bobX);
	player->bobVelY = Wrap(bobY);
	const fixed_t eyeSpeed = player->eyeHeightSpeed;
	player->eyeHeightSpeed = 0;
	P_CalcViewHeight(player);
	player->eyeHeightSpeed = eyeSpeed;
	return true;
}

// The floor search under a whole box, teleport moves and telefrags. A new
// player body and a teleported actor do not walk to their spot: the lines
// round it give their floor and ceiling, and at a teleport destination
// whatever shootable stands in the way dies, when telefragging is allowed.
#include "play/actors/p_teleportmove.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/name.h"
#include "game/d_gameflags.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_actortic.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_moveshared.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"

using namespace MoveShared;

// Finds the floor and ceiling over a thing's box and uses them to place the thing. StartSearch
// seeds the shared FloorSearch record from the sector at the spot, SearchLines narrows it with the
// lines the box crosses, and TakeFoundFloorAndCeiling copies the result into the actor. Each new
// search overwrites the record, so those three run in that order. A teleport also walks the things
// at the destination between the search and the move. The spawn telefrag and the path test at the
// end do not use the record.
FFloorSearch FloorSearch;

namespace
{
constexpr uint32_t CompatNoPassover = 0x10;
constexpr int32_t TelefragDamage = 1000000;
// 1.0 with 24 fraction bits, the scale that the shifts by 24 in OpenLineNearSpot undo.
constexpr int64_t ProjectionOne = 1 << 24;

FSeenThings TeleportSeen;
FSeenThings SpawnSeen;

FSector *SectorAtPoint(fixed_t x, fixed_t y)
{
	const FSubsector *where = R_SubsectorAtPoint(x, y);
	return where != nullptr ? where->Sector : nullptr;
}

// Seeds the record with the heights at the spot itself, so a box that crosses no line keeps them.
// Without a sector it returns false before anything is written. Advancing the stamp opens a new
// line walk, as P_IsPathBlockedByLine does before its own.
bool StartSearch(AActor *thing, fixed_t x, fixed_t y)
{
	FFloorSearch &found = FloorSearch;
	FSector *sector = SectorAtPoint(x, y);
	if (sector == nullptr)
		return false;
	P_BoxAround(found.FoundBox, x, y, thing->radius);
	found.FoundThing = thing;
	found.FoundFloorZ = found.FoundDropoffZ = sector->FloorPlane.HeightAt(x, y);
	found.FoundCeilingZ = sector->CeilingPlane.HeightAt(x, y);
	found.FoundFloorTexture = sector->FloorTexture;
	found.FoundCeilingTexture = sector->CeilingTexture;
	found.FoundFloorSector = found.FoundCeilingSector = sector;
	++Level.WalkStamp;
	return true;
}

// On a sloped line the opening is measured at the line's point nearest the
// spot; at the end vertex the thing's own position decides which side's
// floor counts. Computed as the position test computes it.
void OpenLineNearSpot(const FLine *line, const AActor *thing, fixed_t x, fixed_t y)
{
	// Level planes have the same height everywhere, so the spot itself serves as the measuring
	// point.
	if (!P_LineHasSlopedPlane(line))
	{
		P_ComputeLineOpening(line, x, y, x, y);
		return;
	}
	const FVertex *start = line->StartVertex;
	const float dx = float(line->Dx), dy = float(line->Dy);
	const float lengthSquared = dx * dx + dy * dy;
	// Projects the spot onto the line, subtracting in 64 bits because two map coordinates can lie
	// further apart than 32 bits hold. With the start at (0, 0), Dx 64, Dy 0 and the spot at (16,
	// 40), along is 1024, r is 0.25 and m is 4194304, which gives the point (16, 0). A line of
	// zero length takes r = 0 and so its start vertex.
	const float along = float(int64_t(x) - start->X) * dx + float(int64_t(y) - start->Y) * dy;
	const float r = lengthSquared == 0 ? 0 : along / lengthSquared;
	const int64_t m = r <= 0 ? 0 : r < 1 ? int64_t(r * float(ProjectionOne)) : ProjectionOne;
	if (m <= 0)
	{
		P_ComputeLineOpening(line, start->X, start->Y, x, y);
		return;
	}
	if (m >= ProjectionOne)
	{
		P_ComputeLineOpening(line, line->EndVertex->X, line->EndVertex->Y, thing->X, thing->Y);
		return;
	}
	P_ComputeLineOpening(line, fixed_t(uint32_t(start->X + ((m * line->Dx) >> 24))),
	                     fixed_t(uint32_t(start->Y + ((m * line->Dy) >> 24))), x, y);
}

// The floor and ceiling a two-sided line crossing the box gives.
void SearchLines(fixed_t x, fixed_t y)
{
	FFloorSearch &found = FloorSearch;
	auto check = [&](FLine *line) {
		// Only a two-sided line that really cuts the box counts: a side of -1 means the box lies
		// on both sides of it.
		if (!P_BoxOverlapsLineBox(found.FoundBox, line) || P_BoxSideOfLine(found.FoundBox, line) != -1 ||
		    line->BackSector == nullptr)
			return true;
		OpenLineNearSpot(line, found.FoundThing, x, y);
		// The opening can only lower the ceiling, raise the floor and lower the dropoff. From a
		// floor of 0, a line with its opening's bottom at 24 and low floor at -64 gives floor 24
		// and dropoff -64. On a tie the earlier floor sector stays.
		if (OpeningTop < found.FoundCeilingZ)
		{
			found.FoundCeilingZ = OpeningTop;
			PositionTest.TestBlockLine = line;
		}
		if (OpeningBottom > found.FoundFloorZ)
		{
			found.FoundFloorZ = OpeningBottom;
			found.FoundFloorSector = OpeningBottomSector;
			PositionTest.TestBlockLine = line;
		}
		if (OpeningLowFloor < found.FoundDropoffZ)
			found.FoundDropoffZ = OpeningLowFloor;
		return true;
	};
	P_ForEachCellOfBox(found.FoundBox, [&](int64_t column, int64_t row) { return P_ForEachLineInBlock(column, row, check); });
}

void TakeFoundFloorAndCeiling(AActor *thing)
{
	const FFloorSearch &found = FloorSearch;
	thing->FloorZ = found.FoundFloorZ;
	thing->CeilingZ = found.FoundCeilingZ;
	thing->dropfloorz = found.FoundDropoffZ;
	thing->floorsource = found.FoundFloorSector;
	thing->floortexture = found.FoundFloorTexture;
	thing->ceilingsource = found.FoundCeilingSector;
	thing->ceilingtexture = found.FoundCeilingTexture;
}

// Measures a's own position against (x, y), where b is to stand; b contributes only its radius.
// Touching edges count as apart: radii 20 and 16 reach 36, so a gap of 36 on either axis is
// enough.
bool BoxesApart(const AActor *a, const AActor *b, fixed_t x, fixed_t y)
{
	const int64_t reach = int64_t(a->radius) + b->radius;
	return std::llabs(int64_t(a->X) - x) >= reach || std::llabs(int64_t(a->Y) - y) >= reach;
}

// In 64 bits, so that a height near the top of the range does not wrap.
int64_t TopOf(const AActor *thing)
{
	return int64_t(thing->Z) + thing->height;
}

// A thing in the way of the teleport: false when it blocks; else it was
// telefragged or is out of the way above or below.
bool StompThing(AActor *thing, AActor *other)
{
	const FFloorSearch &found = FloorSearch;
	if (!Has1(other, AActor::MF_SHOOTABLE) || other == thing ||
	    BoxesApart(other, thing, PositionTest.TestX, PositionTest.TestY))
		return true;
	const bool passOver = (EffectiveCompatFlags & CompatNoPassover) == 0;
	const bool bothDontOverlap = Has3(thing, AActor::MF3_DONTOVERLAP) && Has3(other, AActor::MF3_DONTOVERLAP);
	if ((Has2(thing, AActor::MF2_CANPASS) || Has4(other, AActor::MF4_ACTLIKEBRIDGE)) && passOver &&
	    !bothDontOverlap)
	{
		// Strict on both sides: a thing from 0 to 56 is still in the way of a teleport to height
		// 56, but not to 57.
		if (TopOf(other) < found.TeleportZ || int64_t(found.TeleportZ) + thing->height < other->Z)
			return true;
	}
	// This depends on the mover alone, not on the thing met. Returning false ends the walk and
	// refuses the teleport.
	if (!found.TeleportStomp && !Has2(thing, AActor::MF2_TELESTOMP))
		return false;
	P_InflictDamage(other, thing, thing, TelefragDamage, NAME_Telefrag, 0);
	return true;
}

bool IsConsoleViewTarget(const AActor *thing)
{
	const FPlayer &player = G_Players[Game.ConsolePlayerNumber];
	const AActor *viewer = player.viewTarget != nullptr ? player.viewTarget : player.body;
	return viewer == thing;
}
}  // namespace

void P_SetInitialFloorCeiling(AActor *thing)
{
	if (!StartSearch(thing, thing->X, thing->Y))
		return;
	SearchLines(thing->X, thing->Y);
	TakeFoundFloorAndCeiling(thing);
}

// Both refusals return before P_MoveThingTo, so a refused thing stays where it was. The lines come
// before the things because the floor marker needs the found floor, and StompThing reads
// TeleportZ, TeleportStomp and the test position.
bool P_TeleportMoveThing(AActor *thing, fixed_t x, fixed_t y, fixed_t z, bool telefrag)
{
	FPositionTest &test = PositionTest;
	FFloorSearch &found = FloorSearch;
	if (!StartSearch(thing, x, y))
		return false;
	P_BoxAround(test.TestBox, x, y, thing->radius);
	test.TestFlags = thing->flagword1;
	test.TestX = x;
	test.TestY = y;
	test.TestThing = thing;
	test.TestCeilingLine = nullptr;
	test.CrossedSpecialLines.clear();
	FSeenWalk seen(TeleportSeen);
	// Players may always telefrag; other things need the caller's word, the level's flag or their
	// own MF2_TELESTOMP.
	found.TeleportStomp = telefrag || thing->playerrecord != nullptr ||
	                      (LevelState.Flags & LEVEL_AllowMonsterTelefrags) != 0;

	SearchLines(x, y);
	// The floor marker puts the thing on the floor the lines gave.
	if (z == FloorSpawnZ)
		z = found.FoundFloorZ;
	found.TeleportZ = z;
	auto stomp = [&](AActor *other) { return StompThing(thing, other); };
	const bool clear = P_ForEachCellOfBox(found.FoundBox, [&](int64_t column, int64_t row) {
		return P_ForEachThingInBlock(column, row, stomp, TeleportSeen);
	});
	if (!clear)
		return false;

	P_MoveThingTo(thing, x, y, z);
	TakeFoundFloorAndCeiling(thing);
	if (Has2(thing, AActor::MF2_FLOORCLIP))
		thing->AdjustFloorClip();
	if (IsConsoleViewTarget(thing))
		R_ResetViewInterpolation(thing);
	// With the tic's start at the destination, the sprite's interpolation has no distance to
	// cover, so the thing is not drawn sliding across the map.
	thing->ticstartx = x;
	thing->ticstarty = y;
	thing->ticstartz = z;
	return true;
}

// Unlike the teleport, this never refuses: the callback returns true in every case, so all things
// near the box are visited.
void P_TelefragAroundSpawn(AActor *thing)
{
	fixed_t box[4];
	P_BoxAround(box, thing->X, thing->Y, thing->radius);
	FSeenWalk seen(SpawnSeen);
	auto telefrag = [&](AActor *other) {
		if (!Has1(other, AActor::MF_SHOOTABLE) || other == thing)
			return true;
		// Another body of the same player is spared.
		if (other->playerrecord != nullptr && other->playerrecord == thing->playerrecord)
			return true;
		// Shootable things that are neither players nor monsters are left alone.
		if (other->playerrecord == nullptr && !Has3(other, AActor::MF3_ISMONSTER))
			return true;
		if (BoxesApart(other, thing, thing->X, thing->Y))
			return true;
		if (TopOf(other) < thing->Z || TopOf(thing) < other->Z)
			return true;
		P_InflictDamage(other, thing, thing, TelefragDamage, NAME_Telefrag, 0);
		return true;
	};
	P_ForEachCellOfBox(box, [&](int64_t column, int64_t row) {
		return P_ForEachThingInBlock(column, row, telefrag, SpawnSeen);
	});
}

bool P_IsPathBlockedByLine(AActor *actor, fixed_t x, fixed_t y)
{
	fixed_t box[4];
	// The box spans only the two end points, without the actor's radius, so the path is tested as
	// a bare line.
	box[BOXTOP] = std::max(actor->Y, y);
	box[BOXBOTTOM] = std::min(actor->Y, y);
	box[BOXLEFT] = std::min(actor->X, x);
	box[BOXRIGHT] = std::max(actor->X, x);
	++Level.WalkStamp;
	constexpr uint32_t blockingFlags = LF_Blocking | LF_BlockMonsters | LF_BlockEverything;
	auto passes = [&](FLine *line) {
		// A one-sided line can block whatever its flags; a two-sided one needs a blocking flag.
		const bool open = (line->Flags & LF_TwoSided) != 0 && (line->Flags & blockingFlags) == 0;
		if (open)
			return true;
		if (box[BOXRIGHT] < line->BboxLeft || box[BOXLEFT] > line->BboxRight || box[BOXTOP] < line->BboxBottom ||
		    box[BOXBOTTOM] > line->BboxTop)
			return true;
		return P_LineSideOfPoint(actor->X, actor->Y, line) == P_LineSideOfPoint(x, y, line);
	};
	// The walk returns false once a line has both ends on different sides, hence the negation.
	return !P_ForEachCellOfBox(box, [&](int64_t column, int64_t row) { return P_ForEachLineInBlock(column, row, passes); });
}

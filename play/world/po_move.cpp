// Polyobject steps. The level's own lines, segs and vertices are the
// polyobject's body, so a step changes them in place; whatever it then cuts
// through is pushed, and a blocked step is undone in full before anyone
// else looks. Rotations set every vertex from its base offset, so rounding
// never adds up over many turns.
#include "play/world/po_move.h"

#include <algorithm>

#include "core/m_error.h"
#include "maps/p_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/world/po_actions.h"
#include "play/world/po_man.h"
#include "render/r_tables.h"

namespace
{
// How hard a polyobject pushes, 16.16 per tic.
constexpr fixed_t MinPushForce = FRACUNIT;
constexpr fixed_t MaxPushForce = 4 * FRACUNIT;
// The shifts of the mover's speed that make the push force.
constexpr int RotationForceShift = 8;
constexpr int SlideForceShift = 3;

// The things tested against the current seg; each is tested once per seg
// however many of the seg's cells it is linked into.
FSeenThings TestedThings;

fixed_t WrapAdd(fixed_t a, fixed_t b)
{
	return fixed_t(uint32_t(a) + uint32_t(b));
}

fixed_t WrapNegate(fixed_t value)
{
	return fixed_t(0u - uint32_t(value));
}

fixed_t FineCosine(uint32_t fine)
{
	return FineSineTable[fine + FineAngles / 4];
}

// Shifts every line box, start vertex and saved vertex once, under a fresh
// walk stamp.
void ShiftBody(FPolyobject &poly, fixed_t dx, fixed_t dy)
{
	P_StartLineWalk();
	const uint32_t stamp = uint32_t(Level.WalkStamp);
	for (size_t i = 0; i < poly.SegList.size(); ++i)
	{
		FSeg *seg = poly.SegList[i];
		FLine *line = seg->Linedef;
		if (line != nullptr && line->WalkStamp != stamp)
		{
			line->BboxLeft = WrapAdd(line->BboxLeft, dx);
			line->BboxRight = WrapAdd(line->BboxRight, dx);
			line->BboxBottom = WrapAdd(line->BboxBottom, dy);
			line->BboxTop = WrapAdd(line->BboxTop, dy);
			line->WalkStamp = stamp;
		}
		if (poly.MovesVertex[i] != 0)
		{
			seg->StartVertex->X = WrapAdd(seg->StartVertex->X, dx);
			seg->StartVertex->Y = WrapAdd(seg->StartVertex->Y, dy);
		}
		poly.SavedVertices[i].X = WrapAdd(poly.SavedVertices[i].X, dx);
		poly.SavedVertices[i].Y = WrapAdd(poly.SavedVertices[i].Y, dy);
	}
}

// The box, direction and slope type of a line whose vertices moved.
void RefreshLine(FLine &line)
{
	const FVertex &start = *line.StartVertex, &end = *line.EndVertex;
	line.BboxLeft = std::min(start.X, end.X);
	line.BboxRight = std::max(start.X, end.X);
	line.BboxBottom = std::min(start.Y, end.Y);
	line.BboxTop = std::max(start.Y, end.Y);
	line.Dx = fixed_t(uint32_t(end.X) - uint32_t(start.X));
	line.Dy = fixed_t(uint32_t(end.Y) - uint32_t(start.Y));
	if (line.Dx == 0)
		line.SlopeType = ST_Vertical;
	else if (line.Dy == 0)
		line.SlopeType = ST_Horizontal;
	else
		line.SlopeType = (line.Dx > 0) == (line.Dy > 0) ? ST_Positive : ST_Negative;
}

void RefreshLinesOnce(FPolyobject &poly)
{
	P_StartLineWalk();
	const uint32_t stamp = uint32_t(Level.WalkStamp);
	for (FSeg *seg : poly.SegList)
	{
		FLine *line = seg->Linedef;
		if (line == nullptr || line->WalkStamp == stamp)
			continue;
		RefreshLine(*line);
		line->WalkStamp = stamp;
	}
}

// Every start vertex where angle a puts it round the reference point; the
// old ones go to the undo buffer.
void TurnVerticesTo(FPolyobject &poly, angle_t a)
{
	const uint32_t fine = a >> AngleToFineShift;
	const int64_t c = FineCosine(fine), s = FineSineTable[fine];
	for (size_t i = 0; i < poly.SegList.size(); ++i)
	{
		FVertex *vertex = poly.SegList[i]->StartVertex;
		poly.SavedVertices[i] = {vertex->X, vertex->Y};
		const int64_t ox = poly.BaseOffsets[i].X, oy = poly.BaseOffsets[i].Y;
		vertex->X = WrapAdd(poly.SpotX, fixed_t(uint32_t(uint64_t((ox * c - oy * s) >> FRACBITS))));
		vertex->Y = WrapAdd(poly.SpotY, fixed_t(uint32_t(uint64_t((ox * s + oy * c) >> FRACBITS))));
	}
}

void RestoreSavedVertices(FPolyobject &poly)
{
	for (size_t i = 0; i < poly.SegList.size(); ++i)
	{
		FVertex *vertex = poly.SegList[i]->StartVertex;
		vertex->X = poly.SavedVertices[i].X;
		vertex->Y = poly.SavedVertices[i].Y;
	}
}

// A cell coordinate of a box edge for the blocking test: from 0 to the last
// cell of the grid.
int64_t ClampedCell(fixed_t coordinate, fixed_t origin, int32_t cells)
{
	const int64_t difference = int64_t(coordinate) - origin;
	if (difference < 0)
		return 0;
	return std::min<int64_t>(difference >> (FRACBITS + 7), int64_t(cells) - 1);
}

fixed_t PushForce(const FPolyobject &poly)
{
	if (poly.Mover == nullptr)
		return MinPushForce;
	const bool turning = poly.Mover->FetchClass()->IsDescendantOf(&DRotatePoly::StaticClass);
	const fixed_t force = poly.Mover->speed >> (turning ? RotationForceShift : SlideForceShift);
	return std::clamp(force, MinPushForce, MaxPushForce);
}
}  // namespace

bool PO_MovePolyobj(int tag, fixed_t dx, fixed_t dy, bool force)
{
	FPolyobject *poly = PO_FindByTag(tag);
	if (poly == nullptr)
		I_RaiseError("PO_MovePolyobj: Invalid polyobj number: %d\n", tag);
	PO_UnlinkFromBlockmap(poly);
	ShiftBody(*poly, dx, dy);
	if (!force)
	{
		for (FSeg *seg : poly->SegList)
		{
			if (!PO_CheckBlockingThings(seg, poly))
				continue;
			ShiftBody(*poly, WrapNegate(dx), WrapNegate(dy));
			PO_LinkToBlockmap(poly);
			return false;
		}
	}
	poly->SpotX = WrapAdd(poly->SpotX, dx);
	poly->SpotY = WrapAdd(poly->SpotY, dy);
	PO_LinkToBlockmap(poly);
	return true;
}

bool PO_RotatePolyobj(int tag, angle_t delta)
{
	FPolyobject *poly = PO_FindByTag(tag);
	if (poly == nullptr)
		I_RaiseError("PO_RotatePolyobj: Invalid polyobj number: %d\n", tag);
	PO_UnlinkFromBlockmap(poly);
	const angle_t angle = poly->Angle + delta;
	TurnVerticesTo(*poly, angle);
	P_StartLineWalk();
	const uint32_t stamp = uint32_t(Level.WalkStamp);
	bool blocked = false;
	for (FSeg *seg : poly->SegList)
	{
		// Every seg pushes its things, even after one has blocked.
		if (PO_CheckBlockingThings(seg, poly))
			blocked = true;
		FLine *line = seg->Linedef;
		if (line == nullptr || line->WalkStamp == stamp)
			continue;
		RefreshLine(*line);
		line->WalkStamp = stamp;
	}
	if (blocked)
	{
		RestoreSavedVertices(*poly);
		RefreshLinesOnce(*poly);
		PO_LinkToBlockmap(poly);
		return false;
	}
	poly->Angle = angle;
	PO_LinkToBlockmap(poly);
	return true;
}

bool PO_CheckBlockingThings(FSeg *seg, FPolyobject *poly)
{
	FLine *line = seg->Linedef;
	const FLevelBlockmap &blockmap = Level.Blockmap;
	if (line == nullptr || blockmap.Columns <= 0 || blockmap.Rows <= 0)
		return false;
	FSeenWalk walk(TestedThings);
	const int64_t left = ClampedCell(line->BboxLeft, blockmap.OriginX, blockmap.Columns);
	const int64_t right = ClampedCell(line->BboxRight, blockmap.OriginX, blockmap.Columns);
	const int64_t bottom = ClampedCell(line->BboxBottom, blockmap.OriginY, blockmap.Rows);
	const int64_t top = ClampedCell(line->BboxTop, blockmap.OriginY, blockmap.Rows);
	bool blocked = false;
	auto test = [&](AActor *thing) {
		if ((thing->flagword1 & AActor::MF_SOLID) == 0 || (thing->flagword1 & AActor::MF_NOCLIP) != 0)
			return true;
		fixed_t box[4];
		P_BoxAround(box, thing->X, thing->Y, thing->radius);
		if (!P_BoxOverlapsLineBox(box, line) || P_BoxSideOfLine(box, line) != -1)
			return true;
		PO_PushThing(thing, seg, poly);
		blocked = true;
		return true;
	};
	for (int64_t row = bottom; row <= top; ++row)
	{
		for (int64_t column = left; column <= right; ++column)
			P_ForEachThingInBlock(column, row, test, TestedThings);
	}
	return blocked;
}

void PO_PushThing(AActor *thing, FSeg *seg, FPolyobject *poly)
{
	if ((thing->flagword1 & AActor::MF_SHOOTABLE) == 0 && thing->playerrecord == nullptr)
		return;
	const angle_t direction =
		R_VectorAngle(seg->StartVertex->X, seg->StartVertex->Y, seg->EndVertex->X, seg->EndVertex->Y) - ANGLE_90;
	const int64_t force = PushForce(*poly);
	const uint32_t fine = direction >> AngleToFineShift;
	const fixed_t px = fixed_t((force * FineCosine(fine)) >> FRACBITS);
	const fixed_t py = fixed_t((force * FineSineTable[fine]) >> FRACBITS);
	thing->MomX = WrapAdd(thing->MomX, px);
	thing->MomY = WrapAdd(thing->MomY, py);
	if (poly->CrushDamage == 0)
		return;
	if (poly->HurtAlways == 0 && P_TestThingPosition(thing, WrapAdd(thing->X, px), WrapAdd(thing->Y, py)))
		return;
	P_InflictDamage(thing, nullptr, nullptr, poly->CrushDamage, NAME_Crush, 0);
	P_TraceBleedRandom(poly->CrushDamage, thing);
}

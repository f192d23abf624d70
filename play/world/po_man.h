// Polyobjects: groups of map lines that move and turn as one body. The map
// draws each one in a spare corner and places an anchor (a point of the
// drawing) and a start spot (where that point goes in play); the level
// set-up moves the drawing onto its spot, tells the subsector under it that
// it holds a polyobject and links it into its own blockmap layer, so that
// the renderer, collision and the line walks see its lines where it is.
#pragma once

#include <cstdint>
#include <vector>

#include "core/basictypes.h"
#include "maps/r_defs.h"
#include "play/world/po_move.h"

class DPolyAction;

// A seg's first vertex relative to something, 16.16.
struct FVertexOffset
{
	fixed_t X, Y;
};

struct FPolyobject
{
	std::vector<FSeg *> SegList;  // in collection order
	fixed_t SpotX, SpotY, SpotZ;  // the reference point; SpotZ stays 0
	// Per seg: its first vertex minus the reference point at angle 0, so a
	// rotation sets every vertex from scratch.
	std::vector<FVertexOffset> BaseOffsets;
	// Per seg: its first vertex before the last step (the undo buffer).
	std::vector<FVertexOffset> SavedVertices;
	angle_t Angle;
	int32_t Tag;  // the start spot's angle field
	// Cells covered by the segs' first vertices; not clamped to the grid.
	int32_t CellTop, CellBottom, CellLeft, CellRight;
	uint32_t WalkStamp;  // of the last line walk that reported it
	int32_t CrushDamage;  // 0 or PolyCrushDamage
	uint8_t HurtAlways;   // 1: every push damages, not only a blocked one
	int32_t SoundSequence;
	DPolyAction *Mover;  // the thinker moving it now, or null
	// Per seg: whether the seg moves its start vertex (no earlier seg of the
	// list starts at the same vertex).
	std::vector<uint8_t> MovesVertex;

	int32_t SegCount() const { return int32_t(SegList.size()); }
	// The mirror polyobject's number (args[1] of the first seg's line), 0 for none.
	int32_t MirrorTag() const;
};

// One polyobject in one blockmap cell. Links are never freed while the level
// runs: unlinking clears Polyobject and linking reuses a free link.
struct FPolyLink
{
	FPolyobject *Polyobject;  // null: a free link
	FPolyLink *Prev, *Next;
};

// Editor numbers of the polyobject spots.
constexpr int32_t PolyAnchorType = 9300;
constexpr int32_t PolySpawnFirstType = 9301;  // pushes only
constexpr int32_t PolySpawnCrushType = 9302;
constexpr int32_t PolySpawnHurtType = 9303;
constexpr int32_t PolySpawnLastType = 9303;
// The third game's maps number the anchor and the first two start spots
// from here.
constexpr int32_t PolyTalvoFirstType = 3000;
constexpr int32_t PolyTalvoLastType = 3002;

// Line specials that build polyobjects (PO_Init consumes them).
constexpr uint8_t PolyStartLineSpecial = 1;
constexpr uint8_t PolyExplicitLineSpecial = 5;
// Orders of explicit lines run 1 to this.
constexpr int32_t PolyMaxExplicitOrder = 63;
// A start line's sound sequence above this reads as 0.
constexpr uint32_t PolyMaxSoundSequence = 63;
// The damage of a crushing or hurting polyobject.
constexpr int32_t PolyCrushDamage = 3;

// The level's polyobjects; null and 0 with none. The count is that of the
// start spots the map-thing placement found.
extern FPolyobject *Polyobjects;
extern int32_t PolyobjectCount;

// Builds the level's polyobjects from their lines and spots; once per level,
// after the map things are placed. Bad polyobject data raises a recoverable
// error (the load is abandoned). Empties the spot list.
void PO_Init();
// Frees the polyobjects, their links and any spots left (with the level).
void PO_ReleasePolyobjects();
// The first polyobject with the tag, or null.
FPolyobject *PO_FindByTag(int32_t tag);
// Recomputes the cell box and links into each of its cells on the grid.
void PO_LinkToBlockmap(FPolyobject *poly);
void PO_UnlinkFromBlockmap(FPolyobject *poly);
// The polyobjects linked into a cell index, for the line walk; fn(poly)
// false ends it with false.
template <typename Fn>
bool PO_ForEachInCell(int32_t cell, Fn &&fn);
// The link heads of the cells, or null before PO_Init.
FPolyLink *PO_CellHead(int32_t cell);

template <typename Fn>
bool PO_ForEachInCell(int32_t cell, Fn &&fn)
{
	for (FPolyLink *link = PO_CellHead(cell); link != nullptr; link = link->Next)
	{
		if (link->Polyobject != nullptr && !fn(link->Polyobject))
			return false;
	}
	return true;
}

// The sectors beside a sector, as every query of the movers' starters and
// every light special sees them: across each two-sided line of the sector,
// in the sector's line order, the sector on the far side. One walk for all
// of them, so that a line with the same sector on both sides or with no
// sector beyond counts the same everywhere.
#pragma once

#include "maps/r_defs.h"

// The sector across the line from own; null for a missing or one-sided
// line, a line with own on both sides, or one with no sector beyond.
inline FSector *P_SectorAcross(const FLine *line, const FSector *own)
{
	if (line == nullptr || (line->Flags & LF_TwoSided) == 0)
		return nullptr;
	if (line->FrontSector != nullptr && line->FrontSector != own)
		return line->FrontSector;
	if (line->BackSector != nullptr && line->BackSector != own)
		return line->BackSector;
	return nullptr;
}

// Calls visit(neighbour, line) for each neighbour of the sector, in line
// order; a neighbour bordered by several lines is visited once per line.
template <typename F>
void P_ForEachNeighbour(const FSector &sector, F &&visit)
{
	if (sector.LineCount == 0 || sector.Lines == nullptr)
		return;
	for (unsigned i = 0; i < sector.LineCount; ++i)
	{
		FSector *other = P_SectorAcross(sector.Lines[i], &sector);
		if (other != nullptr)
			visit(*other, *sector.Lines[i]);
	}
}

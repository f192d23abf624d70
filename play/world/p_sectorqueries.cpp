// What the starters of floors, ceilings, doors, lifts, stairs and pillars ask
// of a sector to choose a destination: the extremes of its own planes, the
// neighbours' planes across its two-sided lines, the shortest texture around,
// the dimmest light beside it; and the change of its light or fade colour,
// which swaps the shared colour-map record it points at instead of editing
// one that other sectors may show too.
//
// Planes may be sloped, so every height is looked at on the vertices of the
// lines and the answer comes with the vertex it lies at; the starter turns
// the height into a plane distance there. Every answer writes its vertex:
// where there is none (a sector without lines), the level's first vertex,
// so that a starter never computes a destination at a null vertex.
#include "maps/r_defs.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "game/d_gameflags.h"
#include "maps/p_level.h"
#include "play/world/p_neighbours.h"
#include "video/v_palette.h"
#include "video/v_texture.h"

namespace
{
// The colour-map record's own values when the sector has none yet: white
// light, black fade, no desaturation.
constexpr uint32_t PlainLight = 0xFFFFFF;
constexpr uint32_t PlainFade = 0x000000;
// compat_shortTex in EffectiveCompatFlags: texture 0 counts as a candidate
// of the shortest-texture queries.
constexpr uint32_t CompatShortTex = 0x1;
// A scale of the texture's height taken as 1.0 where the texture has none
// that could divide.
constexpr int64_t UnitScale = FRACUNIT;

uint32_t PackColor(int red, int green, int blue)
{
	return uint32_t(red & 255) << 16 | uint32_t(green & 255) << 8 | uint32_t(blue & 255);
}

FVertex *LevelFirstVertex()
{
	return Level.Vertices.Empty() ? nullptr : &Level.Vertices[0];
}

void WriteVertex(FVertex **out, FVertex *vertex)
{
	if (out != nullptr)
		*out = vertex != nullptr ? vertex : LevelFirstVertex();
}

bool HasLines(const FSector &sector)
{
	return sector.LineCount != 0 && sector.Lines != nullptr;
}

// The start vertex of the sector's first line; null without one.
FVertex *FirstVertex(const FSector &sector)
{
	if (!HasLines(sector) || sector.Lines[0] == nullptr)
		return nullptr;
	return sector.Lines[0]->StartVertex;
}

fixed_t HeightAt(const FSectorPlane &plane, const FVertex *vertex)
{
	return vertex != nullptr ? plane.HeightAt(vertex->X, vertex->Y) : plane.HeightAt(0, 0);
}

// Calls visit(neighbour, vertex) for each neighbour across the two-sided
// lines, start vertex before end vertex.
template <typename F>
void ForEachNeighbourVertex(const FSector &sector, F &&visit)
{
	P_ForEachNeighbour(sector, [&](FSector &other, const FLine &line) {
		for (FVertex *v : {line.StartVertex, line.EndVertex})
		{
			if (v != nullptr)
				visit(other, v);
		}
	});
}

enum class EPlaneKind
{
	Floor,
	Ceiling,
};

const FSectorPlane &PlaneOf(const FSector &sector, EPlaneKind kind)
{
	return kind == EPlaneKind::Floor ? sector.FloorPlane : sector.CeilingPlane;
}

fixed_t TexZOf(const FSector &sector, EPlaneKind kind)
{
	return kind == EPlaneKind::Floor ? sector.FloorTexZ : sector.CeilingTexZ;
}

// The highest (higher set) or lowest neighbouring plane height, from the
// start value; the default vertex is the first line's start.
fixed_t NeighbourExtreme(const FSector &sector, EPlaneKind kind, bool higher, FVertex **vertex)
{
	if (!HasLines(sector))
	{
		WriteVertex(vertex, nullptr);
		return TexZOf(sector, kind);
	}
	fixed_t best = higher ? INT32_MIN : INT32_MAX;
	FVertex *at = FirstVertex(sector);
	ForEachNeighbourVertex(sector, [&](const FSector &other, FVertex *v) {
		const fixed_t h = HeightAt(PlaneOf(other, kind), v);
		if (higher ? h > best : h < best)
		{
			best = h;
			at = v;
		}
	});
	WriteVertex(vertex, at);
	return best;
}

// The neighbouring plane height nearest to the own plane on one side.
// Distances are taken in 64 bits, since heights far apart would overflow 32;
// every 32-bit distance was a candidate, so every 64-bit one is.
fixed_t NearestNeighbour(const FSector &sector, EPlaneKind kind, bool above, FVertex **vertex)
{
	if (!HasLines(sector))
	{
		WriteVertex(vertex, nullptr);
		return TexZOf(sector, kind);
	}
	const FSectorPlane &ownPlane = PlaneOf(sector, kind);
	FVertex *at = FirstVertex(sector);
	fixed_t result = HeightAt(ownPlane, at);
	int64_t bestDistance = INT64_MAX;
	ForEachNeighbourVertex(sector, [&](const FSector &other, FVertex *v) {
		const fixed_t own = HeightAt(ownPlane, v);
		const fixed_t height = HeightAt(PlaneOf(other, kind), v);
		if (above ? height <= own : height >= own)
			return;
		const int64_t distance = above ? int64_t(height) - own : int64_t(own) - height;
		if (distance < bestDistance)
		{
			bestDistance = distance;
			result = height;
			at = v;
		}
	});
	WriteVertex(vertex, at);
	return result;
}

// The extreme of the sector's own plane over both vertices of every line.
fixed_t OwnExtreme(const FSector &sector, EPlaneKind kind, bool higher, FVertex **vertex)
{
	const FSectorPlane &plane = PlaneOf(sector, kind);
	if (plane.IsFlat())
	{
		WriteVertex(vertex, FirstVertex(sector));
		return kind == EPlaneKind::Floor ? fixed_t(uint32_t(-int64_t(plane.D))) : plane.D;
	}
	fixed_t best = higher ? INT32_MIN : INT32_MAX;
	FVertex *at = nullptr;
	for (unsigned i = 0; HasLines(sector) && i < sector.LineCount; ++i)
	{
		const FLine *line = sector.Lines[i];
		if (line == nullptr)
			continue;
		for (FVertex *v : {line->StartVertex, line->EndVertex})
		{
			if (v == nullptr)
				continue;
			const fixed_t h = plane.HeightAt(v->X, v->Y);
			if (higher ? h > best : h < best)
			{
				best = h;
				at = v;
			}
		}
	}
	WriteVertex(vertex, at);
	return best;
}

FSector *NeighbourPlaneAt(const FSector &sector, EPlaneKind kind, fixed_t height)
{
	if (!HasLines(sector))
		return nullptr;
	for (unsigned i = 0; i < sector.LineCount; ++i)
	{
		const FLine *line = sector.Lines[i];
		FSector *other = P_SectorAcross(line, &sector);
		if (other == nullptr)
			continue;
		const FSectorPlane &plane = PlaneOf(*other, kind);
		for (const FVertex *v : {line->StartVertex, line->EndVertex})
		{
			if (v != nullptr && plane.HeightAt(v->X, v->Y) == height)
				return other;
		}
	}
	return nullptr;
}

// Height in pixels / vertical scale, rounded to the nearest unit with halves
// up, as 16.16, clamped to the largest fixed-point value. A scale of 0 or
// less counts as 1.0.
int64_t ScaledTextureHeight(const FTexture &texture)
{
	const int64_t scale = texture.ScaleY > 0 ? int64_t(texture.ScaleY) : UnitScale;
	const int64_t q = int64_t(texture.Height) * 131072 / scale;
	const int64_t units = (q + (q & 1)) / 2;
	return std::min<int64_t>(units << FRACBITS, INT32_MAX);
}

enum class EWallPart
{
	Upper,
	Lower,
};

// The scaled height of a side's upper or lower texture when it counts; -1
// when it does not.
int64_t SideTextureHeight(int32_t sideIndex, EWallPart part)
{
	if (sideIndex < 0 || sideIndex >= Level.Sides.Size())
		return -1;
	const FSide &side = Level.Sides[size_t(sideIndex)];
	const int id = part == EWallPart::Upper ? side.TopTexture : side.BottomTexture;
	if (id < 0 || (id == 0 && (EffectiveCompatFlags & CompatShortTex) == 0))
		return -1;
	const FTexture *texture = TextureRegistry[id];
	return texture != nullptr ? ScaledTextureHeight(*texture) : -1;
}

fixed_t ShortestTexture(const FSector &sector, EWallPart part)
{
	int64_t best = -1;
	for (unsigned i = 0; HasLines(sector) && i < sector.LineCount; ++i)
	{
		const FLine *line = sector.Lines[i];
		if (line == nullptr || (line->Flags & LF_TwoSided) == 0)
			continue;
		for (int32_t side : {line->SideFront, line->SideBack})
		{
			const int64_t height = SideTextureHeight(side, part);
			if (height >= 0 && (best < 0 || height < best))
				best = height;
		}
	}
	if (best >= 0)
		return fixed_t(best);
	const FTexture *none = TextureRegistry[0];
	if (none == nullptr)
		return 0;
	return fixed_t(std::min<int64_t>(int64_t(none->Height) << FRACBITS, INT32_MAX));
}
}  // namespace

fixed_t FSector::CeilingLowPoint(FVertex **vertex) const
{
	return OwnExtreme(*this, EPlaneKind::Ceiling, false, vertex);
}

fixed_t FSector::FloorHighPoint(FVertex **vertex) const
{
	return OwnExtreme(*this, EPlaneKind::Floor, true, vertex);
}

fixed_t FSector::HighestNeighbourFloor(FVertex **vertex) const
{
	return NeighbourExtreme(*this, EPlaneKind::Floor, true, vertex);
}

fixed_t FSector::HighestNeighbourCeiling(FVertex **vertex) const
{
	return NeighbourExtreme(*this, EPlaneKind::Ceiling, true, vertex);
}

fixed_t FSector::LowestNeighbourCeiling(FVertex **vertex) const
{
	return NeighbourExtreme(*this, EPlaneKind::Ceiling, false, vertex);
}

fixed_t FSector::FindLowestFloorPoint(FVertex **vertex) const
{
	if (!HasLines(*this))
	{
		WriteVertex(vertex, nullptr);
		return FloorTexZ;
	}
	FVertex *at = FirstVertex(*this);
	fixed_t best = HeightAt(FloorPlane, at);
	ForEachNeighbourVertex(*this, [&](const FSector &other, FVertex *v) {
		const fixed_t height = other.FloorPlane.HeightAt(v->X, v->Y);
		if (height < best && height < FloorPlane.HeightAt(v->X, v->Y))
		{
			best = height;
			at = v;
		}
	});
	WriteVertex(vertex, at);
	return best;
}

fixed_t FSector::NearestFloorAbove(FVertex **vertex) const
{
	return NearestNeighbour(*this, EPlaneKind::Floor, true, vertex);
}

fixed_t FSector::NearestFloorBelow(FVertex **vertex) const
{
	return NearestNeighbour(*this, EPlaneKind::Floor, false, vertex);
}

fixed_t FSector::NearestCeilingAbove(FVertex **vertex) const
{
	return NearestNeighbour(*this, EPlaneKind::Ceiling, true, vertex);
}

fixed_t FSector::NearestCeilingBelow(FVertex **vertex) const
{
	return NearestNeighbour(*this, EPlaneKind::Ceiling, false, vertex);
}

FSector *FSector::NeighbourFloorAt(fixed_t height) const
{
	return NeighbourPlaneAt(*this, EPlaneKind::Floor, height);
}

FSector *FSector::NeighbourCeilingAt(fixed_t height) const
{
	return NeighbourPlaneAt(*this, EPlaneKind::Ceiling, height);
}

FSector *FSector::NeighbourWithSpecial(int value, const FSector *excluded) const
{
	for (unsigned i = 0; HasLines(*this) && i < LineCount; ++i)
	{
		FSector *other = P_SectorAcross(Lines[i], this);
		if (other != nullptr && other != excluded && (other->Special & 0xFF) == value)
			return other;
	}
	return nullptr;
}

fixed_t FSector::ShortestUpperTexture() const
{
	return ShortestTexture(*this, EWallPart::Upper);
}

fixed_t FSector::ShortestLowerTexture() const
{
	return ShortestTexture(*this, EWallPart::Lower);
}

int FSector::DimmestNeighbourLight(int max) const
{
	int dimmest = max;
	for (unsigned i = 0; HasLines(*this) && i < LineCount; ++i)
	{
		const FSector *other = P_SectorAcross(Lines[i], this);
		if (other != nullptr && other->LightLevel < dimmest)
			dimmest = other->LightLevel;
	}
	return dimmest;
}

void FSector::SetColor(int red, int green, int blue, int desaturation)
{
	const uint32_t fade = ColorMap != nullptr ? ColorMap->FadeColor : PlainFade;
	ColorMap = GetSpecialLights(PackColor(red, green, blue), fade, desaturation);
}

void FSector::SetFade(int red, int green, int blue)
{
	const uint32_t light = ColorMap != nullptr ? ColorMap->LightColor : PlainLight;
	const int desaturation = ColorMap != nullptr ? ColorMap->Desaturation : 0;
	ColorMap = GetSpecialLights(light, PackColor(red, green, blue), desaturation);
}

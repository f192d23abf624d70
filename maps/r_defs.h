// The elements of the level's geometry as map loading builds them and
// everyone else reads them: vertices, sectors, sides, lines, segs, subsectors
// and nodes, and the map-thing record of a spot on the map. Elements point at
// each other inside the level's arrays (maps/p_level.h); a savegame writes
// such a pointer as the element's index.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class AActor;
class ASkyViewpoint;
class ASectorAction;
class DBaseDecal;
class DSectorEffect;
struct FBlockLink;
struct FColormap;
struct FLine;
struct FPolyLink;
struct FPolyobject;
struct FSecnode;

struct FVertex
{
	fixed_t X, Y;
};

// A sloped plane a*x + b*y + c*z + d = 0; InvC is 1/c, kept so that a height
// at a point costs one multiplication instead of a division. Movers move a
// plane by changing D only.
struct FSectorPlane
{
	fixed_t A, B, C, D, InvC;

	// The plane's height over (x, y): ((-d - ((a x + b y) >> 16)) x invC) >> 16,
	// the sum formed in 64 bits and shifted once; the result wraps to 32
	// bits as on the device.
	fixed_t HeightAt(fixed_t x, fixed_t y) const
	{
		const int64_t along = (int64_t(A) * x + int64_t(B) * y) >> 16;
		const uint32_t d = uint32_t(-int64_t(D) - along);
		return fixed_t(uint32_t((int64_t(int32_t(d)) * InvC) >> 16));
	}
	// The D that puts the plane through height z over (x, y): -((a x + b y +
	// c z) >> 16), the products summed in 64 bits and shifted once, wrapped
	// to 32 bits.
	fixed_t DistanceFor(fixed_t x, fixed_t y, fixed_t z) const
	{
		const int64_t sum = int64_t(A) * x + int64_t(B) * y + int64_t(C) * z;
		return fixed_t(uint32_t(-(sum >> 16)));
	}
	// How far the plane rises when D goes from fromD to toD:
	// ((fromD - toD) x invC) >> 16 in 64 bits, wrapped to 32 bits.
	fixed_t HeightChange(fixed_t fromD, fixed_t toD) const
	{
		return fixed_t(uint32_t(((int64_t(fromD) - toD) * InvC) >> 16));
	}
	// No tilt: the plane lies at one height everywhere.
	bool IsFlat() const { return A == 0 && B == 0; }
};

// Sector special bits above the type in the low byte.
constexpr uint16_t SECRET_MASK = 0x400;
// Sector friction applies (set by the friction specials).
constexpr uint16_t FRICTION_MASK = 0x800;

// MoreFlags bits.
constexpr uint16_t SECF_SilentOrigin = 0x1;
constexpr uint16_t SECF_FakeFloorOnly = 0x2;
constexpr uint16_t SECF_ClipFakePlanes = 0x4;
constexpr uint16_t SECF_IgnoreHeightSec = 0x10;
constexpr uint16_t SECF_UnderWater = 0x20;
// Treated as water though not marked so (the forcewater setting).
constexpr uint16_t SECF_ForcedUnderWater = 0x40;
constexpr uint16_t SECF_UnderWaterMask = 0x60;
// Set by the renderer once it has drawn the sector (the automap reads it).
constexpr uint16_t SECF_Drawn = 0x80;

struct FSector
{
	FSectorPlane FloorPlane;
	FSectorPlane CeilingPlane;
	fixed_t FloorTexZ;    // the flats' reference heights
	fixed_t CeilingTexZ;
	FColormap *ColorMap;  // shared; replaced, never edited
	fixed_t FloorXOffset, FloorYOffset;
	fixed_t CeilingXOffset, CeilingYOffset;
	fixed_t FloorXScale, FloorYScale;  // reciprocals
	fixed_t CeilingXScale, CeilingYScale;
	angle_t FloorAngle, CeilingAngle;
	int8_t FloorLight, CeilingLight;
	uint8_t FloorLightFlags, CeilingLightFlags;  // 0x01 absolute
	int FloorTexture, CeilingTexture;            // texture ids
	uint8_t LightLevel;
	uint16_t Special;  // type in the low byte, damage and secret bits above
	int16_t Tag;
	int32_t TagHashNext, TagHashHead;  // sector indices, -1 ends
	int32_t Sky;
	// Object pointers: nulled or substituted by the object system when their
	// targets go away.
	ASkyViewpoint *FloorSkyBox;
	ASkyViewpoint *CeilingSkyBox;
	int16_t SoundSequence;  // negative: none
	fixed_t SoundOriginX, SoundOriginY, SoundOriginZ;
	AActor *SoundTarget;
	uint8_t SoundTraversed;
	uint32_t WalkStamp;
	AActor *ThingList;
	fixed_t Friction;
	fixed_t MoveFactor;
	DSectorEffect *FloorMover;
	DSectorEffect *CeilingMover;
	DSectorEffect *LightMover;
	int8_t StairLock;
	int16_t PrevStairSector, NextStairSector;  // -1 none
	uint16_t LineCount;
	FLine **Lines;
	FSector *HeightSector;
	FSecnode *TouchingThings;
	float GravityFactor;
	int16_t DamageAmount;
	int16_t DamageCode;
	uint16_t MoreFlags;  // SECF_*
	ASectorAction *ActionChain;
	uint16_t WasSecret;
	int16_t SoundZone;
	// The box of the sector's lines: top, bottom, left, right.
	fixed_t Bbox[4];

	// What the movers' starters ask of a sector. Heights are looked at on
	// the vertices of the sector's lines (start vertex before end vertex),
	// neighbours only across two-sided lines, in line order; a tie keeps the
	// first one found. Each writes the vertex its answer lies at to *vertex
	// when vertex is not null, the level's first vertex where there is no
	// such vertex (a sector without lines).
	//
	// The own planes' extremes over every line of the sector.
	fixed_t CeilingLowPoint(FVertex **vertex) const;
	fixed_t FloorHighPoint(FVertex **vertex) const;
	// The neighbours' extremes; the start value (INT32_MIN for the highest,
	// INT32_MAX for the lowest) when no neighbour has a higher or lower one,
	// the plane's TexZ for a sector without lines.
	fixed_t HighestNeighbourFloor(FVertex **vertex) const;
	fixed_t HighestNeighbourCeiling(FVertex **vertex) const;
	fixed_t LowestNeighbourCeiling(FVertex **vertex) const;
	// The lowest neighbouring floor that lies strictly below the own floor
	// at the same vertex; the own floor at the first line's start vertex
	// when none does.
	fixed_t FindLowestFloorPoint(FVertex **vertex) const;
	// The neighbouring plane height nearest to the own plane on the asked
	// side, at the same vertex; the own height at the first line's start
	// vertex when there is none.
	fixed_t NearestFloorAbove(FVertex **vertex) const;
	fixed_t NearestFloorBelow(FVertex **vertex) const;
	fixed_t NearestCeilingAbove(FVertex **vertex) const;
	fixed_t NearestCeilingBelow(FVertex **vertex) const;
	// The first neighbour whose floor (ceiling) lies exactly at height at a
	// line's start or end vertex; null when none.
	FSector *NeighbourFloorAt(fixed_t height) const;
	FSector *NeighbourCeilingAt(fixed_t height) const;
	// The first neighbour other than excluded whose Special has value as
	// its low byte; null when none.
	FSector *NeighbourWithSpecial(int value, const FSector *excluded) const;
	// The smallest scaled height (16.16) of the upper or lower textures on
	// both sides of the two-sided lines; texture 0's height when none
	// counts.
	fixed_t ShortestUpperTexture() const;
	fixed_t ShortestLowerTexture() const;
	// The smallest of max and the neighbours' light levels.
	int DimmestNeighbourLight(int max) const;
	// A new light colour (and desaturation) or a new fade colour: ColorMap
	// becomes the shared record with the changed values and the others
	// kept. The old record is left as it is, since other sectors may share
	// it.
	void SetColor(int red, int green, int blue, int desaturation);
	void SetFade(int red, int green, int blue);
	// The foot clip of every floor-clipped thing touching the sector, after
	// its floor moved.
	void AdjustFloorClip() const;
};

// Side flag bits.
constexpr uint8_t WALLF_AbsLighting = 0x01;
constexpr uint8_t WALLF_NoDecals = 0x02;
constexpr uint8_t WALLF_AddTrans = 0x04;
constexpr uint8_t WALLF_AutoContrast = 0x08;

// One side of a line: the face a wall texture or a decal goes on.
struct FSide
{
	fixed_t TextureOffset;
	fixed_t RowOffset;
	FSector *Sector;  // the sector this side faces
	int TopTexture, BottomTexture, MidTexture;  // texture ids, 0 none
	uint16_t LineIndex;
	int8_t Light;
	uint8_t Flags;  // WALLF_*
	DBaseDecal *DecalHead;
	// The sides that continue this wall at its start and at its end vertex;
	// -1 none.
	int32_t LeftNeighbour, RightNeighbour;
};

// Line flag bits.
constexpr uint32_t LF_Blocking = 0x1;
constexpr uint32_t LF_BlockMonsters = 0x2;
constexpr uint32_t LF_TwoSided = 0x4;
constexpr uint32_t LF_DontPegTop = 0x8;
constexpr uint32_t LF_DontPegBottom = 0x10;
constexpr uint32_t LF_Secret = 0x20;
constexpr uint32_t LF_SoundBlock = 0x40;
constexpr uint32_t LF_DontDraw = 0x80;
constexpr uint32_t LF_Mapped = 0x100;
constexpr uint32_t LF_Repeatable = 0x200;
constexpr uint32_t LF_ActivationMask = 0x1C00;
constexpr int LF_ActivationShift = 10;
constexpr uint32_t LF_MonstersActivate = 0x2000;
constexpr uint32_t LF_BlockPlayers = 0x4000;
constexpr uint32_t LF_BlockEverything = 0x8000;
constexpr uint32_t LF_Railing = 0x20000;
constexpr uint32_t LF_BlockFloaters = 0x40000;
constexpr uint32_t LF_ClipMidTexture = 0x80000;
constexpr uint32_t LF_WrapMidTexture = 0x100000;

// Slope types of a line.
constexpr int ST_Horizontal = 0;
constexpr int ST_Vertical = 1;
constexpr int ST_Positive = 2;
constexpr int ST_Negative = 3;

// A line of the map, with its sides as indices into the level's sides.
struct FLine
{
	FVertex *StartVertex;
	FVertex *EndVertex;
	fixed_t Dx, Dy;  // end minus start
	uint32_t Flags;  // LF_*
	uint8_t Special;
	uint8_t Alpha;  // 255 opaque
	int16_t Id;     // -1 none
	int32_t Args[5];
	int32_t IdHashHead, IdHashNext;  // line indices, -1 ends
	int32_t SideFront;
	int32_t SideBack;  // -1 for a one-sided line
	fixed_t BboxTop, BboxBottom, BboxLeft, BboxRight;
	int32_t SlopeType;  // ST_*
	FSector *FrontSector;
	FSector *BackSector;  // null for a one-sided line
	uint32_t WalkStamp;
};

// Seg flag bits.
constexpr uint8_t SEGF_Polyobject = 0x1;

// A piece of a line (or of nothing, on a subsector's open edge) bounding one
// subsector.
struct FSeg
{
	FVertex *StartVertex;
	FVertex *EndVertex;
	FLine *Linedef;  // null for a seg without a line
	uint8_t Flags;   // SEGF_*
	FSide *Sidedef;  // null without a line
	fixed_t Offset;  // along the line from its start vertex to the seg's
	angle_t Angle;
	FSector *FrontSector;
	FSector *BackSector;  // null unless the line is two-sided
};

// A convex area of a sector; the point lookup finds the one that holds a map
// point, and through it the sector.
struct FSubsector
{
	FSector *Sector;
	FPolyobject *Polyobj;  // the polyobject whose middle lies here
	int32_t FirstSeg;
	int32_t SegCount;
};

// A child of a node: a node index shifted up one, or a subsector index shifted
// up one with the low bit set.
constexpr uint32_t NODECHILD_Subsector = 0x1;

// A partition line of the node tree; the root is the last node.
struct FNode
{
	fixed_t X, Y, Dx, Dy;
	fixed_t Bbox[2][4];  // per child: top, bottom, left, right
	uint32_t Children[2];  // 0 the front (right) side, 1 the back
};

// Box edge indices.
constexpr int BOXTOP = 0;
constexpr int BOXBOTTOM = 1;
constexpr int BOXLEFT = 2;
constexpr int BOXRIGHT = 3;

// A thing spot as the map gives it; the respawn code writes Type of a player
// start before spawning a player there.
struct FThingRecord
{
	int16_t X;      // map units
	int16_t Y;
	int16_t Height;
	int16_t Angle;  // degrees
	int16_t Type;   // editor number
	uint16_t TID;
	uint16_t Options;
	uint8_t Special;
	uint8_t Args[5];
};

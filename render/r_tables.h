// The trigonometry the renderer and the game share: the fine tangent, the
// tangent-to-angle table and the angle of a vector. The sine table is declared
// with the view state in render/r_main.h. All of it is integer arithmetic on
// checked-in tables, so every machine of a network game gets the same angles.
#pragma once

#include "core/basictypes.h"
#include "render/r_main.h"

// Binary angles of the quarter turns.
constexpr angle_t ANGLE_45 = 0x20000000u;
constexpr angle_t ANGLE_90 = 0x40000000u;
constexpr angle_t ANGLE_180 = 0x80000000u;
constexpr angle_t ANGLE_270 = 0xC0000000u;

// Tangents of half a turn in fine steps, 16.16: entry i is the tangent of
// fine angle i - FineAngles / 4 plus half a step, so an angle a from -90 to
// +90 degrees reads entry (a + ANGLE_90) >> AngleToFineShift.
extern const fixed_t FineTangentTable[FineAngles / 2];

// Angles of slopes 0..1 in SlopeRange steps: entry i is the angle whose
// tangent is i / SlopeRange.
constexpr int SlopeRange = 2048;
extern const angle_t TanToAngleTable[SlopeRange + 1];

// The slope num / den (both not negative, num <= den expected) as an index
// into TanToAngleTable, clamped to SlopeRange.
int R_SlopeDiv(int64_t num, int64_t den);

// The angle of the vector from (x1, y1) to (x2, y2), 16.16 map coordinates:
// 0 east, ANGLE_90 north. The zero vector gives 0.
angle_t R_VectorAngle(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2);

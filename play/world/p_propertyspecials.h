// The line specials that change properties of tagged sectors (flat angles,
// panning and scale, gravity, damage, colour, fade, sound sequence,
// friction, wind, currents, scrolling) and of lines and sides (translucency,
// flat alignment, force fields, breaking glass). Scripts call most of them;
// several are also lines that act by themselves at level set-up.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "play/world/p_lnspec.h"
#include "play/world/p_scroll.h"

// The argument forms the property specials share. Arguments may hold any
// 32-bit value: each product is formed in 64 bits and wrapped to 32.
//
// The 16.16 value of an integer and a hundredths part: i x 65536 + f x 655.
fixed_t P_FixedFromParts(int32_t integer, int32_t hundredths);
// The binary angle of a number of degrees: d x 11930464.
angle_t P_AngleFromDegrees(int32_t degrees);
// A flat scale as the renderer stores it, the reciprocal of v: 2^32 / v,
// truncated; for v from -2 to 2, where that leaves 32 bits, the largest
// value of v's sign (0 counts as positive).
fixed_t P_ReciprocalScale(fixed_t value);

// Gives every flat scroller of the kind in a sector of the tag the speed
// (0, 0 stops it but keeps it); when there was none and the speed is not
// (0, 0), a new steady scroller without control sector for every sector of
// the tag.
void P_SetFlatScrollersOfTag(int32_t tag, EScrollKind kind, fixed_t dx, fixed_t dy);

// The number of debris pieces a pane of glass breaks into.
constexpr int GlassJunkCount = 7;
// How far above the floor the pieces start.
constexpr fixed_t GlassJunkRise = 24 * FRACUNIT;
// The quest item a pane of the second game's quest gives.
constexpr int GlassQuestItemNumber = 29;

QUORL_LINE_SPECIAL(LS_SectorSetRotation);       // 185
QUORL_LINE_SPECIAL(LS_SectorSetCeilingPanning); // 186
QUORL_LINE_SPECIAL(LS_SectorSetFloorPanning);   // 187
QUORL_LINE_SPECIAL(LS_SectorSetCeilingScale);   // 188
QUORL_LINE_SPECIAL(LS_SectorSetFloorScale);     // 189
QUORL_LINE_SPECIAL(LS_SectorSetCeilingScale2);  // 170
QUORL_LINE_SPECIAL(LS_SectorSetFloorScale2);    // 171
QUORL_LINE_SPECIAL(LS_SectorSetGravity);        // 216
QUORL_LINE_SPECIAL(LS_SectorSetDamage);         // 214
QUORL_LINE_SPECIAL(LS_SectorSetColor);          // 212
QUORL_LINE_SPECIAL(LS_SectorSetFade);           // 213
QUORL_LINE_SPECIAL(LS_SectorChangeSound);       // 140
QUORL_LINE_SPECIAL(LS_SectorSetFriction);       // 219
QUORL_LINE_SPECIAL(LS_SectorSetWind);           // 218
QUORL_LINE_SPECIAL(LS_SectorSetCurrent);        // 220
QUORL_LINE_SPECIAL(LS_ScrollFloor);             // 223
QUORL_LINE_SPECIAL(LS_ScrollCeiling);           // 224
QUORL_LINE_SPECIAL(LS_ScrollTextureBoth);       // 221
QUORL_LINE_SPECIAL(LS_TranslucentLine);         // 208
QUORL_LINE_SPECIAL(LS_LineAlignCeiling);        // 183
QUORL_LINE_SPECIAL(LS_LineAlignFloor);          // 184
QUORL_LINE_SPECIAL(LS_ClearForceField);         // 34
QUORL_LINE_SPECIAL(LS_GlassBreak);              // 49

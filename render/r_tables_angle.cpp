// The angle of a vector by octant: the smaller of |dx| and |dy| over the
// larger is a slope from 0 to 1, the table turns it into an angle inside the
// octant, and the octant places it on the turn. Differences are taken in 64
// bits, so points at opposite ends of the map do not overflow.
#include "render/r_tables.h"

int R_SlopeDiv(int64_t num, int64_t den)
{
	if (den <= 0)
		return SlopeRange;
	const int64_t slope = (num << 11) / den;
	return slope < SlopeRange ? int(slope) : SlopeRange;
}

angle_t R_VectorAngle(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2)
{
	int64_t dx = int64_t(x2) - x1;
	int64_t dy = int64_t(y2) - y1;
	if (dx == 0 && dy == 0)
		return 0;
	static_assert(SlopeRange == 1 << 11, "R_SlopeDiv scales by SlopeRange");

	if (dx >= 0)
	{
		if (dy >= 0)
		{
			if (dx > dy)
				return TanToAngleTable[R_SlopeDiv(dy, dx)];
			return ANGLE_90 - TanToAngleTable[R_SlopeDiv(dx, dy)];
		}
		dy = -dy;
		if (dx > dy)
			return angle_t(0) - TanToAngleTable[R_SlopeDiv(dy, dx)];
		return ANGLE_270 + TanToAngleTable[R_SlopeDiv(dx, dy)];
	}
	dx = -dx;
	if (dy >= 0)
	{
		if (dx > dy)
			return ANGLE_180 - TanToAngleTable[R_SlopeDiv(dy, dx)];
		return ANGLE_90 + TanToAngleTable[R_SlopeDiv(dx, dy)];
	}
	dy = -dy;
	if (dx > dy)
		return ANGLE_180 + TanToAngleTable[R_SlopeDiv(dy, dx)];
	return ANGLE_270 - TanToAngleTable[R_SlopeDiv(dx, dy)];
}

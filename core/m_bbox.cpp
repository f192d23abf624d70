// The bounding box's two operations.
#include "core/m_bbox.h"

#include <climits>

DEFINE_OBJECT_CLASS(DBoundingBox)

void DBoundingBox::Reset()
{
	Top = Right = INT_MIN;
	Bottom = Left = INT_MAX;
}

// The four tests are independent: on an empty box a point is below left and
// above right at once.
void DBoundingBox::Include(fixed_t x, fixed_t y)
{
	if (x < Left)
		Left = x;
	if (x > Right)
		Right = x;
	if (y < Bottom)
		Bottom = y;
	if (y > Top)
		Top = y;
}

// An axis-aligned box of four fixed-point edges; map loading bounds the level
// geometry with it.
#pragma once

#include "core/basictypes.h"
#include "core/dobject.h"

class DBoundingBox : public DObject
{
	DECLARE_OBJECT_CLASS(DBoundingBox, DObject)
public:
	DBoundingBox() { Reset(); }

	// Empty: every edge sits beyond the other side, so the first point added
	// sets all four.
	void Reset();
	void Include(fixed_t x, fixed_t y);

	fixed_t Top;
	fixed_t Bottom;
	fixed_t Left;
	fixed_t Right;
};

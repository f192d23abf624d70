// Scrollers: thinkers that move a wall's texture offsets, a floor's or a
// ceiling's flat offsets, or carry the things standing on a floor, a little
// each tic. The speed is constant, follows the height changes of a control
// sector, or adds up tic after tic. They tick in the first ticking stat, so
// the carry amounts they leave are in place before any thing moves.
#pragma once

#include <cstdint>
#include <vector>

#include "core/basictypes.h"
#include "core/dthinker.h"

struct FLine;

// Ahead of every other thinker of the tic.
constexpr int STAT_SCROLLER = STAT_FIRST_THINKING;

// No control sector.
constexpr int32_t ScrollNoControl = -1;

enum EScrollKind : int32_t
{
	SCROLL_Side = 0,     // a side's texture offsets
	SCROLL_Floor = 1,    // a sector's floor flat offsets
	SCROLL_Ceiling = 2,  // a sector's ceiling flat offsets
	SCROLL_Carry = 3,    // the things on a sector's floor
};

// Speeds follow the control sector's movement, or add up every tic.
enum EScrollAccel : int32_t
{
	SCROLL_Steady = 0,
	SCROLL_Accelerative = 1,
};

class DScroller : public DThinker
{
	DECLARE_OBJECT_CLASS(DScroller, DThinker)
public:
	DScroller() = default;
	// affectee is a side index for SCROLL_Side and a sector index for the
	// others; control a sector index or ScrollNoControl.
	DScroller(EScrollKind kind, fixed_t dx, fixed_t dy, int32_t control, int32_t affectee, EScrollAccel accel);
	// Scrolls the line's front side by (dx, dy) measured along and across
	// the line. The line must have a length (see P_LineHasLength).
	DScroller(fixed_t dx, fixed_t dy, const FLine *line, int32_t control, EScrollAccel accel);
	// Stops the smoothing the scroller asked for.
	~DScroller() override;

	// A kind, affectee or control read back that the level cannot hold
	// refuses the savegame.
	void Serialize(FArchive &arc) override;
	void Tick() override;

	int32_t kind = SCROLL_Side;
	fixed_t dx = 0;
	fixed_t dy = 0;
	int32_t affectee = -1;
	int32_t control = ScrollNoControl;
	fixed_t lastHeight = 0;
	fixed_t vdx = 0;
	fixed_t vdy = 0;
	int32_t accel = SCROLL_Steady;

private:
	void Start();
	// The control sector's floor plus ceiling height at its sound origin.
	fixed_t ControlHeight() const;
	void AddSmoothing() const;
};

// Whether the line's vector is not zero: a line-relative scroller measures
// its speed by the line's length and needs one.
bool P_LineHasLength(const FLine *line);

// A side or sector index and the thinker that works on it, found by a
// special that updates the thinkers of a tag before it makes new ones.
struct FAffecteeThinker
{
	int32_t Affectee;
	DThinker *Thinker;
};
// The one list such a special fills; it empties it when done.
std::vector<FAffecteeThinker> &P_RememberedAffectees();

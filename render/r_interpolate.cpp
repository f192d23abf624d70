// The interpolation records and the view's past positions. Records live in
// one array searched linearly: a level smooths a few dozen values at once
// (the sectors and polyobjects that move), and the per-frame work is a walk
// over all of them anyway.
#include "render/r_interpolate.h"

#include <vector>

#include "core/farchive.h"
#include "maps/p_level.h"
#include "platform/i_error.h"
#include "render/r_main.h"

fixed_t R_TicFraction = FRACUNIT;

namespace
{
struct FInterpolation
{
	int Kind;
	void *Object;
	// The value at the start of the tic and the simulation's value saved
	// while a frame shows the in-between one.
	fixed_t Start[2];
	fixed_t Saved[2];
};

std::vector<FInterpolation> Records;
bool FrameActive;

// The one or two fixed-point values a kind smooths.
int ValuePointers(const FInterpolation &record, fixed_t *values[2])
{
	switch (record.Kind)
	{
	case INTERP_FloorHeight:
		values[0] = &static_cast<FSector *>(record.Object)->FloorPlane.D;
		values[1] = &static_cast<FSector *>(record.Object)->FloorTexZ;
		return 2;
	case INTERP_CeilingHeight:
		values[0] = &static_cast<FSector *>(record.Object)->CeilingPlane.D;
		values[1] = &static_cast<FSector *>(record.Object)->CeilingTexZ;
		return 2;
	case INTERP_Vertex:
		values[0] = &static_cast<FVertex *>(record.Object)->X;
		values[1] = &static_cast<FVertex *>(record.Object)->Y;
		return 2;
	case INTERP_FloorOffsets:
		values[0] = &static_cast<FSector *>(record.Object)->FloorXOffset;
		values[1] = &static_cast<FSector *>(record.Object)->FloorYOffset;
		return 2;
	case INTERP_CeilingOffsets:
		values[0] = &static_cast<FSector *>(record.Object)->CeilingXOffset;
		values[1] = &static_cast<FSector *>(record.Object)->CeilingYOffset;
		return 2;
	case INTERP_SideOffsets:
		values[0] = &static_cast<FSide *>(record.Object)->TextureOffset;
		values[1] = &static_cast<FSide *>(record.Object)->RowOffset;
		return 2;
	default: return 0;
	}
}

void NoteStart(FInterpolation &record)
{
	fixed_t *values[2];
	const int count = ValuePointers(record, values);
	for (int i = 0; i < count; ++i)
		record.Start[i] = *values[i];
}

FInterpolation *Find(int kind, const void *object)
{
	for (FInterpolation &record : Records)
		if (record.Kind == kind && record.Object == object)
			return &record;
	return nullptr;
}

// Differences are taken in 64 bits: a height may cross the whole range.
fixed_t Between(fixed_t start, fixed_t now, fixed_t fraction)
{
	return fixed_t(start + ((int64_t(now) - start) * fraction >> FRACBITS));
}

// Archive form of a record's object: the kind's level array and an index.
int32_t ObjectIndex(const FInterpolation &record)
{
	switch (record.Kind)
	{
	case INTERP_Vertex: return int32_t(static_cast<FVertex *>(record.Object) - Level.Vertices.data());
	case INTERP_SideOffsets: return int32_t(static_cast<FSide *>(record.Object) - Level.Sides.data());
	default: return int32_t(static_cast<FSector *>(record.Object) - Level.Sectors.data());
	}
}

void *ObjectAt(int kind, int32_t index)
{
	const auto inside = [index](int32_t count) { return index >= 0 && index < count; };
	switch (kind)
	{
	case INTERP_FloorHeight:
	case INTERP_CeilingHeight:
	case INTERP_FloorOffsets:
	case INTERP_CeilingOffsets: return inside(Level.Sectors.Size()) ? &Level.Sectors[index] : nullptr;
	case INTERP_Vertex: return inside(Level.Vertices.Size()) ? &Level.Vertices[index] : nullptr;
	case INTERP_SideOffsets: return inside(Level.Sides.Size()) ? &Level.Sides[index] : nullptr;
	default: return nullptr;
	}
}
}  // namespace

void R_AddInterpolation(int kind, void *object)
{
	if (object == nullptr || kind < INTERP_FloorHeight || kind > INTERP_SideOffsets || Find(kind, object) != nullptr)
		return;
	FInterpolation record{kind, object, {0, 0}, {0, 0}};
	NoteStart(record);
	// Added while a frame is drawn, the value is still the simulation's own,
	// and the frame's end must find it so.
	record.Saved[0] = record.Start[0];
	record.Saved[1] = record.Start[1];
	Records.push_back(record);
}

void R_RemoveInterpolation(int kind, void *object)
{
	for (size_t i = 0; i < Records.size(); ++i)
	{
		if (Records[i].Kind != kind || Records[i].Object != object)
			continue;
		// A mover that finishes during a frame's drawing would otherwise keep
		// the drawn value; the frame's end restores nothing for it.
		if (FrameActive)
		{
			fixed_t *values[2];
			const int count = ValuePointers(Records[i], values);
			for (int v = 0; v < count; ++v)
				*values[v] = Records[i].Saved[v];
		}
		Records.erase(Records.begin() + ptrdiff_t(i));
		return;
	}
}

void R_UpdateInterpolations()
{
	for (FInterpolation &record : Records)
		NoteStart(record);
}

void R_ClearInterpolations()
{
	while (!Records.empty())
		R_RemoveInterpolation(Records.back().Kind, Records.back().Object);
}

int R_InterpolationCount()
{
	return int(Records.size());
}

FInterpolationScope::FInterpolationScope(fixed_t fraction) : Active(!FrameActive)
{
	// A nested scope (a sky box drawn inside the view) finds the values
	// already placed.
	if (!Active)
		return;
	FrameActive = true;
	for (FInterpolation &record : Records)
	{
		fixed_t *values[2];
		const int count = ValuePointers(record, values);
		for (int i = 0; i < count; ++i)
		{
			record.Saved[i] = *values[i];
			*values[i] = Between(record.Start[i], record.Saved[i], fraction);
		}
	}
}

FInterpolationScope::~FInterpolationScope()
{
	if (!Active)
		return;
	for (FInterpolation &record : Records)
	{
		fixed_t *values[2];
		const int count = ValuePointers(record, values);
		for (int i = 0; i < count; ++i)
			*values[i] = record.Saved[i];
	}
	FrameActive = false;
}

// Kind (int32) and object index (int32) per record after the count; the
// start values are not kept, a loaded level starts its tic afresh.
void R_SerializeInterpolations(FArchive &arc)
{
	constexpr uint32_t RecordBytes = 8;
	int32_t count = int32_t(Records.size());
	arc.SerializeInt32(count);
	if (arc.IsStoring())
	{
		for (FInterpolation &record : Records)
		{
			int32_t kind = record.Kind;
			int32_t index = ObjectIndex(record);
			arc.SerializeInt32(kind).SerializeInt32(index);
		}
		return;
	}
	if (count < 0 || uint32_t(count) > arc.BytesLeft() / RecordBytes)
		I_RaiseError("Savegame has a bad interpolation count %d", int(count));
	Records.clear();
	for (int32_t i = 0; i < count; ++i)
	{
		int32_t kind = 0;
		int32_t index = 0;
		arc.SerializeInt32(kind).SerializeInt32(index);
		void *object = ObjectAt(kind, index);
		if (object == nullptr)
			I_RaiseError("Savegame interpolation %d has kind %d and index %d, which the level does not have",
				int(i), int(kind), int(index));
		R_AddInterpolation(kind, object);
	}
}

// ---- The view's past positions ------------------------------------------

namespace
{
struct FPastViewer
{
	const AActor *Viewer = nullptr;
	int Tic = 0;
	bool Reset = false;
	FViewPosition Previous;
	FViewPosition Current;

	// A viewer first seen, or seen again after a jump, at one place.
	static FPastViewer At(const AActor *viewer, int tic, const FViewPosition &position)
	{
		return {.Viewer = viewer, .Tic = tic, .Reset = false, .Previous = position, .Current = position};
	}
};

std::vector<FPastViewer> PastViewers;
bool ViewResetPending = true;

angle_t AngleBetween(angle_t start, angle_t now, fixed_t fraction)
{
	return start + angle_t(int32_t((int64_t(int32_t(now - start)) * fraction) >> FRACBITS));
}
}  // namespace

void R_ResetViewInterpolation(AActor *actor)
{
	if (actor == nullptr)
	{
		ViewResetPending = true;
		return;
	}
	for (FPastViewer &past : PastViewers)
		if (past.Viewer == actor)
			past.Reset = true;
}

void R_RemovePastViewer(AActor *actor)
{
	for (size_t i = 0; i < PastViewers.size(); ++i)
	{
		if (PastViewers[i].Viewer != actor)
			continue;
		PastViewers.erase(PastViewers.begin() + ptrdiff_t(i));
		return;
	}
}

FViewPosition R_InterpolateView(const AActor *camera, const FViewPosition &current, int gameTic, fixed_t fraction)
{
	FPastViewer *viewer = nullptr;
	for (FPastViewer &past : PastViewers)
		if (past.Viewer == camera)
			viewer = &past;
	const bool resetAll = ViewResetPending;
	ViewResetPending = false;

	if (viewer == nullptr)
	{
		PastViewers.push_back(FPastViewer::At(camera, gameTic, current));
		return current;
	}
	if (resetAll || viewer->Reset || gameTic < viewer->Tic || gameTic > viewer->Tic + 1)
	{
		*viewer = FPastViewer::At(camera, gameTic, current);
		return current;
	}
	if (gameTic == viewer->Tic + 1)
	{
		viewer->Previous = viewer->Current;
		viewer->Tic = gameTic;
	}
	viewer->Current = current;
	const FViewPosition &from = viewer->Previous;
	return {.X = Between(from.X, current.X, fraction),
		.Y = Between(from.Y, current.Y, fraction),
		.Z = Between(from.Z, current.Z, fraction),
		.Angle = AngleBetween(from.Angle, current.Angle, fraction),
		.Pitch = fixed_t(Between(from.Pitch, current.Pitch, fraction))};
}

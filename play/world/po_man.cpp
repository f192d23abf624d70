// Polyobject records, their building from the map at level start and their
// blockmap layer. A polyobject's outline is found through its lines' segs;
// the drawing is then shifted onto its start spot, so every line, seg and
// vertex of it is the polyobject's body from then on. Map data is checked
// as it is read: every inconsistency is a recoverable error that abandons
// the load, never a bad pointer.
#include "play/world/po_man.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "core/m_error.h"
#include "maps/p_level.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "render/r_main.h"

// Builds the polyobjects of a level and keeps them findable by tag and by blockmap cell. PO_Init
// needs PolyobjectCount set beforehand; it gives each start spot a record with its segs, then lets
// each anchor shift its outline and claim a subsector. Blockmap linking comes last because it
// reads the final vertex positions. Polyobjects points into Store, so pointers to records and
// links end with Store.Reset. Whoever moves a polyobject has to unlink it before linking it again.
FPolyobject *Polyobjects = nullptr;
int32_t PolyobjectCount = 0;

namespace
{
// What the polyobjects own beyond the level's arrays: the records and every
// blockmap link made for them. Reset with the level.
struct FPolyobjectStore
{
	std::unique_ptr<FPolyobject[]> Records;
	std::vector<std::unique_ptr<FPolyLink>> Links;

	// Leaves PolyobjectCount alone because PO_Init still reads it afterwards. Until the count is
	// zeroed or new records exist, PO_FindByTag must not be called.
	void Reset()
	{
		Records.reset();
		Links.clear();
		Polyobjects = nullptr;
	}
};
FPolyobjectStore Store;

// The blockmap cell of a coordinate, in 64 bits so a far polyobject neither
// wraps nor overflows.
int64_t CellOf(fixed_t coordinate, fixed_t origin)
{
	// Cells are 128 map units wide. Coordinate 300 with origin -64 gives 364, cell 2; one unit
	// left of the origin gives -1, which the grid clipping later drops.
	return (int64_t(coordinate) - origin) >> (FRACBITS + 7);
}

// Adding as unsigned lets extreme map coordinates wrap instead of overflowing a signed value.
fixed_t WrapAdd(fixed_t a, fixed_t b)
{
	return fixed_t(uint32_t(a) + uint32_t(b));
}

// fn(cell index) for each cell of the polyobject's box that lies on the grid.
template <typename Fn>
void ForEachGridCell(const FPolyobject &poly, Fn &&fn)
{
	const FLevelBlockmap &blockmap = Level.Blockmap;
	if (Level.Blockmap.PolyLinks.Empty())
		return;
	// Clips the stored box to the grid. A polyobject wholly outside gets left above right or
	// bottom above top, and the loops do not run.
	const int32_t left = std::max(poly.CellLeft, 0), right = std::min(poly.CellRight, blockmap.Columns - 1);
	const int32_t bottom = std::max(poly.CellBottom, 0), top = std::min(poly.CellTop, blockmap.Rows - 1);
	for (int32_t row = bottom; row <= top; ++row)
	{
		for (int32_t column = left; column <= right; ++column)
			fn(column + row * blockmap.Columns);
	}
}

// Links are owned one by one through pointers, so growing the vector does not move a link that a
// cell already points to.
FPolyLink *NewLink()
{
	Store.Links.push_back(std::make_unique<FPolyLink>());
	return Store.Links.back().get();
}

void LinkIntoCell(FPolyobject *poly, int32_t cell)
{
	FPolyLink *&head = Level.Blockmap.PolyLinks[size_t(cell)];
	FPolyLink *last = nullptr;
	for (FPolyLink *link = head; link != nullptr; link = link->Next)
	{
		// An emptied link is reused before a new one is made, so a polyobject moving back and
		// forth does not lengthen the list. Nothing checks whether poly is already here; linking
		// twice would leave an entry behind after one unlink.
		if (link->Polyobject == nullptr)
		{
			link->Polyobject = poly;
			return;
		}
		last = link;
	}
	FPolyLink *link = NewLink();
	*link = {poly, last, nullptr};
	if (last == nullptr)
		head = link;
	else
		last->Next = link;
}

// The data of one PO_Init: which seg starts at each vertex, and the segs
// whose lines build polyobjects.
struct FSpawnContext
{
	std::vector<int32_t> SegAtVertex;
	std::vector<FSeg *> SpecialSegs;
};

int32_t VertexIndex(const FVertex *vertex)
{
	return int32_t(vertex - Level.Vertices.data());
}

FSpawnContext BuildSpawnContext()
{
	FSpawnContext context;
	context.SegAtVertex.assign(size_t(Level.Vertices.Size()), -1);
	for (int32_t i = 0; i < Level.Segs.Size(); ++i)
	{
		FSeg &seg = Level.Segs[size_t(i)];
		if (seg.Linedef == nullptr)
			continue;
		// Where several segs start at one vertex the last one wins, and FindOutline follows that
		// one.
		context.SegAtVertex[size_t(VertexIndex(seg.StartVertex))] = i;
		const uint8_t special = seg.Linedef->Special;
		if (special == PolyStartLineSpecial || special == PolyExplicitLineSpecial)
			context.SpecialSegs.push_back(&seg);
	}
	return context;
}

bool IsStartLineOf(const FSeg *seg, int32_t tag)
{
	return seg->Linedef->Special == PolyStartLineSpecial && seg->Linedef->Args[0] == tag;
}

bool IsExplicitLineOf(const FSeg *seg, int32_t tag)
{
	return seg->Linedef->Special == PolyExplicitLineSpecial && seg->Linedef->Args[0] == tag;
}

// Clearing the special and the tag keeps the line from matching a later search. The other
// arguments stay, since the mirror number and the sound sequence are read from them afterwards.
void Consume(FSeg *seg)
{
	seg->Linedef->Special = 0;
	seg->Linedef->Args[0] = 0;
	seg->Flags |= SEGF_Polyobject;
}

// The outline from the start seg round to its start vertex, through the seg
// that starts at each vertex.
std::vector<FSeg *> FindOutline(const FSpawnContext &context, FSeg *start)
{
	std::vector<FSeg *> outline{start};
	const FVertex *vertex = start->EndVertex;
	for (int32_t steps = 0; vertex != start->StartVertex; ++steps)
	{
		const int32_t next = context.SegAtVertex[size_t(VertexIndex(vertex))];
		// A vertex where no seg starts breaks the outline. The step limit catches a path that runs
		// into a ring not containing the start vertex, which would otherwise loop forever; no
		// closed outline needs more steps than there are segs.
		if (next < 0 || steps >= Level.Segs.Size())
			I_RaiseError("IterFindPolySegs: Non-closed Polyobj around (%d,%d).\n",
			             int(start->StartVertex->X >> FRACBITS), int(start->StartVertex->Y >> FRACBITS));
		FSeg *seg = &Level.Segs[size_t(next)];
		outline.push_back(seg);
		vertex = seg->EndVertex;
	}
	// Segs are marked only after the path has closed.
	for (FSeg *seg : outline)
		seg->Flags |= SEGF_Polyobject;
	return outline;
}

void SetKind(FPolyobject &poly, const FPolySpot &spot)
{
	// Spots carry the polyobject's tag in their angle field. Zero crush damage is also what lets a
	// blocked closing door turn back.
	poly.Tag = spot.Angle;
	poly.CrushDamage = spot.Type == PolySpawnFirstType ? 0 : PolyCrushDamage;
	poly.HurtAlways = spot.Type == PolySpawnHurtType ? 1 : 0;
}

// Returns false when no start line has the tag, which sends SpawnPolyobj on to the explicit lines.
bool SpawnFromStartLine(FSpawnContext &context, FPolyobject &poly, const FPolySpot &spot)
{
	const auto found = std::find_if(context.SpecialSegs.begin(), context.SpecialSegs.end(),
	                                [&](const FSeg *seg) { return IsStartLineOf(seg, spot.Angle); });
	if (found == context.SpecialSegs.end())
		return false;
	if (!poly.SegList.empty())
		I_RaiseError("SpawnPolyobj: Polyobj %d already spawned.\n", int(spot.Angle));
	FSeg *start = *found;
	Consume(start);
	poly.SegList = FindOutline(context, start);
	SetKind(poly, spot);
	const int32_t sequence = start->Linedef->Args[2];
	// The unsigned comparison also catches negative numbers, so anything out of range becomes
	// sequence 0.
	poly.SoundSequence = uint32_t(sequence) > PolyMaxSoundSequence ? 0 : sequence;
	return true;
}

void SpawnFromExplicitLines(FSpawnContext &context, FPolyobject &poly, const FPolySpot &spot)
{
	const int32_t tag = spot.Angle;
	std::vector<FSeg *> &specials = context.SpecialSegs;
	// Collects the lines by ascending order number, so SegList follows the numbering in the map
	// and not the order of the segs. Several segs may share a number.
	for (int32_t order = 1; order <= PolyMaxExplicitOrder; ++order)
	{
		size_t added = 0;
		for (FSeg *seg : specials)
		{
			if (!IsExplicitLineOf(seg, tag))
				continue;
			if (seg->Linedef->Args[1] == 0)
				I_RaiseError("SpawnPolyobj: Explicit line missing order number (probably %d) in poly %d.\n",
				             int(order + 1), int(tag));
			if (seg->Linedef->Args[1] == order)
			{
				poly.SegList.push_back(seg);
				++added;
			}
		}
		// Runs only after the collecting loop: consuming a line clears its special, which would
		// hide a second seg of the same line from the test above.
		std::erase_if(specials, [&](FSeg *seg) {
			if (!IsExplicitLineOf(seg, tag) || seg->Linedef->Args[1] != order)
				return false;
			Consume(seg);
			return true;
		});
		if (added > 0)
			continue;
		// No seg had this number. If lines of the tag remain, the numbering has a gap: with 1, 2
		// and 4, order 3 adds nothing while 4 is still waiting.
		if (std::any_of(specials.begin(), specials.end(), [&](const FSeg *seg) { return IsExplicitLineOf(seg, tag); }))
			I_RaiseError("SpawnPolyobj: Missing explicit line %d for poly %d\n", int(order), int(tag));
		break;  // nothing of the tag is left to collect
	}
	if (poly.SegList.empty())
		I_RaiseError("SpawnPolyobj: Poly %d does not exist\n", int(tag));
	SetKind(poly, spot);
	FLine *first = poly.SegList.front()->Linedef;
	poly.SoundSequence = first->Args[3];
	// The mirror sits in args[1] for both kinds of polyobject.
	first->Args[1] = first->Args[2];
}

void SpawnPolyobj(FSpawnContext &context, FPolyobject &poly, const FPolySpot &spot)
{
	poly.SpotX = spot.X;
	poly.SpotY = spot.Y;
	if (!SpawnFromStartLine(context, poly, spot))
		SpawnFromExplicitLines(context, poly, spot);
	// Marks the first seg that starts at each vertex, so that a vertex shared by several segs is
	// shifted once instead of once per seg.
	std::unordered_set<const FVertex *> starts;
	poly.MovesVertex.resize(poly.SegList.size());
	for (size_t i = 0; i < poly.SegList.size(); ++i)
		poly.MovesVertex[i] = starts.insert(poly.SegList[i]->StartVertex).second ? 1 : 0;
}

void TranslateToStartSpot(const FPolySpot &anchor)
{
	FPolyobject *poly = PO_FindByTag(anchor.Angle);
	if (poly == nullptr)
		I_RaiseError("TranslateToStartSpot: Unable to match polyobj tag: %d\n", int(anchor.Angle));
	if (poly->SegList.empty())
		I_RaiseError("TranslateToStartSpot: Anchor point located without a StartSpot point: %d\n",
		             int(anchor.Angle));
	const size_t count = poly->SegList.size();
	poly->BaseOffsets.resize(count);
	poly->SavedVertices.resize(count);
	// The shift leads from the anchor to the start spot. With the spot at x 512 and the anchor at
	// 128, dx is 384; a vertex at 160 moves to 544, and its base offset from the spot is 32.
	const fixed_t dx = fixed_t(uint32_t(poly->SpotX) - uint32_t(anchor.X));
	const fixed_t dy = fixed_t(uint32_t(poly->SpotY) - uint32_t(anchor.Y));
	P_StartLineWalk();
	const uint32_t stamp = uint32_t(Level.WalkStamp);
	int64_t sumX = 0, sumY = 0;
	for (size_t i = 0; i < count; ++i)
	{
		FSeg *seg = poly->SegList[i];
		FLine *line = seg->Linedef;
		// Several segs can belong to one line; the stamp makes sure its bounding box is shifted
		// only once.
		if (line->WalkStamp != stamp)
		{
			line->BboxLeft = WrapAdd(line->BboxLeft, dx);
			line->BboxRight = WrapAdd(line->BboxRight, dx);
			line->BboxBottom = WrapAdd(line->BboxBottom, dy);
			line->BboxTop = WrapAdd(line->BboxTop, dy);
			line->WalkStamp = stamp;
		}
		FVertex *start = seg->StartVertex;
		if (poly->MovesVertex[i] != 0)
		{
			start->X = WrapAdd(start->X, dx);
			start->Y = WrapAdd(start->Y, dy);
		}
		// Read after the shift. A vertex not moved in this pass was already moved by an earlier
		// seg, so the offset holds for both cases.
		poly->BaseOffsets[i] = {fixed_t(uint32_t(start->X) - uint32_t(poly->SpotX)),
		                        fixed_t(uint32_t(start->Y) - uint32_t(poly->SpotY))};
		poly->SavedVertices[i] = {start->X, start->Y};
		// Whole map units are summed in 64 bits; the average of the start vertices picks the
		// subsector that holds the polyobject.
		sumX += start->X >> FRACBITS;
		sumY += start->Y >> FRACBITS;
	}
	const fixed_t middleX = fixed_t(uint32_t(int32_t(sumX / int64_t(count))) << FRACBITS);
	const fixed_t middleY = fixed_t(uint32_t(int32_t(sumY / int64_t(count))) << FRACBITS);
	FSubsector *subsector = R_SubsectorAtPoint(middleX, middleY);
	// A subsector has room for a single polyobject, so a second one there is refused instead of
	// replacing the first.
	if (subsector->Polyobj != nullptr)
		I_RaiseError("PO_TranslateToStartSpot: Multiple polyobjs in a single subsector.\n");
	subsector->Polyobj = poly;
}

// Fills the records from the start spots, then moves each onto its spot by
// its anchor; every spot record is freed on the way.
void SpawnFromSpots(FSpawnContext &context)
{
	int32_t next = 0;
	// Start spots come first because an anchor finds its polyobject by tag, whatever order the map
	// lists them in. Walking by the address of the link allows a spot to be taken out without
	// tracking its predecessor.
	for (FPolySpot **link = &PolySpotList; *link != nullptr;)
	{
		FPolySpot *spot = *link;
		if (spot->Type < PolySpawnFirstType || spot->Type > PolySpawnLastType)
		{
			link = &spot->Next;
			continue;
		}
		if (next >= PolyobjectCount)
			I_RaiseError("PO_Init: more start spots than polyobjects\n");
		SpawnPolyobj(context, Polyobjects[next], *spot);
		++next;
		*link = spot->Next;
		delete spot;
	}
	while (PolySpotList != nullptr)
	{
		FPolySpot *spot = PolySpotList;
		if (spot->Type == PolyAnchorType)
			TranslateToStartSpot(*spot);
		// The spot leaves the list only after its work is done, so an error raised in between
		// still finds it on the list.
		PolySpotList = spot->Next;
		delete spot;
	}
}
}  // namespace

int32_t FPolyobject::MirrorTag() const
{
	if (SegList.empty() || SegList.front()->Linedef == nullptr)
		return 0;
	return SegList.front()->Linedef->Args[1];
}

// A linear search in which the first record wins if a tag occurs twice. The pointer is good until
// the records are reset.
FPolyobject *PO_FindByTag(int32_t tag)
{
	for (int32_t i = 0; i < PolyobjectCount; ++i)
	{
		if (Polyobjects[i].Tag == tag)
			return &Polyobjects[i];
	}
	return nullptr;
}

// Cells outside the grid give null. Links whose Polyobject is null are emptied slots, and whoever
// walks the list has to skip them.
FPolyLink *PO_CellHead(int32_t cell)
{
	if (cell < 0 || cell >= Level.Blockmap.PolyLinks.Size())
		return nullptr;
	return Level.Blockmap.PolyLinks[size_t(cell)];
}

void PO_LinkToBlockmap(FPolyobject *poly)
{
	if (poly->SegList.empty())
		return;
	fixed_t left = poly->SegList.front()->StartVertex->X, right = left;
	fixed_t bottom = poly->SegList.front()->StartVertex->Y, top = bottom;
	// Start vertices are enough for a closed outline, as each seg ends where another one starts.
	for (const FSeg *seg : poly->SegList)
	{
		left = std::min(left, seg->StartVertex->X);
		right = std::max(right, seg->StartVertex->X);
		bottom = std::min(bottom, seg->StartVertex->Y);
		top = std::max(top, seg->StartVertex->Y);
	}
	const FLevelBlockmap &blockmap = Level.Blockmap;
	// The box is stored because unlinking goes by it. Linking overwrites it, so a moved polyobject
	// that was not unlinked first would leave entries in its old cells.
	poly->CellLeft = int32_t(CellOf(left, blockmap.OriginX));
	poly->CellRight = int32_t(CellOf(right, blockmap.OriginX));
	poly->CellBottom = int32_t(CellOf(bottom, blockmap.OriginY));
	poly->CellTop = int32_t(CellOf(top, blockmap.OriginY));
	ForEachGridCell(*poly, [poly](int32_t cell) { LinkIntoCell(poly, cell); });
}

// Empties the slot instead of removing the link, leaving the list intact for LinkIntoCell to
// reuse. It works from the stored box, so it finds the old cells even after the vertices have
// moved.
void PO_UnlinkFromBlockmap(FPolyobject *poly)
{
	ForEachGridCell(*poly, [poly](int32_t cell) {
		for (FPolyLink *link = Level.Blockmap.PolyLinks[size_t(cell)]; link != nullptr; link = link->Next)
		{
			if (link->Polyobject == poly)
			{
				link->Polyobject = nullptr;
				return;
			}
		}
	});
}

void PO_Init()
{
	Store.Reset();
	for (FSubsector &subsector : Level.Subsectors)
		subsector.Polyobj = nullptr;
	const int32_t count = std::max<int32_t>(PolyobjectCount, 0);
	PolyobjectCount = count;
	if (count > 0)
		Store.Records = std::make_unique<FPolyobject[]>(size_t(count));
	Polyobjects = Store.Records.get();
	FSpawnContext context = BuildSpawnContext();
	SpawnFromSpots(context);
	for (int32_t i = 0; i < count; ++i)
	{
		// Base offsets are filled only by an anchor, so this catches a start spot without one as
		// well as a record that no start spot filled.
		if (Polyobjects[i].BaseOffsets.empty())
			I_RaiseError("PO_Init: StartSpot located without an Anchor point: %d\n", int(Polyobjects[i].Tag));
	}
	const FLevelBlockmap &blockmap = Level.Blockmap;
	// Negative grid sizes count as 0, and the product is taken in 64 bits. With no cells, linking
	// does nothing.
	const int64_t cells = int64_t(std::max(blockmap.Columns, 0)) * std::max(blockmap.Rows, 0);
	Level.Blockmap.PolyLinks = TLevelArray<FPolyLink *>(size_t(cells));
	for (int32_t i = 0; i < count; ++i)
		PO_LinkToBlockmap(&Polyobjects[i]);
}

void PO_ReleasePolyobjects()
{
	Store.Reset();
	// Zeroed together with the reset, since PO_FindByTag would otherwise walk records that are
	// gone.
	PolyobjectCount = 0;
	Level.Blockmap.PolyLinks = TLevelArray<FPolyLink *>();
	for (FSubsector &subsector : Level.Subsectors)
		subsector.Polyobj = nullptr;
	P_FreePolySpots();
}

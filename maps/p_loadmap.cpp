// Reading a map's lumps into the level: the little-endian records of both map
// formats, checked one by one. Every count comes from a lump's size and every
// index is checked before anything is built on it; the geometry lumps must be
// sound or the map is refused, while bad node lumps are only a reason to
// build the tree again.
#include "maps/p_loadmap.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "console/c_cvars.h"
#include "console/c_print.h"
#include "core/files.h"
#include "core/m_bytereader.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "maps/p_maptranslate.h"
#include "maps/p_nodebuild.h"
#include "platform/i_error.h"
#include "video/v_palette.h"
#include "video/v_texture.h"

namespace
{
// Side number in a line record that means no side there. CheckLineSides accepts it for the back
// only, and BuildSidesAndLines turns it into index -1.
constexpr uint16_t NoSide = 0xFFFF;
// The longest axis a line may span, in map units: its 16.16 deltas are 32-bit.
constexpr int MaxLineReach = 32767;

// The next whole record of a lump, as a reader of its own; the callers loop
// over the records the lump has room for, so a trailing part of a record is
// never read.
FBoundedReader NextRecord(FBoundedReader &lump, size_t recordSize)
{
	// The returned reader covers one record, so the offsets the callers use count from the start
	// of that record rather than of the lump. The lump itself comes by reference and moves on with
	// each call.
	FBoundedReader record;
	lump.Table(1, recordSize, record);
	return record;
}

// State shared by the steps of one load. It refers to the caller's record and its name string, so
// it must not outlive P_LoadMapGeometry. The vertices wait here because building nodes can replace
// the vertex list; Level.Vertices is made only once, in InstallNodes.
struct FLoadContext
{
	const FMapRecord &Record;
	const char *MapName;
	std::vector<FNodeBuildVertex> Vertices;
	// Per line its vertex indices until the final vertex array exists.
	std::vector<int32_t> LineVertices;
};

// Ends the load for faults that have no fallback; the callers rely on it not returning and go on
// to use the checked value right after the test. The detail text is cut at 255 characters.
[[noreturn]] void __attribute__((format(printf, 3, 4)))
LumpError(const FLoadContext &context, EMapLump lump, const char *format, ...)
{
	char detail[256];
	va_list args;
	va_start(args, format);
	vsnprintf(detail, sizeof(detail), format, args);
	va_end(args);
	I_RaiseError("Map %s: %s lump: %s\n", context.MapName, MapLumpNames[lump], detail);
}

void LoadVertices(FLoadContext &context)
{
	const std::vector<uint8_t> bytes = P_ReadMapLump(context.Record, ML_VERTEXES);
	FBoundedReader lump(bytes.data(), bytes.size());
	// Only whole records count: a lump of 10 bytes gives two vertices and the last 2 bytes are
	// ignored.
	const size_t count = lump.RecordsLeft(4);
	if (count == 0)
		LumpError(context, ML_VERTEXES, "no vertices");
	context.Vertices.resize(count);
	for (FNodeBuildVertex &vertex : context.Vertices)
	{
		const FBoundedReader record = NextRecord(lump, 4);
		// The signed 16-bit units become 16.16. The extremes fit 32 bits: 32767 gives 0x7FFF0000
		// and -32768 gives exactly INT32_MIN.
		vertex = {fixed_t(record.S16At(0)) * FRACUNIT, fixed_t(record.S16At(2)) * FRACUNIT};
	}
}

void SetFlatPlanes(FSector &sector, fixed_t floor, fixed_t ceiling)
{
	// A floor at -32768 has no positive 32-bit negation; the plane's height
	// wraps to 32 bits as on the device, so the wrapped value gives that floor
	// back exactly.
	const fixed_t floorD = fixed_t(uint32_t(-int64_t(floor)));
	// The planes satisfy c * z + d = 0. With a floor at 64, c is 1 and d is -64; with a ceiling at
	// 128, c is -1 and d is 128, so the ceiling height needs no negation.
	sector.FloorPlane = {0, 0, FRACUNIT, floorD, FRACUNIT};
	sector.CeilingPlane = {0, 0, -FRACUNIT, ceiling, -FRACUNIT};
	sector.FloorTexZ = floor;
	sector.CeilingTexZ = ceiling;
}

// Gives the special the game works with. Extended maps and type 0 pass through unchanged; a
// classic type goes through the game's translation table and becomes 0 when the table is not
// loaded or does not have it.
uint16_t TranslateSectorSpecial(const FLoadContext &context, int16_t type, std::set<int> &reported)
{
	if (context.Record.Extended || type == 0)
		return uint16_t(type);
	const FMapTranslation &table = P_GameMapTranslation();
	if (!table.Loaded)
		return 0;
	const auto found = table.Sectors.find(type);
	if (found != table.Sectors.end())
		return found->second;
	// insert reports true only for a new type, so a map with many sectors of one unknown type
	// prints one message.
	if (reported.insert(type).second)
		C_DebugPrint("Map %s: unknown sector type %d\n", context.MapName, int(type));
	return 0;
}

void LoadSectors(FLoadContext &context)
{
	const std::vector<uint8_t> bytes = P_ReadMapLump(context.Record, ML_SECTORS);
	FBoundedReader lump(bytes.data(), bytes.size());
	const size_t count = lump.RecordsLeft(26);
	// The tag buckets divide by the count.
	if (count == 0)
		LumpError(context, ML_SECTORS, "no sectors");
	// P_BuildSoundZones counts zones in an int16_t, and with no two-sided lines each sector is a
	// zone of its own, so 32767 sectors is the most that counter can hold.
	if (count > 0x7FFF)
		LumpError(context, ML_SECTORS, "%zu sectors are too many", count);
	// Allocated before sides and lines are read: LoadRawSides checks sector numbers against its
	// size, and sides and lines then keep pointers into it.
	Level.Sectors = TLevelArray<FSector>(count);
	std::set<int> reported;
	for (FSector &sector : Level.Sectors)
	{
		const FBoundedReader record = NextRecord(lump, 26);
		SetFlatPlanes(sector, fixed_t(record.S16At(0)) * FRACUNIT, fixed_t(record.S16At(2)) * FRACUNIT);
		// Eight characters and a terminator. The buffer is used for both flats, so the floor
		// texture is looked up before the ceiling name overwrites it.
		char name[9];
		record.NameAt(4, name);
		sector.FloorTexture = R_LookupTextureWarn(name, USE_Flat, LOOKUP_AnyUseType);
		record.NameAt(12, name);
		sector.CeilingTexture = R_LookupTextureWarn(name, USE_Flat, LOOKUP_AnyUseType);
		const int light = record.S16At(20);
		// The record holds a signed 16-bit level but the field has 8 bits. Clamping keeps 300 at
		// 255, where a plain cast would give 44, and turns -5 into 0.
		sector.LightLevel = uint8_t(light < 0 ? 0 : light > 255 ? 255 : light);
		sector.Special = TranslateSectorSpecial(context, record.S16At(22), reported);
		// Taken from the translated special, not the raw type, because SECRET_MASK applies to the
		// translated numbering.
		sector.WasSecret = sector.Special & SECRET_MASK;
		sector.Tag = record.S16At(24);
		sector.ColorMap = BaseColormap;
		sector.FloorXScale = sector.FloorYScale = FRACUNIT;
		sector.CeilingXScale = sector.CeilingYScale = FRACUNIT;
		// -1 ends a chain. The real links come from P_BuildTagChains once the whole array is
		// filled.
		sector.TagHashNext = sector.TagHashHead = -1;
		sector.SoundSequence = -1;
		sector.Friction = 0xE800;
		sector.MoveFactor = 0x800;
		sector.PrevStairSector = sector.NextStairSector = -1;
		sector.GravityFactor = 1.0f;
	}
}

// A side as its record gives it, before shared sides are copied.
struct FRawSide
{
	int16_t XOffset, YOffset;
	char Top[9], Bottom[9], Mid[9];
	int32_t Sector;
};

std::vector<FRawSide> LoadRawSides(FLoadContext &context)
{
	const std::vector<uint8_t> bytes = P_ReadMapLump(context.Record, ML_SIDEDEFS);
	FBoundedReader lump(bytes.data(), bytes.size());
	std::vector<FRawSide> sides(lump.RecordsLeft(30));
	for (size_t i = 0; i < sides.size(); ++i)
	{
		const FBoundedReader record = NextRecord(lump, 30);
		FRawSide &side = sides[i];
		side.XOffset = record.S16At(0);
		side.YOffset = record.S16At(2);
		record.NameAt(4, side.Top);
		record.NameAt(12, side.Bottom);
		record.NameAt(20, side.Mid);
		// Read unsigned into 32 bits, so a value of 0x8000 or more stays large and fails the test
		// below instead of turning negative and passing it.
		side.Sector = record.LE16At(28);
		if (side.Sector >= Level.Sectors.Size())
			LumpError(context, ML_SIDEDEFS, "side %zu names sector %d of %d", i, int(side.Sector),
			          int(Level.Sectors.Size()));
	}
	return sides;
}

// A line as its record gives it.
struct FRawLine
{
	uint16_t V1, V2;
	uint32_t Flags;
	uint8_t Special;
	int32_t Args[5];
	// In classic maps the record's tag, in extended maps the value ExtendedLineId picks.
	int16_t Id;
	// Front side, then back side; NoSide where there is none.
	uint16_t Side[2];
};

// Extended line records have no id field; for these specials one of the arguments carries it. With
// special 1 and Args[3] = 12 the id is 12; a line with a special not listed here gets -1. Args
// must be filled before the call.
int16_t ExtendedLineId(const FRawLine &line)
{
	switch (line.Special)
	{
	case 1: return int16_t(line.Args[3]);
	case 5: return int16_t(line.Args[4]);
	case 121:
	case 208:
	case 215:
	case 222: return int16_t(line.Args[0]);
	default: return -1;
	}
}

void TranslateClassicLine(const FLoadContext &context, FRawLine &line, int type, int16_t tag, std::set<int> &reported)
{
	// Keeps the nine low bits of the classic flags word, so higher bits in the lump cannot mix
	// with the flags the translation entry adds below.
	line.Flags &= 0x1FF;
	// Set before the early returns, so a line with no type, or one the table does not know, can
	// still be found by its tag through the id chains.
	line.Id = tag;
	if (type == 0)
		return;
	const FMapTranslation &table = P_GameMapTranslation();
	if (!table.Loaded)
		return;
	const auto found = table.Lines.find(type);
	if (found == table.Lines.end())
	{
		if (reported.insert(type).second)
			C_DebugPrint("Map %s: unknown line type %d\n", context.MapName, type);
		return;
	}
	const FLineTranslation &entry = found->second;
	line.Special = entry.Special;
	line.Flags |= entry.Flags;
	// Bit i of TagArgs says that argument i takes the line's tag instead of the table's constant.
	// With TagArgs 5 (binary 101) and tag 7, Args[0] and Args[2] become 7 and the other three come
	// from the entry.
	for (int i = 0; i < 5; ++i)
		line.Args[i] = entry.TagArgs & (1 << i) ? tag : entry.Args[i];
}

// A line's direction is kept as two 16.16 deltas, so its ends may lie at most
// 32767 units apart on each axis; the vertex lump can place them twice as far.
void CheckLineReach(const FLoadContext &context, size_t index, const FRawLine &line)
{
	const FNodeBuildVertex &start = context.Vertices[line.V1];
	const FNodeBuildVertex &end = context.Vertices[line.V2];
	// Subtracted in 64 bits because the difference itself can overflow: from -32768 to 32767 is
	// 65535 units, about twice what a signed 16.16 value holds. The 32-bit subtraction for Dx and
	// Dy in InstallNodes depends on this check.
	const int64_t dx = int64_t(end.X) - start.X, dy = int64_t(end.Y) - start.Y;
	if (dx >= INT32_MIN && dx <= INT32_MAX && dy >= INT32_MIN && dy <= INT32_MAX)
		return;
	LumpError(context, ML_LINEDEFS, "line %zu: its ends are more than %d units apart", index, MaxLineReach);
}

std::vector<FRawLine> LoadRawLines(FLoadContext &context)
{
	const bool extended = context.Record.Extended;
	const std::vector<uint8_t> bytes = P_ReadMapLump(context.Record, ML_LINEDEFS);
	const size_t recordSize = extended ? 16 : 14;
	FBoundedReader lump(bytes.data(), bytes.size());
	const size_t count = lump.RecordsLeft(recordSize);
	// The id buckets divide by the count; sides keep a 16-bit line index.
	if (count == 0)
		LumpError(context, ML_LINEDEFS, "no lines");
	// Line indices then run from 0 to 65534 and fit FSide's uint16_t LineIndex. P_GroupLines also
	// counts the lines of a sector in 16 bits.
	if (count > 0xFFFF)
		LumpError(context, ML_LINEDEFS, "%zu lines are too many", count);
	if (!extended && !P_GameMapTranslation().Loaded)
		C_Print("No line and sector translation for this game: classic specials are ignored.\n");
	std::vector<FRawLine> lines(count);
	std::set<int> reported;
	for (size_t i = 0; i < count; ++i)
	{
		const FBoundedReader record = NextRecord(lump, recordSize);
		FRawLine &line = lines[i];
		line = {};
		line.V1 = record.LE16At(0);
		line.V2 = record.LE16At(2);
		line.Flags = record.LE16At(4);
		// Both formats begin with two vertices and the flags. After that an extended record has a
		// byte special and five byte arguments, where a classic one has a 16-bit type and a 16-bit
		// tag, so the side numbers sit two bytes further on.
		if (extended)
		{
			line.Special = record.U8At(6);
			for (int a = 0; a < 5; ++a)
				line.Args[a] = record.U8At(size_t(7 + a));
			line.Side[0] = record.LE16At(12);
			line.Side[1] = record.LE16At(14);
			line.Id = ExtendedLineId(line);
		}
		else
		{
			line.Side[0] = record.LE16At(10);
			line.Side[1] = record.LE16At(12);
			TranslateClassicLine(context, line, record.LE16At(6), record.S16At(8), reported);
		}
		// Has to come before CheckLineReach, which uses V1 and V2 as indices into the vertex list
		// without testing them.
		const size_t vertexCount = context.Vertices.size();
		if (line.V1 >= vertexCount || line.V2 >= vertexCount)
			LumpError(context, ML_LINEDEFS, "line %zu names vertex %d of %zu", i, int(line.V1 >= vertexCount ? line.V1 : line.V2),
			          vertexCount);
		CheckLineReach(context, i, line);
	}
	return lines;
}

// After this each line has a front side and every side number other than NoSide lies within the
// side lump, so BuildSidesAndLines uses them as indices unchecked.
void CheckLineSides(const FLoadContext &context, const std::vector<FRawLine> &lines, size_t sideCount)
{
	for (size_t i = 0; i < lines.size(); ++i)
	{
		const FRawLine &line = lines[i];
		if (line.Side[0] == NoSide)
			LumpError(context, ML_LINEDEFS, "line %zu has no front side", i);
		for (uint16_t side : line.Side)
		{
			if (side != NoSide && side >= sideCount)
				LumpError(context, ML_LINEDEFS, "line %zu names side %d of %zu", i, int(side), sideCount);
		}
	}
}

// Every line side gets a side of its own: a side that several lines share is
// copied for each further user, so a side's owning line is always one line.
void BuildSidesAndLines(FLoadContext &context, const std::vector<FRawSide> &rawSides, std::vector<FRawLine> &lines)
{
	std::vector<int32_t> sideSource;  // raw side of each final side
	std::vector<int32_t> sideLine;
	std::vector<bool> used(rawSides.size(), false);
	std::vector<int32_t> finalIndex(rawSides.size(), -1);
	for (size_t i = 0; i < rawSides.size(); ++i)
	{
		sideSource.push_back(int32_t(i));
		sideLine.push_back(0);
	}
	std::vector<int32_t> lineSides(lines.size() * 2, -1);
	for (size_t i = 0; i < lines.size(); ++i)
	{
		for (int s = 0; s < 2; ++s)
		{
			const uint16_t raw = lines[i].Side[s];
			if (raw == NoSide)
				continue;
			if (!used[raw])
			{
				used[raw] = true;
				sideLine[raw] = int32_t(i);
				lineSides[i * 2 + size_t(s)] = raw;
				continue;
			}
			lineSides[i * 2 + size_t(s)] = int32_t(sideSource.size());
			sideSource.push_back(raw);
			sideLine.push_back(int32_t(i));
		}
	}
	// Sized only now that the copies are counted, since a TLevelArray cannot grow and pointers
	// into it must stay good.
	Level.Sides = TLevelArray<FSide>(sideSource.size());
	for (size_t i = 0; i < sideSource.size(); ++i)
	{
		const FRawSide &raw = rawSides[size_t(sideSource[i])];
		FSide &side = Level.Sides[i];
		side.TextureOffset = fixed_t(raw.XOffset) * FRACUNIT;
		side.RowOffset = fixed_t(raw.YOffset) * FRACUNIT;
		side.Sector = &Level.Sectors[raw.Sector];
		side.TopTexture = R_LookupTextureWarn(raw.Top, USE_Wall, LOOKUP_AnyUseType);
		side.BottomTexture = R_LookupTextureWarn(raw.Bottom, USE_Wall, LOOKUP_AnyUseType);
		side.MidTexture = R_LookupTextureWarn(raw.Mid, USE_Wall, LOOKUP_AnyUseType);
		side.LineIndex = uint16_t(sideLine[i]);
		side.LeftNeighbour = side.RightNeighbour = -1;
	}
	Level.Lines = TLevelArray<FLine>(lines.size());
	context.LineVertices.resize(lines.size() * 2);
	for (size_t i = 0; i < lines.size(); ++i)
	{
		const FRawLine &raw = lines[i];
		FLine &line = Level.Lines[i];
		// The line's vertex pointers stay null for now; InstallNodes sets them from these indices
		// once Level.Vertices exists.
		context.LineVertices[i * 2] = raw.V1;
		context.LineVertices[i * 2 + 1] = raw.V2;
		line.Flags = raw.Flags;
		line.Special = raw.Special;
		line.Alpha = 255;
		line.Id = raw.Id;
		memcpy(line.Args, raw.Args, sizeof(line.Args));
		line.IdHashHead = line.IdHashNext = -1;
		line.SideFront = lineSides[i * 2];
		line.SideBack = lineSides[i * 2 + 1];
		line.FrontSector = Level.Sides[line.SideFront].Sector;
		line.BackSector = line.SideBack >= 0 ? Level.Sides[line.SideBack].Sector : nullptr;
		// Keeps flag and sector in step: a line without a back side has a null BackSector, and
		// code that trusts LF_TwoSided would follow it. The reverse does not hold, as a line with
		// a back side may lack the flag.
		if (line.SideBack < 0)
			line.Flags &= ~LF_TwoSided;
	}
}

// ---- Nodes ---------------------------------------------------------------

struct FNodeSet
{
	// The one form that both sources, the map's lumps and the node builder, deliver, so that
	// InstallNodes serves either.
	std::vector<FNodeBuildVertex> Vertices;
	std::vector<FNodeBuildSeg> Segs;
	std::vector<FNodeBuildSubsector> Subsectors;
	std::vector<FNodeBuildNode> Nodes;
};

// Why the map's node lumps cannot be used; no reason means they can. The
// reason goes into the warning before the tree is built again.
class FNodeLumpError
{
public:
	FNodeLumpError() = default;
	static FNodeLumpError __attribute__((format(printf, 1, 2))) Because(const char *format, ...)
	{
		FNodeLumpError error;
		char text[160];
		va_list args;
		va_start(args, format);
		vsnprintf(text, sizeof(text), format, args);
		va_end(args);
		error.Reason = text;
		return error;
	}
	// An empty reason is the success value, which is why the checks return {} when they find
	// nothing wrong.
	bool Failed() const { return !Reason.empty(); }
	const char *What() const { return Reason.c_str(); }

private:
	std::string Reason;
};

// The node lumps' records, with counts from their sizes.
struct FNodeLumps
{
	std::vector<uint8_t> SegBytes, SubsectorBytes, NodeBytes;
	size_t SegCount = 0, SubsectorCount = 0, NodeCount = 0;
};

// Sizes in bytes of the 16-bit records: six words for a seg, two for a subsector and fourteen for
// a node (four for the partition, four for each of two boxes, two children).
constexpr size_t SegRecordSize = 12;
constexpr size_t SubsectorRecordSize = 4;
constexpr size_t NodeRecordSize = 28;

// A map with one subsector needs no nodes, so an empty NODES lump is accepted in that case alone.
// The limit of 0x7FFF comes from the child numbers, where bit 15 marks a subsector and 15 bits are
// left for the index.
FNodeLumpError CheckNodeCounts(const FNodeLumps &lumps)
{
	if (lumps.SubsectorCount == 0 || lumps.SegCount == 0)
		return FNodeLumpError::Because("SSECTORS or SEGS lump empty");
	if (lumps.NodeCount == 0 && lumps.SubsectorCount != 1)
		return FNodeLumpError::Because("NODES lump empty");
	if (lumps.SubsectorCount > 0x7FFF || lumps.NodeCount > 0x7FFF)
		return FNodeLumpError::Because("too many subsectors or nodes");
	return {};
}

// Checks each seg against the map's own vertices and the lines already in the level, so it must
// run after BuildSidesAndLines. Segs read before a failure stay in the set; LoadOrBuildNodes
// throws that set away.
FNodeLumpError ReadSegs(const FLoadContext &context, const FNodeLumps &lumps, FNodeSet &set)
{
	const size_t lineCount = size_t(Level.Lines.Size());
	const size_t vertexCount = context.Vertices.size();
	FBoundedReader lump(lumps.SegBytes.data(), lumps.SegBytes.size());
	for (size_t i = 0; i < lumps.SegCount; ++i)
	{
		const FBoundedReader record = NextRecord(lump, SegRecordSize);
		FNodeBuildSeg seg;
		seg.V1 = record.LE16At(0);
		seg.V2 = record.LE16At(2);
		// The lump keeps the upper 16 bits of a 32-bit binary angle: 0x4000, a quarter turn,
		// becomes 0x40000000.
		seg.Angle = angle_t(record.LE16At(4)) << 16;
		seg.Line = record.LE16At(6);
		seg.Side = record.S16At(8);
		seg.Offset = fixed_t(record.S16At(10)) * FRACUNIT;
		if (size_t(seg.V1) >= vertexCount || size_t(seg.V2) >= vertexCount)
			return FNodeLumpError::Because("SEGS lump: seg %zu names a vertex out of range", i);
		if (size_t(seg.Line) >= lineCount || (seg.Side != 0 && seg.Side != 1))
			return FNodeLumpError::Because("SEGS lump: seg %zu names line %d side %d", i, int(seg.Line), int(seg.Side));
		const FLine &line = Level.Lines[size_t(seg.Line)];
		// A seg on the missing back of a one-sided line would end up with no Sidedef and no
		// FrontSector in InstallNodes.
		if ((seg.Side == 0 ? line.SideFront : line.SideBack) < 0)
			return FNodeLumpError::Because("SEGS lump: seg %zu is on a missing side", i);
		set.Segs.push_back(seg);
	}
	return {};
}

FNodeLumpError ReadSubsectors(const FNodeLumps &lumps, FNodeSet &set)
{
	FBoundedReader lump(lumps.SubsectorBytes.data(), lumps.SubsectorBytes.size());
	for (size_t i = 0; i < lumps.SubsectorCount; ++i)
	{
		const FBoundedReader record = NextRecord(lump, SubsectorRecordSize);
		const int32_t count = record.LE16At(0);
		const int32_t first = record.LE16At(2);
		// The sum is taken in size_t, so two 16-bit values cannot wrap. With 10 segs, first 8 and
		// count 2 passes, while first 8 and count 3 fails.
		if (count == 0 || size_t(first) + size_t(count) > lumps.SegCount)
			return FNodeLumpError::Because("SSECTORS lump: subsector %zu is empty or runs past the segs", i);
		set.Subsectors.push_back({first, count});
	}
	return {};
}

FNodeLumpError ReadNodes(const FNodeLumps &lumps, FNodeSet &set)
{
	FBoundedReader lump(lumps.NodeBytes.data(), lumps.NodeBytes.size());
	for (size_t i = 0; i < lumps.NodeCount; ++i)
	{
		const FBoundedReader record = NextRecord(lump, NodeRecordSize);
		FNodeBuildNode node;
		node.X = fixed_t(record.S16At(0)) * FRACUNIT;
		node.Y = fixed_t(record.S16At(2)) * FRACUNIT;
		node.DX = fixed_t(record.S16At(4)) * FRACUNIT;
		node.DY = fixed_t(record.S16At(6)) * FRACUNIT;
		// A partition without direction has no two sides to sort a point into.
		if (node.DX == 0 && node.DY == 0)
			return FNodeLumpError::Because("NODES lump: node %zu has a zero-length partition", i);
		for (int c = 0; c < 2; ++c)
		{
			for (int e = 0; e < 4; ++e)
				node.Box[c][e] = fixed_t(record.S16At(size_t(8 + c * 8 + e * 2))) * FRACUNIT;
			const uint16_t child = record.LE16At(size_t(24 + c * 2));
			node.Child[c] = child;
			// Bit 15 tells a subsector from a node: 0x8003 is subsector 3 and 0x0003 is node 3.
			// Because a node child must have a lower index than its parent, node 0 can have only
			// subsectors as children, and a walk down the tree always ends.
			const bool isSubsector = (child & 0x8000) != 0;
			const size_t index = child & 0x7FFF;
			// A child node below its parent keeps the tree free of cycles.
			if (isSubsector ? index >= lumps.SubsectorCount : index >= i)
				return FNodeLumpError::Because("NODES lump: node %zu has a bad child %d", i, int(child));
		}
		set.Nodes.push_back(node);
	}
	return {};
}

// Reads the three node lumps; the reason when any is absent or fails a check.
FNodeLumpError ReadNodeLumps(const FLoadContext &context, FNodeSet &set)
{
	const FMapRecord &record = context.Record;
	// NODES is not asked for here, because a map of one subsector may do without it. If it is
	// absent it reads as empty, and CheckNodeCounts decides.
	if (!record.Lumps[ML_SEGS].Present || !record.Lumps[ML_SSECTORS].Present)
		return FNodeLumpError::Because("absent");
	FNodeLumps lumps;
	lumps.SubsectorBytes = P_ReadMapLump(record, ML_SSECTORS);
	lumps.NodeBytes = P_ReadMapLump(record, ML_NODES);
	lumps.SegBytes = P_ReadMapLump(record, ML_SEGS);
	// Division drops an incomplete record at the end: 30 bytes of segs count as 2.
	lumps.SegCount = lumps.SegBytes.size() / SegRecordSize;
	lumps.SubsectorCount = lumps.SubsectorBytes.size() / SubsectorRecordSize;
	lumps.NodeCount = lumps.NodeBytes.size() / NodeRecordSize;
	if (FNodeLumpError error = CheckNodeCounts(lumps); error.Failed())
		return error;
	// The lumps' segs refer to the map's vertex list by index, so it is taken over unchanged.
	set.Vertices = context.Vertices;
	if (FNodeLumpError error = ReadSegs(context, lumps, set); error.Failed())
		return error;
	if (FNodeLumpError error = ReadSubsectors(lumps, set); error.Failed())
		return error;
	return ReadNodes(lumps, set);
}

// Hands the level's lines to the node builder with indices in place of pointers, -1 standing for
// no back sector. This is already the fallback, so a failure here ends the load.
void BuildNodeSet(const FLoadContext &context, FNodeSet &set)
{
	FNodeBuildInput input;
	input.Vertices = context.Vertices;
	for (int32_t i = 0; i < Level.Lines.Size(); ++i)
	{
		const FLine &line = Level.Lines[i];
		FNodeBuildLine built;
		built.V1 = context.LineVertices[size_t(i) * 2];
		built.V2 = context.LineVertices[size_t(i) * 2 + 1];
		built.FrontSector = int32_t(line.FrontSector - Level.Sectors.data());
		built.BackSector = line.BackSector != nullptr ? int32_t(line.BackSector - Level.Sectors.data()) : -1;
		built.Special = line.Special;
		input.Lines.push_back(built);
	}
	FNodeBuildOutput output;
	char error[256] = {};
	if (!P_BuildNodes(input, output, error, sizeof(error)))
		LumpError(context, ML_NODES, "cannot build nodes: %s", error);
	set.Vertices = std::move(output.Vertices);
	set.Segs = std::move(output.Segs);
	set.Subsectors = std::move(output.Subsectors);
	set.Nodes = std::move(output.Nodes);
}

// Turns a 16-bit lump-style child into the level's form: the index moves up one bit and the
// subsector mark becomes NODECHILD_Subsector. Node 5 becomes 10; subsector 5 (0x8005) becomes 10
// with that flag set. Children from the node builder pass through here too and must use the same
// 0x8000 mark.
uint32_t LevelChild(uint32_t child)
{
	if (child & 0x8000)
		return (child & 0x7FFF) << 1 | NODECHILD_Subsector;
	return child << 1;
}

// Turns indices into pointers in dependency order: vertices, then lines and segs that point at
// them, then subsectors that take their sector from the segs. The indices in LineVertices are
// applied to set.Vertices, so a node builder may add vertices but must leave the map's own at
// their old positions.
void InstallNodes(const FLoadContext &context, FNodeSet &set)
{
	Level.Vertices = TLevelArray<FVertex>(set.Vertices.size());
	for (size_t i = 0; i < set.Vertices.size(); ++i)
		Level.Vertices[i] = {set.Vertices[i].X, set.Vertices[i].Y};
	for (int32_t i = 0; i < Level.Lines.Size(); ++i)
	{
		FLine &line = Level.Lines[i];
		line.StartVertex = &Level.Vertices[context.LineVertices[size_t(i) * 2]];
		line.EndVertex = &Level.Vertices[context.LineVertices[size_t(i) * 2 + 1]];
		line.Dx = line.EndVertex->X - line.StartVertex->X;
		line.Dy = line.EndVertex->Y - line.StartVertex->Y;
	}
	Level.Segs = TLevelArray<FSeg>(set.Segs.size());
	for (size_t i = 0; i < set.Segs.size(); ++i)
	{
		const FNodeBuildSeg &built = set.Segs[i];
		FSeg &seg = Level.Segs[i];
		seg.StartVertex = &Level.Vertices[built.V1];
		seg.EndVertex = &Level.Vertices[built.V2];
		seg.Angle = built.Angle;
		seg.Offset = built.Offset;
		// A seg that belongs to no line keeps the null line, side and sectors it was
		// value-initialised with.
		if (built.Line < 0)
			continue;
		FLine &line = Level.Lines[built.Line];
		seg.Linedef = &line;
		const int32_t side = built.Side == 0 ? line.SideFront : line.SideBack;
		// The side across the line from the seg. Its sector becomes BackSector only when the line
		// is also flagged two-sided, so a line that has two sides but lacks the flag yields segs
		// with no back sector.
		const int32_t other = built.Side == 0 ? line.SideBack : line.SideFront;
		seg.Sidedef = side >= 0 ? &Level.Sides[side] : nullptr;
		seg.FrontSector = seg.Sidedef != nullptr ? seg.Sidedef->Sector : nullptr;
		seg.BackSector = (line.Flags & LF_TwoSided) && other >= 0 ? Level.Sides[other].Sector : nullptr;
	}
	Level.Subsectors = TLevelArray<FSubsector>(set.Subsectors.size());
	for (size_t i = 0; i < set.Subsectors.size(); ++i)
	{
		FSubsector &subsector = Level.Subsectors[i];
		subsector.FirstSeg = set.Subsectors[i].FirstSeg;
		subsector.SegCount = set.Subsectors[i].SegCount;
		// The sector of its first seg that has one.
		for (int32_t s = 0; s < subsector.SegCount && subsector.Sector == nullptr; ++s)
			subsector.Sector = Level.Segs[subsector.FirstSeg + s].FrontSector;
		// Without a sector from any seg, sector 0 stands in, so that Sector is never null after
		// loading. LoadSectors has made sure that there is a sector 0.
		if (subsector.Sector == nullptr)
			subsector.Sector = &Level.Sectors[0];
	}
	Level.Nodes = TLevelArray<FNode>(set.Nodes.size());
	for (size_t i = 0; i < set.Nodes.size(); ++i)
	{
		const FNodeBuildNode &built = set.Nodes[i];
		FNode &node = Level.Nodes[i];
		node.X = built.X;
		node.Y = built.Y;
		node.Dx = built.DX;
		node.Dy = built.DY;
		memcpy(node.Bbox, built.Box, sizeof(node.Bbox));
		node.Children[0] = LevelChild(built.Child[0]);
		node.Children[1] = LevelChild(built.Child[1]);
	}
}

bool LoadOrBuildNodes(const FLoadContext &context)
{
	FNodeSet set;
	bool built = false;
	if (const FNodeLumpError error = ReadNodeLumps(context, set); error.Failed())
	{
		// A map that brings neither SEGS nor NODES simply has its tree built; the warning is for
		// one that has either lump but cannot use it.
		if (context.Record.Lumps[ML_SEGS].Present || context.Record.Lumps[ML_NODES].Present)
			C_PrintAtLevel(PL_WARNING, "%s: node lumps are bad (%s); building nodes.\n", context.MapName, error.What());
		// The failed read may have left vertices and segs in the set, so building starts from an
		// empty one.
		set = FNodeSet();
		BuildNodeSet(context, set);
		built = true;
	}
	// A map with no subsector has no place for anything to stand.
	if (set.Subsectors.empty())
		LumpError(context, ML_SSECTORS, "no subsectors");
	InstallNodes(context, set);
	return built;
}

void LoadReject(const FLoadContext &context, FMapLoadResult &result)
{
	const uint64_t sectors = uint64_t(Level.Sectors.Size());
	// One bit for each ordered pair of sectors, rounded up to whole bytes: 3 sectors need 9 bits,
	// so 2 bytes.
	const size_t needed = size_t((sectors * sectors + 7) / 8);
	if (!context.Record.Lumps[ML_REJECT].Present)
		return;
	std::vector<uint8_t> bytes = P_ReadMapLump(context.Record, ML_REJECT);
	// A lump too short for the sector count is left out entirely, and the matrix stays empty as if
	// the map had none. Of a longer lump only the needed bytes are copied.
	if (bytes.size() < needed || needed == 0)
		return;
	Level.RejectMatrix = TLevelArray<uint8_t>(needed);
	memcpy(Level.RejectMatrix.data(), bytes.data(), needed);
	result.RejectLoaded = true;
}

// ---- Things ---------------------------------------------------------------

void LoadThings(const FLoadContext &context, FMapLoadResult &result)
{
	const bool extended = context.Record.Extended;
	const std::vector<uint8_t> bytes = P_ReadMapLump(context.Record, ML_THINGS);
	const size_t recordSize = extended ? 20 : 10;
	FBoundedReader lump(bytes.data(), bytes.size());
	result.Things.resize(lump.RecordsLeft(recordSize));
	for (FThingRecord &thing : result.Things)
	{
		const FBoundedReader record = NextRecord(lump, recordSize);
		thing = {};
		if (!extended)
		{
			thing.X = record.S16At(0);
			thing.Y = record.S16At(2);
			thing.Angle = record.S16At(4);
			thing.Type = record.S16At(6);
			const uint16_t classic = record.LE16At(8);
			// Rebuilds a classic options word in the extended layout. The low four bits stay, 0xE0
			// and 0x600 are always added, and 0x100 is set only when classic bit 0x10 is clear:
			// 0x07 becomes 0x7E7 and 0x17 becomes 0x6E7.
			thing.Options = uint16_t((classic & 0x0F) | 0xE0 | 0x600 | (classic & 0x10 ? 0 : 0x100));
			continue;
		}
		thing.TID = record.LE16At(0);
		thing.X = record.S16At(2);
		thing.Y = record.S16At(4);
		thing.Height = record.S16At(6);
		thing.Angle = record.S16At(8);
		thing.Type = record.S16At(10);
		thing.Options = record.LE16At(12);
		thing.Special = record.U8At(14);
		for (int a = 0; a < 5; ++a)
			thing.Args[a] = record.U8At(size_t(15 + a));
	}
}

// ---- Lines' own derived fields -------------------------------------------

void FinishLines()
{
	// Reads the vertex pointers and deltas that InstallNodes sets, so it has to run after it.
	for (int32_t i = 0; i < Level.Lines.Size(); ++i)
	{
		FLine &line = Level.Lines[i];
		const FVertex &a = *line.StartVertex;
		const FVertex &b = *line.EndVertex;
		line.BboxTop = a.Y > b.Y ? a.Y : b.Y;
		line.BboxBottom = a.Y > b.Y ? b.Y : a.Y;
		line.BboxLeft = a.X < b.X ? a.X : b.X;
		line.BboxRight = a.X < b.X ? b.X : a.X;
		// Dx is tested first, so a line of zero length counts as vertical. Otherwise equal signs
		// make a positive slope: deltas (-64, -64) are positive, (64, -64) negative.
		if (line.Dx == 0)
			line.SlopeType = ST_Vertical;
		else if (line.Dy == 0)
			line.SlopeType = ST_Horizontal;
		else
			line.SlopeType = (line.Dy > 0) == (line.Dx > 0) ? ST_Positive : ST_Negative;
	}
}
}  // namespace

// Returns an empty vector for an absent lump, a size of zero or less, and a failed or short read
// from the map's file. Callers cannot tell these cases apart and treat each as an empty lump.
std::vector<uint8_t> P_ReadMapLump(const FMapRecord &record, EMapLump lump)
{
	const FMapLumpInfo &info = record.Lumps[lump];
	std::vector<uint8_t> bytes;
	if (!info.Present || info.Size <= 0)
		return bytes;
	// Without a file of its own the map lies in the loaded WADs: the lump is read by number and
	// its length asked for again instead of taken from info.Size.
	if (record.File == nullptr)
	{
		bytes.resize(size_t(W_LumpLength(info.LumpNum)));
		if (!bytes.empty())
			W_ReadLump(info.LumpNum, bytes.data());
		return bytes;
	}
	bytes.resize(size_t(info.Size));
	if (record.File->Seek(info.Offset, SEEK_SET) != 0 || record.File->Read(bytes.data(), info.Size) != info.Size)
		bytes.clear();
	return bytes;
}

void P_FreeMapGeometry()
{
	// Assigning a fresh level frees the old arrays and resets the scalars, while the Level
	// reference still names the same object. Pointers into the old arrays are dead afterwards.
	Level = FLevel();
}

// The order of the steps matters. Sides need the sectors, lines need vertices and sides, and nodes
// need finished lines; FinishLines and P_GroupLines need the vertex pointers from the node step,
// and P_BuildSoundZones walks the line lists that P_GroupLines makes.
void P_LoadMapGeometry(const FMapRecord &record, FMapLoadResult &result)
{
	P_FreeMapGeometry();
	result = FMapLoadResult();
	FLoadContext context{record, record.Name.c_str(), {}, {}};
	try
	{
		LoadVertices(context);
		LoadSectors(context);
		const std::vector<FRawSide> rawSides = LoadRawSides(context);
		std::vector<FRawLine> rawLines = LoadRawLines(context);
		CheckLineSides(context, rawLines, rawSides.size());
		BuildSidesAndLines(context, rawSides, rawLines);
		result.NodesBuilt = LoadOrBuildNodes(context);
		FinishLines();
		P_LoadMapBlockmap(record, context.MapName, result);
		LoadReject(context, result);
		P_GroupLines();
		P_BuildTagChains();
		P_FindSideNeighbours();
		P_BuildSoundZones();
		LoadThings(context, result);
	}
	catch (...)
	{
		// A failed load leaves an empty level rather than a half-linked one, and the exception
		// goes on to the caller.
		P_FreeMapGeometry();
		throw;
	}
}

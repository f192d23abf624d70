// Building and checking blockmaps. A built grid lists each line in every cell
// its segment touches with the cell's closed square, found exactly by the
// side of the cell's corners; cells without lines share one empty list.
#include "maps/p_blockmap.h"

namespace {

constexpr int64_t CellSize = int64_t(1) << BLOCKMAP_CELL_SHIFT;

struct FCellEntry
{
	int32_t Cell, Line;
};

// The cells [first, last] along one axis that the closed span [low, high]
// touches: a span ending exactly on a cell edge touches the cell beyond it.
void CellRange(int64_t low, int64_t high, int64_t origin, int32_t count, int32_t &first, int32_t &last)
{
	int64_t from = (low - origin) >> BLOCKMAP_CELL_SHIFT;
	if (((low - origin) & (CellSize - 1)) == 0 && from > 0)
		--from;
	int64_t to = (high - origin) >> BLOCKMAP_CELL_SHIFT;
	first = int32_t(from);
	last = int32_t(to < count ? to : count - 1);
}

bool LineTouchesCell(int64_t ax, int64_t ay, int64_t dx, int64_t dy, int64_t left, int64_t bottom)
{
	// The span boxes overlap already; an axis-aligned line needs no more.
	if (dx == 0 || dy == 0)
		return true;
	int below = 0, above = 0;
	for (int corner = 0; corner < 4; ++corner)
	{
		int64_t cx = left + ((corner & 1) ? CellSize : 0);
		int64_t cy = bottom + ((corner & 2) ? CellSize : 0);
		int side = P_CrossSign(dx, dy, cx - ax, cy - ay);
		below += side < 0;
		above += side > 0;
	}
	return below < 4 && above < 4;
}

uint16_t Word(const uint8_t *data, size_t index)
{
	return uint16_t(data[index * 2] | (data[index * 2 + 1] << 8));
}

}  // namespace

bool P_BuildBlockmap(const FNodeBuildInput &map, FBlockmap &out)
{
	out = {};
	if (map.Vertices.empty())
		return false;
	int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
	for (const FNodeBuildVertex &v : map.Vertices)
	{
		minX = v.X < minX ? v.X : minX;
		minY = v.Y < minY ? v.Y : minY;
		maxX = v.X > maxX ? v.X : maxX;
		maxY = v.Y > maxY ? v.Y : maxY;
	}
	out.OriginX = fixed_t(minX);
	out.OriginY = fixed_t(minY);
	out.Columns = int32_t(((maxX - minX) >> BLOCKMAP_CELL_SHIFT) + 1);
	out.Rows = int32_t(((maxY - minY) >> BLOCKMAP_CELL_SHIFT) + 1);
	size_t cellCount = size_t(out.Columns) * size_t(out.Rows);

	// Entries in line order; a stable sort by cell keeps that order per cell.
	std::vector<FCellEntry> entries;
	std::vector<int32_t> perCell(cellCount, 0);
	int32_t vertexCount = int32_t(map.Vertices.size());
	for (size_t i = 0; i < map.Lines.size(); ++i)
	{
		const FNodeBuildLine &line = map.Lines[i];
		if (line.V1 < 0 || line.V1 >= vertexCount || line.V2 < 0 || line.V2 >= vertexCount)
		{
			out = {};
			return false;
		}
		const FNodeBuildVertex &a = map.Vertices[line.V1], &b = map.Vertices[line.V2];
		int64_t dx = int64_t(b.X) - a.X, dy = int64_t(b.Y) - a.Y;
		int32_t firstColumn, lastColumn, firstRow, lastRow;
		CellRange(a.X < b.X ? a.X : b.X, a.X < b.X ? b.X : a.X, minX, out.Columns, firstColumn, lastColumn);
		CellRange(a.Y < b.Y ? a.Y : b.Y, a.Y < b.Y ? b.Y : a.Y, minY, out.Rows, firstRow, lastRow);
		for (int32_t column = firstColumn; column <= lastColumn; ++column)
		{
			int64_t left = minX + column * CellSize;
			// The touched cells of one column are one unbroken run.
			bool inRun = false;
			for (int32_t row = firstRow; row <= lastRow; ++row)
			{
				bool touches = LineTouchesCell(a.X, a.Y, dx, dy, left, minY + row * CellSize);
				if (!touches && inRun)
					break;
				if (!touches)
					continue;
				inRun = true;
				int32_t cell = column + row * out.Columns;
				entries.push_back({cell, int32_t(i)});
				++perCell[size_t(cell)];
			}
		}
	}

	// One shared empty list first, then each cell's own.
	out.LineLists = {0, -1};
	out.CellStarts.assign(cellCount, 0);
	std::vector<size_t> fill(cellCount, 0);
	for (size_t cell = 0; cell < cellCount; ++cell)
	{
		if (perCell[cell] == 0)
			continue;
		out.CellStarts[cell] = int32_t(out.LineLists.size());
		out.LineLists.push_back(0);
		fill[cell] = out.LineLists.size();
		out.LineLists.resize(out.LineLists.size() + size_t(perCell[cell]));
		out.LineLists.push_back(-1);
	}
	for (const FCellEntry &entry : entries)
		out.LineLists[fill[size_t(entry.Cell)]++] = entry.Line;
	return true;
}

bool P_ReadBlockmapLump(const uint8_t *data, size_t size, int32_t lineCount, FBlockmap &out)
{
	out = {};
	size_t words = size / 2;
	if (data == nullptr || words < 4)
		return false;
	uint32_t columns = Word(data, 2), rows = Word(data, 3);
	size_t cellCount = size_t(columns) * rows;
	if (cellCount == 0 || 4 + cellCount > words)
		return false;

	// Cells may share lists; each list is walked once.
	std::vector<uint8_t> checked(words, 0);
	for (size_t cell = 0; cell < cellCount; ++cell)
	{
		size_t start = Word(data, 4 + cell);
		if (start >= words)
			return false;
		if (checked[start])
			continue;
		size_t position = start + 1;
		while (position < words && Word(data, position) != 0xFFFF)
		{
			if (Word(data, position) >= lineCount)
				return false;
			++position;
		}
		if (position >= words)
			return false;
		checked[start] = 1;
	}

	out.OriginX = fixed_t(int16_t(Word(data, 0))) * FRACUNIT;
	out.OriginY = fixed_t(int16_t(Word(data, 1))) * FRACUNIT;
	out.Columns = int32_t(columns);
	out.Rows = int32_t(rows);
	out.CellStarts.resize(cellCount);
	for (size_t cell = 0; cell < cellCount; ++cell)
		out.CellStarts[cell] = Word(data, 4 + cell);
	out.LineLists.resize(words);
	for (size_t i = 0; i < words; ++i)
		out.LineLists[i] = Word(data, i) == 0xFFFF ? -1 : Word(data, i);
	return true;
}

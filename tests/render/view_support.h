// Shared set-up of the 3D view tests: the test palette as the game palette,
// pictures of one colour or a few bands, and small levels published as the
// current level (rooms of one-sided and two-sided lines, no nodes unless a
// test adds them), drawn into a locked canvas.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/m_png.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "render/r_light.h"
#include "render/r_main.h"
#include "render/r_view.h"
#include "tests/support/palettewriter.h"
#include "tests/support/scopedstate.h"
#include "tests/support/testtexture.h"
#include "tests/support/undrawnpixels.h"
#include "video/v_palette.h"
#include "video/v_picture.h"
#include "video/v_texture.h"
#include "video/v_video.h"

inline void LoadRenderTestPalette()
{
	const std::string lump = BuildPlaypalLump({BuildCubeGreyPalette()});
	V_SetGamePalette(reinterpret_cast<const uint8_t *>(lump.data()));
}

inline int AddSolidTexture(uint8_t color, int width = 64, int height = 64)
{
	return TextureRegistry.Add(new FTestTexture(width, height, [color](int, int) { return color; }));
}

struct FLevelCorner
{
	int X, Y;
};

template <typename T>
TLevelArray<T> LevelArrayOf(const std::vector<T> &items)
{
	TLevelArray<T> copy(items.size());
	std::copy(items.begin(), items.end(), copy.begin());
	return copy;
}

// A level built by the test: its parts are gathered in vectors (which keep
// indices where pointers go), then published as the current level.
class FTestLevel
{
public:
	struct FRoom
	{
		std::vector<FLevelCorner> Corners;  // clockwise: the room on the right of each edge
		int Floor = 0, Ceiling = 128;
		int Light = 255;
		int FloorTexture = 0, CeilingTexture = 0;
	};

	// The level the test had before is put back when this one goes.
	FTestLevel() { Scope.Hold(Level); }

	// Adds a sector; returns its index.
	int AddSector(int floor, int ceiling, int light, int floorTexture, int ceilingTexture)
	{
		FSector sector{};
		sector.FloorPlane = {0, 0, FRACUNIT, -floor * FRACUNIT, FRACUNIT};
		sector.CeilingPlane = {0, 0, -FRACUNIT, ceiling * FRACUNIT, -FRACUNIT};
		sector.FloorTexZ = floor * FRACUNIT;
		sector.CeilingTexZ = ceiling * FRACUNIT;
		sector.ColorMap = GetSpecialLights(0xFFFFFF, 0, 0);
		sector.FloorXScale = sector.FloorYScale = sector.CeilingXScale = sector.CeilingYScale = FRACUNIT;
		sector.LightLevel = uint8_t(light);
		sector.FloorTexture = floorTexture;
		sector.CeilingTexture = ceilingTexture;
		Sectors.push_back(sector);
		return int(Sectors.size()) - 1;
	}

	// A line from a to b with its front side in sector front (the right),
	// and a back side in sector back (-1 none). Returns the line index.
	int AddLine(FLevelCorner a, FLevelCorner b, int front, int back, int frontMid, int frontTop = 0,
		int frontBottom = 0, uint32_t flags = 0)
	{
		const int v1 = Vertex(a), v2 = Vertex(b);
		FLine line{};
		line.Flags = flags | (back >= 0 ? LF_TwoSided : LF_Blocking);
		line.Alpha = 255;
		line.Id = -1;
		line.SideFront = AddSide(front, frontMid, frontTop, frontBottom);
		line.SideBack = back >= 0 ? AddSide(back, 0, frontTop, frontBottom) : -1;
		LineVertices.push_back({v1, v2});
		LineSectors.push_back({front, back});
		Lines.push_back(line);
		return int(Lines.size()) - 1;
	}

	// Every line goes into one subsector per sector (convex rooms only), then
	// the arrays are published. Without nodes only subsector 0 is drawn, so
	// a level of several sectors needs nodes from the caller (SetNodes).
	void Publish()
	{
		Segs.clear();
		Subsectors.clear();
		for (size_t s = 0; s < Sectors.size(); ++s)
		{
			FSubsector sub{};
			sub.FirstSeg = int32_t(Segs.size());
			for (size_t i = 0; i < Lines.size(); ++i)
			{
				for (int side = 0; side < 2; ++side)
				{
					const int sector = side == 0 ? LineSectors[i].first : LineSectors[i].second;
					if (sector != int(s))
						continue;
					FSeg seg{};
					const int a = side == 0 ? LineVertices[i].first : LineVertices[i].second;
					const int b = side == 0 ? LineVertices[i].second : LineVertices[i].first;
					seg.StartVertex = reinterpret_cast<FVertex *>(intptr_t(a));
					seg.EndVertex = reinterpret_cast<FVertex *>(intptr_t(b));
					seg.Linedef = reinterpret_cast<FLine *>(intptr_t(i));
					seg.Sidedef = reinterpret_cast<FSide *>(intptr_t(side == 0 ? Lines[i].SideFront : Lines[i].SideBack));
					seg.FrontSector = reinterpret_cast<FSector *>(intptr_t(sector));
					const int other = side == 0 ? LineSectors[i].second : LineSectors[i].first;
					seg.BackSector = other >= 0 ? reinterpret_cast<FSector *>(intptr_t(other) + 1) : nullptr;
					Segs.push_back(seg);
				}
			}
			sub.SegCount = int32_t(Segs.size()) - sub.FirstSeg;
			sub.Sector = reinterpret_cast<FSector *>(intptr_t(s));
			Subsectors.push_back(sub);
		}
		// The level gets its own copies; indices become pointers into them.
		Level.Vertices = LevelArrayOf(Vertices);
		Level.Sectors = LevelArrayOf(Sectors);
		Level.Sides = LevelArrayOf(Sides);
		Level.Lines = LevelArrayOf(Lines);
		Level.Segs = LevelArrayOf(Segs);
		Level.Subsectors = LevelArrayOf(Subsectors);
		Level.Nodes = LevelArrayOf(Nodes);
		for (FSeg &seg : Level.Segs)
		{
			seg.StartVertex = &Level.Vertices[size_t(intptr_t(seg.StartVertex))];
			seg.EndVertex = &Level.Vertices[size_t(intptr_t(seg.EndVertex))];
			seg.Linedef = &Level.Lines[size_t(intptr_t(seg.Linedef))];
			seg.Sidedef = &Level.Sides[size_t(intptr_t(seg.Sidedef))];
			seg.FrontSector = &Level.Sectors[size_t(intptr_t(seg.FrontSector))];
			seg.BackSector = seg.BackSector != nullptr ? &Level.Sectors[size_t(intptr_t(seg.BackSector) - 1)] : nullptr;
		}
		for (FSubsector &sub : Level.Subsectors)
			sub.Sector = &Level.Sectors[size_t(intptr_t(sub.Sector))];
		for (size_t i = 0; i < Lines.size(); ++i)
		{
			FLine &line = Level.Lines[i];
			line.StartVertex = &Level.Vertices[size_t(LineVertices[i].first)];
			line.EndVertex = &Level.Vertices[size_t(LineVertices[i].second)];
			line.Dx = line.EndVertex->X - line.StartVertex->X;
			line.Dy = line.EndVertex->Y - line.StartVertex->Y;
			line.FrontSector = &Level.Sectors[size_t(LineSectors[i].first)];
			line.BackSector = LineSectors[i].second >= 0 ? &Level.Sectors[size_t(LineSectors[i].second)] : nullptr;
		}
		for (FSide &side : Level.Sides)
			side.Sector = &Level.Sectors[size_t(intptr_t(side.Sector))];
		for (FSector &sector : Level.Sectors)
		{
			sector.Bbox[BOXTOP] = sector.Bbox[BOXRIGHT] = INT32_MIN;
			sector.Bbox[BOXBOTTOM] = sector.Bbox[BOXLEFT] = INT32_MAX;
		}
	}

	// One partition: subsector 0 on the front (right) of the line from
	// (x, y) along (dx, dy), subsector 1 behind it; boxes cover everything.
	void SplitInTwo(int x, int y, int dx, int dy)
	{
		FNode node{};
		node.X = x * FRACUNIT;
		node.Y = y * FRACUNIT;
		node.Dx = dx * FRACUNIT;
		node.Dy = dy * FRACUNIT;
		for (auto &box : node.Bbox)
		{
			box[BOXTOP] = box[BOXRIGHT] = 32000 * FRACUNIT;
			box[BOXBOTTOM] = box[BOXLEFT] = -32000 * FRACUNIT;
		}
		node.Children[0] = (0u << 1) | NODECHILD_Subsector;
		node.Children[1] = (1u << 1) | NODECHILD_Subsector;
		Nodes = {node};
	}

	std::vector<FVertex> Vertices;
	std::vector<FSector> Sectors;
	std::vector<FSide> Sides;
	std::vector<FLine> Lines;
	std::vector<FSeg> Segs;
	std::vector<FSubsector> Subsectors;
	std::vector<FNode> Nodes;

private:
	int Vertex(FLevelCorner c)
	{
		for (size_t i = 0; i < Vertices.size(); ++i)
			if (Vertices[i].X == c.X * FRACUNIT && Vertices[i].Y == c.Y * FRACUNIT)
				return int(i);
		Vertices.push_back({c.X * FRACUNIT, c.Y * FRACUNIT});
		return int(Vertices.size()) - 1;
	}
	int AddSide(int sector, int mid, int top, int bottom)
	{
		FSide side{};
		side.Sector = reinterpret_cast<FSector *>(intptr_t(sector));
		side.MidTexture = mid;
		side.TopTexture = top;
		side.BottomTexture = bottom;
		side.LeftNeighbour = side.RightNeighbour = -1;
		Sides.push_back(side);
		return int(Sides.size()) - 1;
	}

	std::vector<std::pair<int, int>> LineVertices;
	std::vector<std::pair<int, int>> LineSectors;
	FScopedState Scope;
};

// A closed square room of the sector from -half to +half on both axes.
inline void AddSquareRoom(FTestLevel &level, int sector, int half, int wall)
{
	const FLevelCorner nw{-half, half}, ne{half, half}, se{half, -half}, sw{-half, -half};
	level.AddLine(nw, ne, sector, -1, wall);
	level.AddLine(ne, se, sector, -1, wall);
	level.AddLine(se, sw, sector, -1, wall);
	level.AddLine(sw, nw, sector, -1, wall);
}

// West room x -256..0, east room x 0..256 split by the two-sided line at
// x = 0 (subsector 0, the west, on its right), whose parts get step; the
// east room's north wall lies at northEast.
inline void AddTwoRooms(FTestLevel &map, int west, int east, int northEast, int wall, int step)
{
	const FLevelCorner nw{-256, 256}, n{0, 256}, s{0, -256}, sw{-256, -256};
	const FLevelCorner ne{256, northEast}, nm{0, northEast}, se{256, -256};
	map.AddLine(nw, n, west, -1, wall);
	if (northEast < 256)
		map.AddLine(n, nm, west, -1, wall);
	map.AddLine(nm, s, west, east, 0, step, step);
	map.AddLine(s, sw, west, -1, wall);
	map.AddLine(sw, nw, west, -1, wall);
	map.AddLine(nm, ne, east, -1, wall);
	map.AddLine(ne, se, east, -1, wall);
	map.AddLine(se, s, east, -1, wall);
	map.SplitInTwo(0, 0, 0, -1);
	map.Publish();
}

// The colours of a test room's solid textures.
constexpr uint8_t WallColor = TestCubeIndex(5, 0, 0);
constexpr uint8_t FloorColor = TestCubeIndex(0, 5, 0);
constexpr uint8_t CeilingColor = TestCubeIndex(0, 0, 5);

// A view test's start: the test palette and colour maps at full light, and a
// solid texture for the walls, floors and ceilings of its rooms.
class FRoomViewTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		LoadRenderTestPalette();
		R_InitColormaps();
		R_SetViewLight(0, 0);
		Wall = AddSolidTexture(WallColor);
		Floor = AddSolidTexture(FloorColor);
		Ceiling = AddSolidTexture(CeilingColor);
	}

	int Wall = 0, Floor = 0, Ceiling = 0;
};

// A locked canvas filled with a sentinel colour.
class FViewCanvas
{
public:
	FViewCanvas(int width, int height, uint8_t fill = 77) : Canvas(width, height)
	{
		Canvas.Lock();
		Canvas.ClearRect(0, 0, width, height, fill, 0);
	}
	~FViewCanvas() { Canvas.Unlock(); }
	uint8_t At(int x, int y) const { return Canvas.Buffer[ptrdiff_t(y) * Canvas.Pitch + x]; }
	void Draw(const FViewPoint &view) { R_RenderViewToCanvas(&Canvas, 0, 0, Canvas.Width, Canvas.Height, view); }

	DSimpleCanvas Canvas;
};

inline FViewPoint ViewFrom(int x, int y, int z, angle_t angle = 0)
{
	FViewPoint view;
	view.X = x * FRACUNIT;
	view.Y = y * FRACUNIT;
	view.Z = z * FRACUNIT;
	view.Angle = angle;
	return view;
}

// The pixels of a view (320 x 240 unless said otherwise) that were never
// drawn: the hole check of tests/support/undrawnpixels.h.
inline FUndrawnPixels UndrawnPixelsIn(const FViewPoint &view, int width = 320, int height = 240)
{
	return FindUndrawnPixels(width, height, [&view](DCanvas &canvas) {
		R_RenderViewToCanvas(&canvas, 0, 0, canvas.Width, canvas.Height, view);
	});
}

// Leaves the picture in test-output/render/ beside the engine program, for
// a person to look at; the tests never compare it.
inline void SaveViewPicture(const DCanvas &canvas, const std::string &name)
{
	std::string dir = QUORL_PROGRAM_PATH;
	dir = dir.substr(0, dir.find_last_of('/')) + "/test-output";
	std::string command = "mkdir -p '" + dir + "/render'";
	(void)!system(command.c_str());
	const std::string path = dir + "/render/" + name + ".png";
	FILE *file = fopen(path.c_str(), "wb");
	if (file == nullptr)
		return;
	M_PngWriteHeader(file, canvas.Buffer, GamePalette.BaseColors, PNG_Paletted, canvas.Width, canvas.Height, canvas.Pitch);
	M_FinishPNG(file);
	fclose(file);
}

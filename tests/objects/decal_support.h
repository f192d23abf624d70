// What the decal tests share: reading a DECALDEF text into a cleared
// library (the error message, or empty), catching what the code prints, and
// a level of two rooms with a 64-unit-wide test chip to put on its walls.
#pragma once

#include <cstring>
#include <string>

#include "console/c_print.h"
#include "core/m_error.h"
#include "core/m_print.h"
#include "maps/p_level.h"
#include "objects/decals.h"
#include "tests/support/levelfixture.h"
#include "tests/support/scopedstate.h"
#include "tests/support/testtexture.h"

// Empties the library now and when it goes.
class FDecalLibraryScope
{
public:
	FDecalLibraryScope() { FDecalCatalog::Clear(); }
	~FDecalLibraryScope() { FDecalCatalog::Clear(); }
	FDecalLibraryScope(const FDecalLibraryScope &) = delete;
	FDecalLibraryScope &operator=(const FDecalLibraryScope &) = delete;
};

// Reads the text as the lump DECALDEF after what the library holds.
inline std::string ReadDecalText(const char *text)
{
	try
	{
		FDecalCatalog::ReadText("DECALDEF", text, strlen(text));
	}
	catch (const CRecoverableError &error)
	{
		return error.GetMessage();
	}
	return "";
}

// Collects every printed text, developer messages included, while it lives.
class FDecalPrints
{
public:
	FDecalPrints()
	{
		State.OnExit([saved = C_CurrentPrintSink()] { C_SetPrintSink(saved); });
		Text().clear();
		FPrintSink sink;
		sink.Print = [](int, const char *text) {
			Text() += text;
			return int(strlen(text));
		};
		sink.DebugEnabled = [] { return true; };
		C_SetPrintSink(sink);
	}
	static std::string &Text()
	{
		static std::string text;
		return text;
	}

private:
	FScopedState State;
};

inline constexpr int ChipColor = 200;
inline constexpr int16_t BackFloor = 32;

// Room A (0,0)-(256,256) with floor 0, and east of it room B with its
// floor 32 up; the line x = 256 is two-sided.
inline FMapFixture TwoRoomMap()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 0), TestRoom(256, 0, 384, 256, BackFloor)};
	return {"decal rooms", rooms, MapFromPolygons(rooms, "WALL")};
}

class FDecalWorld : public FLevelFixture
{
public:
	explicit FDecalWorld(const FMapFixture &map = TwoRoomMap()) : FLevelFixture(map)
	{
		State.Hold(ImpactDecalCount);
		State.OnExit([max = int(cl_maxdecals), spread = bool(cl_spreaddecals)] {
			cl_maxdecals = max;
			cl_spreaddecals = spread;
		});
		State.OnExit([] { DThinker::ClearAllThinkers(); });
		cl_maxdecals = 1024;
		cl_spreaddecals = false;
		// 64 wide with its anchor in the middle.
		Chip.PicNum = int16_t(TextureRegistry.Add(new FTestTexture(64, 8, [](int, int) { return ChipColor; }, 32, 4)));
		Chip.Name = FNameRef("TestChip");
	}

	// The side of the line between the two points that faces the room the
	// first room's outline runs round (its front).
	static FSide *FrontOf(int x1, int y1, int x2, int y2)
	{
		return &Level.Sides[size_t(LineBetween(x1, y1, x2, y2).SideFront)];
	}
	static FSide *BackOf(int x1, int y1, int x2, int y2)
	{
		return &Level.Sides[size_t(LineBetween(x1, y1, x2, y2).SideBack)];
	}
	static int DecalsOn(const FSide *side)
	{
		int count = 0;
		for (const DBaseDecal *decal = side->DecalHead; decal != nullptr; decal = decal->WallNext)
			++count;
		return count;
	}
	static int AllDecals()
	{
		int count = 0;
		for (int32_t i = 0; i < Level.Sides.Size(); ++i)
			count += DecalsOn(&Level.Sides[size_t(i)]);
		return count;
	}
	DBaseDecal *Hit(FSide *side, double x, double y, double z)
	{
		return DECAL_SpawnImpact(&Chip, Units(x), Units(y), Units(z), side, 0);
	}

	FDecalTemplate Chip;
};


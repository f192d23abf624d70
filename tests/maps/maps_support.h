// What the map tests share: loading fixture WADs as the lump directory (with
// the engine's translation table for the first game beside them), loading a
// map into the level and catching its error text, and finding a point's room
// in a fixture's outlines.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "maps/p_loadmap.h"
#include "maps/p_maptranslate.h"
#include "maps/p_setup.h"
#include "platform/i_error.h"
#include "tests/support/mapwriter.h"
#include "tests/support/objectclasses.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"
#include "tests/support/zipwriter.h"

inline std::string PackageText(const char *name)
{
	std::ifstream in(std::string(QUORL_SOURCE_DIR) + "/package/" + name, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

// Loads the files (WADs or zips written in dir) as the lump directory, after a
// package holding the first game's translation table.
inline void LoadMapFiles(const FTempDir &dir, const std::vector<std::string> &files)
{
	RegisterClassesOnce();
	GameProfile.GameType = GAME_Tesk;
	P_ResetMapTranslation();
	FZipWriter package;
	package.Add("maptranslate/tesk.txt", PackageText("maptranslate/tesk.txt"));
	FWadListNode *list = nullptr;
	W_AppendFileList(&list, dir.Write("package.pk3", package.Build()).c_str());
	for (const std::string &file : files)
		W_AppendFileList(&list, file.c_str());
	W_InitMultipleFiles(&list);
}

inline void LoadMapWad(const FTempDir &dir, const std::string &name, const FClassicMap &map)
{
	LoadMapFiles(dir, {dir.Write("map.wad", BuildMapWad(name, map))});
}

// Loads the map into the level; "" on success, else the error's text.
inline std::string LoadLevel(const char *name, FMapLoadResult *result = nullptr)
{
	FMapRecord *record = P_LocateMap(name);
	if (record == nullptr)
		return "not found";
	FMapLoadResult local;
	std::string error;
	try
	{
		P_LoadMapGeometry(*record, result != nullptr ? *result : local);
	}
	catch (const CRecoverableError &e)
	{
		error = e.GetMessage();
	}
	P_CloseMapRecord(record);
	return error;
}

// The room whose outline holds the point strictly inside, -1 when the point
// lies on an outline or outside every room; pillar outlines cut holes.
inline int RoomAt(const std::vector<FMapPolygon> &rooms, double x, double y)
{
	int found = -1;
	int sector = -1;
	for (const FMapPolygon &room : rooms)
	{
		if (room.SectorOf < 0)
			++sector;
		const size_t n = room.Corners.size();
		bool inside = false;
		for (size_t i = 0, j = n - 1; i < n; j = i++)
		{
			const double xi = room.Corners[i].X, yi = room.Corners[i].Y;
			const double xj = room.Corners[j].X, yj = room.Corners[j].Y;
			const double cross = (xj - xi) * (y - yi) - (yj - yi) * (x - xi);
			const bool between = (x >= std::min(xi, xj) && x <= std::max(xi, xj) && y >= std::min(yi, yj) &&
			                      y <= std::max(yi, yj));
			if (cross == 0 && between)
				return -1;
			if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
				inside = !inside;
		}
		if (!inside)
			continue;
		if (room.SectorOf >= 0)
			return -2;  // inside a pillar
		found = sector;
	}
	return found;
}

inline std::string LoadLevelFromRecord(const FMapRecord &record, FMapLoadResult &result)
{
	try
	{
		P_LoadMapGeometry(record, result);
	}
	catch (const CRecoverableError &e)
	{
		return e.GetMessage();
	}
	return "";
}

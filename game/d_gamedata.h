// Game data discovery: finding the game data files (IWADs), telling which
// game and edition each one is, and choosing the one to play, which sets the
// game profile, the game mode and the map-definition set.
#pragma once

#include <cstdint>

#include "core/refstring.h"

// One game data file found during the search.
struct FGameDataCandidate
{
	const char *Path;
	int DataSet;  // index into the data-set table
};

// What the platform is told about the chosen data set.
struct FDataSetTitle
{
	const char *Title;
	const char *SecondName;  // names an extra autoload section; null when none
};

// Data sets: the editions the program tells apart.
constexpr int NumDataSets = 15;
constexpr int DataSetNotGameData = 14;

// The known data-file names, in search order; index 0 is the "-iwad" file.
constexpr int NumDataFileNames = 14;
const char *D_DataFileName(int index);

// The title of a data set ("" for an unknown index).
const char *D_DataSetTitle(int dataSet);
// The whole title record; null for an unknown index or data set 14.
const FDataSetTitle *D_DataSetTitleRecord(int dataSet);

// The candidates of one search: a slot per file name. A slot with an empty
// path is still free; its data set says what a file of that name held.
struct FGameDataSearch
{
	struct FSlot
	{
		FRefString Path;
		int DataSet = DataSetNotGameData;
	};
	FRefString FirstName;  // name 0: the "-iwad" file, empty when none
	FSlot Slots[NumDataFileNames];
};

// The path with every "$name" replaced by the program directory: "$progdir"
// always, another name only while the program directory is known.
FRefString D_SubstitutePathVariables(const char *path);
// Fills the free slots from the files of one directory ("" is the working
// directory); returns how many it filled.
int D_ScanDirectoryForGameData(const char *directory, FGameDataSearch &search);
// The data set (0-14) a file holds, by the marker lumps of its directory.
int D_ClassifyDataFile(const char *path);

// Chooses the game data ("-iwad", the IWADSearch.Directories of the
// configuration, the picker), puts the package and the chosen files on the
// load list and applies the data set. Returns the data set.
int D_ChooseGameData(const char *packagePath);
// Takes the game mode, profile and map-definition set of a data set; data
// set 14 only sets the game mode.
void D_ApplyDataSet(int dataSet);

// Set by the chosen data set.
extern int GameMode;          // 0-4, read by the intermission, the finale and the level flow
extern int MapDefinitionSet;  // which built-in map definitions apply
extern int GameDataSet;       // the data set, for its title record

// The game's name by game type ("Tesk", "Morvane", "Talvo", "Vendil"); "" for
// any other type.
const char *D_GameName(uint32_t gameType);

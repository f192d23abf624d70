// Game data discovery, as the platform's game-data picker sees it.
#pragma once

// One game data file found during the search.
struct FGameDataCandidate
{
	const char *Path;
	int DataSet;  // index into the data-set table
};

// The title of a data set ("" for an unknown index).
const char *D_DataSetTitle(int dataSet);

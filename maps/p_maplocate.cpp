// Finding a map: in the lump directory after a marker of its name, as a map
// WAD "maps/<name>.wad" inside a loaded package, or as a WAD file the local
// user named with "file:". A map WAD's directory comes from outside and is
// read with every count and offset checked against the file.
#include <cstring>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "maps/p_setup.h"

const char *const MapLumpNames[ML_COUNT] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS",
	"NODES", "SECTORS", "REJECT", "BLOCKMAP", "BEHAVIOR"};

namespace
{
// Paths the local user opened; a "file:" name from anywhere else (a net
// command, a map definition, a script) must not reach the file system.
std::vector<std::string> RegisteredMapFiles;

constexpr EMapLump RequiredLumps[] = {ML_THINGS, ML_LINEDEFS, ML_SIDEDEFS, ML_VERTEXES, ML_SECTORS};

int MapLumpIndex(const char *name8)
{
	for (int i = 0; i < ML_COUNT; ++i)
	{
		if (W_CompareNoCaseN(name8, MapLumpNames[i], 8) == 0)
			return i;
	}
	return -1;
}

bool HasRequiredLumps(const FMapRecord &record)
{
	for (EMapLump lump : RequiredLumps)
	{
		if (!record.Lumps[lump].Present)
			return false;
	}
	return true;
}

// Takes the map lumps that follow the marker, in any order, up to the first
// other name or a repeated one.
template <class NameAt, class Place>
void CollectMapLumps(FMapRecord &record, int first, int end, NameAt nameAt, Place place)
{
	for (int i = first; i < end; ++i)
	{
		char name[9] = {};
		nameAt(i, name);
		const int index = MapLumpIndex(name);
		if (index < 0 || record.Lumps[index].Present)
			return;
		record.Lumps[index].Present = true;
		place(i, record.Lumps[index]);
	}
}

FMapRecord *FindInDirectory(const char *mapName)
{
	if (strlen(mapName) > 8)
		return nullptr;
	std::vector<int> markers;
	int cursor = 0;
	for (int lump; (lump = W_NextMatch(mapName, &cursor, false)) >= 0;)
		markers.push_back(lump);
	// The last-loaded marker with a whole map after it wins.
	for (auto it = markers.rbegin(); it != markers.rend(); ++it)
	{
		const int marker = *it;
		const int file = W_LumpFile(marker);
		auto record = new FMapRecord;
		record->Name = mapName;
		record->MarkerLump = marker;
		CollectMapLumps(
			*record, marker + 1, W_LumpCount(),
			[file](int lump, char *name) {
				if (W_LumpFile(lump) == file)
					W_LumpName(name, lump);
			},
			[](int lump, FMapLumpInfo &info) {
				info.LumpNum = lump;
				info.Size = W_LumpLength(lump);
			});
		if (HasRequiredLumps(*record))
		{
			record->Extended = record->Lumps[ML_BEHAVIOR].Present;
			return record;
		}
		delete record;
	}
	return nullptr;
}

bool ReadLE32(FileReader &reader, int32_t &value)
{
	uint8_t bytes[4];
	if (reader.Read(bytes, 4) != 4)
		return false;
	value = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
	return true;
}

// A map WAD: its first lump is the marker, whatever its name; the map lumps
// follow. Null when the directory does not fit the file or holds no map.
FMapRecord *ReadMapWad(FileReader *reader, bool owns, const char *mapName)
{
	auto fail = [&]() -> FMapRecord * {
		if (owns)
			delete reader;
		return nullptr;
	};
	const int32_t length = reader->GetLength();
	char magic[4];
	int32_t count = 0, directory = 0;
	if (reader->Seek(0, SEEK_SET) != 0 || reader->Read(magic, 4) != 4 || !ReadLE32(*reader, count) ||
	    !ReadLE32(*reader, directory))
		return fail();
	if ((memcmp(magic, "PWAD", 4) != 0 && memcmp(magic, "IWAD", 4) != 0) || count < 1 || directory < 12 ||
	    count > (length - directory) / 16)
		return fail();
	struct FEntry
	{
		int32_t Offset, Size;
		char Name[9];
	};
	// Bounded by the file's length through the check above.
	std::vector<FEntry> entries(static_cast<size_t>(count));
	if (reader->Seek(directory, SEEK_SET) != 0)
		return fail();
	for (FEntry &entry : entries)
	{
		memset(entry.Name, 0, sizeof(entry.Name));
		if (!ReadLE32(*reader, entry.Offset) || !ReadLE32(*reader, entry.Size) || reader->Read(entry.Name, 8) != 8)
			return fail();
		if (entry.Offset < 0 || entry.Size < 0 || entry.Offset > length || entry.Size > length - entry.Offset)
			return fail();
	}
	auto record = new FMapRecord;
	record->Name = mapName;
	record->File = reader;
	record->OwnsFile = owns;
	CollectMapLumps(
		*record, 1, count, [&entries](int i, char *name) { memcpy(name, entries[size_t(i)].Name, 8); },
		[&entries](int i, FMapLumpInfo &info) {
			info.Offset = entries[size_t(i)].Offset;
			info.Size = entries[size_t(i)].Size;
			info.LumpNum = -1;
		});
	if (!HasRequiredLumps(*record))
	{
		P_CloseMapRecord(record);
		return nullptr;
	}
	record->Extended = record->Lumps[ML_BEHAVIOR].Present;
	return record;
}

bool IsRegisteredFile(const char *path)
{
	for (const std::string &registered : RegisteredMapFiles)
	{
		if (registered == path)
			return true;
	}
	return false;
}

FMapRecord *OpenMapFile(const char *mapName)
{
	const char *path = mapName + 5;
	if (!IsRegisteredFile(path))
		return nullptr;
	FILE *file = fopen(path, "rb");
	if (file == nullptr)
		return nullptr;
	FileReader probe(file);
	const int32_t length = probe.MeasureFileLength();
	// The probe leaves the stream to the reader that covers the whole file.
	auto reader = new FileReader(file, length);
	return ReadMapWad(reader, true, mapName);
}

FMapRecord *FindPackagedMap(const char *mapName, const char *extension)
{
	std::string fullName = std::string("maps/") + mapName + extension;
	const int lump = W_FindFullName(fullName.c_str());
	if (lump < 0)
		return nullptr;
	if (strcmp(extension, ".map") == 0)
	{
		auto record = new FMapRecord;
		record->Name = mapName;
		record->MarkerLump = lump;
		record->BuildEngineMap = true;
		return record;
	}
	FMapRecord *record = ReadMapWad(W_ReopenLumpNum(lump), true, mapName);
	if (record != nullptr)
		record->MarkerLump = lump;
	return record;
}
}  // namespace

void P_RegisterMapFile(const char *path)
{
	if (path == nullptr || IsRegisteredFile(path))
		return;
	RegisteredMapFiles.emplace_back(path);
}

void P_ForgetMapFiles() { RegisteredMapFiles.clear(); }

FMapRecord *P_LocateMap(const char *mapName)
{
	if (mapName == nullptr || mapName[0] == '\0')
		return nullptr;
	if (W_CompareNoCaseN(mapName, "file:", 5) == 0)
		return OpenMapFile(mapName);
	if (FMapRecord *record = FindInDirectory(mapName))
		return record;
	if (FMapRecord *record = FindPackagedMap(mapName, ".wad"))
		return record;
	return FindPackagedMap(mapName, ".map");
}

void P_CloseMapRecord(FMapRecord *record)
{
	if (record == nullptr)
		return;
	if (record->OwnsFile)
		delete record->File;
	delete record;
}

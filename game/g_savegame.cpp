// Savegames: naming them, writing one as a PNG file with the game state in
// private chunks, reading one back into a new game, and the autosave slots.
//
// A savegame is written through the safe writer: it appears under its name
// only once every byte is on disk and reads back as a PNG, so a failed save
// never costs the player the savegame it was meant to replace. A savegame is
// outside data when read: every text is bounded, and only server settings may
// be changed by the settings it carries.
#include "game/g_save.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "console/c_cvars.h"
#include "console/c_infostrings.h"
#include "console/c_print.h"
#include "console/m_files.h"
#include "core/farchive.h"
#include "core/m_argv.h"
#include "core/m_png.h"
#include "core/m_random.h"
#include "core/stringtable.h"
#include "core/version.h"
#include "core/w_wad.h"
#include "game/d_net.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_snapshots.h"
#include "game/g_ticbuild.h"
#include "platform/i_error.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "scripting/p_script.h"
#include "scripting/p_scriptvars.h"
#include "ui/menus/m_menu.h"
#include "video/v_video.h"

CVAR(Bool, storesavepic, true, CVF_Saved | CVF_Global)
CVAR(Int, autosavenum, 0, CVF_Saved | CVF_Locked | CVF_Global)

bool SavegameInProgress;
FRefString LastSaveGameName;

namespace
{
// Texts a savegame identifies itself by; a reader refuses other engines and
// versions before it touches the game.
constexpr char SoftwareText[] = "Quorl " QUORL_VERSION_TEXT " (r" QUORL_REVISION_TEXT ")";
constexpr char EngineText[] = "QUORL";
constexpr char SaveVersionPrefix[] = "QUORLSAVE";
constexpr char SaveVersionText[] = "QUORLSAVE" QUORL_REVISION_TEXT;
// Savegames of this version or older hold a layout this reader cannot take.
constexpr int OldestRefusedVersion = 713;

constexpr int SavePictureWidth = 216;
constexpr int SavePictureHeight = 162;

constexpr uint32_t PlayTimeChunk = MakeChunkId('p', 't', 'I', 'c');
constexpr uint32_t DeferredScriptsChunk = MakeChunkId('a', 'c', 'S', 'd');
constexpr uint32_t SkillChunk = MakeChunkId('s', 'n', 'X', 't');

FRefString PendingLoadName;

// The script variable tables, each with its chunk.
struct FScriptVarTable
{
	uint32_t Chunk;
	int32_t *Values;
	int Count;
};
const FScriptVarTable ScriptVarTables[] = {
	{MakeChunkId('w', 'v', 'A', 'r'), ScriptWorldVars, NUM_WORLDVARS},
	{MakeChunkId('g', 'v', 'A', 'r'), ScriptGlobalVars, NUM_GLOBALVARS},
};

// The script array tables, each with its chunk.
struct FScriptArrayTable
{
	uint32_t Chunk;
	FScriptArray *Arrays;
	int Count;
};
const FScriptArrayTable ScriptArrayTables[] = {
	{MakeChunkId('w', 'a', 'R', 'r'), ScriptWorldArrays, NUM_WORLDARRAYS},
	{MakeChunkId('g', 'a', 'R', 'r'), ScriptGlobalArrays, NUM_GLOBALARRAYS},
};

struct FFileCloser
{
	void operator()(FILE *file) const { fclose(file); }
};
struct FPNGCloser
{
	void operator()(FPNGHandle *png) const { M_FreePNGHandle(png); }
};
using FFilePtr = std::unique_ptr<FILE, FFileCloser>;
using FPNGPtr = std::unique_ptr<FPNGHandle, FPNGCloser>;

// A chunk archive reads the stream under the handle's reader, which must take
// its position back afterwards on every way out.
struct FReaderResync
{
	FileReader *Reader;
	~FReaderResync() { Reader->RestoreFilePosition(); }
};

// The save directory with its separator: "-savedir" (an absolute one as given,
// a relative one inside the user directory), else "save/" in the user
// directory.
FRefString SaveDirectory()
{
	const char *dir = ProgramArgs.SwitchValue("-savedir");
	// An empty switch value would turn the separator into the root directory.
	if (dir == nullptr || dir[0] == '\0')
		return M_UserFilePath("save/", false);
	FRefString path = dir;
	const char last = dir[strlen(dir) - 1];
	if (last != '/' && last != '\\')
		path += '/';
	if (dir[0] == '/')
		return path;
	return M_UserFilePath(path.GetChars(), false);
}

// The directory a savegame is written into, made (0700) when missing, so the
// first save of a new installation does not fail. Failures surface when the
// file is created.
void MakeDirectoryOf(const char *path)
{
	const char *slash = strrchr(path, '/');
	if (slash == nullptr || slash == path)
		return;
	const FRefString dir(path, size_t(slash - path));
	struct stat info;
	if (stat(dir.GetChars(), &info) == 0)
		return;
	mkdir(dir.GetChars(), 0700);
}

// The C library's time text ("Www Mmm dd hh:mm:ss yyyy").
FRefString LocalTimeText()
{
	const time_t now = time(nullptr);
	struct tm local;
	char text[32] = {};
	if (localtime_r(&now, &local) == nullptr || asctime_r(&local, text) == nullptr)
		return FRefString("Thu Jan  1 00:00:00 1970");
	return FRefString(text, 24);
}

// "Creation Time": weekday, month and day, then the year, then the clock.
FRefString CreationTimeText()
{
	const FRefString text = LocalTimeText();
	FRefString result = text.LeftPart(10);
	result += text.MiddlePart(19, 5);
	result += text.MiddlePart(10, 9);
	return result;
}

void DeleteCurrentSnapshot()
{
	FLevelDef *def = LevelState.LevelDef;
	if (def == nullptr)
		return;
	delete def->Snapshot;
	def->Snapshot = nullptr;
}

// The length a level's name is stored with: the 8th character may be set with
// no terminator behind it.
uint8_t StoredNameLength(const FLevelDef *def)
{
	return def->MapName[7] != '\0' ? 8 : uint8_t(strlen(def->MapName));
}

bool WriteTextChunks(FILE *file, const char *description)
{
	FRefString comment;
	const int seconds = LevelState.HubTime / TICRATE;
	comment.Printf("%s - %s\ntime: %02d:%02d:%02d", LevelState.MapName, LevelState.LevelName, seconds / 3600,
		seconds % 3600 / 60, seconds % 60);
	const FRefString created = CreationTimeText();

	bool ok = M_PngWriteTextChunk(file, "Software", SoftwareText) &&
	          M_PngWriteTextChunk(file, "Engine", EngineText) &&
	          M_PngWriteTextChunk(file, "Quorl Save Version", SaveVersionText) &&
	          M_PngWriteTextChunk(file, "Title", description) &&
	          M_PngWriteTextChunk(file, "Current Map", LevelState.MapName) &&
	          M_PngWriteTextChunk(file, "Game WAD", W_FileCount() > 1 ? W_FileName(1) : "");
	const int mapFile = LevelState.MapLump >= 0 ? W_LumpFile(LevelState.MapLump) : -1;
	if (ok && mapFile > 1)
		ok = M_PngWriteTextChunk(file, "Map WAD", W_FileName(mapFile));
	return ok && M_PngWriteTextChunk(file, "Creation Time", created.GetChars()) &&
	       M_PngWriteTextChunk(file, "Comment", comment.GetChars());
}

bool WriteServerSettings(FILE *file)
{
	for (size_t size = 4096; size <= 1u << 20; size *= 2)
	{
		std::unique_ptr<uint8_t[]> text(new uint8_t[size]);
		uint8_t *cursor = text.get();
		if (C_WriteCVarInfoString(&cursor, text.get() + size, CVF_ServerInfo, false))
			return M_PngWriteTextChunk(file, "Important CVARs", reinterpret_cast<const char *>(text.get()));
	}
	return M_PngWriteTextChunk(file, "Important CVARs", "");
}

bool WritePlayTime(FILE *file)
{
	if (LevelState.HubTime == 0 && LevelState.LevelTime == 0)
		return true;
	const uint32_t values[2] = {uint32_t(TICRATE), uint32_t(LevelState.HubTime)};
	uint8_t data[8];
	for (int i = 0; i < 2; ++i)
	{
		for (int b = 0; b < 4; ++b)
			data[i * 4 + b] = uint8_t(values[i] >> (24 - 8 * b));
	}
	return M_AppendPNGChunk(file, PlayTimeChunk, data, sizeof(data));
}

void WriteDeferredScripts(FILE *file)
{
	bool any = false;
	for (int i = 0; i < G_LevelDefCount() && !any; ++i)
		any = G_LevelDefAt(i)->DeferredScripts != nullptr;
	if (!any)
		return;
	FPNGChunkArchive arc(file, DeferredScriptsChunk);
	for (int i = 0; i < G_LevelDefCount(); ++i)
	{
		FLevelDef *def = G_LevelDefAt(i);
		uint8_t length = StoredNameLength(def);
		if (def->DeferredScripts == nullptr || length == 0)
			continue;
		arc.SerializeByte(length);
		arc.Write(def->MapName, length);
		P_SerializeDeferredScripts(arc, def->DeferredScripts);
	}
	uint8_t end = 0;
	arc.SerializeByte(end);
	arc.Close();
}

void WriteScriptVars(FILE *file, const FScriptVarTable &table)
{
	int used = table.Count;
	while (used > 0 && table.Values[used - 1] == 0)
		--used;
	if (used == 0)
		return;
	FPNGChunkArchive arc(file, table.Chunk);
	for (int i = 0; i < used; ++i)
		arc.SerializeInt32(table.Values[i]);
	arc.Close();
}

// The arrays from the first to the last that holds entries, each as its entry
// count and its keys and values, all as counts (a negative value takes five
// bytes).
void WriteScriptArrays(FILE *file, const FScriptArrayTable &table)
{
	int first = 0;
	while (first < table.Count && table.Arrays[first].CountUsed() == 0)
		++first;
	if (first == table.Count)
		return;
	int last = table.Count - 1;
	while (table.Arrays[last].CountUsed() == 0)
		--last;
	FPNGChunkArchive arc(file, table.Chunk);
	arc.WritePackedCount(uint32_t(first));
	arc.WritePackedCount(uint32_t(last));
	for (int i = first; i <= last; ++i)
	{
		const FScriptArray &array = table.Arrays[i];
		arc.WritePackedCount(array.CountUsed());
		array.ForEach([&arc](int32_t key, int32_t value) {
			arc.WritePackedCount(uint32_t(key));
			arc.WritePackedCount(uint32_t(value));
		});
	}
	arc.Close();
}

// Everything after the picture up to the end chunk; false when a write
// failed. Errors of the archive layer propagate.
bool WriteSaveChunks(FILE *file, const char *description)
{
	if (!WriteTextChunks(file, description))
		return false;
	G_WriteHubStatsChunk(file);
	if (!WriteServerSettings(file) || !WritePlayTime(file))
		return false;
	G_WriteLevelSnapshots(file);
	FRandomStream::WriteState(file);
	WriteDeferredScripts(file);
	for (const FScriptVarTable &table : ScriptVarTables)
		WriteScriptVars(file, table);
	for (const FScriptArrayTable &table : ScriptArrayTables)
		WriteScriptArrays(file, table);
	if (GameFlow.PendingSkill >= 0)
	{
		const uint8_t skill = uint8_t(GameFlow.PendingSkill);
		if (!M_AppendPNGChunk(file, SkillChunk, &skill, 1))
			return false;
	}
	return M_FinishPNG(file) && ferror(file) == 0;
}

bool WriteSavePicture(FILE *file)
{
	if (!storesavepic || ScreenFrameBuffer == nullptr)
		return M_PngWriteStub(file);
	// The picture shows the bodies as the frames do.
	P_ApplyPlayerSkins();
	ScreenFrameBuffer->WriteSavePicture(Game.ConsolePlayerNumber, file, SavePictureWidth, SavePictureHeight);
	return ferror(file) == 0;
}

// The check before the written file takes its name: it must read as a PNG.
// The context is a flag that it sets when the file does not.
bool ReadsAsPNG(const char *path, void *context)
{
	FFilePtr file(fopen(path, "rb"));
	FPNGPtr png(file != nullptr ? M_PngOpenAndList(file.get()) : nullptr);
	if (png != nullptr)
		return true;
	*static_cast<bool *>(context) = true;
	return false;
}

// What a failed write says: the system's reason, or the step's own.
FRefString WriteFailure(int error, const char *fallback)
{
	return FRefString(error != 0 ? strerror(error) : fallback);
}

// Writes the whole file through the writer; false for any failure, with why,
// the old file then being as it was.
bool WriteAndCommit(FSafeFileWriter &writer, const char *description, FRefString &why)
{
	try
	{
		ArchiveVersion = SnapshotArchiveVersion;
		errno = 0;
		if (!WriteSavePicture(writer.File()) || !WriteSaveChunks(writer.File(), description))
		{
			why = WriteFailure(errno, "its data could not be written");
			writer.Abort();
			return false;
		}
	}
	catch (const CRecoverableError &error)
	{
		writer.Abort();
		why = error.GetMessage();
		return false;
	}
	bool unreadable = false;
	errno = 0;
	if (writer.Commit(ReadsAsPNG, &unreadable))
		return true;
	why = unreadable ? FRefString("the written file does not read back") : WriteFailure(errno, "it could not be put in place");
	return false;
}

// ---- Reading ---------------------------------------------------------------

// The version number of "QUORLSAVE<n>", or -1 when the text is missing, has
// anything but digits after the prefix, or names a version this reader
// cannot take: one too old, or one newer than its own (a number too long to
// be a version at all among them).
int SaveVersionOf(const FPNGHandle *png)
{
	std::unique_ptr<char[]> text(M_PngGetTextChunk(png, "Quorl Save Version"));
	const size_t prefix = sizeof(SaveVersionPrefix) - 1;
	if (text == nullptr || strncmp(text.get(), SaveVersionPrefix, prefix) != 0)
		return -1;
	const char *digits = text.get() + prefix;
	int version = 0;
	for (const char *c = digits; *c != '\0'; ++c)
	{
		if (*c < '0' || *c > '9')
			return -1;
		version = version * 10 + (*c - '0');
		if (version > SnapshotArchiveVersion)
			return -1;
	}
	if (*digits == '\0' || version <= OldestRefusedVersion)
		return -1;
	return version;
}

// Steps before the game is touched: a refusal prints why and leaves the
// running game alone.
bool CheckSaveIdentity(const FPNGHandle *png)
{
	std::unique_ptr<char[]> engine(M_PngGetTextChunk(png, "Engine"));
	if (engine == nullptr)
	{
		C_Print("Savegame is from an incompatible version\n");
		return false;
	}
	if (strcmp(engine.get(), EngineText) != 0)
	{
		C_Print("Savegame is from another Quorl-based engine: %s\n", engine.get());
		return false;
	}
	const int version = SaveVersionOf(png);
	if (version < 0)
	{
		C_Print("Savegame is from an incompatible version\n");
		return false;
	}
	ArchiveVersion = version;
	return true;
}

void ReadServerSettings(const FPNGHandle *png)
{
	std::unique_ptr<char[]> text(M_PngGetTextChunk(png, "Important CVARs"));
	if (text == nullptr)
		return;
	const uint8_t *cursor = reinterpret_cast<const uint8_t *>(text.get());
	C_ReadCVarInfoString(&cursor, cursor + strlen(text.get()) + 1, CVF_ServerInfo);
}

uint32_t BigEndian32(const uint8_t *bytes)
{
	return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

void ReadPlayTime(FPNGHandle *png)
{
	LevelState.HubTime = 0;
	uint8_t data[8];
	if (M_PngSeekChunk(png, PlayTimeChunk) != sizeof(data) || png->File->Read(data, sizeof(data)) != sizeof(data))
		return;
	const int64_t rate = int32_t(BigEndian32(data));
	const int64_t time = int32_t(BigEndian32(data + 4));
	if (rate <= 0)
		return;
	LevelState.HubTime = int32_t(time * TICRATE / rate);
}

void ReadDeferredScripts(FPNGHandle *png)
{
	for (int i = 0; i < G_LevelDefCount(); ++i)
		P_FreeDeferredScripts(G_LevelDefAt(i)->DeferredScripts);
	P_FreeDeferredScripts(G_FindLevelDef(nullptr)->DeferredScripts);
	const uint32_t length = M_PngSeekChunk(png, DeferredScriptsChunk);
	if (length == 0)
		return;
	FReaderResync resync{png->File};
	FPNGChunkArchive arc(png->File->GetFile(), DeferredScriptsChunk, length);
	for (;;)
	{
		uint8_t nameLength = 0;
		arc.SerializeByte(nameLength);
		if (nameLength == 0)
			return;
		char name[256] = {};
		arc.Read(name, nameLength);
		P_SerializeDeferredScripts(arc, G_FindLevelDef(name)->DeferredScripts);
	}
}

void ReadScriptVars(FPNGHandle *png, const FScriptVarTable &table)
{
	memset(table.Values, 0, sizeof(int32_t) * size_t(table.Count));
	const uint32_t length = M_PngSeekChunk(png, table.Chunk);
	if (length == 0)
		return;
	FReaderResync resync{png->File};
	FPNGChunkArchive arc(png->File->GetFile(), table.Chunk, length);
	const uint32_t stored = arc.BytesLeft() / sizeof(int32_t);
	const int count = stored < uint32_t(table.Count) ? int(stored) : table.Count;
	for (int i = 0; i < count; ++i)
		arc.SerializeInt32(table.Values[i]);
}

void ReadScriptArrays(FPNGHandle *png, const FScriptArrayTable &table)
{
	const uint32_t length = M_PngSeekChunk(png, table.Chunk);
	if (length == 0)
		return;
	FReaderResync resync{png->File};
	FPNGChunkArchive arc(png->File->GetFile(), table.Chunk, length);
	const uint32_t first = arc.ReadPackedCount();
	const uint32_t last = arc.ReadPackedCount();
	if (first > last || last >= uint32_t(table.Count))
		I_RaiseError("Script arrays %u to %u do not exist", first, last);
	for (uint32_t i = first; i <= last; ++i)
	{
		// An entry takes at least two bytes: no count can ask for more
		// entries than the chunk holds.
		const uint32_t entries = arc.ReadPackedCount();
		if (entries > arc.BytesLeft() / 2)
			I_RaiseError("Script array %u claims %u entries", i, entries);
		FScriptArray &array = table.Arrays[i];
		for (uint32_t e = 0; e < entries; ++e)
		{
			const int32_t key = int32_t(arc.ReadPackedCount());
			array[key] = int32_t(arc.ReadPackedCount());
		}
	}
}

void ReadPendingSkill(FPNGHandle *png)
{
	GameFlow.PendingSkill = -1;
	uint8_t skill = 0;
	if (M_PngSeekChunk(png, SkillChunk) == 1 && png->File->Read(&skill, 1) == 1)
		GameFlow.PendingSkill = skill;
}

// From the hub statistics on the running game is being replaced: an error here
// propagates and ends the game.
void RestoreGame(FPNGHandle *png, const char *mapName)
{
	G_ReadHubStatsChunk(png);
	BotController.RemoveAllBots(true);
	ReadServerSettings(png);
	ReadPlayTime(png);
	G_ReadLevelSnapshots(png);
	FRandomStream::ReadState(png);
	ReadDeferredScripts(png);

	GameFlow.LoadingSavegame = true;
	try
	{
		G_BeginNewGame(mapName, false);
	}
	catch (...)
	{
		GameFlow.LoadingSavegame = false;
		throw;
	}
	GameFlow.LoadingSavegame = false;

	for (const FScriptVarTable &table : ScriptVarTables)
		ReadScriptVars(png, table);
	P_ClearWorldArrays();
	P_ClearGlobalArrays();
	for (const FScriptArrayTable &table : ScriptArrayTables)
		ReadScriptArrays(png, table);
	ReadPendingSkill(png);
	DeleteCurrentSnapshot();
}

// True when the game was replaced by the savegame.
bool LoadSaveGame(const char *path)
{
	FFilePtr file(fopen(path, "rb"));
	if (file == nullptr)
	{
		C_Print("Could not read savegame '%s'\n", path);
		return false;
	}
	FPNGPtr png(M_PngOpenAndList(file.get()));
	if (png == nullptr)
	{
		C_Print("'%s' is not a valid (PNG) savegame\n", path);
		return false;
	}
	ArchiveVersion = 0;
	if (!CheckSaveIdentity(png.get()) || !G_CheckSaveGameWads(png.get(), true))
		return false;
	std::unique_ptr<char[]> mapName(M_PngGetTextChunk(png.get(), "Current Map"));
	if (mapName == nullptr)
	{
		C_Print("Savegame is missing the current map\n");
		return false;
	}
	RestoreGame(png.get(), mapName.get());
	return true;
}
}  // namespace

FRefString G_MakeSaveFileName(const char *prefix, int slot)
{
	FRefString path = SaveDirectory();
	if (slot < 0)
		path += prefix;
	else
		path.AppendPrintf("%s%d.qls", prefix, slot);
	return path;
}

bool G_CheckSaveGameWads(const FPNGHandle *png, bool print)
{
	bool allLoaded = true;
	for (const char *key : {"Game WAD", "Map WAD"})
	{
		std::unique_ptr<char[]> name(M_PngGetTextChunk(png, key));
		if (name == nullptr || W_FindFile(name.get()) >= 0)
			continue;
		if (print)
			C_Print(allLoaded ? "This savegame needs these wads:\n%s" : ", %s", name.get());
		allLoaded = false;
	}
	if (!allLoaded && print)
		C_Print("\n");
	return allLoaded;
}

void G_RequestSaveGame(const char *fileName, const char *description)
{
	if (SaveRequested || Game.PendingAction == GA_SaveGame)
	{
		C_Print("A game save is still pending.\n");
		return;
	}
	SaveFileName = fileName;
	memset(SaveDescription, 0, sizeof(SaveDescription));
	strncpy(SaveDescription, description, sizeof(SaveDescription) - 1);
	SaveRequested = true;
}

void G_RequestLoadGame(const char *fileName)
{
	if (fileName == nullptr)
		return;
	PendingLoadName = fileName;
	Game.PendingAction = GA_LoadGame;
}

void G_WriteSaveGame(bool forMenu, const char *fileName, const char *description)
{
	const FRefString path = Game.DemoPlayback ? G_MakeSaveFileName("demosave.qls", -1) : FRefString(fileName);
	SavegameInProgress = true;
	G_StoreLevelSnapshot();
	MakeDirectoryOf(path.GetChars());

	FSafeFileWriter writer(path.GetChars());
	if (writer.File() == nullptr)
	{
		C_Print("Could not create savegame '%s': %s\n", path.GetChars(), strerror(errno));
		DeleteCurrentSnapshot();
		SavegameInProgress = false;
		return;
	}
	FRefString why;
	if (WriteAndCommit(writer, description, why))
	{
		M_UpdateSaveList(path.GetChars(), description, forMenu);
		C_Print("%s (%s)\n", LANG_Lookup("GGSAVED"), path.GetChars());
		LastSaveGameName = path;
	}
	else
	{
		C_PrintAtLevel(PL_GENERAL, "Save failed: %s: %s\n", path.GetChars(), why.GetChars());
	}
	DeleteCurrentSnapshot();
	SavegameInProgress = false;
}

void G_ReadSaveGame()
{
	Game.PendingAction = GA_Nothing;
	Game.DemoPlayback = false;
	const FRefString path = PendingLoadName;
	PendingLoadName = "";
	// The last good savegame stays what the next death reloads until this one
	// has loaded: another file that fails must not cost the player that save.
	SavegameInProgress = true;
	bool loaded = false;
	try
	{
		loaded = LoadSaveGame(path.GetChars());
	}
	catch (...)
	{
		SavegameInProgress = false;
		throw;
	}
	SavegameInProgress = false;
	if (loaded)
	{
		LastSaveGameName = path;
		return;
	}
	// The last savegame itself failing is no longer one to go back to: the
	// next death restarts the map instead of failing again.
	if (strcmp(LastSaveGameName.GetChars(), path.GetChars()) == 0)
		LastSaveGameName = "";
}

void G_PerformAutosave()
{
	const int count = autosavecount > 0 ? int(autosavecount) : 1;
	const int slot = (autosavenum + 1) % count;
	autosavenum.SetValueImmediate(UCVarValue::FromInt(slot), CVAR_Int);
	const FRefString path = G_MakeSaveFileName("auto", slot);
	FRefString description = "Autosave ";
	description += LocalTimeText().MiddlePart(4, 12);
	G_WriteSaveGame(false, path.GetChars(), description.GetChars());
}

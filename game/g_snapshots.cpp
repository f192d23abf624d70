// Level snapshots and hub statistics: the archive of the current level's
// state, the snapshots that keep the levels of a hub as they were left, the
// statistics of a hub's finished levels, and the savegame chunks that carry
// both.
//
// Everything read back comes from a savegame or from memory that a savegame
// may have filled, so every count is checked against the bytes that hold it
// and every class against what it must be before anything is built from it.
#include "game/g_snapshots.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "core/dthinker.h"
#include "core/farchive.h"
#include "core/fcompressedfile.h"
#include "core/files.h"
#include "core/m_png.h"
#include "core/tarray.h"
#include "core/w_lumpname.h"
#include "game/d_net.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "maps/p_saveg.h"
#include "maps/p_setup.h"
#include "platform/i_error.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "render/r_translate.h"
#include "scripting/p_scriptvars.h"
#include "ui/menus/am_automap.h"
#include "ui/statusbar/sbar.h"
#include "video/v_texture.h"

// Passes the state of the level being played through one routine for both directions,
// G_ArchiveLevelState, and keeps the result as a compressed image on the level's definition.
// G_StoreLevelSnapshot makes the image; G_RestoreLevelSnapshot takes it off the definition and
// reads it with ArchiveVersion set to the image's own version. The savegame functions move those
// images between the definitions and PNG chunks. HubStats is the other shared state:
// G_UpdateHubStats gathers one record per finished hub level, sums them when the hub is done and
// empties the list.
int32_t ArchiveVersion;

namespace
{
// The case of the letters matters to PNG: a small first letter marks a chunk that other readers
// may skip, and the third letter has to be a capital. These ids must stay as they are for existing
// savegames to be found.
constexpr uint32_t HubStatsChunk = MakeChunkId('h', 'u', 'B', 's');
constexpr uint32_t SnapshotChunk = MakeChunkId('s', 'n', 'A', 'p');
constexpr uint32_t DefaultSnapshotChunk = MakeChunkId('d', 's', 'N', 'p');
constexpr uint32_t VisitedChunk = MakeChunkId('v', 'i', 'S', 't');
constexpr uint32_t ClassChoiceChunk = MakeChunkId('r', 'c', 'L', 's');
constexpr uint32_t PlayerClassChunk = MakeChunkId('p', 'c', 'L', 's');

// As the end mark takes this number, slot 65535 can't be stored, and WriteScriptTranslations stops
// short of it.
constexpr uint16_t TranslationListEnd = 0xFFFF;
constexpr int TranslationEntries = 256;
constexpr uint8_t PlayerListEnd = 255;
// Room for the longest name a length byte can announce, 255 characters, and the terminator.
constexpr size_t NameBufferSize = 256;

// One stored level-end record: 130 32-bit words, the ones between the two
// name offsets being characters, the rest little-endian numbers.
constexpr size_t HubEntrySize = sizeof(FLevelEndInfo);
constexpr size_t HubEntryWords = HubEntrySize / 4;
constexpr size_t HubNamesBegin = offsetof(FLevelEndInfo, CurrentMap);
constexpr size_t HubNamesEnd = offsetof(FLevelEndInfo, TotalMonsters);
static_assert(HubEntrySize == 520 && HubNamesBegin % 4 == 0 && HubNamesEnd % 4 == 0);

// Holds at most one record per level number; StoreHubEntry keeps it so.
TArray<FLevelEndInfo> HubStats;

// A chunk archive reads the stream beneath the handle's reader, which must
// take its position from the stream afterwards, on every way out.
struct FReaderResync
{
	FileReader *Reader;
	~FReaderResync() { Reader->RestoreFilePosition(); }
};

FLevelDef *DefaultRecord()
{
	return G_FindLevelDef(nullptr);
}

FLevelDef *CurrentLevelDef()
{
	return G_FindLevelDef(LevelState.MapName);
}

// Only a definition of a real map, or the record that stands for every map
// without one, may hold a snapshot worth reading.
bool MayHoldSnapshot(const FLevelDef *level)
{
	return level->MapName[0] != '\0' || level == DefaultRecord();
}

// Clearing the pointer lets the function run again on the same definition without harm;
// ReadSnapshotInto and G_StoreLevelSnapshot call it whether or not there is a snapshot.
void DeleteSnapshot(FLevelDef *level)
{
	delete level->Snapshot;
	level->Snapshot = nullptr;
}

// Every definition, the default record last.
template <typename FVisit>
void ForEachLevelDef(FVisit visit)
{
	for (int i = 0; i < G_LevelDefCount(); ++i)
		visit(G_LevelDefAt(i));
	visit(DefaultRecord());
}

uint8_t MapNameLength(const FLevelDef *level)
{
	// Counts no further than eight characters, so a name that fills all eight needs no terminator.
	return uint8_t(strnlen(level->MapName, 8));
}

// No terminator is written: MAP01 takes six bytes, the length 5 and five characters. A definition
// without a name writes a single 0, which ReadVisitedChunk would take for the end of its list.
void WriteMapName(FArchive &arc, const FLevelDef *level)
{
	uint8_t length = MapNameLength(level);
	arc.SerializeByte(length);
	arc.Write(level->MapName, length);
}

// A length byte and that many characters, into a buffer that holds any.
void ReadMapName(FArchive &arc, char (&name)[NameBufferSize])
{
	uint8_t length = 0;
	arc.SerializeByte(length);
	arc.Read(name, length);
	name[length] = '\0';
}

void ArchiveSkyName(FArchive &arc, char (&sky)[9])
{
	if (arc.IsStoring())
	{
		arc.WriteNameRef(sky);
		return;
	}
	const char *name = arc.ReadNameRef();
	// A missing name is read as an empty one, and the copy is bounded to the eight characters and
	// terminator that the buffer holds.
	W_CopyName8(sky, name != nullptr ? name : "", ENameCopy::Text);
}

// Only whether the array exists goes into the archive, not its contents. Loading drops the present
// array in either case and allocates a new one if the stored level had one.
void ArchiveSectorScrolls(FArchive &arc)
{
	uint8_t present = LevelState.SectorScrolls != nullptr ? 1 : 0;
	arc.SerializeByte(present);
	if (arc.IsStoring())
		return;
	delete[] LevelState.SectorScrolls;
	LevelState.SectorScrolls = nullptr;
	if (present != 0)
		LevelState.AllocSectorScrolls(0);
}

// Writes a sparse list of slot number and table, closed by the end mark. Empty slots and tables
// that change nothing are left out, so the numbers may have gaps and the reader can't count on
// them being consecutive.
void WriteScriptTranslations(FArchive &arc)
{
	for (unsigned int slot = 0; slot < R_ScriptTranslations.Size() && slot < TranslationListEnd; ++slot)
	{
		FTranslationTable *table = R_ScriptTranslations[slot];
		if (table == nullptr || table->IsIdentity())
			continue;
		uint16_t number = uint16_t(slot);
		arc.SerializeInt16(number);
		table->Serialize(arc);
	}
	uint16_t end = TranslationListEnd;
	arc.SerializeInt16(end);
}

void ReadScriptTranslations(FArchive &arc)
{
	for (;;)
	{
		uint16_t slot = 0;
		arc.SerializeInt16(slot);
		if (slot == TranslationListEnd)
			return;
		if (slot >= R_ScriptTranslations.Size())
			R_ScriptTranslations.Resize(slot + 1u);
		// The reference is taken after the Resize because growing the array may move its storage.
		FTranslationTable *&table = R_ScriptTranslations[slot];
		if (table == nullptr)
			table = FTranslationTable::Alloc(TranslationEntries);
		if (table == nullptr)
			I_RaiseError("Could not make script translation %u\n", unsigned(slot));
		table->Serialize(arc);
		if (table->NumEntries > TranslationEntries)
			I_RaiseError("Script translation %u has %d entries; at most %d are allowed\n", unsigned(slot),
			             table->NumEntries, TranslationEntries);
	}
}

// A morphed player's own body waits, unlinked from the player, as the tracer
// of the body the player wears.
bool IsReservedTrueBody(const DThinker *pawn)
{
	for (int number = 0; number < MAXPLAYERS; ++number)
	{
		const FPlayer &player = G_Players[number];
		if (G_PlayerInGame[number] && player.morphTimeLeft != 0 && player.body != nullptr &&
		    player.body->seektarget == pawn)
			return true;
	}
	return false;
}

// Bodies that no present player owns any longer: the snapshot stored them
// for players who have since left or lost them.
void DestroyOrphanPlayerBodies()
{
	// The bodies are gathered first and destroyed afterwards, since destroying one during the walk
	// would change the thinkers being walked.
	std::vector<DThinker *> orphans;
	FThinkerWalker walker(&APlayerPawn::StaticClass, MAX_STATNUM + 1);
	for (DThinker *thinker = walker.Next(); thinker != nullptr; thinker = walker.Next())
	{
		const FPlayer *player = static_cast<APlayerPawn *>(thinker)->playerrecord;
		// The record's index is worked out from its address, with -1 for no record. The order of
		// the tests below matters: the range is checked before the record is read or the index is
		// used on G_PlayerInGame.
		const ptrdiff_t number = player != nullptr ? player - G_Players : -1;
		const bool orphan = number < 0 || number >= MAXPLAYERS || player->body == nullptr || !G_PlayerInGame[number];
		if (orphan && !IsReservedTrueBody(thinker))
			orphans.push_back(thinker);
	}
	for (DThinker *thinker : orphans)
		thinker->Destroy();
}

// The record's words in their stored byte order.
void EncodeHubEntry(const FLevelEndInfo &entry, uint8_t (&bytes)[HubEntrySize])
{
	// Copies the whole record so that the name characters are in place, then rewrites the other
	// words low byte first. The number 0x01020304 is stored as 04 03 02 01 whatever the machine's
	// own order.
	memcpy(bytes, &entry, HubEntrySize);
	for (size_t word = 0; word < HubEntryWords; ++word)
	{
		const size_t at = word * 4;
		if (at >= HubNamesBegin && at < HubNamesEnd)
			continue;
		uint32_t value;
		memcpy(&value, reinterpret_cast<const uint8_t *>(&entry) + at, 4);
		for (int i = 0; i < 4; ++i)
			bytes[at + i] = uint8_t(value >> (8 * i));
	}
}

// The mirror of EncodeHubEntry: both must skip the same words, or names would be byte-swapped on
// big-endian machines.
void DecodeHubEntry(const uint8_t (&bytes)[HubEntrySize], FLevelEndInfo &entry)
{
	uint8_t *raw = reinterpret_cast<uint8_t *>(&entry);
	memcpy(raw, bytes, HubEntrySize);
	for (size_t word = 0; word < HubEntryWords; ++word)
	{
		const size_t at = word * 4;
		if (at >= HubNamesBegin && at < HubNamesEnd)
			continue;
		uint32_t value = 0;
		for (int i = 0; i < 4; ++i)
			value |= uint32_t(bytes[at + i]) << (8 * i);
		memcpy(raw + at, &value, 4);
	}
}

bool IsHub(int cluster)
{
	return (G_FindClusterDef(cluster)->Flags & CLUSTER_Hub) != 0;
}

void StoreHubEntry(const FLevelEndInfo &info)
{
	FLevelEndInfo entry = info;
	// In a stored record the Cluster field holds the level's number instead, which serves as the
	// key. Finishing a level a second time therefore replaces its record and doesn't count it
	// twice.
	entry.Cluster = LevelState.LevelNum;
	// In a single-player game the counts of player 0 come from the level state, not from the
	// record passed in.
	if (!Game.MultiplayerGame && deathmatch == 0)
	{
		entry.Players[0].Kills = LevelState.KilledMonsters;
		entry.Players[0].Items = LevelState.FoundItems;
		entry.Players[0].Secrets = LevelState.FoundSecrets;
	}
	for (FLevelEndInfo &stored : HubStats)
	{
		if (stored.Cluster == entry.Cluster)
		{
			stored = entry;
			return;
		}
	}
	HubStats.Push(entry);
}

// The sums start from zero because info describes the level just finished, whose record is already
// in HubStats. With 10 monsters in the first level and 15 in the last the total is 25; adding to
// info as it came would give 40.
void SumHubEntries(FLevelEndInfo &info)
{
	info.TotalMonsters = info.TotalItems = info.TotalSecrets = 0;
	for (FLevelEndPlayer &player : info.Players)
		player.Kills = player.Items = player.Secrets = 0;
	for (const FLevelEndInfo &stored : HubStats)
	{
		info.TotalMonsters += stored.TotalMonsters;
		info.TotalItems += stored.TotalItems;
		info.TotalSecrets += stored.TotalSecrets;
		for (int i = 0; i < MAXPLAYERS; ++i)
		{
			info.Players[i].Kills += stored.Players[i].Kills;
			info.Players[i].Items += stored.Players[i].Items;
			info.Players[i].Secrets += stored.Players[i].Secrets;
		}
	}
}

// A snapshot image from the chunk, given to the definition only once it is
// whole.
void ReadSnapshotInto(FArchive &arc, FLevelDef *level, int32_t version)
{
	auto snapshot = std::make_unique<FCompressedMemFile>();
	snapshot->Serialize(arc);
	DeleteSnapshot(level);
	level->Snapshot = snapshot.release();
	level->SnapshotVersion = version;
}

void ReadSnapshotChunk(FPNGHandle *png, uint32_t length, bool intoDefault)
{
	const uint32_t id = intoDefault ? DefaultSnapshotChunk : SnapshotChunk;
	// Declared before the archive so that it is destroyed after it: the reader takes its position
	// from the stream only when the archive is done with it. The other chunk readers keep the same
	// order.
	FReaderResync resync{png->File};
	FPNGChunkArchive arc(png->File->GetFile(), id, length);
	int32_t version = 0;
	arc.SerializeInt32(version);
	char name[NameBufferSize];
	// The name is read for the default chunk too, where it is empty, to get past it to the image;
	// there the chunk id alone decides where the snapshot goes.
	ReadMapName(arc, name);
	ReadSnapshotInto(arc, intoDefault ? DefaultRecord() : G_FindLevelDef(name), version);
}

void ReadVisitedChunk(FPNGHandle *png, uint32_t length)
{
	FReaderResync resync{png->File};
	FPNGChunkArchive arc(png->File->GetFile(), VisitedChunk, length);
	for (;;)
	{
		char name[NameBufferSize];
		ReadMapName(arc, name);
		if (name[0] == '\0')
			return;
		G_FindLevelDef(name)->Flags |= LEVEL_Visited;
	}
}

void ReadClassChoiceChunk(FPNGHandle *png, uint32_t length)
{
	FReaderResync resync{png->File};
	FPNGChunkArchive arc(png->File->GetFile(), ClassChoiceChunk, length);
	int8_t choices[MAXPLAYERS];
	// The chunk has one byte per player, so its length is the number of choices. A chunk of
	// another size fills only the players it covers, and the rest keep their values. The bytes are
	// signed, so a negative choice comes back unchanged.
	const uint32_t count = length < MAXPLAYERS ? length : MAXPLAYERS;
	arc.Read(choices, count);
	for (uint32_t i = 0; i < count; ++i)
		GameFlow.StoredClasses[i] = choices[i];
}

void ReadPlayerClassChunk(FPNGHandle *png, uint32_t length)
{
	FReaderResync resync{png->File};
	FPNGChunkArchive arc(png->File->GetFile(), PlayerClassChunk, length);
	for (;;)
	{
		uint8_t player = PlayerListEnd;
		arc.SerializeByte(player);
		// Ends at the written mark of 255 and equally at any other number outside the player
		// array, before it can be used as an index.
		if (player >= MAXPLAYERS)
			return;
		FObjectClass *type = arc.ReadClassRef();
		// No class at all is accepted and stored as null; a class that isn't derived from the
		// player pawn stops the load before it reaches bodyClass.
		if (type != nullptr && !type->IsDescendantOf(&APlayerPawn::StaticClass))
			I_RaiseError("Savegame gives player %u the class %s, which is no player class\n", unsigned(player),
			             type->TypeName.GetText());
		G_Players[player].bodyClass = type;
	}
}
}  // namespace

// The order of the calls is the format: storing and loading run through the same sequence, so a
// section that is moved, added or removed shifts everything behind it in images already saved. The
// parts work on global state, not on a level passed in, so the level concerned must be the current
// one.
void G_ArchiveLevelState(FArchive &arc, bool returning)
{
	FLevelState &state = LevelState;
	// Both flag words travel as one 64-bit number with Flags2 in the upper half, and are split
	// again only on loading.
	uint64_t flags = uint64_t(state.Flags2) << 32 | state.Flags;
	arc.SerializeInt64(flags);
	if (arc.IsLoading())
	{
		state.Flags = uint32_t(flags);
		state.Flags2 = uint32_t(flags >> 32);
	}

	// The time goes through a local so that it is read in every case, keeping the archive in step,
	// but applied only when the level isn't being returned to. A returning player keeps the total
	// that has run on meanwhile.
	int32_t totalTime = state.TotalTime;
	arc.SerializeInt32(state.FadeColor);
	arc.SerializeInt32(state.FoundSecrets).SerializeInt32(state.FoundItems).SerializeInt32(state.KilledMonsters);
	arc.SerializeFloat(state.Gravity).SerializeInt32(state.AirControl).SerializeFloat(state.TeamDamage);
	arc.SerializeInt32(state.LevelTime).SerializeInt32(totalTime);
	if (arc.IsLoading() && !returning)
		state.TotalTime = totalTime;

	ArchiveSkyName(arc, state.Sky1);
	ArchiveSkyName(arc, state.Sky2);
	// Only the names are archived; the textures are looked up again because they belong to the
	// running session.
	if (arc.IsLoading())
	{
		LevelSky1Texture = R_LookupTextureWarn(state.Sky1, USE_Wall);
		LevelSky2Texture = R_LookupTextureWarn(state.Sky2, USE_Wall);
		R_PrepareSky();
	}
	G_UpdateAirControl();

	ArchiveSectorScrolls(arc);

	FScriptModule::SerializeAll(arc);
	P_SerializeThinkersAndDecals(arc, returning);
	P_ArchiveMapState(arc);
	// Called when storing as well as when loading, despite its name.
	UnarchivePolyobjs(arc);
	P_ArchiveSoundsAndMusic(arc);
	if (StatusBar != nullptr)
		StatusBar->Serialize(arc);
	R_SerializeInterpolations(arc);

	// Read after the thinkers, so on loading the stored totals replace whatever these fields hold
	// by then.
	arc.SerializeInt32(state.TotalMonsters).SerializeInt32(state.TotalItems).SerializeInt32(state.TotalSecrets);

	if (arc.IsStoring())
		WriteScriptTranslations(arc);
	else
		ReadScriptTranslations(arc);

	R_SerializeCameraTextures(arc);
	AM_SerializeMarks(arc);

	// G_StoreLevelSnapshot always writes this section, and a returning load leaves it unread. That
	// works only because it comes last: anything placed behind it would be read from the wrong
	// position.
	if (!returning)
		P_SerializePlayerSlots(arc);
}

// The old snapshot goes first, even when no new one can be kept. The new one belongs to a local
// pointer until it is complete, so an error while archiving leaves the definition with none
// instead of half of one.
void G_StoreLevelSnapshot()
{
	FLevelDef *level = CurrentLevelDef();
	DeleteSnapshot(level);
	if (!MayHoldSnapshot(level))
		return;

	auto snapshot = std::make_unique<FCompressedMemFile>();
	snapshot->Open(nullptr, FFile::EWriting);
	{
		// The inner block ends the archive's life before the image it writes to is handed to the
		// definition.
		FArchive arc(*snapshot);
		G_ArchiveLevelState(arc, false);
		arc.Close();
	}
	level->SnapshotVersion = SnapshotArchiveVersion;
	level->Snapshot = snapshot.release();
}

void G_RestoreLevelSnapshot(bool returning)
{
	// The flag tells this entry's arrivals that they came back; an entry
	// without a snapshot must not inherit it from an earlier one.
	LevelState.SnapshotRestored = 0;
	FLevelDef *level = CurrentLevelDef();
	if (level->Snapshot == nullptr)
		return;
	// Restoring uses the snapshot up, whatever the outcome.
	std::unique_ptr<FCompressedMemFile> snapshot(level->Snapshot);
	level->Snapshot = nullptr;
	if (!MayHoldSnapshot(level))
		return;

	// Has to be set before the archive is read, because a snapshot may come from a savegame of
	// another version than the one in force.
	ArchiveVersion = level->SnapshotVersion;
	if (!snapshot->ReopenToRead())
		return;
	FArchive arc(*snapshot);
	arc.SetPlayerTravel(returning);
	G_ArchiveLevelState(arc, returning);
	LevelState.SnapshotRestored = 1;
	// Can only run once the thinkers and the player slots are in place, since it compares each
	// body with the current player records.
	DestroyOrphanPlayerBodies();
	arc.Close();
}

void G_ClearLevelSnapshots()
{
	ForEachLevelDef(DeleteSnapshot);
}

// Called for a finished level. Within a hub its record is stored in any case; with changeMode 0
// nothing more happens, and info stays as it was. Otherwise info is overwritten with the sums for
// the hub, and the list is emptied, also when the cluster is no hub.
void G_UpdateHubStats(int changeMode, int cluster, FLevelEndInfo *info)
{
	const bool hub = IsHub(cluster);
	if (hub)
		StoreHubEntry(*info);
	if (changeMode == 0)
		return;

	if (hub)
	{
		SumHubEntries(*info);
		const char *name = G_FindClusterDef(cluster)->ClusterName;
		if (name != nullptr)
		{
			// strncpy writes no terminator when the name fills the space, so the last byte is set
			// by hand.
			strncpy(LevelState.LevelName, name, sizeof(LevelState.LevelName) - 1);
			LevelState.LevelName[sizeof(LevelState.LevelName) - 1] = '\0';
		}
	}
	HubStats.Clear();
}

// The layout is a 32-bit count followed by that many records of 520 bytes. Loading replaces the
// whole list.
void G_ArchiveHubStats(FArchive &arc)
{
	int32_t count = int32_t(HubStats.Size());
	arc.SerializeInt32(count);
	uint8_t bytes[HubEntrySize];
	if (arc.IsStoring())
	{
		for (const FLevelEndInfo &entry : HubStats)
		{
			EncodeHubEntry(entry, bytes);
			arc.Write(bytes, HubEntrySize);
		}
		return;
	}

	if (count <= 0)
	{
		HubStats.Clear();
		return;
	}
	// Tested before the Resize, so a false count never leads to an allocation: three records need
	// 1560 bytes left in the archive. The product is formed in 64 bits because it can exceed 32.
	if (uint64_t(count) * HubEntrySize > arc.BytesLeft())
		I_RaiseError("Hub statistics claim %d levels, more than the savegame holds\n", count);
	HubStats.Resize(unsigned(count));
	for (FLevelEndInfo &entry : HubStats)
	{
		arc.Read(bytes, HubEntrySize);
		DecodeHubEntry(bytes, entry);
	}
}

void G_WriteHubStatsChunk(FILE *file)
{
	FPNGChunkArchive arc(file, HubStatsChunk);
	G_ArchiveHubStats(arc);
	arc.Close();
}

void G_ReadHubStatsChunk(FPNGHandle *png)
{
	// Length 0 stands for a chunk that isn't there, and the statistics then stay as they are. A
	// written chunk is never that short, as it holds at least the count.
	const uint32_t length = M_PngSeekChunk(png, HubStatsChunk);
	if (length == 0)
		return;
	FReaderResync resync{png->File};
	FPNGChunkArchive arc(png->File->GetFile(), HubStatsChunk, length);
	G_ArchiveHubStats(arc);
}

// Each chunk's archive is closed before the next one is opened on the same file. Chunks with
// nothing to say are left out, except for the player classes, which are written every time.
void G_WriteLevelSnapshots(FILE *file)
{
	for (int i = 0; i < G_LevelDefCount(); ++i)
	{
		FLevelDef *level = G_LevelDefAt(i);
		if (level->Snapshot == nullptr)
			continue;
		FPNGChunkArchive arc(file, SnapshotChunk);
		arc.SerializeInt32(level->SnapshotVersion);
		WriteMapName(arc, level);
		level->Snapshot->Serialize(arc);
		arc.Close();
	}

	FLevelDef *defaults = DefaultRecord();
	if (defaults->Snapshot != nullptr)
	{
		FPNGChunkArchive arc(file, DefaultSnapshotChunk);
		arc.SerializeInt32(defaults->SnapshotVersion);
		// Takes the place of the map name, so that ReadSnapshotChunk can read both kinds of
		// snapshot chunk with the same steps.
		uint8_t noName = 0;
		arc.SerializeByte(noName);
		defaults->Snapshot->Serialize(arc);
		arc.Close();
	}

	bool anyVisited = false;
	for (int i = 0; i < G_LevelDefCount(); ++i)
		anyVisited |= (G_LevelDefAt(i)->Flags & LEVEL_Visited) != 0;
	if (anyVisited)
	{
		FPNGChunkArchive arc(file, VisitedChunk);
		for (int i = 0; i < G_LevelDefCount(); ++i)
		{
			const FLevelDef *level = G_LevelDefAt(i);
			// A nameless entry would read as the list's end.
			if ((level->Flags & LEVEL_Visited) && MapNameLength(level) != 0)
				WriteMapName(arc, level);
		}
		uint8_t end = 0;
		arc.SerializeByte(end);
		arc.Close();
	}

	if (Game.MultiplayerGame)
	{
		FPNGChunkArchive arc(file, ClassChoiceChunk);
		for (int32_t choice : GameFlow.StoredClasses)
		{
			int8_t stored = int8_t(choice);
			arc.SerializeByte(stored);
		}
		arc.Close();
	}

	FPNGChunkArchive arc(file, PlayerClassChunk);
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (!G_PlayerInGame[i])
			continue;
		uint8_t number = uint8_t(i);
		arc.SerializeByte(number);
		arc.WriteClassRef(G_Players[i].bodyClass);
	}
	uint8_t end = PlayerListEnd;
	arc.SerializeByte(end);
	arc.Close();
}

// Drops the snapshots of the game played until now first, so levels the savegame doesn't mention
// end up without one. Each further chunk is optional.
void G_ReadLevelSnapshots(FPNGHandle *png)
{
	G_ClearLevelSnapshots();
	// There is one chunk per level. The search for the next one goes on from the reader's
	// position, which ReadSnapshotChunk has brought up to date by the time it returns.
	for (uint32_t length = M_PngSeekChunk(png, SnapshotChunk); length != 0;
	     length = M_PngSeekNextChunk(png, SnapshotChunk))
		ReadSnapshotChunk(png, length, false);

	if (const uint32_t length = M_PngSeekChunk(png, DefaultSnapshotChunk); length != 0)
		ReadSnapshotChunk(png, length, true);
	if (const uint32_t length = M_PngSeekChunk(png, VisitedChunk); length != 0)
		ReadVisitedChunk(png, length);
	if (const uint32_t length = M_PngSeekChunk(png, ClassChoiceChunk); length != 0)
		ReadClassChoiceChunk(png, length);
	if (const uint32_t length = M_PngSeekChunk(png, PlayerClassChunk); length != 0)
		ReadPlayerClassChunk(png, length);
}

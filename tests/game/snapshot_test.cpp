// Level snapshots and hub statistics: the level state through an archive, a
// level stored and restored with and without returning players, orphaned
// bodies after a restore, the hub statistics kept and summed, and the
// savegame chunks of both, written, read back and forged.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/dthinker.h"
#include "core/farchive.h"
#include "core/fcompressedfile.h"
#include "core/files.h"
#include "core/m_png.h"
#include "core/objectclass.h"
#include "core/w_wad.h"
#include "game/d_net.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_snapshots.h"
#include "maps/p_setup.h"
#include "platform/i_error.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "tests/support/mapwriter.h"
#include "tests/support/objectclasses.h"
#include "tests/support/playerclasses.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

// Stores level state, snapshots and hub statistics, changes or clears the globals they came from,
// then restores them and compares. FSnapshotWorld sets up a small map file, map definitions and
// one player for every test, and puts the globals back afterwards. Running places thinkers that
// ListsText later prints, and SetLevelFields fills the fields that LevelFieldsText prints, so a
// whole state is compared as one string. FPngStream carries chunks from the game's writers, or
// forged ones from AppendChunk, to its readers.
EXTERN_CVAR(Int, deathmatch)

namespace
{
using FBytes = std::vector<uint8_t>;

// A thinker whose only payload is a number, so a list can be recognised after a restore. Alive
// goes up in both constructors and down in the destructor, which shows whether an object was
// really freed and not just unlinked.
class DSnapThinker : public DThinker
{
	DECLARE_OBJECT_CLASS(DSnapThinker, DThinker)
public:
	DSnapThinker() { ++Alive; }
	explicit DSnapThinker(int32_t value) : DThinker(0), Value(value) { ++Alive; }
	~DSnapThinker() override { --Alive; }

	void Serialize(FArchive &arc) override
	{
		// One routine serves both saving and loading, so the base class data must come before
		// Value in both directions.
		Super::Serialize(arc);
		arc.SerializeInt32(Value);
	}

	int32_t Value = 0;
	static int Alive;
};
DEFINE_OBJECT_CLASS(DSnapThinker)
int DSnapThinker::Alive = 0;

// A body that remembers its player's number across an archive.
class ASnapPawn : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(ASnapPawn, APlayerPawn)
public:
	ASnapPawn() { playerrecord = nullptr; }

	void Serialize(FArchive &arc) override
	{
		Super::Serialize(arc);
		// The pointer is saved as an index into G_Players, with 255 for none: &G_Players[2] is
		// written as 2 and turned back into that address. While loading, the byte computed here is
		// overwritten by the one read.
		uint8_t owner = playerrecord != nullptr ? uint8_t(playerrecord - G_Players) : 255;
		arc.SerializeByte(owner);
		if (arc.IsLoading())
			playerrecord = owner < MAXPLAYERS ? &G_Players[owner] : nullptr;
	}
};
DEFINE_OBJECT_CLASS(ASnapPawn)

// Moves a new thinker into the main list of the stat, as one that has run.
template <class T> T *Place(T *thinker, int stat)
{
	thinker->ObjectFlags &= ~OF_FreshThinker;
	thinker->MoveToStatList(stat);
	return thinker;
}

DSnapThinker *Running(int stat, int32_t value)
{
	return Place(new DSnapThinker(value), stat);
}

// The values of every stat's test thinkers, as "stat:value value;".
std::string ListsText()
{
	std::string text;
	for (int stat = 0; stat <= MAX_STATNUM; ++stat)
	{
		// A stat without test thinkers adds nothing to the text. Value 1 in stat 32 and values 2
		// and 3 in stat 40 give "32: 1;40: 2 3;".
		FThinkerWalker walker(&DSnapThinker::StaticClass, stat);
		std::string line;
		for (DThinker *t = walker.Next(); t != nullptr; t = walker.Next())
			line += " " + std::to_string(static_cast<DSnapThinker *>(t)->Value);
		if (!line.empty())
			text += std::to_string(stat) + ":" + line + ";";
	}
	return text;
}

// Returns the message of a recoverable error, or an empty string when the action ends normally.
// Other exceptions pass through and fail the test.
std::string ErrorOf(const std::function<void()> &action)
{
	try
	{
		action();
	}
	catch (const CRecoverableError &error)
	{
		return error.GetMessage();
	}
	return "";
}

// Writes through an archive into memory and hands back the bytes.
FBytes ArchiveBytes(const std::function<void(FArchive &)> &write)
{
	FCompressedMemFile file;
	file.Open(nullptr, FFile::EWriting);
	FArchive arc(file);
	write(arc);
	// The copy is made before arc and file go out of scope, while the buffer still exists.
	return FBytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// Reads the bytes through an archive the way a savegame chunk is read.
void ReadArchiveBytes(const FBytes &bytes, const std::function<void(FArchive &)> &read)
{
	FILE *stream = tmpfile();
	fwrite(bytes.data(), 1, bytes.size(), stream);
	// Four more bytes follow the data, in the place where a PNG chunk has its CRC.
	fwrite("\0\0\0\0", 1, 4, stream);
	rewind(stream);
	try
	{
		// The archive lives inside the try block, so it is gone before the stream is closed,
		// whether read returns or throws.
		FPNGChunkArchive arc(stream, MakeChunkId('t', 'E', 's', 't'), uint32_t(bytes.size()));
		read(arc);
	}
	catch (...)
	{
		fclose(stream);
		throw;
	}
	fclose(stream);
}

// A savegame-like PNG stream: the stub picture, then whatever the writer adds.
class FPngStream
{
public:
	// The order matters: the picture comes first, the writer's chunks next and the end of the PNG
	// last. Only then is the stream rewound and its chunk list built, so chunks added later would
	// not be found.
	explicit FPngStream(const std::function<void(FILE *)> &write) : Stream(tmpfile())
	{
		M_PngWriteStub(Stream);
		write(Stream);
		M_FinishPNG(Stream);
		rewind(Stream);
		Png = M_PngOpenAndList(Stream);
	}
	~FPngStream()
	{
		M_FreePNGHandle(Png);
		fclose(Stream);
	}
	// The object owns both the stream and the handle; a copy would release them twice.
	FPngStream(const FPngStream &) = delete;
	FPngStream &operator=(const FPngStream &) = delete;

	// The data of the first chunk of that type; empty when there is none.
	FBytes Chunk(uint32_t id)
	{
		// The seek returns the chunk's length and leaves the file at its data. A result of 0
		// stands for a missing chunk, so an empty chunk looks the same; Count tells the two apart.
		const uint32_t length = M_PngSeekChunk(Png, id);
		FBytes bytes(length);
		if (length != 0)
			Png->File->Read(bytes.data(), int32_t(length));
		return bytes;
	}
	int Count(uint32_t id) const
	{
		int count = 0;
		for (const FPNGHandle::FChunk &chunk : Png->ChunkList)
			count += chunk.ID == id;
		return count;
	}

	FILE *Stream;
	FPNGHandle *Png;
};

void AppendChunk(FILE *file, const char *type, const FBytes &data)
{
	M_AppendPNGChunk(file, MakeChunkId(type[0], type[1], type[2], type[3]), data.data(), uint32_t(data.size()));
}

constexpr uint32_t Id(const char *type)
{
	return MakeChunkId(type[0], type[1], type[2], type[3]);
}

FBytes Concat(std::initializer_list<FBytes> parts)
{
	FBytes all;
	for (const FBytes &part : parts)
		all.insert(all.end(), part.begin(), part.end());
	return all;
}

// A string in the archive's form: count (length + 1) and text.
FBytes Text(const char *text)
{
	// One byte holds the count for the short names used here: "Actor" becomes 6 followed by its
	// five letters.
	const std::string string(text);
	FBytes bytes{uint8_t(string.size() + 1)};
	for (char c : string)
		bytes.push_back(uint8_t(c));
	return bytes;
}

// MAP01 and MAP02 lie in the hub cluster 1, MAP03 in cluster 2; MAP07 has no
// definition and so belongs to the default record.
const char *const MapInfo =
	"clusterdef 1 hub name \"The Hub\"\n"
	"clusterdef 2\n"
	"map MAP01 \"One\" cluster 1 levelnum 1\n"
	"map MAP02 \"Two\" cluster 1 levelnum 2\n"
	"map MAP03 \"Three\" cluster 2 levelnum 3\n";

class FSnapshotWorld : public ::testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		DThinker::ClearAllThinkers();
		// The globals have to be recorded before the lines below change them.
		State.Hold(G_Players).Hold(G_PlayerInGame).Keep(LevelState).Hold(Level).Keep(GameFlow);
		HoldOnePlayerClass(State);
		G_PlayerInGame[0] = 1;
		// TearDown deletes whatever this points to. Starting from null keeps it from freeing an
		// array that belongs to the state put back later.
		LevelState.SectorScrolls = nullptr;

		G_UnloadMapInfo();
		FWadListNode *files = nullptr;
		FWadWriter wad;
		wad.Lump("MAPINFO", MapInfo);
		AddClassicMap(wad, "MAP01", SquareRoomMap().Map);
		W_AppendFileList(&files, Dir.Write("maps.wad", wad.Build()).c_str());
		W_InitMultipleFiles(&files);
		G_ReadMapInfoText(W_FindLumpNum("MAPINFO"));
		G_SetLevelMapName("MAP01");
	}

	void TearDown() override
	{
		DThinker::ClearAllThinkers();
		// Checked right after the thinkers are cleared: any object a test left outside the lists
		// shows up here as a nonzero count.
		EXPECT_EQ(DSnapThinker::Alive, 0);
		// Mode 2 empties the list of hub entries, so none reach the next test.
		G_UpdateHubStats(2, 0, &LevelEndInfo);
		G_UnloadMapInfo();
		Wads.Clear();
		delete[] LevelState.SectorScrolls;
		Game.MultiplayerGame = false;
		deathmatch = 0;
	}

	// The players, the level state and flow, and the level (a test may give
	// it sectors of its own) come back as they were before the test.
	FScopedState State;

	FTempDir Dir;
};

class Snapshot : public FSnapshotWorld
{
};
class SnapshotChunks : public FSnapshotWorld
{
};
class HubStats : public FSnapshotWorld
{
};

// Nearly every field gets its own offset from the base, so fields swapped in the archive change
// the text. Tests store with base 0 and load over base 1000, which makes a field that was not
// loaded visible.
void SetLevelFields(int32_t base)
{
	LevelState.Flags = 0x11223344u + uint32_t(base);
	LevelState.Flags2 = 0x55667788u + uint32_t(base);
	LevelState.FadeColor = 0x102030u + uint32_t(base);
	LevelState.FoundSecrets = base + 1;
	LevelState.FoundItems = base + 2;
	LevelState.KilledMonsters = base + 3;
	LevelState.Gravity = 400.0f + float(base);
	LevelState.AirControl = 0x800 + base;
	LevelState.TeamDamage = 0.5f + float(base);
	LevelState.LevelTime = base + 4;
	LevelState.TotalTime = base + 5;
	LevelState.TotalMonsters = base + 6;
	LevelState.TotalItems = base + 7;
	LevelState.TotalSecrets = base + 8;
	snprintf(LevelState.Sky1, sizeof(LevelState.Sky1), "%s", base == 0 ? "SKY1" : "OTHER1");
	snprintf(LevelState.Sky2, sizeof(LevelState.Sky2), "%s", base == 0 ? "SKY2" : "OTHER2");
}

// The fields the level-state archive carries, total time aside.
std::string LevelFieldsText()
{
	const FLevelState &s = LevelState;
	char text[512];
	snprintf(text, sizeof(text), "%x %x %x %d %d %d %g %d %g %d %d %d %d %s %s", unsigned(s.Flags),
	         unsigned(s.Flags2), unsigned(s.FadeColor), int(s.FoundSecrets), int(s.FoundItems),
	         int(s.KilledMonsters), double(s.Gravity), int(s.AirControl), double(s.TeamDamage), int(s.LevelTime),
	         int(s.TotalMonsters), int(s.TotalItems), int(s.TotalSecrets), s.Sky1, s.Sky2);
	return text;
}
}  // namespace

TEST_F(Snapshot, LevelStateKeepsItsFieldsAndItsOrder)
{
	SetLevelFields(0);
	// The level's own records travel too: three plain sectors.
	Level.Sectors = TLevelArray<FSector>(3);
	LevelState.AllocSectorScrolls(0);
	LevelState.SectorScrolls[5] = 9;
	const FBytes bytes = ArchiveBytes([](FArchive &arc) { G_ArchiveLevelState(arc, false); });
	const std::string written = LevelFieldsText();
	// Notes the friction that belongs to the stored air control. The loop sets AirFriction to 1
	// before each read, so loading has to bring it in line again.
	G_UpdateAirControl();
	const int32_t friction = LevelState.AirFriction;

	// The flags go as one 64-bit value, the second word first; then the fade.
	ASSERT_GE(bytes.size(), 12u);
	// The bytes are big-endian: Flags2 is the upper half, 0x55667788, and Flags the lower,
	// 0x11223344. The fade colour 0x102030 fills four bytes with a leading 0.
	EXPECT_EQ(FBytes(bytes.begin(), bytes.begin() + 12),
	          (FBytes{0x55, 0x66, 0x77, 0x88, 0x11, 0x22, 0x33, 0x44, 0x00, 0x10, 0x20, 0x30}));

	const struct
	{
		bool Returning;
		// The archive holds a total time of 5 and the running game has 1005. Returning players
		// keep the running total; otherwise the stored one is taken.
		int32_t TotalTime;
	} cases[] = {{false, 5}, {true, 1005}};
	for (const auto &c : cases)
	{
		SetLevelFields(1000);
		LevelState.AirFriction = 1;
		// 7 differs from the 9 that was stored and from the 0 expected, so neither the old array
		// nor a stored amount can pass for a new one.
		LevelState.SectorScrolls[5] = 7;
		ReadArchiveBytes(bytes, [&](FArchive &arc) { G_ArchiveLevelState(arc, c.Returning); });

		EXPECT_EQ(LevelFieldsText(), written) << c.Returning;
		EXPECT_EQ(LevelState.TotalTime, c.TotalTime) << c.Returning;
		EXPECT_EQ(LevelState.AirFriction, friction) << c.Returning;
		// Fresh, zeroed scroll amounts replace the old ones.
		ASSERT_NE(LevelState.SectorScrolls, nullptr);
		EXPECT_EQ(LevelState.SectorScrolls[5], 0);
	}

	// Without scroll amounts none come back.
	delete[] LevelState.SectorScrolls;
	LevelState.SectorScrolls = nullptr;
	const FBytes none = ArchiveBytes([](FArchive &arc) { G_ArchiveLevelState(arc, false); });
	// An array is present before the read, so the null expected afterwards can only come from
	// loading.
	LevelState.AllocSectorScrolls(0);
	ReadArchiveBytes(none, [](FArchive &arc) { G_ArchiveLevelState(arc, false); });
	EXPECT_EQ(LevelState.SectorScrolls, nullptr);
}

TEST_F(Snapshot, ALevelLeftAndEnteredAgainComesBackAsItWasLeft)
{
	const struct
	{
		const char *Map;
		// MAP07 runs the same path through the default record, since it has no definition of its
		// own.
		bool Returning;
	} cases[] = {{"MAP01", true}, {"MAP01", false}, {"MAP07", true}};
	for (const auto &c : cases)
	{
		G_SetLevelMapName(c.Map);
		FLevelDef *level = G_FindLevelDef(c.Map);
		SetLevelFields(0);
		Running(32, 1);
		Running(40, 2);
		Running(40, 3);
		G_StoreLevelSnapshot();
		ASSERT_NE(level->Snapshot, nullptr) << c.Map;
		EXPECT_EQ(level->SnapshotVersion, 748);
		const std::string written = LevelFieldsText();

		DThinker::ClearAllThinkers();
		SetLevelFields(1000);
		// 99 belongs to the level being replaced and must vanish. The travelling 7 must survive,
		// and the fate of 33 depends on Returning.
		Running(32, 99);
		Running(STAT_TRAVELLING, 7);
		DSnapThinker *kept = Running(STAT_HUB_TRAVELLERS, 33);
		// Cleared so that the 748 expected below must have been set by the restore.
		ArchiveVersion = 0;

		G_RestoreLevelSnapshot(c.Returning);

		EXPECT_EQ(ListsText(), "4: 7;32: 1;40: 2 3;") << c.Map << c.Returning;
		EXPECT_EQ(LevelFieldsText(), written) << c.Map << c.Returning;
		EXPECT_EQ(LevelState.TotalTime, c.Returning ? 1005 : 5) << c.Map << c.Returning;
		EXPECT_EQ(LevelState.SnapshotRestored, 1);
		EXPECT_EQ(ArchiveVersion, 748);
		// A restore uses up the snapshot; the level holds none until it is stored again.
		EXPECT_EQ(level->Snapshot, nullptr);
		// Returning players keep what travels with them alive for the
		// arrival; otherwise it goes with the rest of the old level.
		EXPECT_EQ(DSnapThinker::Alive, c.Returning ? 5 : 4) << c.Map;
		// In this case the object is alive but in no list that ListsText prints: five are alive
		// and four are listed. Without returning players it is already freed, so the pointer must
		// not be touched.
		if (c.Returning)
			kept->Destroy();
		DThinker::ClearAllThinkers();
		// The travelling list is emptied by hand. Destroy unlinks the thinker, so asking for the
		// first one again moves the loop on.
		for (DThinker *t = DThinker::FirstInStatList(STAT_TRAVELLING); t != nullptr;
		     t = DThinker::FirstInStatList(STAT_TRAVELLING))
			t->Destroy();
		// Alive drops only when destructors run, so destroyed objects are freed before the next
		// case counts.
		DObject::DestroyPendingObjects();
	}

	// An entry without a snapshot is no return.
	G_SetLevelMapName("MAP02");
	G_RestoreLevelSnapshot(true);
	EXPECT_EQ(LevelState.SnapshotRestored, 0);
}

TEST_F(Snapshot, RestoringDestroysBodiesThatNoPresentPlayerHolds)
{
	G_PlayerInGame[2] = 1;
	// Owners 0 and 2 are in the game, 1 is not; 3 means no owner at all.
	for (int owner : {0, 1, 2, 3})
	{
		ASnapPawn *pawn = Place(new ASnapPawn, 32);
		pawn->playerrecord = owner < 3 ? &G_Players[owner] : nullptr;
	}
	G_StoreLevelSnapshot();
	DThinker::ClearAllThinkers();

	// Player 0's body is the one travelling in; player 2 has none.
	ASnapPawn *traveller = Place(new ASnapPawn, STAT_TRAVELLING);
	traveller->playerrecord = &G_Players[0];
	G_Players[0].body = traveller;

	// Player 0 already has the travelling body, so the stored one is surplus. Player 2 is in the
	// game, but its body pointer does not name the stored pawn, so that one goes too, as do those
	// of player 1 and of nobody.
	G_RestoreLevelSnapshot(true);

	std::string owners;
	// A stat above MAX_STATNUM walks all lists, which covers both the restored pawns in stat 32
	// and the traveller.
	FThinkerWalker walker(&APlayerPawn::StaticClass, MAX_STATNUM + 1);
	for (DThinker *t = walker.Next(); t != nullptr; t = walker.Next())
		owners += std::to_string(static_cast<ASnapPawn *>(t)->playerrecord - G_Players);
	EXPECT_EQ(owners, "0");
	traveller->Destroy();
	G_Players[0].body = nullptr;
}

TEST_F(HubStats, AHubKeepsOneEntryPerLevelAndSumsThemWhenLeft)
{
	// Alone and without deathmatch, player 0's kills come from the level's count of killed
	// monsters, 10 + 20 + 30. In the other two cases the player's own counts are summed, 1 + 2 +
	// 3.
	const struct
	{
		bool Multiplayer;
		int Deathmatch;
		int32_t Kills;  // player 0's kills when the hub is left
	} cases[] = {{false, 0, 10 + 20 + 30}, {true, 0, 1 + 2 + 3}, {false, 1, 1 + 2 + 3}};
	for (const auto &c : cases)
	{
		Game.MultiplayerGame = c.Multiplayer;
		deathmatch = c.Deathmatch;
		// MAP01 is finished twice: only the later visit counts.
		const struct
		{
			int32_t LevelNum, Monsters, Kills, LevelKills;
		} visits[] = {{1, 100, 9, 90}, {2, 20, 2, 20}, {1, 10, 1, 10}};
		// Mode 0 keeps an entry under the level number. The second visit to level 1 replaces the
		// first, so 100, 9 and 90 are in no sum, and player 3 ends with three secrets, not four.
		for (const auto &v : visits)
		{
			LevelState.LevelNum = v.LevelNum;
			LevelState.KilledMonsters = v.LevelKills;
			FLevelEndInfo info = {};
			info.TotalMonsters = v.Monsters;
			info.Players[0].Kills = v.Kills;
			info.Players[3].Secrets = 1;
			G_UpdateHubStats(0, 1, &info);
		}

		LevelState.LevelNum = 3;
		LevelState.KilledMonsters = 30;
		FLevelEndInfo last = {};
		last.TotalMonsters = 3;
		last.Players[0].Kills = 3;
		last.Players[3].Secrets = 1;
		// Mode 1 closes the hub: the last level's own figures are added to the kept ones, the sums
		// are written back into last, and the list is emptied.
		G_UpdateHubStats(1, 1, &last);

		EXPECT_EQ(last.TotalMonsters, 10 + 20 + 3) << c.Multiplayer << c.Deathmatch;
		EXPECT_EQ(last.Players[0].Kills, c.Kills) << c.Multiplayer << c.Deathmatch;
		EXPECT_EQ(last.Players[3].Secrets, 3) << c.Multiplayer << c.Deathmatch;
		EXPECT_STREQ(LevelState.LevelName, "The Hub");

		// The hub was left: nothing is kept.
		FPngStream png([](FILE *file) { G_WriteHubStatsChunk(file); });
		// An empty list still writes a chunk, holding just the count 0.
		EXPECT_EQ(png.Chunk(Id("huBs")), (FBytes{0, 0, 0, 0}));
	}
}

TEST_F(HubStats, LevelsOutsideAHubAreNotKept)
{
	FLevelEndInfo info = {};
	info.TotalMonsters = 4;
	LevelState.LevelNum = 3;
	G_UpdateHubStats(2, 2, &info);
	EXPECT_EQ(info.TotalMonsters, 4);
	FPngStream png([](FILE *file) { G_WriteHubStatsChunk(file); });
	EXPECT_EQ(png.Chunk(Id("huBs")), (FBytes{0, 0, 0, 0}));
}

TEST_F(HubStats, TheChunkHoldsLittleEndianWordsAndReadsBack)
{
	Game.MultiplayerGame = true;
	FLevelEndInfo info = {};
	memcpy(info.CurrentMap, "MAP01\0\0\0", 8);
	info.TotalMonsters = 0x01020304;
	LevelState.LevelNum = 2;
	G_UpdateHubStats(0, 1, &info);
	// The same figures under another level number make a second entry, since entries are told
	// apart by that number.
	LevelState.LevelNum = 1;
	G_UpdateHubStats(0, 1, &info);

	FPngStream png([](FILE *file) { G_WriteHubStatsChunk(file); });
	const FBytes bytes = png.Chunk(Id("huBs"));
	ASSERT_EQ(bytes.size(), 4u + 2 * 520);
	// The count 2 is big-endian, while the entries are little-endian, in the order they were
	// added: level 2 comes first. With four bytes of count and 520 per entry, the map name at 12
	// lies 8 bytes into the first entry and the monsters at 44 lie 40 bytes in.
	EXPECT_EQ(FBytes(bytes.begin(), bytes.begin() + 8), (FBytes{0, 0, 0, 2, 2, 0, 0, 0}));
	EXPECT_EQ(FBytes(bytes.begin() + 12, bytes.begin() + 17), (FBytes{'M', 'A', 'P', '0', '1'}));
	EXPECT_EQ(FBytes(bytes.begin() + 44, bytes.begin() + 48), (FBytes{4, 3, 2, 1}));

	// Read into an empty list, the entries write back the same bytes.
	G_UpdateHubStats(2, 2, &info);
	G_ReadHubStatsChunk(png.Png);
	FPngStream again([](FILE *file) { G_WriteHubStatsChunk(file); });
	EXPECT_EQ(again.Chunk(Id("huBs")), bytes);

	// A savegame without the chunk leaves the list alone.
	FPngStream without([](FILE *) {});
	G_ReadHubStatsChunk(without.Png);
	FPngStream still([](FILE *file) { G_WriteHubStatsChunk(file); });
	EXPECT_EQ(still.Chunk(Id("huBs")), bytes);
}

TEST_F(HubStats, CountsTheChunkCannotHoldAreRefused)
{
	const FBytes entry(520, 0);
	// The count is held against the bytes present: two entries need 1040 and only 520 follow. The
	// count 0x7FFFFFFF would also overflow 32 bits once multiplied by 520.
	const struct
	{
		FBytes Data;
		bool Refused;
	} cases[] = {
		{Concat({{0, 0, 0, 2}, entry}), true},
		{{0x7F, 0xFF, 0xFF, 0xFF}, true},
		{Concat({{0, 0, 0, 1}, entry}), false},
		{{0xFF, 0xFF, 0xFF, 0xFF}, false},  // negative: the list empties
	};
	for (const auto &c : cases)
	{
		FPngStream png([&](FILE *file) { AppendChunk(file, "huBs", c.Data); });
		const std::string error = ErrorOf([&] { G_ReadHubStatsChunk(png.Png); });
		EXPECT_EQ(!error.empty(), c.Refused) << error;
	}
}

TEST_F(SnapshotChunks, PlayerClassesListThePresentPlayers)
{
	G_PlayerInGame[2] = 1;
	G_Players[0].bodyClass = &APlayerPawn::StaticClass;
	G_Players[2].bodyClass = &ASnapPawn::StaticClass;
	FPngStream png([](FILE *file) { G_WriteLevelSnapshots(file); });

	// Nothing stored, nothing visited, one player: only the classes.
	for (const char *type : {"snAp", "dsNp", "viSt", "rcLs"})
		EXPECT_EQ(png.Count(Id(type)), 0) << type;
	// Each present player gives a number, a 1 and the class name, and 255 ends the list. Player 1
	// is not in the game and is skipped.
	EXPECT_EQ(png.Chunk(Id("pcLs")), Concat({{0, 1}, Text("PlayerPawn"), {2, 1}, Text("SnapPawn"), {255}}));

	G_Players[0].bodyClass = nullptr;
	G_Players[2].bodyClass = nullptr;
	G_ReadLevelSnapshots(png.Png);
	EXPECT_EQ(G_Players[0].bodyClass, &APlayerPawn::StaticClass);
	EXPECT_EQ(G_Players[2].bodyClass, &ASnapPawn::StaticClass);
}

TEST_F(SnapshotChunks, SnapshotsVisitsAndClassChoicesReadBack)
{
	G_SetLevelMapName("MAP01");
	Running(32, 1);
	G_StoreLevelSnapshot();
	DThinker::ClearAllThinkers();
	G_SetLevelMapName("MAP07");
	Running(32, 2);
	G_StoreLevelSnapshot();
	DThinker::ClearAllThinkers();
	G_FindLevelDef("MAP02")->Flags |= LEVEL_Visited;
	// The class choices are written for a multiplayer game. They are stored as signed bytes, so
	// the -1 of player 0 appears as 0xFF.
	Game.MultiplayerGame = true;
	for (int i = 0; i < MAXPLAYERS; ++i)
		GameFlow.StoredClasses[i] = i - 1;

	FPngStream png([](FILE *file) { G_WriteLevelSnapshots(file); });
	EXPECT_EQ(png.Count(Id("snAp")), 1);
	EXPECT_EQ(png.Count(Id("dsNp")), 1);
	EXPECT_EQ(png.Chunk(Id("viSt")), (FBytes{5, 'M', 'A', 'P', '0', '2', 0}));
	EXPECT_EQ(png.Chunk(Id("rcLs")), (FBytes{0xFF, 0, 1, 2, 3, 4, 5, 6}));
	const FBytes snap = png.Chunk(Id("snAp"));
	// The chunk starts with the version, 0x2EC = 748, then the map name behind its length, then
	// the compressed data with its own signature.
	EXPECT_EQ(FBytes(snap.begin(), snap.begin() + 14), (FBytes{0, 0, 2, 0xEC, 5, 'M', 'A', 'P', '0', '1', 'F', 'L', 'Z', 'L'}));

	G_ClearLevelSnapshots();
	G_FindLevelDef("MAP02")->Flags &= ~LEVEL_Visited;
	memset(GameFlow.StoredClasses, 0, sizeof(GameFlow.StoredClasses));
	G_ReadLevelSnapshots(png.Png);

	EXPECT_TRUE(G_FindLevelDef("MAP02")->Flags & LEVEL_Visited);
	for (int i = 0; i < MAXPLAYERS; ++i)
		EXPECT_EQ(GameFlow.StoredClasses[i], i - 1);
	for (const auto &[map, value] : {std::pair{"MAP01", "32: 1;"}, std::pair{"MAP07", "32: 2;"}})
	{
		EXPECT_EQ(G_FindLevelDef(map)->SnapshotVersion, 748) << map;
		G_SetLevelMapName(map);
		// Each restore must also clear the thinkers of the one before, because the whole text is
		// compared.
		G_RestoreLevelSnapshot(false);
		EXPECT_EQ(ListsText(), value) << map;
	}
}

TEST_F(SnapshotChunks, ASnapshotOfAnUnknownMapGoesToTheDefaultRecord)
{
	G_SetLevelMapName("MAP01");
	G_StoreLevelSnapshot();
	FPngStream stored([](FILE *file) { G_WriteLevelSnapshots(file); });
	FBytes chunk = stored.Chunk(Id("snAp"));
	ASSERT_GT(chunk.size(), 10u);
	// The name follows four bytes of version and one of length. The new name has five letters too,
	// so nothing after it shifts.
	memcpy(&chunk[5], "NOPE1", 5);

	FPngStream png([&](FILE *file) { AppendChunk(file, "snAp", chunk); });
	// MAP01 still holds the snapshot stored above, so reading has to drop old snapshots before it
	// takes in new ones. MAP07 leads to the default record, where the unknown map's snapshot ends
	// up.
	G_ReadLevelSnapshots(png.Png);
	EXPECT_EQ(G_FindLevelDef("MAP01")->Snapshot, nullptr);
	EXPECT_NE(G_FindLevelDef("MAP07")->Snapshot, nullptr);
}

TEST_F(SnapshotChunks, MalformedChunksAreRecoverableErrors)
{
	// Version 748 and the name MAP01, so the forged snapshots below go wrong only in their
	// compressed data.
	const FBytes header = {0, 0, 2, 0xEC, 5, 'M', 'A', 'P', '0', '1'};
	const struct
	{
		const char *Type;
		FBytes Data;
		const char *Message;
	} cases[] = {
		{"pcLs", Concat({{0, 1}, Text("Actor"), {255}}), "no player class"},
		{"pcLs", Concat({{0, 1}, Text("NoSuchClass"), {255}}), "Unknown class"},
		{"pcLs", {0, 0, 0, 255}, "Class reference too high"},
		{"pcLs", Concat({{0, 1}, Text("PlayerPawn")}), "past end"},
		{"viSt", {5, 'M', 'A', 'P', '0', '2'}, "past end"},
		{"viSt", {200, 'M'}, "past end"},
		{"snAp", Concat({header, {'F', 'L', 'Z', 'X', 0, 0, 0, 0, 0, 0, 0, 1, 0}}), "compressed file"},
		{"snAp", Concat({header, {'F', 'L', 'Z', 'L', 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF}}), "cfile"},
		{"snAp", Concat({header, {'F', 'L', 'Z', 'L', 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 9}}), "cfile"},
		{"dsNp", {0, 0, 2}, "past end"},
	};
	for (const auto &c : cases)
	{
		FPngStream png([&](FILE *file) { AppendChunk(file, c.Type, c.Data); });
		const std::string error = ErrorOf([&] { G_ReadLevelSnapshots(png.Png); });
		EXPECT_NE(error.find(c.Message), std::string::npos) << c.Type << ": " << error;
		// A failed read must not leave a half-loaded snapshot on the map.
		EXPECT_EQ(G_FindLevelDef("MAP01")->Snapshot, nullptr) << c.Type;
	}

	// A player number above 7 ends the list.
	FPngStream png([](FILE *file) { AppendChunk(file, "pcLs", Concat({{8, 1}, Text("Actor")})); });
	// The list ends at the 8 before the class is looked up; otherwise Actor would raise the "no
	// player class" error of the first case.
	EXPECT_EQ(ErrorOf([&] { G_ReadLevelSnapshots(png.Png); }), "");
}

// The sound table: defining over random sounds, player-compat aliases and
// player sounds; random choices; lookups by hash and in order; the two
// listing commands; and the limits of ids, links and empty tables.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/c_dispatch.h"
#include "core/namehash.h"
#include "core/w_wad.h"
#include "game/g_game.h"
#include "platform/i_error.h"
#include "sound/s_soundtable.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
// The fixture holds the global table and the game state for the length of one test. The ids the
// tests expect are literal numbers, so they count on the table being empty until Fill runs.
class SoundTableTest : public ::testing::Test
{
protected:
	void SetUp() override { State.Hold(SoundTable).Hold(Game.GameState, GS_FullConsole); }

	// "{ no sound }" and the named plain sounds, with lumps 10, 11, ...
	static void Fill(std::initializer_list<const char *> names)
	{
		// Record 0 stands for no sound, so a lookup can return 0 for "not found" and the first
		// name gets id 1. Fill({"a", "b"}) gives a id 1 and lump 10, b id 2 and lump 11.
		S_AddSoundRecord("{ no sound }", -1);
		int32_t lump = 10;
		for (const char *name : names)
			S_AddSoundRecord(name, lump++);
	}

	// Makes a record random over the members.
	static void MakeRandom(uint32_t id, std::vector<uint16_t> members)
	{
		FSoundInfo &record = SoundTable.Records[id];
		record.Flags |= SNDF_Random;
		// The link is the index the new list is about to get, so it has to be read before the
		// push_back. The first random record gets link 0, which is a real list here and not the
		// no-sound record.
		record.Link = uint16_t(SoundTable.RandomLists.size());
		SoundTable.RandomLists.push_back({std::move(members), uint16_t(id)});
	}

	static std::string Run(const char *command)
	{
		FOutputCapture output(1);
		// C_RunCommand takes a writable buffer, so the literal is copied into a string first.
		std::string line = command;
		C_RunCommand(line.data(), 0);
		return output.Finish();
	}

	FScopedState State;
};

// Turns a CRecoverableError into its text so that a test can compare it. A run that throws nothing
// gives "(no error)", which then fails the comparison; other exceptions pass through.
std::string RecoverableMessage(const std::function<void()> &run)
{
	try
	{
		run();
	}
	catch (const CRecoverableError &error)
	{
		return error.GetMessage();
	}
	return "(no error)";
}

TEST_F(SoundTableTest, RedefiningARandomSoundMakesItPlainAndEmptiesItsList)
{
	Fill({"rand", "a", "b"});
	MakeRandom(1, {2, 3});
	SoundTable.Records[1].Flags2 |= SNDF2_Singular;
	SoundTable.Records[1].NearLimit = 5;
	// The name differs in case only, so id 1 comes back and no record is added.
	EXPECT_EQ(S_DefineSound("RAND", 44, nullptr), 1u);
	const FSoundInfo &record = SoundTable.Records[1];
	EXPECT_FALSE(record.IsRandom());
	EXPECT_EQ(record.Lump, 44);
	EXPECT_FALSE(record.HasLink());
	EXPECT_EQ(record.NearLimit, 5) << "kept";
	EXPECT_NE(record.Flags2 & SNDF2_Singular, 0) << "kept";
	// Records refer to lists by index, so erasing the entry would shift the lists behind it. It is
	// emptied instead, and its owner becomes 0, the no-sound record.
	ASSERT_EQ(SoundTable.RandomLists.size(), 1u) << "the list entry stays";
	EXPECT_TRUE(SoundTable.RandomLists[0].Members.empty());
	EXPECT_EQ(SoundTable.RandomLists[0].Owner, 0);
}

TEST_F(SoundTableTest, APlayerCompatAliasChangesTheSoundItStandsFor)
{
	Fill({"player/grunt", "compat"});
	// The reference is still read after S_DefineSound. That works because the name exists already:
	// no record is added, so the vector does not move.
	FSoundInfo &alias = SoundTable.Records[2];
	alias.Flags |= SNDF_PlayerCompat;
	alias.Link = 1;
	alias.Lump = -1;
	// The returned id is the alias's own, 2, while the new lump goes to record 1, which it links
	// to.
	EXPECT_EQ(S_DefineSound("compat", 77, nullptr), 2u);
	EXPECT_EQ(SoundTable.Records[1].Lump, 77);
	EXPECT_EQ(alias.Lump, -1);
	EXPECT_EQ(alias.Link, 1);
	EXPECT_TRUE(alias.IsPlayerCompat());
}

TEST_F(SoundTableTest, APlayerSoundCannotBeRedefined)
{
	Fill({"*grunt"});
	SoundTable.Records[1].Flags |= SNDF_PlayerSound;
	// A player sound's link is not a record id: 3 lies past the two records here and has to
	// survive as it is.
	SoundTable.Records[1].Link = 3;
	EXPECT_EQ(RecoverableMessage([] { S_DefineSound("*GRUNT", 5, nullptr); }),
	          "Sounds that are reserved for players cannot be reassigned");
	EXPECT_EQ(SoundTable.Records[1].Lump, 10);
	EXPECT_EQ(SoundTable.Records[1].Link, 3);
}

TEST_F(SoundTableTest, PlaceholdersAndNewNamesAreAppended)
{
	Fill({"a"});
	// A name that is defined already is not reserved again; its own id comes back.
	EXPECT_EQ(S_ReserveSoundName("A"), 1u);
	const uint32_t reserved = S_ReserveSoundName("later");
	EXPECT_EQ(reserved, 2u);
	EXPECT_NE(SoundTable.Records[reserved].Flags2 & SNDF2_Placeholder, 0);
	// The definition fills the placeholder in place and clears its flag, so an id handed out by
	// the reservation stays good.
	EXPECT_EQ(S_DefineSound("Later", 12, nullptr), reserved);
	EXPECT_EQ(SoundTable.Records[reserved].Flags2 & SNDF2_Placeholder, 0);
	EXPECT_EQ(S_DefineSound("new", 13, nullptr), 3u);
	EXPECT_EQ(S_FindSoundByLump(13), 3u);
	EXPECT_EQ(S_FindSoundByLump(-1), 0u);
	EXPECT_EQ(S_FindSoundByLump(99), 0u);
	// Lump numbers are not limited to 16 bits.
	EXPECT_EQ(S_DefineSound("far", 40000, nullptr), 4u);
	// 40000 is past 32767, so a signed 16-bit field would give it back as -25536.
	EXPECT_EQ(SoundTable.Records[4].Lump, 40000);
	EXPECT_EQ(S_FindSoundByLump(40000), 4u);
}

TEST_F(SoundTableTest, RandomChoicesOnlyReachTheFirst256Members)
{
	Fill({"unused"});
	std::vector<uint16_t> members;
	// Id 1 is taken by "unused", so the 300 members have ids 2 to 301 and the member at index n
	// has id n + 2.
	for (uint16_t id = 2; id <= 301; ++id)
	{
		S_AddSoundRecord(("m" + std::to_string(id)).c_str(), id);
		members.push_back(id);
	}
	S_AddSoundRecord("group", -1);  // id 301 is the last member; the group is 302
	MakeRandom(302, members);
	std::set<uint32_t> chosen;
	// 3000 draws are nearly 12 for each of the 256 members within reach. With an even choice
	// nearly all of them turn up, so asking for more than 200 leaves wide room for chance.
	for (int i = 0; i < 3000; ++i)
		chosen.insert(S_ChooseRandomMember(302));
	EXPECT_GE(*chosen.begin(), 2u);
	EXPECT_LE(*chosen.rbegin(), 257u) << "member 257 is the 256th";
	EXPECT_GT(chosen.size(), 200u);
	EXPECT_EQ(S_ChooseRandomMember(5), 5u) << "not random";
}

TEST_F(SoundTableTest, LookupsIgnoreCaseAndChainsListLaterIdsFirst)
{
	Fill({"weapons/pistol", "Weapons/Pistol", "misc/chat"});
	// S_SoundIdOf follows the hash chains, which have to be built over the records just added;
	// S_FindSoundLinear goes through the records in order.
	S_RebuildSoundHash();
	EXPECT_EQ(S_SoundIdOf("WEAPONS/PISTOL"), 2u) << "the later of two equal names";
	EXPECT_EQ(S_FindSoundLinear("WEAPONS/PISTOL"), 1u) << "the first in order";
	EXPECT_EQ(S_SoundIdOf("misc/CHAT"), 3u);
	EXPECT_EQ(S_SoundIdOf("nothing"), 0u);
	EXPECT_EQ(S_SoundIdOf(nullptr), 0u);
	// The records double as the hash buckets, four of them here. Adding a record changes the
	// divisor and so the bucket of every name, which is why the chains are rebuilt as a whole.
	const uint32_t bucket = MakeNameHash("weapons/pistol") % SoundTable.Count();
	EXPECT_EQ(SoundTable.Records[bucket].ChainHead, 2u);
	EXPECT_EQ(SoundTable.Records[2].ChainNext, 1u);
	EXPECT_EQ(SoundTable.Records[0].ChainNext, 0u) << "id 0 is never chained";
}

TEST_F(SoundTableTest, EmptyTablesAndEmptyGroupsGiveNoSound)
{
	// A bucket is the hash modulo the count, so with no records the lookup has to answer before it
	// divides.
	EXPECT_EQ(S_SoundIdOf("anything"), 0u);
	EXPECT_EQ(S_FindSoundLinear("anything"), 0u);
	S_RebuildSoundHash();
	EXPECT_EQ(S_SoundIdOf("anything"), 0u);
	Fill({"group", "a"});
	MakeRandom(1, {});
	EXPECT_EQ(S_ChooseRandomMember(1), 0u);
	S_ClearSoundData();
	EXPECT_EQ(SoundTable.Count(), 0u);
	EXPECT_TRUE(SoundTable.RandomLists.empty());
	EXPECT_EQ(S_SoundIdOf("a"), 0u);
}

TEST_F(SoundTableTest, LinksOutsideTheirTablesCountAsNone)
{
	Fill({"badlist", "badmember", "badalias", "a"});
	MakeRandom(1, {});
	// Replaces link 0, which MakeRandom has just set. List 0 stays in the table unused, so the
	// next group gets list 1, as the listing below shows.
	SoundTable.Records[1].Link = 40;  // no such list
	MakeRandom(2, {900});              // no such record
	SoundTable.Records[3].Link = 900;
	SoundTable.Records[3].Lump = -1;
	EXPECT_EQ(S_ChooseRandomMember(1), 0u);
	EXPECT_EQ(S_ChooseRandomMember(2), 0u);
	// Nothing is compared here: the call only has to return although member 900 lies outside the
	// five records.
	S_CacheRandomSound(SoundTable.Records[2]);
	EXPECT_EQ(Run("soundlinks"), "");
	EXPECT_EQ(Run("soundlist"), "  0. { no sound } **not present**\n"
	                            "  1. badlist -> #40 {}\n"
	                            "  2. badmember -> #1 {}\n"
	                            "  3. badalias **not present**\n"
	                            "  4. a ()\n");
}

TEST_F(SoundTableTest, IdsStopWhereSixteenBitLinksEnd)
{
	// Fills ids 0 to MaxSoundId - 1, so the next record gets the highest id allowed and the one
	// after it is refused without changing the count.
	SoundTable.Records.resize(MaxSoundId);
	EXPECT_EQ(S_AddSoundRecord("last", 1), MaxSoundId);
	EXPECT_EQ(RecoverableMessage([] { S_AddSoundRecord("one/too/many", 2); }),
	          "Too many sounds: one/too/many would be sound 65535");
	EXPECT_EQ(SoundTable.Count(), MaxSoundId + 1);
}

TEST_F(SoundTableTest, ListsSoundsAndLinksFromLumps)
{
	FTempDir dir;
	const std::string wad =
		dir.Write("sounds.wad", FWadWriter().Lump("DSPISTOL", "\x03").Lump("DSCHAT", "\x03").Build());
	FOutputCapture loading(1);
	FWadListNode *list = nullptr;
	W_AppendFileList(&list, wad.c_str());
	W_InitMultipleFiles(&list);
	loading.Finish();
	State.OnExit([] { Wads.Clear(); });

	Fill({});
	EXPECT_EQ(S_DefineSoundByLumpName("weapons/pistol", "dspistol"), 1u);
	EXPECT_EQ(S_DefineSoundByLumpName("misc/chat", "DSCHAT"), 2u);
	// A lump that is not found still gives the name a record, with lump -1, so the name keeps an
	// id.
	EXPECT_EQ(S_DefineSoundByLumpName("missing", "DSNONE"), 3u);
	EXPECT_GE(SoundTable.Records[1].Lump, 0);
	EXPECT_EQ(SoundTable.Records[3].Lump, -1);
	S_AddSoundRecord("alias", -1);
	SoundTable.Records[4].Link = 1;
	S_AddSoundRecord("*grunt", -1);
	SoundTable.Records[5].Flags |= SNDF_PlayerSound;
	// The listing prints this link as the player sound's number, not as record 2, which is
	// misc/chat.
	SoundTable.Records[5].Link = 2;
	S_AddSoundRecord("group", -1);
	MakeRandom(6, {1, 2});
	EXPECT_EQ(Run("soundlist"), "  0. { no sound } **not present**\n"
	                            "  1. weapons/pistol (DSPISTOL)\n"
	                            "  2. misc/chat (DSCHAT)\n"
	                            "  3. missing **not present**\n"
	                            "  4. alias -> weapons/pistol\n"
	                            "  5. *grunt <<player sound 2>>\n"
	                            "  6. group -> #0 { weapons/pistol  misc/chat }\n");
	// Only the alias is listed. The player sound and the random group have links too, but theirs
	// do not name a record.
	EXPECT_EQ(Run("soundlinks"), "alias -> weapons/pistol\n");
}
}  // namespace

// The engine's package with the generated game data, loaded as start-up loads
// them: the first game's section of the package's SNDINFO gives every one of
// its names a sound that loads, and the other games read none of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/w_lump.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "sound/music/i_sampledata.h"
#include "sound/s_ambient.h"
#include "sound/s_channels.h"
#include "sound/s_levelsound.h"
#include "sound/s_sndinfo.h"
#include "sound/s_sndseq.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"

namespace
{
class SoundPackageTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		State.OnExit([] { Wads.Clear(); });
		State.Hold(SoundTable).Hold(AmbientSounds).Hold(SoundDefinitions.MusicVolumes);
		State.Hold(GameProfile.GameType, GAME_Tesk).Keep(SoundChannels.EmptyLump);
		FOutputCapture loading(1);
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, QUORL_PACKAGE_PATH);
		W_AppendFileList(&list, QUORL_GAMEDATA_PATH);
		W_InitMultipleFiles(&list);
		loading.Finish();
	}

	FScopedState State;
};

// The record a plain or alias record ends at, null when the chain leaves the
// table or runs in a circle.
const FSoundInfo *Played(const FSoundInfo &record)
{
	const FSoundInfo *at = &record;
	for (uint32_t step = 0; step <= SoundTable.Count(); ++step)
	{
		if (!at->HasLink())
			return at;
		at = SoundTable.Record(at->Link);
		if (at == nullptr || at->IsRandom() || at->IsPlayerSound())
			return at;
	}
	return nullptr;
}

// The announcer's voice lines are named in every game but not recorded yet:
// they play the empty sound on purpose.
bool IsUnrecordedVoice(const FSoundInfo &record)
{
	const std::string name = record.Name.GetChars();
	return record.Lump >= 0 && record.Lump == SoundChannels.EmptyLump && name.size() > 4 &&
		name.compare(name.size() - 4, 4, ".SFX") == 0;
}

bool LoadsASample(const FSoundInfo &record)
{
	if (record.Lump < 0)
		return false;
	const FLumpData data = W_LoadWholeLump(record.Lump);
	FDecodedSound decoded;
	return I_DecodeSound(record, reinterpret_cast<const uint8_t *>(data.GetChars()), data.Len(), decoded) &&
		decoded.Samples > 0;
}

TEST_F(SoundPackageTest, EveryNameOfTheFirstGameLoadsASample)
{
	S_LoadSoundDefs();
	ASSERT_GT(SoundTable.Count(), 50u);
	EXPECT_EQ(SoundTable.Records[0].Lump, W_FindFullName("sounds/dsempty.lmp"));
	EXPECT_EQ(SoundChannels.EmptyLump, SoundTable.Records[0].Lump);
	for (uint32_t id = 1; id < SoundTable.Count(); ++id)
	{
		const FSoundInfo &record = SoundTable.Records[id];
		SCOPED_TRACE(record.Name.GetChars());
		if (record.IsPlayerSound())
			continue;
		if (record.IsRandom())
		{
			const FRandomSoundList *list = SoundTable.RandomListOf(record);
			ASSERT_NE(list, nullptr);
			ASSERT_FALSE(list->Members.empty());
			for (uint16_t member : list->Members)
			{
				const FSoundInfo *played = Played(SoundTable.Records[member]);
				ASSERT_NE(played, nullptr);
				EXPECT_TRUE(LoadsASample(*played)) << SoundTable.Records[member].Name.GetChars();
			}
			continue;
		}
		const FSoundInfo *played = Played(record);
		ASSERT_NE(played, nullptr);
		if (played->IsPlayerSound() || IsUnrecordedVoice(*played))
			continue;
		EXPECT_TRUE(LoadsASample(*played));
	}
	for (const char *name : {"weapons/pistol", "doors/dr1_open", "switches/normbutn", "plats/pt1_strt",
		     "menu/activate", "misc/chat", "menu/quit1", "VO1.SFX", "CASTRA.SFX"})
		EXPECT_NE(S_SoundIdOf(name), 0u) << name;
}

TEST_F(SoundPackageTest, OtherGamesReadNoneOfTheFirstGamesNames)
{
	for (EGameType game : {GAME_Morvane, GAME_Talvo, GAME_Vendil})
	{
		GameProfile.GameType = game;
		S_LoadSoundDefs();
		uint32_t named = 0;
		for (uint32_t id = 1; id < SoundTable.Count(); ++id)
			named += IsUnrecordedVoice(SoundTable.Records[id]) ? 0 : 1;
		EXPECT_EQ(named, 0u) << game;
	}
}
bool Defines(int32_t nameIndex)
{
	for (const auto &sequence : SoundSequences.Sequences)
		if (sequence && sequence->Name.GetIndex() == nameIndex)
			return true;
	return false;
}

// The package's sequences under the names the movers ask for, each sound of
// them one the first game's section defines.
TEST_F(SoundPackageTest, SoundSequencePackage)
{
	State.Hold(SoundSequences).Hold(LevelSound);
	S_InitData();
	const char *const moverNames[] = {"DoorNormal", "Platform", "Floor", "CeilingNormal", "CeilingSemiSilent", "Silence"};
	for (const char *name : moverNames)
		EXPECT_GE(SN_FindSequence(FNameRef(name)), 0) << name;
	// Lifts, floors and crushers end with the stop sound.
	for (const char *name : {"Platform", "Floor", "CeilingNormal", "CeilingSemiSilent"})
		EXPECT_GT(SoundSequences.Sequences[size_t(SN_FindSequence(FNameRef(name)))]->StopSound, 0) << name;
	EXPECT_EQ(SN_KindTable(SEQKIND_Door, 0), SN_FindSequence(FNameRef("DoorNormal")));
	EXPECT_EQ(SN_KindTable(SEQKIND_Platform, 0), SN_FindSequence(FNameRef("Platform")));

	for (const auto &sequence : SoundSequences.Sequences)
	{
		ASSERT_NE(sequence, nullptr);
		SCOPED_TRACE(sequence->Name.GetText());
		EXPECT_LT(sequence->StopSound, int32_t(SoundTable.Count()));
		const std::vector<uint32_t> &script = sequence->Script;
		for (size_t at = 0; at < script.size(); ++at)
		{
			const uint8_t code = SN_WordCode(script[at]);
			if (code == SEQ_Play || code == SEQ_PlayRepeat || code == SEQ_PlayLoop)
			{
				EXPECT_GT(SN_WordArgument(script[at]), 0) << "word " << at;
			}
			if (code == SEQ_PlayLoop || code == SEQ_DelayRand || code == SEQ_VolumeRand)
				++at;
			if (code == SEQ_Select)
				at += 2 * size_t(SN_WordArgument(script[at]));
		}
		// A select's choices name sequences that exist.
		if (SN_WordCode(script[0]) != SEQ_Select)
			continue;
		for (int32_t pair = 0; pair < SN_WordArgument(script[0]); ++pair)
		{
			EXPECT_TRUE(Defines(int32_t(script[size_t(2 + 2 * pair)]))) << "choice " << pair;
		}
	}
}
}  // namespace

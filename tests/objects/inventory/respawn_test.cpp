// A hidden item coming back: its position on its map spot (floor, ceiling,
// floating, bobbing), the first game's reappearance with fog, with or
// without a fog class in the data, and the second game's animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "actordefs/defaults.h"
#include "core/dthinker.h"
#include "core/m_random.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_level.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "render/r_things.h"
#include "sound/s_sound.h"
#include "tests/objects/inventory/inventory_support.h"

// Stands for the data's fog class: actors of it appear where items return.
class AItemFog : public AActor
{
	DECLARE_OBJECT_CLASS(AItemFog, AActor)
};
DEFINE_OBJECT_CLASS(AItemFog)

namespace
{
constexpr int ItemRespawn = 0x4000;

FActorState FogStates[] = {NativeState("IFOG", 'A', 6, nullptr, nullptr)};
void FogDefaults()
{
	SetDefaultInt(DP_SpawnState, 0);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY));
}
FActorClassInfo FogInfo = {&AItemFog::StaticClass, FogStates, nullptr, nullptr, 1, GAMEFILTER_Any, 0, -1,
                           nullptr, nullptr, nullptr, FogDefaults};

int CountFogs()
{
	int count = 0;
	FThinkerWalker walker(&AItemFog::StaticClass, MAX_STATNUM + 1);
	while (DThinker *thinker = walker.Next())
		count += (thinker->ObjectFlags & OF_PendingDestroy) == 0 ? 1 : 0;
	return count;
}

FRandomStream *StreamNamed(const char *name)
{
	for (FRandomStream *stream = FRandomStream::GetFirst(); stream != nullptr; stream = stream->GetNext())
	{
		if (stream->GetNameHash() == RandomNameHash(name))
			return stream;
	}
	return nullptr;
}

class InventoryRespawn : public InventoryWorld
{
protected:
	// A stack item taken with item respawn on: hidden where it lay.
	ATestStack *HiddenItem()
	{
		dmflags = ItemRespawn;
		ATestStack *item = Place<ATestStack>(128, 128);
		item->Touch(Body);
		PlayedSounds.clear();
		return item;
	}
	bool Touchable(const AActor *item) const
	{
		return (item->flagword1 & AActor::MF_PICKUPITEM) != 0 && (item->drawflags & RF_Invisible) == 0;
	}
};
}  // namespace

TEST_F(InventoryRespawn, TheItemReturnsToItsMapSpot)
{
	const fixed_t itemHeight = 16 * FRACUNIT;
	const fixed_t space = fixed_t(RoomCeiling) * FRACUNIT - itemHeight;
	FRandomStream *stream = StreamNamed("RestorePos");
	ASSERT_NE(stream, nullptr);
	const uint32_t seed = 0xC0FFEE;
	const int byte = int((seed >> 20) & 0xFF);
	// In 64 bits: the product passes 32 bits in a room this tall.
	const fixed_t floated = fixed_t(40 * FRACUNIT + int64_t(byte) * (space - 40 * FRACUNIT) / 256);
	struct FCase
	{
		const char *Name;
		uint32_t Flags1, Flags2;
		int16_t HeightOffset;
		fixed_t Height;  // of the item
		fixed_t Z;
	};
	const FCase cases[] = {
		{"on the floor", 0, 0, 0, itemHeight, 0},
		{"above it by the thing's offset", 0, 0, 10, itemHeight, 10 * FRACUNIT},
		{"under the ceiling", AActor::MF_SPAWNCEILING, 0, 5, itemHeight, space - 5 * FRACUNIT},
		{"floating somewhere in a tall room", 0, AActor::MF2_SPAWNFLOAT, 0, itemHeight, floated},
		{"no room to float", 0, AActor::MF2_SPAWNFLOAT, 0, fixed_t(RoomCeiling - 40) * FRACUNIT, 0},
		{"bobbing", 0, AActor::MF2_FLOATBOB, 0, itemHeight, BobWave[(5 + 3) & 63]},
	};
	LevelState.LevelTime = 3;
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		ATestStack *item = Place<ATestStack>(128, 128);
		item->flagword1 |= c.Flags1;
		item->flagword2 |= c.Flags2;
		item->spawnspotz = c.HeightOffset;
		item->height = c.Height;
		item->bobphase = 5;
		P_MoveThingTo(item, 40 * FRACUNIT, 200 * FRACUNIT, 60 * FRACUNIT);
		stream->SetSeed(seed);
		AInventory::RestorePosition(item);
		EXPECT_EQ(item->X, 128 * FRACUNIT);
		EXPECT_EQ(item->Y, 128 * FRACUNIT);
		EXPECT_EQ(item->Z, c.Z);
		item->Destroy();
	}
}

TEST_F(InventoryRespawn, TheFirstGameBringsItBackWithFog)
{
	for (bool withFog : {true, false})
	{
		SCOPED_TRACE(withFog ? "with a fog class" : "without one");
		FScopedState fog;
		if (withFog)
		{
			fog.Hold(AItemFog::StaticClass.ActorInfo, &FogInfo);
			FogInfo.BuildDefaults();
			fog.OnExit([] {
				free(AItemFog::StaticClass.Defaults);
				AItemFog::StaticClass.Defaults = nullptr;
			});
		}
		ATestStack *item = HiddenItem();
		EXPECT_FALSE(Touchable(item));
		EXPECT_NE(item->flagword1 & AActor::MF_NOGRAVITY, 0u);
		const int fogsBefore = CountFogs();

		// The hidden time runs out.
		item->statetics = 1;
		P_CountDownState(item);

		EXPECT_TRUE(Touchable(item));
		EXPECT_EQ(item->flagword1 & AActor::MF_NOGRAVITY, 0u) << "the class has gravity";
		EXPECT_EQ(item->curstate, item->spawnlabelstate);
		ASSERT_EQ(PlayedSounds.size(), 1u);
		EXPECT_EQ(PlayedSounds[0].Name, "misc/spawn");
		EXPECT_EQ(PlayedSounds[0].Flags, 2);
		EXPECT_EQ(PlayedSounds[0].Attenuation, ATTN_IDLE);
		EXPECT_EQ(CountFogs() - fogsBefore, withFog ? 1 : 0);
		const size_t fogLines = std::count_if(Printed().begin(), Printed().end(), [](const std::string &line) {
			return line.find("ItemFog") != std::string::npos;
		});
		EXPECT_EQ(fogLines, withFog ? 0u : 1u) << "one developer line for the missing class";
		item->Destroy();
		P_DestroyAllInventory(Body);
	}
}

TEST_F(InventoryRespawn, TheSecondGameAnimatesTheReturn)
{
	GameProfile.GameType = GAME_Morvane;
	ATestStack *item = HiddenItem();
	EXPECT_EQ(item->statetics, 1400);
	item->statetics = 1;
	P_CountDownState(item);
	// Visible and sounding at the start of the animation, touchable only at
	// its end.
	EXPECT_EQ(item->drawflags & RF_Invisible, 0u);
	EXPECT_EQ(item->flagword1 & AActor::MF_PICKUPITEM, 0u);
	ASSERT_EQ(PlayedSounds.size(), 1u);
	EXPECT_EQ(PlayedSounds[0].Name, "misc/spawn");
	int tics = 0;
	while (item->curstate != item->spawnlabelstate && tics < 100)
	{
		P_CountDownState(item);
		++tics;
	}
	// Nine frames of four tics; the tenth frame's action ends the animation.
	EXPECT_EQ(tics, 4 * 9);
	EXPECT_TRUE(Touchable(item));
	EXPECT_EQ(PlayedSounds.size(), 1u);
}

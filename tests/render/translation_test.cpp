// Translations by packed id, the tables the renderer makes (players, ice),
// the range mappings, and the archive forms the renderer keeps: the view
// interpolation records and the camera textures, with counts that lie.
#include <gtest/gtest.h>

#include "maps/p_level.h"
#include "play/actors/p_player.h"
#include "platform/i_error.h"
#include "render/r_interpolate.h"
#include "render/r_main.h"
#include "render/r_translate.h"
#include "tests/core/archive_support.h"
#include "tests/render/render_support.h"
#include "tests/support/scopedstate.h"

namespace
{
class RenderTranslation : public FRenderTest
{
protected:
	void SetUp() override
	{
		FRenderTest::SetUp();
		R_InitTranslationTables();
	}
	void TearDown() override
	{
		R_ScriptTranslations.Clear();
		R_DeinitTranslationTables();
		FRenderTest::TearDown();
	}
};

const uint8_t *Rgb(int index)
{
	return GamePalette.BaseColors + index * 4;
}
}  // namespace

TEST_F(RenderTranslation, PackedIdsOutsideTheListsGiveNothing)
{
	FTranslationTable script;
	R_ScriptTranslations.Push(&script);
	struct Case
	{
		uint32_t Id;
		bool Exists;
	} const cases[] = {
		{PackTranslationId(TRANSLATION_Players, 0), true},
		{PackTranslationId(TRANSLATION_Players, MAXPLAYERS), true},  // the set-up preview
		{PackTranslationId(TRANSLATION_Players, MAXPLAYERS + 1), false},
		{PackTranslationId(TRANSLATION_PlayersExtra, MAXPLAYERS - 1), true},
		{PackTranslationId(TRANSLATION_PlayersExtra, MAXPLAYERS), false},
		{PackTranslationId(TRANSLATION_Standard, 7), true},
		{PackTranslationId(TRANSLATION_LevelScripted, 0), true},
		{PackTranslationId(TRANSLATION_LevelScripted, 1), false},
		{PackTranslationId(5, 0), false},
		{PackTranslationId(TRANSLATION_PlayerCorpses, 31), true},
		{PackTranslationId(TRANSLATION_PlayerCorpses, 32), false},
		{PackTranslationId(TRANSLATION_Blood, 0), false},
		{0, false},
		{PackTranslationId(9, 0), false},
		{0x01010000, false},  // bits above the list
	};
	for (const Case &c : cases)
		EXPECT_EQ(R_GetTranslation(c.Id) != nullptr, c.Exists) << std::hex << c.Id;
	EXPECT_EQ(R_GetTranslation(PackTranslationId(TRANSLATION_LevelScripted, 0)), &script);
	R_ScriptTranslations.Clear();

	// Growable lists hand out the next index; fixed ones take nothing.
	FTranslationTable *blood = FTranslationTable::Alloc();
	const uint32_t id = R_AppendTranslation(TRANSLATION_Blood, blood);
	EXPECT_EQ(id >> 16, uint32_t(TRANSLATION_Blood));
	EXPECT_EQ(R_GetTranslation(id), blood);
	FTranslationTable *extra = FTranslationTable::Alloc();
	EXPECT_EQ(R_AppendTranslation(TRANSLATION_Players, extra), 0u);
	FTranslationTable::Free(extra);
}

TEST_F(RenderTranslation, IceAndPlayerColours)
{
	const FTranslationTable *ice = R_GetTranslation(PackTranslationId(TRANSLATION_Standard, StandardIceTranslation));
	ASSERT_NE(ice, nullptr);
	// Every colour turns pale blue, brighter colours brighter.
	const int white = TestCubeIndex(5, 5, 5);
	const int dark = TestCubeIndex(1, 0, 0);
	for (int index : {white, dark, TestCubeIndex(0, 5, 0)})
	{
		const uint8_t *rgb = Rgb(ice->Remap[index]);
		EXPECT_GT(rgb[0], rgb[2]) << index;  // blue over red
	}
	EXPECT_GT(Rgb(ice->Remap[white])[0], Rgb(ice->Remap[dark])[0]);

	FScopedState state;
	state.Hold(G_Players[2].playerInfo);
	G_Players[2].playerInfo.Color = 0xFF0000;
	G_Players[2].playerInfo.Team = 255;
	G_Players[2].playerInfo.Skin = 0;
	R_MakePlayerColors(2);
	for (uint32_t list : {uint32_t(TRANSLATION_Players), uint32_t(TRANSLATION_PlayersExtra)})
	{
		const FTranslationTable *player = R_GetTranslation(PackTranslationId(list, 2));
		ASSERT_NE(player, nullptr);
		// Only the player range changes; it runs from the colour down.
		EXPECT_EQ(player->Remap[0x6F], 0x6F);
		EXPECT_EQ(player->Remap[0x80], 0x80);
		EXPECT_EQ(player->Remap[0x70], TestCubeIndex(5, 0, 0));
		const uint8_t *last = Rgb(player->Remap[0x7F]);
		EXPECT_LT(last[2], 100);
		EXPECT_EQ(last[1], 0);
	}
}

// Two tables per player and the set-up preview's one, the same tables the
// packed ids of lists 1 and 2 reach.
TEST_F(RenderTranslation, PlayerTranslationsByPlayerSlot)
{
	for (int slot = 0; slot < MAXPLAYERS; ++slot)
	{
		FTranslationTable *first = R_PlayerTranslations(slot, EPlayerTranslation::First);
		FTranslationTable *second = R_PlayerTranslations(slot, EPlayerTranslation::Second);
		ASSERT_NE(first, nullptr) << slot;
		ASSERT_NE(second, nullptr) << slot;
		EXPECT_NE(first, second) << slot;
		EXPECT_EQ(first, R_GetTranslation(PackTranslationId(TRANSLATION_Players, uint32_t(slot)))) << slot;
		EXPECT_EQ(second, R_GetTranslation(PackTranslationId(TRANSLATION_PlayersExtra, uint32_t(slot)))) << slot;
	}
	FTranslationTable *preview = R_PlayerTranslations(PlayerSetupPreviewSlot, EPlayerTranslation::First);
	ASSERT_NE(preview, nullptr);
	EXPECT_EQ(R_PlayerTranslations(PlayerSetupPreviewSlot, EPlayerTranslation::Second), nullptr);
	for (int slot : {-1, PlayerSetupPreviewSlot + 1, 1000})
		for (EPlayerTranslation which : {EPlayerTranslation::First, EPlayerTranslation::Second})
			EXPECT_EQ(R_PlayerTranslations(slot, which), nullptr) << slot;

	// The preview is filled by the colour code like any player's table.
	R_PlayerTranslationFromColor(0x00FF00, -1, preview);
	EXPECT_EQ(preview->Remap[0x70], TestCubeIndex(0, 5, 0));
	EXPECT_EQ(R_GetTranslation(PackTranslationId(TRANSLATION_Players, MAXPLAYERS))->Remap[0x70], TestCubeIndex(0, 5, 0));
}

TEST_F(RenderTranslation, RangesEqualityAndCopies)
{
	FTranslationTable *a = FTranslationTable::Alloc();
	FTranslationTable *b = FTranslationTable::Alloc();
	EXPECT_TRUE(*a == *b);
	a->MapIndexRange(10, 13, 100, 103);
	EXPECT_EQ(a->Remap[9], 9);
	EXPECT_EQ(a->Remap[10], 100);
	EXPECT_EQ(a->Remap[13], 103);
	EXPECT_EQ(a->Remap[14], 14);
	EXPECT_FALSE(*a == *b);
	// Reversed ranges map the other way round; ranges outside the table do nothing.
	b->MapIndexRange(13, 10, 103, 100);
	EXPECT_TRUE(*a == *b);
	b->MapIndexRange(250, 300, 0, 5);
	EXPECT_TRUE(*a == *b);

	a->MapColorRange(20, 21, 0, 0, 0, 255, 255, 255);
	EXPECT_EQ(a->Remap[20], TestCubeIndex(0, 0, 0));
	EXPECT_EQ(a->Remap[21], TestCubeIndex(5, 5, 5));
	*b = *a;
	EXPECT_TRUE(*a == *b);
	a->SetIdentity();
	EXPECT_TRUE(a->IsIdentity());
	FTranslationTable::Free(a);
	FTranslationTable::Free(b);
}

TEST(RenderArchives, InterpolationsTravelByIndexAndBadCountsAreRefused)
{
	FScopedState state;
	state.Hold(Level);
	Level.Sectors = TLevelArray<FSector>(2);
	Level.Vertices = TLevelArray<FVertex>(1);
	FSector *sectors = Level.Sectors.data();
	FVertex *vertices = Level.Vertices.data();
	R_ClearInterpolations();
	R_AddInterpolation(INTERP_CeilingHeight, &sectors[1]);
	R_AddInterpolation(INTERP_Vertex, &vertices[0]);

	FArchiveWriter writer;
	R_SerializeInterpolations(*writer);
	const FBytes bytes = writer.Bytes();
	ASSERT_EQ(bytes.size(), 4u + 2 * 8u);
	R_ClearInterpolations();
	{
		FArchiveReader reader(bytes);
		R_SerializeInterpolations(*reader);
	}
	EXPECT_EQ(R_InterpolationCount(), 2);

	// A count larger than the data, an index past the level, a kind unknown.
	FBytes longCount = bytes;
	longCount[3] = 200;
	FBytes badIndex = bytes;
	badIndex[11] = 2;
	FBytes badKind = bytes;
	badKind[7] = 9;
	for (const FBytes &damaged : {longCount, badIndex, badKind})
	{
		FArchiveReader reader(damaged);
		EXPECT_THROW(R_SerializeInterpolations(*reader), CRecoverableError);
	}

	// Camera textures: none exist, so the count is 0 and nothing else is read.
	FArchiveWriter cameras;
	R_SerializeCameraTextures(*cameras);
	EXPECT_EQ(cameras.Bytes(), FBytes({0, 0, 0, 0}));
	FArchiveReader claimed(FBytes{0, 0, 0, 1});
	EXPECT_THROW(R_SerializeCameraTextures(*claimed), CRecoverableError);

	R_ClearInterpolations();
}

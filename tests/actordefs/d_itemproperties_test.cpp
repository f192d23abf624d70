// The properties with values of their own form: translations and their
// sharing, blood colours and their numbers, fill and blend colours, pain
// chances and damage factors by damage type, item lists, icons, pickup
// messages by game, the game filter, conversation ids and power-up types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "actordefs/classmeta.h"
#include "actordefs/d_dropitems.h"
#include "actordefs/d_parse.h"
#include "actordefs/d_propertyhandlers.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/palettematcher.h"
#include "game/d_gameprofile.h"
#include "games/vendil/p_conversation.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "render/r_translate.h"
#include "sound/namemap.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/support/capture.h"
#include "tests/support/palettewriter.h"
#include "tests/support/scopedstate.h"
#include "video/v_palette.h"

// A power-up type for powerup.type to name.
class APowerQuick : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerQuick, APowerup)
};
// Definitions know the class without its leading A, as PowerQuick. The property puts "Power" in
// front of its word, so "powerup.type Quick" finds it.
DEFINE_OBJECT_CLASS(APowerQuick)

namespace
{
// Converts to 16.16 fixed point, cutting off what is left: 0.5 gives 32768 and 0.25 gives 16384.
constexpr int64_t Fixed(double value)
{
	return int64_t(value * 65536);
}

using FReader = int64_t (*)(FObjectClass *cls);

DEFAULTS_ACCESS const AActor *DefaultsOf(FObjectClass *cls)
{
	return reinterpret_cast<const AActor *>(cls->Defaults);
}
DEFAULTS_ACCESS int64_t TranslationOf(FObjectClass *cls)
{
	// The id holds the list in its upper 16 bits and the index within that list in the lower ones:
	// 0x30002 is index 2 of list 3.
	return DefaultsOf(cls)->translation;
}
// The remap of one entry of the class's translation table.
template <int Index>
int64_t RemapOf(FObjectClass *cls)
{
	const FTranslationTable *table = R_GetTranslation(uint32_t(TranslationOf(cls)));
	// A missing table gives -1, which no palette index can equal, so it cannot pass for a remap.
	return table != nullptr ? table->Remap[Index] : -1;
}
DEFAULTS_ACCESS int64_t FillColorOf(FObjectClass *cls)
{
	// Only the three colour bytes are compared; the top byte is masked off. Components are clamped
	// when read, so "300, -4, 16" becomes 255, 0, 16, or 0xFF0010.
	return DefaultsOf(cls)->stencilcolor & 0xFFFFFF;
}
DEFAULTS_ACCESS int64_t PainChanceOf(FObjectClass *cls)
{
	return DefaultsOf(cls)->painchance;
}
DEFAULTS_ACCESS int64_t BlendOf(FObjectClass *cls)
{
	// Alpha is in the top byte, scaled to 255 and cut off: 0.5 gives 127, or 0x7F, and 2 is
	// clamped to 0xFF. For 0.003 the product is 0.765, so alpha is 0, and the expected value is
	// then 0 as a whole, without the red.
	return reinterpret_cast<const APowerupGiver *>(cls->Defaults)->BlendColor;
}
DEFAULTS_ACCESS int64_t AmountOf(FObjectClass *cls)
{
	return reinterpret_cast<const AInventory *>(cls->Defaults)->Amount;
}
DEFAULTS_ACCESS int64_t DamageScreenOf(FObjectClass *cls)
{
	const auto &color = reinterpret_cast<const APlayerPawn *>(cls->Defaults)->damagescreencolor;
	// Puts the enabled flag above the 24 colour bits so that one comparison covers both: an
	// enabled 0 255 0 reads as 0x100FF00.
	return int64_t(color.Enabled) << 24 | color.Color;
}
DEFAULTS_ACCESS int64_t PowerupTypeIsQuick(FObjectClass *cls)
{
	return reinterpret_cast<const APowerupGiver *>(cls->Defaults)->PowerupType == &APowerQuick::StaticClass;
}
int64_t GameFilterOf(FObjectClass *cls)
{
	// The filter is a set of bits, one per game, and 0 admits every game. That is why "game Any"
	// after "game Tesk" must give 0, while two named games add up.
	return cls->ActorInfo->GameFilter;
}
// The map entry of a damage type, -1 when absent.
template <FNameMap *FActorClassInfo::*Map>
int64_t EntryOf(FObjectClass *cls, const char *type)
{
	const FNameMap *map = cls->ActorInfo->*Map;
	// A null type asks for key 0, where the entry for "normal" damage is kept, rather than for the
	// index of a name.
	const uint32_t key = type == nullptr ? 0 : uint32_t(FNameRef(type).GetIndex());
	// The map pointer is null for a class without entries, so it is checked before the search.
	const FNameMap::FNode *node = map != nullptr ? map->Find(key) : nullptr;
	return node != nullptr ? int64_t(node->Value) : -1;
}
int64_t FireFactorOf(FObjectClass *cls)
{
	return EntryOf<&FActorClassInfo::DamageFactors>(cls, "Fire");
}
int64_t NormalFactorOf(FObjectClass *cls)
{
	return EntryOf<&FActorClassInfo::DamageFactors>(cls, nullptr);
}
int64_t FirePainOf(FObjectClass *cls)
{
	return EntryOf<&FActorClassInfo::PainChances>(cls, "Fire");
}
int64_t NormalPainOf(FObjectClass *cls)
{
	return EntryOf<&FActorClassInfo::PainChances>(cls, nullptr);
}
// The first conversation id the class holds, -1 none.
int64_t ConversationIdOf(FObjectClass *cls)
{
	// Ids are tried upwards, so a class entered under several of them reports the lowest.
	for (int id = 0; id < NumConversationIds; ++id)
		if (ConversationClasses[id] == cls)
			return id;
	return -1;
}

struct FValueCase
{
	// May hold several properties on separate lines, which are then handled in that order.
	const char *Body;
	const char *Parent;
	FReader Read;
	int64_t Value;
	// The running game changes what a property accepts: "translation 6" is valid under
	// GAME_Vendil, while under GAME_Tesk numbers above 2 are refused.
	uint32_t Game = GAME_Tesk;
	// The flags choose among the three conversation ids: the first without a teaser flag, the
	// second with GPF_Teaser, the third when GPF_NewerTeaser is set as well. A chosen id of -1
	// enters the class nowhere.
	uint32_t Flags = 0;
};

// Several cases share a text and read different parts of its result. A range maps evenly from end
// to end, so "112:127=96:111" sends 112 to 96 and 127 to 111, and swapped target ends reverse it.
// Text that is no rule raises no error and leaves each index as it was, which the remap of 40 to
// 40 samples.
const FValueCase ValueCases[] = {
	{"translation 2", "Actor", TranslationOf, 0x30002},
	{"translation Ice", "Actor", TranslationOf, 0x30007},
	{"translation 6", "Actor", TranslationOf, 0x30006, GAME_Vendil},
	// The filter as set so far in the block decides.
	{"game Vendil\ntranslation 5", "Actor", TranslationOf, 0x30005},
	{"translation \"112:127=96:111\"", "Actor", RemapOf<112>, 96},
	{"translation \"112:127=96:111\"", "Actor", RemapOf<127>, 111},
	{"translation \"112 : 127 = 111 : 96\"", "Actor", RemapOf<112>, 111},
	{"translation \"112:127=96:111\", \"16:31=32:47\"", "Actor", RemapOf<16>, 32},
	// A one-index range maps its index to the first target.
	{"translation \"5:5=9:20\"", "Actor", RemapOf<5>, 9},
	{"translation \"not a rule\"", "Actor", RemapOf<40>, 40},
	{"stencilcolor 255 0 0", "Actor", FillColorOf, 0xFF0000},
	{"stencilcolor 300, -4, 16", "Actor", FillColorOf, 0xFF0010},
	{"stencilcolor \"00 ff 00\"", "Actor", FillColorOf, 0x00FF00},
	{"powerup.color 255 0 0 0.5", "PowerupGiver", BlendOf, 0x7FFF0000},
	{"powerup.color 255, 128, 0, 2", "PowerupGiver", BlendOf, 0xFFFF8000},
	{"powerup.color 255 0 0, 0.003", "PowerupGiver", BlendOf, 0},
	{"powerup.color goldmap", "PowerupGiver", BlendOf, 0x009ABCDE},
	// A colour-map word reads no alpha: the next line is a property again.
	{"powerup.color InverseMap\ninventory.amount 3", "PowerupGiver", AmountOf, 3},
	{"powerup.color \"ff 00 00\", 1", "PowerupGiver", BlendOf, 0xFFFF0000},
	{"player.damagescreencolor 0 255 0", "PlayerPawn", DamageScreenOf, 0x100FF00},
	{"painchance 200", "Actor", PainChanceOf, 200},
	{"painchance Fire, 40", "Actor", FirePainOf, 40},
	{"painchance normal, 30", "Actor", NormalPainOf, 30},
	{"damagefactor Fire, 0.5", "Actor", FireFactorOf, Fixed(0.5)},
	{"damagefactor Fire, 0.5\ndamagefactor Fire, 0.25", "Actor", FireFactorOf, Fixed(0.25)},
	{"damagefactor Normal, 2", "Actor", NormalFactorOf, Fixed(2)},
	{"game Mirel", "Actor", GameFilterOf, GAMEFILTER_Morvane | GAMEFILTER_Talvo},
	{"game Tesk\ngame vendil", "Actor", GameFilterOf, GAMEFILTER_Tesk | GAMEFILTER_Vendil},
	{"game Tesk\ngame Any", "Actor", GameFilterOf, 0},
	{"conversationid 12", "Actor", ConversationIdOf, 12},
	{"conversationid 12, 13, 14", "Actor", ConversationIdOf, 12},
	{"conversationid 12, 13, 14", "Actor", ConversationIdOf, 13, GAME_Vendil, GPF_Teaser},
	{"conversationid 12, 13, 14", "Actor", ConversationIdOf, 14, GAME_Vendil, GPF_Teaser | GPF_NewerTeaser},
	{"conversationid 12, -1, 14", "Actor", ConversationIdOf, -1, GAME_Vendil, GPF_Teaser},
	{"powerup.type Quick", "PowerupGiver", PowerupTypeIsQuick, 1},
};

struct FErrorCase
{
	const char *Body;
	const char *Parent;
	// Given without the script error heading. The test adds a line break, so the two power-up
	// messages, which end in one already, are expected with two.
	const char *Message;
};

// "upGiver" becomes PowerupGiver once "Power" is put in front: a class that exists but is no
// power-up, which gives the "Invalid" message instead of the "Unknown" one.
const FErrorCase ErrorCases[] = {
	{"translation 3", "Actor", "Translation must be in the range [0,2]"},
	{"translation -1", "Actor", "Translation must be in the range [0,2]"},
	{"translation \"0:300=1:2\"", "Actor", "Translation index 300 out of range"},
	{"translation \"0:3=1:-2\"", "Actor", "Translation index -2 out of range"},
	{"translation \"0:3=[0,0,0]:[256,0,0]\"", "Actor", "Translation colour 256 out of range"},
	{"translation \"0:300=[0,0,0]:[1,0,0]\"", "Actor", "Translation index 300 out of range"},
	{"dropitem Clip 256", "Actor", "Drop item probability 256 out of range"},
	{"dropitem Clip, -1, 5", "Actor", "Drop item probability -1 out of range"},
	{"game Everything", "Actor", "Unknown game type Everything"},
	{"conversationid 1001", "Actor", "ConversationID must be in the range [0,1000]"},
	{"conversationid -5", "Actor", "ConversationID must be in the range [0,1000]"},
	{"damagefactor Fire 0.5", "Actor", "Expected ',', got '0.5'."},
	{"powerup.type NoSuchThing", "PowerupGiver", "Unknown powerup type 'PowerNoSuchThing' in 'Foo'\n"},
	{"powerup.type upGiver", "PowerupGiver", "Invalid powerup type 'PowerupGiver' in 'Foo'\n"},
};

struct FTextCase
{
	const char *Body;
	uint32_t Game;
	const char *Message;  // null: none stored
};

// The game word is matched in any case, and "mirel" covers both Morvane and Talvo. A message for
// another game must not disturb one already stored: under GAME_Vendil, "Later" survives the Tesk
// line after it. "Got %s" must be stored as it stands, not treated as a format.
const FTextCase PickupMessageCases[] = {
	{"inventory.pickupmessage \"Got %s\"", GAME_Tesk, "Got %s"},
	{"inventory.pickupmessage Morvane, \"Morvane only\"", GAME_Tesk, nullptr},
	{"inventory.pickupmessage Morvane, \"Morvane only\"", GAME_Morvane, "Morvane only"},
	{"inventory.pickupmessage mirel, \"Either\"", GAME_Talvo, "Either"},
	{"inventory.pickupmessage Vendil, \"Later\"\ninventory.pickupmessage Tesk, \"First\"", GAME_Vendil, "Later"},
	// Without a comma the game word is the message.
	{"inventory.pickupmessage Tesk\ninventory.amount 2", GAME_Morvane, "Tesk"},
};

class ItemProperties : public ::testing::Test
{
protected:
	void SetUp() override
	{
		PrepareActorInfoOnce();
		// The tests write to both of these globals, so they are held for the length of each test.
		State.Hold(ConversationClasses).Keep(GameProfile);
	}
	// As a member it outlives the test body, so the globals are put back only after the body's
	// definitions scope has ended.
	FScopedState State;
};

std::string ActorText(const char *parent, const char *body)
{
	return std::string("ACTOR Foo : ") + parent + "\n{\n" + body + "\n}\n";
}

TEST_F(ItemProperties, EachValueIsReadAndStored)
{
	for (const FValueCase &test : ValueCases)
	{
		SCOPED_TRACE(test.Body);
		FDefinitionsScope scope;
		// The table keeps classes the roll-back took away.
		std::fill(std::begin(ConversationClasses), std::end(ConversationClasses), nullptr);
		// The game and its flags must be set before parsing, since the properties consult them
		// while they are read.
		GameProfile.GameType = test.Game;
		GameProfile.Flags = test.Flags;
		ASSERT_EQ(ParseDefinitions(ActorText(test.Parent, test.Body)), "");
		EXPECT_EQ(test.Read(ClassNamed("Foo")), test.Value);
	}
}

TEST_F(ItemProperties, BadValuesAreScriptErrorsWithTheirLine)
{
	// The expected range [0,2] for translations holds for this game only.
	GameProfile.GameType = GAME_Tesk;
	GameProfile.Flags = 0;
	for (const FErrorCase &test : ErrorCases)
	{
		SCOPED_TRACE(test.Body);
		FDefinitionsScope scope;
		const std::string message = ParseDefinitions(ActorText(test.Parent, test.Body));
		EXPECT_EQ(message, std::string("Script error, \"TEST\" line 3:\n") + test.Message + "\n");
	}
}

TEST_F(ItemProperties, PickupMessagesFollowTheRunningGame)
{
	for (const FTextCase &test : PickupMessageCases)
	{
		SCOPED_TRACE(test.Body);
		FDefinitionsScope scope;
		GameProfile.GameType = test.Game;
		ASSERT_EQ(ParseDefinitions(ActorText("Inventory", test.Body)), "");
		const char *message = ClassNamed("Foo")->Meta.GetString(AIMETA_PickupMessage);
		// A message for another game is not stored at all, so the lookup gives null, not an empty
		// string.
		if (test.Message == nullptr)
		{
			EXPECT_EQ(message, nullptr);
			continue;
		}
		ASSERT_NE(message, nullptr);
		EXPECT_STREQ(message, test.Message);
	}
}

TEST_F(ItemProperties, EqualTranslationsShareOneTableAndANewOneTakesTheNextIndex)
{
	FDefinitionsScope scope;
	// Q3 begins with the same rule as Q1 but adds a second one, so it needs a table of its own:
	// the whole set of rules must match for a table to be shared.
	ASSERT_EQ(ParseDefinitions("ACTOR Q1 { translation \"112:127=96:111\" }\n"
	                           "ACTOR Q2 { translation \"112:127=96:111\" }\n"
	                           "ACTOR Q3 { translation \"112:127=96:111\", \"16:31=32:47\" }\n"
	                           "ACTOR Q4 { translation \"112:127=96:111\", \"16:31=32:47\" }\n"),
	          "");
	const int64_t first = TranslationOf(ClassNamed("Q1"));
	EXPECT_EQ(first >> 16, int64_t(TRANSLATION_Definitions));
	EXPECT_EQ(TranslationOf(ClassNamed("Q2")), first);
	EXPECT_NE(TranslationOf(ClassNamed("Q3")), first);
	EXPECT_EQ(TranslationOf(ClassNamed("Q4")), TranslationOf(ClassNamed("Q3")));
	// Whatever index the first got, a new table appends after the last.
	ASSERT_EQ(ParseDefinitions("ACTOR Q5 { translation \"1:2=3:4\" }"), "");
	// Adding 1 steps to the next index in the same list. Finding no table there shows that Q5 has
	// the last one.
	EXPECT_EQ(R_GetTranslation(uint32_t(TranslationOf(ClassNamed("Q5"))) + 1), nullptr);
}

// The blood translations are made afresh for the test: list 8 starts empty.
class BloodColors : public ItemProperties
{
protected:
	void SetUp() override
	{
		// An override replaces the base version, so it must be called explicitly or the actor
		// tables and the base holds would be missing.
		ItemProperties::SetUp();
		// Held before V_SetGamePalette runs, as a later hold would save the test's own palette.
		State.Hold(GamePalette).Keep(PaletteMatcher);
		const FPaletteColors palette = BuildCubeGreyPalette();
		uint8_t rgb[256 * 3];
		for (int i = 0; i < 256; ++i)
		{
			// Flattens the palette to three bytes per entry in the order red, green, blue: entry 2
			// fills bytes 6 to 8.
			rgb[i * 3] = palette[size_t(i)].Red;
			rgb[i * 3 + 1] = palette[size_t(i)].Green;
			rgb[i * 3 + 2] = palette[size_t(i)].Blue;
		}
		V_SetGamePalette(rgb);
		// Comes after the palette is set, because the blood tables are worked out from the
		// palette's colours.
		Restart();
	}
	// Drops the colours and tables the test made, so the next test counts from 1 again.
	void TearDown() override { Restart(); }
	static void Restart()
	{
		R_DeinitTranslationTables();
		// Colour numbers and tables are cleared together, since a colour's number is also the
		// index of its table in the blood list. Clearing only one would leave numbers pointing at
		// the wrong table or at none.
		DEF_ClearBloodColors();
		R_InitTranslationTables();
	}
};

int32_t BloodOf(const char *name)
{
	// The top byte is the colour's number and the lower three are the colour itself: 0x01FF0000 is
	// number 1, pure red. A class without a blood colour gives 0.
	return ClassNamed(name)->Meta.GetInt(ACMETA_BloodColor, 0);
}

TEST_F(BloodColors, EqualColoursShareANumberAboveTheReservedPlainBlood)
{
	FDefinitionsScope scope;
	// Q2, Q3 and Q5 write the same red in three notations, and Q5 comes after black has taken
	// number 2, so it must find number 1 again instead of getting a third.
	ASSERT_EQ(ParseDefinitions("ACTOR Q2 { bloodcolor 255 0 0 }\n"
	                           "ACTOR Q3 { bloodcolor 255, 0, 0 }\n"
	                           "ACTOR Q4 { bloodcolor \"00 00 00\" }\n"
	                           "ACTOR Q5 { bloodcolor \"#ff0000\" }\n"),
	          "");
	EXPECT_EQ(BloodOf("Q2"), 0x01FF0000);
	EXPECT_EQ(BloodOf("Q3"), 0x01FF0000);
	// Black blood is a colour of its own, not plain blood.
	EXPECT_EQ(BloodOf("Q4"), 0x02000000);
	EXPECT_EQ(BloodOf("Q5"), 0x01FF0000);
	// Number 0 is the plain identity; a colour's table carries the
	// palette's brightness in its hue: pure blue (cube 0,0,5) has brightness
	// 255 and turns red, a grey turns a darker red.
	const FTranslationTable *plain = R_GetTranslation(PackTranslationId(TRANSLATION_Blood, 0));
	ASSERT_NE(plain, nullptr);
	EXPECT_TRUE(plain->IsIdentity());
	const FTranslationTable *red = R_GetTranslation(PackTranslationId(TRANSLATION_Blood, 1));
	ASSERT_NE(red, nullptr);
	EXPECT_EQ(red->Remap[TestCubeIndex(0, 0, 5)], TestCubeIndex(5, 0, 0));
	// The colour bytes lie in the order blue, green, red, so offset 2 is red and offset 1 green.
	// Green at cube step 2 has brightness 2 * 51 = 102, which moves into the red byte and leaves
	// green at 0.
	EXPECT_EQ(red->Colors[TestCubeIndex(0, 2, 0) * 4 + 2], 102);
	EXPECT_EQ(red->Colors[TestCubeIndex(0, 2, 0) * 4 + 1], 0);
}

TEST_F(BloodColors, TheTwoHundredFiftySixthColourIsRefused)
{
	FDefinitionsScope scope;
	std::string text;
	// The number has one byte and 0 is reserved, which leaves 1 to 255. These 255 colours differ
	// in their red part and use up the numbers, with B0 getting 1 and B254 getting 255.
	for (int i = 0; i < 255; ++i)
		text += "ACTOR B" + std::to_string(i) + " { bloodcolor " + std::to_string(i) + " 1 2 }\n";
	ASSERT_EQ(ParseDefinitions(text), "");
	EXPECT_EQ(uint32_t(BloodOf("B254")) >> 24, 255u);
	// A full table still accepts a colour it knows: 7 1 2 belongs to B7, whose number is 8.
	EXPECT_EQ(ParseDefinitions("ACTOR Again { bloodcolor 7 1 2 }"), "");
	EXPECT_EQ(uint32_t(BloodOf("Again")) >> 24, 8u);
	// Black is new here, as the colours above have green 1 and blue 2, so it would need number
	// 256.
	EXPECT_EQ(ErrorText(ParseDefinitions("ACTOR Over { bloodcolor 0 0 0 }")), "Too many blood colors in DECORATE\n");
}

std::string ListOf(const char *name)
{
	std::string text;
	// Follows the list from its head and writes each entry as name:probability:amount with a space
	// after it, so the expected texts end in a space. A class without a list gives "".
	for (const FDropItem *item = DEF_GetDropItems(ClassNamed(name)); item != nullptr; item = item->Next)
		text += std::string(item->Name.GetText()) + ":" + std::to_string(item->Probability) + ":" +
		        std::to_string(item->Amount) + " ";
	return text;
}

struct FListCase
{
	const char *Text;
	const char *Class;
	const char *List;
};

// A drop item left without numbers gets probability 255 and amount -1. For a start item the number
// is the amount instead, 1 when left out, and the probability stays 255: "Clip, 50" gives
// Clip:255:50. Both properties fill the same list, as the last case shows.
const FListCase ListCases[] = {
	// Entries go to the head: the list runs against the text.
	{"ACTOR Q1 { dropitem \"Q2\" dropitem \"Q3\", 128, 5 }", "Q1", "Q3:128:5 Q2:255:-1 "},
	{"ACTOR Q1 { dropitem Clip 0 7 }", "Q1", "Clip:0:7 "},
	{"ACTOR Q1 { dropitem Clip, 200 }", "Q1", "Clip:200:-1 "},
	// A child's own list replaces the parent's rather than extending it.
	{"ACTOR P1 { dropitem Clip }\nACTOR C1 : P1 { dropitem Shell }", "C1", "Shell:255:-1 "},
	{"ACTOR P1 { dropitem Clip }\nACTOR C1 : P1 { health 5 }", "C1", "Clip:255:-1 "},
	// skip_super drops what the block declared before it.
	{"ACTOR Q1 { dropitem Clip\nskip_super\ndropitem Cell 9 }", "Q1", "Cell:9:-1 "},
	{"ACTOR Q1 : PlayerPawn { player.startitem Pistol\nplayer.startitem Clip, 50 }", "Q1", "Clip:255:50 Pistol:255:1 "},
	{"ACTOR Q1 : PlayerPawn { player.startitem Fist 2\ndropitem Clip }", "Q1", "Clip:255:-1 Fist:255:2 "},
};

TEST_F(ItemProperties, ItemListsHoldTheirEntriesNewestFirst)
{
	for (const FListCase &test : ListCases)
	{
		SCOPED_TRACE(test.Text);
		FDefinitionsScope scope;
		ASSERT_EQ(ParseDefinitions(test.Text), "");
		EXPECT_EQ(ListOf(test.Class), test.List);
	}
}

struct FIconCase
{
	const char *Text;
	uint32_t Flags;
	// The exact output, or "" when the missing icon must pass in silence.
	const char *Printed;
};

// The name with %s in it must be printed unchanged, not taken as a format. The last case shows
// that the teasers' silence covers inventory icons but not a player's score icon.
const FIconCase IconCases[] = {
	{"ACTOR Foo : Inventory { inventory.icon \"NO%sICON\" }", 0, "Icon 'NO%sICON' for 'Foo' not found\n"},
	// The teasers lack most icons, and another game's class has none here.
	{"ACTOR Foo : Inventory { inventory.icon NOICON }", GPF_Teaser, ""},
	{"ACTOR Foo : Inventory { game Morvane\ninventory.icon NOICON }", 0, ""},
	{"ACTOR Foo : Inventory { game Tesk\ninventory.icon NOICON }", 0, "Icon 'NOICON' for 'Foo' not found\n"},
	{"ACTOR Foo : PlayerPawn { player.scoreicon NOICON }", GPF_Teaser, "Icon 'NOICON' for 'Foo' not found\n"},
};

DEFAULTS_ACCESS int32_t IconOf(const FObjectClass *cls, bool player)
{
	// Players and items keep their icon in different classes, so the caller must say which cast
	// fits cls.
	if (player)
		return reinterpret_cast<const APlayerPawn *>(cls->Defaults)->scoreicon;
	return reinterpret_cast<const AInventory *>(cls->Defaults)->Icon;
}

TEST_F(ItemProperties, MissingIconsStoreNoneAndAreReportedWhereTheGameHasThem)
{
	GameProfile.GameType = GAME_Tesk;
	for (const FIconCase &test : IconCases)
	{
		SCOPED_TRACE(test.Text);
		FDefinitionsScope scope;
		GameProfile.Flags = test.Flags;
		// Opened before parsing, because a missing icon is reported while its property is read.
		FOutputCapture output(1);
		const std::string error = ParseDefinitions(test.Text);
		// The capture is finished before the first check, so that a failure's own text does not
		// end up in it.
		const std::string printed = output.Finish();
		ASSERT_EQ(error, "");
		EXPECT_EQ(printed, test.Printed);
		const FObjectClass *cls = ClassNamed("Foo");
		// Icon 0 is expected in the silent cases too: leaving out the report does not change what
		// is stored.
		EXPECT_EQ(IconOf(cls, cls->IsDescendantOf(&APlayerPawn::StaticClass)), 0);
	}
}
}  // namespace

// The decal library and its DECALDEF reader: texts that make entries and
// texts that are errors, redefinition handing the new entry to everything
// that pointed at the old one, identifiers, scales, group thresholds,
// generators and colour ramps.
#include "objects/decals.h"

#include <gtest/gtest.h>

#include <string>

#include "actordefs/defaults.h"
#include "core/objectclass.h"
#include "objects/decalanimators.h"
#include "tests/objects/decal_support.h"
#include "tests/support/levelfixture.h"

namespace
{
// Feeds short DECALDEF texts to the reader and checks the entries they leave in FDecalCatalog, or
// the message of the error they raise. The catalogue is shared by the whole program, so each test
// opens an FDecalLibraryScope to empty it at both ends; within a test, a further ReadDecalText
// adds to what is already there. Entries are then looked up by name, without regard to case, and
// compared by pointer where it matters which of two entries of one name is in use.
const FDecalTemplate *TemplateNamed(const char *name)
{
	const FDecalBase *entry = FDecalCatalog::FindByName(name);
	return entry == nullptr ? nullptr : entry->AsTemplate();
}

// A class's defaults are an image, not a constructed object.
DEFAULTS_ACCESS DBaseDecal *&DecalFieldOf(FObjectClass *type)
{
	// A reference into the defaults themselves, so a caller that takes it once sees what later
	// texts write there.
	return reinterpret_cast<AActor *>(type->Defaults)->decal;
}

const FDecalGroup *GroupNamed(const char *name)
{
	return dynamic_cast<const FDecalGroup *>(FDecalCatalog::FindByName(name));
}

// The long identifier is 2^64 + 1, which would come out as the valid 1 if it wrapped in 64 bits.
TEST(DecalLibrary, TextsThatAreErrors)
{
	FDecalLibraryScope library;
	const struct
	{
		const char *Text;
		const char *Message;
	} cases[] = {
		{"decal A 0 { }", "Decal ID must be between 1 and 255"},
		{"decal A 256 { }", "Decal ID must be between 1 and 255"},
		{"decal A -3 { }", "Decal ID must be between 1 and 255"},
		{"decal A - { }", "Decal ID must be between 1 and 255"},
		{"decal A 1-2 { }", "Decal ID must be between 1 and 255"},
		// Past 64 bits it must not wrap round into the range.
		{"decal A 18446744073709551617 { }", "Decal ID must be between 1 and 255"},
		{"\n\ndecal x 300 { }", "Script error, \"DECALDEF\" line 3:\nDecal ID must be between 1 and 255"},
		{"decal A { sparkle }", "Bad syntax."},
		{"sparkle A { }", "Unknown decal definition 'sparkle'"},
		{"decal A pic X }", "Expected"},
		{"decalgroup G { Missing 1 }", "Missing has not been defined"},
		{"generator NoSuchClassAnywhere None", "NoSuchClassAnywhere is not an actor."},
		{"generator Object None", "Object is not an actor."},
		{"combiner C { NoSuchAnimator }", "Undefined animator NoSuchAnimator"},
		{"fader F { Speed 2 }", "Unknown fader parameter 'Speed'"},
		{"stretcher S { Speed 2 }", "Unknown stretcher parameter 'Speed'"},
		{"slider S { Speed 2 }", "Unknown slider parameter 'Speed'"},
		{"colorchanger C { Speed 2 }", "Unknown color changer parameter 'Speed'"},
	};
	for (const auto &c : cases)
	{
		// Names such as A, C and S come back from case to case, so each case starts with an empty
		// library.
		FDecalCatalog::Clear();
		const std::string message = ReadDecalText(c.Text);
		EXPECT_NE(message.find(c.Message), std::string::npos) << c.Text << " gave: " << message;
	}
}

TEST(DecalLibrary, TemplatePropertiesAndLimits)
{
	FDecalLibraryScope library;
	ASSERT_EQ(ReadDecalText("decal Big 255 { x-scale 1000 y-scale 0 flipx randomflipy fullbright add 0.5 }\n"
	                        "decal Plain { }\n"
	                        "decal Shaded { translucent 0.25 shade \"#ff0000\" solid }"),
	          "");
	const FDecalTemplate *big = TemplateNamed("big");
	ASSERT_NE(big, nullptr);
	EXPECT_EQ(big->Identifier, 255);
	// A scale outside the limits is moved to the nearer limit and is no error: 1000 becomes the
	// largest, 0 the smallest.
	EXPECT_EQ(big->ScaleX, MaxDecalScale);
	EXPECT_EQ(big->ScaleY, MinDecalScale);
	EXPECT_EQ(big->RenderFlags, DECALF_TemplateDefault | DECALF_FlipX | DECALF_RandomFlipY | DECALF_FullBright);
	EXPECT_EQ(big->RenderStyle, DecalStyleAdd);
	// A template's alpha counts 0x8000 as 1.0, so 0.5 is 0x4000 here and 0.25 is 0x2000 below.
	EXPECT_EQ(big->Alpha, 0x4000);
	const FDecalTemplate *plain = TemplateNamed("PLAIN");
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(plain->Identifier, 0);
	EXPECT_EQ(plain->ScaleX, FRACUNIT);
	EXPECT_EQ(plain->RenderStyle, DecalStyleSolid);
	EXPECT_EQ(plain->PicNum, -1);
	EXPECT_EQ(plain->Alpha, 0x8000);
	// A later style word wins; the shade colour stays.
	const FDecalTemplate *shaded = TemplateNamed("Shaded");
	ASSERT_NE(shaded, nullptr);
	EXPECT_EQ(shaded->RenderStyle, DecalStyleSolid);
	EXPECT_EQ(shaded->ShadeColor & 0xFFFFFF, 0xFF0000u);
	EXPECT_EQ(shaded->Alpha, 0x2000);
}

TEST(DecalLibrary, RedefinitionHandsTheNewEntryOn)
{
	FDecalLibraryScope library;
	ASSERT_EQ(ReadDecalText("decal Chip 5 { }\n"
	                        "decal Scorch { lowerdecal Chip }\n"
	                        "decalgroup Chips { Chip 1 }\n"
	                        "decal Chip { x-scale 2 }\n"),
	          "");
	const FDecalTemplate *chip = TemplateNamed("Chip");
	ASSERT_NE(chip, nullptr);
	EXPECT_EQ(chip->ScaleX, 2 * FRACUNIT);
	// Scorch and Chips were read while the old Chip stood, so finding the new one in both shows
	// that redefinition replaced the pointers already stored, in a template and in a group alike.
	EXPECT_EQ(TemplateNamed("Scorch")->LowerDecal, chip);
	EXPECT_EQ(GroupNamed("Chips")->Members[0].Entry, chip);
	// The new entry came without an identifier, so 5 is gone with the old.
	EXPECT_EQ(FDecalCatalog::FindById(5), nullptr);

	// A new entry with an identifier takes it from the one holding it.
	ASSERT_EQ(ReadDecalText("decal First 7 { } decal Second 7 { }"), "");
	EXPECT_EQ(FDecalCatalog::FindById(7), FDecalCatalog::FindByName("Second"));
	EXPECT_EQ(FDecalCatalog::FindByName("First")->Identifier, 0);
	EXPECT_EQ(FDecalCatalog::PickById(7), TemplateNamed("Second"));
	// First now has identifier 0, but 0 means having none, so a lookup by 0 must not find it.
	EXPECT_EQ(FDecalCatalog::PickById(0), nullptr);
}

TEST(DecalLibrary, GroupThresholdsAndPicks)
{
	FDecalLibraryScope library;
	ASSERT_EQ(ReadDecalText("decal A { } decal B { } decal C { } decal D { }\n"
	                        "decalgroup G 9 { A 1 B 1 C 2 D 0 }\n"
	                        "decalgroup Empty { }\n"
	                        "decalgroup Outer { G 1 }"),
	          "");
	const FDecalGroup *group = GroupNamed("G");
	ASSERT_NE(group, nullptr);
	ASSERT_EQ(group->Members.size(), 3u);  // weight 0 adds nothing
	const char *order[] = {"B", "A", "C"};
	// Members lie in rising order of weight, and one of equal weight goes in ahead of those before
	// it, hence B before A. The thresholds are the running sums 1, 2 and 4 out of a total of 4,
	// scaled to 255 and rounded down: 63, 127, 255.
	const int thresholds[] = {63, 127, 255};
	for (size_t i = 0; i < 3; ++i)
	{
		EXPECT_STREQ(group->Members[i].Entry->Name.GetText(), order[i]);
		EXPECT_EQ(group->Members[i].Threshold, thresholds[i]);
	}
	for (int draw = 0; draw < 20; ++draw)
	{
		// The pick is random, so the test can ask only that it is a member with a weight; D must
		// not turn up.
		const FDecalTemplate *picked = FDecalCatalog::PickById(9);
		ASSERT_NE(picked, nullptr);
		const std::string name = picked->Name.GetText();
		EXPECT_TRUE(name == "A" || name == "B" || name == "C") << name;
		// Outer's one member is itself a group, so the pick has to go down through G to reach a
		// template.
		EXPECT_NE(FDecalCatalog::FindByName("Outer")->PickTemplate(), nullptr);
	}
	EXPECT_EQ(FDecalCatalog::FindByName("Empty")->PickTemplate(), nullptr);
}

// B takes in the decal A, then A is redefined as a group holding B. Handing the new A on to B
// closes a ring, A to B to A, with no template anywhere in it. A pick from either end must give up
// with null and not go round for ever.
TEST(DecalLibrary, AGroupRedefinitionMadeItsOwnMemberPlacesNothing)
{
	FDecalLibraryScope library;
	ASSERT_EQ(ReadDecalText("decal A { }\n"
	                        "decalgroup B { A 1 }\n"
	                        "decalgroup A { B 1 }\n"),
	          "");
	EXPECT_EQ(FDecalCatalog::FindByName("A")->PickTemplate(), nullptr);
	EXPECT_EQ(FDecalCatalog::FindByName("B")->PickTemplate(), nullptr);
}

TEST(DecalLibrary, GeneratorsSetTheClassDecal)
{
	FLevelFixture world(CorridorMap(1));
	FDecalLibraryScope library;
	FObjectClass *walker = FObjectClass::FindClassNamed("LevelWalker");
	ASSERT_NE(walker, nullptr);
	DBaseDecal *&decal = DecalFieldOf(walker);
	world.State.Keep(decal);
	ASSERT_EQ(ReadDecalText("decal Chip { } generator LevelWalker Chip"), "");
	const int32_t chipName = FNameRef("Chip").GetIndex();
	// The pointer field holds the index of the decal's name here, not an address, so it must not
	// be followed. This is also why it reads the same after Chip is redefined: the name has not
	// changed.
	EXPECT_EQ(reinterpret_cast<uintptr_t>(decal), uintptr_t(chipName));
	// Redefined, the entry keeps its users.
	ASSERT_EQ(ReadDecalText("decal Chip { x-scale 3 }"), "");
	const FDecalBase *chip = FDecalCatalog::FindByName("Chip");
	// The new entry takes over the old one's list of classes, with the walker in it once.
	ASSERT_EQ(chip->Users.size(), 1u);
	EXPECT_EQ(chip->Users[0], walker);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(decal), uintptr_t(chipName));
	ASSERT_EQ(ReadDecalText("generator LevelWalker none"), "");
	EXPECT_EQ(decal, nullptr);
	EXPECT_NE(ReadDecalText("generator LevelWalker Unknown").find("Unknown has not been defined."), std::string::npos);
}

TEST(DecalLibrary, ColourRampsAreSharedAndBounded)
{
	FDecalLibraryScope library;
	FDecalPrints prints;
	ASSERT_EQ(ReadDecalText("decal Red { colors \"#ff0000\" \"#000000\" }\n"
	                        "decal Red2 { colors \"#ff0000\" \"#000000\" }\n"
	                        "decal Plain { }"),
	          "");
	const uint16_t red = TemplateNamed("Red")->RampNumber;
	EXPECT_EQ(red, 1);  // 0 is the identity every other decal uses
	EXPECT_EQ(TemplateNamed("Red2")->RampNumber, red);
	EXPECT_EQ(TemplateNamed("Plain")->RampNumber, 0);
	const uint8_t *identity = FDecalCatalog::RampTable(0);
	ASSERT_NE(identity, nullptr);
	EXPECT_EQ(identity[17], 17);
	const uint8_t *ramp = FDecalCatalog::RampTable(red);
	ASSERT_NE(ramp, nullptr);
	EXPECT_EQ(ramp[0], ramp[1]);
	EXPECT_EQ(FDecalCatalog::RampTable(2), nullptr);

	// The table holds 256 ramps with the identity; the next pair gets 0.
	for (uint32_t pair = 1; pair < MaxDecalRamps - 1; ++pair)
		EXPECT_NE(FDecalCatalog::FindOrMakeRamp(pair, 0), 0);
	// The identity and the red ramp hold two places, and the loop's pairs 1 to 254 fill the other
	// 254.
	EXPECT_EQ(FDecalCatalog::RampCount(), MaxDecalRamps);
	EXPECT_EQ(FDecalPrints::Text(), "");
	// A pair not seen before finds the table full and falls back to the identity with a printed
	// message, not an error. The check just above shows that nothing had been printed until this
	// call.
	EXPECT_EQ(FDecalCatalog::FindOrMakeRamp(0x123456, 0), 0);
	EXPECT_EQ(FDecalPrints::Text(), "Too many decal translations defined\n");
	EXPECT_EQ(FDecalCatalog::RampCount(), MaxDecalRamps);
}

TEST(DecalLibrary, AnimatorBlocks)
{
	FDecalLibraryScope library;
	FDecalPrints prints;
	ASSERT_EQ(ReadDecalText("fader Fade { DecayStart 2 DecayTime 1 }\n"
	                        "stretcher Nothing { StretchTime 1 }\n"
	                        "stretcher Tall { GoalY 2 }\n"
	                        "slider Still { DistY 0 }\n"
	                        "slider Slide { DistX 8 DistY 4 }\n"
	                        "colorchanger Blue { Color \"#0000ff\" FadeTime 1 }\n"
	                        "combiner Both { Fade Tall }\n"
	                        "combiner None { }\n"
	                        "decal A { animator Nothing } decal B { animator Both } decal C { animator Fade }"),
	          "");
	// Blocks that would change nothing make no animator: Nothing has a time but no goal, Still
	// moves by 0 and None has no members. Tall gives no time but has a goal, so it is kept.
	EXPECT_EQ(FDecalCatalog::FindAnimator("Nothing"), nullptr);
	EXPECT_EQ(FDecalCatalog::FindAnimator("Still"), nullptr);
	EXPECT_EQ(FDecalCatalog::FindAnimator("None"), nullptr);
	for (const char *name : {"fade", "Tall", "Slide", "Blue", "Both"})
		EXPECT_NE(FDecalCatalog::FindAnimator(name), nullptr) << name;
	// Naming an animator that was dropped is no error for a decal, which simply goes without; a
	// combiner naming an unknown one is refused.
	EXPECT_EQ(TemplateNamed("A")->Animator, nullptr);
	EXPECT_EQ(TemplateNamed("B")->Animator, FDecalCatalog::FindAnimator("Both"));
	// One list serves all combiners; Both put two members in it and None added nothing.
	EXPECT_EQ(FDecalCatalog::CombinerMembers().size(), 2u);
	EXPECT_EQ(FDecalPrints::Text(), "DistX in slider decal Slide is unsupported\n");
}
}  // namespace

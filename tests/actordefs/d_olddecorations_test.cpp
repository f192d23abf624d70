// Old-style decoration blocks: each kind's class, states, labels, flags and
// values; every refusal with its line and no class left behind; the fixed
// actions of the death and burn sequences; and the fake pickup whose special
// is its pickup and which comes back only when its block says so.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "actordefs/a_fakeinventory.h"
#include "actordefs/classmeta.h"
#include "actordefs/d_genericactions.h"
#include "actordefs/d_parse.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "console/c_cvars.h"
#include "core/dthinker.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/d_gameflags.h"
#include "game/g_level.h"
#include "maps/r_defs.h"
#include "objects/a_commonactions.h"
#include "play/actors/p_actionfunctions.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/actordefs/sound_seam.h"
#include "tests/support/classdump.h"
#include "tests/support/levelfixture.h"

namespace
{
std::string Error(int line, const std::string &message)
{
	return "Script error, \"TEST\" line " + std::to_string(line) + ":\n" + message + "\n";
}

// Handed to DescribeOwnedStates to print a state's action by name, found by comparing function
// pointers. An action missing from the table prints as "?", which matches no expected string, so a
// new action needs a row here. A_Explode prints as A_ExplodeParms, the name the Ball case expects.
std::string ActionName(FActionFunction function)
{
	struct FNamed
	{
		FActionFunction Function;
		const char *Name;
	};
	static const FNamed names[] = {
		{A_Scream, "A_Scream"},
		{A_NoBlocking, "A_NoBlocking"},
		{A_ScreamAndUnblock, "A_ScreamAndUnblock"},
		{A_ActiveSound, "A_ActiveSound"},
		{A_ActiveAndUnblock, "A_ActiveAndUnblock"},
		{A_FreezeDeath, "A_FreezeDeath"},
		{A_FreezeDeathChunks, "A_FreezeDeathChunks"},
		{A_Explode, "A_ExplodeParms"},
	};
	for (const FNamed &named : names)
	{
		if (named.Function == function)
			return named.Name;
	}
	return "?";
}

// The fields of a class's default instance the tests read, copied out: the
// instance is never constructed.
struct FDefaults
{
	uint32_t flagword1, flagword2, flagword3;
	const FActorState *spawnlabelstate;
	int32_t health, mass, damage, damagetype;
	fixed_t radius, height, alpha, xscale, yscale, gravity, speed;
	uint32_t renderstyle, translation;
	uint8_t Respawns;  // of a fake inventory item, else 0
};

// Views the raw Defaults block as an AActor and copies single fields, so the type must be non-null
// and descend from AActor.
DEFAULTS_ACCESS FDefaults DefaultsOf(const FObjectClass *type)
{
	const auto *d = reinterpret_cast<const AActor *>(type->Defaults);
	// Respawns exists only in AFakeInventory and its descendants; reading it through another
	// class's block would fetch bytes that are no such field.
	const bool fake = type->IsDescendantOf(&AFakeInventory::StaticClass);
	// The values are matched to FDefaults by position. Neighbours such as health, mass and damage
	// share a type, so a swapped pair would still compile and only give wrong readings.
	return {d->flagword1, d->flagword2, d->flagword3, d->spawnlabelstate, d->health, d->mass, d->damage,
	        d->damagetype, d->radius, d->height, d->alpha, d->xscale, d->yscale, d->gravity, d->speed,
	        d->renderstyle, d->translation,
	        fake ? reinterpret_cast<const AFakeInventory *>(type->Defaults)->Respawns : uint8_t(0)};
}

// Definitions is built with the fixture, before SetUp runs, and lasts until the test is over, so
// the classes one test parses do not meet those of the next.
class OldDecoration : public testing::Test
{
protected:
	void SetUp() override { PrepareActorInfoOnce(); }
	FDefinitionsScope Definitions;
};

// One block and the class it must yield. States lists each owned state as index, sprite, frame,
// tics, optional "bright" and action, then the next index or "stop"; Labels maps each label to a
// state index. The flag fields name only the bits a case cares about, while GameFilter must match
// exactly.
struct FBlockCase
{
	const char *Text;
	const char *Class;
	const char *Parent;
	const char *States;
	const char *Labels;
	uint32_t Flags1 = 0;  // bits that must be set
	uint32_t Flags2 = 0;
	uint32_t Flags3 = 0;
	uint8_t GameFilter = GAMEFILTER_Any;
};
}  // namespace

TEST_F(OldDecoration, EachKindBuildsItsStatesLabelsAndFlags)
{
	// Rates last up to the next comma and otherwise fall back to 4: "2:AB, C*" gives A and B 2
	// tics, then C 4 tics and bright. A lone frame of a plain block holds at -1, whereas a
	// breakable or projectile loops it. States are numbered in the order the frame lists stand in
	// the text, so Tree, with DeathFrames first, spawns from state 1. Without a Sprite the name is
	// TNT1.
	const FBlockCase cases[] = {
		{"Lamp\n{\n Sprite LAMP\n Frames \"AB\"\n}\n", "Lamp", "Actor", "0: LAMP A 4 -> 1; 1: LAMP B 4 -> 0",
		 "Spawn -> 0"},
		{"Pole { Sprite pole Frames \"A\" Solid }", "Pole", "Actor", "0: POLE A -1 -> stop", "Spawn -> 0",
		 AActor::MF_SOLID},
		{"Torch { Sprite TORC Frames \"2:AB, C*\" }", "Torch", "Actor",
		 "0: TORC A 2 -> 1; 1: TORC B 2 -> 2; 2: TORC C 4 bright -> 0", "Spawn -> 0"},
		{"Candle { Sprite CAND Frames \"300:A\tB\r\n[\\]\" }", "Candle", "Actor",
		 "0: CAND A 300 -> 1; 1: CAND B 4 -> 2; 2: CAND [ 4 -> 3; 3: CAND \\ 4 -> 4; 4: CAND ] 4 -> 0",
		 "Spawn -> 0"},
		{"Ghost Mirel { Frames \"A\" }", "Ghost", "Actor", "0: TNT1 A -1 -> stop", "Spawn -> 0", 0, 0, 0,
		 GAMEFILTER_Morvane | GAMEFILTER_Talvo},
		{"Ghost Tesk Any { Frames \"A\" }", "Ghost", "Actor", "0: TNT1 A -1 -> stop", "Spawn -> 0"},
		{"Ghost Any Vendil { Frames \"A\" }", "Ghost", "Actor", "0: TNT1 A -1 -> stop", "Spawn -> 0", 0, 0, 0,
		 GAMEFILTER_Vendil},
		{"Crawler { Frames \"A\" NoBlockmap floorclip FLOORHUGGER CountItem Reflective DontSplash }",
		 "Crawler", "Actor", "0: TNT1 A -1 -> stop", "Spawn -> 0",
		 AActor::MF_NOBLOCKMAP | AActor::MF_COUNTITEM, AActor::MF2_FLOORCLIP | AActor::MF2_REFLECTIVE,
		 AActor::MF3_FLOORHUGGER | AActor::MF3_DONTSPLASH},
		{"breakable Barrel { Sprite BARL Frames \"AB\" DeathFrames \"CDE\" }", "Barrel", "Actor",
		 "0: BARL A 4 -> 1; 1: BARL B 4 -> 0; 2: BARL C 4 A_Scream -> 3; 3: BARL D 4 A_NoBlocking -> 4; "
		 "4: BARL E -1 -> stop",
		 "Spawn -> 0; Death -> 2", AActor::MF_SHOOTABLE},
		{"breakable Vase { Sprite VASE Frames \"A\" DeathFrames \"B\" }", "Vase", "Actor",
		 "0: VASE A 4 -> 0; 1: VASE B -1 A_ScreamAndUnblock -> stop", "Spawn -> 0; Death -> 1"},
		{"breakable Statue { Sprite STAT Frames \"A\" DeathFrames \"B\" SolidOnDeath }", "Statue", "Actor",
		 "0: STAT A 4 -> 0; 1: STAT B -1 A_Scream -> stop", "Spawn -> 0; Death -> 1"},
		{"breakable Bubble { Sprite BUBL DeathSprite POPS Frames \"AB\" DeathFrames \"1:AB\" DiesAway }",
		 "Bubble", "Actor",
		 "0: BUBL A 4 -> 1; 1: BUBL B 4 -> 0; 2: POPS A 1 A_Scream -> 3; 3: POPS B 1 A_NoBlocking -> stop",
		 "Spawn -> 0; Death -> 2"},
		{"breakable Tree { Sprite TREE DeathFrames \"C\" Frames \"AB\" BurnDeathFrames \"DE\" }", "Tree", "Actor",
		 "0: TREE C -1 A_ScreamAndUnblock -> stop; 1: TREE A 4 -> 2; 2: TREE B 4 -> 1; "
		 "3: TREE D 4 A_ActiveSound -> 4; 4: TREE E -1 A_NoBlocking -> stop",
		 "Spawn -> 1; Death -> 0; Death.Fire -> 3"},
		{"breakable Bush { Sprite BUSH Frames \"AB\" DeathFrames \"C\" BurnDeathFrames \"D\" BurnsAway }", "Bush",
		 "Actor",
		 "0: BUSH A 4 -> 1; 1: BUSH B 4 -> 0; 2: BUSH C -1 A_ScreamAndUnblock -> stop; "
		 "3: BUSH D 4 A_ActiveAndUnblock -> stop",
		 "Spawn -> 0; Death -> 2; Death.Fire -> 3"},
		{"breakable Icicle { Sprite ICIC Frames \"A\" DeathFrames \"B\" IceDeathFrames \"C*D\" }", "Icicle",
		 "Actor",
		 "0: ICIC A 4 -> 0; 1: ICIC B -1 A_ScreamAndUnblock -> stop; 2: ICIC C 4 bright -> 3; "
		 "3: ICIC D 5 A_FreezeDeath -> 4; 4: ICIC D 1 A_FreezeDeathChunks -> 4",
		 "Spawn -> 0; Death -> 1; Death.Ice -> 2"},
		{"breakable Snowman { Sprite SNOW Frames \"A\" DeathFrames \"B\" GenericIceDeath }", "Snowman", "Actor",
		 "0: SNOW A 4 -> 0; 1: SNOW B -1 A_ScreamAndUnblock -> stop", "Spawn -> 0; Death -> 1; Death.Ice -> Actor:3"},
		{"projectile Ball { Sprite BAL1 Frames \"AB\" DeathFrames \"CDE\" ExplosionDamage 64 }", "Ball", "Actor",
		 "0: BAL1 A 4 -> 1; 1: BAL1 B 4 -> 0; 2: BAL1 C 4 A_ExplodeParms -> 3; 3: BAL1 D 4 -> 4; "
		 "4: BAL1 E 4 -> stop",
		 "Spawn -> 0; Death -> 2", AActor::MF_MISSILE | AActor::MF_DROPOFF},
		{"projectile Dart { Sprite DART Frames \"A\" DeathFrames \"B\" }", "Dart", "Actor",
		 "0: DART A 4 -> 0; 1: DART B 4 -> stop", "Spawn -> 0; Death -> 1", AActor::MF_MISSILE},
		{"pickup Token { Sprite TOKN Frames \"AB\" }", "Token", "FakeInventory", "0: TOKN A 4 -> 1; 1: TOKN B 4 -> 0",
		 "Spawn -> 0", AActor::MF_PICKUPITEM},
	};
	for (const FBlockCase &test : cases)
	{
		SCOPED_TRACE(test.Text);
		// A scope for each row lets several rows reuse the name Ghost; under one shared scope the
		// second would be refused as already defined.
		FDefinitionsScope scope;
		// A fatal check, as are the two null checks below: what follows dereferences the class,
		// and a failure here ends the whole test, not just this row.
		ASSERT_EQ(ParseDefinitions(test.Text), "");
		FObjectClass *type = ClassNamed(test.Class);
		ASSERT_NE(type, nullptr);
		ASSERT_NE(type->ActorInfo, nullptr);
		EXPECT_STREQ(type->ParentClass->TypeName.GetText(), test.Parent);
		// Death sequences scream on the first frame and unblock on the second; with a single frame
		// one combined action does both, and SolidOnDeath leaves the plain scream. Burn sequences
		// do the same with the active sound. The last frame holds at -1 unless DiesAway or
		// BurnsAway gives it its normal tics. An ice sequence shows its last frame twice: "C*D"
		// becomes C, D for 5 tics, then D looping on itself at 1 tic.
		EXPECT_EQ(JoinLines(DescribeOwnedStates(*type->ActorInfo, ActionName)), test.States);
		// GenericIceDeath adds no states of its own: Snowman's Death.Ice label points at state 3
		// owned by Actor.
		EXPECT_EQ(JoinLines(DescribeStateLabels(*type->ActorInfo)), test.Labels);
		const FDefaults defaults = DefaultsOf(type);
		// Masking first means extra bits, inherited or set by the kind, do not fail a case; only a
		// missing bit does.
		EXPECT_EQ(defaults.flagword1 & test.Flags1, test.Flags1);
		EXPECT_EQ(defaults.flagword2 & test.Flags2, test.Flags2);
		EXPECT_EQ(defaults.flagword3 & test.Flags3, test.Flags3);
		EXPECT_EQ(type->ActorInfo->GameFilter, test.GameFilter);
		// The default instance must hold the very state the label finds. Tree and its non-zero
		// Spawn index would expose code that simply took the first state.
		EXPECT_EQ(defaults.spawnlabelstate, type->ActorInfo->FindState(NAME_Spawn));
	}
}

TEST_F(OldDecoration, LongRatesTakeTheHighByte)
{
	// Neither rate fits in eight bits. 300 is 256 + 44 and would read back as 44 if its upper part
	// were lost; 65534 is the largest rate accepted, since 65535 is refused in the error table.
	ASSERT_EQ(ParseDefinitions("Slow { Frames \"300:A, 65534:B\" }"), "");
	const FActorClassInfo &info = *ClassNamed("Slow")->ActorInfo;
	// Stops before the indexing below could run past the owned states.
	ASSERT_EQ(info.NumOwnedStates, 2);
	EXPECT_TRUE(info.OwnedStates[0].HasLongTics());
	EXPECT_EQ(info.OwnedStates[0].GetTics(), 300);
	EXPECT_EQ(info.OwnedStates[1].GetTics(), 65534);
}

TEST_F(OldDecoration, PropertiesReachDefaultsMetadataAndRecord)
{
	// Five blocks parsed in one go, so a property leaking from one block into the next would show.
	// Pebble also proves that a projectile, unlike a breakable, may leave out DeathFrames.
	const std::string text =
	    "breakable Crate Tesk {\n TeskEdNum 3005 SpawnNum 41 Frames \"A\" DeathFrames \"BC\"\n"
	    " Health 30 Radius 20.5 Height 40 DeathHeight 12 Alpha 1.5 Scale 0.5 RenderStyle STYLE_Add\n"
	    " Mass 12.75 Translation1 2 LowGravity FireDamage\n}\n"
	    "breakable Stump { Frames \"A\" DeathFrames \"B\" BurnDeathFrames \"C\" Height 24 Translation2 7 }\n"
	    "projectile Spark {\n Frames \"A\" DeathFrames \"B\" ExplosionRadius 96 DoNotHurtShooter Damage 7\n"
	    " DamageType Ice Speed 12.5 TalvoBounce RenderStyle style_translucent\n}\n"
	    "projectile Pebble { Frames \"A\" DamageType Normal TeskBounce MorvaneBounce }\n"
	    "pickup Gem { Frames \"A\" PickupMessage \"Shiny!\" Respawns }\n";
	ASSERT_EQ(ParseDefinitions(text), "");

	FObjectClass *crate = ClassNamed("Crate");
	ASSERT_NE(crate, nullptr);
	const FDefaults c = DefaultsOf(crate);
	EXPECT_EQ(crate->ActorInfo->EditorNumber, 3005);
	EXPECT_EQ(crate->ActorInfo->SpawnID, 41);
	EXPECT_EQ(crate->ActorInfo->GameFilter, GAMEFILTER_Tesk);
	EXPECT_EQ(c.health, 30);
	// Fractions survive in fixed point: 20.5 is 20 whole units plus half of FRACUNIT.
	EXPECT_EQ(c.radius, 20 * FRACUNIT + FRACUNIT / 2);
	EXPECT_EQ(c.height, 40 * FRACUNIT);
	// Death height is kept in the class's metadata, not among the default instance's fields, hence
	// the lookup by key; the 0 is what a missing entry would return.
	EXPECT_EQ(crate->Meta.GetFixed(ACMETA_DeathHeight, 0), 12 * FRACUNIT);
	// An Alpha of 1.5 is clamped to full opacity.
	EXPECT_EQ(c.alpha, FRACUNIT);
	// One Scale value sets both axes.
	EXPECT_EQ(c.xscale, FRACUNIT / 2);
	EXPECT_EQ(c.yscale, FRACUNIT / 2);
	EXPECT_EQ(c.renderstyle, RenderStyleTable[7]);
	// Mass is a whole number, and 12.75 is cut to 12, not rounded up to 13.
	EXPECT_EQ(c.mass, 12);
	// The number from the block sits in the low 16 bits and the kind of translation above them: 3
	// for Translation1 here, 4 for Translation2 in Stump. Equal numbers of the two kinds therefore
	// stay distinct.
	EXPECT_EQ(c.translation, 0x30002u);
	EXPECT_EQ(c.gravity, FRACUNIT / 8);
	EXPECT_EQ(c.damagetype, NAME_Fire);

	FObjectClass *stump = ClassNamed("Stump");
	ASSERT_NE(stump, nullptr);
	// Stump gives neither a death nor a burn height, so both take its own Height of 24.
	EXPECT_EQ(stump->Meta.GetFixed(ACMETA_DeathHeight, 0), 24 * FRACUNIT);
	EXPECT_EQ(stump->Meta.GetFixed(ACMETA_BurnHeight, 0), 24 * FRACUNIT);
	EXPECT_EQ(DefaultsOf(stump).translation, 0x40007u);

	FObjectClass *spark = ClassNamed("Spark");
	ASSERT_NE(spark, nullptr);
	const FDefaults s = DefaultsOf(spark);
	EXPECT_EQ(spark->Meta.GetInt(ACMETA_ExplosionRadius, 0), 96);
	EXPECT_EQ(spark->Meta.GetInt(ACMETA_DontHurtShooter, 0), 1);
	EXPECT_EQ(s.damage, 7);
	EXPECT_EQ(s.damagetype, NAME_Ice);
	EXPECT_EQ(s.speed, 12 * FRACUNIT + FRACUNIT / 2);
	// MF2_TESKBOUNCE spans the bits of the other bounce kinds, so the masked value must be
	// compared whole. Testing for a non-zero result would accept any bounce.
	EXPECT_EQ(s.flagword2 & AActor::MF2_TESKBOUNCE, AActor::MF2_TALVOBOUNCE);
	// Style names ignore case: this one was written in lower case in the block.
	EXPECT_EQ(s.renderstyle, RenderStyleTable[6]);
	// An explosion radius alone makes the first death frame explode.
	EXPECT_EQ(spark->ActorInfo->FindState(NAME_Death)->Action, A_Explode);

	const FDefaults pebble = DefaultsOf(ClassNamed("Pebble"));
	// DamageType Normal is stored as 0, not as a name of its own.
	EXPECT_EQ(pebble.damagetype, 0);
	// The later bounce replaces the earlier one. Were the bits merely added, TeskBounce would
	// still show through MorvaneBounce.
	EXPECT_EQ(pebble.flagword2 & AActor::MF2_TESKBOUNCE, AActor::MF2_MORVANEBOUNCE);

	FObjectClass *gem = ClassNamed("Gem");
	ASSERT_NE(gem, nullptr);
	EXPECT_STREQ(gem->Meta.GetString(AIMETA_PickupMessage), "Shiny!");
	EXPECT_EQ(DefaultsOf(gem).Respawns, 1);
	// The parent's own defaults must be untouched by Gem's Respawns; otherwise every fake pickup
	// would inherit it.
	EXPECT_EQ(DefaultsOf(&AFakeInventory::StaticClass).Respawns, 0);
}

TEST_F(OldDecoration, EveryRefusalNamesItsLineAndLeavesNoClass)
{
	struct FErrorCase
	{
		const char *Text;
		std::string Error;
	};
	const FErrorCase cases[] = {
		{"Thing\nFoo { Frames \"A\" }", Error(2, "Syntax error: Unknown identifier 'Thing'")},
		{"Thing Tesk\nFoo { Frames \"A\" }", Error(2, "Unknown game type Foo in Thing")},
		{"breakable Thing Foo { }", Error(1, "Unknown game type Foo in Thing")},
		{"Thing {\n TeskEdNum 32768 }", Error(2, "TeskEdNum must be in the range [-1,32767]")},
		{"Thing {\n TeskEdNum -2 }", Error(2, "TeskEdNum must be in the range [-1,32767]")},
		{"Thing {\n SpawnNum 256 }", Error(2, "SpawnNum must be in the range [0,255]")},
		{"Thing {\n Sprite ABCDE }", Error(2, "Sprite name must be exactly four characters long")},
		{"breakable Thing {\n DeathSprite ABC }", Error(2, "Sprite name must be exactly four characters long")},
		{"Thing {\n\n Frames \"0:A\" }", Error(3, "Rates must be in the range [0,65534]")},
		{"Thing {\n Frames \"65535:A\" }", Error(2, "Rates must be in the range [0,65534]")},
		{"Thing {\n Frames \"x:A\" }", Error(2, "Rates must be in the range [0,65534]")},
		{"Thing {\n Frames \"A, *B\" }", Error(2, "* must come after a frame")},
		{"Thing {\n Frames \"Ab\" }", Error(2, "Frames must be A-Z, [, \\, or ]")},
		{"Thing {\n Frames \"A^\" }", Error(2, "Frames must be A-Z, [, \\, or ]")},
		{"Thing {\n RenderStyle STYLE_Shaded }", Error(2, "Bad syntax.")},
		{"Thing {\n Translation1 3 }", Error(2, "Translation1 must be in the range [0,2]")},
		{"Thing {\n Translation2 65535 }", Error(2, "Translation2 must be in the range [0,MAX_ACS_TRANSLATIONS]")},
		{"Thing {\n *Solid }", Error(2, "Bad syntax.")},
		{"Thing {\n Shootable }", Error(2, "Bad syntax.")},
		// A property of another kind is no property here.
		{"Thing {\n DeathFrames \"A\" }", Error(2, "Bad syntax.")},
		{"pickup Thing {\n Speed 4 }", Error(2, "Bad syntax.")},
		{"Thing {\n}", Error(2, "Thing does not define any animation frames")},
		{"breakable Thing {\n DeathFrames \"A\"\n}", Error(3, "Thing does not have a Frames definition")},
		{"breakable Thing {\n Frames \"A\"\n}", Error(3, "Thing does not have a DeathFrames definition")},
		{"breakable Thing { Frames \"A\" DeathFrames \"B\" IceDeathFrames \"C\" GenericIceDeath\n}",
		 Error(2, "You cannot use IceDeathFrames and GenericIceDeath together")},
		{"Thing { Frames \"A\" }\nThing { Frames \"A\" }", Error(2, "Actor Thing is already defined.")},
		{"Actor2 { Frames \"A\" } pickup actor2 { }", Error(1, "Actor actor2 is already defined.")},
		{"Thing { Frames \"A\"", Error(1, "Missing string (unexpected end of file).")},
		{"projectile Thing {\n Damage x }", Error(2, "SC_GetNumber: Bad numeric constant \"x\".")},
	};
	for (const FErrorCase &test : cases)
	{
		SCOPED_TRACE(test.Text);
		FDefinitionsScope scope;
		// Counted before parsing, so a class left behind under any name is noticed, not only one
		// called Thing.
		const unsigned int classes = FObjectClass::AllClasses().Size();
		// In the duplicate rows the first block is valid and its class rightly stays, so the
		// checks for no leftover class cannot apply to them.
		const bool duplicate = test.Error.find("already defined") != std::string::npos;
		EXPECT_EQ(ParseDefinitions(test.Text), test.Error);
		if (!duplicate)
		{
			EXPECT_EQ(ClassNamed("Thing"), nullptr);
			EXPECT_EQ(FObjectClass::AllClasses().Size(), classes);
		}
	}
}

TEST_F(OldDecoration, FramesBeyondTheLimitAreRefused)
{
	// Exactly the limit, which must still be accepted. The refusal below spells out 1024, so
	// changing MaxOldDecorationStates means changing that text too.
	const std::string full(size_t(MaxOldDecorationStates), 'A');
	EXPECT_EQ(ParseDefinitions("Full { Frames \"" + full + "\" }"), "");
	FDefinitionsScope scope;
	EXPECT_EQ(ParseDefinitions("Over { Frames \"" + full + "\"\n Frames \"B\" }"),
	          Error(2, "A block holds at most 1024 frames"));
	EXPECT_EQ(ClassNamed("Over"), nullptr);
}

// ---------------------------------------------------------------------------
// The fixed actions, and the fake pickup on a level

namespace
{
// A west room (0,0)-(256,256) and, east of it, a door sector
// (256,96)-(288,160) closed at height 0 with tag 5, then an east room.
FMapFixture DoorLevel()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 0), TestRoom(256, 96, 288, 160, 0),
	                                  TestRoom(288, 0, 544, 256, 0)};
	// Lowers the middle room's ceiling to its floor. Both edits must come before the return, which
	// copies the rooms and builds the map from them.
	rooms[1].Sector.CeilingHeight = 0;
	rooms[1].Sector.Tag = 5;
	return {"door", rooms, MapFromPolygons(rooms, "WALL")};
}

class OldDecorationLevel : public testing::Test
{
protected:
	// Definitions is declared before World and so destroyed after it: actors spawned from a parsed
	// class are gone before the class is.
	OldDecorationLevel() : World(DoorLevel())
	{
		PrepareActorInfoOnce();
		// RecordSoundCalls is set to true because the tests read the calls back from SoundCalls.
		World.State.Hold(CurrentActionState).Hold(SoundCalls).Hold(RecordSoundCalls, true);
		World.State.OnExit([] { DThinker::ClearAllThinkers(); });
	}

	// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. A
	// missing class therefore yields null, which callers must check before using the actor.
	AActor *SpawnNamed(const char *name, double x, double y)
	{
		FObjectClass *type = ClassNamed(name);
		EXPECT_NE(type, nullptr) << name;
		return type != nullptr ? World.Spawn(*type, x, y) : nullptr;
	}

	FDefinitionsScope Definitions;
	FLevelFixture World;
};

// Must equal the tag DoorLevel gives its middle room, and DoorTag + 1 must stay unused, since a
// pickup case relies on no sector having it.
constexpr int DoorTag = 5;
constexpr uint8_t DoorOpenSpecial = 11;
}  // namespace

TEST_F(OldDecorationLevel, TheFixedActionsSoundAndUnblock)
{
	// Solid gives each urn the MF_SOLID bit whose clearing the test watches for.
	ASSERT_EQ(ParseDefinitions("breakable Urn { Frames \"A\" DeathFrames \"B\" Solid }"), "");
	// Two different numbers, so playing the wrong one of the two sounds is caught.
	constexpr int DeathSound = 21, ActiveSound = 22;
	struct FCase
	{
		FActionFunction Action;
		const char *Name;
		int Sound;
		bool Unblocks;
	} cases[] = {
		{A_ActiveSound, "A_ActiveSound", ActiveSound, false},
		{A_ScreamAndUnblock, "A_ScreamAndUnblock", DeathSound, true},
		{A_ActiveAndUnblock, "A_ActiveAndUnblock", ActiveSound, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// A fresh urn for each action, since an unblocking one has already cleared MF_SOLID on the
		// last.
		AActor *urn = SpawnNamed("Urn", 100, 100);
		ASSERT_NE(urn, nullptr);
		urn->deathsound = DeathSound;
		urn->activesound = ActiveSound;
		// Drops whatever was recorded up to here, so the list holds only what the action itself
		// plays.
		SoundCalls.clear();
		c.Action(urn);
		// Exactly one call is expected, so a combined action that played both sounds would fail
		// too.
		const std::vector<FSoundCall> expected = {{"play", urn, 2, c.Sound, ATTN_NORM}};
		EXPECT_EQ(SoundCalls, expected);
		EXPECT_EQ((urn->flagword1 & AActor::MF_SOLID) == 0, c.Unblocks);
	}
	// Without an active sound nothing plays, and the body still unblocks.
	AActor *quiet = SpawnNamed("Urn", 200, 200);
	ASSERT_NE(quiet, nullptr);
	quiet->activesound = 0;
	SoundCalls.clear();
	A_ActiveAndUnblock(quiet);
	EXPECT_TRUE(SoundCalls.empty());
	EXPECT_EQ(quiet->flagword1 & AActor::MF_SOLID, 0u);
}

TEST_F(OldDecorationLevel, AFakePickupIsItsSpecial)
{
	ASSERT_EQ(ParseDefinitions("pickup Switch { Sprite SWIT Frames \"A\" CountItem }"), "");
	// The centre of the door sector, which spans x 256 to 288 and y 96 to 160.
	FSector &door = FLevelFixture::SectorAt(272, 128);
	struct FCase
	{
		const char *Name;
		int32_t Tag;
		bool Taken;
	} cases[] = {
		{"a tag of no sector does nothing and stays", DoorTag + 1, false},
		{"opens the door and vanishes", DoorTag, true},
	};
	// The order matters: once the door opens it keeps its CeilingMover, so the case that expects
	// none has to run first.
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		AActor *item = SpawnNamed("Switch", 100, 100);
		AActor *toucher = World.Spawn(ALevelWalker::StaticClass, 100, 100);
		ASSERT_NE(item, nullptr);
		// The special and its arguments are set on the spawned item, not in its block; args[0]
		// picks the sector by tag.
		item->Special = DoorOpenSpecial;
		item->args[0] = c.Tag;
		item->args[1] = 16;
		FActorState *before = item->curstate;
		// The count belongs to the level and carries over between cases, so only the difference is
		// checked. It rises by one for a taken item because the block says CountItem.
		const int32_t foundBefore = LevelState.FoundItems;
		item->Touch(toucher);
		EXPECT_EQ(door.CeilingMover != nullptr, c.Taken);
		EXPECT_EQ((item->flagword1 & AActor::MF_PICKUPITEM) == 0, c.Taken);
		EXPECT_EQ(item->curstate != before, c.Taken);
		EXPECT_EQ(LevelState.FoundItems - foundBefore, c.Taken ? 1 : 0);
		// Even when taken, the item never enters the toucher's inventory; running the special is
		// all the pickup does.
		EXPECT_EQ(toucher->invchain, nullptr);
	}
}

// A taken fake pickup comes back only when its block says Respawns, and then
// only as items respawn in the game.
TEST_F(OldDecorationLevel, OnlyARespawningPickupComesBack)
{
	ASSERT_EQ(ParseDefinitions("pickup Once { Frames \"A\" }\npickup Again { Frames \"A\" Respawns }"), "");
	const int dmflagsWas = dmflags;
	// dmflags is global and would leak into later tests. The old value is captured by copy because
	// the callback runs after this function's locals are gone.
	World.State.OnExit([dmflagsWas] { dmflags.SetValueImmediate(UCVarValue::FromInt(dmflagsWas), CVAR_Int); });
	// The cast relies on pickup blocks deriving from AFakeInventory. A null from SpawnNamed stays
	// null through it, so the checks below still work.
	auto *once = static_cast<AFakeInventory *>(SpawnNamed("Once", 64, 64));
	auto *again = static_cast<AFakeInventory *>(SpawnNamed("Again", 96, 64));
	ASSERT_NE(once, nullptr);
	ASSERT_NE(again, nullptr);
	for (const bool itemsRespawn : {false, true})
	{
		SCOPED_TRACE(itemsRespawn ? "items respawn" : "items stay taken");
		// Sets the whole value, not one bit, so no other flag from earlier can affect the result.
		dmflags.SetValueImmediate(UCVarValue::FromInt(itemsRespawn ? 0x4000 : 0), CVAR_Int);
		// Once must refuse under both settings, while Again follows the game's setting: both
		// conditions are needed to come back.
		EXPECT_FALSE(once->CanRespawn());
		EXPECT_EQ(again->CanRespawn(), itemsRespawn);
	}
}

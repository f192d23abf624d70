// Decal animators on placed decals: the fader's course and its end, a fader
// of no length, a stretcher with one goal, a slider, colour changers that end
// at once, a combiner starting all of its members, a frozen level, and each
// thinker through a savegame.
#include "objects/decalanimators.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "tests/core/archive_support.h"
#include "tests/objects/decal_support.h"

namespace
{
// Places decals described in DECALDEF text on one wall and steps their animators to chosen tics,
// checking the decal after each step. Place reads the text and spawns the decal at tic 0, which
// starts its thinkers; Thinkers finds them by class; TickAt sets the shared level clock and runs a
// single thinker. The animators work from that clock, not from a count of ticks, so a test can
// jump straight to the tics that matter, at 35 to the second.
class FAnimatorWorld : public FDecalWorld
{
public:
	FAnimatorWorld()
	{
		State.Hold(LevelState.LevelTime, 0).Keep(LevelState.Flags2);
		Library = std::make_unique<FDecalLibraryScope>();
		Wall = FrontOf(0, 0, 0, 256);
	}

	// The decal of the template named, placed on the west wall at level
	// time 0.
	DBaseDecal *Place(const char *text, const char *name)
	{
		EXPECT_EQ(ReadDecalText(text), "");
		// Must come before the spawn, as the thinkers reckon their start and end tics from the
		// clock at that moment. A stretcher placed after an earlier one was run to tic 35 thus has
		// its own full run from 0 to 35.
		LevelState.LevelTime = 0;
		const FDecalTemplate *tpl = FDecalCatalog::FindByName(name)->AsTemplate();
		return DECAL_SpawnImpact(tpl, 0, Units(128), Units(64), Wall, 0);
	}
	// Callers take at(0) as the thinker the latest Place started, which holds as long as finished
	// ones are no longer found. With none running, at() throws instead of reading past the empty
	// vector.
	template <typename T>
	static std::vector<T *> Thinkers()
	{
		std::vector<T *> found;
		FThinkerWalker walker(&T::StaticClass, STAT_DECALTHINKER);
		while (DThinker *thinker = walker.Next())
			found.push_back(static_cast<T *>(thinker));
		return found;
	}
	static void TickAt(DThinker *thinker, int32_t tic)
	{
		LevelState.LevelTime = tic;
		thinker->Tick();
	}

	std::unique_ptr<FDecalLibraryScope> Library;
	FSide *Wall;
};

bool IsGone(const DObject *object)
{
	// Looks at the object after a tick has removed it, so its memory has to outlast the removal.
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

// DecayStart 2 is tic 70 and DecayTime 1 adds 35, so the fade ends at 105. Alpha is the share of
// that window still left: all of it at 70, (105 - 71) / 35 = 34/35 at 71 and 1/35 at 104.
TEST(DecalAnimators, AFaderHoldsThenFadesAndRemovesItsDecal)
{
	FAnimatorWorld world;
	DBaseDecal *decal = world.Place("fader F { DecayStart 2 DecayTime 1 } decal D { animator F }", "D");
	ASSERT_NE(decal, nullptr);
	const auto faders = FAnimatorWorld::Thinkers<DDecalFader>();
	ASSERT_EQ(faders.size(), 1u);
	DDecalFader *fader = faders[0];
	EXPECT_EQ(fader->TheDecal, decal);
	for (int32_t tic : {0, 69, 70})
	{
		FAnimatorWorld::TickAt(fader, tic);
		EXPECT_EQ(decal->Alpha, FRACUNIT) << tic;
	}
	FAnimatorWorld::TickAt(fader, 71);
	EXPECT_EQ(decal->Alpha, FRACUNIT * 34 / 35);
	FAnimatorWorld::TickAt(fader, 104);
	EXPECT_EQ(decal->Alpha, FRACUNIT / 35);
	EXPECT_FALSE(IsGone(decal));
	FAnimatorWorld::TickAt(fader, 105);
	EXPECT_TRUE(IsGone(decal));
	EXPECT_TRUE(IsGone(fader));
	EXPECT_EQ(ImpactDecalCount, 0);
}

// Start and end both fall on tic 35, so no tic has a partial alpha: the decal is there at 34 and
// gone at 35.
TEST(DecalAnimators, AFaderOfNoLengthRemovesItsDecalAtItsStart)
{
	FAnimatorWorld world;
	DBaseDecal *decal = world.Place("fader F { DecayStart 1 DecayTime 0 } decal D { animator F }", "D");
	DDecalFader *fader = FAnimatorWorld::Thinkers<DDecalFader>().at(0);
	FAnimatorWorld::TickAt(fader, 34);
	EXPECT_FALSE(IsGone(decal));
	FAnimatorWorld::TickAt(fader, 35);
	EXPECT_TRUE(IsGone(decal));
	EXPECT_TRUE(IsGone(fader));
}

TEST(DecalAnimators, AStretcherWithOneGoalAndASlider)
{
	FAnimatorWorld world;
	DBaseDecal *decal = world.Place("stretcher S { StretchTime 1 GoalY 2 }\n"
	                                "slider L { SlideTime 1 DistY 35 }\n"
	                                "combiner Both { S L }\n"
	                                "decal D { x-scale 0.5 animator Both }",
	                                "D");
	DDecalStretcher *stretcher = FAnimatorWorld::Thinkers<DDecalStretcher>().at(0);
	DDecalSlider *slider = FAnimatorWorld::Thinkers<DDecalSlider>().at(0);
	const fixed_t startZ = decal->Z;
	for (int32_t tic : {7, 35})
	{
		FAnimatorWorld::TickAt(stretcher, tic);
		FAnimatorWorld::TickAt(slider, tic);
	}
	// Tic 7 of 35: a fifth of the way; at 35 the goal.
	EXPECT_EQ(decal->ScaleX, FRACUNIT / 2);
	EXPECT_EQ(decal->ScaleY, 2 * FRACUNIT);
	EXPECT_EQ(decal->Z, startZ + 35 * FRACUNIT);
	EXPECT_TRUE(IsGone(stretcher));
	EXPECT_TRUE(IsGone(slider));

	DBaseDecal *second = world.Place("", "D");
	// The first stretcher has finished, so the one found here belongs to the second decal, made
	// from the same template.
	DDecalStretcher *again = FAnimatorWorld::Thinkers<DDecalStretcher>().at(0);
	FAnimatorWorld::TickAt(again, 7);
	EXPECT_EQ(second->ScaleY, FRACUNIT + FRACUNIT / 5);
	EXPECT_EQ(second->ScaleX, FRACUNIT / 2);
}

TEST(DecalAnimators, ColourChangers)
{
	FAnimatorWorld world;
	DBaseDecal *plain = world.Place("colorchanger C { FadeTime 1 Color \"#0000ff\" } decal Plain { animator C }\n"
	                                "decal Same { shade \"#0000ff\" animator C }\n"
	                                "decal Red { shade \"#ff0000\" animator C }",
	                                "Plain");
	// With no shade colour there is nothing to blend from; the changer goes and leaves its decal
	// in place.
	DDecalColorer *unshaded = FAnimatorWorld::Thinkers<DDecalColorer>().at(0);
	FAnimatorWorld::TickAt(unshaded, 100);
	EXPECT_TRUE(IsGone(unshaded));
	EXPECT_FALSE(IsGone(plain));

	world.Place("", "Same");
	DDecalColorer *same = FAnimatorWorld::Thinkers<DDecalColorer>().at(0);
	// Start and goal are the same blue, so the changer is done at tic 1 instead of waiting for tic
	// 35.
	FAnimatorWorld::TickAt(same, 1);
	EXPECT_TRUE(IsGone(same));

	DBaseDecal *red = world.Place("", "Red");
	DDecalColorer *toBlue = FAnimatorWorld::Thinkers<DDecalColorer>().at(0);
	FAnimatorWorld::TickAt(toBlue, 0);
	FAnimatorWorld::TickAt(toBlue, 7);
	// After 7 of 35 tics red has lost a fifth of 255, which is 51, and blue has gained it: 204 and
	// 51. The mask keeps the top byte out of the comparison.
	EXPECT_EQ(red->AlphaColor & 0xFFFFFF, uint32_t(204 << 16 | 51));
	FAnimatorWorld::TickAt(toBlue, 35);
	EXPECT_EQ(red->AlphaColor & 0xFFFFFF, 0x0000FFu);
	EXPECT_TRUE(IsGone(toBlue));
}

// The fade runs from tic 0 to 35. The tick at 20 changes nothing, yet one tic after the thaw alpha
// is (35 - 21) / 35 = 14/35, not 34/35: frozen time still uses up the window.
TEST(DecalAnimators, AFrozenLevelStopsTheAnimationButNotTheClock)
{
	FAnimatorWorld world;
	DBaseDecal *decal = world.Place("fader F { DecayTime 1 } decal D { animator F }", "D");
	DDecalFader *fader = FAnimatorWorld::Thinkers<DDecalFader>().at(0);
	LevelState.Flags2 |= LEVEL2_TimeFreeze;
	FAnimatorWorld::TickAt(fader, 20);
	EXPECT_EQ(decal->Alpha, FRACUNIT);
	LevelState.Flags2 &= ~LEVEL2_TimeFreeze;
	FAnimatorWorld::TickAt(fader, 21);
	EXPECT_EQ(decal->Alpha, FRACUNIT * 14 / 35);
}

TEST(DecalAnimators, EachThinkerThroughASavegame)
{
	FAnimatorWorld world;
	world.Place("fader F { DecayStart 1 DecayTime 2 }\n"
	            "stretcher S { StretchStart 1 GoalX 3 }\n"
	            "slider L { SlideTime 2 DistY -8 }\n"
	            "colorchanger C { FadeStart 1 FadeTime 2 Color \"#102030\" }\n"
	            "combiner All { F S L C }\n"
	            "decal D { shade \"#ff8000\" animator All }",
	            "D");
	DDecalFader *fader = FAnimatorWorld::Thinkers<DDecalFader>().at(0);
	DDecalStretcher *stretcher = FAnimatorWorld::Thinkers<DDecalStretcher>().at(0);
	DDecalSlider *slider = FAnimatorWorld::Thinkers<DDecalSlider>().at(0);
	DDecalColorer *colorer = FAnimatorWorld::Thinkers<DDecalColorer>().at(0);
	// These two are saved in mid-course: the slider has noted where it started, and the colorer,
	// one tic past its start at 35, has taken its start colour. The fader has not ticked, so its
	// StartTrans is still -1 below.
	FAnimatorWorld::TickAt(slider, 10);
	FAnimatorWorld::TickAt(colorer, 36);

	FArchiveWriter out;
	for (DThinker *thinker : std::vector<DThinker *>{fader, stretcher, slider, colorer})
		thinker->Serialize(*out);
	FArchiveReader in(out.Bytes());
	DDecalFader &loadedFader = *new DDecalFader;
	DDecalStretcher &loadedStretcher = *new DDecalStretcher;
	DDecalSlider &loadedSlider = *new DDecalSlider;
	DDecalColorer &loadedColorer = *new DDecalColorer;
	loadedFader.Serialize(*in);
	loadedStretcher.Serialize(*in);
	loadedSlider.Serialize(*in);
	loadedColorer.Serialize(*in);
	ASSERT_NE(loadedFader.TheDecal, nullptr);
	EXPECT_EQ(loadedFader.TheDecal->AlphaColor, fader->TheDecal->AlphaColor);
	// The thinkers share one decal, and it must come back as one object, not as a copy for each.
	EXPECT_EQ(loadedStretcher.TheDecal, loadedFader.TheDecal);

	EXPECT_EQ(loadedFader.TimeToStartDecay, 35);
	EXPECT_EQ(loadedFader.TimeToEndDecay, 105);
	EXPECT_EQ(loadedFader.StartTrans, -1);
	EXPECT_EQ(loadedStretcher.TimeToStart, 35);
	EXPECT_EQ(loadedStretcher.GoalX, 3 * FRACUNIT);
	EXPECT_EQ(loadedStretcher.bStretchX, 1);
	EXPECT_EQ(loadedStretcher.bStretchY, 0);
	EXPECT_EQ(loadedSlider.TimeToStop, 70);
	EXPECT_EQ(loadedSlider.DistY, -8 * FRACUNIT);
	EXPECT_EQ(loadedSlider.StartY, slider->StartY);
	EXPECT_EQ(loadedSlider.bStarted, 1);
	EXPECT_EQ(loadedColorer.TimeToStartDecay, 35);
	EXPECT_EQ(loadedColorer.StartColor, 0xFF8000u);
	EXPECT_EQ(loadedColorer.GoalColor, 0x102030u);

	// A start colour not yet taken stays marked.
	auto *fresh = new DDecalColorer(nullptr);
	FArchiveWriter markedOut;
	fresh->Serialize(*markedOut);
	FArchiveReader markedIn(markedOut.Bytes());
	auto *marked = new DDecalColorer;
	// Overwritten first, so the marker found after loading can have come only from the archive.
	marked->StartColor = 0;
	marked->Serialize(*markedIn);
	EXPECT_EQ(marked->StartColor, DDecalColorer::NotTaken);
}
}  // namespace

// Light specials through the special table: the levels they set at once,
// the effects they start tic by tic, the sectors they skip, and light_stop
// over every class of effect.
#include "play/world/p_lights.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "core/dthinker.h"
#include "core/m_random.h"
#include "maps/p_level.h"
#include "play/world/p_lighting.h"
#include "play/world/p_lnspec.h"
#include "play/world/p_tagiterate.h"
#include "tests/play/world/light_rooms.h"

namespace
{
int32_t Special(int32_t number, int32_t a0, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0)
{
	return P_ExecuteLineSpecial(number, nullptr, nullptr, false, a0, a1, a2, a3, a4);
}

// The light now, then after each of the next tics, as "now: runs".
std::string LightCourse(const FSector &sector, int tics)
{
	const std::string start = std::to_string(sector.LightLevel) + ":";
	const std::string runs = LightRuns(sector, tics);
	return runs.empty() ? start : start + " " + runs;
}

// The names of the lighting effects on the sector, in walk order.
std::string EffectNames(const FSector &sector)
{
	std::string names;
	FThinkerWalker walker(&DLighting::StaticClass, 128);
	while (DThinker *thinker = walker.Next())
	{
		if (static_cast<DLighting *>(thinker)->GetSector() == &sector)
			names += (names.empty() ? "" : " ") + std::string(thinker->FetchClass()->TypeName.GetText());
	}
	return names;
}

struct FSpecialCase
{
	const char *Name;
	std::function<void()> Run;
	int Sector;
	int Tics;
	const char *Course;
	const char *Effects;  // left after the tics
};
}  // namespace

// The centre (tag 1, light 160) has neighbours of 200, 100 and 120; the east
// room (tag 2, 100) has the centre alone.
TEST(LightSpecials, EachSpecialSetsOrStartsWhatItNames)
{
	const FSpecialCase cases[] = {
		{"raise by 300", [] { Special(110, CentreTag, 300); }, LightCentre, 1, "255: 255x1", ""},
		{"raise by the highest argument", [] { Special(110, CentreTag, INT_MAX); }, LightCentre, 1, "255: 255x1", ""},
		{"lower by 300", [] { Special(111, CentreTag, 300); }, LightCentre, 1, "0: 0x1", ""},
		{"lower by the lowest argument", [] { Special(111, CentreTag, INT_MIN); }, LightCentre, 1, "0: 0x1", ""},
		{"change to 37", [] { Special(112, CentreTag, 37); }, LightCentre, 1, "37: 37x1", ""},
		{"change to -5: the brightest neighbour", [] { Special(112, CentreTag, -5); }, LightCentre, 1,
		 "200: 200x1", ""},
		{"brightest neighbour", [] { Special(234, CentreTag); }, LightCentre, 1, "200: 200x1", ""},
		{"dimmest neighbour", [] { Special(233, CentreTag); }, LightCentre, 1, "100: 100x1", ""},
		{"dimmest neighbour of the darkest room", [] { Special(233, PairTag); }, LightEast, 1, "100: 100x1", ""},
		{"fade to 100 in 4", [] { Special(113, CentreTag, 100, 4); }, LightCentre, 8,
		 "160: 160x1 145x1 130x1 115x1 100x4", ""},
		{"fade in 0 tics: the low byte at once", [] { Special(113, CentreTag, 300, 0); }, LightCentre, 2,
		 "44: 44x2", ""},
		{"fade to its own level", [] { Special(113, CentreTag, 160, 4); }, LightCentre, 2, "160: 160x2", ""},
		{"glow 100 to 200 in 10: brighter first", [] { Special(114, CentreTag, 100, 200, 10); }, LightCentre, 23,
		 "160: 200x1 190x1 180x1 170x1 160x1 150x1 140x1 130x1 120x1 110x1 100x1 110x1 120x1 130x1 140x1 150x1 "
		 "160x1 170x1 180x1 190x1 200x1 190x1 180x1",
		 "Glow2"},
		{"glow in 0 tics", [] { Special(114, CentreTag, 100, 200, 0); }, LightCentre, 2, "160: 160x2", ""},
		{"flicker on a strobe", [] {
			 Special(116, CentreTag, 200, 50, 2, 2);
			 Special(115, CentreTag, 220, 30);
		 },
		 LightCentre, 0, "220:", "Strobe Flicker"},
		{"strobe twice", [] {
			 Special(116, CentreTag, 200, 50, 2, 2);
			 Special(116, CentreTag, 200, 50, 2, 2);
		 },
		 LightCentre, 0, "160:", "Strobe Strobe"},
		{"strobe of 0 dim tics", [] { Special(116, CentreTag, 200, 50, 2, 0); }, LightCentre, 9,
		 "160: 50x1 200x2 50x1 200x2 50x1 200x2", "Strobe"},
		{"classic strobe", [] { Special(232, CentreTag, 3, 5); }, LightCentre, 14, "160: 100x5 160x3 100x5 160x1",
		 "Strobe"},
	};
	for (const FSpecialCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoverLevel level(LightRoomsMap());
		FRandomStream &strobe = *FRandomStream::FindStream("StrobeFlash");
		level.State.OnExit([&strobe, seed = strobe.GetSeed()] { strobe.SetSeed(seed); });
		strobe.SetSeed(4601);
		FRandomStream &flicker = *FRandomStream::FindStream("Flicker");
		level.State.OnExit([&flicker, seed = flicker.GetSeed()] { flicker.SetSeed(seed); });
		flicker.SetSeed(1);
		c.Run();
		FSector &sector = level.Sector(c.Sector);
		EXPECT_EQ(LightCourse(sector, c.Tics), c.Course);
		EXPECT_EQ(EffectNames(sector), c.Effects);
	}
}

// The brightest neighbour is looked for on the tag's first sector alone:
// every later sector of the same call takes that level.
TEST(LightSpecials, TheBrightestNeighbourOfTheFirstSectorServesTheWholeTag)
{
	FMoverLevel level(LightRoomsMap());
	const int first = P_NextSectorWithTag(PairTag, -1);
	ASSERT_TRUE(first == LightEast || first == LightPairDark);
	const int expected = first == LightEast ? 160 : 220;
	EXPECT_EQ(Special(234, PairTag), 1);
	EXPECT_EQ(level.Sector(LightEast).LightLevel, expected);
	EXPECT_EQ(level.Sector(LightPairDark).LightLevel, expected);
}

// A starter that skips a sector whose light is claimed leaves it alone; the
// flicker does not ask.
TEST(LightSpecials, ClaimedLightsAreSkippedByAllButTheFlicker)
{
	FMoverLevel level(LightRoomsMap());
	FSector &centre = level.Sector(LightCentre);
	DLighting *holder = new DGlow(&centre);
	centre.LightMover = holder;
	Special(113, CentreTag, 10, 5);
	Special(114, CentreTag, 10, 20, 5);
	Special(116, CentreTag, 10, 20, 5, 5);
	Special(232, CentreTag, 5, 5);
	Special(113, CentreTag, 10, 0);
	EXPECT_EQ(centre.LightLevel, 160);
	Special(115, CentreTag, 10, 20);
	EXPECT_EQ(EffectNames(centre), "Glow Flicker");
}

// light_stop destroys every class of effect on the tag's sectors, several
// on one sector among them, and leaves the lights as last written; effects
// of other tags go on.
TEST(LightSpecials, StopEndsEveryEffectOfTheTagAndKeepsTheLight)
{
	FMoverLevel level(LightRoomsMap());
	FSector &centre = level.Sector(LightCentre);
	FSector &east = level.Sector(LightEast);
	new DFireFlicker(&centre);
	new DFlicker(&centre, 200, 10);
	new DLightFlash(&centre);
	new DStrobe(&centre, 5, 5, STROBE_InSync);
	new DGlow(&centre);
	new DGlow2(&centre, 0, 255, 7, GLOW_Repeat);
	new DPhased(&centre, 30, 5);
	new DGlow(&east);
	RunTic();
	RunTic();
	EXPECT_EQ(EffectNames(centre), "FireFlicker Flicker LightFlash Strobe Glow Glow2 Phased");
	const uint8_t light = centre.LightLevel;
	EXPECT_EQ(Special(117, CentreTag), 1);
	RunTic();
	EXPECT_EQ(EffectNames(centre), "");
	EXPECT_EQ(centre.LightLevel, light);
	EXPECT_EQ(EffectNames(east), "Glow");
}

TEST(LightSpecials, AFractionOutsideZeroToOneActsAsItsLimit)
{
	struct FCase
	{
		fixed_t Fraction;
		int Light;
	};
	// Between the dimmest (100) and the brightest neighbour (200).
	const FCase cases[] = {{-FRACUNIT, 100}, {0, 100}, {FRACUNIT / 2, 150}, {FRACUNIT, 200}, {3 * FRACUNIT, 200}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Fraction);
		FMoverLevel level(LightRoomsMap());
		P_LightFractionByTag(CentreTag, c.Fraction);
		EXPECT_EQ(level.Sector(LightCentre).LightLevel, c.Light);
	}
}

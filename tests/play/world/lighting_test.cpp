// Lighting effects: the light each class writes tic by tic from its own
// seeded stream, their place ahead of the plane movers, phased chains (a
// ring among them), archive round trips mid-cycle and the values a savegame
// may not bring back.
#include "play/world/p_lighting.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "core/dthinker.h"
#include "core/m_random.h"
#include "maps/p_level.h"
#include "tests/play/world/light_rooms.h"

namespace
{
// Every stream a lighting effect might draw from gets a seed of its own, so
// that a draw from the wrong one shows.
constexpr const char *LightStreams[] = {"FireFlicker", "Flicker", "LightFlash", "StrobeFlash"};

FRandomStream &Stream(const char *name)
{
	return *FRandomStream::FindStream(name);
}

// Seeds the light streams as the tests expect, and puts them back after.
void SeedLightStreams(FScopedState &state)
{
	uint32_t seed = 4601;
	for (const char *name : LightStreams)
	{
		FRandomStream &stream = Stream(name);
		state.OnExit([&stream, old = stream.GetSeed()] { stream.SetSeed(old); });
		stream.SetSeed(seed);
		seed += 7919;
	}
}

std::vector<DLighting *> EffectsOn(const FSector &sector)
{
	std::vector<DLighting *> found;
	FThinkerWalker walker(&DLighting::StaticClass, 128);
	while (DThinker *thinker = walker.Next())
	{
		DLighting *effect = static_cast<DLighting *>(thinker);
		if (effect->GetSector() == &sector)
			found.push_back(effect);
	}
	return found;
}

// A thinker of the movers' stat, made before the effects, that notes the
// light it finds when it ticks.
class DLightWatcher : public DThinker
{
	DECLARE_OBJECT_CLASS(DLightWatcher, DThinker)
public:
	DLightWatcher() : DThinker(STAT_SECTOREFFECT) {}
	void Tick() override { Seen.push_back(Watched->LightLevel); }

	const FSector *Watched = nullptr;
	std::vector<int> Seen;
};
DEFINE_OBJECT_CLASS(DLightWatcher)

struct FEffectCase
{
	const char *Name;
	int Sector;
	std::function<void(FSector &)> Start;
	int Tics;
	const char *Runs;
};

// The centre (160) has neighbours of 200, 100 and 120; the east room (100)
// only the centre.
const std::vector<FEffectCase> &EffectCases()
{
	static const std::vector<FEffectCase> cases = {
		{"fire flicker: 116 to 160, every 4 tics", LightCentre, [](FSector &s) { new DFireFlicker(&s); }, 40,
		 "160x7 116x20 160x4 144x4 160x4 144x1"},
		{"flicker 200/50", LightCentre, [](FSector &s) { new DFlicker(&s, 200, 50); }, 120,
		 "200x1 50x4 200x3 50x8 200x19 50x8 200x7 50x5 200x21 50x9 200x22 50x2 200x11"},
		{"light flash 160/100", LightCentre, [](FSector &s) { new DLightFlash(&s); }, 120,
		 "100x6 160x1 100x6 160x1 100x7 160x65 100x1 160x33"},
		{"strobe out of step, 5 bright, 15 dim", LightCentre,
		 [](FSector &s) { new DStrobe(&s, 5, 15, STROBE_Random); }, 60, "100x15 160x5 100x15 160x5 100x15 160x5"},
		{"strobe in step: no dimmer neighbour dims to 0", LightEast,
		 [](FSector &s) { new DStrobe(&s, 5, 35, STROBE_InSync); }, 50, "0x35 100x5 0x10"},
		{"strobe between clamped levels", LightCentre, [](FSector &s) { new DStrobe(&s, 300, -5, 3, 2); }, 12,
		 "0x2 255x3 0x2 255x3 0x2"},
		{"glow 160 towards 100", LightCentre, [](FSector &s) { new DGlow(&s); }, 16,
		 "152x1 144x1 136x1 128x1 120x1 112x1 104x2 112x1 120x1 128x1 136x1 144x1 152x2 144x1"},
		{"fading glow 100 to 200 in 4, repeating", LightCentre,
		 [](FSector &s) { new DGlow2(&s, 100, 200, 4, GLOW_Repeat); }, 11,
		 "100x1 125x1 150x1 175x1 200x1 175x1 150x1 125x1 100x1 125x1 150x1"},
		{"fading glow 100 to 200 in 4, one-shot", LightCentre,
		 [](FSector &s) { new DGlow2(&s, 100, 200, 4, GLOW_Stop); }, 9, "100x1 125x1 150x1 175x1 200x5"},
		{"fading glow far into the longest period", LightCentre,
		 [](FSector &s) {
			 DGlow2 *glow = new DGlow2(&s, 0, 255, INT32_MAX, GLOW_Repeat);
			 glow->elapsedTics = 1 << 30;
		 },
		 1, "127x1"},
		{"phased 48 from phase 63", LightCentre, [](FSector &s) { new DPhased(&s, 48, 63); }, 64,
		 "48x41 65x1 82x1 99x1 117x1 134x1 151x1 168x1 186x1 203x1 220x1 237x2 220x1 203x1 186x1 168x1 151x1 "
		 "134x1 117x1 99x1 82x1 65x1 48x1"},
	};
	return cases;
}
}  // namespace

TEST(LightingEffects, EachClassWritesItsLightEveryTicFromItsOwnStream)
{
	for (const FEffectCase &c : EffectCases())
	{
		SCOPED_TRACE(c.Name);
		FMoverLevel level(LightRoomsMap());
		SeedLightStreams(level.State);
		FSector &sector = level.Sector(c.Sector);
		c.Start(sector);
		EXPECT_EQ(LightRuns(sector, c.Tics), c.Runs);
	}
}

// From a light of 160 (and 128) with 116 as the dim level, the draw's low two
// bits take 0, 16, 32 or 48 off the bright level, never below the dim one.
TEST(LightingEffects, AFireFlickerTakesItsDrawsLowBitsOffTheBrightLevel)
{
	struct FCase
	{
		int Current, Bits, Light;
	};
	const FCase cases[] = {
		{160, 0, 160}, {160, 1, 144}, {160, 2, 128}, {160, 3, 116},
		{128, 0, 160}, {128, 1, 116}, {128, 2, 116}, {128, 3, 116},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Current << " bits " << c.Bits);
		FMoverLevel level(LightRoomsMap());
		SeedLightStreams(level.State);
		FSector &centre = level.Sector(LightCentre);
		DFireFlicker *flicker = new DFireFlicker(&centre);
		EXPECT_EQ(flicker->dimLevel, 116);
		FRandomStream &stream = Stream("FireFlicker");
		uint32_t seed = 0;
		for (;; ++seed)
		{
			stream.SetSeed(seed);
			if ((stream.NextByte() & 3) == c.Bits)
				break;
		}
		stream.SetSeed(seed);
		centre.LightLevel = uint8_t(c.Current);
		const std::string before = std::to_string(c.Current);
		const std::string expected = c.Light == c.Current ? before + "x4" : before + "x3 " + std::to_string(c.Light) + "x1";
		EXPECT_EQ(LightRuns(centre, 4), expected);
	}
}

// Every lighting effect ticks in its own stat ahead of the movers, even one
// made after them; none claims the sector's light, so a second start adds a
// second effect.
TEST(LightingEffects, EffectsTickAheadOfTheMoversAndClaimNoLink)
{
	FMoverLevel level(LightRoomsMap());
	FSector &centre = level.Sector(LightCentre);
	DLightWatcher *watcher = new DLightWatcher;
	watcher->Watched = &centre;
	DStrobe *first = new DStrobe(&centre, 300, 10, 2, 2);
	DStrobe *second = new DStrobe(&centre, 10, 300, 2, 2);
	EXPECT_EQ(DThinker::FirstInStatList(STAT_LIGHTING), first);
	EXPECT_EQ(centre.LightMover, nullptr);
	EXPECT_EQ(EffectsOn(centre), (std::vector<DLighting *>{first, second}));
	FThinkerWalker movers(&DLighting::StaticClass, STAT_SECTOREFFECT);
	EXPECT_EQ(movers.Next(), nullptr);
	RunTic();
	RunTic();
	// Each strobe writes its level in its turn: the second one last.
	EXPECT_EQ(watcher->Seen, (std::vector<int>{255, 255}));
}

// A chain of four, its second sector dark, gets evenly spaced phases and
// the light before the dark one; a ring of alternating specials ends where
// it comes back to its start.
TEST(LightingEffects, APhasedChainSpacesItsPhasesAndARingEnds)
{
	struct FCase
	{
		const char *Name;
		int First;
		std::vector<int> Phases, Levels;
	};
	// The ring's walk leaves the south-west square through its north wall,
	// the first of its two-sided lines, and goes round clockwise.
	const FCase cases[] = {
		{"chain", LightChainFirst, {48, 32, 16, 0}, {80, 80, 120, 140}},
		{"ring", LightRingFirst, {48, 0, 16, 32}, {60, 70, 80, 90}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoverLevel level(LightRoomsMap());
		SetPhasedSpecials();
		level.Sector(c.First).Special = 0x0200 | level.Sector(c.First).Special;
		new DPhased(&level.Sector(c.First));
		std::vector<int> phases, levels, specials;
		for (int i = 0; i < LightChainLength; ++i)
		{
			const FSector &sector = level.Sector(c.First + i);
			const std::vector<DLighting *> effects = EffectsOn(sector);
			ASSERT_EQ(effects.size(), 1u) << i << " light " << int(sector.LightLevel) << " special " << sector.Special;
			const DPhased *phased = static_cast<const DPhased *>(effects[0]);
			phases.push_back(phased->phaseCounter);
			levels.push_back(phased->lowLevel);
			specials.push_back(sector.Special);
		}
		EXPECT_EQ(phases, c.Phases);
		EXPECT_EQ(levels, c.Levels);
		EXPECT_EQ(specials, (std::vector<int>{0x0200, 0, 0, 0}));
	}
}

namespace
{
// Writes the sector's effect, runs the original on, then puts the light and
// the streams back, reads the copy in its place and runs that on.
void ExpectSameLightAfterReading(FSector &sector, int tics)
{
	const std::vector<DLighting *> effects = EffectsOn(sector);
	ASSERT_EQ(effects.size(), 1u);
	const FBytes bytes = WriteSectorEffect(effects[0]);
	const uint8_t light = sector.LightLevel;
	std::vector<uint32_t> seeds;
	for (const char *name : LightStreams)
		seeds.push_back(Stream(name).GetSeed());
	const std::string first = LightRuns(sector, tics);

	DThinker::ClearAllThinkers();
	sector.LightLevel = light;
	for (size_t i = 0; i < seeds.size(); ++i)
		Stream(LightStreams[i]).SetSeed(seeds[i]);
	ASSERT_NE(ReadSectorEffect(bytes), nullptr);
	EXPECT_EQ(LightRuns(sector, tics), first);
}
}  // namespace

TEST(LightingArchive, EachClassReadBackMidCycleGoesOnAsBefore)
{
	for (const FEffectCase &c : EffectCases())
	{
		SCOPED_TRACE(c.Name);
		FMoverLevel level(LightRoomsMap());
		SeedLightStreams(level.State);
		FSector &sector = level.Sector(c.Sector);
		c.Start(sector);
		LightRuns(sector, 3);
		ExpectSameLightAfterReading(sector, 100);
	}
}

namespace
{
// A value of the archive as it lies there: big-endian, in width bytes.
struct FStored
{
	int64_t Value;
	int Width;
};

FBytes StoredBytes(const std::vector<FStored> &values)
{
	FBytes bytes;
	for (const FStored &v : values)
	{
		for (int shift = (v.Width - 1) * 8; shift >= 0; shift -= 8)
			bytes.push_back(uint8_t(uint64_t(v.Value) >> shift));
	}
	return bytes;
}

FBytes Tail(const FBytes &bytes, size_t count)
{
	return count <= bytes.size() ? FBytes(bytes.end() - ptrdiff_t(count), bytes.end()) : bytes;
}
}  // namespace

// Savegames keep each class's fields in an order of its own, which is not
// always the order of the fields.
TEST(LightingArchive, EachClassWritesItsFieldsInItsOwnOrder)
{
	struct FCase
	{
		const char *Name;
		std::function<DLighting *(FSector &)> Make;
		std::vector<FStored> Stored;
	};
	const FCase cases[] = {
		{"fire flicker", [](FSector &s) {
			 DFireFlicker *e = new DFireFlicker(&s);
			 e->ticsLeft = 11, e->brightLevel = 12, e->dimLevel = 13;
			 return e;
		 },
		 {{11, 4}, {12, 4}, {13, 4}}},
		{"flicker", [](FSector &s) {
			 DFlicker *e = new DFlicker(&s, 0, 0);
			 e->ticsLeft = 11, e->brightLevel = 12, e->dimLevel = 13;
			 return e;
		 },
		 {{11, 4}, {12, 4}, {13, 4}}},
		{"light flash", [](FSector &s) {
			 DLightFlash *e = new DLightFlash(&s);
			 e->ticsLeft = 11, e->brightLevel = 12, e->dimLevel = 13, e->brightMask = 14, e->dimMask = 15;
			 return e;
		 },
		 {{11, 4}, {12, 4}, {14, 4}, {13, 4}, {15, 4}}},
		{"strobe", [](FSector &s) {
			 DStrobe *e = new DStrobe(&s, 0, 0, 0, 0);
			 e->ticsLeft = 11, e->dimLevel = 12, e->brightLevel = 13, e->dimTics = 14, e->brightTics = 15;
			 return e;
		 },
		 {{11, 4}, {13, 4}, {12, 4}, {14, 4}, {15, 4}}},
		{"glow", [](FSector &s) {
			 DGlow *e = new DGlow(&s);
			 e->dimLevel = 12, e->brightLevel = 13, e->step = 1;
			 return e;
		 },
		 {{1, 4}, {13, 4}, {12, 4}}},
		{"fading glow", [](FSector &s) {
			 DGlow2 *e = new DGlow2(&s, 21, 22, 23, GLOW_Stop);
			 e->elapsedTics = -24;
			 return e;
		 },
		 {{22, 4}, {23, 4}, {1, 1}, {21, 4}, {-24, 4}}},
		{"phased", [](FSector &s) { return new DPhased(&s, 31, 32); }, {{31, 1}, {32, 1}}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoverLevel level(LightRoomsMap());
		const FBytes expected = StoredBytes(c.Stored);
		EXPECT_EQ(Tail(WriteSectorEffect(c.Make(level.Sector(LightCentre))), expected.size()), expected);
	}
}

// Values a savegame brings back that would divide by 0 or run a glow off
// its levels refuse it; a countdown read back below 1 acts on the next tic.
TEST(LightingArchive, ValuesOutsideTheirRangesRefuseTheSavegame)
{
	struct FCase
	{
		const char *Name;
		std::function<DLighting *(FSector &)> Make;
		const char *Refusal;
	};
	const FCase cases[] = {
		{"glow step 0", [](FSector &s) { DGlow *g = new DGlow(&s); g->step = 0; return g; },
		 "Savegame: DGlow with step 0\n"},
		{"glow step 8", [](FSector &s) { DGlow *g = new DGlow(&s); g->step = 8; return g; },
		 "Savegame: DGlow with step 8\n"},
		{"fading glow period 0",
		 [](FSector &s) { DGlow2 *g = new DGlow2(&s, 0, 10, 4, GLOW_Stop); g->periodTics = 0; return g; },
		 "Savegame: DGlow2 with period 0\n"},
		{"fading glow period -3",
		 [](FSector &s) { DGlow2 *g = new DGlow2(&s, 0, 10, 4, GLOW_Stop); g->periodTics = -3; return g; },
		 "Savegame: DGlow2 with period -3\n"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoverLevel level(LightRoomsMap());
		FSector &centre = level.Sector(LightCentre);
		const FBytes bytes = WriteSectorEffect(c.Make(centre));
		EXPECT_EQ(SectorEffectRefusal(bytes), c.Refusal);
	}
	FMoverLevel level(LightRoomsMap());
	FSector &centre = level.Sector(LightCentre);
	DStrobe *strobe = new DStrobe(&centre, 200, 20, 3, 3);
	strobe->ticsLeft = -5;
	const FBytes bytes = WriteSectorEffect(strobe);
	DThinker::ClearAllThinkers();
	DStrobe *copy = static_cast<DStrobe *>(ReadSectorEffect(bytes));
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->ticsLeft, 1);
	EXPECT_EQ(LightRuns(centre, 8), "20x3 200x3 20x2");
}

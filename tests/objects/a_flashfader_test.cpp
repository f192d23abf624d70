// Flash faders on a player's body: fades of 0 and 1 second, lengths in tics,
// cancelling, two faders on one player, a target that goes, the end tint a
// fader leaves, and the fields through a savegame, limited when read back.
#include "objects/a_flashfader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/dobject.h"
#include "game/g_level.h"
#include "play/actors/p_player.h"
#include "tests/core/archive_support.h"
#include "tests/support/levelfixture.h"

namespace
{
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

class FFaderWorld : public FLevelFixture
{
public:
	FFaderWorld() : FLevelFixture(CorridorMap(1))
	{
		State.Hold(G_Players).Hold(LevelState.HubTime, 1000);
		Body = Spawn<ALevelWalker>(64, 64);
		Body->playerrecord = &Player();
	}

	static FPlayer &Player() { return G_Players[0]; }
	static float Alpha() { return Player().blendAlpha; }
	// Runs the fader's tic at the given tic of the play-time counter.
	static void TickAt(DFlashFader *fader, int32_t tic)
	{
		LevelState.HubTime = tic;
		fader->Tick();
	}

	AActor *Body;
};

bool IsGone(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

void ExpectBlend(const FFadeBlend &blend, float r, float g, float b, float a)
{
	EXPECT_FLOAT_EQ(blend.Red, r);
	EXPECT_FLOAT_EQ(blend.Green, g);
	EXPECT_FLOAT_EQ(blend.Blue, b);
	EXPECT_FLOAT_EQ(blend.Alpha, a);
}

TEST(FlashFader, LengthsInSecondsAndTics)
{
	FFaderWorld world;
	struct FCase
	{
		float Seconds;
		int32_t Tics;
	} cases[] = {{0.0f, 0}, {1.0f, 35}, {0.5f, 17}, {-3.0f, 0}, {NaN, 0}, {1e30f, 0x7fffffff}};
	for (const FCase &c : cases)
	{
		auto *fader = new DFlashFader(0, 0, 0, 1, 0, 0, 0, 0, c.Seconds, world.Body);
		EXPECT_EQ(fader->TotalTics, c.Tics) << c.Seconds;
		EXPECT_EQ(fader->StartTic, 1000);
		fader->Destroy();
	}
	// A count of tics is kept as it is; through seconds, 103 tics could
	// come back one short.
	for (int32_t tics : {103, 1, 0})
	{
		auto *fader = new DFlashFader(FFadeBlend{}, FFadeBlend{}, tics, world.Body);
		EXPECT_EQ(fader->TotalTics, tics);
		fader->Destroy();
	}
	auto *negative = new DFlashFader(FFadeBlend{}, FFadeBlend{}, -5, world.Body);
	EXPECT_EQ(negative->TotalTics, 0);
}

TEST(FlashFader, AOneSecondFadePassesHalfBetweenItsSeventeenthAndEighteenthTic)
{
	FFaderWorld world;
	auto *fader = new DFlashFader(0, 0, 0, 1, 0, 0, 0, 0, 1.0f, world.Body);
	FFaderWorld::TickAt(fader, 1017);
	EXPECT_GT(FFaderWorld::Alpha(), 0.5f);
	FFaderWorld::TickAt(fader, 1018);
	EXPECT_LT(FFaderWorld::Alpha(), 0.5f);
	FFaderWorld::TickAt(fader, 1034);
	EXPECT_FALSE(IsGone(fader));
	EXPECT_NEAR(FFaderWorld::Alpha(), 1.0f / 35, 1e-6);
	FFaderWorld::TickAt(fader, 1035);
	EXPECT_TRUE(IsGone(fader));
	EXPECT_EQ(FFaderWorld::Alpha(), 0.0f);
}

TEST(FlashFader, AZeroFadeSetsTheEndOnItsFirstTic)
{
	FFaderWorld world;
	auto *fader = new DFlashFader(1, 0, 0, 1, 0, 0.5f, 1, 0.25f, 0.0f, world.Body);
	FFaderWorld::TickAt(fader, 1000);
	EXPECT_TRUE(IsGone(fader));
	const FPlayer &p = FFaderWorld::Player();
	ExpectBlend({p.blendRed, p.blendGreen, p.blendBlue, p.blendAlpha}, 0, 0.5f, 1, 0.25f);
}

TEST(FlashFader, CancellingRemovesTheTintOnTheNextTic)
{
	FFaderWorld world;
	auto *fader = new DFlashFader(1, 1, 1, 1, 1, 1, 1, 0.5f, 10.0f, world.Body);
	FFaderWorld::TickAt(fader, 1100);
	EXPECT_GT(FFaderWorld::Alpha(), 0.5f);
	fader->Cancel();
	FFaderWorld::TickAt(fader, 1101);
	EXPECT_TRUE(IsGone(fader));
	EXPECT_EQ(FFaderWorld::Alpha(), 0.0f);
}

// Each tic, the fader that ticks last sets the blend; one that goes early
// leaves its end tint.
TEST(FlashFader, TwoFadersAndOneThatGoesEarly)
{
	FFaderWorld world;
	auto *red = new DFlashFader(1, 0, 0, 1, 1, 0, 0, 1, 2.0f, world.Body);
	auto *blue = new DFlashFader(0, 0, 1, 0.5f, 0, 0, 1, 0.5f, 2.0f, world.Body);
	FFaderWorld::TickAt(red, 1010);
	blue->Tick();
	EXPECT_EQ(FFaderWorld::Player().blendBlue, 1.0f);
	EXPECT_EQ(FFaderWorld::Player().blendRed, 0.0f);
	blue->Tick();
	red->Tick();
	EXPECT_EQ(FFaderWorld::Player().blendRed, 1.0f);

	auto *fading = new DFlashFader(0, 1, 0, 1, 0, 0.25f, 0, 0.75f, 2.0f, world.Body);
	FFaderWorld::TickAt(fading, 1011);
	fading->Destroy();
	EXPECT_EQ(FFaderWorld::Player().blendGreen, 0.25f);
	EXPECT_EQ(FFaderWorld::Alpha(), 0.75f);
}

TEST(FlashFader, ATargetThatGoesTakesTheFaderWithIt)
{
	FFaderWorld world;
	auto *fader = new DFlashFader(1, 1, 1, 1, 0, 0, 0, 0, 1.0f, world.Body);
	FFaderWorld::TickAt(fader, 1001);
	const float alpha = FFaderWorld::Alpha();
	world.Body->playerrecord = nullptr;
	world.Body->Destroy();
	DObject::DestroyPendingObjects();
	EXPECT_EQ(fader->target, nullptr);
	FFaderWorld::TickAt(fader, 1002);
	EXPECT_TRUE(IsGone(fader));
	EXPECT_EQ(FFaderWorld::Alpha(), alpha);

	// A body without a player has no screen to tint.
	AActor *loose = world.Spawn<ALevelWalker>(96, 64);
	auto *lost = new DFlashFader(1, 1, 1, 1, 0, 0, 0, 0, 1.0f, loose);
	FFaderWorld::TickAt(lost, 1003);
	EXPECT_TRUE(IsGone(lost));
}

// Out-of-range components (also from the constructor) are limited to 0..1;
// a start after now shows the start blend rather than one beyond it.
TEST(FlashFader, BlendsStayInRange)
{
	FFaderWorld world;
	auto *fader = new DFlashFader(2, -1, NaN, 0.5f, 7, 0.25f, -0.5f, NaN, 1.0f, world.Body);
	ExpectBlend(fader->Start, 1, 0, 0, 0.5f);
	ExpectBlend(fader->End, 1, 0.25f, 0, 0);
	fader->StartTic = 1010;
	FFaderWorld::TickAt(fader, 1000);
	EXPECT_FALSE(IsGone(fader));
	EXPECT_EQ(FFaderWorld::Alpha(), 0.5f);
	fader->SetBlend(NaN);
	EXPECT_EQ(FFaderWorld::Alpha(), 0.5f);
	fader->SetBlend(3.0f);
	EXPECT_EQ(FFaderWorld::Alpha(), 0.0f);
}

TEST(FlashFader, FieldsComeBackFromASavegameLimited)
{
	FFaderWorld world;
	auto *fader = new DFlashFader(0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 2.0f, nullptr);
	FArchiveWriter out;
	fader->Serialize(*out);

	auto *loaded = new DFlashFader(FFadeBlend{}, FFadeBlend{}, 0, world.Body);
	loaded->StartTic = 5;
	FArchiveReader in(out.Bytes());
	loaded->Serialize(*in);
	ExpectBlend(loaded->Start, 0.1f, 0.2f, 0.3f, 0.4f);
	ExpectBlend(loaded->End, 0.5f, 0.6f, 0.7f, 0.8f);
	EXPECT_EQ(loaded->TotalTics, 70);
	EXPECT_EQ(loaded->StartTic, 1000);
	EXPECT_EQ(loaded->target, nullptr);

	fader->Start = {5, -2, NaN, 0.5f};
	fader->End = {NaN, 1.5f, -0.25f, 0.75f};
	fader->TotalTics = -9;
	FArchiveWriter odd;
	fader->Serialize(*odd);
	FArchiveReader oddIn(odd.Bytes());
	loaded->Serialize(*oddIn);
	ExpectBlend(loaded->Start, 1, 0, 0, 0.5f);
	ExpectBlend(loaded->End, 0, 1, 0, 0.75f);
	EXPECT_EQ(loaded->TotalTics, 0);
}
}  // namespace

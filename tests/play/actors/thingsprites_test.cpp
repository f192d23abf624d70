// Where a thing is drawn: between where its tic started it and where it is
// now, by the fraction of the tic the frame shows.
#include <gtest/gtest.h>

#include "render/r_main.h"
#include "render/r_things.h"
#include "tests/play/actors/movement_support.h"
#include "tests/support/scopedstate.h"

TEST(ThingSprites, AThingIsDrawnBetweenItsLastTwoTics)
{
	FMoveLevel level;
	FScopedState state;
	state.Keep(R_TicFraction);
	AActor *walker = level.Spawn<ALevelWalker>(64, 128);
	GiveRestingState(walker);
	walker->MomX = Units(16);
	walker->MomY = -Units(8);
	walker->Tick();
	ASSERT_EQ(walker->X, Units(80));
	ASSERT_EQ(walker->Y, Units(120));
	ASSERT_NE(R_ThingSpriteReader, nullptr);

	struct
	{
		fixed_t Fraction;
		double X, Y;
	} cases[] = {
		{0, 64, 128},
		{FRACUNIT / 4, 68, 126},
		{FRACUNIT / 2, 72, 124},
		// Without interpolation the fraction is a whole tic: where it is now.
		{FRACUNIT, 80, 120},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Fraction);
		R_TicFraction = c.Fraction;
		FThingSprite sprite;
		EXPECT_EQ(R_ThingSpriteReader(walker, sprite), walker->sectornext);
		EXPECT_EQ(sprite.X, Units(c.X));
		EXPECT_EQ(sprite.Y, Units(c.Y));
		EXPECT_EQ(sprite.Z, walker->Z);
	}

	// A thing that did not move this tic stays put at any fraction.
	walker->MomX = walker->MomY = 0;
	walker->Tick();
	R_TicFraction = FRACUNIT / 3;
	FThingSprite still;
	R_ThingSpriteReader(walker, still);
	EXPECT_EQ(still.X, walker->X);
	EXPECT_EQ(still.Y, walker->Y);
}

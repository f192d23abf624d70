// Slope walking and the friction of the floors under an actor.
#include <cmath>

#include <gtest/gtest.h>

#include "game/g_gamevars.h"
#include "maps/r_defs.h"
#include "play/actors/p_trymove.h"
#include "tests/play/actors/movement_support.h"

namespace
{
// N (0,256)-(256,512) rises northwards from 0 at its south wall.
void TiltNorthRoom(double degrees)
{
	FLevelFixture::SlopeFloor(FLevelFixture::SectorAt(128, 384), 256, 0, std::tan(degrees * M_PI / 180));
}

struct FSlopeResult
{
	bool OnFloor;
	fixed_t X, Y, MomX, MomY;
};

FSlopeResult Adjust(AActor *actor, double dx, double dy)
{
	FSlopeResult result{};
	result.X = Units(dx);
	result.Y = Units(dy);
	result.OnFloor = P_AdjustMoveForSlope(actor, result.X, result.Y);
	result.MomX = actor->MomX;
	result.MomY = actor->MomY;
	return result;
}
}  // namespace

// Up the 20-degree plane the move is bent back along its normal, down it
// pulled onto it; both keep the walker on the floor. Its exact values repeat
// on every machine.
TEST(Slope, WalkingUpAndDownTwentyDegrees)
{
	FMoveLevel level;
	TiltNorthRoom(20);
	AActor *walker = level.Spawn<ALevelWalker>(128, 384);
	const FSectorPlane &plane = FLevelFixture::SectorAt(128, 384).FloorPlane;
	ASSERT_EQ(walker->Z, plane.HeightAt(walker->X, walker->Y));

	const FSlopeResult up = Adjust(walker, 0, 8);
	EXPECT_TRUE(up.OnFloor);
	EXPECT_EQ(up.X, 0);
	EXPECT_EQ(up.Y, 462962);  // 8 cos² 20°
	const FSlopeResult down = Adjust(walker, 0, -8);
	EXPECT_TRUE(down.OnFloor);
	EXPECT_EQ(down.X, 0);
	EXPECT_EQ(down.Y, -585626);  // 8 (1 + sin² 20°)
	EXPECT_TRUE(P_AttemptMove(walker, walker->X + up.X, walker->Y + up.Y, true, up.OnFloor));
	EXPECT_EQ(walker->Z, plane.HeightAt(walker->X, walker->Y));
}

// On a 50-degree plane a walker is pushed down it by twice the plane's a
// and b, unless a flat floor lies within a step of it.
TEST(Slope, PushedDownFiftyDegreesUnlessAFlatFloorIsNear)
{
	const struct
	{
		const char *Name;
		double Y;
		bool Pushed;
	} cases[] = {{"in the middle of the slope", 400, true}, {"beside the flat room", 262, false}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoveLevel level;
		TiltNorthRoom(50);
		AActor *walker = level.Spawn<ALevelWalker>(128, c.Y);
		walker->Z = FLevelFixture::SectorAt(128, c.Y).FloorPlane.HeightAt(walker->X, walker->Y);
		const FSectorPlane &plane = FLevelFixture::SectorAt(128, 384).FloorPlane;
		const FSlopeResult result = Adjust(walker, 0, 4);
		EXPECT_FALSE(result.OnFloor);
		if (c.Pushed)
		{
			EXPECT_EQ(result.X, 2 * plane.A);
			EXPECT_EQ(result.Y, 2 * plane.B);
			EXPECT_EQ(result.MomY, 2 * plane.B);
		}
		else
		{
			EXPECT_EQ(result.Y, Units(4));
			EXPECT_EQ(result.MomY, 0);
		}
	}
}

TEST(Friction, FloorsWaterAndFlight)
{
	constexpr fixed_t Ice = 0xF000, Mud = 0xD000;
	constexpr int32_t IceFactor = 0x600, MudFactor = 0x100;
	struct FFrictionCase
	{
		const char *Name;
		double X;             // the walker stands at (X, 128)
		bool IceInA, MudInW;  // A is (0..256), W is (-256..0)
		fixed_t Speed;        // its momentum along x
		uint8_t WaterLevel;
		uint32_t Flags1, Flags2;
		bool Friction;        // var_friction
		fixed_t ExpectFriction;
		int32_t ExpectFactor;  // of P_ThingMoveFactor
	};
	const FFrictionCase cases[] = {
	    {"default", 128, false, false, 0, 0, 0, 0, true, DefaultFriction, DefaultMoveFactor},
	    {"ice", 128, true, false, 0, 0, 0, 0, true, Ice, IceFactor},
	    {"mud standing", -128, false, true, 0, 0, 0, 0, true, Mud, MudFactor},
	    {"mud walking", -128, false, true, 20000, 0, 0, 0, true, Mud, MudFactor * 2},
	    {"mud running", -128, false, true, 40000, 0, 0, 0, true, Mud, MudFactor * 4},
	    {"mud sprinting", -128, false, true, 70000, 0, 0, 0, true, Mud, MudFactor * 8},
	    {"ice and mud overlapping", 0, true, true, 0, 0, 0, 0, true, Mud, MudFactor},
	    {"waist-deep water", 128, true, false, 0, 2, 0, 0, true, Ice, IceFactor / 2},
	    {"shallow water on the floor", 128, true, false, 0, 1, 0, 0, true, Ice, IceFactor},
	    {"flying", 128, true, false, 0, 0, AActor::MF_NOGRAVITY, AActor::MF2_FLIGHTMODE, true, FlightFriction,
	     DefaultMoveFactor},
	    {"var_friction off", 128, true, false, 0, 0, 0, 0, false, DefaultFriction, DefaultMoveFactor},
	};
	for (const FFrictionCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoveLevel level;
		level.State.OnExit([saved = bool(var_friction)] { var_friction = saved; });
		var_friction = c.Friction;
		auto roughen = [](FSector &sector, fixed_t friction, int32_t factor) {
			sector.Special |= FRICTION_MASK;
			sector.Friction = friction;
			sector.MoveFactor = factor;
		};
		if (c.IceInA)
			roughen(FLevelFixture::SectorAt(128, 128), Ice, IceFactor);
		if (c.MudInW)
			roughen(FLevelFixture::SectorAt(-128, 128), Mud, MudFactor);
		AActor *walker = level.Spawn<ALevelWalker>(c.X, 128);
		walker->MomX = c.Speed;
		walker->WaterLevel = c.WaterLevel;
		walker->flagword1 |= c.Flags1;
		walker->flagword2 |= c.Flags2;
		fixed_t friction = 0;
		EXPECT_EQ(P_ThingMoveFactor(walker, friction), c.ExpectFactor);
		EXPECT_EQ(friction, c.ExpectFriction);
	}
}

// The masked pass and sky boxes by pixel facts: sprites clipped by nearer
// walls, the view of a sprite by the angle it is seen from, a translucent
// middle texture, particles, and a sky box showing another part of the map.
#include <gtest/gtest.h>

#include <vector>

#include "core/dthinker.h"
#include "objects/a_skyviewpoint.h"
#include "play/actors/p_player.h"
#include "render/r_draw.h"
#include "render/r_light.h"
#include "render/r_main.h"
#include "render/r_particles.h"
#include "render/r_segs.h"
#include "render/r_sprites.h"
#include "render/r_tables.h"
#include "render/r_things.h"
#include "tests/render/view_support.h"
#include "tests/support/scopedstate.h"

namespace
{
constexpr uint8_t SpriteColor = TestCubeIndex(5, 5, 5);
constexpr uint8_t BackColor = TestCubeIndex(2, 2, 2);
constexpr uint8_t MiddleColor = TestCubeIndex(0, 0, 0);
constexpr uint8_t BoxColor = TestCubeIndex(5, 3, 0);

// Hand-made things: the reader walks a vector of them.
struct FTestThing
{
	FThingSprite Sprite;
	FTestThing *Next = nullptr;
};

AActor *ReadTestThing(AActor *actor, FThingSprite &out)
{
	const FTestThing *thing = reinterpret_cast<const FTestThing *>(actor);
	out = thing->Sprite;
	return reinterpret_cast<AActor *>(thing->Next);
}

class RenderMasked : public FRoomViewTest
{
protected:
	void SetUp() override
	{
		FRoomViewTest::SetUp();
		// A 16 x 64 picture standing on its origin.
		FTestTexture *picture = new FTestTexture(16, 64, [](int, int) { return SpriteColor; });
		picture->LeftOffset = 8;
		picture->TopOffset = 64;
		Picture = TextureRegistry.Add(picture);
		R_ThingSpriteReader = ReadTestThing;
	}
	void TearDown() override
	{
		R_ThingSpriteReader = nullptr;
		V_ClearTextureRegistry();
	}

	// Things linked into a sector's list in the order given.
	void Link(FSector &sector, std::vector<FTestThing> &things)
	{
		for (size_t i = 0; i + 1 < things.size(); ++i)
			things[i].Next = &things[i + 1];
		sector.ThingList = things.empty() ? nullptr : reinterpret_cast<AActor *>(things.data());
	}

	FThingSprite At(int x, int y, int z = 0)
	{
		FThingSprite sprite;
		sprite.X = x * FRACUNIT;
		sprite.Y = y * FRACUNIT;
		sprite.Z = z * FRACUNIT;
		sprite.Picture = Picture;
		return sprite;
	}

	// Two rooms split at x = 0 by a two-sided line whose east side opens
	// only from the floor to height 40 (the eastern ceiling is lower).
	void TwoRooms(int middle = 0, uint8_t alpha = 255)
	{
		const int west = Map.AddSector(0, 128, 255, Floor, Ceiling);
		const int east = Map.AddSector(0, middle != 0 ? 128 : 40, 255, Floor, Ceiling);
		const FLevelCorner nw{-256, 256}, n{0, 256}, ne{256, 256}, se{256, -256}, s{0, -256}, sw{-256, -256};
		Map.AddLine(nw, n, west, -1, Wall);
		const int door = Map.AddLine(n, s, west, east, middle, Wall, Wall);
		Map.AddLine(s, sw, west, -1, Wall);
		Map.AddLine(sw, nw, west, -1, Wall);
		Map.AddLine(n, ne, east, -1, BackColorWall());
		Map.AddLine(ne, se, east, -1, BackColorWall());
		Map.AddLine(se, s, east, -1, BackColorWall());
		Map.Lines[size_t(door)].Alpha = alpha;
		Map.SplitInTwo(0, 0, 0, -1);
		Map.Publish();
	}
	int BackColorWall()
	{
		if (Back == 0)
			Back = AddSolidTexture(BackColor);
		return Back;
	}

	FTestLevel Map;
	int Picture = 0, Back = 0;
};

int CountColor(const FViewCanvas &canvas, uint8_t color)
{
	int count = 0;
	for (int y = 0; y < canvas.Canvas.Height; ++y)
		for (int x = 0; x < canvas.Canvas.Width; ++x)
			count += canvas.At(x, y) == color;
	return count;
}
}  // namespace

TEST_F(RenderMasked, NearerWallsClipSpritesAndNearSpritesShowWhole)
{
	TwoRooms();
	// A thing behind the low opening shows only below the upper wall; one
	// in front of the line shows whole.
	std::vector<FTestThing> behind{{At(128, 0)}};
	Link(Level.Sectors[1], behind);
	FViewCanvas canvas(320, 240);
	canvas.Draw(ViewFrom(-128, 0, 41));
	SaveViewPicture(canvas.Canvas, "sprite_behind");
	// At 256 units the thing is 64 units = 48 rows tall, the opening ends 40
	// units up: the rows above it stay wall.
	int first = -1, last = -1;
	for (int y = 0; y < 240; ++y)
		if (canvas.At(160, y) == SpriteColor)
		{
			if (first < 0)
				first = y;
			last = y;
		}
	ASSERT_GE(first, 0) << "the part below the opening's top shows";
	EXPECT_EQ(canvas.At(160, first - 1), WallColor) << "the upper wall covers the rest";
	EXPECT_NEAR(last - first + 1, 30, 2) << "40 units of 64 at 0.75 rows per unit";

	std::vector<FTestThing> infront{{At(-64, 0)}};
	Link(Level.Sectors[0], infront);
	FViewCanvas near(320, 240);
	near.Draw(ViewFrom(-128, 0, 41));
	// 64 units away: 64 x 3 rows tall, 16 x 2.5 columns wide, whole.
	EXPECT_NEAR(CountColor(near, SpriteColor), 192 * 40, 192 * 40 / 10);
}

TEST_F(RenderMasked, ViewByAngleAndDrawOrder)
{
	const int front = AddSolidTexture(SpriteColor, 16, 64);
	const int back = AddSolidTexture(BackColor, 16, 64);
	TextureRegistry[front]->LeftOffset = TextureRegistry[back]->LeftOffset = 8;
	TextureRegistry[front]->TopOffset = TextureRegistry[back]->TopOffset = 64;
	FScopedState state;
	const unsigned frameCount = SpriteFrames.Size();
	state.OnExit([frameCount] { SpriteFrames.Resize(frameCount); }).Keep(SpriteTable.Records).Keep(SpriteTable.Count);
	FSpriteRecord records[2] = {{"TNT1", 0, 0}, {"TEST", 1, 0}};
	SpriteTable.Records = records;
	SpriteTable.Count = 2;
	FSpriteFrame frame{};
	for (int v = 0; v < SpriteViews; ++v)
		frame.Texture[v] = v >= 6 && v <= 10 ? back : front;
	records[1].FirstFrame = uint16_t(SpriteFrames.Push(frame));

	const int sector = Map.AddSector(0, 128, 255, Floor, Ceiling);
	AddSquareRoom(Map, sector, 256, Wall);
	Map.Publish();
	FThingSprite thing = At(128, 0);
	thing.Picture = 0xFFFF;
	thing.Sprite = 1;
	const struct
	{
		angle_t Facing;
		uint8_t Seen;
	} cases[] = {{ANGLE_180, SpriteColor}, {0, BackColor}, {ANGLE_180 + ANGLE_45 / 2, SpriteColor}};
	for (const auto &c : cases)
	{
		thing.Angle = c.Facing;
		std::vector<FTestThing> things{{thing}};
		Link(Level.Sectors[0], things);
		FViewCanvas canvas(320, 240);
		canvas.Draw(ViewFrom(0, 0, 41));
		EXPECT_EQ(canvas.At(160, 140), c.Seen) << c.Facing;
	}

	// The nearer of two things in one column is drawn over the farther one,
	// whatever the list order; sprite 0 draws nothing.
	FThingSprite nearer = At(64, 0);
	FThingSprite hidden = At(100, 0);
	hidden.Sprite = 0;
	hidden.Picture = 0xFFFF;
	thing.Angle = 0;
	std::vector<FTestThing> things{{nearer}, {thing}, {hidden}};
	Link(Level.Sectors[0], things);
	FViewCanvas canvas(320, 240);
	canvas.Draw(ViewFrom(0, 0, 41));
	EXPECT_EQ(canvas.At(160, 140), SpriteColor);

	// A mirrored view: a picture dark on its left half shows dark on the right.
	FTestTexture *halves = new FTestTexture(16, 64, [](int x, int) { return x < 8 ? BackColor : SpriteColor; });
	halves->LeftOffset = 8;
	halves->TopOffset = 64;
	const int halvesId = TextureRegistry.Add(halves);
	for (int v = 0; v < SpriteViews; ++v)
		SpriteFrames[records[1].FirstFrame].Texture[v] = halvesId;
	for (uint16_t flip : {uint16_t(0), uint16_t(1)})
	{
		SpriteFrames[records[1].FirstFrame].Flip = flip;
		thing.Angle = ANGLE_180;
		std::vector<FTestThing> one{{thing}};
		Link(Level.Sectors[0], one);
		FViewCanvas mirrored(320, 240);
		mirrored.Draw(ViewFrom(0, 0, 41));
		EXPECT_EQ(mirrored.At(157, 140), flip ? SpriteColor : BackColor) << flip;
		EXPECT_EQ(mirrored.At(162, 140), flip ? BackColor : SpriteColor) << flip;
	}
}

TEST_F(RenderMasked, TranslucentMiddleBlendsWithWhatIsBehind)
{
	const int middle = AddSolidTexture(MiddleColor, 64, 128);
	TwoRooms(middle, 128);
	FViewCanvas canvas(320, 240);
	canvas.Draw(ViewFrom(-128, 0, 41));
	SaveViewPicture(canvas.Canvas, "translucent_middle");
	const FBlendMode mode =
		R_DecodeBlendStyle(FBlendStyle::FromPacked(STYLE_Translucent), 128 * FRACUNIT / 255, FRACUNIT, false);
	const uint8_t want =
		R_BlendPixels(GamePalette.BlendTables[mode.SrcWeight], MiddleColor, GamePalette.BlendTables[mode.DestWeight], BackColor);
	EXPECT_NE(want, BackColor);
	EXPECT_EQ(canvas.At(160, 120), want);

	// Opaque, it hides the room behind.
	Level.Lines[1].Alpha = 255;
	FViewCanvas opaque(320, 240);
	opaque.Draw(ViewFrom(-128, 0, 41));
	EXPECT_EQ(opaque.At(160, 120), MiddleColor);
}

TEST_F(RenderMasked, ParticlesAreSquaresOfTheirColour)
{
	const int sector = Map.AddSector(0, 128, 255, Floor, Ceiling);
	AddSquareRoom(Map, sector, 256, Wall);
	Map.Publish();
	FParticle pool[1] = {};
	pool[0].PosX = 128 * FRACUNIT;
	pool[0].PosZ = 41 * FRACUNIT;
	pool[0].Size = 8;
	pool[0].Opacity = 255;
	pool[0].ColorIndex = SpriteColor;
	pool[0].NextIndex = NO_PARTICLE;
	FViewCanvas canvas(320, 240);
	{
		FScopedState state;
		state.Hold(Particles, pool).Hold(ParticleCount, 1).Hold(ActiveParticles, uint16_t(0));
		canvas.Draw(ViewFrom(0, 0, 41));
	}
	EXPECT_EQ(pool[0].Subsector, &Level.Subsectors[0]);
	EXPECT_EQ(canvas.At(160, 120), SpriteColor);
	// 8 units at 128: 10 columns by 12 rows.
	EXPECT_NEAR(CountColor(canvas, SpriteColor), 120, 30);
}

TEST_F(RenderMasked, SkyBoxShowsTheSceneFromItsViewpoint)
{
	// The main room's ceiling is sky; its sector's sky box looks from inside
	// a second room whose walls have their own colour.
	const int boxWall = AddSolidTexture(BoxColor);
	FScopedState state;
	state.OnExit([] { DThinker::ClearAllThinkers(); }).Hold(LevelSkyFlat, Ceiling);
	const int room = Map.AddSector(0, 128, 255, Floor, Ceiling);
	const int box = Map.AddSector(0, 128, 255, Floor, Floor);
	AddSquareRoom(Map, room, 256, Wall);
	const FLevelCorner nw{1000, 1256}, ne{1512, 1256}, se{1512, 744}, sw{1000, 744};
	Map.AddLine(nw, ne, box, -1, boxWall);
	Map.AddLine(ne, se, box, -1, boxWall);
	Map.AddLine(se, sw, box, -1, boxWall);
	Map.AddLine(sw, nw, box, -1, boxWall);
	Map.SplitInTwo(500, 0, 0, -1);  // subsector 0 (the room) west of x = 500
	Map.Publish();
	ASkyViewpoint *viewpoint = new ASkyViewpoint;
	viewpoint->X = 1256 * FRACUNIT;
	viewpoint->Y = 1000 * FRACUNIT;
	viewpoint->Z = 20 * FRACUNIT;
	Level.Sectors[size_t(room)].CeilingSkyBox = viewpoint;

	FViewCanvas canvas(320, 240);
	canvas.Draw(ViewFrom(0, 0, 41));
	SaveViewPicture(canvas.Canvas, "sky_box");
	// Above the east wall: the box's wall seen from its viewpoint, which is
	// 256 units from its own east wall too but lower, so its wall reaches
	// higher up the window.
	EXPECT_EQ(canvas.At(160, 40), BoxColor);
	EXPECT_EQ(canvas.At(160, 100), WallColor) << "the room's own wall in front";
	EXPECT_EQ(canvas.At(160, 230), FloorColor);
}

namespace
{
int WeaponPicture;
bool ReadTestWeapon(FPlayer *, int layer, FWeaponSprite &out)
{
	if (layer != 0)
		return false;
	out.Picture = WeaponPicture;
	out.X = 144 * FRACUNIT;
	out.Y = 168 * FRACUNIT;
	return true;
}
}  // namespace

TEST_F(RenderMasked, WeaponLayerSitsOnTheWeaponFrameOverTheView)
{
	const int sector = Map.AddSector(0, 128, 255, Floor, Ceiling);
	AddSquareRoom(Map, sector, 256, Wall);
	Map.Publish();
	WeaponPicture = AddSolidTexture(SpriteColor, 32, 32);
	R_WeaponLayerReader = ReadTestWeapon;
	// The body is no hand-made thing: it is read with the default look.
	R_ThingSpriteReader = nullptr;
	APlayerPawn *body = new APlayerPawn;
	body->X = body->Y = body->Z = 0;
	body->Angle = 0;
	body->Pitch = 0;
	body->playerrecord = &G_Players[0];
	G_Players[0].body = body;
	G_Players[0].viewTarget = nullptr;
	G_Players[0].eyeHeight = 41 * FRACUNIT;
	G_Players[0].eyeZ = 41 * FRACUNIT;
	FScopedState state;
	state.Hold(ViewAreaWidth, 0);

	DFrameBuffer screen(320, 240);
	screen.Lock();
	{
		FScopedState target;
		target.Hold(RenderTargetCanvas, &screen);
		screen.RenderPlayerView(&G_Players[0]);
	}
	// 144..176 across and 168..200 down on the weapon frame: on 320 x 240,
	// columns 144..175 and rows from 120 + 68 x 1.2 down to the bottom.
	const auto at = [&](int x, int y) { return screen.Buffer[y * screen.Pitch + x]; };
	EXPECT_EQ(at(160, 220), SpriteColor);
	EXPECT_EQ(at(145, 239), SpriteColor);
	EXPECT_NE(at(160, 199), SpriteColor);
	EXPECT_NE(at(142, 220), SpriteColor);
	EXPECT_NE(at(178, 220), SpriteColor);
	EXPECT_EQ(at(160, 100), WallColor) << "the view behind it";
	SaveViewPicture(screen, "weapon");
	screen.Unlock();

	R_WeaponLayerReader = nullptr;
	G_Players[0].body = nullptr;
	DThinker::ClearAllThinkers();
}

// The view stands at the record's eye height, not at the body's feet plus
// its eye offset, and takes the gun flash and power-up light from the record.
TEST_F(RenderMasked, PlayerViewTakesTheRecordsEyeAndLights)
{
	const int sector = Map.AddSector(0, 128, 255, Floor, Ceiling);
	AddSquareRoom(Map, sector, 256, Wall);
	Map.Publish();
	R_ThingSpriteReader = nullptr;
	FScopedState state;
	state.Hold(ViewAreaWidth, 0).Keep(G_Players);
	APlayerPawn *body = new APlayerPawn;
	body->X = body->Y = body->Z = 0;
	body->Angle = 0;
	body->Pitch = 0;
	FPlayer &player = G_Players[0];
	body->playerrecord = &player;
	player.body = body;
	player.viewTarget = nullptr;
	player.eyeHeight = 41 * FRACUNIT;
	DFrameBuffer screen(320, 240);
	screen.Lock();

	struct FCase
	{
		fixed_t EyeZ;
		int32_t GunLight, FixedLightmap;
		int ExtraLight;
	} const cases[] = {
		{20 * FRACUNIT, 0, 0, 0},
		{100 * FRACUNIT, 2, 0, 2},
		{41 * FRACUNIT, 20, 32, 16},
	};
	for (const FCase &c : cases)
	{
		player.eyeZ = c.EyeZ;
		player.gunLight = c.GunLight;
		player.fixedLightmap = c.FixedLightmap;
		R_ResetViewInterpolation();
		FScopedState target;
		target.Hold(RenderTargetCanvas, &screen);
		screen.RenderPlayerView(&player);
		EXPECT_EQ(RenderFrame.Z, c.EyeZ);
		EXPECT_EQ(R_ExtraLight(), c.ExtraLight);
		EXPECT_EQ(R_FixedColormap(nullptr) != nullptr, c.FixedLightmap != 0);
	}
	screen.Unlock();
	R_SetViewLight(0, 0);
	player.body = nullptr;
	DThinker::ClearAllThinkers();
}

namespace
{
struct FTestDecal
{
	FDecalSprite Sprite;
	FTestDecal *Next = nullptr;
};

DBaseDecal *ReadTestDecal(DBaseDecal *decal, const FSide *, FDecalSprite &out)
{
	const FTestDecal *test = reinterpret_cast<const FTestDecal *>(decal);
	out = test->Sprite;
	return reinterpret_cast<DBaseDecal *>(test->Next);
}
}  // namespace

TEST_F(RenderMasked, DecalsSitOnTheirWallAndKeepToTheirTier)
{
	const int sector = Map.AddSector(0, 128, 255, Floor, Ceiling);
	AddSquareRoom(Map, sector, 256, Wall);
	Map.Publish();
	FTestTexture *mark = new FTestTexture(8, 8, [](int, int) { return SpriteColor; });
	mark->LeftOffset = 4;
	mark->TopOffset = 8;
	const int picture = TextureRegistry.Add(mark);
	R_DecalReader = ReadTestDecal;
	FDecalSprite decal;
	decal.Picture = picture;
	decal.X = 256 * FRACUNIT;
	decal.Z = 64 * FRACUNIT;
	const struct
	{
		uint32_t Flags;
		int Picture;
		bool Shown;
	} cases[] = {
		{DECAL_ClipMiddle, picture, true},   // a one-sided wall's middle is all of it
		{DECAL_Hidden, picture, false},
		{DECAL_ClipUpper, picture, false},  // an upper part this wall has not
		{DECAL_ClipMiddle, -1, false},      // no picture
	};
	for (const auto &c : cases)
	{
		std::vector<FTestDecal> decals{{decal}};
		decals[0].Sprite.RenderFlags = c.Flags;
		decals[0].Sprite.Picture = c.Picture;
		Level.Sides[1].DecalHead = reinterpret_cast<DBaseDecal *>(decals.data());  // the east wall
		FViewCanvas canvas(320, 240);
		canvas.Draw(ViewFrom(0, 0, 41));
		// 256 units away: 8 units are 5 columns and 6 rows, 23 to 31 units
		// above the eye.
		EXPECT_EQ(canvas.At(160, 100) == SpriteColor, c.Shown) << c.Flags;
		EXPECT_EQ(canvas.At(160, 94), WallColor);
		EXPECT_EQ(canvas.At(165, 100), WallColor);
		EXPECT_NEAR(CountColor(canvas, SpriteColor), c.Shown ? 30 : 0, 8) << c.Flags;
	}
	Level.Sides[1].DecalHead = nullptr;
	R_DecalReader = nullptr;
}

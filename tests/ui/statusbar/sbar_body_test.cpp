// What the bar draws from the followed player's body on a loaded level: the
// power-up icons in rows of five and the position readout.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/dthinker.h"
#include "game/g_gamestate.h"
#include "game/g_playercmds.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "tests/support/levelfixture.h"
#include "tests/ui/statusbar/sbar_fixture.h"
#include "ui/statusbar/hudmessages.h"

namespace
{
// The defaulted comparison covers label and place together, so a whole vector of calls can be
// matched against the expected one in a single check.
struct FIconCall
{
	int Label, X, Y;
	bool operator==(const FIconCall &other) const = default;
};
std::vector<FIconCall> IconCalls;
}  // namespace

// Notes where it was asked to draw its icon; shows one unless told not to.
class ASbarIconCharm : public AInventory
{
	DECLARE_OBJECT_CLASS(ASbarIconCharm, AInventory)
public:
	// The call is noted before the answer is given, so an item that refuses to draw still leaves a
	// record of the place it was offered. The answer is what lets the bar decide whether that
	// place is used up.
	bool DrawPowerupIcon(int x, int y) override
	{
		IconCalls.push_back({Label, x, y});
		return Shows;
	}
	int Label = 0;
	bool Shows = true;
};
DEFINE_OBJECT_CLASS(ASbarIconCharm)

class ASbarPawn : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(ASbarPawn, APlayerPawn)
};
DEFINE_OBJECT_CLASS(ASbarPawn)

namespace
{
FActorState CharmStates[] = {NativeState("CHRM", 'A', -1, nullptr, nullptr)};

void CharmDefaults()
{
	SetDefaultInt(DP_Radius, 20 * FRACUNIT);
	SetDefaultInt(DP_Height, 16 * FRACUNIT);
	SetDefaultInt(DP_SpawnState, 0);
}

void PawnDefaults()
{
	SetDefaultInt(DP_Radius, 16 * FRACUNIT);
	SetDefaultInt(DP_Height, 56 * FRACUNIT);
	SetDefaultInt(DP_Health, 100);
}

FActorClassInfo CharmInfo = {&ASbarIconCharm::StaticClass, CharmStates, nullptr, nullptr, 1, GAMEFILTER_Any, 0, -1,
                             nullptr, nullptr, nullptr, CharmDefaults};
FActorClassInfo PawnInfo = TestClassInfo(ASbarPawn::StaticClass, PawnDefaults);

class StatusBarBody : public StatusBarTest
{
protected:
	void SetUp() override
	{
		StatusBarTest::SetUp();
		// World belongs to the derived class, so it is destroyed before the State of the base
		// class: the whole Game put aside here comes back first, then the single fields the base
		// put aside. The thinkers the test spawned are cleared on the same way out.
		World.State.Hold(Game, FGameState{}).OnExit([] { DThinker::ClearAllThinkers(); });
		// All three class infos are in use before the first Spawn. The one of AInventory is among
		// them because the charm derives from it.
		for (FActorClassInfo *info : {&AInventoryClassInfo, &CharmInfo, &PawnInfo})
			World.UseClass(*info);
		Body = World.Spawn<ASbarPawn>(64, 96);
		// The link is made in both directions: the bar goes from the player it follows to the
		// body, and the pawn goes back to its player record.
		Body->playerrecord = &G_Players[0];
		G_Players[0].body = Body;
		// The list is a global and would otherwise still hold the calls of an earlier test.
		IconCalls.clear();
	}

	FLevelFixture World{CorridorMap(2)};
	ASbarPawn *Body = nullptr;
};
}  // namespace

// Eight charms are carried and the one labelled 3 refuses to draw. The bar must offer places
// leftwards in steps of 32, five to a row, with the next row 64 lower, and offer a refused place
// again to the next item.
TEST_F(StatusBarBody, PowerupIconsGoInRowsOfFiveFromTheTopRight)
{
	for (int label = 0; label < 8; ++label)
	{
		ASbarIconCharm *charm = World.Spawn<ASbarIconCharm>(0, 0);
		charm->Label = label;
		charm->Shows = label != 3;
		charm->JoinOwner(Body);
	}
	// The order is read back from the chain instead of being assumed, so the test does not depend
	// on where JoinOwner puts a new item. The cast holds because nothing but charms was joined to
	// this body.
	std::vector<int> order;
	for (AInventory *item = Body->invchain; item != nullptr; item = item->invchain)
		order.push_back(static_cast<ASbarIconCharm *>(item)->Label);
	ASSERT_EQ(order.size(), 8u);

	// The first drawing is done before anyone is followed and must ask no item. The calls compared
	// at the end therefore all come from the second one.
	FBaseStatusBar bar(0);
	bar.DrawOverlayLayer(SBS_FullScreen);
	EXPECT_TRUE(IconCalls.empty()) << "no viewer";
	bar.FollowPlayer(&G_Players[0]);
	bar.DrawOverlayLayer(SBS_FullScreen);

	// The places in turn; an item that draws nothing keeps its place free.
	const FIconCall places[] = {{0, -20, 17}, {0, -52, 17}, {0, -84, 17}, {0, -116, 17},
	                            {0, -148, 17}, {0, -20, 81}, {0, -52, 81}};
	std::vector<FIconCall> want;
	// This index moves on only after an item that draws. For a chain running from 7 down to 0,
	// label 3 is asked at (-148, 17), label 2 is asked at that same place, and labels 1 and 0
	// start the second row at (-20, 81) and (-52, 81).
	int next = 0;
	for (const int label : order)
	{
		want.push_back({label, places[next].X, places[next].Y});
		if (label != 3)
			++next;
	}
	EXPECT_EQ(IconCalls, want);
}

// The body was spawned at (64, 96), and these plain numbers are expected, not fixed-point ones.
// With an unscaled bar of height 32 on 320 x 200 the bar's top is 168, and the lines are stacked
// upwards from it in steps of 8, with Z lowest.
TEST_F(StatusBarBody, PositionReadoutShowsZYXInMapUnits)
{
	st_scale = false;
	FBaseStatusBar bar(32);
	bar.FollowPlayer(&G_Players[0]);
	fawnelk = true;
	// Cleared first, so that the page count found at the end can only have been set by this
	// drawing.
	ViewBorderRefreshCount = 0;
	bar.Draw(SBS_FullScreen);
	EXPECT_EQ(TextOnRow(*Screen, Font, 168 - 8), "Z: 0");
	EXPECT_EQ(TextOnRow(*Screen, Font, 168 - 16), "Y: 96");
	EXPECT_EQ(TextOnRow(*Screen, Font, 168 - 24), "X: 64");
	const std::vector<FDrawnGlyph> glyphs = DrawnGlyphs(*Screen, Font);
	ASSERT_FALSE(glyphs.empty());
	EXPECT_EQ(glyphs[0].X, 320 - 80);
	EXPECT_EQ(glyphs[0].Color, CR_Green);
	EXPECT_EQ(ViewBorderRefreshCount, FPagedScreen::Pages);
}

// ClampInventoryFirst gives the first item of a window of three that has to contain the selected
// item. The cases tell apart what it returns from what it leaves stored in the body.
TEST_F(StatusBarBody, TheInventoryBarWindowFollowsTheSelectedItem)
{
	for (int label = 0; label < 6; ++label)
	{
		ASbarIconCharm *charm = World.Spawn<ASbarIconCharm>(0, 0);
		// The flag makes the charm count as an item of the inventory bar.
		charm->ItemFlags |= AInventory::INVBAR;
		charm->JoinOwner(Body);
	}
	// The items by their place in the bar.
	std::vector<AInventory *> items;
	for (AInventory *item = Body->invchain; item != nullptr; item = item->invchain)
		items.push_back(item);
	// The cases index up to place 5, so a chain of another length has to stop the test here.
	ASSERT_EQ(items.size(), 6u);
	// A null pointer or an unknown item gives -1, which matches none of the expected places.
	auto place = [&items](const AInventory *item) {
		for (size_t i = 0; i < items.size(); ++i)
		{
			if (items[i] == item)
				return int(i);
		}
		return -1;
	};

	FBaseStatusBar bar(0);
	bar.FollowPlayer(&G_Players[0]);
	// The stored first item changes when there is none or when fewer than three items follow from
	// it: with six items the last full window starts at 3, so 4 and 5 both become 3. A shift made
	// for the selected item is only returned: first 0 with selected 4 gives 4 - 3 + 1 = 2, while 0
	// stays stored.
	const struct
	{
		int First, Selected;  // -1: none
		int Result, StoredFirst;
	} cases[] = {
		{-1, -1, 0, 0},  // the first bar item
		{0, 1, 0, 0},    // inside the window
		{0, 4, 2, 0},    // the window ends at the selected item
		{4, 5, 3, 3},    // too few items after the first: it moves back
		{3, 1, 1, 3},    // before the window: the window starts at it
		{5, -1, 3, 3},
	};
	for (const auto &c : cases)
	{
		Body->invBarFirst = c.First >= 0 ? items[size_t(c.First)] : nullptr;
		Body->invBarSelected = c.Selected >= 0 ? items[size_t(c.Selected)] : nullptr;
		EXPECT_EQ(place(bar.ClampInventoryFirst(3)), c.Result) << c.First << " " << c.Selected;
		EXPECT_EQ(place(Body->invBarFirst), c.StoredFirst) << c.First << " " << c.Selected;
	}
}

// Watching another player in a multiplayer game: the bar follows them and
// shows their name, fading.
TEST_F(StatusBarBody, ChangingTheWatchedPlayerAnnouncesTheName)
{
	ASbarPawn *other = World.Spawn<ASbarPawn>(160, 96);
	other->playerrecord = &G_Players[1];
	G_Players[1].body = other;
	// Two players in the game make the spy key go back and forth: the first change leads from
	// player 0 to player 1, the second wraps round to player 0.
	G_PlayerInGame[0] = G_PlayerInGame[1] = 1;
	G_Players[0].viewTarget = Body;
	std::snprintf(G_Players[1].playerInfo.Name, sizeof(G_Players[1].playerInfo.Name), "Watched");
	Game.GameState = GS_Level;
	Game.ConsolePlayerNumber = 0;
	Game.MultiplayerGame = true;
	FBaseStatusBar bar(0);
	// G_ChangeSpy is not given a bar, so it has to find this one through the global. The global is
	// set to null again before the local bar goes out of scope.
	StatusBar = &bar;
	bar.FollowPlayer(&G_Players[0]);

	G_ChangeSpy(true);
	EXPECT_EQ(G_Players[0].viewTarget, other);
	EXPECT_EQ(bar.GetViewer(), &G_Players[1]);
	// The cast gives null both for an empty list and for a message of another class, so one
	// assertion covers the two.
	const auto *name = dynamic_cast<const DHUDMessageFadeOut *>(bar.FirstMessage());
	ASSERT_NE(name, nullptr);
	EXPECT_EQ(name->MsgId, HUDMSG_PlayerNameId);
	EXPECT_STREQ(name->GetText(), "Watched");
	EXPECT_EQ(name->GetColour(), CR_Green);

	// Back to the console player's own eyes: gold.
	G_ChangeSpy(true);
	EXPECT_EQ(bar.GetViewer(), &G_Players[0]);
	ASSERT_NE(bar.FirstMessage(), nullptr);
	// Nothing follows the first message, so the second name took the place of the first instead of
	// joining it. Both carry the same id.
	EXPECT_EQ(bar.FirstMessage()->NextMsg, nullptr);
	EXPECT_EQ(bar.FirstMessage()->GetColour(), CR_Gold);
	StatusBar = nullptr;
}

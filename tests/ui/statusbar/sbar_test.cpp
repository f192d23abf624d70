// The base status bar: its message list kept in id order, the bar's place on
// screens of every shape, the strips beside a narrow bar, the view-size
// request when the bar's top moves, and the overlay layer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/d_netgame.h"
#include "game/g_demo.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "ui/menus/am_automap.h"
#include "core/m_error.h"
#include "tests/console/console_support.h"
#include "tests/core/archive_support.h"
#include "tests/ui/statusbar/sbar_fixture.h"
#include "ui/statusbar/hudmessages.h"
#include "video/v_draw.h"
#include "video/v_video.h"

EXTERN_CVAR(Int, con_scaletext)
EXTERN_CVAR(Bool, am_showtime)
EXTERN_CVAR(Bool, am_showtotaltime)
EXTERN_CVAR(Bool, am_showmonsters)
EXTERN_CVAR(Bool, am_showsecrets)
EXTERN_CVAR(Bool, am_showitems)

namespace
{
// The labels of the messages deleted so far, in order.
std::string DeletedLabels;

// A message labelled by its text that notes its deletion, finishes when told
// and counts its resizes.
class FNotedMessage : public DHUDMessage
{
public:
	explicit FNotedMessage(const char *label, bool finishes = false)
		: DHUDMessage(label, 0.5f, 0.5f, 0, 0, CR_White, 0.0f), Finishes(finishes)
	{
	}
	// The body of this destructor runs before the base part is taken down, so the text can still
	// be read.
	~FNotedMessage() override { DeletedLabels += GetText(); }
	// True tells the bar that the message is done, and the bar then removes and deletes it.
	bool Tick() override { return Finishes; }
	// The leading "r" tells a resize from a deletion, as both are noted in the same string.
	void OnScreenResize() override { DeletedLabels += std::string("r") + GetText(); }

	bool Finishes;
};

// Walks the list from the front, so the result shows the order as well as the contents.
std::string HeldLabels(const FBaseStatusBar &bar)
{
	std::string labels;
	for (const DHUDMessage *message = bar.FirstMessage(); message != nullptr; message = message->NextMsg)
		labels += message->GetText();
	return labels;
}

// As an unsigned number this id lies between the small ids and those with the high byte set, which
// the ordering cases rely on.
constexpr uint32_t CenterId = MakeHUDMessageId('C', 'N', 'T', 'R');

class StatusBarMessages : public StatusBarTest
{
protected:
	void SetUp() override
	{
		StatusBarTest::SetUp();
		// The labels are a global and may still hold what an earlier test deleted.
		DeletedLabels.clear();
	}
};
}  // namespace

// The highest id comes first and a new message goes in front of an equal one. An equal id also
// removes the old message, except for 0 and all ones, which may be held several times. In the last
// case a and c share an id, so c removes a; d goes to the front with the highest id and b, with 7,
// stays last.
TEST_F(StatusBarMessages, AttachingKeepsDescendingUnsignedIdsAndReplacesEqualOnes)
{
	const struct
	{
		const char *Name;
		std::vector<uint32_t> Ids;  // message i is labelled 'a' + i
		const char *Held;
		const char *Deleted;
	} cases[] = {
		{"id 0 twice: both, newest first", {0, 0}, "ba", ""},
		{"all ones twice, then 0", {0xFFFFFFFFu, 0xFFFFFFFFu, 0}, "bac", ""},
		{"the same id replaces", {CenterId, CenterId}, "b", "a"},
		{"script ids with the high byte set sort above", {5, 0x80000001u, CenterId, 0}, "bcad", ""},
		{"a replaced high id keeps its place", {0x80000001u, 7, 0x80000001u, 0xFFFFFFFFu}, "dcb", "a"},
	};
	for (const auto &c : cases)
	{
		DeletedLabels.clear();
		{
			FBaseStatusBar bar(0);
			for (size_t i = 0; i < c.Ids.size(); ++i)
			{
				const char label[2] = {char('a' + i), '\0'};
				// Cleared before each insertion, since building the bar and earlier removals set
				// the same count.
				ST_RedrawCount = 0;
				const size_t deletedBefore = DeletedLabels.size();
				// The bar takes ownership here: it deletes the message when it is replaced,
				// finished or still held at the bar's end.
				bar.AddMessage(new FNotedMessage(label), c.Ids[i]);
				// Only a removal changes the bar area.
				EXPECT_EQ(ST_RedrawCount, DeletedLabels.size() > deletedBefore ? FPagedScreen::Pages : 0)
					<< c.Name << " " << i;
			}
			EXPECT_EQ(HeldLabels(bar), c.Held) << c.Name;
			EXPECT_EQ(DeletedLabels, c.Deleted) << c.Name;
			// Forgets the messages replaced so far, so that what is counted after the scope comes
			// from the bar's destructor alone.
			DeletedLabels.clear();
		}
		// The bar deletes what it holds when it goes.
		EXPECT_EQ(DeletedLabels.size(), strlen(c.Held)) << c.Name;
	}
}

TEST_F(StatusBarMessages, TickDeletesTheFinishedOnes)
{
	FBaseStatusBar bar(0);
	// The ids 3, 2 and 1 put the messages in the order a, b, c. The first and the last are the
	// ones that finish, so one Tick has to remove the head and the tail and keep the link between
	// them whole.
	bar.AddMessage(new FNotedMessage("a", true), 3);
	bar.AddMessage(new FNotedMessage("b"), 2);
	bar.AddMessage(new FNotedMessage("c", true), 1);
	ST_RedrawCount = 0;
	bar.Tick();
	EXPECT_EQ(HeldLabels(bar), "b");
	EXPECT_EQ(DeletedLabels, "ac");
	EXPECT_EQ(ST_RedrawCount, FPagedScreen::Pages);
}

TEST_F(StatusBarMessages, DetachingHandsTheMessageOutUndeleted)
{
	FBaseStatusBar bar(0);
	bar.AddMessage(new FNotedMessage("a"), 0);
	bar.AddMessage(new FNotedMessage("b"), CenterId);
	bar.AddMessage(new FNotedMessage("c"), 0);
	ST_RedrawCount = 0;
	// An id that is not held gives null and asks for no redraw.
	EXPECT_EQ(bar.DetachMessageById(42), nullptr);
	EXPECT_EQ(ST_RedrawCount, 0);

	// Two messages have id 0 and the list reads b, c, a. The search starts at the front, so it
	// meets c, the newer of the two.
	DHUDMessage *newest = bar.DetachMessageById(0);
	ASSERT_NE(newest, nullptr);
	EXPECT_STREQ(newest->GetText(), "c");
	EXPECT_EQ(newest->NextMsg, nullptr);
	EXPECT_FALSE(bar.HoldsMessage(newest));
	EXPECT_EQ(ST_RedrawCount, FPagedScreen::Pages);
	EXPECT_EQ(HeldLabels(bar), "ba");
	EXPECT_EQ(DeletedLabels, "");
	// Detaching passes ownership to the caller, so the test has to delete the message itself.
	delete newest;

	DHUDMessage *center = bar.FirstMessage();
	EXPECT_TRUE(bar.HoldsMessage(center));
	// The first call takes the message out and returns it. The second no longer finds it and gives
	// null, so a repeated call cannot hand out the same message twice.
	EXPECT_EQ(bar.UnlinkMessage(center), center);
	EXPECT_EQ(bar.UnlinkMessage(center), nullptr);
	EXPECT_EQ(HeldLabels(bar), "a");
	delete center;
	// Drops the labels of the two messages the test deleted itself, so that only the bar's own
	// deletion is seen next.
	DeletedLabels.clear();

	ST_RemoveAllHUDMessages(&bar);
	EXPECT_EQ(bar.FirstMessage(), nullptr);
	EXPECT_EQ(DeletedLabels, "a");
	// The function must also accept that there is no bar at all.
	ST_RemoveAllHUDMessages(nullptr);
}

TEST_F(StatusBarMessages, AResizeReachesEveryMessageInListOrder)
{
	FBaseStatusBar bar(0);
	// The message with id 2 stands before the one with id 1, so b hears of the resize first
	// although it was added last.
	bar.AddMessage(new FNotedMessage("a"), 1);
	bar.AddMessage(new FNotedMessage("b"), 2);
	ST_RedrawCount = 0;
	bar.OnScreenResize();
	EXPECT_EQ(DeletedLabels, "rbra");
	EXPECT_EQ(ST_RedrawCount, FPagedScreen::Pages);
}

// 134712 less 19 steps of 3640 is still 16 above 1.0: the twentieth tic
// lands on 1.0 and it stays there.
// Loading replaces what the bar holds with the saved list, in its order.
TEST_F(StatusBarMessages, TheListComesBackFromAnArchiveInPlaceOfTheHeldOne)
{
	FBaseStatusBar saved(0);
	// The messages are added in rising order of their ids, so the list stands in the opposite
	// order before it is saved. The loaded list has to match the list order and not the order of
	// adding.
	saved.AddMessage(new DHUDMessage("low", 0.5f, 0.5f, 0, 0, CR_Green, 0.0f), 0);
	saved.AddMessage(new DHUDMessage("centre", 0.5f, 0.5f, 0, 0, CR_Green, 0.0f), CenterId);
	saved.AddMessage(new DHUDMessageFadeOut("high", 0.5f, 0.5f, 0, 0, CR_Green, 1.0f, 1.0f), 0xFFFFFFFFu);
	FArchiveWriter writer;
	saved.Serialize(*writer);

	FBaseStatusBar loaded(0);
	// This message has to be deleted by the load. It is also the only one here that notes its
	// deletion, so the string must be exactly "x".
	loaded.AddMessage(new FNotedMessage("x"), 5);
	FArchiveReader reader(writer.Bytes());
	loaded.Serialize(*reader);
	EXPECT_EQ(DeletedLabels, "x");
	EXPECT_EQ(HeldLabels(loaded), "highcentrelow");
	std::vector<uint32_t> ids;
	for (const DHUDMessage *message = loaded.FirstMessage(); message != nullptr; message = message->NextMsg)
		ids.push_back(message->MsgId);
	EXPECT_EQ(ids, (std::vector<uint32_t>{0xFFFFFFFFu, CenterId, 0}));
	// The first message must come back as the class it was saved as, not as a plain message.
	EXPECT_EQ(loaded.FirstMessage()->GetClass(), &DHUDMessageFadeOut::StaticClass);
}

// A list that comes back on itself would keep every tick and frame walking
// it: the load is refused and the bar holds nothing.
TEST_F(StatusBarMessages, ALoopingListIsRefused)
{
	FBaseStatusBar saved(0);
	saved.AddMessage(new DHUDMessage("a", 0.5f, 0.5f, 0, 0, CR_Green, 0.0f), 2);
	saved.AddMessage(new DHUDMessage("b", 0.5f, 0.5f, 0, 0, CR_Green, 0.0f), 1);
	DHUDMessage *last = saved.FirstMessage()->NextMsg;
	// The last message now points to the first, and that ring is what gets written to the archive.
	last->NextMsg = saved.FirstMessage();
	FArchiveWriter writer;
	saved.Serialize(*writer);
	// The ring is opened again before the saved bar goes out of scope, because its destructor
	// walks the list to delete the messages.
	last->NextMsg = nullptr;

	FBaseStatusBar loaded(0);
	FArchiveReader reader(writer.Bytes());
	try
	{
		loaded.Serialize(*reader);
		// Reached only if the load did not throw.
		ADD_FAILURE() << "the looping list was loaded";
	}
	catch (const CRecoverableError &error)
	{
		EXPECT_NE(std::string(error.GetMessage()).find("link back on themselves"), std::string::npos)
			<< error.GetMessage();
		// The refused objects were already created while reading and no bar holds them, so they
		// are destroyed through the reader and the pending deletions are carried out at once.
		reader->DestroyObjectsRead();
		DObject::DestroyPendingObjects();
	}
	EXPECT_EQ(loaded.FirstMessage(), nullptr);
}

// Each Tick takes one fixed step off the growth. After 19 tics less than a full step is left, so
// the twentieth must stop at FRACUNIT instead of passing below it, and a further one must change
// nothing.
TEST_F(StatusBarTest, TheCrosshairShrinksBackToRest)
{
	FBaseStatusBar bar(0);
	bar.CrosshairGrowth = SBAR_CrosshairPulse;
	for (int tic = 0; tic < 19; ++tic)
		bar.Tick();
	EXPECT_EQ(bar.CrosshairGrowth, FRACUNIT + 16);
	bar.Tick();
	EXPECT_EQ(bar.CrosshairGrowth, FRACUNIT);
	bar.Tick();
	EXPECT_EQ(bar.CrosshairGrowth, FRACUNIT);
}

TEST_F(StatusBarTest, TheBarIsPlacedByScreenShapeScaleAndHeight)
{
	// BarTop is in virtual rows for a scaled bar, while the global top is in real pixels: 168 x
	// 480 / 200 gives 403, and on 1280 x 720 it gives 604. On 1280 x 1024 a virtual row is 960 /
	// 200 = 4.8 pixels high, so the 32 rows take 153.6 and the bar starts at 870, still ending at
	// the screen's bottom.
	const struct
	{
		int Width, Height;
		bool Scale;
		int BarHeight;
		int BarLeft, BarTop;
		bool Scaled;
		int GlobalTop;
		// Zero for a scaled bar and for one without height. Otherwise it is the distance, in bar
		// heights, by which the bar sits lower than a scaled one: on 640 x 480, row 448 is virtual
		// row 448 x 200 / 480 = 186, which is 18 below 168, and 18 / 32 of 65536 is 36864.
		fixed_t ViewShift;
	} cases[] = {
		{320, 200, true, 32, 0, 168, false, 168, 0},            // 320 wide: never scaled
		{320, 240, true, 32, 0, 208, false, 208, 10240},
		{640, 480, true, 32, 0, 168, true, 403, 0},             // 4:3
		{640, 480, false, 32, 160, 448, false, 448, 36864},
		{640, 480, true, 0, 160, 480, false, 480, 0},           // no bar
		{1280, 720, true, 32, 0, 168, true, 604, 0},            // 16:9
		{1280, 720, false, 42, 480, 678, false, 678, 46811},
		{1280, 800, true, 32, 0, 168, true, 672, 0},            // 16:10
		{1280, 1024, true, 32, 0, 168, true, 870, 0},           // 5:4: the centred 4:3 band
		{1280, 1024, false, 32, 480, 992, false, 992, 51200},
	};
	for (const auto &c : cases)
	{
		// Screen and scale are set before the bar is made, as its constructor already places it.
		// The redraw count is cleared as well, so the last check shows that placing a bar asks for
		// a redraw.
		UseScreen(c.Width, c.Height);
		st_scale = c.Scale;
		ST_RedrawCount = 0;
		FBaseStatusBar bar(c.BarHeight);
		const std::string name = std::to_string(c.Width) + "x" + std::to_string(c.Height) + " scale " +
		                         std::to_string(c.Scale) + " height " + std::to_string(c.BarHeight);
		EXPECT_EQ(bar.BarLeft, c.BarLeft) << name;
		EXPECT_EQ(bar.BarTop, c.BarTop) << name;
		EXPECT_EQ(bar.IsScaled, c.Scaled) << name;
		EXPECT_EQ(ST_BarTop, c.GlobalTop) << name;
		EXPECT_EQ(ST_BarLeft, c.BarLeft) << name;
		EXPECT_EQ(bar.ViewShift, c.ViewShift) << name;
		EXPECT_EQ(ST_RedrawCount, FPagedScreen::Pages) << name;
	}
}

// The game flow's bar of height 0 gives way to a bar of height 32 at a new
// game: the view has to be recomputed, or it would run on under the bar.
TEST_F(StatusBarTest, MovingTheBarsTopAsksForANewViewSize)
{
	UseScreen(640, 480);
	FBaseStatusBar titleBar(0);
	StatusBar = &titleBar;
	ViewSizeChangePending = false;
	// Placing a bar again where it already is must not ask for a new view, since nothing has
	// moved.
	titleBar.ApplyScaling(true);
	EXPECT_FALSE(ViewSizeChangePending) << "the same top again";

	// The constructor alone moves the global top from 480 to 403, and that has to be enough to
	// raise the request.
	FBaseStatusBar gameBar(32);
	EXPECT_EQ(ST_BarTop, 403);
	EXPECT_TRUE(ViewSizeChangePending);

	// A resize runs the st_scale callback on the current bar.
	StatusBar = &gameBar;
	// Lowered again, so that the flag seen below belongs to the move from 403 to 448.
	ViewSizeChangePending = false;
	st_scale = false;
	gameBar.OnScreenResize();
	EXPECT_EQ(ST_BarTop, 448);
	EXPECT_FALSE(gameBar.IsScaled);
	EXPECT_TRUE(ViewSizeChangePending);
	// Both bars are locals, so the global must not go on pointing at one of them when the test
	// returns.
	StatusBar = nullptr;
}

TEST_F(StatusBarTest, StripsBesideANarrowBarReachTheBottom)
{
	FTexture *edge = AddPicture("SBEDGE", 16, 6);
	// Empty braces zero all of it, so the six letters copied next are followed by zeros wherever
	// the name field is longer.
	FViewBorder border{};
	std::memcpy(border.Pictures[BP_Bottom], "SBEDGE", 6);
	GameProfile.Border = &border;
	struct FStrip
	{
		int Left, Top, Right, Bottom;
		bool operator==(const FStrip &other) const = default;
	};
	// On 1280 x 720 a scaled bar covers the 4:3 width of 960, which leaves (1280 - 960) / 2 = 160
	// on either side. On 1280 x 800 the width is 1066.67, so the left strip ends at 106 and the
	// right one starts at 1173. A bar as wide as the screen leaves no strips.
	const struct
	{
		int Width, Height;
		bool Scale;
		std::vector<FStrip> Strips;
	} cases[] = {
		{320, 200, false, {}},
		{640, 480, false, {{0, 448, 160, 480}, {480, 448, 640, 480}}},
		{640, 480, true, {}},  // the scaled bar covers the width
		{1280, 720, true, {{0, 604, 160, 720}, {1120, 604, 1280, 720}}},
		{1280, 720, false, {{0, 688, 480, 720}, {800, 688, 1280, 720}}},
		{1280, 800, true, {{0, 672, 106, 800}, {1173, 672, 1280, 800}}},
		{1280, 1024, true, {}},  // 5:4 is as wide as 4:3
	};
	// The strips are cleared for both values. The edge picture along their top is expected from 10
	// upwards and not at 9.
	for (const int blocks : {9, 10})
	{
		screenblocks = blocks;
		for (const auto &c : cases)
		{
			UseScreen(c.Width, c.Height);
			st_scale = c.Scale;
			FBaseStatusBar bar(32);
			bar.FillBarSides();
			const std::string name = std::to_string(c.Width) + "x" + std::to_string(c.Height) + " scale " +
			                         std::to_string(c.Scale) + " blocks " + std::to_string(blocks);
			std::vector<FStrip> cleared, tiled;
			for (const FRecordedDraw &draw : Screen->Draws)
			{
				// A clear is one of several kinds of draw on record, while texture fills are kept
				// in a list of their own.
				if (draw.Kind == FRecordedDraw::Clear)
					cleared.push_back({draw.X, draw.Y, draw.Right, draw.Bottom});
			}
			for (const FPagedScreen::FFill &fill : Screen->Fills)
			{
				EXPECT_EQ(fill.Texture, edge) << name;
				tiled.push_back({fill.Left, fill.Top, fill.Right, fill.Bottom});
			}
			EXPECT_EQ(cleared, c.Strips) << name;
			std::vector<FStrip> edges;
			if (blocks >= 10)
			{
				// The edge runs the full width of its strip and is as high as the picture, 6 rows.
				for (const FStrip &strip : c.Strips)
					edges.push_back({strip.Left, strip.Top, strip.Right, strip.Top + 6});
			}
			EXPECT_EQ(tiled, edges) << name;
		}
	}
}

TEST_F(StatusBarTest, DrawFillsTheSidesOnlyWhileACountRuns)
{
	UseScreen(640, 480);
	st_scale = false;
	FBaseStatusBar bar(32);
	// Both counts are at zero for the first drawing, so nothing may be filled. With one count
	// running, the full-screen HUD still draws nothing, while the shown bar clears its two sides.
	ST_RedrawCount = 0;
	ViewBorderRefreshCount = 0;
	bar.Draw(SBS_BarShown);
	EXPECT_TRUE(Screen->Draws.empty());
	ViewBorderRefreshCount = 1;
	bar.Draw(SBS_FullScreenHud);
	EXPECT_TRUE(Screen->Draws.empty());
	bar.Draw(SBS_BarShown);
	EXPECT_EQ(Screen->Draws.size(), 2u);
}

// The readout of the followed body's position; nothing without a body.
TEST_F(StatusBarTest, PositionReadoutListsZYXAboveTheBar)
{
	UseScreen(320, 200);
	st_scale = false;
	FBaseStatusBar bar(32);
	fawnelk = true;
	bar.Draw(SBS_FullScreen);
	EXPECT_TRUE(Screen->Draws.empty()) << "no viewer";

	FPlayer &player = G_Players[0];
	// Reset leaves the player without a body, so there is a viewer this time but no position to
	// show.
	player.Reset();
	bar.FollowPlayer(&player);
	bar.Draw(SBS_FullScreen);
	EXPECT_TRUE(Screen->Draws.empty()) << "no body";
}

TEST_F(StatusBarTest, FollowingAPlayerRedrawsTheBar)
{
	FBaseStatusBar bar(0);
	ST_RedrawCount = 0;
	bar.FollowPlayer(&G_Players[3]);
	EXPECT_EQ(bar.GetViewer(), &G_Players[3]);
	// The number is the player's index in the player array, counted from 0.
	EXPECT_EQ(bar.GetPlayerNumber(), 3);
	EXPECT_EQ(ST_RedrawCount, FPagedScreen::Pages);
	ST_RedrawCount = 0;
	bar.OnPlayersChanged();
	EXPECT_EQ(ST_RedrawCount, FPagedScreen::Pages);

	// Without a viewer or a body: no ammunition, no inventory.
	AInventory *ammo1 = reinterpret_cast<AInventory *>(1), *ammo2 = ammo1;
	// The pointers start non-null and the amounts at -1, so the null pointers and zeros expected
	// below must have been written by the call. The made-up pointer is only compared.
	int amount1 = -1, amount2 = -1;
	G_Players[3].Reset();
	bar.GetWeaponAmmo(ammo1, ammo2, amount1, amount2);
	EXPECT_EQ(ammo1, nullptr);
	EXPECT_EQ(ammo2, nullptr);
	EXPECT_EQ(amount1, 0);
	EXPECT_EQ(amount2, 0);
	EXPECT_EQ(bar.ClampInventoryFirst(7), nullptr);
	// The same questions once more, now with no viewer at all instead of a viewer without a body.
	bar.FollowPlayer(nullptr);
	bar.GetWeaponAmmo(ammo1, ammo2, amount1, amount2);
	EXPECT_EQ(ammo1, nullptr);
	EXPECT_EQ(bar.ClampInventoryFirst(7), nullptr);
}

TEST_F(StatusBarTest, DemoVersionWarningNamesOnlyOtherVersions)
{
	UseScreen(640, 480);
	FBaseStatusBar bar(32);
	Game.DemoPlayback = true;
	// The running version must give no warning and any other one must. The bar is scaled here, yet
	// the text is placed by virtual rows and clean pixels: 168 - 40 x 2 = 88.
	for (const int version : {DemoVersion, 520})
	{
		DemoPlaybackVersion = version;
		Screen->Draws.clear();
		bar.DrawOverlayLayer(SBS_BarShown);
		// 40 clean rows above the bar's own top (168 virtual rows, CleanYfac 2).
		const std::string row = TextOnRow(*Screen, Font, 168 - 40 * CleanYfac);
		if (version == DemoVersion)
			EXPECT_TRUE(Screen->Draws.empty());
		else
		{
			// Searching backwards from position 0 can only match at the start, so this checks the
			// beginning of the line and leaves the rest of its wording open.
			EXPECT_EQ(row.rfind("Demo was recorded", 0), 0u) << row;
			const std::vector<FDrawnGlyph> glyphs = DrawnGlyphs(*Screen, Font);
			ASSERT_FALSE(glyphs.empty());
			EXPECT_EQ(glyphs[0].X, 0);
			EXPECT_EQ(glyphs[0].Color, CR_Tan);
		}
	}
}

TEST_F(StatusBarTest, OutOfSyncNoteListsPlayersAndLogsOnce)
{
	FBaseStatusBar bar(0);
	Game.NetworkGame = true;
	bar.DrawOverlayLayer(SBS_FullScreen);
	EXPECT_TRUE(Screen->Draws.empty()) << "all in sync";

	// Players are listed by index plus one, so 2 and 5 appear as "3 6". Player 0 is in the game
	// but in sync, and player 6 is out of sync but not in the game; neither may be named.
	G_PlayerInGame[0] = G_PlayerInGame[2] = G_PlayerInGame[5] = 1;
	for (FPlayer &player : G_Players)
		player.outOfSync = 0;
	G_Players[2].outOfSync = 40;
	G_Players[5].outOfSync = 12;
	G_Players[6].outOfSync = 9;  // not in the game
	// The logged tic 40 divided by this factor gives the 20 in brackets.
	Net.TicRepeatFactor = 2;
	// A temporary file takes the place of the debug log and disappears when it is closed.
	FILE *log = tmpfile();
	ASSERT_NE(log, nullptr);
	NetDebugFile = log;
	// Despite its name, true here means that the line has yet to be written: the first drawing
	// logs it and sets the flag to false, and the second adds nothing.
	ST_DesyncLogged = true;
	ViewBorderTopRefreshCount = 0;
	// The note has to be on the screen in both frames, while the log read back afterwards must
	// hold a single line.
	for (int frame = 0; frame < 2; ++frame)
	{
		Screen->Draws.clear();
		bar.DrawOverlayLayer(SBS_FullScreen);
		// 21 characters of 8 pixels, centred on 320.
		EXPECT_EQ(TextOnRow(*Screen, Font, 0), "Out of sync with: 3 6") << frame;
		const std::vector<FDrawnGlyph> glyphs = DrawnGlyphs(*Screen, Font);
		ASSERT_FALSE(glyphs.empty());
		EXPECT_EQ(glyphs[0].X, (320 - 21 * 8) / 2);
		EXPECT_EQ(glyphs[0].Color, CR_Green);
	}
	EXPECT_EQ(ViewBorderTopRefreshCount, FPagedScreen::Pages);
	EXPECT_FALSE(ST_DesyncLogged);
	// The global lets go of the file before the test closes it.
	NetDebugFile = nullptr;
	// A stream that was written to has to be repositioned before it can be read.
	rewind(log);
	char text[128] = {};
	const size_t length = fread(text, 1, sizeof(text) - 1, log);
	fclose(log);
	// The tic of the first player listed, and that in tic commands.
	EXPECT_EQ(std::string(text, length), "Out of sync with: 3 6 as of tic 40 (20)\n");
}

TEST_F(StatusBarTest, PopLogBoxFollowsTheTextScale)
{
	// The ordinary box leaves a twentieth of the virtual width free at each side and starts an
	// eighth down; the text begins 20 further in and 10 further down. For 1280 x 720 at scale 1
	// the virtual screen is 426 x 240: the margin of 21 becomes 21 x 1280 / 426 = 63, the width of
	// 384 becomes 1153, and row 30 becomes 90. The wide box is 600 across and centred: (1280 -
	// 600) / 2 = 340.
	const struct
	{
		int Width, Height, Scale;
		int DimX, DimY, DimWidth, DimHeight;
		int TextX, TextY;  // in the virtual screen
		int VirtualWidth, VirtualHeight;
	} cases[] = {
		{320, 200, 0, 16, 25, 288, 29, 36, 35, 320, 200},
		{640, 480, 2, 32, 60, 576, 58, 36, 40, 320, 240},
		{1280, 720, 0, 340, 202, 600, 29, 360, 212, 1280, 720},  // the wide box
		{1280, 720, 1, 63, 90, 1153, 87, 41, 40, 426, 240},
	};
	for (const auto &c : cases)
	{
		UseScreen(c.Width, c.Height);
		con_scaletext = c.Scale;
		FBaseStatusBar bar(0);
		FPlayer &player = G_Players[1];
		player.Reset();
		player.SetLogText("Find the key");
		bar.FollowPlayer(&player);
		// Showing popup 1 switches it, so this first call opens the log on the new bar.
		bar.ShowPop(1);
		bar.DrawOverlayLayer(SBS_FullScreen);
		const std::string name = std::to_string(c.Width) + "x" + std::to_string(c.Height) + " scale " +
		                         std::to_string(c.Scale);
		ASSERT_FALSE(Screen->Draws.empty()) << name;
		// The dimmed box has to be the first draw, or it would darken the text. The draw after it
		// is the first letter.
		const FRecordedDraw &dim = Screen->Draws[0];
		EXPECT_EQ(dim.Kind, FRecordedDraw::Dim) << name;
		EXPECT_EQ(dim.X, c.DimX) << name;
		EXPECT_EQ(dim.Y, c.DimY) << name;
		EXPECT_EQ(dim.Right - dim.X, c.DimWidth) << name;
		EXPECT_EQ(dim.Bottom - dim.Y, c.DimHeight) << name;
		EXPECT_FLOAT_EQ(dim.Amount, 0.5f) << name;
		EXPECT_EQ(TextOnRow(*Screen, Font, c.TextY), "Find the key") << name;
		ASSERT_GE(Screen->Draws.size(), 2u) << name;
		const FRecordedDraw &first = Screen->Draws[1];
		EXPECT_EQ(first.X, c.TextX) << name;
		EXPECT_EQ(first.TagValue(DRAW_VirtualWidth), c.VirtualWidth) << name;
		EXPECT_EQ(first.TagValue(DRAW_VirtualHeight), c.VirtualHeight) << name;
		EXPECT_EQ(first.TagValue(DRAW_NoWidescreenFix), 1) << name;

		// Closed, or with no log text: no box.
		Screen->Draws.clear();
		// The same number once more closes the log, even though the text is still there.
		bar.ShowPop(1);
		bar.DrawOverlayLayer(SBS_FullScreen);
		EXPECT_TRUE(Screen->Draws.empty()) << name;
		// The next ShowPop opens the box again, so nothing being drawn then is due to the empty
		// text and not to a closed popup.
		player.SetLogText("");
		bar.ShowPop(1);
		bar.DrawOverlayLayer(SBS_FullScreen);
		EXPECT_TRUE(Screen->Draws.empty()) << name;
		player.Reset();
	}
}

TEST_F(StatusBarTest, ShowPopTogglesTheLogAndOtherNumbersCloseIt)
{
	// Commands at start-up wait until it ends.
	State.Hold(Game.GameState, GS_FullConsole);
	FBaseStatusBar bar(0);
	// The console command finds its bar through this global.
	StatusBar = &bar;
	// Number 1 opens the log when no popup is open and otherwise closes whatever is, even state 3.
	// Other numbers leave state 0 behind, whatever was open. A wrong count of arguments prints the
	// usage line and leaves the state as it was.
	const struct
	{
		const char *Command;
		int Before, After;
		const char *Printed;
	} cases[] = {
		{"showpop 1", 0, 1, ""},
		{"showpop 1", 1, 0, ""},
		{"showpop 2", 1, 0, ""},
		{"showpop 2", 0, 0, ""},
		{"showpop -4", 1, 0, ""},   // taken as 0
		{"showpop 1", 3, 0, ""},    // a game bar's own state
		{"showpop", 1, 1, "Usage: showpop <popnumber>\n"},
		{"showpop 1 2", 0, 0, "Usage: showpop <popnumber>\n"},
	};
	for (const auto &c : cases)
	{
		bar.PopupState = c.Before;
		EXPECT_EQ(ConsoleOutput(c.Command), c.Printed) << c.Command;
		EXPECT_EQ(bar.PopupState, c.After) << c.Command << " from " << c.Before;
	}
	StatusBar = nullptr;
	// Without a bar the command must do nothing and print nothing.
	EXPECT_EQ(ConsoleOutput("showpop 1"), "");
}

TEST_F(StatusBarMessages, TheViewedPlayersNameFadesNearTheBottom)
{
	FBaseStatusBar bar(0);
	bar.AnnounceViewedPlayer();
	EXPECT_EQ(bar.FirstMessage(), nullptr) << "nobody followed";
	// Player 1 is made the console player, so following that player gives gold and following
	// player 4 gives green.
	Game.ConsolePlayerNumber = 1;
	const struct
	{
		int Player;
		int Colour;
	} cases[] = {{1, CR_Gold}, {4, CR_Green}};
	for (const auto &c : cases)
	{
		std::snprintf(G_Players[c.Player].playerInfo.Name, sizeof(G_Players[c.Player].playerInfo.Name), "P%d",
			c.Player);
		bar.FollowPlayer(&G_Players[c.Player]);
		bar.AnnounceViewedPlayer();
		const auto *name = dynamic_cast<const DHUDMessageFadeOut *>(bar.FirstMessage());
		ASSERT_NE(name, nullptr) << c.Player;
		// In the second round the bar still held the first name. Both have the same id, so the
		// older one was removed.
		EXPECT_EQ(name->NextMsg, nullptr) << "the new name replaces the old";
		EXPECT_EQ(name->MsgId, MakeHUDMessageId('P', 'N', 'A', 'M'));
		EXPECT_EQ(std::string(name->GetText()), "P" + std::to_string(c.Player));
		EXPECT_EQ(name->GetColour(), c.Colour);
		EXPECT_FLOAT_EQ(name->GetPosY(), 0.92f);
		// At 35 tics a second the name stands for two seconds before it fades.
		EXPECT_EQ(name->GetHoldTicks(), 70);
		EXPECT_EQ(name->GetFadeOutTicks(), 12);
	}
}

namespace
{
// The characters drawn on row y between two columns, with the colour of each.
std::string TextBetween(const FRecordingScreen &screen, const FTestFont &font, int y, int left, int right,
                        std::vector<int> *colours = nullptr)
{
	std::string text;
	for (const FDrawnGlyph &glyph : DrawnGlyphs(screen, font))
	{
		// The right bound is left out, so two neighbouring ranges such as 0 to 240 and 240 to 320
		// share no glyph.
		if (glyph.Y != y || glyph.X < left || glyph.X >= right)
			continue;
		// Text and colours grow together, so position n in one belongs to position n in the other.
		text += char(glyph.Character);
		if (colours != nullptr)
			colours->push_back(glyph.Color);
	}
	return text;
}
}  // namespace

// Over the automap: the times at the top right, the counts at the top left and
// the level's name centred above the bar, placed as each game places it.
TEST_F(StatusBarTest, TheAutomapShowsTimesCountsAndTheLevelName)
{
	State.Hold(AM_Active, true).Keep(LevelState);
	// The five values are copied before the test changes them, and the function puts them back by
	// position, so both lists have to keep the same order.
	State.OnExit([values = std::vector<bool>{*am_showtime, *am_showtotaltime, *am_showmonsters, *am_showsecrets,
	                                         *am_showitems}] {
		am_showtime = values[0];
		am_showtotaltime = values[1];
		am_showmonsters = values[2];
		am_showsecrets = values[3];
		am_showitems = values[4];
	});
	strcpy(LevelState.MapName, "MAP01");
	strcpy(LevelState.LevelName, "Hall");
	// Times are in tics, 35 to the second: 3725 seconds are 1 hour, 2 minutes and 5 seconds.
	LevelState.LevelTime = 35 * 3725;
	LevelState.TotalTime = 35 * 59;
	LevelState.KilledMonsters = 3;
	LevelState.TotalMonsters = 10;
	LevelState.FoundSecrets = 1;
	LevelState.TotalSecrets = 2;
	LevelState.FoundItems = 4;
	LevelState.TotalItems = 9;

	// The first game on 320 x 200 with an unscaled bar.
	GameProfile.GameType = GAME_Tesk;
	LevelState.ClusterFlags = 0;
	for (FBoolCVar *shown : {&am_showtime, &am_showtotaltime, &am_showsecrets, &am_showitems})
		*shown = true;
	// With the monster count off, the lines below it move up: secrets take row 8 and items row 16,
	// and no gap is left.
	am_showmonsters = false;
	st_scale = false;
	{
		FBaseStatusBar bar(32);
		bar.Draw(SBS_FullScreen);
		EXPECT_EQ(TextBetween(*Screen, Font, 8, 240, 320), "01:02:05");
		EXPECT_EQ(TextBetween(*Screen, Font, 16, 240, 320), "00:00:59");
		EXPECT_EQ(TextBetween(*Screen, Font, 8, 0, 240), "SECRETS: 1/2");
		EXPECT_EQ(TextBetween(*Screen, Font, 16, 0, 240), "ITEMS: 4/9");
		std::vector<int> colours;
		// The left bound is where centred text has to start: 11 characters of 8 pixels are 88
		// wide, and (320 - 88) / 2 = 116. A line starting further left would lose its first
		// letters here and fail.
		EXPECT_EQ(TextBetween(*Screen, Font, 168 - 8, 116, 320, &colours), "MAP01: Hall");
		ASSERT_EQ(colours.size(), 11u);
		EXPECT_EQ(colours.front(), CR_Untranslated);
		EXPECT_EQ(colours.back(), CR_Gray) << "the title after the escape";
	}

	// The third game on 640 x 480 with a scaled bar, in a hub: no map name.
	UseScreen(640, 480);
	GameProfile.GameType = GAME_Talvo;
	LevelState.ClusterFlags = CLUSTER_Hub;
	for (FBoolCVar *shown : {&am_showtime, &am_showsecrets, &am_showitems})
		*shown = false;
	// One time and one count remain switched on, so both stand on row 8 and row 16 has to stay
	// empty.
	am_showmonsters = true;
	am_showtotaltime = true;
	st_scale = true;
	{
		// The new bar is made after the screen and st_scale have changed, so it is scaled and its
		// top is at 403. The name's left bound follows from letters drawn at twice their size: 4 x
		// 16 = 64, and (640 - 64) / 2 = 288.
		FBaseStatusBar bar(32);
		bar.Draw(SBS_FullScreen);
		EXPECT_EQ(TextBetween(*Screen, Font, 8, 480, 640), "00:00:59");
		std::vector<int> colours;
		EXPECT_EQ(TextBetween(*Screen, Font, 8, 0, 480, &colours), "MONSTERS: 3/10");
		EXPECT_EQ(colours.front(), CR_Yellow);
		// 403 less a clean line (16) less 480 x 10 / 200.
		EXPECT_EQ(TextBetween(*Screen, Font, 403 - 16 - 24, 288, 640), "Hall");
		EXPECT_EQ(TextOnRow(*Screen, Font, 16), "");
	}
}

// The bot controller: what bots.cfg blocks become, how requests pick slots
// and definitions and what they send, joining, removing, the spaced joining
// at a level start, carrying bots to the next level, and that bot commands
// from anyone but the arbitrator are dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "core/m_argv.h"
#include "core/m_error.h"
#include "console/c_dispatch.h"
#include "core/m_random.h"
#include "core/stats.h"
#include "game/d_bytestream.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_cheats.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_playercmds.h"
#include "game/teaminfo.h"
#include "maps/p_level.h"
#include "platform/i_main.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "tests/play/actors/actors_support.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"

EXTERN_CVAR(Int, bot_next_color)
EXTERN_CVAR(Bool, bot_observer)

namespace
{
constexpr const char *GorbBlock = "{\nname Gorb\naiming 60\nteam 1\n}\n";

class BotControllers : public ::testing::Test
{
protected:
	BotControllers()
	{
		DTavinMaster &c = ::BotController;
		State.Hold(G_Players).Hold(G_PlayerInGame).Hold(Game, FGameState{}).Hold(Net).Hold(Level);
		State.Keep(ProgramDirectory).Keep(c.spawnList).Keep(c.inGame).Keep(c.freezeFlags).Keep(c.botCount);
		State.Keep(c.spawnIndex).Keep(c.wantedCount).Keep(c.joinTics).Keep(c.waitingForSpawn);
		State.Keep(c.observerMode).Keep(c.teamplayWanted);
		const int32_t savedColor = *bot_next_color;
		const int32_t savedDeathmatch = *deathmatch;
		const bool savedTeamplay = *teamplay;
		FRandomStream *spawn = FRandomStream::FindStream("BotSpawn");
		const uint32_t savedSeed = spawn->GetSeed();
		State.OnExit([=] {
			::BotController.ClearDefinitions();
			delete ::BotController.spawnList;
			SetInt(bot_next_color, savedColor);
			SetInt(deathmatch, savedDeathmatch);
			teamplay = savedTeamplay;
			spawn->SetSeed(savedSeed);
			TM_ClearTeams();
			D_ClearLocalNetCmds();
		});
		c.spawnList = nullptr;
		c.ClearDefinitions();
		snprintf(ProgramDirectory, sizeof(ProgramDirectory), "%s/", Dir.Path().c_str());
		Game.GameState = GS_Level;
		DefineTeams({"Red", "Blue"});
		// Without a network set-up there is no tic to write commands into.
		Net.TicRepeatFactor = 1;
		D_BeginNetCmdTic();
		D_ClearLocalNetCmds();
	}

	static void DefineTeams(std::vector<const char *> names)
	{
		TM_ClearTeams();
		for (const char *name : names)
		{
			FTeamDef team;
			team.Name = name;
			TeamDefs.Push(new FTeamDef(team));
		}
	}

	// Writes bots.cfg into the program directory and reads it.
	bool Load(const std::string &text)
	{
		Dir.Write("bots.cfg", text);
		return LoadBotConfig();
	}

	static std::vector<std::string> Names()
	{
		std::vector<std::string> names;
		for (const FBotDefinition *d = ::BotController.definitions.get(); d != nullptr; d = d->next.get())
			names.push_back(d->name.GetChars());
		return names;
	}

	struct FSent
	{
		int Slot = -1;
		std::string Info;
	};
	// The add-bot commands written so far; emptied.
	static std::vector<FSent> SentRequests()
	{
		size_t length = 0;
		const uint8_t *bytes = D_GetLocalNetCmds(&length);
		std::vector<FSent> sent;
		FByteReader stream(bytes, length);
		while (stream.Remaining() > 0)
		{
			const uint8_t id = D_ReadByte(stream);
			if (id != NCMD_ADDBOT)
			{
				D_SkipNetCommand(id, stream);
				continue;
			}
			FSent request;
			request.Slot = D_ReadByte(stream);
			char *info = D_ReadString(stream);
			request.Info = info;
			delete[] info;
			sent.push_back(request);
		}
		D_ClearLocalNetCmds();
		return sent;
	}

	static void RunCommand(uint8_t id, const std::vector<uint8_t> &payload, int sender)
	{
		FByteReader stream(payload.data(), payload.size());
		D_ExecuteNetCommand(id, stream, sender);
	}

	static void SetInt(FIntCVar &var, int32_t value) { var.SetValueImmediate(UCVarValue::FromInt(value), CVAR_Int); }

	FTempDir Dir;
	// Declared before the world, so the world's things go before the level
	// they stand in is put back.
	FScopedState State;
	FActorFixture World;
};

struct FConfigCase
{
	const char *What;
	const char *Text;
	const char *FirstInfo;  // of the first definition in list order
	FBotSkill FirstSkill;
};

TEST_F(BotControllers, BlocksBecomeUserInfoTextsInReverseFileOrder)
{
	const FConfigCase cases[] = {
		{"the example", GorbBlock, "\\autoaim\\0\\movebob\\.25\\name\\Gorb\\team\\1\\playerclass\\random",
		 {60, 0, 0, 0}},
		{"no team", "{ name Mira }", "\\autoaim\\0\\movebob\\.25\\name\\Mira\\playerclass\\random\\team\\255", {}},
		{"team by name", "{ name Mira team BLUE }",
		 "\\autoaim\\0\\movebob\\.25\\name\\Mira\\team\\1\\playerclass\\random", {}},
		{"team not defined", "{ name Mira team 7 }",
		 "\\autoaim\\0\\movebob\\.25\\name\\Mira\\team\\255\\playerclass\\random", {}},
		{"team number wraps to a byte", "{ name Mira team 257 }",
		 "\\autoaim\\0\\movebob\\.25\\name\\Mira\\team\\1\\playerclass\\random", {}},
		{"class chosen, other keys kept", "{ name Mira PlayerClass Fighter color \"ff 00 00\" }",
		 "\\autoaim\\0\\movebob\\.25\\name\\Mira\\PlayerClass\\Fighter\\color\\ff 00 00\\team\\255", {}},
		{"skills limited to 0..100", "{ name Mira aiming 250 perfection -5 reaction 100 isp 0 }",
		 "\\autoaim\\0\\movebob\\.25\\name\\Mira\\playerclass\\random\\team\\255", {100, 0, 100, 0}},
	};
	for (const FConfigCase &c : cases)
	{
		FOutputCapture out(1);
		ASSERT_TRUE(Load(c.Text)) << c.What;
		EXPECT_NE(out.Finish().find("1 bots read from bots.cfg"), std::string::npos) << c.What;
		const FBotDefinition *first = ::BotController.definitions.get();
		ASSERT_NE(first, nullptr) << c.What;
		EXPECT_STREQ(first->info.GetChars(), c.FirstInfo) << c.What;
		EXPECT_EQ(first->skill.Aiming, c.FirstSkill.Aiming) << c.What;
		EXPECT_EQ(first->skill.Perfection, c.FirstSkill.Perfection) << c.What;
		EXPECT_EQ(first->skill.Reaction, c.FirstSkill.Reaction) << c.What;
		EXPECT_EQ(first->skill.Isp, c.FirstSkill.Isp) << c.What;
		EXPECT_EQ(first->team, NoTeam) << c.What;
		EXPECT_FALSE(first->inUse) << c.What;
	}

	ASSERT_TRUE(Load(std::string(GorbBlock) + "{ name Mira }\n{ name Tove }\n"));
	EXPECT_EQ(Names(), (std::vector<std::string>{"Tove", "Mira", "Gorb"}));
	EXPECT_EQ(::BotController.definitionCount, 3);
}

TEST_F(BotControllers, BadFilesAreScriptErrorsThatLeaveNoDefinitions)
{
	struct FCase
	{
		const char *Text;
		const char *Message;
	} cases[] = {
		// A backslash would paste keys of its own into the user info.
		{"{ name Mira }\n{\nname x\\team\\3\n}\n", "Bad value 'x\\team\\3'"},
		{"{ name Mira }\n{ col\\or red }\n", "Bad value 'col\\or'"},
		{"{ name Mira }\nname Gorb\n", "Unexpected token 'name'"},
	};
	for (const FCase &c : cases)
	{
		try
		{
			Load(c.Text);
			ADD_FAILURE() << c.Text;
		}
		catch (const CRecoverableError &error)
		{
			const std::string message = error.GetMessage();
			EXPECT_NE(message.find(c.Message), std::string::npos) << message;
			EXPECT_NE(message.find("bots.cfg\" line"), std::string::npos) << message;
		}
		EXPECT_EQ(::BotController.definitions, nullptr) << c.Text;
		EXPECT_EQ(::BotController.definitionCount, 0) << c.Text;
	}

	// A level start with such a file says so and goes on without bots.
	Dir.Write("bots.cfg", cases[0].Text);
	FOutputCapture out(1);
	::BotController.BeginLevel();
	EXPECT_NE(out.Finish().find("Bad value"), std::string::npos);
	EXPECT_EQ(::BotController.definitionCount, 0);

	unlink(Dir.File("bots.cfg").c_str());
	EXPECT_FALSE(LoadBotConfig());
}

TEST_F(BotControllers, RequestsPickASlotAndADefinitionAndSendItsText)
{
	ASSERT_TRUE(Load(std::string(GorbBlock) + "{ name Mira }\n"));
	G_PlayerInGame[0] = 1;

	struct FCase
	{
		const char *Name;
		int32_t NextColor;
		bool Sent;
		const char *Printed;
		int Slot;
		const char *Info;
	} cases[] = {
		{"nobody", 11, false, "couldn't find nobody in bots.cfg\n", 0, nullptr},
		{"GORB", 11, true, "", 1, "\\autoaim\\0\\movebob\\.25\\name\\Gorb\\team\\1\\playerclass\\random"},
		{"gorb", 11, false, "gorb is already in the thick\n", 0, nullptr},
		{"Mira", 7, true, "", 2,
		 "\\autoaim\\0\\movebob\\.25\\name\\Mira\\playerclass\\random\\team\\255\\color\\00 00 ff"},
		{nullptr, 11, false, "Couldn't spawn bot; no bot left in bots.cfg\n", 0, nullptr},
	};
	for (const FCase &c : cases)
	{
		const char *what = c.Name != nullptr ? c.Name : "(any)";
		SetInt(bot_next_color, c.NextColor);
		FOutputCapture out(1);
		EXPECT_EQ(::BotController.RequestBot(c.Name, BotColorNextColor), c.Sent) << what;
		EXPECT_EQ(out.Finish(), c.Printed) << what;
		const std::vector<FSent> sent = SentRequests();
		ASSERT_EQ(sent.size(), c.Sent ? 1u : 0u) << what;
		if (!c.Sent)
			continue;
		EXPECT_EQ(sent[0].Slot, c.Slot) << what;
		EXPECT_EQ(sent[0].Info, c.Info) << what;
		EXPECT_EQ(::BotController.waitingForSpawn[c.Slot], 1) << what;
	}
	EXPECT_EQ(::BotController.botCount, 2);
	EXPECT_EQ(G_Players[1].botSkill.Aiming, 60);

	// Every slot present or reserved.
	for (int p = 3; p < MAXPLAYERS; ++p)
		G_PlayerInGame[p] = 1;
	FOutputCapture out(1);
	EXPECT_FALSE(::BotController.RequestBot(nullptr, BotColorNextColor));
	EXPECT_EQ(out.Finish(), "The maximum of 8 players/bots has been reached\n");
}

TEST_F(BotControllers, AnyBotRequestDrawsOnceAmongTheFreeDefinitions)
{
	ASSERT_TRUE(Load("{ name A }\n{ name B }\n{ name C }\n"));
	// A name that two definitions share: marking the first in use leaves the
	// count short of the in-use marks, which must not make the draw spin.
	::BotController.FindDefinition("B")->inUse = true;
	FRandomStream *spawn = FRandomStream::FindStream("BotSpawn");
	for (int draw = 0; draw < 4; ++draw)
	{
		spawn->SetSeed(uint32_t(draw) << 20);
		const int expected = StreamDraws(spawn->GetSeed(), 1)[0] % 2;
		::BotController.botCount = 0;
		ASSERT_TRUE(::BotController.RequestBot(nullptr, BotColorNextColor)) << draw;
		const std::vector<FSent> sent = SentRequests();
		ASSERT_EQ(sent.size(), 1u);
		// List order is C, B, A; B is taken.
		EXPECT_NE(sent[0].Info.find(expected == 0 ? "\\name\\C" : "\\name\\A"), std::string::npos) << draw;
		for (FBotDefinition *d = ::BotController.definitions.get(); d != nullptr; d = d->next.get())
			d->inUse = strcmp(d->name.GetChars(), "B") == 0;
		memset(::BotController.waitingForSpawn, 0, sizeof(::BotController.waitingForSpawn));
	}
	// All taken although the count says otherwise.
	for (FBotDefinition *d = ::BotController.definitions.get(); d != nullptr; d = d->next.get())
		d->inUse = true;
	::BotController.botCount = 0;
	FOutputCapture out(1);
	EXPECT_FALSE(::BotController.RequestBot(nullptr, BotColorNextColor));
	EXPECT_EQ(out.Finish(), "Couldn't spawn bot; no bot left in bots.cfg\n");
}

TEST_F(BotControllers, AJoinWithoutAStartFreesTheSlotAgain)
{
	ASSERT_TRUE(Load(GorbBlock));
	ASSERT_TRUE(::BotController.RequestBot("Gorb", BotColorNextColor));
	const std::vector<FSent> sent = SentRequests();
	ASSERT_EQ(sent.size(), 1u);
	FOutputCapture out(1);
	::BotController.JoinBot(sent[0].Slot, sent[0].Info.c_str());
	EXPECT_EQ(out.Finish(), "Gorb tried to join, but there was no player 1 start\n");
	EXPECT_FALSE(G_PlayerInGame[0]);
	EXPECT_EQ(::BotController.botCount, 0);
	EXPECT_EQ(::BotController.waitingForSpawn[0], 0);
	const FBotDefinition *gorb = ::BotController.FindDefinition("Gorb");
	EXPECT_FALSE(gorb->inUse);
	// Kept on its team, which the next request sends along.
	EXPECT_EQ(gorb->team, 1);
	ASSERT_TRUE(::BotController.RequestBot("Gorb", BotColorNextColor));
	const std::vector<FSent> again = SentRequests();
	ASSERT_EQ(again.size(), 1u);
	EXPECT_EQ(again[0].Info, sent[0].Info + "\\team\\1");
}

TEST_F(BotControllers, RemovingAllBotsGivesWatchersTheirOwnViewBack)
{
	ASSERT_TRUE(Load(std::string(GorbBlock) + "{ name Mira }\n"));
	// Player 0 is human and watches bot 1; 1 and 2 are bots.
	APlayerPawn *human = World.Spawn<APlayerPawn>();
	APlayerPawn *bot = World.Spawn<APlayerPawn>();
	G_PlayerInGame[0] = G_PlayerInGame[1] = G_PlayerInGame[2] = 1;
	G_Players[0].body = human;
	G_Players[0].viewTarget = bot;
	G_Players[1].body = bot;
	bot->playerrecord = &G_Players[1];
	for (int p : {1, 2})
	{
		::BotController.inGame[p] = 1;
		G_Players[p].botDriven = 1;
		G_Players[p].playerInfo.Team = 1;
	}
	snprintf(G_Players[1].playerInfo.Name, sizeof(G_Players[1].playerInfo.Name), "Gorb");
	snprintf(G_Players[2].playerInfo.Name, sizeof(G_Players[2].playerInfo.Name), "Mira");
	::BotController.FindDefinition("Gorb")->inUse = true;
	::BotController.botCount = 2;
	::BotController.wantedCount = 2;

	::BotController.RemoveAllBots(false);
	EXPECT_EQ(G_Players[0].viewTarget, human);
	EXPECT_NE(bot->ObjectFlags & OF_PendingDestroy, 0u);
	EXPECT_TRUE(G_PlayerInGame[0]);
	EXPECT_FALSE(G_PlayerInGame[1]);
	EXPECT_FALSE(G_PlayerInGame[2]);
	EXPECT_FALSE(::BotController.inGame[1]);
	EXPECT_EQ(::BotController.botCount, 0);
	EXPECT_EQ(::BotController.wantedCount, 2);
	EXPECT_EQ(::BotController.FindDefinition("Gorb")->team, 1);
	EXPECT_FALSE(::BotController.FindDefinition("Gorb")->inUse);

	// The full removal forgets the teams and the wanted bots.
	G_PlayerInGame[1] = 1;
	::BotController.inGame[1] = 1;
	snprintf(G_Players[1].playerInfo.Name, sizeof(G_Players[1].playerInfo.Name), "Gorb");
	G_Players[1].playerInfo.Team = 0;
	::BotController.waitingForSpawn[3] = 1;
	::BotController.RemoveAllBots(true);
	EXPECT_EQ(::BotController.FindDefinition("Gorb")->team, NoTeam);
	EXPECT_EQ(::BotController.wantedCount, 0);
	EXPECT_EQ(::BotController.waitingForSpawn[3], 0);
}

TEST_F(BotControllers, BotsOfTheStartListAreRequestedEightyTicsApart)
{
	ASSERT_TRUE(Load("{ name A }\n{ name B }\n{ name C }\n"));
	G_PlayerInGame[0] = 1;
	const char *names[] = {"C", "A", "B"};
	::BotController.spawnList = new DArgs(3, names);
	::BotController.wantedCount = 3;
	::BotController.BeginLevel();

	std::vector<std::pair<int, std::string>> requests;
	for (int tic = 0; tic <= 300; ++tic)
	{
		::BotController.RunTic(tic % TicRingSize);
		for (const FSent &sent : SentRequests())
			requests.push_back({tic, sent.Info.substr(sent.Info.find("\\name\\") + 6, 1)});
	}
	EXPECT_EQ(requests, (std::vector<std::pair<int, std::string>>{{80, "C"}, {160, "A"}, {240, "B"}}));

	// Frozen bots do not join, and a node that is not the arbitrator, or a
	// demo playing back, runs nothing.
	struct FCase
	{
		const char *What;
		void (*Set)();
	} cases[] = {
		{"frozen", [] { ::BotController.freezeFlags = DTavinMaster::BOTFREEZE_On; }},
		{"not the arbitrator", [] { Net.ArbitratorPlayer = 1; }},
		{"demo", [] { Game.DemoPlayback = true; }},
	};
	for (const FCase &c : cases)
	{
		::BotController.freezeFlags = 0;
		Net.ArbitratorPlayer = 0;
		Game.DemoPlayback = false;
		::BotController.wantedCount = 1;
		::BotController.BeginLevel();
		c.Set();
		for (int tic = 0; tic <= 100; ++tic)
			::BotController.RunTic(tic % TicRingSize);
		EXPECT_TRUE(SentRequests().empty()) << c.What;
	}
}

TEST_F(BotControllers, OnlyDeathmatchCarriesBotsToTheNextLevel)
{
	for (int32_t mode : {0, 1})
	{
		SetInt(deathmatch, mode);
		for (int p : {1, 2})
		{
			G_PlayerInGame[p] = 1;
			G_Players[p].botDriven = 1;
			G_Players[p].botEnemy = reinterpret_cast<AActor *>(&G_Players[p]);
			snprintf(G_Players[p].playerInfo.Name, sizeof(G_Players[p].playerInfo.Name), "Bot%d", p);
		}
		::BotController.botCount = 2;
		::BotController.wantedCount = 0;
		::BotController.EndLevel();
		ASSERT_NE(::BotController.spawnList, nullptr);
		EXPECT_EQ(::BotController.spawnList->ArgCount(), mode != 0 ? 2 : 0) << mode;
		EXPECT_EQ(::BotController.wantedCount, mode != 0 ? 2 : 0) << mode;
		EXPECT_EQ(G_Players[1].botEnemy, nullptr);
		EXPECT_EQ(G_Players[2].botAngle, angle_t(0x20000000));
	}
	EXPECT_STREQ(::BotController.spawnList->ArgAt(1), "Bot2");
}

TEST_F(BotControllers, BotCommandsOfOthersThanTheArbitratorAreDropped)
{
	ASSERT_TRUE(Load(GorbBlock));
	// Slot 2, then the text with its NUL.
	const std::string text = std::string("\x02") + "\\name\\Gorb";
	const std::vector<uint8_t> addBot(text.c_str(), text.c_str() + text.size() + 1);
	const std::vector<uint8_t> freeze = {CHT_Freeze};

	struct FCase
	{
		const char *What;
		uint8_t Id;
		const std::vector<uint8_t> *Payload;
	} cases[] = {
		{"add bot", NCMD_ADDBOT, &addBot},
		{"remove bots", NCMD_KILLBOTS, nullptr},
		{"freeze", NCMD_CHEAT, &freeze},
	};
	for (const FCase &c : cases)
	{
		G_PlayerInGame[1] = 1;
		G_Players[1].botDriven = 1;
		::BotController.inGame[1] = 1;
		::BotController.freezeFlags = 0;
		const std::vector<uint8_t> none;
		RunCommand(c.Id, c.Payload != nullptr ? *c.Payload : none, 3);
		EXPECT_FALSE(G_PlayerInGame[2]) << c.What;
		EXPECT_TRUE(G_PlayerInGame[1]) << c.What;
		EXPECT_EQ(::BotController.freezeFlags, 0) << c.What;
	}
	// From the arbitrator they act; the join fails here for want of a start.
	FOutputCapture out(1);
	RunCommand(NCMD_ADDBOT, addBot, 0);
	RunCommand(NCMD_KILLBOTS, {}, 0);
	RunCommand(NCMD_CHEAT, freeze, 0);
	const std::string printed = out.Finish();
	EXPECT_NE(printed.find("Gorb tried to join, but there was no player 3 start"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Removed all bots"), std::string::npos) << printed;
	EXPECT_FALSE(G_PlayerInGame[1]);
	EXPECT_EQ(::BotController.freezeFlags, DTavinMaster::BOTFREEZE_Requested);

	// A slot already taken is not joined over.
	G_PlayerInGame[2] = 1;
	FOutputCapture quiet(1);
	RunCommand(NCMD_ADDBOT, addBot, 0);
	EXPECT_EQ(quiet.Finish().find("tried to join"), std::string::npos);
}
}  // namespace

namespace
{
TEST_F(BotControllers, ObservingGivesTheBodyItsOwnFlagsBackAfterwards)
{
	MakeOneSectorLevel(0, 128);
	const bool savedObserver = *bot_observer;
	State.OnExit([savedObserver] { bot_observer = savedObserver; });
	APlayerPawn *body = World.Spawn<APlayerPawn>();
	G_PlayerInGame[0] = 1;
	G_Players[0].body = body;
	body->playerrecord = &G_Players[0];
	snprintf(G_Players[0].playerInfo.Name, sizeof(G_Players[0].playerInfo.Name), "Ana");
	const uint32_t own = AActor::MF_SOLID | AActor::MF_SHOOTABLE;
	body->flagword1 = own;
	body->flagword2 &= ~uint32_t(AActor::MF2_FLIGHTMODE);

	bot_observer = true;
	FOutputCapture on(1);
	::BotController.RunTic(0);
	EXPECT_EQ(on.Finish(), "Ana is now observer\n");
	EXPECT_EQ(body->flagword1, BotObserverFlags);
	EXPECT_NE(body->flagword2 & AActor::MF2_FLIGHTMODE, 0u);

	bot_observer = false;
	FOutputCapture off(1);
	::BotController.RunTic(1);
	EXPECT_EQ(off.Finish(), "Ana returned to the fray\n");
	EXPECT_EQ(body->flagword1, own);
	EXPECT_EQ(body->flagword2 & AActor::MF2_FLIGHTMODE, 0u);

	// Not in a network game, where the body is everyone's.
	Game.NetworkGame = true;
	bot_observer = true;
	::BotController.RunTic(2);
	EXPECT_EQ(body->flagword1, own);
}
}  // namespace

namespace
{
std::string RunConsole(const char *line)
{
	char text[64];
	snprintf(text, sizeof(text), "%s", line);
	FOutputCapture out(1);
	C_RunCommandText(text, 0);
	return out.Finish();
}

TEST_F(BotControllers, ListbotsAndTheStatisticsPageShowTheControllersState)
{
	ASSERT_TRUE(Load("{ name Gorb }\n{ name Mira }\n"));
	::BotController.FindDefinition("Gorb")->inUse = true;
	EXPECT_EQ(RunConsole("listbots"), "Mira\nGorb (active)\n> 2 bots\n");

	State.Keep(BotThinkCycles).Keep(BotSupportCycles).Keep(BotItemChecks);
	BotThinkCycles = 1500;
	BotSupportCycles = 0;
	BotItemChecks = 3;
	FStat *page = FStat::LookupPage("bots");
	ASSERT_NE(page, nullptr);
	EXPECT_STREQ(page->PageText().GetChars(), "think = 01.5 ms  support = 00.0 ms  wtg = 3");

	// addbot's own checks come before any request.
	Game.GameState = GS_FullConsole;
	EXPECT_EQ(RunConsole("addbot"), "Bots cannot be added when not in a game!\n");
	Game.GameState = GS_Intermission;
	Net.ArbitratorPlayer = 2;
	EXPECT_EQ(RunConsole("addbot"), "Only player 3 can add bots\n");
	Net.ArbitratorPlayer = 0;
	EXPECT_EQ(RunConsole("addbot a b"), "addbot [botname] : add a bot to the game\n");
	EXPECT_TRUE(SentRequests().empty());
	EXPECT_EQ(RunConsole("addbot mira"), "");
	ASSERT_EQ(SentRequests().size(), 1u);
}
}  // namespace

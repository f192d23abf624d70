// The deathmatch announcer: which line and sound each kind of death gets,
// who hears it, how close together sounds may come, and that its draws keep
// every machine's game streams in step whatever the local setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/m_random.h"
#include "core/stringtable.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "play/actors/actor.h"
#include "play/actors/b_announcer.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_obituary.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "tests/play/actors/actors_support.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"

namespace
{
// The local sounds started while a test listens (recorders.cmake routes the
// calls here).
struct FLocalSound
{
	std::string Name;
	int Flags;
	float Volume;
	int Attenuation;
};
// Off unless a test turns it on, so that sounds started by other tests in the same program still
// reach the real function.
bool ListeningToSounds = false;
std::vector<FLocalSound> LocalSounds;
}  // namespace

extern "C" void __real__Z12S_LocalSoundiPKcfi(int flags, const char *name, float volume, int attenuation);
// The linker's wrap option sends calls of S_LocalSound here and keeps the original under the
// __real_ name. Both names carry the mangled signature (int, const char *, float, int), so a
// change to the parameters of S_LocalSound has to be made in these names too, or the calls are no
// longer caught.
extern "C" void __wrap__Z12S_LocalSoundiPKcfi(int flags, const char *name, float volume, int attenuation)
{
	if (!ListeningToSounds)
	{
		__real__Z12S_LocalSoundiPKcfi(flags, name, volume, attenuation);
		return;
	}
	// The sound is noted instead of played. The name comes first in the record but second in the
	// call, and it is copied, so it stays valid after the caller's string is gone.
	LocalSounds.push_back({name, flags, volume, attenuation});
}

namespace
{
constexpr int Male = 0, Female = 1;

// The texts the tests give the announcer's keys: each names its key, so a
// printed line tells which record was chosen.
constexpr const char *TestKeys[] = {"BBA_EXCREMENT", "BBA_HAMBURGER", "BBA_SCROTUM", "BBA_SUICIDE",
                                    "BBA_POPULATION", "BBA_DARWIN", "BBA_BONED", "BBA_WASTED", "BBA_BODYBAG",
                                    "BBA_SNUFF", "BBA_CASTRA", "OB_MPTELEFRAG"};

// A draw of d from a stream of this seed.
uint32_t SeedDrawing(int draw)
{
	// A stream gives bits 20 to 27 of its seed before it steps on, so a draw of 30 needs the seed
	// 30 << 20. Draws run from 0 to 255; a larger number would lose its upper bits.
	return uint32_t(draw) << 20;
}

void SetDeathmatch(int32_t value)
{
	deathmatch.SetValueImmediate(UCVarValue::FromInt(value), CVAR_Int);
}

// Sets up a running deathmatch with the announcer on. A test makes players with Body, picks whom
// the console player follows with Watch, runs a hook through Printed to get its text, and then
// looks in LocalSounds for what was spoken.
class DeathmatchAnnouncer : public ::testing::Test
{
protected:
	DeathmatchAnnouncer()
	{
		World.State.Hold(G_Players).Hold(G_PlayerInGame).Hold(Game, FGameState{}).Hold(Announcer);
		World.State.Keep(ListeningToSounds).Keep(LocalSounds);
		KeepEveryStreamSeed(World.State);
		// These two are console variables, so their values are read out here and set again at the
		// end, before anything below changes them.
		const int32_t savedDeathmatch = *deathmatch;
		const bool savedAnnounce = *cl_bbannounce;
		World.State.OnExit([savedDeathmatch, savedAnnounce] {
			SetDeathmatch(savedDeathmatch);
			cl_bbannounce = savedAnnounce;
		});
		for (const char *key : TestKeys)
			LANG_Add(key, (std::string(key) + " %o by %k").c_str());
		// Afterwards each key stands for itself again, so the %o and %k texts do not reach later
		// tests. This also covers a test that gives one of these keys another text.
		World.State.OnExit([] {
			for (const char *key : TestKeys)
				LANG_Add(key, key);
		});
		Game.GameState = GS_Level;
		Game.MultiplayerGame = true;
		SetDeathmatch(1);
		cl_bbannounce = true;
		LevelState.LevelTime = 100;
		ListeningToSounds = true;
		LocalSounds.clear();
	}

	// Links player and body both ways, since the announcer starts from an actor and has to find
	// the player's name and gender. Player 2 is called "P2", which is how the expected lines tell
	// victim from killer.
	APlayerPawn *Body(int number, int gender = Male)
	{
		APlayerPawn *body = World.Spawn<APlayerPawn>();
		FPlayer &player = G_Players[number];
		G_PlayerInGame[number] = 1;
		player.body = body;
		body->playerrecord = &player;
		player.playerInfo.Gender = gender;
		snprintf(player.playerInfo.Name, sizeof(player.playerInfo.Name), "P%d", number);
		return body;
	}

	// The console player (0) watches this body.
	static void Watch(AActor *body) { G_Players[0].viewTarget = body; }

	static FRandomStream &Stream() { return *FRandomStream::FindStream("BBAnnounce"); }

	// Runs the hook with the next "BBAnnounce" draw set, and returns what
	// it printed.
	template <typename F>
	std::string Printed(int draw, F hook)
	{
		// The seed is set last before the hook, so the first draw the hook takes from this stream
		// is the one asked for; further draws follow from the stream's own formula.
		Stream().SetSeed(SeedDrawing(draw));
		FOutputCapture out(1);
		hook();
		return out.Finish();
	}

	std::vector<std::string> SoundNames() const
	{
		std::vector<std::string> names;
		for (const FLocalSound &sound : LocalSounds)
			names.push_back(sound.Name);
		return names;
	}

	// Built before the constructor's body runs and destroyed with the test, which is when
	// everything registered in its State is undone.
	FActorFixture World;
};

// The draw is reduced by the size of the group that fits the death. For a kill by a player, a draw
// of 30 picks index 30 of a male victim's 31 lines but wraps to index 0 of a female's 30, and 53
// wraps to index 22 of 31.
TEST_F(DeathmatchAnnouncer, EachKindOfDeathGetsItsLineAndSound)
{
	APlayerPawn *male = Body(1, Male);
	APlayerPawn *female = Body(2, Female);
	APlayerPawn *killer = Body(3);
	struct FCase
	{
		const char *Name;
		AActor *Killer, *Victim;
		int Draw;
		const char *Line, *Sound;
	};
	// Draws chosen where the groups' rules part: 2 is 2 of 3 but 0 of 2;
	// 30 is the last of 31 but the first of 30.
	const FCase cases[] = {
		{"no killer, male", nullptr, male, 2, "BBA_SCROTUM P1 by %k\n", "VO9.SFX"},
		{"no killer, female", nullptr, female, 2, "BBA_EXCREMENT P2 by %k\n", "VO7.SFX"},
		{"no killer, female, odd", nullptr, female, 5, "BBA_HAMBURGER P2 by %k\n", "VO8.SFX"},
		{"suicide", male, male, 7, "BBA_DARWIN P1 by P1\n", "VO16.SFX"},
		{"suicide, second of the same key", male, male, 1, "BBA_SUICIDE P1 by P1\n", "VO5.SFX"},
		{"suicide, third", female, female, 2, "BBA_POPULATION P2 by P2\n", "VO12.SFX"},
		{"by a player, male, last", killer, male, 30, "BBA_CASTRA P1 by P3\n", "CASTRA.SFX"},
		{"by a player, female, first", killer, female, 30, "BBA_BONED P2 by P3\n", "BONED.SFX"},
		{"by a player, twenty-second", killer, male, 21, "BBA_WASTED P1 by P3\n", "WASTED.SFX"},
		{"by a player, twenty-third", killer, male, 22 + 31, "BBA_BODYBAG P1 by P3\n", "VO10.SFX"},
		{"by a player, thirtieth", killer, female, 29, "BBA_SNUFF P2 by P3\n", "VO41.SFX"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// Level time stands still between the cases, so without the reset the sound of one case
		// would silence the next.
		Announcer.Reset();
		LocalSounds.clear();
		Watch(c.Victim);
		// The hook's result says whether it printed the line itself; Printed returns just the
		// text, so the lambda passes the result out through this variable.
		bool printedItself = false;
		EXPECT_EQ(Printed(c.Draw, [&] { printedItself = AnnounceKill(c.Killer, c.Victim); }), c.Line);
		EXPECT_TRUE(printedItself);
		ASSERT_EQ(LocalSounds.size(), 1u);
		EXPECT_EQ(LocalSounds[0].Name, c.Sound);
		EXPECT_EQ(LocalSounds[0].Flags, 2);
		EXPECT_EQ(LocalSounds[0].Volume, 1.0f);
		EXPECT_EQ(LocalSounds[0].Attenuation, 4);
	}
}

TEST_F(DeathmatchAnnouncer, AFemaleVictimNeverGetsTheLastLine)
{
	APlayerPawn *victim = Body(1, Female);
	APlayerPawn *killer = Body(2);
	std::set<std::string> lines;
	// A draw is one byte, so these 256 values cover every choice the stream can lead to. Finding
	// both the first and the thirtieth line shows that the range is used to its ends.
	for (int draw = 0; draw < 256; ++draw)
		lines.insert(Printed(draw, [&] { AnnounceKill(killer, victim); }));
	EXPECT_EQ(lines.count("BBA_CASTRA P1 by P2\n"), 0u);
	EXPECT_TRUE(lines.count("BBA_SNUFF P1 by P2\n") != 0);
	EXPECT_TRUE(lines.count("BBA_BONED P1 by P2\n") != 0);
}

TEST_F(DeathmatchAnnouncer, OnlyTheWatchedKillerOrVictimHearsIt)
{
	APlayerPawn *victim = Body(1);
	APlayerPawn *killer = Body(2);
	APlayerPawn *bystander = Body(3);
	struct FCase
	{
		const char *Name;
		AActor *Watched;
		bool Heard;
	};
	const FCase cases[] = {
		{"victim", victim, true},
		{"killer", killer, true},
		{"someone else", bystander, false},
		{"nobody", nullptr, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		Announcer.Reset();
		LocalSounds.clear();
		Watch(c.Watched);
		// The line is printed in all four cases; whom the console player watches decides the sound
		// alone.
		EXPECT_NE(Printed(0, [&] { AnnounceKill(killer, victim); }), "");
		EXPECT_EQ(LocalSounds.size(), c.Heard ? 1u : 0u);
	}
}

TEST_F(DeathmatchAnnouncer, SoundsComeAtLeastFiveTicsApart)
{
	APlayerPawn *victim = Body(1);
	Watch(victim);
	struct FCase
	{
		int32_t Gap;
		size_t Sounds;
	};
	// The first sound falls on tic 100. A second kill on tic 104 is 4 tics later and stays silent,
	// while one on tic 105 is spoken.
	for (const FCase &c : {FCase{0, 1}, FCase{4, 1}, FCase{5, 2}, FCase{40, 2}})
	{
		SCOPED_TRACE(c.Gap);
		Announcer.Reset();
		LocalSounds.clear();
		LevelState.LevelTime = 100;
		const std::string first = Printed(0, [&] { AnnounceKill(nullptr, victim); });
		LevelState.LevelTime += c.Gap;
		const std::string second = Printed(1, [&] { AnnounceKill(nullptr, victim); });
		// Every kill is printed; only the sound waits.
		EXPECT_NE(first, "");
		EXPECT_NE(second, "");
		EXPECT_EQ(LocalSounds.size(), c.Sounds);
		// A sound that was held back does not move the mark, so the wait counts from the last
		// sound really started.
		EXPECT_EQ(Announcer.LastSoundTic, c.Sounds == 2 ? 100 + c.Gap : 100);
	}
	// A level start forgets the last sound, so the first tics may speak.
	SetDeathmatch(0);
	// With deathmatch off no greeting is spoken, so the zero checked next comes from the reset and
	// not from a new sound.
	AnnounceLevelStart();
	EXPECT_EQ(Announcer.LastSoundTic, 0);
	SetDeathmatch(1);
	LocalSounds.clear();
	// Tic 2 is less than five tics after 0, so the sound expected here shows that a mark of 0
	// means no sound yet, not a sound on tic 0.
	LevelState.LevelTime = 2;
	Printed(0, [&] { AnnounceKill(nullptr, victim); });
	EXPECT_EQ(LocalSounds.size(), 1u);
}

TEST_F(DeathmatchAnnouncer, TelefragsArePrintedInAnyMultiplayerGame)
{
	APlayerPawn *victim = Body(1);
	APlayerPawn *killer = Body(2);
	Watch(killer);
	// The game is still a multiplayer one; this separates the kill hook, which needs deathmatch,
	// from the telefrag hook, which does not.
	SetDeathmatch(0);
	// A cooperative kill is left to the ordinary obituary, without a sound.
	bool printedItself = true;
	EXPECT_EQ(Printed(0, [&] { printedItself = AnnounceKill(killer, victim); }), "");
	EXPECT_FALSE(printedItself);
	EXPECT_TRUE(LocalSounds.empty());

	EXPECT_EQ(Printed(3, [&] { printedItself = AnnounceTelefrag(killer, victim); }), "OB_MPTELEFRAG P1 by P2\n");
	EXPECT_TRUE(printedItself);
	EXPECT_EQ(SoundNames(), std::vector<std::string>{"VO42.SFX"});
	// Without a killer %k stays as written.
	EXPECT_EQ(Printed(6 + 7, [&] { AnnounceTelefrag(nullptr, victim); }), "OB_MPTELEFRAG P1 by %k\n");

	Game.MultiplayerGame = false;
	// The variable is still true from the telefrag above, so the false checked next must come from
	// this call.
	EXPECT_EQ(Printed(0, [&] { printedItself = AnnounceTelefrag(killer, victim); }), "");
	EXPECT_FALSE(printedItself);
}

TEST_F(DeathmatchAnnouncer, TheVoiceSpeaksAtTheStartMultiKillsAndEndedSprees)
{
	APlayerPawn *watched = Body(1);
	APlayerPawn *other = Body(2);
	Watch(watched);
	// These sounds are not chosen by the "BBAnnounce" stream, so the seed Printed sets does not
	// settle which one is heard; the test accepts any of the group.
	const std::set<std::string> greetings = {"VO1.SFX", "VO2.SFX"};
	const std::set<std::string> multiKills = {"VO22.SFX", "VO23.SFX", "VO44.SFX"};
	const std::set<std::string> spreeEnds = {"VO17.SFX", "VO18.SFX", "VO37.SFX"};
	struct FCase
	{
		const char *Name;
		bool (*Hook)(AActor *);
		const std::set<std::string> *Sounds;
	};
	// A null set marks a hook that stays silent even for the watched player.
	const FCase cases[] = {
		{"multi-kill", AnnounceMultiKill, &multiKills},
		{"spree end", AnnounceSpreeEnd, &spreeEnds},
		{"spree", AnnounceSpree, nullptr},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		for (AActor *who : {static_cast<AActor *>(watched), static_cast<AActor *>(other)})
		{
			Announcer.Reset();
			LocalSounds.clear();
			// The three hooks print nothing and return false, whoever the actor is.
			EXPECT_EQ(Printed(0, [&] { EXPECT_FALSE(c.Hook(who)); }), "");
			const bool heard = who == watched && c.Sounds != nullptr;
			ASSERT_EQ(LocalSounds.size(), heard ? 1u : 0u);
			if (heard)
			{
				EXPECT_EQ(c.Sounds->count(LocalSounds[0].Name), 1u) << LocalSounds[0].Name;
			}
		}
	}

	LocalSounds.clear();
	AnnounceLevelStart();
	ASSERT_EQ(LocalSounds.size(), 1u);
	EXPECT_EQ(greetings.count(LocalSounds[0].Name), 1u) << LocalSounds[0].Name;
	LocalSounds.clear();
	// Each pass turns off one of the two conditions: first the local setting with deathmatch on,
	// then deathmatch with the setting on. Either alone must keep the greeting away.
	for (bool on : {false, true})
	{
		cl_bbannounce = on;
		SetDeathmatch(on ? 0 : 1);
		AnnounceLevelStart();
	}
	EXPECT_TRUE(LocalSounds.empty());
}

struct FStreamSeed
{
	uint32_t NameHash, Seed;
};

// The seeds come in the order of the stream list, so two snapshots can be compared index by index.
std::vector<FStreamSeed> EveryStreamSeed()
{
	std::vector<FStreamSeed> seeds;
	for (FRandomStream *stream = FRandomStream::GetFirst(); stream != nullptr; stream = stream->GetNext())
		seeds.push_back({stream->GetNameHash(), stream->GetSeed()});
	return seeds;
}

// Only the announcer's own unnamed stream may tell the two runs apart: no
// named stream (those demos, savegames and the network check follow) and no
// other stream moves differently.
TEST_F(DeathmatchAnnouncer, GameStreamsAdvanceTheSameWithTheAnnouncerOffOrOn)
{
	APlayerPawn *watched = Body(0);
	APlayerPawn *other = Body(1);
	Watch(watched);
	// Runs each hook at least once: three kills (by another player, without a killer, a suicide)
	// and a telefrag make the four deaths counted below, while the other hooks must leave the
	// named stream alone.
	auto play = [&] {
		FOutputCapture quiet(1);
		AnnounceLevelStart();
		AnnounceKill(other, watched);
		AnnounceKill(nullptr, other);
		AnnounceKill(watched, watched);
		AnnounceTelefrag(other, watched);
		AnnounceMultiKill(watched);
		AnnounceSpreeEnd(watched);
		AnnounceSpree(watched);
		quiet.Finish();
		return EveryStreamSeed();
	};
	FRandomStream::SeedAll();
	const uint32_t start = Stream().GetSeed();
	std::vector<std::vector<FStreamSeed>> results;
	for (bool on : {false, true})
	{
		cl_bbannounce = on;
		// Both runs begin from the same seeds, so a difference afterwards can come only from what
		// the hooks drew.
		FRandomStream::SeedAll();
		results.push_back(play());
	}
	// Proves that the announcer really spoke; had both runs been silent, equal seeds would say
	// nothing.
	EXPECT_FALSE(LocalSounds.empty());
	ASSERT_EQ(results[0].size(), results[1].size());
	size_t differing = 0;
	for (size_t i = 0; i < results[0].size(); ++i)
	{
		if (results[0][i].Seed == results[1][i].Seed)
			continue;
		++differing;
		// A name hash of 0 marks an unnamed stream; at most one such stream may differ.
		EXPECT_EQ(results[0][i].NameHash, 0u) << i;
	}
	EXPECT_LE(differing, 1u);
	// Four deaths, four draws.
	FRandomStream expected;
	expected.SetSeed(start);
	for (int i = 0; i < 4; ++i)
		expected.NextByte();
	// This reads the stream after the run with the announcer on. The comparison above already
	// found the named streams equal in both runs, so the count of four holds for the silent run
	// too.
	EXPECT_EQ(Stream().GetSeed(), expected.GetSeed());
}

TEST_F(DeathmatchAnnouncer, TheObituaryGivesWayAndLongLinesAreCut)
{
	APlayerPawn *victim = Body(1);
	APlayerPawn *killer = Body(2);
	LastHitDamageType = FNameRef();
	World.State.Keep(LastHitDamageType).Keep(LastHitWasTeamHit);
	LastHitWasTeamHit = false;
	// The obituary code hands the death to the announcer, and the output holds that one line with
	// no ordinary obituary beside it.
	EXPECT_EQ(Printed(0, [&] { P_ShowObituary(victim, nullptr, killer); }), "BBA_BONED P1 by P2\n");

	const std::string longText(3000, 'x');
	LANG_Add("BBA_BONED", longText.c_str());
	// The buffer keeps one place for the terminating zero, so of the 3000 letters
	// ObituaryBufferSize - 1 are left, and the line break is still added after the cut.
	EXPECT_EQ(Printed(0, [&] { AnnounceKill(killer, victim); }), std::string(ObituaryBufferSize - 1, 'x') + "\n");
	// A text's escapes are expanded, never read as a format.
	LANG_Add("BBA_BONED", "%s%n %d %o");
	EXPECT_EQ(Printed(0, [&] { AnnounceKill(killer, victim); }), "%s%n %d P1\n");
}

// Scoring runs the spree-end voice for the player whose spree ended.
TEST_F(DeathmatchAnnouncer, TheEndedSpreeIsSpokenToItsOwner)
{
	APlayerPawn *killer = Body(1);
	APlayerPawn *victim = Body(2);
	// The streak belongs to the victim and is set by hand, so that a single death is enough to end
	// a spree.
	G_Players[2].fragStreak = 6;
	Watch(victim);
	FOutputCapture quiet(1);
	victim->Die(killer, nullptr);
	quiet.Finish();
	// The first sound is the one that counts: the whole death happens within one tic, so the
	// five-tic rule would hold back a later voice.
	ASSERT_FALSE(LocalSounds.empty());
	const std::set<std::string> spreeEnds = {"VO17.SFX", "VO18.SFX", "VO37.SFX"};
	EXPECT_EQ(spreeEnds.count(LocalSounds[0].Name), 1u) << LocalSounds[0].Name;
}
}  // namespace

// The intermission tests' recorders in front of the music switch and the bot
// removal (linked with --wrap, tests/CMakeLists.txt), and their fixture.
#include "tests/ui/menus/intermission_support.h"

#include "game/d_gamedata.h"
#include "game/d_net.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "ui/menus/wi_background.h"
#include "ui/menus/wi_intermission.h"
#include "ui/menus/wi_screens.h"
#include "video/v_video.h"

// Stands in for two engine calls at link time: while Recording is on, a song change or a bot
// removal ends as an entry in Music or BotRemovals, otherwise it goes on to the __real_ function.
// SetUp saves the state first, then puts in fixed values and turns recording on last.
std::vector<std::string> Music;
std::vector<std::string> BotRemovals;

namespace
{
bool Recording = false;

// The value is copied at the call, so this has to run before a test setting is assigned.
template <typename TCVar>
void KeepCVar(FScopedState &state, TCVar &cvar)
{
	const auto saved = *cvar;
	state.OnExit([&cvar, saved] { cvar = saved; });
}

// The game mode waits for the next game when set the ordinary way.
void KeepDeathmatch(FScopedState &state)
{
	const int saved = deathmatch;
	state.OnExit([saved] { deathmatch.SetValueImmediate(UCVarValue::FromInt(saved), CVAR_Int); });
}
}  // namespace

extern "C" {
bool __real__Z13S_SwitchMusicPKcibb(const char *name, int order, bool looping, bool force);
// The linker matches mangled names, which extern "C" keeps from being mangled again; the member
// function's hidden this becomes the explicit first parameter.
void __real__ZN12DTavinMaster13RemoveAllBotsEb(DTavinMaster *self, bool full);

bool __wrap__Z13S_SwitchMusicPKcibb(const char *name, int order, bool looping, bool force)
{
	if (!Recording)
		return __real__Z13S_SwitchMusicPKcibb(name, order, looping, force);
	// A std::string can't be built from a null pointer, so a null name is logged as an empty
	// entry.
	Music.emplace_back(name != nullptr ? name : "");
	return true;
}

void __wrap__ZN12DTavinMaster13RemoveAllBotsEb(DTavinMaster *self, bool full)
{
	if (!Recording)
	{
		__real__ZN12DTavinMaster13RemoveAllBotsEb(self, full);
		return;
	}
	BotRemovals.emplace_back(full ? "full" : "partial");
}
}

void IntermissionTest::SetUp()
{
	MenuTest::SetUp();
	State.Hold(Intermission)
	    .Hold(WI_Pics)
	    .Hold(WI_Backdrop)
	    .Hold(G_Players)
	    .Hold(G_PlayerInGame)
	    .Hold(LevelState)
	    .Hold(GameFlow)
	    .Keep(GameMode)
	    .Keep(Net.ArbitratorPlayer)
	    .Keep(CleanXfac)
	    .Keep(CleanYfac);
	KeepDeathmatch(State);
	KeepCVar(State, wi_percents);
	KeepCVar(State, wi_showtotaltime);
	KeepCVar(State, wi_noautostartmap);
	// The flag and both lists are globals that outlive the fixture; left on, the flag would keep
	// swallowing calls in later tests.
	State.OnExit([] {
		Recording = false;
		Music.clear();
		BotRemovals.clear();
	});
	deathmatch.SetValueImmediate(UCVarValue::FromInt(0), CVAR_Int);
	wi_percents = true;
	wi_showtotaltime = true;
	wi_noautostartmap = false;
	CleanXfac = 1;
	CleanYfac = 1;
	GameMode = 0;
	Net.ArbitratorPlayer = 0;
	Music.clear();
	BotRemovals.clear();
	Recording = true;
}

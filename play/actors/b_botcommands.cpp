// The console side of the bots: adding, removing and listing them, the freeze
// mode, and the "bots" statistics page.
#include "play/actors/b_bot.h"

#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/stats.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_cheats.h"
#include "game/g_gamestate.h"

// Turns console input into bot work: a request to BotController, a walk over its list of
// definitions, or bytes written to the network command stream. The commands addbot and freeze
// compare the console player with Net.ArbitratorPlayer before they act. FBotStat formats the
// shared bot counters whenever its page text is asked for.
CONSOLE_COMMAND(addbot)
{
	if (Game.GameState > GS_Intermission)
	{
		C_Print("Bots cannot be added when not in a game!\n");
		return;
	}
	if (Game.ConsolePlayerNumber != Net.ArbitratorPlayer)
	{
		// Player numbers start at zero inside the game but are printed from one.
		C_Print("Only player %d can add bots\n", Net.ArbitratorPlayer + 1);
		return;
	}
	if (args.ArgCount() > 2)
	{
		C_Print("addbot [botname] : add a bot to the game\n");
		return;
	}
	BotController.RequestBot(args.ArgCount() > 1 ? args.Arg(1) : nullptr, BotColorNextColor);
}

CONSOLE_COMMAND(removebots)
{
	D_WriteNetCmdByte(NCMD_KILLBOTS);
}

CONSOLE_COMMAND(listbots)
{
	for (const FBotDefinition *d = BotController.definitions.get(); d != nullptr; d = d->next.get())
		C_Print("%s%s\n", d->name.GetChars(), d->inUse ? " (active)" : "");
	C_Print("> %d bots\n", int(BotController.definitionCount));
}

CONSOLE_COMMAND(freeze)
{
	if (Game.NetworkGame && Game.ConsolePlayerNumber != Net.ArbitratorPlayer)
	{
		C_Print("Only player %d can use freeze mode\n", Net.ArbitratorPlayer + 1);
		return;
	}
	// The cheat number has to follow its NCMD_CHEAT byte directly; nothing is frozen here, the two
	// bytes are just written.
	D_WriteNetCmdByte(NCMD_CHEAT);
	D_WriteNetCmdByte(CHT_Freeze);
}

namespace
{
double MicrosecondsToMilliseconds(int32_t microseconds)
{
	// Dividing as a double keeps the fraction: 2500 gives 2.5, which the page prints as 02.5.
	return double(microseconds) / 1000.0;
}

class FBotStat : public FStat
{
public:
	FBotStat() : FStat("bots") {}

	FRefString PageText() override
	{
		FRefString text;
		text.Printf("think = %04.1f ms  support = %04.1f ms  wtg = %llu", MicrosecondsToMilliseconds(BotThinkCycles),
			MicrosecondsToMilliseconds(BotSupportCycles), static_cast<unsigned long long>(BotItemChecks));
		return text;
	}
};

FBotStat BotStat;
}  // namespace

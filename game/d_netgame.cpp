// The start of the network layer: the switches that shape the tic exchange,
// the single-player set-up, and the tables every game starts from.
//
// A single-player game is a game of one node: the tic exchange runs the same
// path, with the local machine's packets coming back to it, so the block is
// set up here exactly as a network driver would leave it.
#include "game/d_netgame.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "console/c_print.h"
#include "console/gameconfigfile.h"
#include "console/m_config.h"
#include "core/m_argv.h"
#include "core/m_misc.h"
#include "game/d_net.h"
#include "game/d_userinfotext.h"
#include "platform/i_error.h"
#include "play/actors/p_player.h"

FNetBlock NetBlock;
int NetPort = DefaultNetPort;
FILE *NetDebugFile;

namespace
{
constexpr int MaxTicRepeat = 5;

int DecimalValue(const char *text) { return StrToLong32(text, 10); }

void SetUpSinglePlayer()
{
	G_NetworkGame = false;
	G_MultiplayerGame = false;
	NetBlock.LocalPlayer = 0;
	NetBlock.Nodes = 1;
	NetBlock.Players = 1;
	NetBlock.Marker = FNetBlock::ValidMarker;
}

void OpenDebugFile()
{
	char name[32];
	snprintf(name, sizeof(name), "debug%i.txt", G_ConsolePlayerNumber);
	NetDebugFile = fopen(name, "w");
	if (NetDebugFile == nullptr)
	{
		C_Print("Could not open %s: %s\n", name, strerror(errno));
		return;
	}
	C_Print("debug output to: %s\n", name);
}
}  // namespace

void I_StartNetworkDriver()
{
	memset(&NetBlock, 0, sizeof(NetBlock));

	const char *dup = ProgramArgs.SwitchValue("-dup");
	int ticRepeat = dup != nullptr ? DecimalValue(dup) : 1;
	if (ticRepeat < 1)
		ticRepeat = 1;
	if (ticRepeat > MaxTicRepeat)
		ticRepeat = MaxTicRepeat;
	NetBlock.TicRepeat = int16_t(ticRepeat);

	if (ProgramArgs.FindSwitch("-extratic") != 0)
		NetBlock.ExtraTicFlag = 1;

	if (const char *port = ProgramArgs.SwitchValue("-port"))
	{
		NetPort = DecimalValue(port);
		C_Print("using alternate port %i\n", NetPort);
	}

	if (ProgramArgs.FindSwitch("-host") != 0 && I_HostNetGame())
		return;
	if (ProgramArgs.FindSwitch("-join") != 0 && I_JoinNetGame())
		return;
	SetUpSinglePlayer();
}

void D_CheckNetGame()
{
	memset(NodeNextTic, 0, sizeof(NodeNextTic));
	memset(NodeWantsResend, 0, sizeof(NodeWantsResend));
	memset(NodeSendFrom, 0, sizeof(NodeSendFrom));
	memset(NodeInGame, 0, sizeof(NodeInGame));
	I_StartNetworkDriver();

	if (NetBlock.Marker != FNetBlock::ValidMarker)
		I_DieWithError("Zozuvur buffer invalid!");

	G_ConsolePlayerNumber = NetBlock.LocalPlayer;
	if (const char *mode = ProgramArgs.SwitchValue("-netmode"))
		NetworkMode = DecimalValue(mode) != 0 ? 1 : 0;

	D_InitLocalUserInfo();

	if (ProgramArgs.FindSwitch("-debugfile") != 0)
		OpenDebugFile();

	if (G_NetworkGame)
	{
		if (GameConfig != nullptr)
			GameConfig->ReadNetServerVars();
		D_ExchangeNetSetup();
	}

	TicRepeatFactor = NetBlock.TicRepeat;
	for (int player = 0; player < NetBlock.Players && player < MAXPLAYERS; ++player)
		G_PlayerInGame[player] = 1;
	for (int node = 0; node < NetBlock.Nodes && node < MAXNETNODES; ++node)
		NodeInGame[node] = true;
	C_Print("player %i of %i (%i nodes)\n", G_ConsolePlayerNumber + 1, int(NetBlock.Players), int(NetBlock.Nodes));
}

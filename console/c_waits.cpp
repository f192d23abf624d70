// Waiting and stored commands: thinkers that run held-back command text in a
// later game tic.
//
// Each takes its text out of itself and destroys itself before running it.
// The text may change levels or clear the thinkers, which can free the thinker
// while the text still runs; a detached text and an object that is already on
// its way out are not touched by that.
#include "console/c_waits.h"

#include "console/c_dispatch.h"
#include "core/farchive.h"
#include "core/m_misc.h"
#include "game/d_net.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"

DEFINE_OBJECT_CLASS(DWaitingCommand)
DEFINE_OBJECT_CLASS(DStoredCommand)

DWaitingCommand::DWaitingCommand() : DThinker(MAX_STATNUM), Text(nullptr), TicsLeft(1), GameDataOrigin(false) {}

DWaitingCommand::DWaitingCommand(const char *text, int tics)
	: DThinker(MAX_STATNUM), Text(CopyString(text)), TicsLeft(tics), GameDataOrigin(C_IsGameDataOrigin())
{
}

DWaitingCommand::~DWaitingCommand()
{
	delete[] Text;
}

void DWaitingCommand::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeCString(Text).SerializeInt32(TicsLeft);
}

void DWaitingCommand::Tick()
{
	if (--TicsLeft > 0)
		return;
	char *text = Text;
	Text = nullptr;
	const bool gameData = GameDataOrigin;
	Destroy();
	if (text == nullptr)
		return;
	{
		FGameDataOriginScope origin(gameData);
		C_RunCommandText(text, 0);
	}
	delete[] text;
}

DStoredCommand::DStoredCommand() : DThinker(MAX_STATNUM), CommandName(nullptr), Text(nullptr), GameDataOrigin(false)
{
}

DStoredCommand::DStoredCommand(FConsoleCommand *command, const char *text)
	: DThinker(MAX_STATNUM),
	  CommandName(command != nullptr ? CopyString(command->GetName()) : nullptr),
	  Text(text != nullptr ? CopyString(text) : nullptr),
	  GameDataOrigin(C_IsGameDataOrigin())
{
}

DStoredCommand::~DStoredCommand()
{
	delete[] CommandName;
	delete[] Text;
}

void DStoredCommand::Tick()
{
	char *name = CommandName;
	char *text = Text;
	CommandName = nullptr;
	Text = nullptr;
	const bool gameData = GameDataOrigin;
	Destroy();

	FConsoleCommand *command = name != nullptr ? C_FindCommand(name) : nullptr;
	if (command != nullptr && text != nullptr)
	{
		FGameDataOriginScope origin(gameData);
		FCommandArgs args(text);
		command->Run(args, G_Players[Game.ConsolePlayerNumber].body, 0);
	}
	delete[] name;
	delete[] text;
}

void C_QueueWaitingCommand(const char *text, int tics)
{
	new DWaitingCommand(text, tics);
}

void C_QueueStoredCommand(FConsoleCommand *command, const char *line)
{
	new DStoredCommand(command, line);
}

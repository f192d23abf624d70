// Commands that run later: the rest of a command text held back by "wait", and
// commands given while the program starts up, which run when the thinkers tick
// once at the end of start-up. Both keep the game-data origin they were made
// under and run with it.
//
// They are thinkers of stat 127, so a level change that clears the thinkers
// takes them too.
#pragma once

#include <cstdint>

#include "core/dthinker.h"

class FConsoleCommand;

// Runs text (copied) with C_RunCommandText after the given number of game tics.
void C_QueueWaitingCommand(const char *text, int tics);
// Runs command with the arguments of line (copied) when the thinkers next tick.
void C_QueueStoredCommand(FConsoleCommand *command, const char *line);

class DWaitingCommand : public DThinker
{
	DECLARE_OBJECT_CLASS(DWaitingCommand, DThinker)
public:
	// As made when a savegame is read: one tic left, no text.
	DWaitingCommand();
	DWaitingCommand(const char *text, int tics);
	~DWaitingCommand() override;

	// Counts down; on the last tic runs the text and destroys the thinker.
	void Tick() override;
	// Waiting commands travel in savegames: the text, then the tics left.
	void Serialize(FArchive &arc) override;

	const char *GetText() const { return Text; }
	int32_t GetTicsLeft() const { return TicsLeft; }

private:
	char *Text;  // new[], or null
	int32_t TicsLeft;
	bool GameDataOrigin;
};

class DStoredCommand : public DThinker
{
	DECLARE_OBJECT_CLASS(DStoredCommand, DThinker)
public:
	DStoredCommand();
	DStoredCommand(FConsoleCommand *command, const char *text);
	~DStoredCommand() override;

	// Runs the command, if it still exists, and destroys the thinker.
	void Tick() override;

	// Null once the command ran.
	const char *GetCommandName() const { return CommandName; }
	const char *GetText() const { return Text; }

private:
	// The command is kept by name and looked up when it runs: an alias may be
	// deleted in the meantime, and a pointer to it would then dangle.
	char *CommandName;  // new[], or null
	char *Text;         // new[], or null
	bool GameDataOrigin;
};

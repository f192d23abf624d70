// Commands that run later: the rest of a command text held back by "wait", and
// commands given while the program starts up, which run when the thinkers tick
// once at the end of start-up. Both keep the game-data origin they were made
// under and run with it.
#pragma once

class FConsoleCommand;

// Runs text (copied) with C_RunCommandText after the given number of game tics.
void C_QueueWaitingCommand(const char *text, int tics);
// Runs command with the arguments of line (copied) when the thinkers next tick.
void C_QueueStoredCommand(FConsoleCommand *command, const char *line);

// Aliases: named command texts that the user (the "alias" command, the
// configuration file) and KEYCONF lumps define. They live in the command table
// beside the commands.
//
// An alias keeps two texts: the user's, which is saved, and the one from game
// data (KEYCONF), which is never saved and wins while it is set. Text from game
// data runs under the game-data origin, so it cannot reach arbitrary paths.
#pragma once

#include "console/c_dispatch.h"
#include "core/refstring.h"

class FConfigFile;

// One outermost alias run, with everything its text runs, may expand at most
// this many aliases: aliases that each run the next more than once would
// otherwise grow without end, and game data (KEYCONF) can define them.
constexpr int MaxAliasRunsPerCommand = 4096;
// Aliases run inside aliases at most this deep, as command files nest: a long
// chain would otherwise run the stack out.
constexpr int MaxAliasNesting = 16;

class FConsoleAlias : public FConsoleCommand
{
public:
	enum
	{
		UserText = 0,
		GameDataText = 1,
	};

	FConsoleAlias(const char *name, const char *text, bool fromGameData);

	bool IsAlias() const override;
	void Run(FCommandArgs &args, AActor *actor, int key) override;

	const FRefString &GetText(int which) const { return Texts[which]; }
	// Replaces one of the texts and clears a pending removal.
	void SetText(int which, const char *text);
	// Deletes the alias now, or once its text has finished running.
	void SafeDelete();
	bool IsRunning() const { return Running != 0; }

	// Prints the two listing lines of this alias.
	void PrintAlias() const;

private:
	FRefString Texts[2];
	uint8_t Expands = 0;
	uint8_t Running = 0;
	uint8_t RemovalPending = 0;
};

// Replaces any alias of that name by a new one with the user text; does
// nothing when a plain command has the name. Used for saved aliases.
void C_CreateAlias(const char *name, const char *text);

// An alias text with the invoking line's arguments put in: %N and %{N} give
// argument N (nothing when there is none), %% gives %, and double-quoted
// stretches are copied as they are.
FRefString C_ExpandAliasText(const char *text, FCommandArgs &args);

// Appends a Name and a Command entry for every alias with a user text, in
// table order, to the configuration file's current section. Game data's texts
// are never saved.
void C_WriteAliasesToConfig(FConfigFile *config);

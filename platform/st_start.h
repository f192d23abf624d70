// The start-up screen: progress during start-up and, in a network game, the
// wait for the other players. On this device the only screen is the terminal
// one, which writes to standard error and reads 'Q' from standard input while
// it waits for the network. The end-screen hook is here too: this platform
// has no end screen, only the end of the process.
#pragma once

#include <cstdint>
#include <termios.h>

class FStartupScreen
{
public:
	explicit FStartupScreen(int maxProgress) : MaxProgress(maxProgress) {}
	virtual ~FStartupScreen() = default;

	FStartupScreen(const FStartupScreen &) = delete;
	FStartupScreen &operator=(const FStartupScreen &) = delete;

	// One step of start-up progress.
	virtual void ShowProgress() = 0;
	// Names the stage that runs now, in a text colour.
	virtual void ShowStageText(const char *text, int color);
	// A line about the game being started ("DeathMatch...", the warp map).
	virtual void AddStartupLine(const char *text);

	// The network wait: a message with a maximum (0 no fixed length, 1 a
	// single step, more a count of steps), its progress (0 one step more, a
	// positive count replaces it, a negative one leaves it), message lines and
	// the end.
	virtual void BeginNetWait(const char *message, int maximum) = 0;
	virtual void UpdateNetWait(int count) = 0;
	virtual void ShowNetMessage(const char *format, ...) __attribute__((format(printf, 2, 3))) = 0;
	virtual void EndNetWait() = 0;
	// Calls the poll function with the user value until it succeeds (true) or
	// the user aborts (false).
	virtual bool RunNetWait(bool (*poll)(void *userData), void *userData) = 0;

protected:
	int32_t MaxProgress;
	int32_t CurrentProgress = 0;
	int32_t ProgressNotch = 0;
};

class FTTYStartupScreen : public FStartupScreen
{
public:
	explicit FTTYStartupScreen(int maxProgress) : FStartupScreen(maxProgress) {}
	// Gives standard input its settings back when a network wait changed them.
	~FTTYStartupScreen() override;

	// Start-up progress is not shown on the terminal.
	void ShowProgress() override {}

	void BeginNetWait(const char *message, int maximum) override;
	void UpdateNetWait(int count) override;
	void ShowNetMessage(const char *format, ...) override __attribute__((format(printf, 2, 3)));
	void EndNetWait() override;
	bool RunNetWait(bool (*poll)(void *userData), void *userData) override;

private:
	// A wait is shown (prompt written) whether or not standard input is a
	// terminal; its settings are only saved, changed and restored when it is.
	bool NetWaitActive = false;
	bool TerminalSaved = false;
	int32_t NetWaitMaximum = 0;
	int32_t NetWaitCount = 0;
	const char *NetWaitMessage = nullptr;  // not owned
	termios SavedTerminal = {};
};

// The current start-up screen, or null.
extern FStartupScreen *StartupScreen;

// Registers DeleteStartupScreen as an exit function and makes the screen; the
// caller keeps it as StartupScreen.
FStartupScreen *ST_Init(int maxProgress);
// Deletes the start-up screen, if there is one, and clears the pointer.
void DeleteStartupScreen();

// The end-screen hook that the menus call once quitting is confirmed. This
// platform has no end screen: the process ends with status 0 through the
// normal exit path, whose exit functions clean up and hand the device back.
[[noreturn]] void ST_ShowEndScreenAndExit();

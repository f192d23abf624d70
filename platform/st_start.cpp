// The start-up screen's base and the terminal screen's life: start-up progress
// is not shown on the terminal, so what remains is making the screen, deleting
// it and ending a network wait that is still running when it goes.
#include "platform/st_start.h"

#include "platform/i_main.h"

FStartupScreen *StartupScreen;

void FStartupScreen::ShowStageText(const char *, int) {}
void FStartupScreen::AddStartupLine(const char *) {}

// Deleting the screen in the middle of a network wait must not leave the
// terminal without echo.
FTTYStartupScreen::~FTTYStartupScreen()
{
	EndNetWait();
}

FStartupScreen *ST_Init(int maxProgress)
{
	I_AtTerm(DeleteStartupScreen);
	return new FTTYStartupScreen(maxProgress);
}

void DeleteStartupScreen()
{
	delete StartupScreen;
	StartupScreen = nullptr;
}

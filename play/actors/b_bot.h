// The bot controller: one global object that thinks for every bot and carries
// bots from level to level.
#pragma once

#include <cstdint>

#include "core/dobject.h"

class DArgs;
struct FPlayer;

class DTavinMaster : public DObject
{
	DECLARE_OBJECT_CLASS(DTavinMaster, DObject)
public:
	// Thinks for every bot and writes their tic commands into that slot
	// (0-35) of the received-command ring.
	void RunTic(int32_t slot);
	void RemoveAllBots(bool full);
	// Puts a bot into the game as that player from the user-info text at the
	// cursor.
	void JoinBot(int32_t playerSlot, uint8_t **infoCursor);
	void BeginLevel();
	void EndLevel();
	void ClearPlayerBotFields(FPlayer *player);
	// A bot read back from a savegame into that player slot: the first bot
	// definition of that name (case-insensitive) is in use again and the
	// player counts among the controller's bots.
	void ClaimStoredBot(int32_t player, const char *name);

	// Bots still to add, filled from "-bots" at start-up.
	DArgs *BotsToAdd = nullptr;
	int32_t BotsToAddCount = 0;
	int32_t NextBotToAdd = 0;
	// Set while RunTic thinks for the bots: what they spawn draws from its
	// own random stream.
	bool Thinking = false;
	// BOTFREEZE_* bits.
	uint8_t FreezeFlags = 0;
	enum : uint8_t
	{
		BOTFREEZE_On = 0x1,         // bots stand still
		BOTFREEZE_Requested = 0x2,  // the freeze flips at the next tic whose level time divides by 4
	};
};

extern DTavinMaster BotController;

// Counted into by the bot and actor code during a tic; the thinker run resets
// them to 0 at its start.
extern int32_t BotSupportCycles;
extern int32_t BotItemChecks;

// The bot controller: one global object that reads the bot definitions of
// bots.cfg, adds bots through the add-bot net command so that every node
// agrees, thinks for every bot on the arbitrator and carries bots from level
// to level.
#pragma once

#include <cstdint>
#include <memory>

#include "core/dobject.h"
#include "core/refstring.h"
#include "play/actors/p_player.h"
#include "render/r_tables.h"

class AActor;
class DArgs;
struct FTicCmd;
struct FUserCmd;

// One block in braces of bots.cfg.
struct FBotDefinition
{
	std::unique_ptr<FBotDefinition> next;
	FRefString name;
	FRefString info;  // user-info text: backslash-separated keys and values
	FBotSkill skill{};
	bool inUse = false;
	int32_t team = NoTeam;  // the team kept by a bot removed while keeping teams
};

// The file the definitions come from, in the program directory or else the
// current one.
inline constexpr const char *BotConfigName = "bots.cfg";
// What every definition's user info starts with.
inline constexpr const char *BotInfoDefaults = "\\autoaim\\0\\movebob\\.25";
// Skills read from bots.cfg are limited to this range.
constexpr int32_t BotSkillMin = 0, BotSkillMax = 100;
// The longest user-info text an add-bot command may carry, its NUL excluded.
constexpr size_t BotInfoLimit = 1024;
// Tics between two bots joining at a level start.
constexpr int32_t BotJoinSpacing = 80;
// bot_next_color: 0..10 pick a colour of the table; the default adds none.
constexpr int32_t BotColorCount = 11;
constexpr int32_t BotColorNextColor = 11;
// The observer's first flag word: no blockmap, no gravity, drop-off, no clip,
// not in deathmatch, friendly.
constexpr uint32_t BotObserverFlags = 0x0A001610;

// Bot thinking. Distances are rough distances in 16.16 units.
constexpr fixed_t BotNoticeDistance = 49999999;      // monsters noticed while actors tick
constexpr fixed_t BotDarkSightDistance = 5000000;    // beyond it a dark sector hides an enemy player
constexpr uint8_t BotDarkLight = 50;
constexpr fixed_t BotDodgeDistance = 45000000;       // a nearer threat is dodged
constexpr fixed_t BotStuckDistance = 49999;          // moving at most this since the last think is stuck
constexpr fixed_t BotUrgentItemDistance = 34999999;  // an item goal kept before a fight
constexpr fixed_t BotItemDistance = 8749999;
constexpr fixed_t BotAllyFarDistance = 30000000;     // run to the ally beyond it
constexpr fixed_t BotAllyNearDistance = 15000000;    // walk to the ally beyond it
constexpr fixed_t BotAllyCloseDistance = 9999999;    // back away from the ally within it
constexpr int32_t BotCoopSearchDistance = 20;        // blockmap rings of the cooperative enemy search
constexpr angle_t BotSearchCone = 0x55555500;        // the deathmatch search without looking around
constexpr angle_t BotFireCone = 0x2AAAAA80;
constexpr uint32_t BotMissileRange = 0x40000000;     // reach of the sight cones
constexpr uint32_t BotThreatRange = 0x3FFFFFC0;
constexpr uint32_t BotFireConeRange = 0x2AAAAA80;
constexpr int32_t BotPitchSettle = 80;
constexpr int64_t BotPitchLimit = 0x7FFF0000;
constexpr int16_t BotRunForward = 12800, BotWalkForward = 6400;
constexpr int16_t BotRunSide = 10240, BotWalkSide = 6144;
constexpr int32_t BotStrafeTics = 5;
constexpr int32_t BotFightTics = 70;
constexpr int32_t BotDropoffFightTics = 35;  // below it the body may step off ledges again
constexpr int32_t BotRoamTics = 140;
constexpr int BotItemGoalChance = 128;       // draws below it roam to an item
constexpr int BotAllyGoalSure = 178;         // draws above it roam to the ally only when seen

class DTavinMaster : public DObject
{
	DECLARE_OBJECT_CLASS(DTavinMaster, DObject)
public:
	DTavinMaster() = default;
	~DTavinMaster();

	// Thinks for every bot and writes their tic commands into that slot
	// (0-35) of the received-command ring; bots join here too.
	void RunTic(int32_t slot);
	// One bot's think: fills the command for its body.
	void ThinkBot(AActor *body, FTicCmd *cmd);
	// Every bot notices the ticking actor: a monster to fight, an item to
	// fetch, a missile to dodge.
	void NoticeActor(AActor *actor);
	void ConsiderItem(AActor *body, AActor *item);
	AActor *SearchAlly(AActor *body);
	AActor *SearchEnemy(AActor *body);
	// Dodge, fight or roam.
	void ChooseMovement(AActor *body, FTicCmd *cmd);
	// Navigation, aiming and firing.
	void TurnBody(AActor *body);
	void PitchToward(AActor *body, AActor *target);
	bool InSightCone(AActor *body, AActor *target, uint32_t reach, angle_t cone = ANGLE_90);
	bool CanReachTarget(AActor *body, AActor *target);
	void WalkToGoal(AActor *body, FTicCmd *cmd);
	void DecideFire(AActor *body, FTicCmd *cmd);
	// Requests a bot by name (any free one when null). Colour code 11 takes
	// the colour of bot_next_color. True when the command was sent.
	bool RequestBot(const char *name, int32_t colorCode);
	// The add-bot net command, on every node.
	void JoinBot(int32_t playerNumber, const char *info);
	void RemoveBot(int32_t playerNumber, bool keepTeam);
	void RemoveAllBots(bool full);
	void BeginLevel();
	void EndLevel();
	void ClearPlayerBotFields(FPlayer *player);
	// A bot read back from a savegame into that player slot: the first bot
	// definition of that name (case-insensitive) is in use again and the
	// player counts among the controller's bots.
	void ClaimStoredBot(int32_t player, const char *name);
	// Frees every definition.
	void ClearDefinitions();
	// The first definition of that name, case-insensitive; null when none.
	FBotDefinition *FindDefinition(const char *name) const;

	// Names of the bots to add at a level start (from "-bots" or the last
	// level).
	DArgs *spawnList = nullptr;
	uint8_t inGame[MAXPLAYERS] = {};
	// BOTFREEZE_* bits.
	uint8_t freezeFlags = 0;
	enum : uint8_t
	{
		BOTFREEZE_On = 0x1,         // bots stand still
		BOTFREEZE_Requested = 0x2,  // the freeze flips at the next tic whose level time divides by 4
	};
	int32_t botCount = 0;
	// In reverse file order.
	std::unique_ptr<FBotDefinition> definitions;
	int32_t spawnIndex = 0;
	int32_t wantedCount = 0;
	AActor *itemCursor = nullptr;
	// Set while the controller's run or a bot awareness pass is in progress:
	// what bots cause then draws from the bots' own random streams.
	bool runActive = false;
	bool teamplayWanted = false;
	int32_t definitionCount = 0;
	int32_t joinTics = 0;
	AActor *aimMarker = nullptr;
	AActor *shooterMarker = nullptr;
	bool observerMode = false;
	// The observer's body's first flag word before observing, given back when
	// observing ends.
	AActor *observerBody = nullptr;
	uint32_t observerSavedFlags = 0;
	bool observerSavedFlight = false;
	// Reserved by an add-bot request not executed yet.
	uint8_t waitingForSpawn[MAXPLAYERS] = {};

private:
	void NoticeFor(FPlayer &player, AActor *actor);
	void ChooseEnemy(AActor *body);
	bool WantsItem(AActor *body, AActor *item);
	void Dodge(AActor *body, FTicCmd *cmd);
	bool GoesForItemFirst(AActor *body, fixed_t goalDistance);
	void Fight(AActor *body, FTicCmd *cmd);
	void Roam(AActor *body, FTicCmd *cmd, bool forItem);
	bool FollowAlly(AActor *body, FTicCmd *cmd);
	bool ChooseGoal(AActor *body);
	void RequestJoiningBots();
	void UpdateObserver();
	bool ChooseDefinition(const char *name, FBotDefinition **chosen);
};

extern DTavinMaster BotController;

// Writes the body's turn since (a0, p0) into the command, split over the dup
// game tics it stands for, and leaves the body facing what the command gives.
// The pitch is never the centre-view value -32768.
void B_WriteTurnCommand(AActor *body, FUserCmd &cmd, angle_t a0, int32_t p0, int32_t dup);

// Reads bots.cfg into the controller's definitions; false when there is no
// file. A malformed file is a recoverable script error.
bool LoadBotConfig();

// Whether a bot command of the sender may run: only the arbitrator's do; the
// others are dropped with a developer message naming the sender.
bool B_CommandFromArbitrator(int sender, const char *command);

// Counted into by the bot and actor code during a tic; the thinker run resets
// them to 0 at its start. The two times are microseconds of the steady clock;
// the think time is the controller's own run, which sets it.
extern int32_t BotThinkCycles;
extern int32_t BotSupportCycles;
extern int32_t BotItemChecks;

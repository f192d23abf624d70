// The route demos: player 1 walks MAP03's and MAP04's route east, using the
// door, waiting on the lift until it is back up, waiting on the ledge until
// the pit's floor has risen, and pressing the switch in the last room. Each
// wait lasts well past its mover's time; each walk ends against a wall or
// coasts to a stop well short of the next edge, so the same commands play
// both routes. They are files beside the game data, not lumps: the title
// cycle never plays them.
#include "tools/mkdata/mkdata.h"

#include <cstdint>
#include <stdexcept>

#include "tests/support/demowriter.h"

namespace
{
// The demo header of the engine's current demo version and the lowest one
// it still plays; the seed is fixed so every run writes the same bytes.
constexpr uint16_t DemoVersion = 521;
constexpr uint16_t DemoLowestVersion = 515;
constexpr uint32_t DemoSeed = 0;

// Tic stream items and the packed command's field flags.
constexpr char UserCmdItem = 1;
constexpr char UnchangedItem = 2;
constexpr char DemoStopItem = 7;
constexpr uint8_t ButtonsField = 0x01;
constexpr uint8_t ForwardField = 0x08;
constexpr uint8_t UseButton = 0x02;
// Walking speed, the move value x 256.
constexpr int16_t WalkSpeed = 6400;

struct FRouteStep
{
	int Tics;
	int16_t Forward;
	bool Use;
};

// Walk to the door and stand against it; use it; wait while it opens; walk
// through the corridor across the lift's line onto the lowered lift, up to
// the ledge's wall; wait for the lift to come back up; step onto the ledge
// across the pit's line and coast; wait for the pit's floor; walk across it
// to the last room's east wall; press the switch; stand. The switch is
// still pressed when the demo ends, though MAP03's returns after a second.
constexpr FRouteStep RouteSteps[] = {
	{40, WalkSpeed, false},
	{1, 0, true},
	{80, 0, false},
	{90, WalkSpeed, false},
	{160, 0, false},
	{16, WalkSpeed, false},
	{140, 0, false},
	{110, WalkSpeed, false},
	{1, 0, true},
	{20, 0, false},
};

void AppendWord(std::string &out, int16_t value)
{
	out += char((uint16_t(value) >> 8) & 0xFF);
	out += char(uint16_t(value) & 0xFF);
}

// One tic's command for player 1, packed against the one before.
void AppendCommand(std::string &body, uint8_t &lastButtons, int16_t &lastForward, uint8_t buttons, int16_t forward)
{
	uint8_t flags = 0;
	if (buttons != lastButtons)
		flags |= ButtonsField;
	if (forward != lastForward)
		flags |= ForwardField;
	if (flags == 0)
	{
		body += UnchangedItem;
		return;
	}
	body += UserCmdItem;
	body += char(flags);
	if (flags & ButtonsField)
		body += char(buttons);
	if (flags & ForwardField)
		AppendWord(body, forward);
	lastButtons = buttons;
	lastForward = forward;
}
}  // namespace

std::string BuildRouteDemo(const std::string &map)
{
	if (map != "MAP03" && map != "MAP04")
		throw std::invalid_argument("no route on " + map);
	std::string body;
	uint8_t buttons = 0;
	int16_t forward = 0;
	for (const FRouteStep &step : RouteSteps)
	{
		for (int tic = 0; tic < step.Tics; ++tic)
			AppendCommand(body, buttons, forward, step.Use ? UseButton : 0, step.Forward);
	}
	body += DemoStopItem;
	std::string chunks = DemoHeaderChunk(DemoVersion, DemoLowestVersion, map, DemoSeed) + DemoUserInfoChunk(0);
	chunks += DemoChunk("VARS", std::string(1, '\0')) + DemoCompChunk(0) + DemoChunk("BODY", body);
	return DemoForm(chunks);
}

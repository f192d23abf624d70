// Named random streams: each purpose draws from its own stream, so that new
// draws for one purpose leave the sequences of the others alone and the game
// stays deterministic for demos and network games. One global seed seeds
// every stream at once.
#pragma once

#include <cstdint>

// The seed every stream is seeded from; start-up sets it from the clock,
// demos and savegames carry it.
extern uint32_t RandomGlobalSeed;

class FRandomStream
{
public:
	// Seeds every stream from the global seed.
	static void SeedAll();
};

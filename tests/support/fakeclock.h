// A millisecond clock the test sets by hand, in place of SDL's counter.
#pragma once

#include <cstdint>

class FFakeClock
{
public:
	FFakeClock();   // installs itself as the engine's millisecond source
	~FFakeClock();  // restores SDL's counter

	void Set(uint32_t milliseconds);
	void Advance(uint32_t milliseconds);
};

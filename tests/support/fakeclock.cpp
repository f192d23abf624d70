// The fake millisecond source.
#include "tests/support/fakeclock.h"

#include "platform/i_system.h"

namespace
{
// Kept at file level because I_SetMillisecondSource is handed a plain function, which carries no
// object: any two FFakeClock objects share this one time.
uint32_t FakeNow;
uint32_t ReadFakeClock() { return FakeNow; }
}  // namespace

FFakeClock::FFakeClock()
{
	FakeNow = 0;
	I_SetMillisecondSource(ReadFakeClock);
}

FFakeClock::~FFakeClock() { I_SetMillisecondSource(nullptr); }

void FFakeClock::Set(uint32_t milliseconds) { FakeNow = milliseconds; }
void FFakeClock::Advance(uint32_t milliseconds) { FakeNow += milliseconds; }

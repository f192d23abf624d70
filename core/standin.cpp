// Stand-ins for the foundation pieces not built yet: no random stream exists,
// so seeding them all has nothing to do.
#include "core/m_random.h"

uint32_t RandomGlobalSeed;

void FRandomStream::SeedAll() {}  // STANDIN

// One registration of the object classes per test program. A second
// registration would find every class taken, and the test files of one
// program share the registry, so every test asks for it through here.
#pragma once

#include "core/objectclass.h"

inline void RegisterClassesOnce()
{
	static const bool registered = (FObjectClass::RegisterAllClasses(), true);
	(void)registered;
}

// What building a native class's defaults changes, held for a test: the
// default block, the label tree, the parent symbols and the metadata are
// freed and put back when the scoped state goes.
#pragma once

#include <cstdlib>

#include "actordefs/info.h"
#include "core/objectclass.h"
#include "tests/support/scopedstate.h"

inline void HoldBuiltDefaults(FScopedState &state, FActorClassInfo *info)
{
	FObjectClass *type = info->Class;
	state.Hold(type->Defaults).Hold(info->StateLabels).Keep(type->Symbols.ParentSymbols);
	state.OnExit([type, info] {
		free(type->Defaults);
		type->Defaults = nullptr;
		DestroyStateLabels(info->StateLabels);
		info->StateLabels = nullptr;
		type->Meta.Clear();
	});
}

// A native class's defaults built as start-up builds them, ancestors first
// (those already built are left as they are), each held by the state.
inline void BuildWithAncestors(FScopedState &state, FObjectClass *type)
{
	if (type == nullptr || type->ActorInfo == nullptr || type->Defaults != nullptr)
		return;
	BuildWithAncestors(state, type->ParentClass);
	HoldBuiltDefaults(state, type->ActorInfo);
	type->ActorInfo->BuildDefaults();
}

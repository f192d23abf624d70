// The property lines of an ACTOR body: the property table by name, the
// class each row needs, and the end of a block, where the parsed states and
// labels move into the class.
#include "actordefs/d_parse.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "actordefs/d_states.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "actordefs/labelbuilder.h"
#include "core/objectclass.h"
#include "core/sc_man.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"

namespace
{
using FPropertyHandler = void (*)(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);

// One row of the property table: the lower-case name (with its class
// prefix and a dot where it has one), the handler, and the class the
// defined actor must descend from.
struct FActorPropertyRow
{
	const char *Name;
	FPropertyHandler Handler;
	FObjectClass *RequiredClass;
};

void ParseStatesProperty(FScriptScanner &sc, AActor *, ActorParseRecord &record)
{
	if (record.StatesDeclared)
		sc.SC_RaiseScriptError("Multiple state declarations not allowed");
	DEF_ParseStates(sc, record.Info, record);
	record.StatesDeclared = 1;
}

// Sorted by name (byte order): the lookup is a binary search.
const FActorPropertyRow PropertyTable[] = {
	{"states", ParseStatesProperty, &AActor::StaticClass},
};

const FActorPropertyRow *FindProperty(const std::string &name)
{
	const FActorPropertyRow *end = std::end(PropertyTable);
	const FActorPropertyRow *row = std::lower_bound(std::begin(PropertyTable), end, name,
		[](const FActorPropertyRow &entry, const std::string &key) { return strcmp(entry.Name, key.c_str()) < 0; });
	if (row == end || name != row->Name)
		return nullptr;
	return row;
}

void AppendLowerCase(std::string &name, const char *text)
{
	for (const char *c = text; *c != '\0'; ++c)
		name += char(tolower(static_cast<unsigned char>(*c)));
}

// The property's name: the current token, and after a "." the next one. That
// one may be a keyword of the C-like tokens (powerup.color, powerup.mode): its
// text counts.
std::string ReadPropertyName(FScriptScanner &sc)
{
	std::string name;
	AppendLowerCase(name, sc.TokenText);
	if (!sc.SC_TryToken('.'))
		return name;
	sc.SC_RequireAnyToken();
	name += '.';
	AppendLowerCase(name, sc.TokenText);
	return name;
}

// The default instance is never constructed: its fields are reached
// without the checks that need a constructed object.
AActor *DefaultsOf(const ActorParseRecord &record)
{
	return reinterpret_cast<AActor *>(record.Info->Class->Defaults);
}

DEFAULTS_ACCESS void MakePickable(AActor *defaults)
{
	defaults->flagword1 |= AActor::MF_PICKUPITEM;
}
}  // namespace

void DEF_ParseActorProperty(FScriptScanner &sc, ActorParseRecord &record)
{
	const std::string name = ReadPropertyName(sc);
	const FActorPropertyRow *row = FindProperty(name);
	if (row == nullptr)
		sc.SC_RaiseScriptError("\"%s\" is an unknown actor property\n", name.c_str());
	if (!record.Info->Class->IsDescendantOf(row->RequiredClass))
	{
		sc.SC_RaiseScriptError("\"%s\" requires an actor of type \"A%s\"\n", name.c_str(),
		                       row->RequiredClass->TypeName.GetText());
	}
	row->Handler(sc, DefaultsOf(record), record);
}

void DEF_FinishActorStates(FScriptScanner &sc, ActorParseRecord &record)
{
	AActor *defaults = DefaultsOf(record);
	DEF_InstallStates(sc, record.Info, defaults, record);
	DEF_InstallStateLabels(record.Info, defaults);
	// Touching an item is what picks it up.
	if (record.Info->Class->IsDescendantOf(&AInventory::StaticClass))
		MakePickable(defaults);
}

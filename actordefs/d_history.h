// What the definition language changes in things older than the class being
// defined, noted as it happens so that a test can take it back
// (DEF_RollBackDefinitions). Internal to the definition language.
#pragma once

#include <cstddef>
#include <vector>

#include "core/name.h"

class FClassSymbolTable;
struct FActorClassInfo;

class FDefinitionHistory
{
public:
	struct FSymbolEntry
	{
		FClassSymbolTable *Table;
		FNameRef Name;
	};
	struct FReplacementEntry
	{
		FActorClassInfo *Replaced;
		FActorClassInfo *OldReplacement;
	};

	void NoteSymbol(FClassSymbolTable *table, FNameRef name) { Symbols.push_back({table, name}); }
	// Before replaced->Replacement changes.
	void NoteReplacement(FActorClassInfo *replaced);
	// Takes back, newest first, what was noted after the first count entries.
	void RemoveSymbolsSince(size_t count);
	void RestoreReplacementsSince(size_t count);

	size_t SymbolCount() const { return Symbols.size(); }
	size_t ReplacementCount() const { return Replacements.size(); }

private:
	std::vector<FSymbolEntry> Symbols;
	std::vector<FReplacementEntry> Replacements;
};

FDefinitionHistory &DEF_History();

// The lumps being parsed, outermost first; emptied by the roll-back.
void DEF_ClearIncludeStack();

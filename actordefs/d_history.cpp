// The history of older things the definitions changed, and the roll-back of
// tests to a mark: a test (or the fuzz harness) parses text between a mark
// and its roll-back, so every case starts from the same registry.
#include "actordefs/d_history.h"

#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "actordefs/d_parse.h"
#include "actordefs/d_states.h"
#include "actordefs/info.h"
#include "actordefs/labelbuilder.h"
#include "core/objectclass.h"

FDefinitionHistory &DEF_History()
{
	static FDefinitionHistory history;
	return history;
}

void FDefinitionHistory::NoteReplacement(FActorClassInfo *replaced)
{
	Replacements.push_back({replaced, replaced->Replacement});
}

void FDefinitionHistory::RemoveSymbolsSince(size_t count)
{
	while (Symbols.size() > count)
	{
		const FSymbolEntry entry = Symbols.back();
		Symbols.pop_back();
		entry.Table->RemoveSymbol(entry.Name);
	}
}

void FDefinitionHistory::RestoreReplacementsSince(size_t count)
{
	while (Replacements.size() > count)
	{
		const FReplacementEntry entry = Replacements.back();
		Replacements.pop_back();
		entry.Replaced->Replacement = entry.OldReplacement;
	}
}

FDefinitionsMark DEF_MarkDefinitions()
{
	FDefinitionHistory &history = DEF_History();
	return {FObjectClass::AllClasses().Size(), history.SymbolCount(), history.ReplacementCount(),
	        ActionCallWords.ActionArgumentWords.Size(), ActionCallWords.JumpLabelWords.Size(),
	        DEF_StoredExpressionCount()};
}

void DEF_RollBackDefinitions(const FDefinitionsMark &mark)
{
	// Links and symbols first: the tables and records they name may belong
	// to classes that go next.
	FDefinitionHistory &history = DEF_History();
	history.RestoreReplacementsSince(mark.ReplacementCount);
	history.RemoveSymbolsSince(mark.SymbolCount);
	DEF_ClearParsedStates();
	DEF_ClearLabelBuilder();
	DEF_ClearIncludeStack();
	FObjectClass::RemoveDerivedClassesSince(mark.ClassCount);
	if (ActionCallWords.ActionArgumentWords.Size() > mark.ArgumentWordCount)
		ActionCallWords.ActionArgumentWords.Resize(mark.ArgumentWordCount);
	if (ActionCallWords.JumpLabelWords.Size() > mark.JumpLabelWordCount)
		ActionCallWords.JumpLabelWords.Resize(mark.JumpLabelWordCount);
	DEF_TruncateExpressions(mark.ExpressionCount);
}

// Stand-ins for the actor definitions until they are built: no definition
// lump is read and no patch changes anything. The patch files start-up hands
// over are kept by name.
#include "actordefs/d_actions.h"
#include "actordefs/d_dehacked.h"
#include "actordefs/d_expressions.h"
#include "actordefs/d_linespecials.h"
#include "actordefs/d_parse.h"
#include "actordefs/d_states.h"
#include "actordefs/info.h"
#include "actordefs/thingdef.h"
#include "console/c_print.h"
#include "core/sc_man.h"

FDehackedMiscValues DehackedMiscValues;

// The definition language's flags, finishing checks and old-style blocks.
void DEF_ParseActorFlag(FScriptScanner &, ActorParseRecord &, int) {}  // STANDIN
void DEF_FinishDefinitions() {}                                         // STANDIN
// Reading nothing would leave the lump loop on the same token for ever.
void DEF_ParseOldDecoration(FScriptScanner &sc, int)  // STANDIN
{
	sc.SC_RaiseScriptError("Old-style decorations are not supported yet");
}

std::vector<std::string> DehackedPatchesGiven;

void ApplyDehackedPatch(const char *fileName, bool)  // STANDIN
{
	if (fileName != nullptr)
		DehackedPatchesGiven.push_back(fileName);
}

void CreateDehackedPickups() {}  // STANDIN
const FObjectClass *QuestItemClasses[NumQuestItems + 1] = {};  // STANDIN

// The line-special names.
int32_t LineSpecialByName(const char *) { return 0; }  // STANDIN
int32_t LineSpecialArgsByName(const char *, int32_t *minArgs, int32_t *maxArgs)  // STANDIN
{
	*minArgs = *maxArgs = 0;
	return 0;
}
const FLineSpecialName *LineSpecialEntryByName(const char *) { return nullptr; }  // STANDIN

// The action table and the argument words.
FActionCallWords ActionCallWords;                                          // STANDIN
const FActionRow *DEF_FindActionFunction(const char *) { return nullptr; }  // STANDIN
int32_t DEF_GetActionParamIndex(int32_t, FActorState **state)  // STANDIN
{
	if (state != nullptr)
		*state = CurrentActionState;
	return -1;
}

// Stored expressions: every expression is the constant 0 until they are read.
int32_t DEF_ParseExpression(FScriptScanner &sc, bool, FObjectClass *)  // STANDIN
{
	sc.SC_NextToken();
	return 0;
}
int32_t DEF_EvaluateExpressionInt(int32_t, AActor *, FObjectClass *) { return 0; }       // STANDIN
double DEF_EvaluateExpressionFloat(int32_t, AActor *, FObjectClass *) { return 0.0; }    // STANDIN
int32_t DEF_EvaluateExpressionNot(int32_t, AActor *, FObjectClass *) { return 1; }       // STANDIN

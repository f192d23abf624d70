// Stand-ins for the actor definitions until they are built: no definition
// lump is read and no patch changes anything. The patch files start-up hands
// over are kept by name.
#include "actordefs/d_dehacked.h"
#include "actordefs/info.h"
#include "actordefs/thingdef.h"
#include "console/c_print.h"

FDehackedMiscValues DehackedMiscValues;

void LoadDecorations() {}  // STANDIN

std::vector<std::string> DehackedPatchesGiven;

void ApplyDehackedPatch(const char *fileName, bool)  // STANDIN
{
	if (fileName != nullptr)
		DehackedPatchesGiven.push_back(fileName);
}

void CreateDehackedPickups() {}  // STANDIN
const FObjectClass *QuestItemClasses[NumQuestItems + 1] = {};  // STANDIN
int32_t FindLineSpecial(const char *) { return 0; }  // STANDIN
int32_t DEF_EvaluateExpressionInt(int32_t, AActor *) { return 0; }  // STANDIN

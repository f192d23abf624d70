// Stand-ins for the fourth game until its actors are built: the sigil class
// exists so that it can be looked for, and no piece is ever given.
#include "games/vendil/a_sigil.h"
#include "games/vendil/p_conversation.h"

DEFINE_OBJECT_CLASS(ASigil)  // STANDIN

int P_GiveSigilPiece(AActor *) { return 0; }  // STANDIN

void P_LoadDialogues(const char *) {}  // STANDIN
void P_FreeDialogues() {}  // STANDIN
void P_OpenDialogue(AActor *, AActor *, bool, bool) {}  // STANDIN

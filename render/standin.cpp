// Stand-ins for the renderer until it is built: nothing is drawn, the view
// state and the sine table stay zero, no sprite, skin or translation exists.
#include "render/r_main.h"
#include "render/r_polytest.h"
#include "render/r_sprites.h"
#include "render/r_translate.h"

bool ViewSizeChangePending;
DCanvas *RenderTargetCanvas;
int ViewAreaLeft;
int ViewAreaTop;
int ViewAreaWidth;
int ViewAreaHeight;
bool ViewFillsScreen;
int ViewBorderRefreshCount;
FRenderCycles RenderCycleCounts;
fixed_t ViewOrigin[3];
angle_t ViewYawAngle;
fixed_t FineSineTable[FineAngles + FineAngles / 4];

void R_Init() {}  // STANDIN
void R_Shutdown() {}  // STANDIN
int R_CountTextureLumps() { return 0; }  // STANDIN
void R_SetFOV(float) {}  // STANDIN
void R_ApplyViewSize() {}  // STANDIN
void R_RefreshViewBorder(bool) {}  // STANDIN
void R_ResetViewInterpolation() {}  // STANDIN
float R_GetLightVisibility() { return 0.0f; }  // STANDIN
void R_SetLightVisibility(float) {}  // STANDIN
void R_PrepareSky() {}  // STANDIN
void R_SetDefaultColormap(const char *) {}  // STANDIN
FSubsector *R_SubsectorAtPoint(fixed_t, fixed_t) { return nullptr; }  // STANDIN
void R_SerializeInterpolations(FArchive &) {}  // STANDIN
void R_SerializeCameraTextures(FArchive &) {}  // STANDIN

bool PolyTestActive;
void R_PolyTestDrawer() {}  // STANDIN
bool R_PolyTestResponder(FInputEvent *) { return false; }  // STANDIN

FSpriteTable SpriteTable;
uint32_t StandardSpriteCount;
int R_SkinNumForName(const char *, int) { return 0; }  // STANDIN

FTranslationTable &FTranslationTable::operator=(const FTranslationTable &) { return *this; }  // STANDIN
FTranslationTable *FTranslationTable::Alloc(int) { return nullptr; }  // STANDIN
bool FTranslationTable::IsIdentity() const { return false; }  // STANDIN
void FTranslationTable::Serialize(FArchive &) {}  // STANDIN
void R_MakePlayerColors(int) {}  // STANDIN
FTranslationTable *R_GetTranslation(uint32_t) { return nullptr; }  // STANDIN
TArray<FTranslationTable *> R_ScriptTranslations;

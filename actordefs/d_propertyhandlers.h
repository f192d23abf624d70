// Internal to the property dispatch: the handlers of the properties whose
// value is read or stored in a way of its own. The table (d_properties.cpp)
// names them; the common kinds (a number into a field, a text into the
// metadata) need no handler of their own.
#pragma once

#include <cstdint>

class AActor;
class FScriptScanner;
struct ActorParseRecord;

using FPropertyHandler = void (*)(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);

// The game-dependent values of alpha DEFAULT and inventory.defmaxamount.
constexpr int32_t SecondGameDefaultAlpha = 0x6800;
constexpr int32_t OtherGamesDefaultAlpha = 0x9800;
constexpr int32_t SecondGameDefMaxAmount = 16;
constexpr int32_t OtherGamesDefMaxAmount = 25;
// The widest integer damage: from bit 30 on, a damage names an expression.
constexpr int32_t MaxIntegerDamage = 0x3FFFFFFF;
constexpr int32_t MaxSpawnId = 255;
constexpr int SpriteNameLength = 4;
// armor.savepercent: a percentage, stored as a 16.16 fraction.
constexpr double MaxSavePercent = 100.0;
constexpr double FixedPerPercent = 655.36;
// Pieces a weapon can be made of: one bit each of the piece mask.
constexpr uint32_t MaxWeaponPieces = 32;

void DEF_ParseAlphaProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseArgsProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseBloodTypeProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseClearFlagsProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseDamageProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseDamageTypeProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseDecalProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseDontHurtShooterProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseGravityProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseDefMaxAmountProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseColorRangeProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseCrouchSpriteProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseForwardMoveProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseSideMoveProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseTalvoArmorProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseSoundClassProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseSpawnClassProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseRenderStyleProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseSaveAmountProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseSavePercentProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseLowMessageProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParsePieceNumberProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseScaleProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseSkipSuperProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseSpawnIdProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseStatesProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);

// An old-style state value ("0", or PARENT label [+ offset]) set as the
// label's state.
void DEF_ParseOldStateValue(FScriptScanner &sc, ActorParseRecord &record, const char *label);

// The colour and damage properties (d_colorproperties.cpp) and the item
// list and game properties (d_itemproperties.cpp).
void DEF_ParseBloodColorProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseConversationIdProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseDamageFactorProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseDropItemProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseGameProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseIconProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParsePickupMessageProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParsePainChanceProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseDamageScreenColorProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseScoreIconProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseStartItemProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParsePowerupColorProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParsePowerupTypeProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseStencilColorProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);
void DEF_ParseTranslationProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record);

// Forgets the blood colours made so far, with the reserved plain-blood
// number; for when the renderer's blood translations are made anew.
void DEF_ClearBloodColors();

// Actor class information: the per-class record of editor number, states,
// replacements and tables, and the start-up steps that build it.
#pragma once

#include <cstdint>

class AActor;
class FObjectClass;
struct FActorState;
struct FStateLabels;
struct FDamageFactorTable;
struct FPainChanceTable;

// A class derived at run time from a class with actor information starts as a
// default-constructed record with only Class set.
struct FActorClassInfo
{
	FObjectClass *Class = nullptr;
	int16_t EditorNumber = -1;
	FActorState *States = nullptr;
	FObjectClass *Replacement = nullptr;
	FObjectClass *Replacee = nullptr;
	int32_t StateCount = 0;
	uint8_t GameFilter = 0;
	int32_t SpawnID = 0;
	FStateLabels *StateLabels = nullptr;
	FDamageFactorTable *DamageFactors = nullptr;
	FPainChanceTable *PainChances = nullptr;
	void (*DefaultsFunction)(AActor *defaults) = nullptr;
};

// Links the native records to their classes, builds the native defaults and
// reads the actor-definition lumps.
void InitActorInfo();
// The per-game default changes of native classes.
void ApplyGameDefaults();
// Fills the spawn-id table and the editor-number map of the current game.
void InitActorNumbers();
// Frees what the record owns; the caller frees the record itself.
void DestroyStateLabels(FStateLabels *labels);
// Switches every actor class between its normal and fast speeds.
void ApplySpeedDefaults(int32_t fastMonsters);

// The ambient-sound thing: a map marker that plays one of the numbered
// ambient sounds of the "$ambient" table from its own position on channel 4,
// once per period, at random intervals or as a loop. Its first argument
// names the table slot.
#pragma once

#include <cstdint>

#include "play/actors/actor.h"

struct FAmbientSound;
class FRandomStream;

constexpr int16_t AmbientSoundEditorNumber = 14065;
// The channel every ambient emitter plays on.
constexpr int AmbientSoundChannel = 4;

// The intervals of random ambient sounds are game logic: they come from this
// stream so that demos and network games replay them alike, and savegames
// keep it.
extern FRandomStream AmbientSoundRandom;

class AAmbientSound : public AActor
{
	DECLARE_OBJECT_CLASS(AAmbientSound, AActor)
public:
	// The relative distance to the next play goes into the archive, since
	// the game tic of a loaded game differs from the saved one.
	void Serialize(FArchive &arc) override;
	void Tick() override;
	void BeginPlay() override;
	void Activate(AActor *activator) override;
	void Deactivate(AActor *activator) override;

	// Moves the next play on by the record's timing.
	void ScheduleNext(const FAmbientSound &record);

	uint8_t Active = 0;     // 0 or 1
	int32_t NextTime = 0;   // the game tic of the next play
};

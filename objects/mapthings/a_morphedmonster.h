// A monster in another creature's body: the morphed form stands in the world
// while the true monster waits beside it, hidden and frozen, until the
// restore time of the play-time counter comes round.
#pragma once

#include <cstdint>

#include "play/actors/actor.h"

class AMorphedMonster : public AActor
{
	DECLARE_OBJECT_CLASS(AMorphedMonster, AActor)
public:
	AActor *TrueForm;      // the hidden monster that changes back
	int32_t RestoreTime;   // play-time tic from which it tries; 0 never
	uint32_t SavedFlags;   // the true form's first flag word, MorphSavedInvisible for its invisibility

	void Serialize(FArchive &arc) override;
	void Destroy() override;
	void Tick() override;
	void Die(AActor *source, AActor *inflictor) override;
};

// The saved flags keep the true form's invisibility in the place of this bit
// of the first flag word, which the morph does not carry over.
constexpr uint32_t MorphSavedInvisible = 0x40;
// How long a morph lasts, for players and monsters alike.
constexpr int32_t MorphTics = 1400;
// A monster without room to change back tries again this much later.
constexpr int32_t MonsterRestoreRetryTics = 175;

// The recorded pauses, resumes and halts of audio_seam.h.
#include "tests/objects/inventory/audio_seam.h"

#include "tests/objects/inventory/inventory_support.h"

std::vector<std::string> AudioCalls;

extern "C" {
// The part after __real_ and __wrap_ is the mangled signature: b is a bool, v no arguments,
// P6AActori an AActor pointer and an int. A changed signature needs new names here and in the
// linker's list.
void __real__Z12S_PauseAudiob(bool keepMusic);
void __real__Z13S_ResumeAudiov();
void __real__Z16S_HaltActorSoundP6AActori(AActor *actor, int channel);

void __wrap__Z12S_PauseAudiob(bool keepMusic)
{
	// Without recording the call goes on to the real sound code unchanged.
	if (!RecordSounds)
		return __real__Z12S_PauseAudiob(keepMusic);
	AudioCalls.push_back(keepMusic ? "pause, music kept" : "pause");
}

void __wrap__Z13S_ResumeAudiov()
{
	if (!RecordSounds)
		return __real__Z13S_ResumeAudiov();
	AudioCalls.push_back("resume");
}

void __wrap__Z16S_HaltActorSoundP6AActori(AActor *actor, int channel)
{
	if (!RecordSounds)
		return __real__Z16S_HaltActorSoundP6AActori(actor, channel);
	AudioCalls.push_back("halt " + std::to_string(channel));
}
}

// The recording side of sequence_recorders.h.
#include "tests/play/world/sequence_recorders.h"

#include "sound/s_sndseq.h"

// Stands between the game code and a handful of its sound and lock functions so that tests can see
// the calls. Each __wrap_ function takes the calls meant for the function whose mangled name
// follows the prefix, and __real_ reaches that function itself. All of them share this one
// recorder: while Recording is off they only forward, and while it is on they log, or answer from
// its flags.
FSequenceRecorder SequenceRecorder;

extern "C" {
// The names are already mangled, hence the C linkage. A changed parameter list changes the mangled
// name, so the __real_ and __wrap_ names must change with it.
void __real__Z22SN_StartSectorSequenceP7FSectori19ESectorSequenceKindib(FSector *, int, ESectorSequenceKind, int,
	bool);
void __real__Z27SN_StartSectorSequenceNamedP7FSectorPKci(FSector *, const char *, int);
void __real__Z21SN_StopSectorSequenceP7FSector(FSector *);
bool __real__Z24SN_SectorSequenceLoopingPK7FSector(const FSector *);
void __real__Z11S_PlayNamedP6AActoriPKcfi(AActor *, int, const char *, float, int);
bool __real__Z9P_TryLockP6AActorib(AActor *, int, bool);
void __real__Z15S_SoundAtOriginPKiiifi(const fixed_t *, int, int, float, int);

void __wrap__Z22SN_StartSectorSequenceP7FSectori19ESectorSequenceKindib(FSector *sector, int sequence,
	ESectorSequenceKind kind, int mode, bool noStop)
{
	if (SequenceRecorder.Recording)
	{
		// Sequence 5 with SEQKIND_Door is stored as "5 door"; other kinds read " platform". noStop
		// is not kept.
		SequenceRecorder.Calls.push_back({FSequenceCall::Numbered, sector,
			std::to_string(sequence) + (kind == SEQKIND_Door ? " door" : " platform"), mode});
		return;
	}
	__real__Z22SN_StartSectorSequenceP7FSectori19ESectorSequenceKindib(sector, sequence, kind, mode, noStop);
}

void __wrap__Z27SN_StartSectorSequenceNamedP7FSectorPKci(FSector *sector, const char *name, int mode)
{
	if (SequenceRecorder.Recording)
	{
		SequenceRecorder.Calls.push_back({FSequenceCall::Named, sector, name, mode});
		return;
	}
	__real__Z27SN_StartSectorSequenceNamedP7FSectorPKci(sector, name, mode);
}

void __wrap__Z21SN_StopSectorSequenceP7FSector(FSector *sector)
{
	if (SequenceRecorder.Recording)
	{
		SequenceRecorder.Calls.push_back({FSequenceCall::Stopped, sector, "", 0});
		return;
	}
	__real__Z21SN_StopSectorSequenceP7FSector(sector);
}

bool __wrap__Z24SN_SectorSequenceLoopingPK7FSector(const FSector *sector)
{
	if (SequenceRecorder.Recording)
		return SequenceRecorder.Looping;
	return __real__Z24SN_SectorSequenceLoopingPK7FSector(sector);
}

void __wrap__Z11S_PlayNamedP6AActoriPKcfi(AActor *actor, int channel, const char *name, float volume,
	int attenuation)
{
	// Unlike the sequence calls, the sound is still played after being noted: "DoorOpen" on
	// channel 2 with attenuation 1 gives "DoorOpen@2/1".
	if (SequenceRecorder.Recording)
		SequenceRecorder.ActorSounds.push_back(std::string(name) + "@" + std::to_string(channel) + "/" +
		                                       std::to_string(attenuation));
	__real__Z11S_PlayNamedP6AActoriPKcfi(actor, channel, name, volume, attenuation);
}

bool __wrap__Z9P_TryLockP6AActorib(AActor *activator, int lock, bool remote)
{
	if (!SequenceRecorder.Recording)
		return __real__Z9P_TryLockP6AActorib(activator, lock, remote);
	// Noted before the answer, so refused attempts are listed too.
	SequenceRecorder.LocksTried.push_back(lock);
	return SequenceRecorder.LockOpens;
}

void __wrap__Z15S_SoundAtOriginPKiiifi(const fixed_t *origin, int flags, int id, float volume, int attenuation)
{
	if (!SequenceRecorder.Recording)
		return __real__Z15S_SoundAtOriginPKiiifi(origin, flags, id, volume, attenuation);
	// Copies three coordinates, so origin must point to at least that many values.
	SequenceRecorder.OriginSounds.push_back({id, flags, attenuation, origin[0], origin[1], origin[2]});
}
}

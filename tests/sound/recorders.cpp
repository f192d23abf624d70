// The recorders of the level sound tests: each logs its call while a test
// records and answers as it asks; otherwise the real function runs.
#include "tests/sound/recorders.h"

#include <algorithm>
#include <cstdio>

#include "core/basictypes.h"
#include "game/g_level.h"
#include "sound/s_soundtable.h"

// Stands in for sound functions at link time: with the linker's wrap option, calls to a function
// arrive at its __wrap_ version, and __real_ names the function itself. Each wrapper checks its
// recorder's Recording flag on every call and, when it is off, passes the arguments on unchanged.
// While recording, the real function is not run. SequenceCalls covers playing, halting and asking
// about sounds: plays add to its Playing list, halts erase from it, and queries compare it with
// Now(), so sounds end by the clock without a mixer. SoundRecorder covers definitions and music,
// with answers preset by the test.
class AActor;
class MusInfo;

FSoundRecorder SoundRecorder;
FSequenceCallRecorder SequenceCalls;

namespace
{
// Falls back to the number, as in "#-1" or "#0", for an id without a record. Ids of 0 and below
// are not looked up, which also keeps a negative one from turning into a huge unsigned index.
std::string SoundName(int id)
{
	const FSoundInfo *record = id > 0 ? SoundTable.Record(uint32_t(id)) : nullptr;
	return record != nullptr ? std::string(record->Name.GetChars()) : "#" + std::to_string(id);
}

// The pointer serves only as an identity here; the test's SourceName hook turns it into a readable
// name, and without a hook each source is "?".
std::string NameOf(const void *source)
{
	return SequenceCalls.SourceName ? SequenceCalls.SourceName(source) : "?";
}

// Volume 0.5 and attenuation 1 end the line with " 0.500 1".
void RecordPlay(const char *verb, const void *source, int id, float volume, int attenuation)
{
	char numbers[48];
	snprintf(numbers, sizeof(numbers), " %.3f %d", double(volume), attenuation);
	SequenceCalls.Log.push_back(std::string(verb) + " " + SoundName(id) + " " + NameOf(source) + numbers);
	// Ends at start plus SoundLength: started at 10 with length 35, the sound plays through 44.
	// Entries are added without replacing earlier ones of the same source.
	SequenceCalls.Playing.push_back({source, id, SequenceCalls.Now() + SequenceCalls.SoundLength});
}

// Drops every sound of the source, and logs the halt even when none was playing.
void RecordHalt(const void *source)
{
	SequenceCalls.Log.push_back("halt " + NameOf(source));
	auto &playing = SequenceCalls.Playing;
	playing.erase(std::remove_if(playing.begin(), playing.end(), [&](const auto &p) { return p.Source == source; }),
		playing.end());
}

bool RecordedPlaying(const void *source, int id)
{
	// An id of -1 matches any sound of the source. Entries past their end stay in the list, so the
	// time test is what makes them count as finished.
	for (const auto &p : SequenceCalls.Playing)
		if (p.Source == source && (id == -1 || p.Id == id) && SequenceCalls.Now() < p.Until)
			return true;
	return false;
}
}  // namespace

extern "C" {
// The part after the prefix is the mangled C++ name, which encodes the parameter types: P6AActor
// is a pointer to AActor, PKi a pointer to const int, then i, f and b for int, float and bool. A
// changed signature changes the symbol, so the declaration, the wrapper and the linker option must
// change with it. The C linkage keeps these names from being mangled again.
void __real__Z8S_PlayIdP6AActoriifi(AActor *, int, int, float, int);
void __real__Z15S_LoopedSoundIDP6AActoriifi(AActor *, int, int, float, int);
void __real__Z15S_SoundAtOriginPKiiifi(const fixed_t *, int, int, float, int);
void __real__Z21S_LoopedSoundAtOriginPKiiifi(const fixed_t *, int, int, float, int);
void __real__Z16S_HaltActorSoundP6AActori(AActor *, int);
void __real__Z17S_HaltOriginSoundPKii(const fixed_t *, int);
bool __real__Z21S_IsActorPlayingSoundP6AActorii(AActor *, int, int);
bool __real__Z16S_OriginHasSoundPKii(const fixed_t *, int);
void __real__Z15S_PlayNamedCoreP6AActorPKiiPKcffb(AActor *, const fixed_t *, int, const char *, float, float, bool);

// Logged as "play name source volume attenuation", "loop ..." when looping,
// with the attenuation as the float the by-name core takes.
void __wrap__Z15S_PlayNamedCoreP6AActorPKiiPKcffb(AActor *actor, const fixed_t *origin, int flags, const char *name,
	float volume, float attenuation, bool looping)
{
	if (!SequenceCalls.Recording)
		return __real__Z15S_PlayNamedCoreP6AActorPKiiPKcffb(actor, origin, flags, name, volume, attenuation, looping);
	char numbers[64];
	// The low three bits of the flags are the channel: flags of 11 log as ch3.
	snprintf(numbers, sizeof(numbers), " %.3f %.1f ch%d", double(volume), double(attenuation), flags & 7);
	// The actor wins over the origin. The cast gives both branches a common pointer type.
	const void *source = actor != nullptr ? static_cast<const void *>(actor) : origin;
	SequenceCalls.Log.push_back(std::string(looping ? "loop " : "play ") + (name != nullptr ? name : "(null)") + " " +
		NameOf(source) + numbers);
	// Stored by id, so that the queries, which ask by id, find a sound started by name.
	SequenceCalls.Playing.push_back({source, int(S_SoundIdOf(name)), SequenceCalls.Now() + SequenceCalls.SoundLength});
}

void __wrap__Z8S_PlayIdP6AActoriifi(AActor *actor, int flags, int id, float volume, int attenuation)
{
	if (!SequenceCalls.Recording)
		return __real__Z8S_PlayIdP6AActoriifi(actor, flags, id, volume, attenuation);
	RecordPlay("play", actor, id, volume, attenuation);
}

void __wrap__Z15S_LoopedSoundIDP6AActoriifi(AActor *actor, int flags, int id, float volume, int attenuation)
{
	if (!SequenceCalls.Recording)
		return __real__Z15S_LoopedSoundIDP6AActoriifi(actor, flags, id, volume, attenuation);
	// A loop gets the same end time as a single play, so it too stops counting as playing after
	// SoundLength.
	RecordPlay("loop", actor, id, volume, attenuation);
}

void __wrap__Z15S_SoundAtOriginPKiiifi(const fixed_t *origin, int flags, int id, float volume, int attenuation)
{
	if (!SequenceCalls.Recording)
		return __real__Z15S_SoundAtOriginPKiiifi(origin, flags, id, volume, attenuation);
	// The origin's address is the key: a later halt or query must pass the same pointer to find
	// this sound.
	RecordPlay("play", origin, id, volume, attenuation);
}

void __wrap__Z21S_LoopedSoundAtOriginPKiiifi(const fixed_t *origin, int flags, int id, float volume, int attenuation)
{
	if (!SequenceCalls.Recording)
		return __real__Z21S_LoopedSoundAtOriginPKiiifi(origin, flags, id, volume, attenuation);
	RecordPlay("loop", origin, id, volume, attenuation);
}

void __wrap__Z16S_HaltActorSoundP6AActori(AActor *actor, int channel)
{
	if (!SequenceCalls.Recording)
		return __real__Z16S_HaltActorSoundP6AActori(actor, channel);
	// The channel is not looked at while recording, so halting one channel ends all the actor's
	// sounds.
	RecordHalt(actor);
}

void __wrap__Z17S_HaltOriginSoundPKii(const fixed_t *origin, int channel)
{
	if (!SequenceCalls.Recording)
		return __real__Z17S_HaltOriginSoundPKii(origin, channel);
	RecordHalt(origin);
}

bool __wrap__Z21S_IsActorPlayingSoundP6AActorii(AActor *actor, int channel, int id)
{
	if (!SequenceCalls.Recording)
		return __real__Z21S_IsActorPlayingSoundP6AActorii(actor, channel, id);
	// Matches by source and id on whatever channel; the query leaves no line in the log.
	return RecordedPlaying(actor, id);
}

bool __wrap__Z16S_OriginHasSoundPKii(const fixed_t *origin, int id)
{
	if (!SequenceCalls.Recording)
		return __real__Z16S_OriginHasSoundPKii(origin, id);
	return RecordedPlaying(origin, id);
}

void __real__Z15S_LoadSoundDefsv();
void __real__Z17S_AddLevelSndInfoi(int lump);
void __real__Z13S_ParseSndSeqi(int extraLump);
bool __real__Z13S_SwitchMusicPKcibb(const char *name, int order, bool looping, bool force);
bool __real__Z15I_SongIsPlayingP7MusInfo(MusInfo *song);
void __real__Z11I_SongPauseP7MusInfo(MusInfo *song);
void __real__Z12I_SongResumeP7MusInfo(MusInfo *song);

void __wrap__Z15S_LoadSoundDefsv()
{
	if (!SoundRecorder.Recording)
		return __real__Z15S_LoadSoundDefsv();
	SoundRecorder.Log.push_back("load definitions");
}

void __wrap__Z17S_AddLevelSndInfoi(int lump)
{
	if (!SoundRecorder.Recording)
		return __real__Z17S_AddLevelSndInfoi(lump);
	SoundRecorder.Log.push_back("level definitions");
	// Called after the log entry, so whatever the hook logs comes behind it. The hook may be left
	// unset.
	if (SoundRecorder.LevelSndInfo)
		SoundRecorder.LevelSndInfo(lump);
}

void __wrap__Z13S_ParseSndSeqi(int extraLump)
{
	if (!SoundRecorder.Recording)
		return __real__Z13S_ParseSndSeqi(extraLump);
	// A negative lump means that the level brings no sequences of its own.
	SoundRecorder.Log.push_back(extraLump < 0 ? "sequences" : "sequences and level's");
}

bool __wrap__Z13S_SwitchMusicPKcibb(const char *name, int order, bool looping, bool force)
{
	if (!SoundRecorder.Recording)
		return __real__Z13S_SwitchMusicPKcibb(name, order, looping, force);
	// Name "song", order 0 and both switches on give "music song 0 looping forced".
	SoundRecorder.Log.push_back("music " + std::string(name) + " " + std::to_string(order) + (looping ? " looping" : "") +
		(force ? " forced" : ""));
	// Lets a test play out a failed start as well as a successful one.
	return SoundRecorder.MusicStarts;
}

bool __wrap__Z15I_SongIsPlayingP7MusInfo(MusInfo *song)
{
	if (!SoundRecorder.Recording)
		return __real__Z15I_SongIsPlayingP7MusInfo(song);
	// A preset answer for whichever song is asked about, and not logged.
	return SoundRecorder.SongPlaying;
}

void __wrap__Z11I_SongPauseP7MusInfo(MusInfo *song)
{
	if (!SoundRecorder.Recording)
		return __real__Z11I_SongPauseP7MusInfo(song);
	SoundRecorder.Log.push_back("song paused");
}

void __wrap__Z12I_SongResumeP7MusInfo(MusInfo *song)
{
	if (!SoundRecorder.Recording)
		return __real__Z12I_SongResumeP7MusInfo(song);
	SoundRecorder.Log.push_back("song resumed");
}
}

int FSequenceCallRecorder::Now() const
{
	// A test can supply its own clock; otherwise level time counts. SoundLength is in the same
	// unit as whichever is used.
	return Clock ? Clock() : LevelState.LevelTime;
}

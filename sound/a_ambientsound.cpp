// The ambient-sound thing. Its timing comes from the shared "$ambient"
// record, read afresh at every step, so that a reloaded SNDINFO or a period
// taken from the sample length reaches every emitter of that number.
#include "sound/a_ambientsound.h"

#include <cstdint>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/basictypes.h"
#include "core/farchive.h"
#include "core/m_misc.h"
#include "core/m_random.h"
#include "game/d_net.h"
#include "sound/music/i_soundrenderer.h"
#include "sound/s_ambient.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"

DEFINE_OBJECT_CLASS(AAmbientSound)

FRandomStream AmbientSoundRandom("AmbientSound");

namespace
{
constexpr int32_t MillisecondsPerSecond = 1000;

void SetAmbientSoundDefaults()
{
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP));
	// The actor's own spawn state removes it after a tic; an emitter stays.
	SetDefaultInt(DP_SpawnState, AActor::S_ActorNone);
}

FActorClassInfo AmbientSoundInfo = {&AAmbientSound::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0,
                                    AmbientSoundEditorNumber, nullptr, nullptr, nullptr, SetAmbientSoundDefaults};
FNativeActorClassInfo AmbientSoundEntry(&AmbientSoundInfo);

int32_t CurrentTic()
{
	return Net.GameTicCount;
}

uint32_t TimingOf(const FAmbientSound &record)
{
	return record.Type & AMB_TimingMask;
}

// A draw from 0 up to, not including, the spread of a random sound; a
// spread that is not positive gives 0.
int32_t RandomInterval(const FAmbientSound &record)
{
	const int64_t spread = int64_t(record.PeriodMax) - record.PeriodMin;
	if (spread <= 0)
		return 0;
	return AmbientSoundRandom.NextMod(ClampToInt32(spread));
}

// A sound without timing replays every sample length. An empty sample
// would give 0 and play every tic, so the period is at least one tic.
bool TakePeriodFromSample(FAmbientSound &record)
{
	const uint32_t id = S_SoundIdOf(record.Sound.GetChars());
	FSoundInfo *sound = id != 0 ? SoundTable.Record(id) : nullptr;
	if (sound == nullptr)
		return false;
	SoundRenderer *renderer = I_SoundRenderer();
	if (sound->Sample == nullptr && renderer != nullptr)
		renderer->LoadSample(*sound);
	const uint32_t tics = uint32_t(uint64_t(sound->Length) * TICRATE / MillisecondsPerSecond);
	record.PeriodMin = tics < 1 ? 1 : int32_t(tics > uint32_t(INT32_MAX) ? INT32_MAX : tics);
	return true;
}
}  // namespace

void AAmbientSound::BeginPlay()
{
	AActor::BeginPlay();
	Activate(nullptr);
}

void AAmbientSound::Activate(AActor *activator)
{
	AActor::Activate(activator);
	FAmbientSound *record = AmbientSounds.Find(args[0]);
	if (record == nullptr)
	{
		Destroy();
		return;
	}
	if (Active != 0)
		return;
	const uint32_t timing = TimingOf(*record);
	if (timing == 0 && record->PeriodMin == 0 && !TakePeriodFromSample(*record))
	{
		Destroy();
		return;
	}
	const int32_t now = CurrentTic();
	switch (timing)
	{
	case AMB_Continuous: NextTime = ClampToInt32(int64_t(now) + 1); break;
	case AMB_Periodic: NextTime = ClampToInt32(int64_t(now) + record->PeriodMin); break;
	case AMB_Random:
		NextTime = ClampToInt32(int64_t(now) + record->PeriodMin + RandomInterval(*record));
		break;
	default: NextTime = now; break;
	}
	Active = 1;
}

void AAmbientSound::Deactivate(AActor *activator)
{
	AActor::Deactivate(activator);
	if (Active == 0)
		return;
	Active = 0;
	const FAmbientSound *record = AmbientSounds.Find(args[0]);
	if (record != nullptr && TimingOf(*record) == AMB_Continuous)
		S_HaltActorSound(this, AmbientSoundChannel);
}

void AAmbientSound::Tick()
{
	AActor::Tick();
	if ((ObjectFlags & OF_PendingDestroy) != 0 || Active == 0 || CurrentTic() < NextTime)
		return;
	FAmbientSound *record = AmbientSounds.Find(args[0]);
	if (record == nullptr)
	{
		Destroy();
		return;
	}
	const bool continuous = TimingOf(*record) == AMB_Continuous;
	if (continuous && S_IsActorPlayingSound(this, AmbientSoundChannel, -1))
		return;
	if (record->Sound.IsEmpty())
	{
		Destroy();
		return;
	}
	S_PlayNamedCore(this, nullptr, AmbientSoundChannel, record->Sound.GetChars(), record->Volume,
		record->Attenuation, continuous);
	ScheduleNext(*record);
}

void AAmbientSound::ScheduleNext(const FAmbientSound &record)
{
	int32_t step = 1;
	switch (TimingOf(record))
	{
	case AMB_Continuous: break;
	case AMB_Random: step = ClampToInt32(int64_t(record.PeriodMin) + RandomInterval(record)); break;
	default: step = record.PeriodMin; break;
	}
	if (step < 1)
		step = 1;
	NextTime = ClampToInt32(int64_t(NextTime) + step);
	// A next time far behind (from a savegame, or a loop that waited for
	// its channel) would replay every tic until it caught up: the timing
	// starts again from now instead.
	const int32_t now = CurrentTic();
	if (NextTime <= now)
		NextTime = ClampToInt32(int64_t(now) + step);
}

void AAmbientSound::Serialize(FArchive &arc)
{
	AActor::Serialize(arc);
	arc.SerializeByte(Active);
	int32_t distance = ClampToInt32(int64_t(NextTime) - CurrentTic());
	arc.SerializeInt32(distance);
	if (!arc.IsLoading())
		return;
	Active = Active != 0 ? 1 : 0;
	NextTime = ClampToInt32(int64_t(CurrentTic()) + distance);
}

// Decal animators and their thinkers. Times from DECALDEF are limited to
// non-negative tics and every interpolation is done in 64 bits after the end
// time was checked, so neither a zero length nor a savegame's odd times can
// divide by zero or overflow.
#include "objects/decalanimators.h"

#include <algorithm>
#include <memory>

#include "console/c_print.h"
#include "core/farchive.h"
#include "core/sc_man.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "video/v_palette.h"

// Turns DECALDEF animator blocks into descriptions held by FDecalCatalog and runs the thinkers
// started from them. DECAL_ReadAnimator fills one description; its StartOn later makes a thinker
// for a placed decal and turns the relative tics into absolute level times. A Tick changes its
// decal only after ReadyToTick agrees, takes the starting value from the decal when the animation
// begins, interpolates up to the end time and then destroys the thinker. A combiner has no thinker
// of its own: it passes StartOn to a range of the catalog's shared member list.
DEFINE_OBJECT_CLASS(DDecalThinker, TheDecal)
DEFINE_OBJECT_CLASS(DDecalFader)
DEFINE_OBJECT_CLASS(DDecalStretcher)
DEFINE_OBJECT_CLASS(DDecalSlider)
DEFINE_OBJECT_CLASS(DDecalColorer)

namespace
{
constexpr int32_t MaxAnimatorTics = 0x3FFFFFFF;

int32_t LevelNow()
{
	return LevelState.LevelTime;
}

int32_t TicsOf(double seconds)
{
	const double tics = seconds * DecalTicsPerSecond;
	// The negated comparison sends NaN to 0 along with negative times, so the cast below never
	// sees it. Part tics are cut off: 0.5 seconds is 17.5 tics and becomes 17.
	if (!(tics > 0))
		return 0;
	return int32_t(std::min(tics, double(MaxAnimatorTics)));
}

int32_t After(int32_t base, int32_t tics)
{
	// When a start and an end time both stop at the upper limit they come out equal, which the
	// Tick methods treat as an animation without length.
	return int32_t(std::clamp<int64_t>(int64_t(base) + tics, INT32_MIN, INT32_MAX));
}

fixed_t ScaleOf(double value)
{
	const double scaled = value * 65536.0;
	// Written as a negation so that NaN also ends at the lower limit instead of reaching the cast.
	// A scale of 1.0 is 65536.
	if (!(scaled >= MinDecalScale))
		return MinDecalScale;
	return scaled >= MaxDecalScale ? MaxDecalScale : fixed_t(scaled);
}

fixed_t UnitsOf(double value)
{
	return fixed_t(std::clamp(value * 65536.0, double(INT32_MIN), double(INT32_MAX)));
}

// start + (goal - start) x (now - from) / (to - from), for from <= now < to.
int64_t Between(int64_t start, int64_t goal, int32_t now, int32_t from, int32_t to)
{
	// Callers leave before now reaches to, which keeps the divisor at 1 or more. From 65536 to
	// 131072 over tics 100 to 135, tic 107 gives 65536 + 65536 x 7 / 35 = 78643, with the fraction
	// cut off.
	return start + (goal - start) * (int64_t(now) - from) / (int64_t(to) - from);
}

class FDecalFaderAnim : public FDecalAnimator
{
public:
	using FDecalAnimator::FDecalAnimator;
	DDecalThinker *StartOn(DBaseDecal *decal, FSide *) const override
	{
		auto *fader = new DDecalFader(decal);
		fader->TimeToStartDecay = After(LevelNow(), DecayStart);
		fader->TimeToEndDecay = After(fader->TimeToStartDecay, DecayTime);
		// Makes Tick take the decal's alpha when the fade begins, so a change made to it during
		// the wait still counts.
		fader->StartTrans = -1;
		return fader;
	}
	int32_t DecayStart = 0, DecayTime = 0;
};

class FDecalStretcherAnim : public FDecalAnimator
{
public:
	using FDecalAnimator::FDecalAnimator;
	DDecalThinker *StartOn(DBaseDecal *decal, FSide *) const override
	{
		auto *stretcher = new DDecalStretcher(decal);
		stretcher->TimeToStart = After(LevelNow(), StretchStart);
		stretcher->TimeToStop = After(stretcher->TimeToStart, StretchTime);
		// An axis the block gave no goal still holds -1 and is left alone by Tick.
		stretcher->bStretchX = GoalX >= 0;
		stretcher->bStretchY = GoalY >= 0;
		stretcher->GoalX = GoalX;
		stretcher->GoalY = GoalY;
		stretcher->bStarted = 0;
		return stretcher;
	}
	int32_t StretchStart = 0, StretchTime = 0;
	fixed_t GoalX = -1, GoalY = -1;
};

class FDecalSliderAnim : public FDecalAnimator
{
public:
	using FDecalAnimator::FDecalAnimator;
	DDecalThinker *StartOn(DBaseDecal *decal, FSide *) const override
	{
		auto *slider = new DDecalSlider(decal);
		slider->TimeToStart = After(LevelNow(), SlideStart);
		slider->TimeToStop = After(slider->TimeToStart, SlideTime);
		slider->DistY = DistY;
		slider->bStarted = 0;
		return slider;
	}
	int32_t SlideStart = 0, SlideTime = 0;
	fixed_t DistY = 0;
};

class FDecalColorerAnim : public FDecalAnimator
{
public:
	using FDecalAnimator::FDecalAnimator;
	DDecalThinker *StartOn(DBaseDecal *decal, FSide *) const override
	{
		auto *colorer = new DDecalColorer(decal);
		colorer->TimeToStartDecay = After(LevelNow(), FadeStart);
		colorer->TimeToEndDecay = After(colorer->TimeToStartDecay, FadeTime);
		colorer->StartColor = DDecalColorer::NotTaken;
		colorer->GoalColor = GoalColor & 0xFFFFFF;
		return colorer;
	}
	int32_t FadeStart = 0, FadeTime = 0;
	uint32_t GoalColor = 0;
};

// Holds an index range into the catalog's shared member list rather than pointers to its elements,
// because that list can move in memory as later combiners are read.
class FDecalCombinerAnim : public FDecalAnimator
{
public:
	using FDecalAnimator::FDecalAnimator;
	DDecalThinker *StartOn(DBaseDecal *decal, FSide *side) const override
	{
		const std::vector<FDecalAnimator *> &members = FDecalCatalog::CombinerMembers();
		DDecalThinker *last = nullptr;
		// Every member gets its own thinker on the same decal; the earlier ones run on
		// independently although only the last is returned.
		for (size_t i = FirstMember; i < FirstMember + MemberCount && i < members.size(); ++i)
			last = members[i]->StartOn(decal, side);
		return last;
	}
	size_t FirstMember = 0, MemberCount = 0;
};

// The block's keys until '}': each calls read with its index in keys; an
// unknown one is an error naming the block.
template <typename FRead>
void ReadKeys(FScriptScanner &sc, const char *const *keys, const char *block, FRead read)
{
	sc.SC_ExpectString("{");
	for (;;)
	{
		sc.SC_RequireString();
		if (sc.SC_TokenIs("}"))
			return;
		const int key = sc.SC_MatchAny(keys);
		if (key < 0)
			sc.SC_RaiseScriptError("Unknown %s parameter '%s'", block, sc.TokenText);
		// The callback has to consume the key's value, or the loop would take that value for the
		// next key.
		read(key);
	}
}

double ReadFloat(FScriptScanner &sc)
{
	sc.SC_RequireFloat();
	return sc.FloatValue;
}

// A missing key leaves its time at 0, so a fader without DecayTime removes the decal as soon as
// DecayStart has passed.
void ReadFader(FScriptScanner &sc, FNameRef name)
{
	static const char *const keys[] = {"DecayStart", "DecayTime", nullptr};
	auto fader = std::make_unique<FDecalFaderAnim>(name);
	ReadKeys(sc, keys, "fader", [&](int key) {
		(key == 0 ? fader->DecayStart : fader->DecayTime) = TicsOf(ReadFloat(sc));
	});
	FDecalCatalog::AddAnimator(std::move(fader));
}

void ReadStretcher(FScriptScanner &sc, FNameRef name)
{
	static const char *const keys[] = {"StretchStart", "StretchTime", "GoalX", "GoalY", nullptr};
	auto stretcher = std::make_unique<FDecalStretcherAnim>(name);
	ReadKeys(sc, keys, "stretcher", [&](int key) {
		const double value = ReadFloat(sc);
		// The case numbers are positions in keys, so both have to change together.
		switch (key)
		{
		case 0: stretcher->StretchStart = TicsOf(value); break;
		case 1: stretcher->StretchTime = TicsOf(value); break;
		case 2: stretcher->GoalX = ScaleOf(value); break;
		default: stretcher->GoalY = ScaleOf(value); break;
		}
	});
	// With no goal on either axis there is nothing to animate: the block is parsed but adds
	// nothing, and the name still finds an earlier animator, if there is one.
	if (stretcher->GoalX >= 0 || stretcher->GoalY >= 0)
		FDecalCatalog::AddAnimator(std::move(stretcher));
}

void ReadSlider(FScriptScanner &sc, FNameRef name)
{
	static const char *const keys[] = {"SlideStart", "SlideTime", "DistY", "DistX", nullptr};
	auto slider = std::make_unique<FDecalSliderAnim>(name);
	ReadKeys(sc, keys, "slider", [&](int key) {
		const double value = ReadFloat(sc);
		switch (key)
		{
		case 0: slider->SlideStart = TicsOf(value); break;
		case 1: slider->SlideTime = TicsOf(value); break;
		case 2: slider->DistY = UnitsOf(value); break;
		// The value was already read above, so parsing goes on cleanly at the next key.
		default: C_Print("DistX in slider decal %s is unsupported\n", name.GetText()); break;
		}
	});
	if (slider->DistY != 0)
		FDecalCatalog::AddAnimator(std::move(slider));
}

void ReadColorer(FScriptScanner &sc, FNameRef name)
{
	static const char *const keys[] = {"FadeStart", "FadeTime", "Color", nullptr};
	auto colorer = std::make_unique<FDecalColorerAnim>(name);
	ReadKeys(sc, keys, "color changer", [&](int key) {
		if (key == 2)
		{
			// Color takes a word instead of a number, so it has to return before the time
			// assignment below reads a float.
			sc.SC_RequireString();
			colorer->GoalColor = V_ParseColorName(&sc, sc.TokenText) & 0xFFFFFF;
			return;
		}
		(key == 0 ? colorer->FadeStart : colorer->FadeTime) = TicsOf(ReadFloat(sc));
	});
	FDecalCatalog::AddAnimator(std::move(colorer));
}

void ReadCombiner(FScriptScanner &sc, FNameRef name)
{
	std::vector<FDecalAnimator *> &members = FDecalCatalog::CombinerMembers();
	auto combiner = std::make_unique<FDecalCombinerAnim>(name);
	// Members of all combiners lie end to end in one list. If it holds 5 entries and this block
	// names 3, the range is 5 to 7.
	combiner->FirstMember = members.size();
	sc.SC_ExpectString("{");
	for (;;)
	{
		sc.SC_RequireString();
		if (sc.SC_TokenIs("}"))
			break;
		// Only animators added before this point can be named, and the combiner is added after its
		// block. It therefore cannot contain itself, and the recursion in StartOn ends.
		FDecalAnimator *member = FDecalCatalog::FindAnimator(sc.TokenText);
		if (member == nullptr)
			sc.SC_RaiseScriptError("Undefined animator %s", sc.TokenText);
		members.push_back(member);
		++combiner->MemberCount;
	}
	if (combiner->MemberCount > 0)
		FDecalCatalog::AddAnimator(std::move(combiner));
}

// The same calls save and load, so the order of fields here and in the Serialize methods is the
// savegame layout.
void ArchiveTimes(FArchive &arc, int32_t &start, int32_t &end)
{
	arc.SerializeInt32(start).SerializeInt32(end);
}
}  // namespace

void DECAL_ReadAnimator(FScriptScanner &sc, EDecalAnimatorKind kind)
{
	sc.SC_RequireString();
	// The name is taken before the block is read, since later tokens replace TokenText. The caller
	// has consumed only the keyword.
	const FNameRef name(sc.TokenText);
	switch (kind)
	{
	case DECALANIM_Fader: ReadFader(sc, name); return;
	case DECALANIM_Stretcher: ReadStretcher(sc, name); return;
	case DECALANIM_Slider: ReadSlider(sc, name); return;
	case DECALANIM_Colorer: ReadColorer(sc, name); return;
	case DECALANIM_Combiner: ReadCombiner(sc, name); return;
	}
}

void DDecalThinker::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.ArchiveObjectRef(TheDecal);
}

// The missing decal is tested first, so an orphaned thinker ends even while it waits or time is
// frozen. On false the caller must return without touching TheDecal or the thinker's state.
bool DDecalThinker::ReadyToTick(int32_t startTime)
{
	if (TheDecal == nullptr)
	{
		Destroy();
		return false;
	}
	if (LevelNow() < startTime)
		return false;
	return (LevelState.Flags2 & LEVEL2_TimeFreeze) == 0;
}

void DDecalFader::Tick()
{
	if (!ReadyToTick(TimeToStartDecay))
		return;
	const int32_t now = LevelNow();
	// This also catches a fade without length, which would divide by zero below.
	if (now >= TimeToEndDecay)
	{
		TheDecal->Destroy();
		Destroy();
		return;
	}
	if (StartTrans == -1)
		StartTrans = TheDecal->Alpha;
	// Alpha follows the time left. From 32768 over tics 100 to 135, tic 107 leaves 28 of 35 tics
	// and gives 26214.
	TheDecal->Alpha = fixed_t(int64_t(StartTrans) * (int64_t(TimeToEndDecay) - now) /
	                          (int64_t(TimeToEndDecay) - TimeToStartDecay));
}

void DDecalFader::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	ArchiveTimes(arc, TimeToStartDecay, TimeToEndDecay);
	arc.SerializeInt32(StartTrans);
}

void DDecalStretcher::Tick()
{
	if (!ReadyToTick(TimeToStart))
		return;
	const int32_t now = LevelNow();
	if (now >= TimeToStop)
	{
		// Sets the goals exactly, whatever the interpolation had rounded to, and needs no start
		// values, so it also serves a stretch without length.
		if (bStretchX)
			TheDecal->ScaleX = GoalX;
		if (bStretchY)
			TheDecal->ScaleY = GoalY;
		Destroy();
		return;
	}
	// The start scales are taken once; interpolating from the already changed scale would compound
	// the movement each tic.
	if (!bStarted)
	{
		bStarted = 1;
		StartX = TheDecal->ScaleX;
		StartY = TheDecal->ScaleY;
	}
	if (bStretchX)
		TheDecal->ScaleX = fixed_t(Between(StartX, GoalX, now, TimeToStart, TimeToStop));
	if (bStretchY)
		TheDecal->ScaleY = fixed_t(Between(StartY, GoalY, now, TimeToStart, TimeToStop));
}

void DDecalStretcher::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	ArchiveTimes(arc, TimeToStart, TimeToStop);
	arc.SerializeInt32(GoalX).SerializeInt32(StartX).SerializeByte(bStretchX);
	arc.SerializeInt32(GoalY).SerializeInt32(StartY).SerializeByte(bStretchY).SerializeByte(bStarted);
}

void DDecalSlider::Tick()
{
	if (!ReadyToTick(TimeToStart))
		return;
	// Taken before the end test, unlike in the stretcher, because the final position is also
	// relative to StartY; a slide without length still moves by DistY.
	if (!bStarted)
	{
		bStarted = 1;
		StartY = TheDecal->Z;
	}
	const int32_t now = LevelNow();
	if (now < TimeToStop)
	{
		// With DistY -327680 over tics 100 to 135, tic 107 has moved the decal by -65536, one unit
		// down.
		TheDecal->Z = fixed_t(StartY + int64_t(DistY) * (int64_t(now) - TimeToStart) /
		                                   (int64_t(TimeToStop) - TimeToStart));
		return;
	}
	TheDecal->Z = fixed_t(int64_t(StartY) + DistY);
	Destroy();
}

void DDecalSlider::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	ArchiveTimes(arc, TimeToStart, TimeToStop);
	arc.SerializeInt32(DistY).SerializeInt32(StartY).SerializeByte(bStarted);
}

void DDecalColorer::Tick()
{
	// Runs ahead of the time checks, so a decal without the fill flag loses its thinker even
	// before the start time. A null decal falls through to ReadyToTick, which ends the thinker.
	if (TheDecal != nullptr && (TheDecal->RenderStyle & DecalStyleFillFlag) == 0)
	{
		Destroy();
		return;
	}
	if (!ReadyToTick(TimeToStartDecay))
		return;
	const int32_t now = LevelNow();
	if (now >= TimeToEndDecay)
	{
		TheDecal->SetTint(GoalColor);
		Destroy();
		return;
	}
	if (StartColor == NotTaken)
	{
		StartColor = TheDecal->AlphaColor & 0xFFFFFF;
		// Nothing would change, so the thinker ends early instead of idling until the end time.
		if (StartColor == GoalColor)
		{
			Destroy();
			return;
		}
	}
	int channel[3];
	for (int c = 0; c < 3; ++c)
	{
		// Shifts of 16, 8 and 0 pick red, green and blue. Between works on signed 64-bit values,
		// so a channel may fall as well as rise.
		const int shift = 16 - 8 * c;
		channel[c] = int(Between((StartColor >> shift) & 0xFF, (GoalColor >> shift) & 0xFF, now, TimeToStartDecay,
		                         TimeToEndDecay));
	}
	TheDecal->SetTint(channel[0], channel[1], channel[2]);
}

void DDecalColorer::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	ArchiveTimes(arc, TimeToStartDecay, TimeToEndDecay);
	for (uint32_t *color : {&StartColor, &GoalColor})
	{
		// Bytes go out highest first, which makes the layout independent of the machine's byte
		// order. When saving, the rebuilt value equals the old one.
		uint8_t parts[4] = {uint8_t(*color >> 24), uint8_t(*color >> 16), uint8_t(*color >> 8), uint8_t(*color)};
		for (uint8_t &part : parts)
			arc.SerializeByte(part);
		*color = uint32_t(parts[0]) << 24 | uint32_t(parts[1]) << 16 | uint32_t(parts[2]) << 8 | parts[3];
	}
	// Only the marker 0xFF means "not taken"; any other marker byte is
	// dropped so that the comparisons with the decal's RGB hold.
	if (arc.IsLoading())
	{
		StartColor = (StartColor >> 24) == 0xFF ? NotTaken : StartColor & 0xFFFFFF;
		GoalColor &= 0xFFFFFF;
	}
}

// What the actor tests share: a small monster lineage (imp, imp lord, imp
// king), a barrel that is no monster, items that do and do not leave their
// owner's chain when destroyed, hand-made label trees, and a fixture that
// links the classes to their records, builds their defaults and puts all of
// it back, actors included, when the test ends.
#pragma once

#include <cstdint>
#include <vector>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/m_random.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "tests/support/scopedstate.h"

// The bytes a random stream seeded so gives, and its seed after that many
// draws, by the stream's documented formula: written apart from the stream
// itself, so that a wrong step on either side shows.
inline std::vector<int> StreamDraws(uint32_t seed, int count)
{
	std::vector<int> bytes;
	for (int i = 0; i < count; ++i)
	{
		bytes.push_back(int((seed >> 20) & 0xFF));
		seed = seed * 1664525u + 221297u;
	}
	return bytes;
}

inline uint32_t StreamSeedAfter(uint32_t seed, int draws)
{
	for (int i = 0; i < draws; ++i)
		seed = seed * 1664525u + 221297u;
	return seed;
}

// Puts every random stream's seed back as it was when the test ends.
inline void KeepEveryStreamSeed(FScopedState &state)
{
	std::vector<uint32_t> seeds;
	for (FRandomStream *stream = FRandomStream::GetFirst(); stream != nullptr; stream = stream->GetNext())
		seeds.push_back(stream->GetSeed());
	state.OnExit([seeds] {
		size_t i = 0;
		for (FRandomStream *stream = FRandomStream::GetFirst(); stream != nullptr && i < seeds.size();
		     stream = stream->GetNext())
			stream->SetSeed(seeds[i++]);
	});
}

class ATestImp : public AActor
{
	DECLARE_OBJECT_CLASS(ATestImp, AActor)
};

class ATestImpLord : public ATestImp
{
	DECLARE_OBJECT_CLASS(ATestImpLord, ATestImp)
};

class ATestImpKing : public ATestImpLord
{
	DECLARE_OBJECT_CLASS(ATestImpKing, ATestImpLord)
};

class ATestBarrel : public AActor
{
	DECLARE_OBJECT_CLASS(ATestBarrel, AActor)
};

// An item whose destruction takes it out of its owner's chain, as items do.
class ATestKeepsake : public AInventory
{
	DECLARE_OBJECT_CLASS(ATestKeepsake, AInventory)
};

// A faulty item: its destruction skips leaving its owner's chain.
class ATestStrayItem : public AInventory
{
	DECLARE_OBJECT_CLASS(ATestStrayItem, AInventory)
public:
	void Destroy() override;
};

constexpr int32_t ImpStateCount = 3;
extern FActorState ImpStates[ImpStateCount];
extern FActorClassInfo ImpInfo, ImpLordInfo, ImpKingInfo, BarrelInfo, KeepsakeInfo;

// A label of a hand-made tree: name, state, sub-labels.
struct FLabelSpec
{
	int32_t Name;
	FActorState *State;
	std::vector<FLabelSpec> Children;
};

// A label level in the stored order (by name index); null for no labels.
FActorStateLabels *MakeLabels(std::vector<FLabelSpec> specs);

// The level becomes one sector from floor to ceiling (map units) under
// every point; the caller holds Level.
void MakeOneSectorLevel(int32_t floor, int32_t ceiling);

// A class by name: the program's own when it has one, else one derived
// from the imp for the test program's lifetime.
FObjectClass *ClassNamedOrDerived(const char *name);

class FActorFixture
{
public:
	FActorFixture();
	~FActorFixture();
	FActorFixture(const FActorFixture &) = delete;
	FActorFixture &operator=(const FActorFixture &) = delete;

	template <typename T = AActor>
	T *Spawn(FObjectClass &type)
	{
		return static_cast<T *>(type.CreateObject());
	}
	template <typename T>
	T *Spawn()
	{
		return Spawn<T>(T::StaticClass);
	}
	// Gives the class a hand-made label tree until the fixture goes.
	void SetLabels(FActorClassInfo &info, std::vector<FLabelSpec> specs);
	// Seeds a named random stream until the fixture goes.
	FRandomStream *Seeded(const char *name, uint32_t seed)
	{
		FRandomStream *stream = FRandomStream::FindStream(name);
		const uint32_t saved = stream->GetSeed();
		State.OnExit([stream, saved] { stream->SetSeed(saved); });
		stream->SetSeed(seed);
		return stream;
	}

	FScopedState State;
};

// A field of a class's default instance, which is never constructed.
template <typename T>
DEFAULTS_ACCESS T DefaultField(const FObjectClass &type, T AActor::*field)
{
	return reinterpret_cast<const AActor *>(type.Defaults)->*field;
}
// The same field to change what new instances start with; the fixture frees
// the built defaults when it goes.
template <typename T>
DEFAULTS_ACCESS T &DefaultFieldToChange(FObjectClass &type, T AActor::*field)
{
	return reinterpret_cast<AActor *>(type.Defaults)->*field;
}

// FArchive: object graphs, names, sprites, strings and plain values as a byte
// stream and back, the same Serialize code serving both directions.
//
// Each object, class, name and sprite goes out in full the first time an
// archive meets it and by number afterwards, so shared references and cycles
// come back as they were. Multi-byte values are big-endian. Everything read is
// outside data: every number is checked before it indexes or sizes anything,
// and every failure is a recoverable error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/fcompressedfile.h"
#include "core/name.h"
#include "core/refstring.h"

class DObject;
class FObjectClass;
struct FUserCmd;

// The all-ones pointer that some fields use as a marker; archived as code 44.
inline DObject *ArchiveMarkerObject()
{
	return reinterpret_cast<DObject *>(~uintptr_t(0));
}

// What the archive knows of the world above core, registered by the owners
// during static initialisation: the players' bodies (game) and the sprite
// names (render). Without them no object is a player's body and there are no
// sprites to name.
struct FArchivePlayerHooks
{
	// The player whose current body the object is, or -1.
	int (*PlayerOfBody)(DObject *object) = nullptr;
	// Whether the object is the current body of any player.
	bool (*IsSomePlayersBody)(const DObject *object) = nullptr;
	// The class every travelling body is of.
	FObjectClass *(*TravelBodyClass)() = nullptr;
	// The player's current body (null when none), and setting it.
	DObject *(*CurrentBody)(int player) = nullptr;
	void (*SetCurrentBody)(int player, DObject *body) = nullptr;
	// Called on a stored body that stood in for the current one, just before
	// it is destroyed: whatever it carried is handed back to it first.
	void (*ReleaseStoredBody)(DObject *stored) = nullptr;
};

struct FArchiveSpriteHooks
{
	uint32_t (*Count)() = nullptr;
	// The sprite's four-character name (not terminated).
	const char *(*Name)(uint32_t sprite) = nullptr;
	// The sprites before skins added theirs.
	uint32_t (*StandardCount)() = nullptr;
};

// The packed index an array pointer is written as when it is null.
constexpr uint32_t NullArrayIndex = 0xFFFFFFFF;

class FArchive
{
public:
	static void SetPlayerHooks(const FArchivePlayerHooks &hooks);
	static void SetSpriteHooks(const FArchiveSpriteHooks &hooks);

	// Attaches to the file, whose mode decides the direction.
	explicit FArchive(FFile &file);
	virtual ~FArchive();

	FArchive(const FArchive &) = delete;
	FArchive &operator=(const FArchive &) = delete;

	// Closes the file (which commits a written one) and detaches it.
	void Close();

	virtual void Write(const void *memory, uint32_t length);
	virtual void Read(void *memory, uint32_t length);

	bool IsLoading() const { return Loading; }
	bool IsStoring() const { return Storing; }
	bool IsPersistent() const { return Persistent; }
	// Set by the snapshot reader when a level is entered with travelling
	// players: stored player bodies then resolve to the players' current ones.
	void SetPlayerTravel(bool travel) { PlayerTravel = travel; }
	bool IsPlayerTravel() const { return PlayerTravel; }

	// The bytes the file still holds for reading.
	uint32_t BytesLeft() const;

	FArchive &SerializeByte(uint8_t &value);
	FArchive &SerializeByte(int8_t &value);
	FArchive &SerializeInt16(uint16_t &value);
	FArchive &SerializeInt16(int16_t &value);
	FArchive &SerializeInt32(uint32_t &value);
	FArchive &SerializeInt32(int32_t &value);
	FArchive &SerializeInt64(uint64_t &value);
	FArchive &SerializeInt64(int64_t &value);
	// Through the 32-bit form, bit pattern unchanged.
	FArchive &SerializeFloat(float &value);

	// 7 bits per byte, least significant group first.
	void WritePackedCount(uint32_t count);
	uint32_t ReadPackedCount();

	// Null is the count 0 alone.
	void WriteString(const char *text);
	// Reading the count 0 gives the empty string.
	FArchive &SerializeString(FRefString &text);
	// An owned new[] string; reading the count 0 gives null. The old string
	// is freed.
	FArchive &SerializeCString(char *&text);

	void WriteNameRef(const char *text);
	// Null for a null name; otherwise valid until the next name is read.
	const char *ReadNameRef();
	FArchive &SerializeName(FNameRef &name);

	void WriteSpriteCode(uint32_t sprite);
	uint32_t ReadSpriteCode();

	void WriteClassRef(const FObjectClass *type);
	FObjectClass *ReadClassRef();
	FArchive &SerializeClass(FObjectClass *&type);

	// An object pointer whose object must be of the expected class or derive
	// from it.
	FArchive &ArchiveObjectRef(DObject *&object, const FObjectClass *expected);
	// The marker is no object: it passes between the pointer types as bits.
	template <class T> FArchive &ArchiveObjectRef(T *&object)
	{
		const bool marker = reinterpret_cast<uintptr_t>(object) == ~uintptr_t(0);
		DObject *plain = marker ? ArchiveMarkerObject() : object;
		ArchiveObjectRef(plain, &T::StaticClass);
		if (!Loading)
			return *this;
		object = plain == ArchiveMarkerObject() ? reinterpret_cast<T *>(~uintptr_t(0)) : static_cast<T *>(plain);
		return *this;
	}

	// A pointer into an array of count elements, or null (written as
	// NullArrayIndex).
	template <class T> FArchive &SerializeArrayPointer(T *base, T *&pointer, uint32_t count)
	{
		void *plain = pointer;
		SerializeArrayPointerRaw(base, plain, sizeof(T), count);
		pointer = static_cast<T *>(plain);
		return *this;
	}
	void SerializeArrayPointerRaw(void *base, void *&pointer, size_t elementSize, uint32_t count);

	// One length byte and the packed form against an all-zero command.
	FArchive &ArchiveUserCmd(FUserCmd &cmd);

	// After a failed read: destroys every object this archive created that
	// is not a player's current body. Call before the archive goes away.
	void DestroyObjectsRead();

	uint32_t ObjectCount() const { return ObjectCountValue; }

protected:
	void BindToFile(FFile &file);

private:
	struct FObjectEntry
	{
		DObject *Object;
		int32_t HashNext;
		bool Created;  // made by this archive while reading
	};
	struct FNameEntry
	{
		uint32_t StringStart;
		int32_t HashNext;
	};
	struct FClassPair
	{
		FObjectClass *Type;    // the class with archive number k
		int32_t ArchiveIndex;  // the archive number of the class with class index k
	};

	static constexpr int HashSize = 137;

	void WriteObject(DObject *object);
	void ReadObject(DObject *&object, const FObjectClass *expected);
	FObjectClass *ReadStoredClass(bool byName, const FObjectClass *expected);
	FObjectClass *ReadClassNumber();
	FObjectClass *ReadClassName();
	void CheckSerialized(DObject *object);
	uint32_t MapObject(DObject *object, bool created);
	int32_t FindObjectIndex(const DObject *object) const;
	uint32_t AddClass(const FObjectClass *type);
	int32_t FindName(const char *text) const;
	uint32_t AddName(const char *text, size_t length);
	// A string's length before reading it, bounded by the file.
	uint32_t ReadStringLength();
	void FreeMaps();

	bool Persistent = false;
	bool Loading = false;
	bool Storing = false;
	bool PlayerTravel = false;
	FFile *File = nullptr;

	uint32_t ObjectCountValue = 0;
	uint32_t ObjectMapCapacity = 0;
	uint32_t ClassCount = 0;
	uint32_t ClassMapSize = 0;
	FClassPair *ClassMap = nullptr;
	FObjectEntry *ObjectMap = nullptr;
	int32_t ObjectHash[HashSize];

	FNameEntry *NameEntries = nullptr;
	uint32_t NameCount = 0;
	uint32_t NameCapacity = 0;
	char *NameStorage = nullptr;
	uint32_t NameStorageLength = 0;
	uint32_t NameStorageCapacity = 0;
	int32_t NameHash[HashSize];

	int32_t *SpriteMap = nullptr;
	uint32_t SpriteMapSize = 0;
	uint32_t SpriteCount = 0;
};

// The chunk file an FPNGChunkArchive owns; a base of its own so that it is
// built before the archive attaches to it.
struct FPNGChunkFileHolder
{
	FPNGChunkFileHolder(FILE *file, uint32_t id) : Chunk(file, id) {}
	FPNGChunkFileHolder(FILE *file, uint32_t id, uint32_t length) : Chunk(file, id, length) {}
	FPNGChunkFile Chunk;
};

// An archive over one chunk of a PNG stream. Reading takes the chunk's bytes
// straight from the stream at its position; the caller's reader must take its
// position back from the stream afterwards.
class FPNGChunkArchive : private FPNGChunkFileHolder, public FArchive
{
public:
	FPNGChunkArchive(FILE *file, uint32_t id);
	FPNGChunkArchive(FILE *file, uint32_t id, uint32_t chunkLength);
	// Closes the archive, which writes the chunk when writing. Close() first
	// to hear of a failed write: here it can only leave the stream's error
	// flag set for the stream's owner to find.
	~FPNGChunkArchive() override;
};

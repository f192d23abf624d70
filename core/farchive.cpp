// The archive: plain values, counts, strings, names, sprites, classes and
// object graphs over an FFile, and the archive over one PNG chunk.
//
// Objects enter the object map before their fields are serialised, so a field
// that points back at its own object (or anything that does) goes out as a
// number. On reading, every number is checked against what has been read so
// far, every class against the class expected, and every length against the
// bytes left, so a forged archive ends in a recoverable error and never in a
// wild pointer or an allocation sized by a stored value.
#include "core/farchive.h"

#include <cstdlib>
#include <cstring>
#include <exception>

#include "core/dobject.h"
#include "core/m_alloc.h"
#include "core/m_bytereader.h"
#include "core/m_error.h"
#include "core/m_print.h"
#include "core/namehash.h"
#include "core/objectclass.h"

namespace
{
// WriteClassRef and ReadClassRef use these codes. Object records don't: their own code already
// says whether a class number or a class name follows.
enum EClassCode : uint8_t
{
	CLASS_Number = 0,
	CLASS_New = 1,
	CLASS_Null = 2,
};

// One byte tells two things about a new object: whether its class is already numbered, and whether
// it is a player's body. The player forms carry a byte with the player number between the code and
// the class.
enum EObjectCode : uint8_t
{
	OBJ_NewKnownClass = 1,
	OBJ_NewNewClass = 2,
	OBJ_Old = 3,
	OBJ_Null = 4,
	OBJ_PlayerKnownClass = 5,
	OBJ_PlayerNewClass = 6,
	OBJ_Marker = 44,
};

enum ENameCode : uint8_t
{
	NAME_New = 27,
	NAME_Old = 28,
	NAME_Null = 33,
};

enum ESpriteCode : uint8_t
{
	SPRITE_New = 11,
	SPRITE_Old = 12,
};

constexpr uint32_t FirstObjectMapCapacity = 1024;

// The divisor has to equal FArchive::HashSize, because the result indexes ObjectHash without a
// check.
uint32_t HashObject(const DObject *object)
{
	return uint32_t(reinterpret_cast<uintptr_t>(object) % 137);
}

// Other files register their hooks during static initialisation, in no fixed order. constinit
// gives these tables their null values before any of that runs, so no later initialiser can wipe a
// registration.
constinit FArchivePlayerHooks PlayerHooks;
constinit FArchiveSpriteHooks SpriteHooks;

int PlayerOfBody(DObject *object)
{
	return PlayerHooks.PlayerOfBody != nullptr ? PlayerHooks.PlayerOfBody(object) : -1;
}

bool IsSomePlayersBody(const DObject *object)
{
	return PlayerHooks.IsSomePlayersBody != nullptr && PlayerHooks.IsSomePlayersBody(object);
}

uint32_t SpriteTableCount()
{
	return SpriteHooks.Count != nullptr ? SpriteHooks.Count() : 0;
}

[[noreturn]] void RaiseWrongClass(const FObjectClass *expected, const FObjectClass *found)
{
	I_RaiseError("Expected to extract an object of type '%s'.\nFound one of type '%s' instead.\n",
	             expected->TypeName.GetText(), found->TypeName.GetText());
}

// Makes room for needed elements, growing by half so that repeated appends stay cheap. From
// capacity 0 a need of 1 gives 16, then a need of 17 gives 24, while a need of 100 gives exactly
// 100. The sum is done in 64 bits so that it can't wrap. The block may move, so pointers into it
// don't survive a call that grows it.
template <class T> void GrowArray(T *&items, uint32_t &capacity, uint32_t needed)
{
	if (needed <= capacity)
		return;
	uint64_t size = capacity < 16 ? 16 : uint64_t(capacity) + capacity / 2;
	if (size < needed)
		size = needed;
	items = static_cast<T *>(M_ReallocChecked(items, size_t(size) * sizeof(T)));
	capacity = uint32_t(size);
}
}  // namespace

// ---------------------------------------------------------------------------
// Attaching and closing

FArchive::FArchive(FFile &file)
{
	BindToFile(file);
}

FArchive::~FArchive()
{
	// While an error unwinds, the file must not be committed: its owner
	// throws the partial content away.
	if (std::uncaught_exceptions() > 0)
		File = nullptr;
	// An exception that left a destructor would end the program, so a failing close is swallowed
	// here. Code that must know whether the commit worked calls Close() itself beforehand.
	try
	{
		Close();
	}
	catch (const CRecoverableError &)
	{
		// Nothing can be reported from a destructor.
	}
	FreeMaps();
}

void FArchive::BindToFile(FFile &file)
{
	// Relies on the map pointers being either owned or null; the member initialisers provide the
	// nulls for the first call.
	FreeMaps();
	File = &file;
	Persistent = file.IsDurable();
	Storing = file.OpenMode() == FFile::EWriting;
	Loading = !Storing;
	// Binding resets this flag, so SetPlayerTravel has to be called after the archive is attached.
	PlayerTravel = false;

	ObjectCountValue = 0;
	ObjectMapCapacity = FirstObjectMapCapacity;
	ObjectMap = static_cast<FObjectEntry *>(M_AllocChecked(sizeof(FObjectEntry) * ObjectMapCapacity));
	for (int32_t &bucket : ObjectHash)
		bucket = -1;

	const FClassList classes = FObjectClass::AllClasses();
	ClassCount = 0;
	ClassMapSize = classes.Size();
	ClassMap = static_cast<FClassPair *>(M_AllocChecked(sizeof(FClassPair) * (ClassMapSize != 0 ? ClassMapSize : 1)));
	// The two columns of ClassMap are indexed differently. If the first class archived has class
	// index 7, ClassMap[0].Type points to it and ClassMap[7].ArchiveIndex is 0.
	for (uint32_t i = 0; i < ClassMapSize; ++i)
		ClassMap[i] = {nullptr, -1};

	NameCount = NameCapacity = NameStorageLength = NameStorageCapacity = 0;
	for (int32_t &bucket : NameHash)
		bucket = -1;

	SpriteCount = 0;
	// The size is fixed at binding. The sprite table may have another count later, which is why
	// WriteSpriteCode tests against both.
	SpriteMapSize = SpriteTableCount();
	SpriteMap = static_cast<int32_t *>(M_AllocChecked(sizeof(int32_t) * (SpriteMapSize != 0 ? SpriteMapSize : 1)));
	for (uint32_t i = 0; i < SpriteMapSize; ++i)
		SpriteMap[i] = -1;
}

void FArchive::SetPlayerHooks(const FArchivePlayerHooks &hooks)
{
	PlayerHooks = hooks;
}

void FArchive::SetSpriteHooks(const FArchiveSpriteHooks &hooks)
{
	SpriteHooks = hooks;
}

// Leaves the pointers null so that it can run again, but keeps the object, class, name and sprite
// counts. Those describe maps that are gone until BindToFile resets them.
void FArchive::FreeMaps()
{
	free(ClassMap);
	free(ObjectMap);
	free(NameEntries);
	free(NameStorage);
	free(SpriteMap);
	ClassMap = nullptr;
	ObjectMap = nullptr;
	NameEntries = nullptr;
	NameStorage = nullptr;
	SpriteMap = nullptr;
	ObjectMapCapacity = ClassMapSize = SpriteMapSize = 0;
	NameCapacity = NameStorageCapacity = 0;
}

void FArchive::Close()
{
	if (File == nullptr)
		return;
	FFile *file = File;
	// Detached before closing: if file->Close() raises, the destructor's later call finds null and
	// doesn't close the same file twice.
	File = nullptr;
	file->Close();
	C_DebugPrint("Processed %u objects\n", ObjectCountValue);
}

void FArchive::Write(const void *memory, uint32_t length)
{
	// File is null once the archive is closed, so a late write ends in an error instead of a call
	// through a null pointer.
	if (File == nullptr)
		I_RaiseError("Tried to write to reading cfile");
	File->Write(memory, length);
}

void FArchive::Read(void *memory, uint32_t length)
{
	if (File == nullptr)
		I_RaiseError("Tried to read from writing cfile");
	File->Read(memory, length);
}

uint32_t FArchive::BytesLeft() const
{
	// A detached archive reports 0, so ReadStringLength then rejects any string that isn't null or
	// empty.
	return File != nullptr ? File->BytesLeft() : 0;
}

// ---------------------------------------------------------------------------
// Plain values, big-endian

FArchive &FArchive::SerializeByte(uint8_t &value)
{
	if (Storing)
		Write(&value, 1);
	else
		Read(&value, 1);
	return *this;
}

FArchive &FArchive::SerializeByte(int8_t &value)
{
	// The signed forms borrow the unsigned ones. When storing, the assignment back puts the same
	// bits into value, so it is unchanged.
	uint8_t bits = uint8_t(value);
	SerializeByte(bits);
	value = int8_t(bits);
	return *this;
}

FArchive &FArchive::SerializeInt16(uint16_t &value)
{
	uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
	if (Storing)
	{
		Write(bytes, 2);
		return *this;
	}
	Read(bytes, 2);
	value = FBoundedReader::LoadBE16(bytes);
	return *this;
}

FArchive &FArchive::SerializeInt16(int16_t &value)
{
	uint16_t bits = uint16_t(value);
	SerializeInt16(bits);
	value = int16_t(bits);
	return *this;
}

FArchive &FArchive::SerializeInt32(uint32_t &value)
{
	uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
	if (Storing)
	{
		Write(bytes, 4);
		return *this;
	}
	Read(bytes, 4);
	value = FBoundedReader::LoadBE32(bytes);
	return *this;
}

FArchive &FArchive::SerializeInt32(int32_t &value)
{
	uint32_t bits = uint32_t(value);
	SerializeInt32(bits);
	value = int32_t(bits);
	return *this;
}

FArchive &FArchive::SerializeInt64(uint64_t &value)
{
	uint32_t high = uint32_t(value >> 32);
	uint32_t low = uint32_t(value);
	// The high word goes first, which keeps the eight bytes big-endian as a whole.
	SerializeInt32(high).SerializeInt32(low);
	value = uint64_t(high) << 32 | low;
	return *this;
}

FArchive &FArchive::SerializeInt64(int64_t &value)
{
	uint64_t bits = uint64_t(value);
	SerializeInt64(bits);
	value = int64_t(bits);
	return *this;
}

FArchive &FArchive::SerializeFloat(float &value)
{
	uint32_t bits;
	memcpy(&bits, &value, sizeof(bits));
	SerializeInt32(bits);
	memcpy(&value, &bits, sizeof(bits));
	return *this;
}

// The top bit of a byte says that another follows. 300 goes out as 0xAC 0x02: the low seven bits
// are 44, marked with 0x80, and the rest is 2. The loop tests at its end so that 0 still takes one
// byte, and 32 bits never need more than five.
void FArchive::WritePackedCount(uint32_t count)
{
	uint8_t bytes[5];
	int length = 0;
	do
	{
		bytes[length] = uint8_t(count & 0x7F);
		count >>= 7;
		if (count != 0)
			bytes[length] |= 0x80;
		++length;
	} while (count != 0);
	Write(bytes, uint32_t(length));
}

uint32_t FArchive::ReadPackedCount()
{
	uint32_t count = 0;
	for (int shift = 0;; shift += 7)
	{
		uint8_t byte;
		Read(&byte, 1);
		// Shifting a 32-bit value by 32 or more is undefined, so groups past the fifth byte are
		// consumed but ignored. For 0xAC 0x02 the result is 44 + (2 << 7) = 300.
		if (shift < 32)
			count |= uint32_t(byte & 0x7F) << shift;
		if ((byte & 0x80) == 0)
			return count;
	}
}

// ---------------------------------------------------------------------------
// Strings

void FArchive::WriteString(const char *text)
{
	if (text == nullptr)
	{
		WritePackedCount(0);
		return;
	}
	const size_t length = strlen(text);
	// The count is the length plus one, which keeps null (0) apart from the empty string (1).
	// "abc" goes out as 4 and three characters, without a terminator.
	WritePackedCount(uint32_t(length + 1));
	Write(text, uint32_t(length));
}

// Returns the stored count, which is the length plus one, or 0 for null. Callers size buffers from
// it, so the comparison with the bytes left has to come before any allocation.
uint32_t FArchive::ReadStringLength()
{
	const uint32_t count = ReadPackedCount();
	if (count == 0)
		return 0;
	if (count - 1 > BytesLeft())
		I_RaiseError("Attempt to read past end of cfile");
	return count;
}

FArchive &FArchive::SerializeString(FRefString &text)
{
	if (Storing)
	{
		WriteString(text.GetChars());
		return *this;
	}
	const uint32_t count = ReadStringLength();
	if (count <= 1)
	{
		text = "";
		return *this;
	}
	// Reads into a local string, so text keeps its old value if Read raises.
	FRefString read(size_t(count - 1));
	Read(read.PinBuffer(), count - 1);
	read.UnpinBuffer();
	text = read;
	return *this;
}

FArchive &FArchive::SerializeCString(char *&text)
{
	if (Storing)
	{
		WriteString(text);
		return *this;
	}
	const uint32_t count = ReadStringLength();
	char *read = nullptr;
	if (count != 0)
	{
		// count already includes the terminator's place: count - 1 characters are read and the
		// last byte is set by hand.
		read = new char[count];
		try
		{
			Read(read, count - 1);
		}
		catch (const CRecoverableError &)
		{
			// The buffer has no owner yet and would leak when Read raises.
			delete[] read;
			throw;
		}
		read[count - 1] = '\0';
	}
	// The old string is freed after the read has succeeded, so a failure leaves text still owning
	// a valid string.
	delete[] text;
	text = read;
	return *this;
}

// ---------------------------------------------------------------------------
// Names

int32_t FArchive::FindName(const char *text) const
{
	for (int32_t i = NameHash[MakeNameHash(text) % HashSize]; i >= 0; i = NameEntries[i].HashNext)
	{
		// The hash merely picks the chain; the comparison is byte for byte, so names differing in
		// case get separate numbers.
		if (strcmp(NameStorage + NameEntries[i].StringStart, text) == 0)
			return i;
	}
	return -1;
}

uint32_t FArchive::AddName(const char *text, size_t length)
{
	// Entries keep offsets instead of pointers because NameStorage may move when it grows. With 2
	// bytes in use, "BC" starts at 2 and leaves 5 in use.
	const uint32_t start = NameStorageLength;
	GrowArray(NameStorage, NameStorageCapacity, uint32_t(start + length + 1));
	// ReadNameRef passes text that already lies at the destination, hence memmove, which allows
	// overlap.
	memmove(NameStorage + start, text, length);
	NameStorage[start + length] = '\0';
	NameStorageLength = uint32_t(start + length + 1);

	GrowArray(NameEntries, NameCapacity, NameCount + 1);
	// Hashes the stored copy, which is terminated by now; text itself need not be.
	const uint32_t bucket = MakeNameHash(NameStorage + start) % HashSize;
	NameEntries[NameCount] = {start, NameHash[bucket]};
	NameHash[bucket] = int32_t(NameCount);
	return NameCount++;
}

void FArchive::WriteNameRef(const char *text)
{
	if (text == nullptr)
	{
		const uint8_t code = NAME_Null;
		Write(&code, 1);
		return;
	}
	const int32_t known = FindName(text);
	if (known >= 0)
	{
		const uint8_t code = NAME_Old;
		Write(&code, 1);
		WritePackedCount(uint32_t(known));
		return;
	}
	// The number is not written. The reader also adds names in stream order, so both sides count
	// alike.
	AddName(text, strlen(text));
	const uint8_t code = NAME_New;
	Write(&code, 1);
	WriteString(text);
}

const char *FArchive::ReadNameRef()
{
	uint8_t code;
	Read(&code, 1);
	if (code == NAME_Null)
		return nullptr;
	if (code == NAME_Old)
	{
		const uint32_t number = ReadPackedCount();
		if (number >= NameCount)
			I_RaiseError("Name %u has not been read yet\n", number);
		return NameStorage + NameEntries[number].StringStart;
	}
	if (code != NAME_New)
		I_RaiseError("Expected a name but got something else\n");
	const uint32_t count = ReadStringLength();
	const uint32_t length = count != 0 ? count - 1 : 0;
	const uint32_t start = NameStorageLength;
	// Reserves the terminator's place as well, so AddName finds enough capacity and doesn't move
	// the block its text argument points into. If Read raises, NameStorageLength is unchanged and
	// no half-read name is left in the table.
	GrowArray(NameStorage, NameStorageCapacity, start + length + 1);
	Read(NameStorage + start, length);
	// AddName copies from the storage's own tail, which it only grows.
	const uint32_t number = AddName(NameStorage + start, length);
	return NameStorage + NameEntries[number].StringStart;
}

FArchive &FArchive::SerializeName(FNameRef &name)
{
	if (Storing)
	{
		WriteNameRef(name.GetText());
		return *this;
	}
	const char *text = ReadNameRef();
	name = text != nullptr ? FNameRef(text) : FNameRef();
	return *this;
}

// ---------------------------------------------------------------------------
// Sprites

void FArchive::WriteSpriteCode(uint32_t sprite)
{
	// A number outside the table is stored as sprite 0 instead of raising an error.
	if (sprite >= SpriteTableCount() || sprite >= SpriteMapSize)
		sprite = 0;
	if (SpriteMapSize == 0)
	{
		// No table to name a sprite from: an unnamed sprite 0.
		const uint8_t bytes[5] = {SPRITE_New, 0, 0, 0, 0};
		Write(bytes, sizeof(bytes));
		WritePackedCount(0);
		return;
	}
	if (SpriteMap[sprite] >= 0)
	{
		const uint8_t code = SPRITE_Old;
		Write(&code, 1);
		WritePackedCount(uint32_t(SpriteMap[sprite]));
		return;
	}
	// When writing, SpriteMap goes from sprite to archive number; when reading, from archive
	// number to sprite. If sprite 57 is written first, SpriteMap[57] is 0 here, and the reader
	// puts its own match into SpriteMap[0].
	SpriteMap[sprite] = int32_t(SpriteCount++);
	const uint8_t code = SPRITE_New;
	Write(&code, 1);
	Write(SpriteHooks.Name(sprite), 4);
	// The number is a hint for the reader, which trusts it only if the name at that place agrees.
	WritePackedCount(sprite);
}

uint32_t FArchive::ReadSpriteCode()
{
	uint8_t code;
	Read(&code, 1);
	if (code == SPRITE_Old)
	{
		const uint32_t number = ReadPackedCount();
		if (number >= SpriteCount)
			I_RaiseError("Sprite %u has not been read yet\n", number);
		return uint32_t(SpriteMap[number]);
	}
	if (code != SPRITE_New)
		I_RaiseError("Expected a sprite but got something else\n");
	char name[4];
	Read(name, 4);
	const uint32_t stored = ReadPackedCount();
	// SpriteMap has SpriteMapSize slots, so this keeps the store at the end of the function inside
	// it.
	if (SpriteCount >= SpriteMapSize)
		I_RaiseError("Too many unique sprites have been read.\nOnly %u are known\n", SpriteMapSize);

	// The map is not empty here, so the sprite hooks are set.
	const uint32_t standardCount = SpriteHooks.StandardCount();
	const uint32_t tableCount = SpriteTableCount();
	// Taking the smaller count keeps the lookups below inside the current table. Sprites from
	// skins are not searched.
	const uint32_t standard = standardCount < tableCount ? standardCount : tableCount;
	uint32_t sprite = 0;
	if (stored < standard && memcmp(SpriteHooks.Name(stored), name, 4) == 0)
	{
		sprite = stored;
	}
	else
	{
		// Goes downwards, so the highest number wins among equal names; a count of 3 visits 2, 1,
		// 0 and a count of 0 visits nothing. A name found nowhere leaves sprite 0.
		for (uint32_t i = standard; i-- > 0;)
		{
			if (memcmp(SpriteHooks.Name(i), name, 4) == 0)
			{
				sprite = i;
				break;
			}
		}
	}
	SpriteMap[SpriteCount++] = int32_t(sprite);
	return sprite;
}

// ---------------------------------------------------------------------------
// Classes

uint32_t FArchive::AddClass(const FObjectClass *type)
{
	// Both indexes used below are checked, since one column is addressed by archive number and the
	// other by class index.
	if (ClassCount >= ClassMapSize || type->ClassIndex >= ClassMapSize)
		I_RaiseError("Too many unique classes have been written.\nOnly %u were registered\n", ClassMapSize);
	if (ClassMap[type->ClassIndex].ArchiveIndex >= 0)
		I_RaiseError("Attempt to write '%s' twice.\n", type->TypeName.GetText());
	ClassMap[ClassCount].Type = const_cast<FObjectClass *>(type);
	ClassMap[type->ClassIndex].ArchiveIndex = int32_t(ClassCount);
	return ClassCount++;
}

void FArchive::WriteClassRef(const FObjectClass *type)
{
	if (type == nullptr)
	{
		const uint8_t code = CLASS_Null;
		Write(&code, 1);
		return;
	}
	if (type->ClassIndex < ClassMapSize && ClassMap[type->ClassIndex].ArchiveIndex >= 0)
	{
		const uint8_t code = CLASS_Number;
		Write(&code, 1);
		WritePackedCount(uint32_t(ClassMap[type->ClassIndex].ArchiveIndex));
		return;
	}
	AddClass(type);
	const uint8_t code = CLASS_New;
	Write(&code, 1);
	WriteString(type->TypeName.GetText());
}

FObjectClass *FArchive::ReadClassNumber()
{
	const uint32_t number = ReadPackedCount();
	if (number >= ClassCount)
		I_RaiseError("Class reference too high (%u; max is %u)\n", number, ClassCount);
	// Slots below ClassCount have their Type filled in, so the check above also rules out a null
	// class here.
	FObjectClass *type = ClassMap[number].Type;
	if (!type->IsDescendantOf(&DObject::StaticClass))
		RaiseWrongClass(&DObject::StaticClass, type);
	return type;
}

FObjectClass *FArchive::ReadClassName()
{
	if (ClassCount >= ClassMapSize)
		I_RaiseError("Too many unique classes have been read.\nOnly %u were registered\n", ClassMapSize);
	FRefString text;
	SerializeString(text);
	// The text comes from the archive, so the lookup must not add unknown names to the name table.
	// A result with index 0 counts as not found.
	const FNameRef name(text.GetChars(), ENameLookup::NoCreate);
	FObjectClass *found = nullptr;
	if (name.GetIndex() != 0)
	{
		for (FObjectClass *type : FObjectClass::AllClasses())
		{
			if (type->TypeName == name)
			{
				found = type;
				break;
			}
		}
	}
	if (found == nullptr || found->ClassIndex >= ClassMapSize)
		I_RaiseError("Unknown class '%s'\n", text.GetChars());
	// A name that is stored twice takes a second number for the same class, and the check at the
	// top still keeps ClassCount within the map.
	ClassMap[ClassCount].Type = found;
	ClassMap[found->ClassIndex].ArchiveIndex = int32_t(ClassCount);
	++ClassCount;
	return found;
}

FObjectClass *FArchive::ReadClassRef()
{
	uint8_t code;
	Read(&code, 1);
	switch (code)
	{
	case CLASS_Number:
		return ReadClassNumber();
	case CLASS_New:
		return ReadClassName();
	case CLASS_Null:
		return nullptr;
	default:
		I_RaiseError("Unknown class type %d in archive.\n", int(code));
	}
}

FArchive &FArchive::SerializeClass(FObjectClass *&type)
{
	if (Storing)
		WriteClassRef(type);
	else
		type = ReadClassRef();
	return *this;
}

// ---------------------------------------------------------------------------
// Objects

uint32_t FArchive::MapObject(DObject *object, bool created)
{
	// Growing may move the entries, and Serialize can map further objects at any depth. Chains and
	// references therefore use indexes, and no pointer to an entry should be held across a
	// Serialize call.
	if (ObjectCountValue == ObjectMapCapacity)
	{
		ObjectMapCapacity *= 2;
		ObjectMap = static_cast<FObjectEntry *>(M_ReallocChecked(ObjectMap, sizeof(FObjectEntry) * ObjectMapCapacity));
	}
	const uint32_t bucket = HashObject(object);
	ObjectMap[ObjectCountValue] = {object, ObjectHash[bucket], created};
	ObjectHash[bucket] = int32_t(ObjectCountValue);
	return ObjectCountValue++;
}

int32_t FArchive::FindObjectIndex(const DObject *object) const
{
	for (int32_t i = ObjectHash[HashObject(object)]; i >= 0; i = ObjectMap[i].HashNext)
	{
		if (ObjectMap[i].Object == object)
			return i;
	}
	return -1;
}

void FArchive::CheckSerialized(DObject *object)
{
	// Meant to be called after the object's Serialize has returned: a missing flag is taken to
	// mean that an override didn't pass the call up to its base class.
	if ((object->ObjectFlags & OF_Serialized) == 0)
	{
		I_RaiseError("BUG: %s::Serialize\n(or one of its superclasses) needs to call\nSuper::Serialize\n",
		             object->FetchClass()->TypeName.GetText());
	}
}

FArchive &FArchive::ArchiveObjectRef(DObject *&object, const FObjectClass *expected)
{
	if (Storing)
		WriteObject(object);
	else
		ReadObject(object, expected);
	return *this;
}

void FArchive::WriteObject(DObject *object)
{
	// Tested first because the marker is not a real address and must not be dereferenced by the
	// class test below.
	if (object == ArchiveMarkerObject())
	{
		const uint8_t code = OBJ_Marker;
		Write(&code, 1);
		return;
	}
	// An object whose class is exactly DObject is stored as null, so it comes back as a null
	// pointer.
	if (object == nullptr || object->FetchClass() == &DObject::StaticClass)
	{
		const uint8_t code = OBJ_Null;
		Write(&code, 1);
		return;
	}
	const FObjectClass *type = object->FetchClass();
	// Objects are mapped after their class has been numbered. If the class has no number, this
	// object can't have been met before and the map search is skipped.
	const bool classKnown = type->ClassIndex < ClassMapSize && ClassMap[type->ClassIndex].ArchiveIndex >= 0;
	if (classKnown)
	{
		const int32_t known = FindObjectIndex(object);
		if (known >= 0)
		{
			const uint8_t code = OBJ_Old;
			Write(&code, 1);
			WritePackedCount(uint32_t(known));
			return;
		}
	}
	const int player = PlayerOfBody(object);
	uint8_t code;
	if (classKnown)
		code = player >= 0 ? OBJ_PlayerKnownClass : OBJ_NewKnownClass;
	else
		code = player >= 0 ? OBJ_PlayerNewClass : OBJ_NewNewClass;
	Write(&code, 1);
	if (player >= 0)
	{
		const uint8_t playerByte = uint8_t(player);
		Write(&playerByte, 1);
	}
	if (classKnown)
	{
		WritePackedCount(uint32_t(ClassMap[type->ClassIndex].ArchiveIndex));
	}
	else
	{
		AddClass(type);
		WriteString(type->TypeName.GetText());
	}
	// Has to precede Serialize. If A refers to B and B back to A, A becomes 0 and B becomes 1, and
	// B's field goes out as a reference to 0; mapped later, the two would recurse without end.
	// ReadObject maps at the same point, so the numbers agree.
	MapObject(object, false);
	object->Serialize(*this);
	CheckSerialized(object);
}

// Mirrors WriteObject: code, player byte, class, then fields. New objects recurse into this method
// through their own Serialize.
void FArchive::ReadObject(DObject *&object, const FObjectClass *expected)
{
	uint8_t code;
	Read(&code, 1);
	switch (code)
	{
	case OBJ_Null:
		object = nullptr;
		return;
	case OBJ_Marker:
		object = ArchiveMarkerObject();
		return;
	case OBJ_Old:
	{
		const uint32_t number = ReadPackedCount();
		if (number >= ObjectCountValue)
			I_RaiseError("Object reference too high (%u; max is %u)\n", number, ObjectCountValue);
		DObject *known = ObjectMap[number].Object;
		// A forged number must not hand an object of another class to a
		// pointer that will be used as the expected one.
		if (known != ArchiveMarkerObject() && expected != nullptr && !known->FetchClass()->IsDescendantOf(expected))
			RaiseWrongClass(expected, known->FetchClass());
		object = known;
		return;
	}
	case OBJ_NewKnownClass:
	case OBJ_NewNewClass:
	case OBJ_PlayerKnownClass:
	case OBJ_PlayerNewClass:
		break;
	default:
		I_RaiseError("Unknown object code (%d) in archive\n", int(code));
	}

	const bool isPlayer = code == OBJ_PlayerKnownClass || code == OBJ_PlayerNewClass;
	int player = -1;
	if (isPlayer)
	{
		uint8_t playerByte;
		Read(&playerByte, 1);
		if (playerByte >= MAXPLAYERS)
			I_RaiseError("Player number %u in archive is out of range\n", unsigned(playerByte));
		player = playerByte;
	}
	const bool byNumber = code == OBJ_NewKnownClass || code == OBJ_PlayerKnownClass;
	FObjectClass *type = byNumber ? ReadClassNumber() : ReadClassName();
	// Checked before CreateObject, so an object of an unexpected class is never made.
	if (expected != nullptr && !type->IsDescendantOf(expected))
		RaiseWrongClass(expected, type);

	if (!isPlayer || !PlayerTravel || PlayerHooks.CurrentBody == nullptr)
	{
		DObject *created = type->CreateObject();
		// The caller's pointer and the map are both set before the fields are read. A cycle can
		// then find the object, and if Serialize raises, DestroyObjectsRead still reaches it.
		object = created;
		MapObject(created, true);
		created->Serialize(*this);
		CheckSerialized(created);
		return;
	}

	// A player body while players travel: the stored body stands for the
	// player's current one, which keeps its identity.
	FObjectClass *bodyClass = PlayerHooks.TravelBodyClass();
	if (!type->IsDescendantOf(bodyClass))
		RaiseWrongClass(bodyClass, type);
	DObject *body = PlayerHooks.CurrentBody(player);
	DObject *created = type->CreateObject();
	// With a current body, the stored body's number leads to that body, so references to it
	// elsewhere in the archive resolve there and created stays out of the map. Without one,
	// created is mapped like any other new object.
	MapObject(body != nullptr ? body : created, body == nullptr);
	try
	{
		created->Serialize(*this);
		CheckSerialized(created);
	}
	catch (const CRecoverableError &)
	{
		// Here created is in no map entry, so DestroyObjectsRead couldn't find it. When there is
		// no current body the entry exists, and destroying it is left to that method.
		if (body != nullptr)
			created->Destroy();
		throw;
	}
	if (body == nullptr)
	{
		// From here on created is the player's body, which DestroyObjectsRead spares if a later
		// part of the read fails.
		PlayerHooks.SetCurrentBody(player, created);
		object = created;
		return;
	}
	PlayerHooks.ReleaseStoredBody(created);
	created->Destroy();
	object = body;
}

// Reads each created object's flags through the pointer in the map, so it has to run while those
// objects' memory still exists.
void FArchive::DestroyObjectsRead()
{
	for (uint32_t i = 0; i < ObjectCountValue; ++i)
	{
		FObjectEntry &entry = ObjectMap[i];
		if (!entry.Created)
			continue;
		// Cleared before Destroy, so a second call passes over this entry.
		entry.Created = false;
		if (IsSomePlayersBody(entry.Object) || (entry.Object->ObjectFlags & OF_PendingDestroy) != 0)
			continue;
		entry.Object->Destroy();
	}
}

void FArchive::SerializeArrayPointerRaw(void *base, void *&pointer, size_t elementSize, uint32_t count)
{
	if (Storing)
	{
		uint32_t index = NullArrayIndex;
		// The byte distance divided by the element size gives the index: with 24-byte elements, a
		// pointer 72 bytes past base is stored as 3.
		if (pointer != nullptr)
			index = uint32_t(size_t(static_cast<uint8_t *>(pointer) - static_cast<uint8_t *>(base)) / elementSize);
		WritePackedCount(index);
		return;
	}
	const uint32_t index = ReadPackedCount();
	// Tested before the range check, which the null value would fail. For other values a count of
	// 3 accepts 0 to 2.
	if (index == NullArrayIndex)
	{
		pointer = nullptr;
		return;
	}
	if (index >= count)
		I_RaiseError("Array index %u in archive is out of range (%u elements)\n", index, count);
	pointer = static_cast<uint8_t *>(base) + size_t(index) * elementSize;
}

// ---------------------------------------------------------------------------
// FPNGChunkArchive

FPNGChunkArchive::FPNGChunkArchive(FILE *file, uint32_t id) : FPNGChunkFileHolder(file, id), FArchive(Chunk)
{
}

FPNGChunkArchive::FPNGChunkArchive(FILE *file, uint32_t id, uint32_t chunkLength)
	: FPNGChunkFileHolder(file, id, chunkLength), FArchive(Chunk)
{
}

FPNGChunkArchive::~FPNGChunkArchive()
{
	// During unwinding nothing is closed here, and ~FArchive then detaches the file without
	// committing it. Otherwise Close() has already cleared File, so the base destructor's own call
	// does nothing. Chunk outlives both, as the holder is the first base and so destroyed last.
	if (std::uncaught_exceptions() == 0)
	{
		try
		{
			Close();
		}
		catch (const CRecoverableError &)
		{
			// The failed write left the stream's error flag set.
		}
	}
}

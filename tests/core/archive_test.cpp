// The archive: the byte forms of values, strings, names, sprites, classes and
// objects; object graphs with shared and self references; player bodies while
// players travel; and the refusal of malformed archives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/c_waits.h"
#include "core/dobject.h"
#include "game/d_ticcmd.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_sprites.h"
#include "tests/core/archive_support.h"
#include "tests/core/error_support.h"
#include "tests/support/scopedstate.h"

namespace
{
// An object with a value and two pointers, enough for shared references and
// cycles.
class DStoreNode : public DObject
{
	DECLARE_OBJECT_CLASS(DStoreNode, DObject)
public:
	void Serialize(FArchive &arc) override
	{
		// DObject's Serialize has to be reached on each write and read; the archive raises an
		// error for an object whose override skips it, as DStoreForgetful shows further down.
		Super::Serialize(arc);
		// The order here is the byte order. First is followed in full, with whatever it leads to,
		// before Second is looked at, and that decides the object numbers in the graph test.
		arc.SerializeInt32(Value).ArchiveObjectRef(First).ArchiveObjectRef(Second);
	}

	int32_t Value = 0;
	DStoreNode *First = nullptr;
	DStoreNode *Second = nullptr;
};
DEFINE_OBJECT_CLASS(DStoreNode, First, Second)

// Forgets to call its parent's Serialize.
class DStoreForgetful : public DObject
{
	DECLARE_OBJECT_CLASS(DStoreForgetful, DObject)
public:
	// Takes neither bytes nor the parent call, so the archive can notice the missing
	// Super::Serialize once this returns.
	void Serialize(FArchive &) override {}
};
DEFINE_OBJECT_CLASS(DStoreForgetful)

void DestroyNow(std::initializer_list<DObject *> objects)
{
	for (DObject *object : objects)
	{
		// A null entry is skipped, so a pointer that a read left null can be passed as it is.
		if (object != nullptr)
			object->Destroy();
	}
	// Destroy only queues an object. Running the clean-up here deletes the queue at once, so
	// nothing is left waiting when the next test starts.
	DObject::DestroyPendingObjects();
}

TEST(ArchiveEncoding, ValuesCountsAndStringsHaveTheirByteForms)
{
	struct FCase
	{
		const char *Label;
		// A plain function pointer is enough because the lambdas in the table capture nothing.
		void (*Write)(FArchive &);
		FBytes Bytes;
	};
	// A packed count holds seven bits per byte, lowest group first, with the top bit set while
	// more follow: 128 is 0x80 (zero, more to come) then 0x01 (1 << 7). A string is its length
	// plus one, so "abc" starts with 4, an empty string is 1 and a null one is 0. Fixed-width
	// values go highest byte first. A new name is 27 and its string, a repeated one 28 and its
	// number; "ab" after "Ab" counts as new, so case matters.
	const FCase cases[] = {
		{"count 0", [](FArchive &a) { a.WritePackedCount(0); }, {0x00}},
		{"count 127", [](FArchive &a) { a.WritePackedCount(127); }, {0x7F}},
		{"count 128", [](FArchive &a) { a.WritePackedCount(128); }, {0x80, 0x01}},
		{"count max", [](FArchive &a) { a.WritePackedCount(0xFFFFFFFF); }, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
		{"string abc", [](FArchive &a) { a.WriteString("abc"); }, {0x04, 'a', 'b', 'c'}},
		{"null string", [](FArchive &a) { a.WriteString(nullptr); }, {0x00}},
		{"empty string", [](FArchive &a) { FRefString s; a.SerializeString(s); }, {0x01}},
		{"int16", [](FArchive &a) { int16_t v = -2; a.SerializeInt16(v); }, {0xFF, 0xFE}},
		{"int32", [](FArchive &a) { uint32_t v = 0x01020304; a.SerializeInt32(v); }, {1, 2, 3, 4}},
		{"int64", [](FArchive &a) { uint64_t v = 0x0102030405060708ull; a.SerializeInt64(v); },
		 {1, 2, 3, 4, 5, 6, 7, 8}},
		{"float", [](FArchive &a) { float v = 1.0f; a.SerializeFloat(v); }, {0x3F, 0x80, 0x00, 0x00}},
		{"marker pointer", [](FArchive &a) { DObject *p = ArchiveMarkerObject(); a.ArchiveObjectRef(p, nullptr); },
		 {44}},
		{"null pointer", [](FArchive &a) { DObject *p = nullptr; a.ArchiveObjectRef(p, nullptr); }, {4}},
		{"null name", [](FArchive &a) { a.WriteNameRef(nullptr); }, {33}},
		{"name twice", [](FArchive &a) { a.WriteNameRef("Ab"); a.WriteNameRef("Ab"); a.WriteNameRef("ab"); },
		 {27, 3, 'A', 'b', 28, 0, 27, 3, 'a', 'b'}},
		{"null class", [](FArchive &a) { FObjectClass *c = nullptr; a.SerializeClass(c); }, {2}},
		{"user command", [](FArchive &a) { FUserCmd c{}; a.ArchiveUserCmd(c); }, {1, 0}},
	};
	for (const FCase &c : cases)
	{
		// A fresh writer per row restarts the name numbering, so the repeated name in its row is
		// number 0 wherever the row stands in the table.
		FArchiveWriter writer;
		c.Write(*writer);
		EXPECT_EQ(writer.Bytes(), c.Bytes) << c.Label;
	}
}

TEST(ArchiveEncoding, ReadingGivesBackWhatWasWritten)
{
	FArchiveWriter writer;
	uint8_t b = 200;
	int16_t w = -12345;
	int32_t l = -7;
	// Needs more than 32 bits, so losing the upper half on the way would show; the negative values
	// do the same for the sign.
	int64_t q = -1234567890123ll;
	// A power of two has an exact float form, so the comparison below can ask for equality.
	float f = -0.5f;
	FRefString text = "hello";
	char *ctext = nullptr;
	FNameRef name("ArchiveTestName");
	FUserCmd cmd{0x21, -3, 4, -5, 6400, -6400, -32768};
	// Plain values carry no type mark in the archive, so the reading half below has to make the
	// same calls in the same order and widths.
	writer->SerializeByte(b).SerializeInt16(w).SerializeInt32(l).SerializeInt64(q).SerializeFloat(f);
	writer->WritePackedCount(0xFFFFFFFF);
	// The name goes out twice on purpose: the second copy is a back reference, and name3 checks
	// that the reader resolves it to the same name.
	writer->SerializeString(text).SerializeCString(ctext).SerializeName(name).SerializeName(name);
	writer->ArchiveUserCmd(cmd);

	FArchiveReader reader(writer.Bytes());
	uint8_t b2 = 0;
	int16_t w2 = 0;
	int32_t l2 = 0;
	int64_t q2 = 0;
	float f2 = 0;
	FRefString text2;
	// Allocated with new[] because reading replaces the pointer and frees what it held; a string
	// literal could not stand here.
	char *ctext2 = new char[2]{'x', 0};
	FNameRef name2, name3;
	FUserCmd cmd2{};
	reader->SerializeByte(b2).SerializeInt16(w2).SerializeInt32(l2).SerializeInt64(q2).SerializeFloat(f2);
	const uint32_t count = reader->ReadPackedCount();
	reader->SerializeString(text2).SerializeCString(ctext2).SerializeName(name2).SerializeName(name3);
	reader->ArchiveUserCmd(cmd2);
	EXPECT_EQ(b2, b);
	EXPECT_EQ(w2, w);
	EXPECT_EQ(l2, l);
	EXPECT_EQ(q2, q);
	EXPECT_EQ(f2, f);
	EXPECT_EQ(count, 0xFFFFFFFFu);
	EXPECT_STREQ(text2.GetChars(), "hello");
	EXPECT_EQ(ctext2, nullptr);  // a null C string stays null, the old one freed
	EXPECT_EQ(name2, name);
	EXPECT_EQ(name3, name);
	EXPECT_EQ(cmd2.ButtonBits, cmd.ButtonBits);
	EXPECT_EQ(cmd2.PitchDelta, cmd.PitchDelta);
	EXPECT_EQ(cmd2.YawDelta, cmd.YawDelta);
	EXPECT_EQ(cmd2.RollDelta, cmd.RollDelta);
	EXPECT_EQ(cmd2.ForwardSpeed, cmd.ForwardSpeed);
	EXPECT_EQ(cmd2.SideSpeed, cmd.SideSpeed);
	EXPECT_EQ(cmd2.UpSpeed, cmd.UpSpeed);
	// Equal values alone would not show a reader that stopped short; zero bytes left means both
	// sides agree on the full length.
	EXPECT_EQ(reader->BytesLeft(), 0u);
}

TEST(ArchiveEncoding, CountGroupsPastBit31AreIgnoredAndEmptyStringsReadBack)
{
	// The first five bytes are one count. Its last group, 0x7F, holds seven bits from bit 28 up,
	// of which four fit in 32 bits; the other three are dropped and the result is 0xFFFFFFFF. The
	// 0x01 after it is an empty string and the 0x00 a null one.
	FArchiveReader reader({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x00});
	EXPECT_EQ(reader->ReadPackedCount(), 0xFFFFFFFFu);
	// Starts with text so that the empty result proves the string was overwritten rather than left
	// alone.
	FRefString empty = "old";
	char *ctext = nullptr;
	reader->SerializeString(empty).SerializeCString(ctext);
	EXPECT_STREQ(empty.GetChars(), "");
	EXPECT_EQ(ctext, nullptr);
}

TEST(ArchiveObjects, SharedAndSelfReferencesAreWrittenOnceAndComeBackAsAGraph)
{
	DStoreNode *a = new DStoreNode;
	DStoreNode *b = new DStoreNode;
	a->Value = 1;
	a->First = b;
	a->Second = b;  // shared
	b->Value = 2;
	b->First = b;   // self
	b->Second = a;  // back to the root

	FArchiveWriter writer;
	DStoreNode *root = a;
	writer->ArchiveObjectRef(root);
	// Code 2 is an object whose class is new and named, 1 an object of a class already numbered, 3
	// a reference to an object by number. Objects are numbered when first met, before their fields
	// are written: a is 0 and b is 1. So b, nested inside a's First, can already refer back to a
	// with {3, 0}, and a's Second comes last as {3, 1}.
	const FBytes expected = Concat({{2}, ArchivedString("StoreNode"), {0, 0, 0, 1},  // a, new class
	                                {1, 0}, {0, 0, 0, 2},                         // b, class 0
	                                {3, 1}, {3, 0},                               // b's fields: itself, a
	                                {3, 1}});                                     // a's second field: b
	EXPECT_EQ(writer.Bytes(), expected);

	FArchiveReader reader(writer.Bytes());
	DStoreNode *copy = nullptr;
	reader->ArchiveObjectRef(copy);
	ASSERT_NE(copy, nullptr);
	// Reading has to build new objects; getting the original back would make the checks below pass
	// without proving anything.
	ASSERT_NE(copy, a);
	EXPECT_EQ(copy->Value, 1);
	ASSERT_NE(copy->First, nullptr);
	// Compares addresses, not contents: two equal copies of b would mean the sharing was lost.
	EXPECT_EQ(copy->First, copy->Second);
	EXPECT_EQ(copy->First->Value, 2);
	EXPECT_EQ(copy->First->First, copy->First);
	EXPECT_EQ(copy->First->Second, copy);
	// The list is built before the first Destroy, so copy->First is read while the graph is whole.
	// Each of the four objects is named once, and the cycles need no care because Destroy does not
	// follow the pointers.
	DestroyNow({a, b, copy->First, copy});
}

TEST(ArchiveObjects, WaitingCommandsKeepTextAndTics)
{
	DThinker::LoadingThinkers = true;  // keep it out of the lists
	DWaitingCommand *wait = new DWaitingCommand("echo hi", 7);
	DThinker::LoadingThinkers = false;
	FArchiveWriter writer;
	writer->ArchiveObjectRef(wait);

	// Set again for the reading half, which constructs a second waiting command. The flag is
	// shared by the whole program, so it is put back to false straight after the read.
	DThinker::LoadingThinkers = true;
	FArchiveReader reader(writer.Bytes());
	DWaitingCommand *copy = nullptr;
	reader->ArchiveObjectRef(copy);
	DThinker::LoadingThinkers = false;
	ASSERT_NE(copy, nullptr);
	EXPECT_STREQ(copy->GetText(), "echo hi");
	EXPECT_EQ(copy->GetTicsLeft(), 7);
	DestroyNow({wait, copy});
}

TEST(ArchiveObjects, PointersIntoArraysKeepTheirIndexAndAreCheckedOnReading)
{
	int32_t items[4] = {};
	int32_t *third = &items[2];
	int32_t *none = nullptr;
	FArchiveWriter writer;
	writer->SerializeArrayPointer(items, third, 4).SerializeArrayPointer(items, none, 4);
	// A pointer is stored as its packed index, here 2. Index 0 is a real element, so null takes
	// the highest count instead, 0xFFFFFFFF, which needs five bytes.
	EXPECT_EQ(writer.Bytes(), (FBytes{2, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));

	FArchiveReader reader(writer.Bytes());
	int32_t *back = nullptr;
	// Starts non-null so that the null read into it is seen to be stored.
	int32_t *backNone = items;
	reader->SerializeArrayPointer(items, back, 4).SerializeArrayPointer(items, backNone, 4);
	EXPECT_EQ(back, &items[2]);
	EXPECT_EQ(backNone, nullptr);

	// Index 4 is one past the last of four elements, the smallest value that must be refused.
	FArchiveReader forged({4});
	int32_t *past = nullptr;
	EXPECT_EQ(RaisedMessage([&] { forged->SerializeArrayPointer(items, past, 4); }),
	          "Array index 4 in archive is out of range (4 elements)\n");
}

TEST(ArchiveObjects, MalformedObjectsClassesAndNamesAreRefused)
{
	DStoreNode *object = new DStoreNode;
	DStoreForgetful *forgetful = new DStoreForgetful;
	FArchiveWriter writer;
	// The form with a second argument takes its pointer as a DObject reference, so the node is
	// passed through a variable of the base type.
	DObject *plain = object;
	writer->ArchiveObjectRef(plain, nullptr);
	// A well-formed node record. The "wrong class" row reads it as a thinker, so the class check
	// is what refuses it and not damaged bytes.
	const FBytes node = writer.Bytes();

	struct FCase
	{
		const char *Label;
		FBytes Bytes;
		const char *Message;
		void (*Read)(FArchive &);
	};
	auto readNode = [](FArchive &a) {
		DStoreNode *p = nullptr;
		a.ArchiveObjectRef(p);
		// Reached when the read raises nothing; objects from a read that fails are dealt with in
		// the catch block below.
		DestroyNow({p});
	};
	auto readThinker = [](FArchive &a) {
		DThinker *p = nullptr;
		a.ArchiveObjectRef(p);
	};
	auto readClass = [](FArchive &a) {
		FObjectClass *c = nullptr;
		a.SerializeClass(c);
		a.SerializeClass(c);
	};
	auto readName = [](FArchive &a) {
		FNameRef n;
		a.SerializeName(n);
	};
	// Reads a node whose fields break off. The object already exists when the error comes, so its
	// removal is left to the catch block.
	auto readSelf = [](FArchive &a) {
		DStoreNode *p = nullptr;
		a.ArchiveObjectRef(p);
	};
	// The "max" in the messages is the number of entries read so far, and a number must be below
	// it: with no class read yet, class number 0 is already too high. The truncated node has two
	// of the four bytes its Value needs, and the long name claims a length that the archive does
	// not hold.
	const FCase cases[] = {
		{"object code", {7}, "Unknown object code (7) in archive\n", readNode},
		{"object number", {3, 5}, "Object reference too high (5; max is 0)\n", readNode},
		{"class number", {1, 5}, "Class reference too high (5; max is 0)\n", readNode},
		{"class name", Concat({{2}, ArchivedString("NoSuchClassHere")}), "Unknown class 'NoSuchClassHere'\n",
		 readNode},
		{"wrong class", node, "Expected to extract an object of type 'Thinker'.\nFound one of type 'StoreNode' instead.\n",
		 readThinker},
		{"class code", {9}, "Unknown class type 9 in archive.\n", readClass},
		{"class code number", {0, 0}, "Class reference too high (0; max is 0)\n", readClass},
		{"name number", {28, 0}, "Name 0 has not been read yet\n", readName},
		{"name code", {29}, "Expected a name but got something else\n", readName},
		{"player number", Concat({{6, 8}, ArchivedString("StoreNode")}), "Player number 8 in archive is out of range\n",
		 readNode},
		{"string past end", {27, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, "Attempt to read past end of cfile", readName},
		{"truncated object", Concat({{2}, ArchivedString("StoreNode"), {0, 0}}), "Attempt to read past end of cfile",
		 readSelf},
	};
	for (const FCase &c : cases)
	{
		EXPECT_EQ(RaisedMessage([&] {
			FArchiveReader reader(c.Bytes);
			try
			{
				c.Read(*reader);
			}
			catch (...)
			{
				// Objects made before the error belong to nobody once the read is abandoned. The
				// reader stands outside the try block so that it is still alive here and can
				// destroy them.
				reader->DestroyObjectsRead();
				// Empties the queue now, so the next row does not start with half-read objects
				// waiting.
				DObject::DestroyPendingObjects();
				// Passes the same error on; RaisedMessage needs it to compare the text.
				throw;
			}
		}),
		          c.Message)
		    << c.Label;
	}

	FArchiveWriter forgetfulWriter;
	plain = forgetful;
	// The check works while writing too: Serialize returns without having reached DObject's, and
	// the archive names the class at fault.
	EXPECT_EQ(RaisedMessage([&] { forgetfulWriter->ArchiveObjectRef(plain, nullptr); }),
	          "BUG: StoreForgetful::Serialize\n(or one of its superclasses) needs to call\nSuper::Serialize\n");
	DestroyNow({object, forgetful});
}

TEST(ArchiveObjects, ANumberedObjectOfAnotherClassIsRefused)
{
	// The first field of a node is a node; a forged second record names a
	// waiting command by the node's own number.
	DThinker::LoadingThinkers = true;
	FArchiveWriter writer;
	DWaitingCommand *wait = new DWaitingCommand("x", 2);
	DStoreNode *node = new DStoreNode;
	DObject *plain = node;
	writer->ArchiveObjectRef(plain, nullptr);
	FBytes bytes = writer.Bytes();
	// A reference record to object 0, which is the node stored just before it. The number itself
	// is valid, so the class is the one thing left to refuse.
	bytes.insert(bytes.end(), {3, 0});
	EXPECT_EQ(RaisedMessage([&] {
		FArchiveReader reader(bytes);
		DObject *first = nullptr;
		DWaitingCommand *second = nullptr;
		reader->ArchiveObjectRef(first, nullptr);
		try
		{
			// The typed call asks for a waiting command. A back reference must pass the same class
			// check as a new object, or the pointer would end up with the wrong type.
			reader->ArchiveObjectRef(second);
		}
		catch (...)
		{
			reader->DestroyObjectsRead();
			throw;
		}
	}),
	          "Expected to extract an object of type 'WaitingCommand'.\nFound one of type 'StoreNode' instead.\n");
	// The error is caught inside RaisedMessage, so this line is reached and the flag does not stay
	// set for later tests.
	DThinker::LoadingThinkers = false;
	DestroyNow({wait, node});
}

TEST(ArchiveObjects, TooManyClassNamesAreRefused)
{
	// The limit is the number of registered classes, so they must be registered before it is read.
	RegisterClassesOnce();
	const uint32_t classes = FObjectClass::AllClasses().Size();
	FBytes bytes;
	// Runs one past the limit. The same name serves for all records because the reader counts the
	// records it reads, not the different names in them.
	for (uint32_t i = 0; i <= classes; ++i)
	{
		bytes.push_back(1);
		const FBytes name = ArchivedString("StoreNode");
		bytes.insert(bytes.end(), name.begin(), name.end());
	}
	char expected[128];
	snprintf(expected, sizeof(expected), "Too many unique classes have been read.\nOnly %u were registered\n", classes);
	EXPECT_EQ(RaisedMessage([&] {
		FArchiveReader reader(bytes);
		// Has no end of its own: the read after the last allowed class raises the error that
		// leaves the loop.
		for (;;)
		{
			FObjectClass *type = nullptr;
			reader->SerializeClass(type);
		}
	}),
	          expected);
}

// Swaps the global sprite table for a small one owned by the fixture, so that the tests decide
// which names exist and in which order.
class ArchiveSprites : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Must come before Use overwrites the two globals, so that the real values are the ones
		// kept.
		State.Keep(SpriteTable).Keep(StandardSpriteCount);
		Use({"TROO", "POSS", "SARG"}, 3);
	}
	void Use(std::initializer_list<const char *> names, uint32_t standard)
	{
		Records.clear();
		for (const char *name : names)
		{
			FSpriteRecord record;
			// Sprite names are four bytes with no terminator, so they are copied by length and not
			// as strings.
			memcpy(record.Name, name, 4);
			Records.push_back(record);
		}
		// Taken after the last push_back, since a growing vector moves its records and would leave
		// the table pointing at the old ones.
		SpriteTable.Records = Records.data();
		SpriteTable.Count = uint32_t(Records.size());
		StandardSpriteCount = standard;
	}

	std::vector<FSpriteRecord> Records;
	// Declared after Records and so destroyed before it: the globals are put back while the
	// records they point at still exist.
	FScopedState State;
};

TEST_F(ArchiveSprites, SpritesGoByNameOnceAndAreFoundByNameInAnotherTable)
{
	FArchiveWriter writer;
	writer->WriteSpriteCode(2);
	writer->WriteSpriteCode(2);
	writer->WriteSpriteCode(99);  // past the table: sprite 0
	writer->WriteSpriteCode(1);
	const FBytes bytes = writer.Bytes();
	// A new sprite is 11, its four letters and its index; a repeated one is 12 and its number in
	// order of first writing. SARG therefore goes out in full as index 2, then as {12, 0}. The 99
	// comes out as TROO, index 0.
	EXPECT_EQ(bytes, (FBytes{11, 'S', 'A', 'R', 'G', 2, 12, 0, 11, 'T', 'R', 'O', 'O', 0, 11, 'P', 'O', 'S', 'S', 1}));

	// Another game data order: SARG moved, POSS gone, TROO where it was.
	Use({"TROO", "SARG", "BOSS", "SARG"}, 3);
	FArchiveReader reader(bytes);
	// The stored index 2 now holds BOSS, so the name decides. SARG stands at 1 and 3, and the
	// first match is taken.
	EXPECT_EQ(reader->ReadSpriteCode(), 1u);  // found by name
	// The back reference gives the index worked out for SARG in this table, not the 2 that was
	// stored.
	EXPECT_EQ(reader->ReadSpriteCode(), 1u);
	EXPECT_EQ(reader->ReadSpriteCode(), 0u);
	EXPECT_EQ(reader->ReadSpriteCode(), 0u);  // no such name
}

TEST_F(ArchiveSprites, MalformedSpritesAreRefused)
{
	// In the last row none of the names is in the table, yet each new one still takes a number.
	// Three are accepted, matching the standard count of 3, and the fourth is refused.
	const struct
	{
		FBytes Bytes;
		int Reads;
		const char *Message;
	} cases[] = {
		{{12, 0}, 1, "Sprite 0 has not been read yet\n"},
		{{13}, 1, "Expected a sprite but got something else\n"},
		{{11, 'A', 'A', 'A', 'A', 0, 11, 'B', 'B', 'B', 'B', 0, 11, 'C', 'C', 'C', 'C', 0, 11, 'D', 'D', 'D', 'D', 0},
		 4, "Too many unique sprites have been read.\nOnly 3 are known\n"},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(RaisedMessage([&] {
			FArchiveReader reader(c.Bytes);
			for (int i = 0; i < c.Reads; ++i)
				reader->ReadSpriteCode();
		}),
		          c.Message);
	}
}

class ArchivePlayerTravel : public ::testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		DThinker::LoadingThinkers = true;
	}
	void TearDown() override
	{
		DThinker::LoadingThinkers = false;
		// Also covers a test that stopped at a failed assertion, which would otherwise leave the
		// global player record pointing at its body.
		G_Players[2].body = nullptr;
		DObject::DestroyPendingObjects();
	}

	// A body of player 2 as written to an archive.
	FBytes StoredBody()
	{
		APlayerPawn *body = static_cast<APlayerPawn *>(APlayerPawn::StaticClass.CreateObject());
		// Player and body have to point at each other for the body to be a player's current one,
		// the state that gives the record its player code.
		body->playerrecord = &G_Players[2];
		G_Players[2].body = body;
		FArchiveWriter writer;
		DObject *plain = body;
		writer->ArchiveObjectRef(plain, nullptr);
		const FBytes bytes = writer.Bytes();
		// Unlinked before the body is destroyed, so that the player has no body when a test sets
		// up its own case.
		G_Players[2].body = nullptr;
		DestroyNow({body});
		return bytes;
	}
};

// The body's fields are written by classes that are not built yet, so only
// the code byte and the player number are fixed here.
TEST_F(ArchivePlayerTravel, AStoredBodyStandsForThePlayersCurrentBody)
{
	const FBytes bytes = StoredBody();
	// Guards the two index reads below; a shorter archive would be read past its end.
	ASSERT_GE(bytes.size(), 2u);
	EXPECT_EQ(bytes[0], 6);
	EXPECT_EQ(bytes[1], 2);

	APlayerPawn *current = static_cast<APlayerPawn *>(APlayerPawn::StaticClass.CreateObject());
	G_Players[2].body = current;
	FArchiveReader reader(bytes);
	// Has to be set before the read, since the choice between the two bodies is made while the
	// object is read.
	reader->SetPlayerTravel(true);
	DObject *read = nullptr;
	reader->ArchiveObjectRef(read, nullptr);
	// The caller's pointer is turned to the body the player already has, and the player record
	// stays as it was.
	EXPECT_EQ(read, current);
	EXPECT_EQ(G_Players[2].body, current);
	G_Players[2].body = nullptr;
	DestroyNow({current});
}

TEST_F(ArchivePlayerTravel, WithoutACurrentBodyTheStoredOneBecomesIt)
{
	const FBytes bytes = StoredBody();
	{
		FArchiveReader reader(bytes);
		reader->SetPlayerTravel(true);
		DObject *read = nullptr;
		reader->ArchiveObjectRef(read, nullptr);
		ASSERT_NE(read, nullptr);
		EXPECT_EQ(static_cast<DObject *>(G_Players[2].body), read);
	}
	{
		// Without player travel the stored body is only a new object.
		FArchiveReader reader(bytes);
		DObject *read = nullptr;
		reader->ArchiveObjectRef(read, nullptr);
		ASSERT_NE(read, nullptr);
		// The player still has the body from the first block, so a plain read must neither hand
		// that one out nor replace it.
		EXPECT_NE(static_cast<DObject *>(G_Players[2].body), read);
		DestroyNow({read});
	}
	// The first block's pointer is out of scope, so the player record is the way back to that
	// body.
	APlayerPawn *body = G_Players[2].body;
	G_Players[2].body = nullptr;
	DestroyNow({body});
}
}  // namespace

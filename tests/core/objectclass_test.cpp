// The class registry: lookups by name, pointer-offset lists, instance
// creation from defaults, classes derived at run time, metadata, symbols and
// the class tree that dumpclasses prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "actordefs/info.h"
#include "core/dobject.h"
#include "core/m_alloc.h"
#include "objects/a_skyviewpoint.h"
#include "play/actors/actor.h"
#include "tests/core/objectmodel_support.h"
#include "tests/support/scopedstate.h"

namespace
{
// Parent of two of the test classes. Its two pointers have an integer between them, so a pointer
// list that simply covered a run of fields would be found out.
class DRegBase : public DObject
{
	DECLARE_OBJECT_CLASS(DRegBase, DObject)
public:
	// No initialisers: an instance made by class takes these from the
	// defaults image.
	DObject *First;
	int32_t Payload;
	DObject *Second;
};
// The fields named after the class are the ones that enter its pointer list. Payload is left out
// because it is no object pointer.
DEFINE_OBJECT_CLASS(DRegBase, First, Second)

class DRegQuiet : public DRegBase
{
	DECLARE_OBJECT_CLASS(DRegQuiet, DRegBase)
};
// With no fields named, the class must use its parent's list instead of getting a new one.
DEFINE_OBJECT_CLASS(DRegQuiet)

class DRegExtra : public DRegBase
{
	DECLARE_OBJECT_CLASS(DRegExtra, DRegBase)
public:
	DObject *Third;
};
// Only the new field is named; the two inherited ones have to come from the parent's list.
DEFINE_OBJECT_CLASS(DRegExtra, Third)

class DRegPlain : public DObject
{
	DECLARE_OBJECT_CLASS(DRegPlain, DObject)
public:
	int32_t Value;
};
// Neither this class nor DObject contributes a pointer here, so the full list must be empty but
// still end with its marker.
DEFINE_OBJECT_CLASS(DRegPlain)

class DRegOwn : public DRegPlain
{
	DECLARE_OBJECT_CLASS(DRegOwn, DRegPlain)
public:
	DObject *Only;
};
// The reverse of DRegQuiet: the parent's list is empty and the class's own single field makes up
// the whole list.
DEFINE_OBJECT_CLASS(DRegOwn, Only)

template <typename T, typename F>
uint32_t OffsetIn(const T *object, const F *field)
{
	// Measured on a live object because offsetof is only conditionally supported for classes that
	// aren't standard layout. The field must belong to the same object.
	return uint32_t(reinterpret_cast<const char *>(field) - reinterpret_cast<const char *>(object));
}

std::vector<uint32_t> FullList(FObjectClass *type)
{
	std::vector<uint32_t> offsets;
	// The marker ends the list, and the first entry is read unconditionally, so GetFullPointers
	// has to return a list even for a class without pointers.
	for (const uint32_t *p = type->GetFullPointers(); *p != ObjectPointerListEnd; ++p)
		offsets.push_back(*p);
	return offsets;
}

// Any non-zero pattern would do: it tells bytes copied from the parent apart from the zeroed bytes
// that a derived class adds.
constexpr uint8_t ActorDefaultsByte = 0xA5;
constexpr uint32_t ImpExtraBytes = 16;

// The actor definitions give the native actor classes their defaults and
// actor information before they derive classes; here the tests do.
FActorClassInfo ActorInfoForTests;

// Put back when the test ends: an actor made later in the same run from
// the pattern's defaults would follow its bytes as pointers.
void PrepareActorClass(FScopedState &state)
{
	FObjectClass &actor = AActor::StaticClass;
	// Defaults that are already there are left alone, and then nothing is registered for clean-up
	// either.
	if (actor.Defaults != nullptr)
		return;
	// The old values have to be recorded before the next lines overwrite them.
	state.Keep(actor.Defaults).Keep(actor.ActorInfo);
	actor.Defaults = static_cast<uint8_t *>(M_AllocChecked(actor.Size));
	// The pointer is captured by value, so the right block is freed whether or not the field has
	// been restored by then.
	state.OnExit([defaults = actor.Defaults] { free(defaults); });
	memset(actor.Defaults, ActorDefaultsByte, actor.Size);
	ActorInfoForTests.Class = &actor;
	actor.ActorInfo = &ActorInfoForTests;
}

// The class copies the defaults it derives from, so it outlives them.
FObjectClass *TestImpClass(FScopedState &state)
{
	RegisterClassesOnce();
	// This has to come before the derivation, which copies the parent's defaults and actor
	// information.
	PrepareActorClass(state);
	// A derived class stays registered for the rest of the run and deriving the same name again is
	// fatal, so a class made by an earlier test is reused.
	FObjectClass *imp = FObjectClass::FindClassByName(FNameRef("TestImp"));
	if (imp != nullptr)
		return imp;
	return AActor::StaticClass.DeriveClass(FNameRef("TestImp"), AActor::StaticClass.Size + ImpExtraBytes);
}

TEST(ClassRegistry, FindsClassesByNameWithoutTheirLetter)
{
	RegisterClassesOnce();
	// The registered name drops the leading letter of the C++ class, so AActor is found as "Actor"
	// and DObject as "Object".
	EXPECT_EQ(FObjectClass::FindClassByName(NAME_Actor), &AActor::StaticClass);
	EXPECT_EQ(FObjectClass::FindClassByName(NAME_Object), &DObject::StaticClass);
	EXPECT_EQ(FObjectClass::FindClassByName(FNameRef("skyviewpoint")), &ASkyViewpoint::StaticClass);
	EXPECT_EQ(FObjectClass::FindClassByName(NAME_None), nullptr);
	EXPECT_EQ(FObjectClass::FindClassByName(FNameRef("NoSuchClassAnywhere")), nullptr);

	EXPECT_EQ(APlayerPawn::StaticClass.ParentClass, &AActor::StaticClass);
	EXPECT_EQ(DObject::StaticClass.ParentClass, nullptr);
	EXPECT_EQ(AActor::StaticClass.Size, sizeof(AActor));
	const FClassList all = FObjectClass::AllClasses();
	// ClassIndex must be the class's position in the array of classes.
	EXPECT_EQ(all[AActor::StaticClass.ClassIndex], &AActor::StaticClass);
}

TEST(ClassRegistry, PointerListsAddToTheParentsOrShareThem)
{
	RegisterClassesOnce();
	// These objects serve only to measure field offsets.
	DRegExtra extra{};
	DRegOwn own{};
	const std::vector<uint32_t> base = {OffsetIn(&extra, &extra.First), OffsetIn(&extra, &extra.Second)};

	EXPECT_EQ(FullList(&DRegBase::StaticClass), base);
	// Comparing the addresses, not the contents, proves that the list is shared and not merely
	// equal.
	EXPECT_EQ(DRegQuiet::StaticClass.GetFullPointers(), DRegBase::StaticClass.GetFullPointers());
	// The parent's offsets come first and the class's own follow.
	EXPECT_EQ(FullList(&DRegExtra::StaticClass),
	          (std::vector<uint32_t>{base[0], base[1], OffsetIn(&extra, &extra.Third)}));
	EXPECT_EQ(FullList(&DRegPlain::StaticClass), std::vector<uint32_t>{});
	EXPECT_EQ(FullList(&DRegOwn::StaticClass), std::vector<uint32_t>{OffsetIn(&own, &own.Only)});
}

TEST(ClassRegistry, CreateObjectStartsFromTheDefaults)
{
	RegisterClassesOnce();
	// The class has no defaults yet, so the fields without initialisers must come out as zero.
	DRegBase *plain = static_cast<DRegBase *>(DRegBase::StaticClass.CreateObject());
	EXPECT_EQ(plain->Class, &DRegBase::StaticClass);
	EXPECT_EQ(plain->Payload, 0);
	EXPECT_EQ(plain->First, nullptr);

	DRegBase image{};
	image.Payload = 1234;
	uint8_t *defaults = static_cast<uint8_t *>(M_AllocChecked(sizeof(DRegBase)));
	// The whole object is copied, including the fields of DObject such as Index. The checks below
	// show that those are not taken over from the defaults.
	memcpy(static_cast<void *>(defaults), static_cast<const void *>(&image), sizeof(DRegBase));
	DRegBase::StaticClass.Defaults = defaults;
	DRegBase *fromImage = static_cast<DRegBase *>(DRegBase::StaticClass.CreateObject());
	// The class outlives the test, so it must not keep a pointer to the freed block. The object
	// has to hold its own copy of the values by now.
	DRegBase::StaticClass.Defaults = nullptr;
	free(defaults);

	EXPECT_EQ(fromImage->Payload, 1234);
	// The constructor still gives the object its own slot.
	EXPECT_NE(fromImage->Index, image.Index);
	EXPECT_EQ(fromImage->ObjectFlags, 0u);

	plain->Destroy();
	fromImage->Destroy();
	DObject::DestroyPendingObjects();
}

TEST(ClassRegistry, DerivedClassCopiesItsParent)
{
	FScopedState state;
	FObjectClass *imp = TestImpClass(state);
	FObjectClass &actor = AActor::StaticClass;
	ASSERT_NE(imp, nullptr);
	EXPECT_EQ(FObjectClass::FindClassByName(FNameRef("testimp")), imp);
	EXPECT_EQ(imp->ParentClass, &actor);
	EXPECT_TRUE(imp->IsRuntimeClass);
	EXPECT_EQ(imp->Size, actor.Size + ImpExtraBytes);
	EXPECT_EQ(imp->Symbols.ParentSymbols, &actor.Symbols);
	// The derivation names no new pointer fields, so the list is the parent's own.
	EXPECT_EQ(imp->GetFullPointers(), actor.GetFullPointers());
	EXPECT_EQ(FObjectClass::AllClasses()[imp->ClassIndex], imp);

	const std::vector<uint8_t> expected = [&] {
		// The expected image is actor.Size pattern bytes followed by 16 zero bytes, the part that
		// only the derived class has.
		std::vector<uint8_t> bytes(imp->Size, 0);
		memset(bytes.data(), ActorDefaultsByte, actor.Size);
		return bytes;
	}();
	EXPECT_EQ(std::vector<uint8_t>(imp->Defaults, imp->Defaults + imp->Size), expected);

	ASSERT_NE(imp->ActorInfo, nullptr);
	// The derived class needs a record of its own, pointing back to it; sharing the parent's would
	// make changes to one show in the other.
	EXPECT_NE(imp->ActorInfo, actor.ActorInfo);
	EXPECT_EQ(imp->ActorInfo->Class, imp);
	EXPECT_EQ(imp->ActorInfo->EditorNumber, -1);
	EXPECT_EQ(imp->ActorInfo->OwnedStates, nullptr);
	const FClassList runtime = FObjectClass::RuntimeActorClasses();
	EXPECT_NE(std::find(runtime.begin(), runtime.end(), imp), runtime.end());

	// The instance is built by the parent's constructor, so only the cached
	// class field knows it is an imp.
	DObject *object = imp->CreateObject();
	EXPECT_EQ(object->Class, imp);
	EXPECT_EQ(object->FetchClass(), imp);
	EXPECT_EQ(object->GetClass(), &actor);
	// The pattern filled the inventory and TID links too, which a real
	// default instance never has: destruction follows them.
	AActor *instance = static_cast<AActor *>(object);
	instance->invchain = nullptr;
	instance->TID = 0;
	instance->tidprevlink = nullptr;
	object->Destroy();
	DObject::DestroyPendingObjects();
}

// The suite name ends in DeathTest, so googletest runs it ahead of the others and this may be the
// call that creates TestImp.
TEST(ClassRegistryDeathTest, DerivingATakenNameIsFatal)
{
	FScopedState state;
	TestImpClass(state);
	// The statement runs in a child process, so the registry of this process is unchanged
	// afterwards. The escaped full stop in the pattern matches only a real one.
	EXPECT_DEATH(AActor::StaticClass.DeriveClass(FNameRef("TestImp"), AActor::StaticClass.Size),
	             "Tried to register class 'TestImp' more than once\\.");
}

TEST(ClassRegistry, MetadataKeepsOneValuePerKindAndId)
{
	FClassMetaList meta;
	EXPECT_EQ(meta.GetInt(7, -1), -1);
	EXPECT_EQ(meta.GetString(7), nullptr);

	// The same id is used for three kinds on purpose: each kind has its own value, and setting the
	// integer again replaces only the integer.
	meta.SetInt(7, 10);
	meta.SetFixed(7, 3 * FRACUNIT);
	meta.SetString(7, "tag");
	meta.SetInt(7, 11);
	// The new text is the stored one itself, so it has to be copied before the old storage is
	// released.
	meta.SetString(7, meta.GetString(7));
	EXPECT_EQ(meta.GetInt(7, -1), 11);
	EXPECT_EQ(meta.GetFixed(7, 0), 3 * FRACUNIT);
	EXPECT_STREQ(meta.GetString(7), "tag");

	FClassMetaList copy;
	copy.SetInt(99, 1);
	// Copying replaces the contents instead of merging them: id 99 is gone afterwards, and the
	// later change to the source's string doesn't reach the copy.
	copy.CopyFrom(meta);
	meta.SetString(7, "changed");
	EXPECT_EQ(copy.GetInt(99, -1), -1);
	EXPECT_EQ(copy.GetInt(7, -1), 11);
	EXPECT_STREQ(copy.GetString(7), "tag");

	copy.Clear();
	EXPECT_EQ(copy.GetFixed(7, 5), 5);
}

TEST(ClassRegistry, SymbolTablesSortRefuseDuplicatesAndAskParents)
{
	FClassSymbolTable parent;
	FClassSymbolTable child;
	child.ParentSymbols = &parent;

	// Deliberately not in index order: Death has the highest index of the four but is added
	// second, so See and Pain have to be placed before it.
	const FNameRef names[] = {NAME_Spawn, NAME_Death, NAME_See, NAME_Pain};
	for (FNameRef name : names)
		ASSERT_NE(child.AddSymbol(new FClassSymbol(name)), nullptr);
	// A refused symbol stays with the caller. This one is on the stack, so the table must neither
	// keep nor delete it.
	FClassSymbol duplicate(NAME_See);
	EXPECT_EQ(child.AddSymbol(&duplicate), nullptr);
	FClassSymbol *inParent = parent.AddSymbol(new FClassSymbol(NAME_Melee));

	for (FNameRef name : names)
	{
		const FClassSymbol *found = child.FindSymbol(name, false);
		ASSERT_NE(found, nullptr);
		EXPECT_EQ(found->SymbolName, name);
	}
	// With false only the child's own table is searched; with true the search goes on to the
	// parent. Missile is in neither.
	EXPECT_EQ(child.FindSymbol(NAME_Melee, false), nullptr);
	EXPECT_EQ(child.FindSymbol(NAME_Melee, true), inParent);
	EXPECT_EQ(child.FindSymbol(NAME_Missile, true), nullptr);
}

class ClassTree : public testing::Test
{
protected:
	void SetUp() override
	{
		// This can register a class, so it has to come before the count.
		Imp = TestImpClass(State);
		Total = int(FObjectClass::AllClasses().Size());
	}

	// Builds the full output: the tree, then a line with the counts. With 3 classes shown out of
	// 200 it would end in "3 classes shown, 197 omitted".
	std::string Expected(const char *tree, int shown)
	{
		return std::string(tree) + std::to_string(shown) + " classes shown, " + std::to_string(Total - shown) +
		       " omitted\n";
	}

	FObjectClass *Imp = nullptr;
	// Lives as long as the fixture, so the actor class keeps its test defaults through the test
	// body.
	FScopedState State;
	int Total = 0;
};

TEST_F(ClassTree, SiblingsComeOutInReverseRegistrationOrder)
{
	// Names are printed without their leading D, indented by two spaces and two more for each
	// level.
	EXPECT_EQ(RunConsoleCommand("dumpclasses RegBase"), Expected("  RegBase\n    RegQuiet\n    RegExtra\n", 3));
}

TEST_F(ClassTree, ActorOmitsClassesSharingItsInformationUnlessAll)
{
	// Here every native actor class shares Actor's information; the derived
	// class has its own.
	FObjectClass &actor = AActor::StaticClass;
	std::vector<std::pair<FObjectClass *, FActorClassInfo *>> saved;
	int actorClasses = 0;
	for (FObjectClass *type : FObjectClass::AllClasses())
	{
		if (!type->IsDescendantOf(&actor))
			continue;
		// Counted before the next check skips anything, because Actor and the derived class are
		// shown by "all" too.
		++actorClasses;
		if (type == &actor || type->IsRuntimeClass)
			continue;
		saved.emplace_back(type, type->ActorInfo);
		type->ActorInfo = actor.ActorInfo;
	}

	const std::string hidden = Expected("  Actor\n    TestImp\n", 2);
	EXPECT_EQ(RunConsoleCommand("dumpclasses Actor"), hidden);
	// Another word in place of "all" has no effect.
	EXPECT_EQ(RunConsoleCommand("dumpclasses Actor everything"), hidden);

	const std::string all = RunConsoleCommand("dumpclasses Actor all");
	EXPECT_EQ(RunConsoleCommand("dumpclasses actor ALL"), all);
	// A search from position 0 backwards can only match at the start, so this is a test for a
	// prefix.
	EXPECT_EQ(all.rfind("  Actor\n    TestImp\n", 0), 0u);
	// The line breaks on both sides pin down a whole line, and the four spaces put it directly
	// below Actor.
	const size_t sky = all.find("\n    SkyViewpoint\n");
	const size_t pawn = all.find("\n    PlayerPawn\n");
	EXPECT_NE(sky, std::string::npos);
	EXPECT_NE(pawn, std::string::npos);
	// A class joins the tree with the first class of its branch in the class
	// array, and siblings come out in reverse order of joining.
	auto joins = [](const FObjectClass &branch) {
		// Starts at the largest value so that the first class found in the branch replaces it.
		unsigned first = ~0u;
		for (FObjectClass *type : FObjectClass::AllClasses())
			if (type->IsDescendantOf(&branch))
				first = std::min<unsigned>(first, type->ClassIndex);
		return first;
	};
	// The registration order of classes from different files isn't fixed, so either order is
	// accepted as long as the output agrees with the class array.
	EXPECT_EQ(sky < pawn, joins(ASkyViewpoint::StaticClass) > joins(APlayerPawn::StaticClass));
	EXPECT_NE(all.find("\n    SkyViewpoint\n      StackPoint\n"), std::string::npos);
	const std::string counts = std::to_string(actorClasses) + " classes shown, " +
	                           std::to_string(Total - actorClasses) + " omitted\n";
	EXPECT_EQ(all.substr(all.size() - counts.size()), counts);

	// The checks since the change are EXPECT ones, which don't leave the function, so a failure
	// can't skip this restoration.
	for (const auto &[type, info] : saved)
		type->ActorInfo = info;
}

TEST_F(ClassTree, WholeTreeShowsEveryClassOnce)
{
	const std::string output = RunConsoleCommand("dumpclasses");
	EXPECT_EQ(output.rfind("  Object\n", 0), 0u);
	// Siblings in reverse registration order; Thinker joined first, through Actor.
	for (const char *line : {"\n    TavinMaster\n", "\n    BoundingBox\n"})
		EXPECT_NE(output.find(line), std::string::npos) << line;
	EXPECT_NE(output.find("\n    Args\n    Thinker\n"), std::string::npos);
	EXPECT_NE(output.find("\n      Actor\n        TestImp\n"), std::string::npos);
	// The output ends in a line break, so the search starts one character before it and finds the
	// break that precedes the last line.
	EXPECT_EQ(output.substr(output.rfind('\n', output.size() - 2) + 1),
	          std::to_string(Total) + " classes shown, 0 omitted\n");
	// One line for each class plus the line of counts. Together with the count of 0 omitted, this
	// rules out a class printed twice.
	EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), Total + 1);
}

TEST_F(ClassTree, UnknownClassIsReportedAndNotNamed)
{
	EXPECT_EQ(RunConsoleCommand("dumpclasses NoClassByThisName"), "Class 'NoClassByThisName' not found\n");
	// The command has to search without creating, or a mistyped class would leave its text in the
	// global name table.
	EXPECT_EQ(NameTable.Lookup("NoClassByThisName", ENameLookup::NoCreate), 0);
}
}  // namespace

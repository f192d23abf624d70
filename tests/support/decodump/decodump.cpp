// decodump: loads resource files as start-up does, reads their actor
// definitions and prints every class the definitions made, so the language
// can be checked from a shell or a program test.
//
//   decodump FILE...
//   decodump --native CLASS [FILE...]
//
// The files are loaded in order, the classes registered and the actor
// information set up (which reads every DECORATE lump). Then, for each class
// made at run time in creation order:
//   class NAME : PARENT ednum N
//     flags F1 F2 F3 F4 F5                   (the default flag words, %08x)
//     health N radius R height H speed S gravity G damage D style %08x alpha A
//                                            (16.16 values as %g; a damage that
//                                            names a stored expression "(expr N)")
//     translation %08x                       (when set)
//     bloodcolor %08x                        (when set: number << 24 | RGB)
//     damagefactor NAME F                    (per damage type, by name; F %g)
//     painchance NAME N                      (per damage type, by name)
//     dropitem NAME PROB AMOUNT              (per item-list entry, in order)
//     I: SPRT F TICS[ bright][ ACTION] -> NEXT   (per owned state)
//     PATH -> TARGET                         (per label, in tree order)
// NEXT and TARGET are an own state's index, CLASS:INDEX for another class's,
// "stop" or "none"; TICS -1 lasts forever. A script error is written to
// standard error and gives status 1; a fatal one ends with status 255. The
// palette comes from PLAYPAL when one is loaded, as blood colours need it;
// the damage type 0 is written "Normal".
//
// With --native the one native actor class named is printed in the same
// form instead (its actions named as the action table names them), so a
// table written from a listing can be compared with the listing; a name
// that is no native actor class gives status 1.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "actordefs/classmeta.h"
#include "actordefs/d_actions.h"
#include "actordefs/d_dropitems.h"
#include "actordefs/d_parse.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/m_argv.h"
#include "core/m_error.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "play/actors/actor.h"
#include "sound/namemap.h"
#include "video/v_palette.h"
#include "tests/support/classdump.h"

namespace
{
// Action names by function, from the declarations the definitions made: the
// actor's table (the package's declarations) and each run-time class's own.
// Names come from the action table's rows, so they read as the table spells
// them whatever case the text used.
std::map<FActionFunction, std::string> ActionNames;

void CollectActionNames(const FClassSymbolTable &symbols)
{
	for (int32_t index = 0; index < NameTable.Count(); ++index)
	{
		const FClassSymbol *symbol = symbols.FindSymbol(FNameRef(NameTable.TextAt(index)), false);
		const auto *action = dynamic_cast<const FDefActionSymbol *>(symbol);
		if (action != nullptr && action->Row != nullptr && action->Row->Function != nullptr)
			ActionNames.emplace(action->Row->Function, action->Row->Name);
	}
}

void CollectTableActionNames()
{
	for (const FActionRow &row : DEF_ActionRows())
		if (row.Function != nullptr)
			ActionNames.emplace(row.Function, row.Name);
}

std::string ActionName(FActionFunction function)
{
	const auto found = ActionNames.find(function);
	return found != ActionNames.end() ? found->second : std::string("?");
}

DEFAULTS_ACCESS void PrintFlags(const FObjectClass *type)
{
	const auto *defaults = reinterpret_cast<const AActor *>(type->Defaults);
	if (defaults == nullptr)
		return;
	printf("  flags %08x %08x %08x %08x %08x\n", unsigned(defaults->flagword1), unsigned(defaults->flagword2),
	       unsigned(defaults->flagword3), unsigned(defaults->flagword4), unsigned(defaults->flagword5));
}

double FixedToDouble(fixed_t value)
{
	return double(value) / 65536.0;
}

// The damage as the text gave it: a number, or the stored expression it
// names.
std::string DamageText(int32_t damage)
{
	if ((damage & AActor::DamageExpressionFlag) == 0)
		return std::to_string(damage);
	return "(expr " + std::to_string(damage & AActor::DamageExpressionMask) + ")";
}

DEFAULTS_ACCESS void PrintDefaults(const FObjectClass *type)
{
	const auto *defaults = reinterpret_cast<const AActor *>(type->Defaults);
	if (defaults == nullptr)
		return;
	printf("  health %d radius %g height %g speed %g gravity %g damage %s style %08x alpha %g\n",
	       int(defaults->health), FixedToDouble(defaults->radius), FixedToDouble(defaults->height),
	       FixedToDouble(defaults->speed), FixedToDouble(defaults->gravity), DamageText(defaults->damage).c_str(),
	       unsigned(defaults->renderstyle), FixedToDouble(defaults->alpha));
}

DEFAULTS_ACCESS void PrintColors(const FObjectClass *type)
{
	const auto *defaults = reinterpret_cast<const AActor *>(type->Defaults);
	if (defaults != nullptr && defaults->translation != 0)
		printf("  translation %08x\n", unsigned(defaults->translation));
	const int32_t blood = type->Meta.GetInt(ACMETA_BloodColor, 0);
	if (blood != 0)
		printf("  bloodcolor %08x\n", unsigned(blood));
}

// The entries of a damage-type map sorted by the type's name; the map has
// no walk of its own, so every name is asked for.
std::vector<std::pair<std::string, uint32_t>> SortedEntries(const FNameMap *map)
{
	std::vector<std::pair<std::string, uint32_t>> entries;
	if (map == nullptr)
		return entries;
	for (int32_t index = 0; index < NameTable.Count(); ++index)
	{
		const FNameMap::FNode *node = map->Find(uint32_t(index));
		if (node != nullptr)
			entries.emplace_back(index == 0 ? "Normal" : NameTable.TextAt(index), node->Value);
	}
	std::sort(entries.begin(), entries.end());
	return entries;
}

void PrintDamageMaps(const FActorClassInfo &info)
{
	for (const auto &[name, value] : SortedEntries(info.DamageFactors))
		printf("  damagefactor %s %g\n", name.c_str(), FixedToDouble(fixed_t(value)));
	for (const auto &[name, value] : SortedEntries(info.PainChances))
		printf("  painchance %s %u\n", name.c_str(), unsigned(value));
}

void PrintDropItems(const FObjectClass *type)
{
	for (const FDropItem *item = DEF_GetDropItems(type); item != nullptr; item = item->Next)
		printf("  dropitem %s %d %d\n", item->Name.GetText(), int(item->Probability), int(item->Amount));
}

void PrintClass(const FObjectClass *type)
{
	const FActorClassInfo *info = type->ActorInfo;
	const char *parent = type->ParentClass != nullptr ? type->ParentClass->TypeName.GetText() : "None";
	printf("class %s : %s ednum %d\n", type->TypeName.GetText(), parent, int(info->EditorNumber));
	PrintFlags(type);
	PrintDefaults(type);
	PrintColors(type);
	PrintDamageMaps(*info);
	PrintDropItems(type);
	for (const std::string &line : DescribeOwnedStates(*info, ActionName))
		printf("  %s\n", line.c_str());
	for (const std::string &line : DescribeStateLabels(*info))
		printf("  %s\n", line.c_str());
}

// The native actor class of that name, printed; false when there is none.
bool PrintNativeClass(const char *name)
{
	const FObjectClass *type = FObjectClass::FindClassNamed(name);
	if (type == nullptr || type->IsRuntimeClass || type->ActorInfo == nullptr)
	{
		fprintf(stderr, "%s is no native actor class\n", name);
		return false;
	}
	PrintClass(type);
	return true;
}
}  // namespace

int main(int argc, char **argv)
{
	ProgramArgs.SetFromArgv(argc, argv);
	GameProfile.GameType = GAME_Tesk;
	const bool native = argc > 1 && strcmp(argv[1], "--native") == 0;
	if (native && argc < 3)
	{
		fprintf(stderr, "usage: decodump --native CLASS [FILE...]\n");
		return 1;
	}
	const int firstFile = native ? 3 : 1;
	FWadListNode *files = nullptr;
	for (int i = firstFile; i < argc; ++i)
		W_AppendFileList(&files, argv[i]);
	try
	{
		// A native class needs no file; the definitions' form still does.
		if (!native || files != nullptr)
			W_InitMultipleFiles(&files);
		if (W_FindLumpNum("PLAYPAL") >= 0)
			V_InitPaletteData();
		FObjectClass::RegisterAllClasses();
		InitActorInfo();
		if (native)
		{
			CollectTableActionNames();
			const bool printed = PrintNativeClass(argv[2]);
			fflush(stdout);
			return printed ? 0 : 1;
		}
		CollectActionNames(AActor::StaticClass.Symbols);
		for (const FObjectClass *type : FObjectClass::RuntimeActorClasses())
			CollectActionNames(type->Symbols);
		for (const FObjectClass *type : FObjectClass::RuntimeActorClasses())
			if (type->ActorInfo != nullptr)
				PrintClass(type);
	}
	catch (const CRecoverableError &error)
	{
		fflush(stdout);
		fprintf(stderr, "%s\n", error.GetMessage());
		return 1;
	}
	return 0;
}

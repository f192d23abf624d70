// The sweep over the real package and generated game data: the first game's
// editor numbers each place a class, the class names the engine's code spawns
// or looks up for the first game exist, every sprite frame a package class
// shows has a picture, and every sound and LANGUAGE key the package's
// definitions name resolves.
#include "tests/package/package_world.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "actordefs/info.h"
#include "core/objectclass.h"
#include "core/stringtable.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "play/actors/p_mobj.h"
#include "render/r_sprites.h"
#include "sound/s_soundtable.h"

namespace
{
struct FNumberedClass
{
	int Number;
	const char *Class;
};

// The first game's editor numbers and the classes that stand for them: the
// teleport destination, the decorations, the weapons and their ammunition,
// the items and keys, the monsters, the boss brain and the barrel.
const FNumberedClass FirstGameNumbers[] = {
	// the teleport destination and the decorations
	{14, "TeleportDest"},
	{2028, "Column"}, {30, "TallGreenColumn"}, {31, "ShortGreenColumn"}, {32, "TallRedColumn"},
	{33, "ShortRedColumn"}, {36, "HeartColumn"}, {37, "SkullColumn"}, {48, "TechPillar"},
	{85, "TechLamp"}, {86, "TechLamp2"}, {34, "Candlestick"}, {35, "Candelabra"}, {41, "EvilEye"},
	{42, "FloatingSkull"}, {70, "BurningBarrel"}, {29, "HeadCandles"},
	{44, "BlueTorch"}, {45, "GreenTorch"}, {46, "RedTorch"}, {55, "ShortBlueTorch"}, {56, "ShortGreenTorch"},
	{57, "ShortRedTorch"},
	{43, "TorchTree"}, {54, "BigTree"}, {47, "Stalagtite"},
	{49, "BloodyTwitch"}, {50, "Meat2"}, {51, "Meat3"}, {52, "Meat4"}, {53, "Meat5"}, {59, "NonsolidMeat2"},
	{60, "NonsolidMeat4"}, {61, "NonsolidMeat3"}, {62, "NonsolidMeat5"}, {63, "NonsolidTwitch"},
	{73, "HangNoGuts"}, {74, "HangBNoBrain"}, {75, "HangTLookingDown"}, {76, "HangTSkull"},
	{77, "HangTLookingUp"}, {78, "HangTNoBrain"},
	{25, "DeadStick"}, {26, "LiveStick"}, {27, "HeadOnAStick"}, {28, "HeadsOnAStick"},
	{15, "DeadTeskPlayer"}, {10, "GibbedTeskPlayer"}, {12, "GibbedTeskPlayer2"}, {18, "DeadZombieMan"},
	{19, "DeadShotgunGuy"}, {20, "DeadTeskImp"}, {21, "DeadDemon"}, {22, "DeadCacodemon"}, {23, "DeadLostSoul"},
	{24, "Gibs"}, {79, "ColonGibs"}, {80, "SmallBloodPool"}, {81, "BrainStem"},
	// weapons and ammunition
	{2005, "Chainsaw"}, {2001, "Shotgun"}, {82, "SuperShotgun"}, {2002, "Chaingun"}, {2003, "RocketLauncher"},
	{2004, "PlasmaRifle"}, {2006, "BFG9000"},
	{2007, "Clip"}, {2048, "ClipBox"}, {2008, "Shell"}, {2049, "ShellBox"}, {2010, "RocketAmmo"},
	{2046, "RocketBox"}, {2047, "Cell"}, {17, "CellPack"}, {8, "Backpack"},
	// health, armour, power-ups, keys
	{2011, "Stimpack"}, {2012, "Medikit"}, {2014, "HealthBonus"}, {2013, "Soulsphere"}, {83, "Megasphere"},
	{2018, "GreenArmor"}, {2019, "BlueArmor"}, {2015, "ArmorBonus"},
	{2022, "InvulnerabilitySphere"}, {2023, "Berserk"}, {2024, "BlurSphere"}, {2025, "RadSuit"},
	{2045, "Infrared"}, {2026, "Allmap"},
	{5, "BlueCard"}, {6, "YellowCard"}, {13, "RedCard"}, {40, "BlueSkull"}, {39, "YellowSkull"},
	{38, "RedSkull"},
	// monsters, the boss brain and its targets, the barrel
	{3004, "ZombieMan"}, {9, "ShotgunGuy"}, {65, "ChaingunGuy"}, {3001, "TeskImp"}, {3002, "Demon"},
	{58, "Spectre"}, {3006, "LostSoul"}, {3005, "Cacodemon"}, {69, "HellKnight"}, {3003, "BaronOfHell"},
	{68, "Arachnotron"}, {71, "PainElemental"}, {66, "Revenant"}, {67, "Fatso"}, {64, "Archvile"},
	{7, "SpiderMastermind"}, {16, "Cyberdemon"}, {84, "HiddenSoldier"}, {72, "HangingHead"},
	{88, "BossBrain"}, {89, "BossEye"}, {87, "BossTarget"}, {2035, "ExplosiveBarrel"},
};

// The class names the engine's code spawns or looks up in a game of the
// first game's: the hit effects, the flashes, the crush remains, the
// teleport's landing spot, the player.
const char *const EngineClassLiterals[] = {"BulletPuff", "Blood", "TeleportFog", "ItemFog", "RealGibs",
	"TeleportDest", "TeskPlayer",
	// the boss deaths, the cheats, the pickups the no-health and no-armour
	// settings leave out, the healer the monsters look for
	"Fatso", "Arachnotron", "BaronOfHell", "Cyberdemon",
	"SpiderMastermind", "Archvile", "Chainsaw", "Backpack", "Berserk", "Soulsphere", "Megasphere"};

// The properties whose value is a sound name, and the actions whose first
// argument is.
const char *const SoundProperties[] = {"seesound", "attacksound", "painsound", "deathsound", "activesound",
	"meleesound", "howlsound", "inventory.pickupsound", "inventory.usesound", "weapon.upsound",
	"weapon.readysound"};
const char *const SoundActions[] = {"a_playsound", "a_playweaponsound", "a_playsoundex"};

void ExpectNumbersPlaceTheirClasses(const FNumberedClass *rows, size_t count)
{
	FPackageWorld world;
	for (size_t i = 0; i < count; ++i)
	{
		const FObjectClass *placed = EditorNumberMap.Find(rows[i].Number);
		ASSERT_NE(placed, nullptr) << "editor number " << rows[i].Number << " (" << rows[i].Class << ") places nothing";
		EXPECT_STREQ(placed->TypeName.GetText(), rows[i].Class) << "editor number " << rows[i].Number;
	}
}

void ExpectClassesExist(const char *const *names, size_t count)
{
	FPackageWorld world;
	for (size_t i = 0; i < count; ++i)
	{
		const FObjectClass *type = FObjectClass::FindClassNamed(names[i]);
		EXPECT_TRUE(type != nullptr && type->ActorInfo != nullptr) << names[i] << " is not an actor class";
	}
}

std::string Lower(std::string text)
{
	for (char &c : text)
		c = char(tolower(static_cast<unsigned char>(c)));
	return text;
}

// The package's actor definition files as loaded (every member below
// actors/), comments and all.
std::vector<std::string> DefinitionTexts()
{
	std::vector<std::string> texts;
	for (int lump = 0; lump < W_LumpCount(); ++lump)
	{
		const char *name = W_LumpFullName(lump);
		if (name == nullptr || Lower(name).rfind("actors/", 0) != 0)
			continue;
		std::string text(size_t(W_LumpLength(lump)), '\0');
		W_ReadLump(lump, text.data());
		texts.push_back(std::move(text));
	}
	return texts;
}

// The text before "//" on each line; a "//" inside quotes is kept.
std::string WithoutLineComments(const std::string &text)
{
	std::string out;
	bool quoted = false;
	for (size_t at = 0; at < text.size(); ++at)
	{
		if (text[at] == '"')
			quoted = !quoted;
		if (text[at] == '\n')
			quoted = false;
		if (!quoted && text.compare(at, 2, "//") == 0)
		{
			at = text.find('\n', at);
			if (at == std::string::npos)
				break;
		}
		out += text[at];
	}
	return out;
}

// The quoted string that follows position at (after blanks, and after an
// opening parenthesis for an action), or "" when none does.
std::string QuotedAfter(const std::string &text, size_t at)
{
	while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '('))
		++at;
	if (at >= text.size() || text[at] != '"')
		return "";
	const size_t close = text.find('"', at + 1);
	return close == std::string::npos ? "" : text.substr(at + 1, close - at - 1);
}

bool StartsWord(const std::string &lower, size_t at)
{
	return at == 0 || !(isalnum(static_cast<unsigned char>(lower[at - 1])) || lower[at - 1] == '_' ||
	                     lower[at - 1] == '.');
}

// The quoted names that follow each word key of the text.
void CollectQuotedAfter(const std::string &text, const std::string &key, std::set<std::string> &names)
{
	const std::string lower = Lower(text);
	for (size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at + 1))
	{
		if (!StartsWord(lower, at))
			continue;
		const std::string name = QuotedAfter(text, at + key.size());
		if (!name.empty())
			names.insert(name);
	}
}

// Every sound name the definitions give a sound property or a sound action.
std::set<std::string> NamedSounds(const std::vector<std::string> &texts)
{
	std::set<std::string> sounds;
	for (const std::string &raw : texts)
	{
		const std::string text = WithoutLineComments(raw);
		for (const char *key : SoundProperties)
			CollectQuotedAfter(text, key, sounds);
		for (const char *key : SoundActions)
			CollectQuotedAfter(text, key, sounds);
	}
	return sounds;
}

// Every LANGUAGE key the definitions name: a quoted "$KEY".
std::set<std::string> NamedLanguageKeys(const std::vector<std::string> &texts)
{
	std::set<std::string> keys;
	for (const std::string &raw : texts)
	{
		const std::string text = WithoutLineComments(raw);
		for (size_t at = text.find("\"$"); at != std::string::npos; at = text.find("\"$", at + 1))
		{
			const size_t close = text.find('"', at + 2);
			if (close != std::string::npos && close > at + 2)
				keys.insert(text.substr(at + 2, close - at - 2));
		}
	}
	return keys;
}
}  // namespace

TEST(PackageSweep, TheFirstGamesEditorNumbersPlaceTheirClasses)
{
	ExpectNumbersPlaceTheirClasses(FirstGameNumbers, std::size(FirstGameNumbers));
}

TEST(PackageSweep, ClassesTheEngineNamesForTheFirstGameExist)
{
	ExpectClassesExist(EngineClassLiterals, std::size(EngineClassLiterals));
}

TEST(PackageSweep, ActorStartUpAndNumbersGiveNoWarning)
{
	FPackageWorld world;
	const std::string startup = FPackageWorld::StartupText();
	EXPECT_EQ(startup.find("rror"), std::string::npos) << startup;
	EXPECT_EQ(startup.find("arning"), std::string::npos) << startup;
	EXPECT_EQ(world.Loading.find("arning"), std::string::npos) << world.Loading;
}

TEST(PackageSweep, EveryFrameAPackageClassShowsHasAPicture)
{
	FPackageWorld world;
	size_t checked = 0;
	for (const FObjectClass *type : FObjectClass::RuntimeActorClasses())
	{
		const FActorClassInfo *info = type->ActorInfo;
		if (info == nullptr || info->OwnedStates == nullptr)
			continue;
		for (int32_t index = 0; index < info->NumOwnedStates; ++index)
		{
			const FActorState &state = info->OwnedStates[index];
			// No sprite, and "keep the sprite shown before".
			if (state.Sprite == 0 || state.Sprite == KeepSpriteNumber || state.Sprite >= SpriteTable.Count)
				continue;
			const char *sprite = SpriteTable.Records[state.Sprite].Name;
			if (std::string(sprite) == "####")
				continue;
			const int frame = state.Frame & STATEF_FrameMask;
			const FSpriteFrame *picture = R_GetSpriteFrame(int(state.Sprite), frame);
			EXPECT_TRUE(picture != nullptr && picture->Texture[0] >= 0)
				<< type->TypeName.GetText() << " shows " << sprite << char('A' + frame) << ", which has no picture";
			++checked;
		}
	}
	EXPECT_GT(checked, 0u);
}

TEST(PackageSweep, EverySoundTheDefinitionsNameIsDefined)
{
	FPackageWorld world;
	const std::set<std::string> sounds = NamedSounds(DefinitionTexts());
	for (const std::string &sound : sounds)
		EXPECT_NE(S_SoundIdOf(sound.c_str()), 0u) << sound << " is no sound of the first game's definitions";
}

TEST(PackageSweep, EveryLanguageKeyTheDefinitionsNameHasAText)
{
	FPackageWorld world;
	for (const std::string &key : NamedLanguageKeys(DefinitionTexts()))
		EXPECT_NE(LANG_Check(key.c_str()), nullptr) << key << " has no text in the package";
}

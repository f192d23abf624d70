// The starting texts of the definition-language harness: the kinds of text
// the definition tests parse (headers, declarations, bodies, states blocks
// with jumps and arguments, includes of the harness's own lumps, property
// lines, flags and expressions), so that the fuzzer starts past the first
// checks. Shared by the seed writer and the
// replay, which runs them in every build.
#pragma once

#include <utility>
#include <vector>

// Hands out a fixed table of file name and script text pairs, built on the first call and shared
// by later ones. The seed writer walks it and saves each text as its own file under the name
// beside it, so no entry can lean on another's declarations, and two entries with the same name
// would leave only the later text on disk. The texts travel as plain C strings, so a zero byte
// inside one would cut it short there.
inline const std::vector<std::pair<const char *, const char *>> &DecorateSeedTexts()
{
	// Neighbouring literals join into one text and only a comma ends it, so each line break has to
	// be written out as \n. The expressions entry chains its values: by C's operator rules Seven
	// is 3 + 4 * 1 = 7, EA is 7 << 2 = 28, EB is 1 and EC is ~1 & 0xFF = 254. Half reads Inner (7
	// % 5 = 2) through the class name one line before Inner is declared, so swapping those two
	// lines would lose the forward reference.
	static const std::vector<std::pair<const char *, const char *>> seeds = {
		{"headers.txt",
		 "ACTOR Base 3001 {}\nACTOR Foo:Base {}\nACTOR Bar : Base replaces Foo 32767 {}\n"
		 "actor Baz :Bar -1\n{\n}\nACTOR Gun : Weapon {}\nACTOR Item : Inventory {}\n"},
		{"declarations.txt",
		 "const int Seven = 7;\nenum { EA, EB = 10, EC, };\n"
		 "class Actor extends Thinker native\n{\n\tconst int K = 1;\n\tenum { KA, KB };\n}\n"
		 "ACTOR Foo\n{\n\tconst int Inner = 1;\n\tenum { FA };\n\taction native A_Look();\n"
		 "\taction native A_Jump(eval int chance, state label, ...);\n"
		 "\taction native A_Chase(optional state melee, optional state missile, optional eval int flags);\n"
		 "\taction native A_BasicAttack(int damage, sound meleesound, class<Actor> missile, float height);\n}\n"},
		{"states.txt",
		 "ACTOR Thing1 3001\n{\n States\n {\n Spawn:\n  TROO AB 4\n  Loop\n"
		 " See:\n  TROO CD 4 A_Chase\n  Goto See+1\n Missile:\n  TROO E 8 A_Jump(128, \"See\", \"Death\")\n"
		 "  TROO F 8 Bright OFFSET(1, 2)\n  Wait\n Death:\n  TROO G 5 Bright A_Scream\n  TROO H 300\n  Stop\n"
		 " Pain:\n Pain.Fire:\n  Goto Super::Spawn\n }\n}\n"
		 "ACTOR Thing2 : Thing1\n{\n States\n {\n Death:\n  \"----\" A 1 A_Jump(256, 1)\n  TNT1 A -1\n"
		 "  Stop\n XDeath:\n  Goto Thing1::Death+1\n }\n}\n"},
		{"specials.txt",
		 "ACTOR Switcher\n{\n States\n {\n Spawn:\n  TNT1 A 1 Door_Open(1, 16)\n  TNT1 A 1 acs_execute(1)\n"
		 "  TNT1 A 0 A_CallSpecial(80, 1)\n  Fail\n }\n}\n"},
		{"includes.txt", "#include \"DECORATE\"\n#include \"SELF\"\n"},
		{"cycle.txt", "#include \"PING\"\n"},
		{"errors.txt", "ACTOR Foo\n{\n ;\n}\n"},
		{"oldstyle.txt", "pickup Foo\n{\n}\n"},
		{"properties.txt",
		 "ACTOR Props\n{\n health 60\n radius 20.5\n height 56\n speed 8\n gravity 0.5\n damage (3 + Random(1, 8))\n"
		 " renderstyle Add\n alpha 0.5\n mass 100\n painchance 200\n obituary \"%o was hit\"\n}\n"
		 "ACTOR Clip : Ammo { inventory.amount 10 inventory.maxamount 200 ammo.backpackamount 10 }\n"
		 "ACTOR Shotty : Weapon { weapon.ammotype \"Clip\" weapon.ammouse 1 weapon.kickback 100 }\n"
		 "ACTOR Piece : WeaponPiece { weaponpiece.number 2 weaponpiece.weapon Shotty }\n"
		 "ACTOR Bonus : BasicArmorBonus { armor.savepercent 33.335 armor.saveamount 1 armor.maxbonus 0 }\n"
		 "ACTOR Giver : PowerupGiver { powerup.duration -30 powerup.mode \"Reflective\" }\n"
		 "ACTOR Morpher : MorphProjectile { morphprojectile.playerclass \"Pig\" }\n"
		 "ACTOR Key : PuzzleItem { puzzleitem.number 3 }\nACTOR Potion : Health { health.lowmessage 25, \"Low\" }\n"},
		{"flags.txt",
		 "ACTOR Flags\n{\n +SOLID +SHOOTABLE -NOGRAVITY +NOBLOCKMAP\n MONSTER\n PROJECTILE\n}\n"
		 "ACTOR FlagItem : Inventory { +INVENTORY.QUIET -INVENTORY.INVBAR +COUNTKILL }\n"
		 "ACTOR FlagGun : Weapon\n{\n +WEAPON.NOAUTOFIRE\n States\n {\n Spawn:\n"
		 "  TNT1 A 1 A_ChangeFlag(\"NOGRAVITY\", 1)\n  Loop\n }\n}\n"},
		{"expressions.txt",
		 "const int Seven = 3 + 4 * (2 - 1);\nenum { EA = Seven << 2, EB = EA ? 1 : 0, EC = ~EB & 0xFF };\n"
		 "ACTOR Calc\n{\n const int Half = class 'Calc'.Inner / 2;\n const int Inner = Seven % 5;\n States\n {\n Spawn:\n"
		 "  TNT1 A 1 A_Jump(Random(0, 255) >= Health || !Args[1], 1)\n"
		 "  TNT1 A 1 A_Jump(Random2[Calc]() * Sin(Angle) + Cos(z - floorz) / 2.5, \"Spawn\")\n"
		 "  TNT1 A 1 A_Jump(-momz != 0 && tid == special ^ waterlevel, 1)\n  Loop\n }\n}\n"},
	};
	// The reference stays good until the program ends, as the table is a static local.
	return seeds;
}

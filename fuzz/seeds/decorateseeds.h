// The starting texts of the definition-language harness: the kinds of text
// the definition tests parse (headers, declarations, bodies, states blocks
// with jumps and arguments, includes of the harness's own lumps), so that
// the fuzzer starts past the first checks. Shared by the seed writer and the
// replay, which runs them in every build.
#pragma once

#include <utility>
#include <vector>

inline const std::vector<std::pair<const char *, const char *>> &DecorateSeedTexts()
{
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
	};
	return seeds;
}

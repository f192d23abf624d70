/*
 * Runs in-memory text through the game's own skill parser, one block per leading token.
 */
#include "tests/support/skilltext.h"

#include "core/sc_man.h"
#include "game/g_playercmds.h"
#include "game/g_skill.h"
#include "tests/support/scopedstate.h"

void ReadSkillText(const std::string &text)
{
	FScriptScanner sc;
	sc.SC_OpenFromMemory("SKILLS", text.data(), text.size());
	while (sc.SC_NextString())
		G_ReadSkillBlock(sc);
}

void UseSkillText(FScopedState &state, const std::string &text)
{
	const int savedSkill = skill;
	// Registered before parsing, so a throw there still cleans up; savedSkill is copied because
	// the callback outlives this call.
	state.OnExit([savedSkill] {
		G_FreeSkillDefs();
		skill = savedSkill;
	});
	G_FreeSkillDefs();
	ReadSkillText(text);
	skill = 0;
}

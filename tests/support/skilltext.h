// Skill definitions read from a text, as a MAPINFO lump holds them.
#pragma once

#include <string>

class FScopedState;

// Reads every "skill" block of the text into the skill list (after what it
// holds already).
void ReadSkillText(const std::string &text);
// The skill list replaced by the text's skills and skill 0 chosen; when the
// state ends the list is freed and the skill chosen before comes back.
void UseSkillText(FScopedState &state, const std::string &text);

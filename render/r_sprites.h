// The sprite table and the skins that add their sprites to it.
#pragma once

#include <cstdint>

struct FSpriteRecord
{
	char Name[4];
};

struct FSpriteTable
{
	FSpriteRecord *Records = nullptr;
	uint32_t Count = 0;
};

extern FSpriteTable SpriteTable;
// The sprite count before skins added theirs.
extern uint32_t StandardSpriteCount;

// Skin number by name for a player class; "base" gives the class's default.
int R_SkinNumForName(const char *name, int playerClass);

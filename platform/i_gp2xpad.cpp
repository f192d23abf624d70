// The pad words and the SDL key events made from their changes.
//
// The pad has no key repeat of its own: a held button is one key-down, and
// repeat in text entry comes from SDL like any keyboard's.
#include "platform/i_gp2xpad.h"

#include <SDL.h>

namespace
{
uint32_t PreviousPadWord;
uint32_t CurrentPadWord;
FPadRegisterReader RegisterReader;

struct FPadButton
{
	uint32_t Bit;
	SDLKey Key;
};

// The order in which simultaneous changes become key events. The diagonal
// contacts (0x2, 0x8, 0x20, 0x80) make no key: a diagonal already reads as
// its two neighbouring directions.
constexpr FPadButton PadButtons[] = {
	{0x1, SDLK_UP},
	{0x10, SDLK_DOWN},
	{0x4, SDLK_LEFT},
	{0x40, SDLK_RIGHT},
	{0x800, SDLK_r},
	{0x400, SDLK_l},
	{0x2000, SDLK_b},
	{0x1000, SDLK_a},
	{0x4000, SDLK_x},
	{0x8000, SDLK_y},
	{0x800000, SDLK_EQUALS},
	{0x400000, SDLK_MINUS},
	{0x100, SDLK_ESCAPE},
	{0x200, SDLK_RETURN},
	{0x8000000, SDLK_p},
};

// A lone diagonal contact of the stick, and the two directions it stands for.
struct FStickRemap
{
	uint8_t Contact;
	uint8_t Directions;
};

constexpr FStickRemap StickRemaps[] = {
	{0xDF, 0xAF},
	{0xF7, 0xEB},
	{0xFD, 0xFA},
	{0x7F, 0xBE},
};

void PushPadKey(SDLKey key, bool pressed)
{
	SDL_Event event{};
	event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
	event.key.type = event.type;
	event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
	event.key.keysym.sym = key;
	event.key.keysym.mod = KMOD_NONE;
	event.key.keysym.unicode = pressed ? Uint16(key) : 0;
	SDL_PushEvent(&event);
}
}  // namespace

uint32_t GP2X_PadWordFromRegisters(uint16_t r1184, uint16_t r1186, uint16_t r1198)
{
	uint8_t stick = uint8_t(r1198 & 0xFF);
	for (const FStickRemap &remap : StickRemaps)
	{
		if (stick == remap.Contact)
		{
			stick = remap.Directions;
			break;
		}
	}
	return ~(uint32_t(stick) | (uint32_t(r1184) & 0xFF00u) | (uint32_t(r1186) << 16));
}

void GP2X_PadToKeys(uint32_t previous, uint32_t current)
{
	for (const FPadButton &button : PadButtons)
	{
		const bool now = (current & button.Bit) != 0;
		const bool before = (previous & button.Bit) != 0;
		if (now != before)
			PushPadKey(button.Key, now);
	}
}

void GP2X_PollPad()
{
	uint16_t r1184 = GP2X_IdleR1184;
	uint16_t r1186 = GP2X_IdleR1186;
	uint16_t r1198 = GP2X_IdleR1198;
	if (RegisterReader != nullptr)
		RegisterReader(r1184, r1186, r1198);
	else
		GP2X_ReadPadRegisters(r1184, r1186, r1198);
	PreviousPadWord = CurrentPadWord;
	CurrentPadWord = GP2X_PadWordFromRegisters(r1184, r1186, r1198);
}

uint32_t GP2X_PreviousPadWord() { return PreviousPadWord; }
uint32_t GP2X_CurrentPadWord() { return CurrentPadWord; }

void GP2X_SetPadRegisterReader(FPadRegisterReader reader) { RegisterReader = reader; }

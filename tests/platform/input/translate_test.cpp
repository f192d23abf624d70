// SDL's keyboard, mouse-button and quit events as engine events, in game
// input and in text entry.
#include "tests/platform/input/input_fixture.h"
#include "tests/support/scopedstate.h"

namespace
{
// Builds SDL events by hand and compares the engine events they turn into with expected lists. The
// table tests hand each event straight to I_TranslateSDLEvent and read Posted, while the quit and
// flood tests push into SDL's queue and let I_UpdateInputMode drain it. The flood test also swaps
// the sink, so its events travel through the real event ring to a responder. Translation remembers
// held keys from one event to the next, so the order of events matters in text entry.
SDL_Event KeyEvent(bool down, int sym, int unicode = 0, int mod = KMOD_NONE)
{
	SDL_Event event{};
	event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
	event.key.type = event.type;
	event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
	event.key.keysym.sym = SDLKey(sym);
	event.key.keysym.unicode = Uint16(unicode);
	event.key.keysym.mod = SDLMod(mod);
	return event;
}

SDL_Event ButtonEvent(bool down, int button)
{
	SDL_Event event{};
	event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
	event.button.type = event.type;
	event.button.button = Uint8(button);
	return event;
}

FEventFields Key(int kind, int code, int character = 0) { return {kind, 0, code, character, 0, 0, 0}; }
// In text entry the kind is fixed and the sub-kind tells key down, repeat, key up and character
// apart.
FEventFields Text(int subKind, int code, int character = 0, int modifiers = 0)
{
	return {IEV_TextEntry, subKind, code, character, modifiers, 0, 0};
}

struct FCase
{
	const char *Name;
	SDL_Event Event;
	std::vector<FEventFields> Expected;
};

class Translation : public InputTest
{
protected:
	void Check(const FCase &c)
	{
		// Only the recorded events are cleared here. Keys held by an earlier case stay held, which
		// the text entry table relies on.
		Posted.clear();
		I_TranslateSDLEvent(c.Event);
		EXPECT_EQ(Posted, c.Expected) << c.Name;
	}
};

TEST_F(Translation, GameInputPostsKeyNumbers)
{
	// The character comes from the key symbol, not from SDL's unicode value: the "letter up" row
	// passes no unicode and still expects 'a'. Symbols above 255, such as F1, give character 0.
	// Buttons 2 and 3 cross over, to 258 and 257. A key without a number posts nothing, whereas
	// button 7 still posts an event with number 0.
	const FCase cases[] = {
		{"letter down", KeyEvent(true, 'a', 'a'), {Key(IEV_KeyDown, 30, 'a')}},
		{"letter up", KeyEvent(false, 'a'), {Key(IEV_KeyUp, 30, 'a')}},
		{"digit", KeyEvent(true, '0'), {Key(IEV_KeyDown, 11, '0')}},
		{"backslash", KeyEvent(true, '\\'), {Key(IEV_KeyDown, 43, '\\')}},
		{"right shift as left", KeyEvent(true, SDLK_RSHIFT), {Key(IEV_KeyDown, 42)}},
		{"right ctrl as left", KeyEvent(true, SDLK_RCTRL), {Key(IEV_KeyDown, 29)}},
		{"right alt as left", KeyEvent(true, SDLK_RALT), {Key(IEV_KeyDown, 56)}},
		{"F1", KeyEvent(true, SDLK_F1), {Key(IEV_KeyDown, 59)}},
		{"F12", KeyEvent(true, SDLK_F12), {Key(IEV_KeyDown, 88)}},
		{"keypad enter", KeyEvent(true, SDLK_KP_ENTER), {Key(IEV_KeyDown, 156)}},
		{"pause", KeyEvent(false, SDLK_PAUSE), {Key(IEV_KeyUp, 255, SDLK_PAUSE)}},
		{"key without a number", KeyEvent(true, SDLK_WORLD_40), {}},
		{"beyond SDL's keys", KeyEvent(true, SDLK_LAST), {}},
		{"button 1", ButtonEvent(true, 1), {Key(IEV_KeyDown, 256)}},
		{"button 2", ButtonEvent(true, 2), {Key(IEV_KeyDown, 258)}},
		{"button 3", ButtonEvent(false, 3), {Key(IEV_KeyUp, 257)}},
		{"wheel up", ButtonEvent(true, 4), {Key(IEV_KeyDown, 408)}},
		{"wheel down", ButtonEvent(true, 5), {Key(IEV_KeyDown, 409)}},
		{"button 6", ButtonEvent(true, 6), {Key(IEV_KeyDown, 259)}},
		{"button 7", ButtonEvent(true, 7), {Key(IEV_KeyDown, 0)}},
	};
	for (const FCase &c : cases)
		Check(c);
}

TEST_F(Translation, TextEntryPostsCodesAndCharacters)
{
	SetTextEntry();
	// The first four rows form one sequence on the same key: down, repeat, up, down again;
	// reordering them changes the expected sub-kinds. Letters post their upper-case code, with the
	// typed character beside it and in a second event. Control characters (8, 13, 27 and 127) get
	// no character event. 0x141 is dropped rather than cut to its low byte, which would be 0x41,
	// 'A'.
	const FCase cases[] = {
		{"letter", KeyEvent(true, 'a', 'a'), {Text(IEVS_KeyDown, 'A', 'a'), Text(IEVS_Char, 'a')}},
		{"held letter repeats", KeyEvent(true, 'a', 'a'), {Text(IEVS_KeyRepeat, 'A', 'a'), Text(IEVS_Char, 'a')}},
		{"letter up", KeyEvent(false, 'a'), {Text(IEVS_KeyUp, 'A')}},
		{"down again after up", KeyEvent(true, 'a', 'a'), {Text(IEVS_KeyDown, 'A', 'a'), Text(IEVS_Char, 'a')}},
		{"shifted", KeyEvent(true, 'b', 'B', KMOD_LSHIFT), {Text(IEVS_KeyDown, 'B', 'B', TEM_Shift), Text(IEVS_Char, 'B')}},
		{"alt keeps its bits in the character event", KeyEvent(true, 'c', 'c', KMOD_RALT | KMOD_LCTRL),
			{Text(IEVS_KeyDown, 'C', 'c', TEM_Alt | TEM_Ctrl), Text(IEVS_Char, 'c', KMOD_RALT)}},
		{"backspace", KeyEvent(true, SDLK_BACKSPACE, 8), {Text(IEVS_KeyDown, 8, 8)}},
		{"escape", KeyEvent(true, SDLK_ESCAPE, 27), {Text(IEVS_KeyDown, TEK_Escape, 27)}},
		{"delete", KeyEvent(true, SDLK_DELETE, 127), {Text(IEVS_KeyDown, TEK_Delete, 127)}},
		{"keypad enter", KeyEvent(true, SDLK_KP_ENTER, 13), {Text(IEVS_KeyDown, TEK_KeypadEnter, 13)}},
		{"F1", KeyEvent(true, SDLK_F1), {Text(IEVS_KeyDown, TEK_F1)}},
		{"F12", KeyEvent(true, SDLK_F12), {Text(IEVS_KeyDown, 25)}},
		{"up", KeyEvent(true, SDLK_UP), {Text(IEVS_KeyDown, TEK_Up)}},
		{"page down", KeyEvent(true, SDLK_PAGEDOWN), {Text(IEVS_KeyDown, TEK_PageDown)}},
		{"unlisted below 256", KeyEvent(true, SDLK_WORLD_40), {}},
		{"unlisted above 255", KeyEvent(true, SDLK_NUMLOCK), {Text(IEVS_KeyDown, 0)}},
		{"Latin-1 character", KeyEvent(true, SDLK_WORLD_68, 0xE4), {Text(IEVS_Char, 0xE4)}},
		{"character beyond Latin-1", KeyEvent(true, 'l', 0x141), {Text(IEVS_KeyDown, 'L')}},
		{"beyond SDL's keys", KeyEvent(true, SDLK_LAST, 'z'), {}},
	};
	for (const FCase &c : cases)
		Check(c);
}

TEST_F(Translation, EnteringTextEntryForgetsHeldKeys)
{
	SetTextEntry();
	I_TranslateSDLEvent(KeyEvent(true, 'a', 'a'));
	// The key is never released, so only the switch out of text entry and back can make the second
	// press a key down instead of a repeat.
	SetGameInput();
	SetTextEntry();
	I_TranslateSDLEvent(KeyEvent(true, 'a', 'a'));
	ASSERT_FALSE(Posted.empty());
	EXPECT_EQ(Posted[0].SubKind, IEVS_KeyDown);
}

TEST_F(Translation, InputFocusChangesGoToTheFocusHandler)
{
	// Static, because the handler lambda captures nothing and can still reach it; cleared because
	// it outlives a single run of the test.
	static std::vector<bool> changes;
	changes.clear();
	I_SetInputFocusHandler([](bool gained) { changes.push_back(gained); });
	auto focus = [](int state, int gain) {
		SDL_Event event{};
		event.type = SDL_ACTIVEEVENT;
		event.active.type = SDL_ACTIVEEVENT;
		event.active.state = Uint8(state);
		event.active.gain = Uint8(gain);
		return event;
	};
	I_TranslateSDLEvent(focus(SDL_APPINPUTFOCUS, 0));
	// The state is a bit mask, so a focus change that covers the mouse as well still counts as one
	// input focus change.
	I_TranslateSDLEvent(focus(SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS, 1));
	I_TranslateSDLEvent(focus(SDL_APPMOUSEFOCUS, 0));  // the mouse alone is no focus change
	D_InstallPlatformHooks();
	EXPECT_EQ(changes, (std::vector<bool>{false, true}));
	EXPECT_TRUE(Posted.empty());
}

TEST_F(Translation, QuitRequestGoesToTheExit)
{
	static int quits;
	quits = 0;
	I_SetQuitHandler([] { ++quits; });
	SDL_Event quit{};
	quit.type = SDL_QUIT;
	SDL_PushEvent(&quit);
	I_UpdateInputMode();
	I_SetQuitHandler(nullptr);
	EXPECT_EQ(quits, 1);
	EXPECT_TRUE(Posted.empty());
}

// SDL's queue is drained every poll however much it holds; what the event
// ring cannot take is refused, and the events already in it stay.
TEST_F(Translation, FloodFillsTheRingWithoutLosingIt)
{
	static std::vector<FEventFields> dispatched;
	FScopedState state;
	state.Hold(EventResponders, FEventResponders{[](const FInputEvent *event) {
		dispatched.push_back(FieldsOf(*event));
		return true;
	}, nullptr, nullptr});
	// Empties the ring of events left from before; the clear after it drops whatever that dispatch
	// recorded, so the count below starts from zero.
	D_DispatchEvents();
	dispatched.clear();

	SetTextEntry();
	I_SetInputEventSink(D_QueueInputEvent);
	int pushed = 0;
	for (int i = 0; i < 100; ++i)
	{
		SDL_Event event = KeyEvent(true, 'a' + i % 26, 'a' + i % 26);
		// SDL 1.2 returns 0 when the event was queued.
		pushed += SDL_PushEvent(&event) == 0;
	}
	ASSERT_EQ(pushed, 100);
	I_UpdateInputMode();
	SDL_Event left;
	EXPECT_EQ(SDL_PeepEvents(&left, 1, SDL_PEEKEVENT, SDL_ALLEVENTS), 0);

	D_DispatchEvents();
	// 100 presses make 200 events, a key event and a character each, of which the ring takes 127.
	// The assertion also guards the indexing below.
	ASSERT_EQ(dispatched.size(), 127u);
	// First key down, then its character; the order survives.
	EXPECT_EQ(dispatched[0], Text(IEVS_KeyDown, 'A', 'a'));
	EXPECT_EQ(dispatched[1], Text(IEVS_Char, 'a'));
	// Even indexes are key events, so 126 belongs to press 63: 63 % 26 is 11, the letter 'L'. Its
	// character event is the first one refused.
	EXPECT_EQ(dispatched[126].Code, 'A' + 63 % 26);
}
}  // namespace

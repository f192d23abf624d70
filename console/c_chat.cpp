// The chat line: typing a message on the game screen, sending it to everyone
// or to the team as a say net command, the chat macros on Alt and a digit,
// the words after '$' that chat substitution replaces with facts about the
// sender, and the line's drawing (with the scoreboard that shares its slot in
// the frame).
#include "console/c_chat.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "console/c_buttons.h"
#include "console/c_console.h"
#include "console/c_consolescreen.h"
#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/objectclass.h"
#include "game/d_event.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_game.h"
#include "objects/inventory/a_inventory.h"
#include "platform/i_system.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "ui/menus/am_automap.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"
#include "video/v_font.h"
#include "video/v_video.h"

// Holds one line of typed text and turns it into a say net command. The two messagemode commands
// open the line by setting ChatMode to 1 or 2, text-entry events then edit ChatBuffer, and Enter
// or an Alt digit sends through C_SayText and closes it. ChatMode - 1 serves as the message flags,
// so mode 2 sets the team bit. The say commands skip the line and call C_SayText directly.
// Substitution happens there, before the string is written to the stream, and the drawing only
// reads the buffer and shows its tail.
EXTERN_CVAR(Int, con_scaletext)

CVAR(String, chatmacro1, "I'm ready to kick butt!", CVF_Saved)
CVAR(String, chatmacro2, "I'm OK.", CVF_Saved)
CVAR(String, chatmacro3, "I'm not looking too good!", CVF_Saved)
CVAR(String, chatmacro4, "Help!", CVF_Saved)
CVAR(String, chatmacro5, "You suck!", CVF_Saved)
CVAR(String, chatmacro6, "Next time, scumbag...", CVF_Saved)
CVAR(String, chatmacro7, "Come here!", CVF_Saved)
CVAR(String, chatmacro8, "I'll take care of it.", CVF_Saved)
CVAR(String, chatmacro9, "Yes", CVF_Saved)
CVAR(String, chatmacro0, "No", CVF_Saved)
CVAR(Bool, chat_substitution, false, CVF_Saved)

namespace
{
// Two bytes stay free behind the text for the cursor the drawing appends.
constexpr int ChatBufferSize = 128;
// Counts characters without the terminator. At the full 126, the drawing's copy has the cursor at
// index 126 and the terminator at 127, its last byte.
constexpr int ChatMaxLength = ChatBufferSize - 2;
constexpr int SubstitutionSize = 256;
constexpr int SayTeam = 1;
constexpr int SayAction = 2;
constexpr int AltCharacterBits = 0x100 | 0x200;
constexpr const char Prompt[] = "Say: ";

char ChatBuffer[ChatBufferSize];
int ChatLength;

// The index is the digit itself, which is why chatmacro0 stands first: Alt and 0 picks element 0.
FStringCVar *const ChatMacros[10] = {&chatmacro0, &chatmacro1, &chatmacro2, &chatmacro3, &chatmacro4,
	&chatmacro5, &chatmacro6, &chatmacro7, &chatmacro8, &chatmacro9};

// ---- Substitution ---------------------------------------------------------------

// A text written into a fixed buffer: writes past its end are dropped, so the
// result is cut, never overrun.
struct FBoundedText
{
	char Text[SubstitutionSize];
	size_t Length = 0;

	void Add(const char *text, size_t length)
	{
		// One byte is held back for the terminator. With Length at 250 the room is 5, so a
		// ten-character text adds only its first five.
		const size_t room = sizeof(Text) - 1 - Length;
		if (length > room)
			length = room;
		memcpy(Text + Length, text, length);
		Length += length;
		Text[Length] = '\0';
	}
	void Add(const char *text) { Add(text, strlen(text)); }
	void AddNumber(int value)
	{
		char number[16];
		snprintf(number, sizeof(number), "%d", value);
		Add(number);
	}
};

const char *ClassName(const FObjectClass *type)
{
	return type != nullptr ? type->TypeName.GetText() : "";
}

// The facts come from this machine's own player and are put into the text before it is sent, so
// the stream carries finished words.
const FPlayer &Sender()
{
	return G_Players[Game.ConsolePlayerNumber];
}

void AddHealth(FBoundedText &out) { out.AddNumber(Sender().health); }

void AddWeapon(FBoundedText &out)
{
	AWeapon *weapon = Sender().activeWeapon;
	out.Add(weapon != nullptr ? ClassName(weapon->FetchClass()) : "no weapon");
}

void AddArmor(FBoundedText &out)
{
	const AActor *body = Sender().body;
	int amount = 0;
	// Stops at the first item that is a basic armor or derives from it. Without a body the loop
	// does not start, and the amount stays 0.
	for (AInventory *item = body != nullptr ? body->invchain : nullptr; item != nullptr; item = item->invchain)
	{
		if (item->FetchClass()->IsDescendantOf(&ABasicArmor::StaticClass))
		{
			amount = item->Amount;
			break;
		}
	}
	out.AddNumber(amount);
}

// Writes "50" for a weapon with one ammo item and "50/20" for one with two. A missing first item
// counts as 0, and so does having no weapon.
void AddAmmoCount(FBoundedText &out)
{
	const AWeapon *weapon = Sender().activeWeapon;
	if (weapon == nullptr)
	{
		out.Add("0");
		return;
	}
	out.AddNumber(weapon->Ammo1 != nullptr ? weapon->Ammo1->Amount : 0);
	if (weapon->Ammo2 == nullptr)
		return;
	out.Add("/");
	out.AddNumber(weapon->Ammo2->Amount);
}

void AddAmmo(FBoundedText &out)
{
	const AWeapon *weapon = Sender().activeWeapon;
	if (weapon == nullptr || weapon->AmmoType1 == nullptr)
	{
		out.Add("no ammo");
		return;
	}
	out.Add(ClassName(weapon->AmmoType1));
	if (weapon->AmmoType2 == nullptr)
		return;
	out.Add("/");
	out.Add(ClassName(weapon->AmmoType2));
}

struct FSubstitution
{
	const char *Word;
	void (*Add)(FBoundedText &out);
};

// Whole words are compared, so "ammo" cannot catch "ammocount" and the order of the entries does
// not matter.
const FSubstitution Substitutions[] = {
	{"health", AddHealth},
	{"weapon", AddWeapon},
	{"armor", AddArmor},
	{"ammocount", AddAmmoCount},
	{"ammo", AddAmmo},
};

// Copies the text, replacing known words in any case and turning "$$" into one "$". With health at
// 80, "$health, $foo $$5" becomes "80, $foo $5": a word ends at the first character that is no
// letter or digit, and an unknown one is put back with its "$".
void Substitute(const char *text, FBoundedText &out)
{
	for (const char *c = text; *c != '\0';)
	{
		if (*c != '$')
		{
			out.Add(c, 1);
			++c;
			continue;
		}
		if (c[1] == '$')
		{
			out.Add("$");
			c += 2;
			continue;
		}
		const char *word = c + 1;
		size_t length = 0;
		while (isalnum(uint8_t(word[length])))
			++length;
		// Moves past the word before the lookup, so the loop goes on behind it whether or not it
		// is known. A lone "$" gives length 0, matches no entry and is written back as it was.
		c = word + length;
		const FSubstitution *found = nullptr;
		for (const FSubstitution &entry : Substitutions)
		{
			if (strlen(entry.Word) == length && strncasecmp(entry.Word, word, length) == 0)
				found = &entry;
		}
		if (found != nullptr)
		{
			found->Add(out);
			continue;
		}
		out.Add("$");
		out.Add(word, length);
	}
}

// ---- Typing -----------------------------------------------------------------------

void AppendCharacter(char c)
{
	if (ChatLength >= ChatMaxLength)
		return;
	ChatBuffer[ChatLength++] = c;
	ChatBuffer[ChatLength] = '\0';
}

void PasteClipboard()
{
	const char *text = I_PasteFromClipboard();
	if (text == nullptr)
		return;
	// Cuts at the first line break or backspace, so only the first line of a longer clipboard text
	// is pasted and pasting never sends the message.
	const size_t length = strcspn(text, "\r\n\b");
	for (size_t i = 0; i < length && ChatLength < ChatMaxLength; ++i)
		AppendCharacter(text[i]);
}

void SendAndClose(const char *text)
{
	// ChatMode must be read before it is cleared, since it decides between everyone and the team.
	C_SayText(text, ChatMode - 1);
	ChatMode = 0;
}

bool HandleChatKey(const FInputEvent &event)
{
	const bool ctrl = event.Modifiers & TEM_Ctrl;
	switch (event.Code)
	{
	case '\b':
		// On an empty line backspace changes nothing but is still taken, so it does not go on to
		// the other responders.
		if (ChatLength > 0)
			ChatBuffer[--ChatLength] = '\0';
		return true;
	case '\r':
		SendAndClose(ChatBuffer);
		return true;
	case TEK_Escape:
		// Closes without sending. The old text stays in the buffer until StartTyping empties it.
		ChatMode = 0;
		return true;
	case 'C':
		if (!ctrl)
			return false;
		I_CopyToClipboard(ChatBuffer);
		return true;
	case 'V':
		// The paste never takes the key: it goes on to the other responders.
		if (ctrl)
			PasteClipboard();
		return false;
	default:
		return false;
	}
}

bool InALevel()
{
	return Game.GameState == GS_Level || Game.GameState == GS_TitleLevel;
}

void StartTyping(int mode)
{
	if (M_MenuOpen != 0)
		return;
	ChatMode = mode;
	C_HideConsoleNow();
	ChatLength = 0;
	ChatBuffer[0] = '\0';
}

void DrawScoreboardIfWanted()
{
	FPlayer &player = G_Players[Game.ConsolePlayerNumber];
	if (player.viewTarget == nullptr)
		return;
	// The board also shows without its button while the viewed actor is dead. That actor is the
	// view target, which need not be the player's own body.
	if (ButtonShowScores.Down || player.viewTarget->health <= 0)
		HU_DrawScoreboard(&player);
}
}  // namespace

void C_InitChat()
{
	ChatMode = 0;
	ChatLength = 0;
	ChatBuffer[0] = '\0';
}

void C_CancelChat() { ChatMode = 0; }

void C_SayText(const char *text, int flags)
{
	if (text == nullptr)
		text = "";
	// The three characters of "/me" are cut and the blank after them stays: "/me waves" goes out
	// as " waves" with the action bit set.
	if (strncmp(text, "/", 1) == 0 && strncasecmp(text + 1, "me", 2) == 0)
	{
		flags |= SayAction;
		text += 3;
	}
	// The order is the command byte, the flags byte, then one string. Each branch below must write
	// exactly one string, or whatever reads the stream would lose its place.
	D_WriteNetCmdByte(NCMD_SAY);
	D_WriteNetCmdByte(uint8_t(flags));
	if (!*chat_substitution)
	{
		D_WriteNetCmdString(text);
		return;
	}
	FBoundedText substituted;
	Substitute(text, substituted);
	D_WriteNetCmdString(substituted.Text);
}

bool C_HandleChatEvent(const FInputEvent *event)
{
	if (event == nullptr || event->Kind != IEV_TextEntry)
		return false;
	switch (event->SubKind)
	{
	case IEVS_KeyDown:
	case IEVS_KeyRepeat:
		return HandleChatKey(*event);
	case IEVS_Char:
		// Tested before the character is appended, so that an Alt digit sends its macro instead of
		// being typed. Text already on the line is not sent with it.
		if ((event->Character & AltCharacterBits) && event->Code >= '0' && event->Code <= '9')
		{
			SendAndClose(*ChatMacros[event->Code - '0']);
			return true;
		}
		AppendCharacter(char(event->Code));
		return true;
	default:
		return false;
	}
}

void C_DrawChatLine()
{
	DFrameBuffer *screen = ScreenFrameBuffer;
	if (ChatMode != 0 && screen != nullptr)
	{
		const int scale = *con_scaletext;
		FConsoleTextStyle style;
		int screenWidth = screen->Width;
		int base = ST_BarTop;
		// The line sits above the status bar, or at the bottom of the screen when the view fills
		// its whole height or no level is running.
		if ((ViewAreaHeight == screen->Height && G_ViewShown) || !InALevel())
			base = screen->Height;
		int offset = G_ViewShown || !InALevel() ? 10 : 30;
		int widthFactor = 1;
		if (scale >= 2)
		{
			// From scale 2 on, positions are in a half-size virtual screen. Width, height and base
			// must all be halved together: a 1280 by 800 screen is laid out as 640 by 400.
			style.VirtualWidth = screenWidth = screen->Width / 2;
			style.VirtualHeight = screen->Height / 2;
			base /= 2;
		}
		else
		{
			style.CleanSize = scale;
			if (scale == 1)
			{
				// At scale 1 the base and screen width stay in full screen pixels, so the offset
				// and the measured text widths are multiplied up to match.
				offset *= CleanYfac;
				widthFactor = CleanXfac;
			}
		}
		const int y = base - offset;

		// The end of a long line: as much as fits beside the prompt and the
		// room of two cursors.
		const int promptWidth = C_ConsoleTextWidth(SmallFont, Prompt) * widthFactor;
		const int room = screenWidth - promptWidth - 2 * C_ConsoleTextWidth(SmallFont, "_") * widthFactor;
		int shown = ChatLength;
		int width = 0;
		// Goes back from the newest character until the next one no longer fits. With room for 40
		// and characters 8 wide, five fit; the sixth makes 48 and ends the loop, leaving shown at
		// ChatLength - 5.
		for (int i = ChatLength - 1; i >= 0; --i)
		{
			const char one[2] = {ChatBuffer[i], '\0'};
			width += C_ConsoleTextWidth(SmallFont, one) * widthFactor;
			if (width > room)
				break;
			shown = i;
		}
		if (ChatLength == 0)
			shown = 0;

		// The cursor goes in the two bytes kept free behind the text.
		char line[ChatBufferSize];
		const size_t length = size_t(ChatLength - shown);
		memcpy(line, ChatBuffer + shown, length);
		line[length] = GameProfile.GameType & GAME_Tesk ? '_' : '[';
		line[length + 1] = '\0';
		C_DrawConsoleText(screen, SmallFont, CR_Green, 0, y, Prompt, style);
		C_DrawConsoleText(screen, SmallFont, CR_Gray, promptWidth, y, line, style);
		ST_RedrawCount = screen->NumPages();
	}
	// Stands outside the block above, so the scoreboard is drawn with the chat line closed too.
	DrawScoreboardIfWanted();
}

CONSOLE_COMMAND(messagemode) { StartTyping(1); }
CONSOLE_COMMAND(messagemode2) { StartTyping(2); }

CONSOLE_COMMAND(say)
{
	if (args.ArgCount() < 2)
	{
		C_Print("Usage: say <message>\n");
		return;
	}
	C_SayText(args.Arg(1), 0);
}

CONSOLE_COMMAND(say_team)
{
	if (args.ArgCount() < 2)
	{
		C_Print("Usage: say_team <message>\n");
		return;
	}
	C_SayText(args.Arg(1), SayTeam);
}

// The deathmatch announcer. Its messages and sounds come from fixed tables;
// the texts are looked up in the string table and expanded through the
// bounded kill-message writer, never used as a format.
//
// Two random streams: "BBAnnounce" is drawn by the kill and telefrag hooks
// on every machine alike, announcer on or off, because those draws happen in
// the play code's order. The draws that only happen where this machine's
// setting or view says so (the greeting, the multi-kill and spree-end
// sounds) come from a stream of their own that no play code reads, so that
// a demo or a network game never goes out of step over them.
#include "play/actors/b_announcer.h"

#include <iterator>

#include "core/m_print.h"
#include "core/m_random.h"
#include "core/stringtable.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_obituary.h"
#include "play/actors/p_player.h"
#include "sound/s_sound.h"

CVAR(Bool, cl_bbannounce, false, CVF_Saved)

FAnnouncer Announcer;

namespace
{
FRandomStream AnnounceRandom("BBAnnounce");
FRandomStream LocalAnnounceRandom;

constexpr int AnnouncerPrintLevel = 1;
constexpr int AnnouncerChannel = 2;
constexpr float AnnouncerVolume = 1.0f;
constexpr int MaleGender = 0;

// A message of the kill hook and the sound spoken with it.
struct FAnnouncerLine
{
	const char *Key;
	const char *Sound;
};

constexpr FAnnouncerLine NoKillerLines[] = {
	{"BBA_EXCREMENT", "VO7.SFX"},
	{"BBA_HAMBURGER", "VO8.SFX"},
	{"BBA_SCROTUM", "VO9.SFX"},
};

constexpr FAnnouncerLine SuicideLines[] = {
	{"BBA_SUICIDE", "VO13.SFX"},
	{"BBA_SUICIDE", "VO5.SFX"},
	{"BBA_POPULATION", "VO12.SFX"},
	{"BBA_DARWIN", "VO16.SFX"},
};

// The last line is only ever drawn for male victims.
constexpr FAnnouncerLine KilledByPlayerLines[] = {
	{"BBA_BONED", "BONED.SFX"},
	{"BBA_CREAMED", "CREAMED.SFX"},
	{"BBA_DECIMAT", "DECIMAT.SFX"},
	{"BBA_DESTRO", "DESTRO.SFX"},
	{"BBA_DICED", "DICED.SFX"},
	{"BBA_DISEMBO", "DISEMBO.SFX"},
	{"BBA_FLATTE", "FLATTE.SFX"},
	{"BBA_JUSTICE", "JUSTICE.SFX"},
	{"BBA_MADNESS", "MADNESS.SFX"},
	{"BBA_KILLED", "KILLED.SFX"},
	{"BBA_MINCMEAT", "MINCMEAT.SFX"},
	{"BBA_MASSACR", "MASSACR.SFX"},
	{"BBA_MUTILA", "MUTILA.SFX"},
	{"BBA_REAMED", "REAMED.SFX"},
	{"BBA_RIPPED", "RIPPED.SFX"},
	{"BBA_SLAUGHT", "SLAUGHT.SFX"},
	{"BBA_SMASHED", "SMASHED.SFX"},
	{"BBA_SODOMIZ", "SODOMIZ.SFX"},
	{"BBA_SPLATT", "SPLATT.SFX"},
	{"BBA_SQUASH", "SQUASH.SFX"},
	{"BBA_THROTTL", "THROTTL.SFX"},
	{"BBA_WASTED", "WASTED.SFX"},
	{"BBA_BODYBAG", "VO10.SFX"},
	{"BBA_HOSED", "VO25.SFX"},
	{"BBA_TOAST", "VO27.SFX"},
	{"BBA_HELL", "VO28.SFX"},
	{"BBA_SPRAYED", "VO35.SFX"},
	{"BBA_DOGMEAT", "VO36.SFX"},
	{"BBA_BEATEN", "VO39.SFX"},
	{"BBA_SNUFF", "VO41.SFX"},
	{"BBA_CASTRA", "CASTRA.SFX"},
};

constexpr const char *LevelStartSounds[] = {"VO1.SFX", "VO2.SFX"};
constexpr const char *MultiKillSounds[] = {"VO22.SFX", "VO23.SFX", "VO44.SFX"};
constexpr const char *SpreeEndSounds[] = {"VO17.SFX", "VO18.SFX", "VO37.SFX"};
constexpr const char *TelefragSounds[] = {"VO29.SFX", "VO34.SFX", "VO40.SFX", "VO42.SFX",
                                          "VO43.SFX", "VO38.SFX", "VO14.SFX"};

// A player's record, or null for a body no player drives.
const FPlayer *RecordOf(const AActor *actor)
{
	return actor != nullptr ? actor->playerrecord : nullptr;
}

bool SeenByConsolePlayer(const AActor *actor)
{
	return actor != nullptr && P_IsPlayerViewActor(actor, Game.ConsolePlayerNumber);
}

// The shared step of every sound: at most one sound in any few tics.
void Speak(const char *sound)
{
	const int32_t now = LevelState.LevelTime;
	if (Announcer.LastSoundTic != 0 && int64_t(Announcer.LastSoundTic) > int64_t(now) - AnnouncerSoundGap)
		return;
	Announcer.LastSoundTic = now;
	S_LocalSound(AnnouncerChannel, sound, AnnouncerVolume, ATTN_SURROUND);
}

void PrintExpanded(const char *key, const FPlayer &victim, const char *killerName)
{
	char line[ObituaryBufferSize];
	P_ExpandKillMessage(LANG_Lookup(key), line, sizeof(line), victim.playerInfo.Gender, victim.playerInfo.Name,
	                    killerName);
	C_PrintAtLevel(AnnouncerPrintLevel, "%s\n", line);
}

// The line of the kill hook for this draw, and the name %k stands for.
struct FChosenLine
{
	const FAnnouncerLine *Line;
	const char *KillerName;
};

FChosenLine ChooseKillLine(int draw, const AActor *killer, const AActor *victim, const FPlayer &victimRecord)
{
	const bool male = victimRecord.playerInfo.Gender == MaleGender;
	if (killer == nullptr)
		return {&NoKillerLines[male ? draw % int(std::size(NoKillerLines)) : draw & 1], nullptr};
	if (killer == victim)
		return {&SuicideLines[draw & 3], victimRecord.playerInfo.Name};
	const int choices = int(std::size(KilledByPlayerLines)) - (male ? 0 : 1);
	return {&KilledByPlayerLines[draw % choices], RecordOf(killer)->playerInfo.Name};
}
}  // namespace

void AnnounceLevelStart()
{
	Announcer.Reset();
	if (!cl_bbannounce || deathmatch == 0)
		return;
	Speak(LevelStartSounds[LocalAnnounceRandom.NextByte() & 1]);
}

bool AnnounceKill(AActor *killer, AActor *killee)
{
	const int draw = AnnounceRandom.NextByte();
	const FPlayer *victim = RecordOf(killee);
	if (!cl_bbannounce || deathmatch == 0 || victim == nullptr)
		return false;
	if (killer != nullptr && killer != killee && RecordOf(killer) == nullptr)
		return false;
	const FChosenLine chosen = ChooseKillLine(draw, killer, killee, *victim);
	PrintExpanded(chosen.Line->Key, *victim, chosen.KillerName);
	const bool seen = SeenByConsolePlayer(killee) || (killer != killee && SeenByConsolePlayer(killer));
	if (seen)
		Speak(chosen.Line->Sound);
	return true;
}

bool AnnounceTelefrag(AActor *killer, AActor *killee)
{
	const int draw = AnnounceRandom.NextByte();
	const FPlayer *victim = RecordOf(killee);
	if (!cl_bbannounce || !Game.MultiplayerGame || victim == nullptr)
		return false;
	const FPlayer *killerRecord = RecordOf(killer);
	PrintExpanded("OB_MPTELEFRAG", *victim, killerRecord != nullptr ? killerRecord->playerInfo.Name : nullptr);
	if (SeenByConsolePlayer(killee) || SeenByConsolePlayer(killer))
		Speak(TelefragSounds[draw % int(std::size(TelefragSounds))]);
	return true;
}

bool AnnounceSpree(AActor *)
{
	return false;
}

bool AnnounceSpreeEnd(AActor *who)
{
	if (cl_bbannounce && SeenByConsolePlayer(who))
		Speak(SpreeEndSounds[LocalAnnounceRandom.NextByte() % int(std::size(SpreeEndSounds))]);
	return false;
}

bool AnnounceMultiKill(AActor *who)
{
	if (cl_bbannounce && SeenByConsolePlayer(who))
		Speak(MultiKillSounds[LocalAnnounceRandom.NextByte() % int(std::size(MultiKillSounds))]);
	return false;
}

// Songs and the song layer: the abstract song every music source implements,
// the few calls the front end makes on a song, the song factory and the music
// volume. The front end (sound/s_music.h) decides what plays; this layer only
// starts, stops and builds songs.
//
// A song's status and looping flag are read by its stream's fill callback on
// the audio thread, so whoever changes them holds the audio lock; the status
// is atomic besides, because a song played once stops itself from there.
#pragma once

#include <atomic>
#include <cstdint>

enum EMusicStatus : int
{
	MUS_Stopped = 0,
	MUS_Playing = 1,
	MUS_Paused = 2,
};

class MusInfo
{
public:
	MusInfo() = default;
	MusInfo(const MusInfo &) = delete;
	MusInfo &operator=(const MusInfo &) = delete;
	virtual ~MusInfo() = default;

	virtual void SetVolume(float volume) = 0;
	// Starts from the beginning; the status is MUS_Playing on success.
	virtual bool Play(bool looping) = 0;
	virtual void Pause() = 0;
	virtual void Resume() = 0;
	virtual void Stop() = 0;
	// A finished looping song restarts itself.
	virtual bool IsPlaying() = 0;
	virtual bool KeepsOwnVolume() { return false; }
	// The song was built and can play.
	virtual bool IsValid() = 0;
	virtual bool JumpToOrder(int) { return false; }

	EMusicStatus GetStatus() const { return Status.load(std::memory_order_relaxed); }
	void SetStatus(EMusicStatus status) { Status.store(status, std::memory_order_relaxed); }

	bool Looping = false;

private:
	std::atomic<EMusicStatus> Status{MUS_Stopped};
};

// The song layer's state; FMusicLayer{} is its reset (music off).
struct FMusicLayer
{
	// The song last started while it reported playing: the one the volume
	// settings act on.
	MusInfo *PlayingSong = nullptr;
	bool MusicOff = true;
	float RelativeVolume = 1.0f;
	float SavedRelativeVolume = 1.0f;
	bool ShutDown = true;
	bool ExitRegistered = false;
};

extern FMusicLayer MusicLayer;

// Where a song's data lies for I_CreateSong: this offset means in memory.
constexpr int SongDataInMemory = -1;
// The most bytes a music file may hold; the device has 64 MB in all.
constexpr int32_t MaxMusicFileBytes = 16 * 1024 * 1024;
// Unknown data at least this long is tried as a module, then as a stream.
constexpr int32_t MinTrackerBytes = 1024;

// Each does nothing for a null song.
void I_SongPlay(MusInfo *song, bool looping, float relativeVolume);
void I_SongPause(MusInfo *song);
void I_SongResume(MusInfo *song);
void I_SongStop(MusInfo *song);
void I_SongDelete(MusInfo *song);
bool I_SongIsPlaying(MusInfo *song);
bool I_SongSeek(MusInfo *song, int order);

// The song of the data, or null when music is off or the data makes no song
// that can play. With offset SongDataInMemory the data is length bytes at
// memory; otherwise it is in the file at that offset (0 and 0: the whole
// file).
MusInfo *I_CreateSong(const char *fileName, const uint8_t *memory, int offset, int length);
MusInfo *I_CreateCDSong(int track, unsigned discId);

// Lowers the music while a voice speaks: 0..2 times the song's own volume.
void I_SetMusicVolumeScale(float scale);
// Applies snd_musicvolume times the relative volume to the playing song.
void I_ApplyMusicVolume();

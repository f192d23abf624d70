# The level sound tests watch the calls the level set-up and pausing make into
# the definitions, sequences and music. The linker sends them to the recorders
# of tests/sound/recorders.cpp, which log them while a test records, answer as
# the test asks and otherwise pass them on.
set(QUORL_SOUND_RECORDED_CALLS
  _Z15S_LoadSoundDefsv
  _Z17S_AddLevelSndInfoi
  _Z13S_ParseSndSeqi
  _Z13S_SwitchMusicPKcibb
  _Z15I_SongIsPlayingP7MusInfo
  _Z11I_SongPauseP7MusInfo
  _Z12I_SongResumeP7MusInfo)
if(TARGET sound_tests)
  foreach(symbol IN LISTS QUORL_SOUND_RECORDED_CALLS)
    target_link_options(sound_tests PRIVATE "LINKER:--wrap=${symbol}")
  endforeach()
endif()

# The sequence and ambient-sound tests put recorders in front of the channel
# calls the sequence nodes and the emitters make.
set(QUORL_SEQUENCE_RECORDED_CALLS
  _Z8S_PlayIdP6AActoriifi
  _Z15S_LoopedSoundIDP6AActoriifi
  _Z15S_SoundAtOriginPKiiifi
  _Z21S_LoopedSoundAtOriginPKiiifi
  _Z16S_HaltActorSoundP6AActori
  _Z17S_HaltOriginSoundPKii
  _Z21S_IsActorPlayingSoundP6AActorii
  _Z16S_OriginHasSoundPKii
  _Z15S_PlayNamedCoreP6AActorPKiiPKcffb)
if(TARGET sound_tests)
  foreach(symbol IN LISTS QUORL_SEQUENCE_RECORDED_CALLS)
    target_link_options(sound_tests PRIVATE "LINKER:--wrap=${symbol}")
  endforeach()
endif()

# The music tests see which track and disc a CD name asks for through the
# recorder of tests/sound/music/cdrecorder.cpp.
if(TARGET sound_music_tests)
  target_link_options(sound_music_tests PRIVATE "LINKER:--wrap=_Z14I_CreateCDSongij")
endif()

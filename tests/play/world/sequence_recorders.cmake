# The door and platform tests watch the sequence starts and stops, the sounds
# played on actors and at points, and the lock checks. The linker sends these calls to
# tests/play/world/sequence_recorders.cpp, which logs them while recording
# and otherwise passes them on.
set(QUORL_SEQUENCE_RECORDED_CALLS
  _Z22SN_StartSectorSequenceP7FSectori19ESectorSequenceKindib
  _Z27SN_StartSectorSequenceNamedP7FSectorPKci
  _Z21SN_StopSectorSequenceP7FSector
  _Z24SN_SectorSequenceLoopingPK7FSector
  _Z11S_PlayNamedP6AActoriPKcfi
  _Z15S_SoundAtOriginPKiiifi
  _Z9P_TryLockP6AActorib)
if(TARGET play_world_tests)
  foreach(symbol IN LISTS QUORL_SEQUENCE_RECORDED_CALLS)
    target_link_options(play_world_tests PRIVATE "LINKER:--wrap=${symbol}")
  endforeach()
endif()

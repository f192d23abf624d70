# The plane mover's tests watch the sector height change and the foot-clip
# refresh it calls. The linker sends these calls to tests/play/world/
# mover_recorders.cpp, which logs them and answers as the test asks while
# recording, and otherwise passes them on.
set(QUORL_MOVER_RECORDED_CALLS
  _Z20P_ChangeSectorHeightP7FSectoriib
  _ZNK7FSector15AdjustFloorClipEv)
if(TARGET play_world_tests)
  foreach(symbol IN LISTS QUORL_MOVER_RECORDED_CALLS)
    target_link_options(play_world_tests PRIVATE "LINKER:--wrap=${symbol}")
  endforeach()
endif()

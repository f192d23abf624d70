# The common-action tests watch what the actions hand to the monster code and
# the sound channels: the linker sends these calls to the recorders of
# tests/objects/mapthings/action_recorders.cpp, which log them while a test
# asks and otherwise pass them on.
set(QUORL_MAPTHINGS_RECORDED_CALLS
  _Z10P_DropItemP6AActorPK12FObjectClassii
  _Z11A_BossDeathP6AActor
  _Z11S_PlayNamedP6AActoriPKcfi)
if(TARGET objects_mapthings_tests)
  foreach(symbol IN LISTS QUORL_MAPTHINGS_RECORDED_CALLS)
    target_link_options(objects_mapthings_tests PRIVATE "LINKER:--wrap=${symbol}")
  endforeach()
endif()

# The level-special tests watch the level's open scripts start. The linker
# sends the call to tests/play/world/script_recorders.cpp, which logs it
# while recording and otherwise passes it on.
if(TARGET play_world_tests)
  target_link_options(play_world_tests PRIVATE "LINKER:--wrap=_Z20P_StartScriptsOfTypeiP6AActoriii")
endif()

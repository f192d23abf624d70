# The sector-damage tests watch the harm, healing, splashes, level exits and
# secret notices the sector code gives a player. The linker sends these calls
# to tests/play/world/hazard_recorders.cpp, which logs them while recording
# and otherwise passes them on.
set(QUORL_HAZARD_RECORDED_CALLS
  _Z15P_InflictDamageP6AActorS0_S0_i8FNameRefj
  _Z11P_AddHealthP6AActori
  _Z19P_FloorImpactSplashP6AActor
  _Z12G_LeaveLevelib
  _Z12S_LocalSoundiPKcfi
  _Z19C_ShowCenterMessagePKc)
if(TARGET play_world_tests)
  foreach(symbol IN LISTS QUORL_HAZARD_RECORDED_CALLS)
    target_link_options(play_world_tests PRIVATE "LINKER:--wrap=${symbol}")
  endforeach()
endif()

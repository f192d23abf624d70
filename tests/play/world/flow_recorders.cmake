# The exit, script and property special tests watch what the specials ask of
# the game flow, the script machine, the net command stream and the switches. The linker sends
# these calls to tests/play/world/flow_recorders.cpp, which logs them while
# recording and otherwise passes them on.
set(QUORL_FLOW_RECORDED_CALLS
  _Z18G_LeaveLevelSecreti
  _Z20G_RequestLevelChangePKcibibbb
  _Z23G_SetDefaultEndSequencePc
  _Z17D_WriteNetCmdByteh
  _Z13P_StartScriptP6AActorP5FLineiPKcbiiibbb
  _Z20P_SuspendScriptOnMapiPKc
  _Z22P_TerminateScriptOnMapiPKc
  _Z19P_FlipSwitchTextureP5FSidebiPb)
if(TARGET play_world_tests)
  foreach(symbol IN LISTS QUORL_FLOW_RECORDED_CALLS)
    target_link_options(play_world_tests PRIVATE "LINKER:--wrap=${symbol}")
  endforeach()
endif()

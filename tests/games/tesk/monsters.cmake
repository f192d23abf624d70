# The monster attack tests (monsters/) watch the calls the first game's monster actions
# make. The linker sends them to the recorders of monsters/monsterrecorders.cpp, which
# log them while a test records and otherwise pass them on.
set(QUORL_TESK_MONSTER_RECORDED_CALLS
  _Z22P_FireHitscanNamedPuffP6AActorjiji8FNameRefPKc
  _Z15P_FindAimTargetP6AActorjijb
  _Z18P_FireProjectileAtP6AActorS0_PK12FObjectClass
  _Z11S_PlayNamedP6AActoriPKcfi
  _Z8S_PlayIdP6AActoriifi
  _Z15P_InflictDamageP6AActorS0_S0_i8FNameRefj
  _Z16P_TraceBleedFromiP6AActorS0_
  _Z16P_HasLineOfSightP6AActorS0_j
  _Z20P_FriendlyAimBlockedP6AActor
  _Z7A_ChaseP6AActor
  _Z12A_NoBlockingP6AActor
  _Z12EV_StartDoor9EDoorKindP5FLineP6AActoriiiii)
if(TARGET games_tesk_monsters_tests)
  foreach(symbol IN LISTS QUORL_TESK_MONSTER_RECORDED_CALLS)
    target_link_options(games_tesk_monsters_tests PRIVATE "LINKER:--wrap=${symbol}")
  endforeach()
endif()

# The monster attacks on the package's own monsters load the real package and
# generated game data through the package tests' world.
if(TARGET games_tesk_monsterpackage_tests)
  target_sources(games_tesk_monsterpackage_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/package/package_world.cpp)
  target_compile_definitions(games_tesk_monsterpackage_tests PRIVATE
    QUORL_GAMEDATA_PATH="${QUORL_GAMEDATA_FILE}"
    QUORL_PACKAGE_PATH="${QUORL_PACKAGE_FILE}")
  add_dependencies(games_tesk_monsterpackage_tests quorl_gamedata)
endif()

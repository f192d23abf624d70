# The play tests watch what the actor code and the tic runner call. The linker
# sends these calls to the recorders of tests/play/actors/recorders.cpp, which
# log them, answer as the test asks and otherwise pass them on.
set(QUORL_PLAY_RECORDED_CALLS
  _Z12S_PauseAudiob
  _Z13S_ResumeAudiov
  _Z14P_RunPlayerTicP7FPlayer
  _Z16P_CheckTimeLimitv
  _Z17P_RunActorEffectsv
  _Z17P_UpdateParticlesv
  _Z20P_ResetSightCountersb
  _Z22R_UpdateInterpolationsv
  _ZN11FLevelState18ClearSectorScrollsEv
  _Z12P_EnterStateP6AActorP11FActorState
  _Z14P_PoisonPlayerP7FPlayerP6AActorS2_i
  _Z15P_InflictDamageP6AActorS0_S0_i8FNameRefj
  _Z11P_AddHealthP6AActori
  _Z14P_PoisonDamageP7FPlayerP6AActorib
  _Z16P_HasLineOfSightP6AActorS0_j
  _Z16P_TraceBleedFromiP6AActorS0_
  _Z18P_SprayBloodDecalsiiiiP6AActorji
  _Z25DEF_EvaluateExpressionIntiP6AActorP12FObjectClass
  _Z20S_ReleaseActorSoundsP6AActor
  _Z13P_UnlinkThingP6AActor
  _Z20P_StartScriptsOfTypeiP6AActoriii
  _Z15P_ActorFitsHereP6AActor
  _Z13P_AttemptMoveP6AActoriibb
  _Z16P_SprayParticlesiiiijij
  _Z20P_SprayPuffParticlesiiij12EPuffSurface
  _Z8S_PlayIdP6AActoriifi
  _Z17S_SoundAtPositioniiiiifi
  _Z20P_TriggerLineSpecialP5FLineP6AActori15ELineActivation
  _Z23DECAL_SpawnImpactByNamePKciiiP5FSidej
  # tests/play/actors/player_pawn_test.cpp
  _Z11WPN_HasAmmoP7AWeapon15EWeaponFireModebb
  _Z15INV_SpeedFactorPK6AActor
  _Z10P_DropItemP6AActorPK12FObjectClassii
  # tests/play/actors/bullet_test.cpp
  _Z15P_FindAimTargetP6AActorjijb
  _Z22P_FireHitscanNamedPuffP6AActorjiji8FNameRefPKc
  # tests/play/actors/hitscan_test.cpp
  _Z13P_MakeHitPuffPK12FObjectClassiiij12EPuffSurfacebb
  _Z12P_SpillBloodiiijiP6AActor
  _Z20P_SprayBloodSplatteriiiP6AActor
  _Z15P_SprayAxeBloodiiiP6AActor
  _Z15P_TerrainSplashP6AActorP7FSectori
  _Z19P_RailParticleTrailP6AActorRK11FTrailPointS3_iifb
  # tests/play/actors/weaponlayers_test.cpp
  _Z22P_AlertMonstersBySoundP6AActorS0_b
  # tests/play/actors/movement_support.cpp
  _Z11S_PlayNamedP6AActoriPKcfi
  # tests/play/actors/monsteractions_test.cpp
  _Z13P_BlastRadiusP6AActorS0_iiPKcbb
  _Z19P_FloorImpactSplashP6AActor
  _Z17P_FloodSoundAlertP7FSectorP6AActorbi
  _Z10P_FireRailP6AActorRK11FRailAttack
  # tests/play/actors/bossdeath_test.cpp
  _Z13EV_StartFloor10EFloorTypeP5FLineiiiii
  _Z12EV_StartDoor9EDoorKindP5FLineP6AActoriiiii
  _Z12G_LeaveLevelib
  _Z17P_KillAllMonstersv
  # tests/play/actors/announcer_test.cpp
  _Z12S_LocalSoundiPKcfi)
if(TARGET play_actors_tests)
  foreach(symbol IN LISTS QUORL_PLAY_RECORDED_CALLS)
    target_link_options(play_actors_tests PRIVATE "LINKER:--wrap=${symbol}")
  endforeach()
endif()

# The menu tests hear the menu sounds through a recorder in front of the local
# sound call (tests/ui/menus/menu_support.cpp).
if(TARGET ui_menus_tests)
  target_link_options(ui_menus_tests PRIVATE "LINKER:--wrap=_Z12S_LocalSoundiPKcfi")
  # The intermission tests hear the music switch and the bot removal
  # (tests/ui/menus/intermission_support.cpp).
  target_link_options(ui_menus_tests PRIVATE "LINKER:--wrap=_Z13S_SwitchMusicPKcibb"
    "LINKER:--wrap=_ZN12DTavinMaster13RemoveAllBotsEb")
endif()

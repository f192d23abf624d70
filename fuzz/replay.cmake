# decorate_replay: the definition-language harness's body (decorate_fuzz.cpp)
# as a plain program over files, built in every configuration, so that the
# normal and sanitizer builds run its seeds and regression inputs without
# libFuzzer (ctest DecorateFuzzReplay).
add_executable(decorate_replay ${PROJECT_SOURCE_DIR}/fuzz/decorate_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/fuzz/support/fuzzsupport.cpp)
quorl_link_engine(decorate_replay)
target_compile_definitions(decorate_replay PRIVATE
  QUORL_FUZZ_REPLAY
  QUORL_PACKAGE_SOURCE="${PROJECT_SOURCE_DIR}/package")
set_target_properties(decorate_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)

if(BUILD_TESTING)
  add_test(NAME DecorateFuzzReplay
    COMMAND decorate_replay --seeds ${PROJECT_SOURCE_DIR}/fuzz/corpus/decorate)
  set_tests_properties(DecorateFuzzReplay PROPERTIES
    LABELS "actordefs;fuzz-replay"
    TIMEOUT 120
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0")
endif()

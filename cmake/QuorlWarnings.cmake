# Compiler flags shared by every target of the project.
set(QUORL_WARNING_FLAGS -Wall -Wextra -Wformat=2 -Werror=format-security)
if(QUORL_WERROR)
  list(APPEND QUORL_WARNING_FLAGS -Werror)
endif()

# Code-generation flags our code relies on. -ffp-contract=off keeps the
# compiler from fusing a multiply and an add, which would change the last bits
# of the few floating-point results play depends on between the host,
# sanitizer, clang and device builds; play stays deterministic only if every
# build rounds alike.
set(QUORL_CODEGEN_FLAGS -ffp-contract=off)
# FObjectClass::CreateObject copies a class's defaults image into raw memory
# and then runs the constructor there. GCC marks an object's bytes dead when
# its constructor starts and may drop that copy unless told -fno-lifetime-dse.
# Clang has no such flag and needs none: it marks only the lifetimes of its
# own stack slots, never the storage a placement new builds into.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND QUORL_CODEGEN_FLAGS -fno-lifetime-dse)
endif()

# The fuzz harnesses (fuzz/) need clang's libFuzzer, and every object they
# link carries its coverage hooks; they always run under the sanitizers.
if(QUORL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUORL_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  set(QUORL_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

set(QUORL_SANITIZER_FLAGS "")
if(QUORL_SANITIZE)
  set(QUORL_SANITIZER_FLAGS
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${QUORL_SANITIZER_FLAGS})
  add_link_options(${QUORL_SANITIZER_FLAGS})
endif()

# Applies the project's warnings to one of our own targets (not to third-party code).
function(quorl_warnings target)
  target_compile_options(${target} PRIVATE ${QUORL_WARNING_FLAGS} ${QUORL_CODEGEN_FLAGS})
endfunction()
